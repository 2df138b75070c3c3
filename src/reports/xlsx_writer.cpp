/*
 * Writes a Report as a one-sheet workbook with libxlsxwriter and copies it into the caller's
 * OutputFile. WriteWorkbook checks the sheet's row limit and opens the destination, then builds
 * the workbook in a temporary file. Each row is written with a format cached per colour and
 * boldness, and each column is sized from its longest text. The temporary file is then copied over
 * and committed. Row 0 is written bold as the header, and the first failure stops the work with
 * its message in the outcome and ok left false.
 */
#include "reports/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <cmath>
#include <memory>

namespace tolvane::reports {
namespace {

// Sheet limits of the format.
constexpr qsizetype kMaxSheetRows = 1048576;
constexpr double kMaxColumnWidth = 255.0;
constexpr double kMinColumnWidth = 8.43;

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const {
    if (workbook) workbook_close(workbook);
  }
};

// A text cut to what a cell holds, never between the halves of a surrogate pair.
QString CellText(const QString& text, bool* cut) {
  *cut = text.size() > kMaxCellCharacters;
  if (!*cut) return text;
  qsizetype length = kMaxCellCharacters;
  // If the last kept character is the first half of a surrogate pair, length drops by one, so the
  // text is cut one character short rather than between the two halves.
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

// The width a column needs for a text, in the sheet's character units: its longest line.
double TextWidth(const QString& text, bool bold) {
  qsizetype longest = 0;
  for (const QStringView line : QStringView(text).split(u'\n')) {
    longest = std::max(longest, line.size());
  }
  // Bold text gets 10% extra and each column one unit of margin: a bold 12-character line gives 12
  // × 1.1 + 1 = 14.2.
  return static_cast<double>(longest) * (bold ? 1.1 : 1.0) + 1.0;
}

// Copies the whole of `from` into `to`.
bool CopyAll(QIODevice& from, QIODevice& to) {
  constexpr qint64 kChunk = 1 << 16;
  while (!from.atEnd()) {
    const QByteArray chunk = from.read(kChunk);
    // An empty read before atEnd or a short write stops the copy with false.
    if (chunk.isEmpty() || to.write(chunk) != chunk.size()) return false;
  }
  return true;
}

}  // namespace

// The (columns + 1) / columns and 1 / (rows + 1) factors scale the figure so the last row reaches
// 100: with 4 columns and 10 rows, row 4 gives 4 × 5 × 100 / (4 × 11) = 45.45, rounded to 45, and
// row 9 gives 102.27, clamped to 100. No rows or no columns give 0.
int ExportPercent(qsizetype row, int columns, qsizetype rows) {
  if (rows <= 0 || columns <= 0) return 0;
  const double percent = std::nearbyint(static_cast<double>(row) * (columns + 1) * 100.0 /
                                        (static_cast<double>(columns) * (rows + 1)));
  return percent > 100.0 ? 100 : static_cast<int>(percent);
}

bool CanReplaceFile(const QString& path) {
  const QFileInfo info(path);
  // An existing directory or read-only file can't be replaced; otherwise the containing folder
  // must exist and be writable.
  if (info.exists() && (info.isDir() || !info.isWritable())) return false;
  const QFileInfo folder(info.absolutePath());
  return folder.isDir() && folder.isWritable();
}

WorkbookOutcome WriteWorkbook(const Report& report, core::OutputFile& file,
                              const std::function<void(int)>& progress) {
  WorkbookOutcome outcome;
  if (report.RowCount() > kMaxSheetRows) {
    outcome.error = QStringLiteral("The report has %1 rows; a sheet holds at most %2.")
                        .arg(report.RowCount())
                        .arg(kMaxSheetRows);
    return outcome;
  }
  // Refused before the work, not after it.
  if (!file.Open()) {
    outcome.error = file.error();
    return outcome;
  }
  // The library writes to a file name only: the workbook is made in a temporary file first.
  QTemporaryFile part;
  if (!part.open()) {
    outcome.error = part.errorString();
    return outcome;
  }
  // The temporary file is closed so the library can write to it by name; the object keeps the name
  // and removes the file when it goes out of scope.
  part.close();
  const QByteArray part_name = QFile::encodeName(part.fileName());

  lxw_workbook_options options{};
  // Constant-memory mode flushes each row as it goes, which requires rows in ascending order, as
  // the loop below writes them.
  options.constant_memory = LXW_TRUE;
  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
      workbook_new_opt(part_name.constData(), &options));
  if (!workbook) {
    outcome.error = QStringLiteral("The spreadsheet could not be started.");
    return outcome;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  QHash<quint64, lxw_format*> formats;
  const auto format_of = [&](const QColor& colour, bool bold) {
    // The key packs the 24-bit colour above a bold bit: bold red 0xFF0000 gives 0x1FE0001.
    const quint64 key = (static_cast<quint64>(colour.rgb() & 0xFFFFFF) << 1) | (bold ? 1 : 0);
    lxw_format*& format = formats[key];
    if (!format) {
      format = workbook_add_format(workbook.get());
      // The library reads 0 as "no colour": black has a value of its own.
      const lxw_color_t rgb = colour.rgb() & 0xFFFFFF;
      format_set_font_color(format, rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb);
      if (bold) {
        format_set_bold(format);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
      }
    }
    return format;
  };

  // Columns past the library's column maximum are not written.
  const int columns = std::min(report.column_count, static_cast<int>(LXW_COL_MAX));
  std::vector<double> widths(columns, kMinColumnWidth);
  int shown = 0;
  for (qsizetype r = 0; r < report.RowCount(); ++r) {
    const bool bold = r == 0;
    lxw_format* format = format_of(report.Colour(r), bold);
    for (int c = 0; c < columns; ++c) {
      const QString& text = report.rows[r].cells.value(c);
      if (text.isEmpty()) {
        // Row 1 keeps its look across the whole width.
        if (bold) worksheet_write_blank(sheet, static_cast<lxw_row_t>(r), c, format);
        continue;
      }
      bool cut = false;
      const QString cell = CellText(text, &cut);
      if (cut) ++outcome.cut_cells;
      const QByteArray utf8 = cell.toUtf8();
      if (worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                 utf8.constData(), format) != LXW_NO_ERROR) {
        outcome.error =
            QStringLiteral("Row %1, column %2 could not be written.").arg(r + 1).arg(c + 1);
        return outcome;
      }
      widths[c] = std::max(widths[c], TextWidth(cell, bold));
    }
    // Progress is reported only when the whole percentage changes.
    const int percent = ExportPercent(r, columns, report.RowCount());
    if (percent != shown) {
      shown = percent;
      if (progress) progress(percent);
    }
  }
  for (int c = 0; c < columns; ++c) {
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         std::min(widths[c], kMaxColumnWidth), nullptr);
  }
  // release hands the pointer over first, so the closer doesn't close the workbook a second time;
  // closing writes the workbook out to the temporary file.
  const lxw_error closed = workbook_close(workbook.release());
  if (closed != LXW_NO_ERROR) {
    outcome.error = QString::fromUtf8(lxw_strerror(closed));
    return outcome;
  }
  // Reopening the temporary file reads back what the library wrote so it can be copied into the
  // destination.
  if (!part.open() || !CopyAll(part, file.device())) {
    outcome.error = file.WriteError();
    return outcome;
  }
  if (!file.Commit()) {
    outcome.error = file.error();
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace tolvane::reports
