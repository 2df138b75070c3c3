#pragma once

#include <QString>

#include "store/columns.h"
#include "store/connection.h"

namespace tolvane::records {

// Who added a row and who changed it last, and when, as the six stamp columns hold it: user
// names trimmed (empty when null), dates and times 0 when null.
struct RowStamps {
  QString added_user;
  qint32 added_date = 0;
  qint32 added_time = 0;
  QString changed_user;
  qint32 changed_date = 0;
  qint32 changed_time = 0;
};

inline RowStamps ReadRowStamps(const store::Query& row) {
  return {row.Text(store::col::kAddedByUser),
          static_cast<qint32>(row.Number(store::col::kAddedByDate)),
          static_cast<qint32>(row.Number(store::col::kAddedByTime)),
          row.Text(store::col::kChangedByUser),
          static_cast<qint32>(row.Number(store::col::kChangedByDate)),
          static_cast<qint32>(row.Number(store::col::kChangedByTime))};
}

}  // namespace tolvane::records
