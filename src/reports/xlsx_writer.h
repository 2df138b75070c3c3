#pragma once

#include <QString>
#include <functional>

#include "core/output_file.h"
#include "reports/report.h"

namespace tolvane::reports {

// The spreadsheet file the report window writes, in the program folder. Its content is an
// .xlsx workbook, which every office suite opens whatever the name says.
inline constexpr char kSpreadsheetFileName[] = "MyOutput.xls";

// The most characters a spreadsheet cell holds; longer texts are cut there.
inline constexpr qsizetype kMaxCellCharacters = 32767;

// The share of the sheet written after grid row `row` of `rows` with `columns` columns, as
// the progress bar shows it: halves to the even neighbour, at most 100.
int ExportPercent(qsizetype row, int columns, qsizetype rows);

// Whether `path` can take a new spreadsheet: not a folder, not a read-only file, in a
// folder that lets a file be written.
bool CanReplaceFile(const QString& path);

struct WorkbookOutcome {
  bool ok = false;
  QString error;      // why it failed
  int cut_cells = 0;  // cells longer than a cell holds, written cut
};

// Writes the report into one sheet: grid row r is sheet row r + 1, every cell with its text
// colour, row 1 bold and vertically centred, each column as wide as its longest line. The
// workbook is made in a temporary file and then becomes the content of `file`, so a failure
// leaves an earlier file as it was. `progress` gets each new percentage.
WorkbookOutcome WriteWorkbook(const Report& report, core::OutputFile& file,
                              const std::function<void(int)>& progress = {});

}  // namespace tolvane::reports
