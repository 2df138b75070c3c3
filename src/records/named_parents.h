#pragma once

#include <QString>

#include "records/lookup.h"

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// The crop or pathogen that a pathogen-crop sheet or an attachment names: the sheet tabs and
// the attachment buttons turn a name into an ID and back.
enum class NamedParent { kCrop, kPathogen };

// The name of the crop or pathogen with this ID, trimmed.
Lookup<QString> NameOfParent(store::Connection& main, NamedParent parent, qint64 id);

// The ID of the crop or pathogen of this name, compared as the store compares names; the
// lowest ID when the store holds twins.
Lookup<qint32> IdOfParent(store::Connection& main, NamedParent parent, const QString& name);

}  // namespace tolvane::records
