/*
 * Shows one report as a table and offers its output services. The dialog owns a ReportModel whose
 * Report the ReportBuilder fills on the first window activation. While the build runs,
 * ShowProgress syncs the model, widens columns and pumps events each time the builder reports a
 * percentage, and the output buttons stay disabled. Spreadsheet export, CSV, PDF and printing all
 * read the same finished Report through model_->report(). Files written by the spreadsheet export
 * and the PDF save are then handed to open_file_, which tests can replace.
 */
#include "reports/windows/frm_report_grid.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>

#include "core/output_file.h"
#include "core/session.h"
#include "reports/csv_writer.h"
#include "reports/report_builder.h"
#include "reports/report_document.h"
#include "reports/windows/centre.h"
#include "reports/windows/report_model.h"
#include "reports/xlsx_writer.h"
#include "store/prompter.h"
#include "ui_frmReportGrid.h"

namespace tolvane::reports {
namespace {

// A column no header reached keeps the grid's usual width, in twips.
constexpr int kDefaultColumnTwips = 960;

}  // namespace

// open_file_ starts as a desktop open of the file's URL, and SetFileOpener replaces it. The model
// is a child of the dialog, so Qt deletes it with the window.
FrmReportGrid::FrmReportGrid(core::Session& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      ui_(std::make_unique<Ui::frmReportGrid>()),
      model_(new ReportModel(this)),
      open_file_(
          [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
  ui_->setupUi(this);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  ui_->Grid->setModel(model_);
  ui_->Grid->verticalHeader()->hide();
  // Rows are one line high; measuring every row of a long report would stall the view.
  ui_->Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The fixed row height is the font's line height plus 6 pixels of padding.
  ui_->Grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  ui_->Grid->horizontalHeader()->setDefaultAlignment(Report::kAlignment);
  ui_->Grid->horizontalHeader()->setHighlightSections(false);
  ui_->Grid->setTextElideMode(Qt::ElideRight);
  CentreOn(*this, parent);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmReportGrid::reject);
  connect(ui_->cmdExportExcel, &QPushButton::clicked, this, &FrmReportGrid::ExportToExcel);
  connect(ui_->cmdSaveCsv, &QPushButton::clicked, this, &FrmReportGrid::AskCsvFile);
  connect(ui_->cmdSavePdf, &QPushButton::clicked, this, &FrmReportGrid::AskPdfFile);
  connect(ui_->cmdPrint, &QPushButton::clicked, this, &FrmReportGrid::Print);
  connect(ui_->Grid, &QAbstractItemView::clicked, this, &FrmReportGrid::CopyCell);
}

FrmReportGrid::~FrmReportGrid() = default;

const Report& FrmReportGrid::report() const { return model_->report(); }

// The base handler runs first, so the window is already active when the build starts; its answer
// is passed on unchanged.
bool FrmReportGrid::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::WindowActivate) Fill();
  return handled;
}

void FrmReportGrid::Fill() {
  if (filled_) return;
  // Marked first: the events let through while filling may activate the window again.
  filled_ = true;
  // The criteria are copied into a local, so changes made to the session while events are pumped
  // during the build don't alter the running build.
  const core::ReportCriteria criteria = session_.report_criteria();
  const auto type = ListTypeFromName(criteria.list_type);
  // An unknown list type name leaves the grid empty, and since filled_ is already set, later
  // activations don't try again.
  if (!type) return;
  const store::BusyScope busy(session_.prompter());
  // The output buttons stay off during the build, because ShowProgress lets clicks through while
  // the Report is still growing.
  for (QPushButton* button :
       {ui_->cmdExportExcel, ui_->cmdSaveCsv, ui_->cmdSavePdf, ui_->cmdPrint}) {
    button->setEnabled(false);
  }
  model_->Reset();
  ReportBuilder(session_).Build(*type, criteria, model_->report(),
                                [this](int percent) { ShowProgress(percent); });
  // After the build the bar returns to 0, and a final Sync and ApplyWidths pick up rows written
  // since the last progress call.
  ui_->progressImportExport->setValue(0);
  model_->Sync();
  ApplyWidths();
  for (QPushButton* button :
       {ui_->cmdExportExcel, ui_->cmdSaveCsv, ui_->cmdSavePdf, ui_->cmdPrint}) {
    button->setEnabled(true);
  }
}

void FrmReportGrid::ShowProgress(int percent) {
  ui_->progressImportExport->setValue(percent);
  model_->Sync();
  ApplyWidths();
  // Pumping events repaints the grid and the bar mid-build; it may also deliver clicks and
  // activation events to this window.
  QCoreApplication::processEvents();
}

void FrmReportGrid::ApplyWidths() {
  const Report& report = model_->report();
  // Widths are stored in twips, 1440 per inch. At 96 dpi the default 960 twips gives 960 × 96 /
  // 1440 = 64 pixels; the + 0.5 below rounds to the nearest pixel.
  const double pixels_per_twip = logicalDpiX() / 1440.0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    int twips = c < static_cast<int>(report.widths.size()) ? report.widths[c] : 0;
    if (twips <= 0) twips = kDefaultColumnTwips;
    const int pixels = static_cast<int>(twips * pixels_per_twip + 0.5);
    // Columns only grow.
    if (ui_->Grid->columnWidth(c) < pixels) ui_->Grid->setColumnWidth(c, pixels);
  }
}

void FrmReportGrid::CopyCell() {
  // The cell is taken from the view's current index. Blank or whitespace-only cells are ignored,
  // and nothing reaches the clipboard unless the user answers OK.
  const QModelIndex index = ui_->Grid->currentIndex();
  if (!index.isValid()) return;
  const QString text = model_->data(index).toString().trimmed();
  if (text.isEmpty()) return;
  if (!session_.prompter().AskOkCancel(QStringLiteral("Do you want to copy '") + text +
                                       QStringLiteral("' to the clipboard?"))) {
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

void FrmReportGrid::ExportToExcel() {
  store::Prompter& prompter = session_.prompter();
  const QString path =
      QDir(session_.folders().program).filePath(QString::fromLatin1(kSpreadsheetFileName));
  // A file that cannot be replaced is usually still open in another program; Cancel gives up.
  while (!CanReplaceFile(path)) {
    if (!prompter.AskOkCancel(QStringLiteral("Please close file ") +
                              QDir::toNativeSeparators(path) +
                              QStringLiteral(" first!\r\rIf that doesn't help, some other Excel "
                                             "error ocurred."))) {
      return;
    }
  }
  // The inner block ends the busy scope and the OutputFile before any message is shown or the file
  // is opened.
  WorkbookOutcome outcome;
  {
    const store::BusyScope busy(prompter);
    core::OutputFile file(session_.folders(), path);
    outcome = WriteWorkbook(model_->report(), file, [this](int percent) {
      ui_->progressImportExport->setValue(percent);
      QCoreApplication::processEvents();
    });
    ui_->progressImportExport->setValue(0);
  }
  if (!outcome.ok) {
    prompter.Notify(store::Prompter::Kind::kError, outcome.error);
    return;
  }
  // Cut cells only raise a warning: the workbook was written and is still opened.
  if (outcome.cut_cells > 0) {
    prompter.Notify(store::Prompter::Kind::kWarning,
                    QStringLiteral("%1 cell(s) held more than %2 characters, the most a "
                                   "spreadsheet cell holds; the spreadsheet shows them cut there.")
                        .arg(outcome.cut_cells)
                        .arg(kMaxCellCharacters));
  }
  open_file_(path);
}

// Joins the list type with each Fixed value that isn't blank after trimming, e.g. list type X with
// Fixed Crop " Maize " gives "X, Crop: Maize"; blank values are left out.
QString FrmReportGrid::Title() const {
  const core::ReportCriteria& criteria = session_.report_criteria();
  QStringList parts{criteria.list_type};
  for (const auto& [label, text] :
       {std::pair{"Crop", criteria.fixed_crop}, std::pair{"Region", criteria.fixed_region},
        std::pair{"Country", criteria.fixed_country}}) {
    if (!text.trimmed().isEmpty())
      parts << QStringLiteral("%1: %2").arg(QLatin1String(label), text.trimmed());
  }
  return parts.join(QStringLiteral(", "));
}

// Write errors come back in error and are shown here, so callers only check the result.
bool FrmReportGrid::SaveCsv(const QString& path) {
  QString error;
  core::OutputFile file(session_.folders(), path);
  if (WriteCsvFile(model_->report(), file, &error)) return true;
  session_.prompter().Notify(store::Prompter::Kind::kError, error);
  return false;
}

// The busy scope and the OutputFile end before the error, if any, is shown.
bool FrmReportGrid::SavePdf(const QString& path) {
  QString error;
  bool ok = false;
  {
    const store::BusyScope busy(session_.prompter());
    core::OutputFile file(session_.folders(), path);
    ok = WriteReportPdf(model_->report(), Title(), file, &error);
  }
  if (!ok) session_.prompter().Notify(store::Prompter::Kind::kError, error);
  return ok;
}

void FrmReportGrid::AskCsvFile() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save the report as CSV"),
      QDir(session_.folders().program).filePath(QStringLiteral("Report.csv")),
      QStringLiteral("CSV files (*.csv)"));
  // An empty path means the dialog was cancelled. Unlike the PDF, the saved CSV is not opened
  // afterwards.
  if (!path.isEmpty()) SaveCsv(path);
}

void FrmReportGrid::AskPdfFile() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save the report as PDF"),
      QDir(session_.folders().program).filePath(QStringLiteral("Report.pdf")),
      QStringLiteral("PDF files (*.pdf)"));
  if (path.isEmpty() || !SavePdf(path)) return;
  open_file_(path);
}

void FrmReportGrid::Print() {
  QPrinter printer;
  // Orientation is set before the dialog, so the print dialog offers it as the starting choice,
  // which the user can still change.
  printer.setPageOrientation(NeedsLandscape(model_->report()) ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const store::BusyScope busy(session_.prompter());
  ReportDocument(model_->report(), Title())->print(&printer);
}

}  // namespace tolvane::reports
