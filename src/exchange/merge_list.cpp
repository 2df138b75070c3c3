#include "exchange/merge_list.h"

#include <algorithm>

namespace tolvane::exchange {

QString CreationKey::Text() const {
  return QString::number(date) + (QStringLiteral("00000") + QString::number(time)).right(6);
}

MergeList::MergeList(std::vector<MergeEntry> local, std::vector<MergeEntry> incoming)
    : keeps_ids_(incoming.empty()) {
  entries_.reserve(local.size() + incoming.size());
  // std::merge takes from the first range while the second is not strictly lower, so this
  // site's records come first among equal keys.
  std::merge(std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()),
             std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()),
             std::back_inserter(entries_),
             [](const MergeEntry& a, const MergeEntry& b) { return a.key < b.key; });
  by_local_.reserve(static_cast<qsizetype>(entries_.size()));
  by_guid_.reserve(static_cast<qsizetype>(entries_.size()));
  for (qint64 i = 0; i < count(); ++i) {
    const MergeEntry& entry = entries_[static_cast<size_t>(i)];
    const qint64 new_id = NewID(static_cast<size_t>(i));
    // The first entry wins, as a scan from the start would find it.
    if (entry.local_id != 0) TryInsert(by_local_, entry.local_id, new_id);
    if (entry.sending_id != 0) TryInsert(by_sending_, entry.sending_id, new_id);
    TryInsert(by_guid_, entry.guid, new_id);
  }
}

qint64 MergeList::FindMergePosition(const CreationKey& key) const {
  const auto after =
      std::upper_bound(entries_.begin(), entries_.end(), key,
                       [](const CreationKey& k, const MergeEntry& entry) { return k < entry.key; });
  return (after - entries_.begin()) + 1;
}

qint64 MergeList::NewIDForLocalID(qint64 local_id) const {
  return local_id == 0 ? 0 : by_local_.value(local_id, 0);
}

qint64 MergeList::NewIDForSendingSiteID(qint64 sending_id) const {
  return sending_id == 0 ? 0 : by_sending_.value(sending_id, 0);
}

qint64 MergeList::NewIDForGuid(const QString& guid) const { return by_guid_.value(guid, 0); }

}  // namespace tolvane::exchange
