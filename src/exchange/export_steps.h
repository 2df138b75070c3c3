#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tolvane::exchange {

// How a value travels: N numbers (IDs, date and time stamps), Q texts.
enum class Mark { kN, kQ };

struct ExportColumn {
  QString name;
  Mark mark;
};

// One per-table step of the export: which rows of a table travel, in which order, with
// which columns, and the message when it fails.
struct ExportStep {
  QString table;
  QString date_column;   // the row test: a date column, or ChangedByDate/AddedByDate both
  bool stamped = false;  // rows travel when added or changed on or after the cut-off
  QString sort_key;
  std::vector<ExportColumn> columns;
  QString failure_message;
};

// The fifteen steps, in the order they run.
const std::vector<ExportStep>& ExportSteps();

// One search of the parent lookup: a parent that rows of `child` refer to by `reference`.
struct LookupSearch {
  QString child;
  QString reference;        // the child's column naming the parent, e.g. CropID
  QString parent;           // Crop, CropCountry, Pathogen, Link or PathogenCrop
  bool skip_known = false;  // leave out IDs that an earlier search already wrote
};

// The thirteen searches, in the order they run.
const std::vector<LookupSearch>& LookupSearches();

// The tables the exchange store is emptied of, in order; ID_GUID_lookup is last.
const QStringList& ClearedTables();

}  // namespace tolvane::exchange
