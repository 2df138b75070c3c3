#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "reports/report.h"

namespace Ui {
class frmReportGrid;
}
namespace tolvane::core {
class Session;
}

namespace tolvane::reports {

class ReportModel;

// Report results: the grid of one report, filled once when the window first becomes
// active, with the spreadsheet, CSV, PDF and print services and the cell copy.
class FrmReportGrid : public QDialog {
  Q_OBJECT

 public:
  // Opens a file the report wrote with the desktop's program for it.
  using FileOpener = std::function<void(const QString& path)>;

  FrmReportGrid(core::Session& session, QWidget* parent = nullptr);
  ~FrmReportGrid() override;

  Ui::frmReportGrid& ui() { return *ui_; }
  const Report& report() const;
  bool filled() const { return filled_; }

  // Builds the report of the session's criteria into the grid (what the first activation
  // does); does nothing when the grid is already filled.
  void Fill();

  // Writes MyOutput.xls into the program folder and hands it to the desktop.
  void ExportToExcel();
  // Offers the text of the grid's current cell for the clipboard.
  void CopyCell();
  // The report as CSV or PDF into `path`; false, with a message shown, when that failed.
  bool SaveCsv(const QString& path);
  bool SavePdf(const QString& path);

  void SetFileOpener(FileOpener opener) { open_file_ = std::move(opener); }

 protected:
  bool event(QEvent* event) override;

 private:
  void AskCsvFile();
  void AskPdfFile();
  void Print();
  void ApplyWidths();
  void ShowProgress(int percent);
  QString Title() const;

  core::Session& session_;
  std::unique_ptr<Ui::frmReportGrid> ui_;
  ReportModel* model_;
  bool filled_ = false;
  FileOpener open_file_;
};

}  // namespace tolvane::reports
