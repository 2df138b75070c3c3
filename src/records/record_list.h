#pragma once

#include <QString>
#include <vector>

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// The kinds of record a record browser lists.
enum class ListedKind {
  kCrop,
  kCropSynonym,
  kCountry,
  kPathogen,
  kPathogenSynonym,
  kPathogenCrop,
  kImportRequirement,
  kReference,
};

// One record as a browser lists it. `key` is what the tab's key box takes to show the record
// (its ID, or a country's name); `code` is what the ID column shows (the ID, or a country's
// two-letter code); `also` holds further names a filter may match (synonyms). `changed` is
// the last change as yyyymmddhhmmss, the addition when the record was never changed, 0 when
// neither is known.
struct ListedRecord {
  QString key;
  QString code;
  qint64 id = 0;
  QString name;
  QString also;
  qint64 changed = 0;
};

struct ListedRecords {
  std::vector<ListedRecord> rows;
  bool ok = false;
};

// Every record of one kind, names trimmed, in name order. On a failure `ok` is false, the
// errors stay on the connection and the rows read so far are kept.
ListedRecords ReadListedRecords(store::Connection& main, ListedKind kind);

}  // namespace tolvane::records
