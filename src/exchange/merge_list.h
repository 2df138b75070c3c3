#pragma once

#include <QHash>
#include <QString>
#include <compare>
#include <vector>

namespace tolvane::exchange {

// Inserts `value` unless `key` is there already: the first value for a key stays, as a scan
// from the start would find it.
template <typename K, typename V>
void TryInsert(QHash<K, V>& hash, const K& key, const V& value) {
  if (!hash.contains(key)) hash.insert(key, value);
}

// When a record was made: its Added date and time stamps (ChangeDate and ChangeTime for a
// change record). Compared as numbers, date first, which is the order of the stamps' text.
struct CreationKey {
  qint64 date = 0;
  qint64 time = 0;
  auto operator<=>(const CreationKey&) const = default;
  // The key as text: the date, then the time padded to six digits ("20090115093005").
  QString Text() const;
};

// One record of a merge list. Its position in the list (1, 2, 3 …) is its ID at this site
// once the import has run.
struct MergeEntry {
  QString guid;
  CreationKey key;
  qint64 local_id = 0;    // its ID here before the import; 0 when it is new here
  qint64 sending_id = 0;  // its ID at the site that sent the change set; 0 when unknown
};

// The records of one table, this site's and the incoming new ones, in the order in which
// they were made. Equal keys keep this site's records first, each side in the order given.
// A record's position is its new ID, except in a list without incoming records: nothing
// needs room then, and every record keeps the ID it has.
class MergeList {
 public:
  MergeList() = default;
  // `local` and `incoming` each in their own order (creation key, then ID).
  MergeList(std::vector<MergeEntry> local, std::vector<MergeEntry> incoming);

  const std::vector<MergeEntry>& entries() const { return entries_; }
  qint64 count() const { return static_cast<qint64>(entries_.size()); }
  // The ID the entry at `index` (from 0) has after the import.
  qint64 NewID(size_t index) const {
    return keeps_ids_ ? entries_[index].local_id : static_cast<qint64>(index) + 1;
  }
  bool keeps_ids() const { return keeps_ids_; }

  // Where a new entry with `key` would enter: after every entry whose key is lower or equal.
  qint64 FindMergePosition(const CreationKey& key) const;
  // The new ID of the record that had `local_id` here, or 0 (also for 0: a record new here
  // has no old ID, and a child without a parent must not find one).
  qint64 NewIDForLocalID(qint64 local_id) const;
  // The new ID of the record the sending site numbered `sending_id`, or 0.
  qint64 NewIDForSendingSiteID(qint64 sending_id) const;
  // The new ID of the record with `guid`, or 0.
  qint64 NewIDForGuid(const QString& guid) const;

 private:
  std::vector<MergeEntry> entries_;
  bool keeps_ids_ = false;
  QHash<qint64, qint64> by_local_;
  QHash<qint64, qint64> by_sending_;
  QHash<QString, qint64> by_guid_;
};

}  // namespace tolvane::exchange
