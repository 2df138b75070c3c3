#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// The values the lookup lists offer, read from the main store. Each list is read in one pass
// and handed over whole. When a statement fails, `ok` is false, its errors stay on the
// connection, and the items read before the failure are kept: the windows still show them.
// A name equal to the exclusion once trimmed is left out; an empty exclusion leaves out
// blank names.

// A list of texts in the order the store returned them.
struct Names {
  QStringList items;
  bool ok = false;
};

// One crop as the crop name cache keeps it: its ID (0 when missing) and its name as stored.
using CropNameEntry = std::pair<qint64, QString>;

// The crop names for the lists, and every crop for the cache, excluded or not.
struct CropNames {
  QStringList items;
  std::vector<CropNameEntry> crops;
  bool ok = false;
};

// Crop, country and pathogen names, as stored (not trimmed), in name order.
CropNames ReadCropNamesAndIds(store::Connection& main, const QString& exclusion = {});
Names ReadCropNames(store::Connection& main, const QString& exclusion = {});
Names ReadCountryNames(store::Connection& main, const QString& exclusion = {});
Names ReadPathogenNames(store::Connection& main, const QString& exclusion = {});

// The distinct regions of the countries, trimmed (a missing one is empty text), in order.
Names ReadRegions(store::Connection& main, const QString& exclusion = {});

// The lists of values in use that a user picks from or adds to.
enum class ValueList {
  kCropSynonymTypes,
  kPathogenSynonymTypes,
  kPathogenTypes,
  kReferenceTypes,
  kImportances,
};

// The distinct values of one list, trimmed, blank and missing ones left out, in order.
Names ReadValues(store::Connection& main, ValueList list);

// What a reference list needs of one reference. A missing link is empty text; a missing
// description stays null, apart from a stored empty one, since only a missing description
// leaves a reference without a link out of the list.
struct ReferenceRow {
  QString link;
  QString description;
};

struct ReferenceRows {
  std::vector<ReferenceRow> rows;
  bool ok = false;
};

// Every reference, in link order.
ReferenceRows ReadReferenceRows(store::Connection& main);

}  // namespace tolvane::records
