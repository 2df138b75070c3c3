/*
 * Answers whether an announcement covers a row, and builds an import's announcement: one
 * whole-table entry for each stamped table that is not exchange-only.
 */
#include "core/announcements.h"

#include "store/schema.h"

namespace tolvane::core {

bool Announcement::Names(const QString& guid) const {
  return whole_table || guids.contains(guid, Qt::CaseInsensitive);
}

QList<Announcement> EverythingChanged() {
  QList<Announcement> changes;
  for (const store::Table& table : store::Tables()) {
    if (!table.exchange_only && table.HasStamps()) changes.append({table.name, {}, {}, true});
  }
  return changes;
}

}  // namespace tolvane::core
