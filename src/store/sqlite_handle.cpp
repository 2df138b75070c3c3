/*
 * Reaches beneath a Qt SQL connection to its SQLite handle, and uses that handle to copy an
 * embedded store with SQLite's online backup interface. SqliteHandle yields null unless the
 * connection is on an embedded file and its driver reports a handle of type "sqlite3*".
 * CopyEmbeddedStore relies on that null to refuse servers and data sources.
 */
#include "store/sqlite_handle.h"

#include <sqlite3.h>

#include <QFile>
#include <QSqlDriver>
#include <memory>

#include "store/connection.h"

namespace tolvane::store {

sqlite3* SqliteHandle(const Connection& connection) {
  if (connection.EmbeddedFile().isEmpty()) return nullptr;
  const QVariant handle = connection.Database().driver()->handle();
  // The type name check is what makes the cast below valid.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

QString CopyEmbeddedStore(const Connection& connection, const QString& target) {
  sqlite3* source = SqliteHandle(connection);
  if (source == nullptr) return QStringLiteral("the store is not an embedded file");
  sqlite3* opened = nullptr;
  const int open = sqlite3_open_v2(QFile::encodeName(target).constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The target is closed on every return, including a failed open, since SQLite may still hand
  // back a handle that must be closed.
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> copy(opened, sqlite3_close);
  if (open != SQLITE_OK) return QString::fromUtf8(sqlite3_errmsg(copy.get()));
  sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
  if (backup == nullptr) return QString::fromUtf8(sqlite3_errmsg(copy.get()));
  // All pages in one step: the source stays readable to others, and the copy is of one moment.
  const int step = sqlite3_backup_step(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  if (step != SQLITE_DONE || finish != SQLITE_OK) {
    // The step's error is reported when the step failed, else the finish's.
    return QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish));
  }
  return {};
}

}  // namespace tolvane::store
