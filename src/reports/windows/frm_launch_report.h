#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class frmLaunchReport;
}
class QRadioButton;
namespace tolvane::core {
class Session;
}

namespace tolvane::reports {

class FrmReportGrid;

// Launch Report with criteria: the four Fixed boxes and the six list types. Made once and
// only hidden between openings, so its boxes keep their lists and texts for the whole run.
class FrmLaunchReport : public QDialog {
  Q_OBJECT

 public:
  // Shows a report window until it closes; tests replace the modal run.
  using GridRunner = std::function<void(FrmReportGrid& grid)>;

  FrmLaunchReport(core::Session& session, QWidget* parent = nullptr);
  ~FrmLaunchReport() override;

  Ui::frmLaunchReport& ui() { return *ui_; }

  // The first opening centres the window and fills the Fixed boxes; later ones change nothing.
  void Load();
  void Ok();
  // The evidence sheet of the Fixed Crop in the Fixed Country.
  void EvidenceSheet();

  void SetGridRunner(GridRunner runner) { run_grid_ = std::move(runner); }

 private:
  std::array<QRadioButton*, 6> ListTypeButtons() const;

  core::Session& session_;
  std::unique_ptr<Ui::frmLaunchReport> ui_;
  bool loaded_ = false;
  GridRunner run_grid_;
};

}  // namespace tolvane::reports
