#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmReportOptions;
}
namespace tolvane::core {
class Session;
}

namespace tolvane::reports {

// Report Options: one check box per Show flag, over eight tabs. OK keeps the ticks as the
// session's flags (written to ZEB.INI when the program ends); Cancel leaves them as they were.
class FrmReportOptions : public QDialog {
  Q_OBJECT

 public:
  FrmReportOptions(core::Session& session, QWidget* parent = nullptr);
  ~FrmReportOptions() override;

  Ui::frmReportOptions& ui() { return *ui_; }

  // Ticks each box whose flag is on and centres the window on its parent.
  void Load();
  void Ok();

 private:
  core::Session& session_;
  std::unique_ptr<Ui::frmReportOptions> ui_;
};

}  // namespace tolvane::reports
