#pragma once

#include <QString>

struct sqlite3;

namespace tolvane::store {

class Connection;

// The SQLite connection under `connection` when it is open on an embedded file, for the few
// bulk paths that are worth SQLite's own interface; null for a server or a data source.
sqlite3* SqliteHandle(const Connection& connection);

// Copies the embedded store of `connection` page by page into a new file `target`, as one
// consistent picture even while others write to the store. Empty text, or why it failed.
QString CopyEmbeddedStore(const Connection& connection, const QString& target);

}  // namespace tolvane::store
