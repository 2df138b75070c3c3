#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// The records that references are attached to, each through its own link table.
enum class ReferenceOwner { kCrop, kPathogen, kPathogenCrop };

// The text by which an attached reference stands in a tab's list: its link, trimmed; for a
// publication without a link (null or empty), the first 255 characters of its description, trimmed,
// and one blank after them. Nothing for a reference with neither.
std::optional<QString> AttachedReferenceEntry(const QVariant& link, const QVariant& description);

// The entries of the references attached to one record, in link order; nothing when the
// statement fails (the connection holds the errors).
std::optional<QStringList> AttachedReferenceEntries(store::Connection& main, ReferenceOwner owner,
                                                    qint64 owner_id);

}  // namespace tolvane::records
