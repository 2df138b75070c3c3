#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tolvane::reports {

// The six kinds of list a report can hold.
enum class ListType {
  kImportRequirements,
  kPathogens,
  kCountries,
  kReferences,
  kCrops,
  kPathogenCrops
};

// The name a list type is kept under ("ImportRequirementsList", ...).
QString ListTypeName(ListType type);
// The list type of a kept name, or of a short name the command line accepts ("imports",
// "pathogens", "countries", "references", "crops", "pathogencrops" and a few more).
std::optional<ListType> ListTypeFromName(QStringView name);
// The short names, for usage texts.
QStringList ListTypeShortNames();

// What a grid row is: the header of the main list, one of its records, or the header or a
// record of a sub-list nested under a record.
enum class RowKind { kMainHeader, kMain, kSubHeader, kSub };

// One grid row. Every cell of a row has the same text colour; a sub-list row leaves its first
// cell empty. Rows hold only the cells they were given: the grid's other columns are empty.
struct ReportRow {
  RowKind kind = RowKind::kMain;
  QColor colour;
  QStringList cells;
};

// A whole report as the grid, the spreadsheet, the CSV and the PDF show it.
struct Report {
  // Every cell is left-aligned at the bottom of its cell.
  static constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignBottom;
  // Main rows are written in black.
  static QColor MainColour() { return QColor(0, 0, 0); }

  ListType list_type = ListType::kCrops;
  std::vector<ReportRow> rows;
  // The widest column count: what the widest header row of the report needed.
  int column_count = 0;
  // Width of each grid column in twips (1/1440 inch): the widest that any header asked for;
  // 0 for a column no header reached.
  std::vector<int> widths;

  // The number of grid rows written, header rows and sub-list rows included.
  qsizetype RowCount() const { return static_cast<qsizetype>(rows.size()); }
  // Whether row 0 is the main list's header, which stays in view above the others.
  bool HasHeader() const { return !rows.empty() && rows.front().kind == RowKind::kMainHeader; }
  // The text of a cell; empty for a cell the row does not reach.
  QString Text(qsizetype row, int column) const { return rows[row].cells.value(column); }
  QColor Colour(qsizetype row) const { return rows[row].colour; }
};

}  // namespace tolvane::reports
