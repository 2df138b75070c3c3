#pragma once

#include <QStringList>
#include <optional>

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// The records that references are attached to, each through its own link table.
enum class ReferenceOwner { kCrop, kPathogen, kPathogenCrop };

// The entries (ReferenceEntry with the description cut first, records/references.h) of the
// references attached to one record, in link order; a reference with neither link nor description
// has none. Nothing when the statement fails (the connection holds the errors).
std::optional<QStringList> AttachedReferenceEntries(store::Connection& main, ReferenceOwner owner,
                                                    qint64 owner_id);

}  // namespace tolvane::records
