#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmImportReport;
}  // namespace Ui

namespace tolvane::exchange {

// Shows an import report (or the preview of one) as plain text, in a fixed-width font so
// that its columns line up.
class FrmImportReport : public QDialog {
  Q_OBJECT

 public:
  FrmImportReport(const QString& text, const QString& file, QWidget* parent = nullptr);
  ~FrmImportReport() override;

  Ui::frmImportReport& ui() { return *ui_; }

 private:
  std::unique_ptr<Ui::frmImportReport> ui_;
};

}  // namespace tolvane::exchange
