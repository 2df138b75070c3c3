/*
 * Lays a Report out as a QTextDocument table and prints that into a PDF. Column widths come from
 * the report's twip widths, turned into percentages of their sum, so the table spans the full text
 * width. The same sum, set against the printable width of portrait A4, picks the page orientation.
 * WriteReportPdf chains the two steps; WriteDocumentPdf opens, prints and commits the output file
 * and stops at the first failure.
 */
#include "reports/report_document.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <numeric>

namespace tolvane::reports {
namespace {

// The printable width of a portrait A4 page with 15 mm margins, in twips.
constexpr int kPortraitTwips = static_cast<int>((210.0 - 30.0) / 25.4 * 1440.0);
// A column that no header reached still gets a little room.
constexpr int kDefaultColumnTwips = 960;

// A width missing from `widths`, or not positive, falls back to the default; for example widths
// {1450, 0} with three columns give 1450, 960 and 960.
int ColumnTwips(const Report& report, int column) {
  const int width = column < static_cast<int>(report.widths.size()) ? report.widths[column] : 0;
  return width > 0 ? width : kDefaultColumnTwips;
}

int TotalTwips(const Report& report) {
  int total = 0;
  for (int c = 0; c < report.column_count; ++c) total += ColumnTwips(report, c);
  return total;
}

}  // namespace

// The portrait limit works out to about 10204 twips, so columns of 4000, 4000 and 2250 (10250 in
// all) turn the page.
bool NeedsLandscape(const Report& report) { return TotalTwips(report) > kPortraitTwips; }

std::unique_ptr<QTextDocument> ReportDocument(const Report& report, const QString& title) {
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentMargin(0);
  QFont font = document->defaultFont();
  font.setPointSizeF(8);
  document->setDefaultFont(font);
  QTextCursor cursor(document.get());
  QTextCharFormat title_format;
  title_format.setFontWeight(QFont::Bold);
  title_format.setFontPointSize(11);
  cursor.insertText(title, title_format);
  // An empty report still gets its title and a line saying so instead of a table. Because this
  // returns when there are no columns, total below is never zero.
  if (report.RowCount() == 0 || report.column_count == 0) {
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("The report holds no rows."), QTextCharFormat());
    return document;
  }
  QTextTableFormat table_format;
  table_format.setCellPadding(2);
  table_format.setCellSpacing(0);
  table_format.setBorder(0.5);
  table_format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  table_format.setHeaderRowCount(report.HasHeader() ? 1 : 0);
  const int total = TotalTwips(report);
  QList<QTextLength> widths;
  for (int c = 0; c < report.column_count; ++c) {
    // Each share is a percentage of the total; widths 1000 and 3000 give 25% and 75%.
    widths << QTextLength(QTextLength::PercentageLength, 100.0 * ColumnTwips(report, c) / total);
  }
  table_format.setColumnWidthConstraints(widths);
  table_format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QTextTable* table =
      cursor.insertTable(static_cast<int>(report.RowCount()), report.column_count, table_format);
  for (int r = 0; r < static_cast<int>(report.RowCount()); ++r) {
    QTextCharFormat format;
    format.setForeground(report.Colour(r));
    if (report.rows[r].kind == RowKind::kMainHeader) format.setFontWeight(QFont::Bold);
    for (int c = 0; c < report.column_count; ++c) {
      const QString text = report.Text(r, c);
      // insertTable already made every cell, so an empty text is simply left unwritten.
      if (text.isEmpty()) continue;
      QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
      cell.insertText(text, format);
    }
  }
  return document;
}

bool WriteDocumentPdf(QTextDocument& document, core::OutputFile& file, bool landscape,
                      QString* error) {
  if (!file.Open()) {
    if (error) *error = file.error();
    return false;
  }
  {
    // The writer finishes the file when it goes.
    QPdfWriter writer(&file.device());
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("Tolvane"));
    // Printing happens inside the block, so the check below sees the output only after the writer
    // has gone.
    document.print(&writer);
  }
  // A page never printed leaves a regular file empty.
  if (!file.device().isSequential() && file.device().pos() == 0) {
    if (error) *error = file.WriteError();
    return false;
  }
  // The file is committed only once printing has produced output.
  if (!file.Commit()) {
    if (error) *error = file.error();
    return false;
  }
  return true;
}

bool WriteReportPdf(const Report& report, const QString& title, core::OutputFile& file,
                    QString* error) {
  const auto document = ReportDocument(report, title);
  return WriteDocumentPdf(*document, file, NeedsLandscape(report), error);
}

}  // namespace tolvane::reports
