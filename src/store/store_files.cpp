#include "store/store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "store/countries.h"
#include "store/data_sources.h"
#include "store/journal_mode.h"
#include "store/schema.h"

namespace tolvane::store {
namespace {

bool CreateSchema(Connection& connection, StoreRole role) {
  // Two programs starting on one new server database take turns.
  Transaction transaction(
      connection, connection.server() ? Transaction::Lock::kWrite : Transaction::Lock::kDeferred);
  if (!transaction.Begun()) return false;
  for (const QString& statement : ServerPreparation(connection.dialect())) {
    if (!connection.Run(statement)) return false;
  }
  for (const Table& table : Tables()) {
    if (table.exchange_only && role == StoreRole::kMain) continue;
    for (const QString& statement : CreateStatements(table, connection.dialect(), role)) {
      if (!connection.Run(statement)) return false;
    }
  }
  if (role == StoreRole::kMain && !SeedCountries(connection)) return false;
  return transaction.Commit();
}

// Whether the store holds nothing at all: no table, view, index or trigger. Nothing when its
// catalogue cannot be read.
std::optional<bool> HoldsNothing(Connection& connection) {
  if (connection.server()) {
    // Any schema counts: a database that another program uses is not taken over.
    const QVariant count = connection.Scalar(QStringLiteral(
        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
        "AND c.relkind IN ('r', 'v', 'm', 'p', 'f', 'S')"));
    if (!count.isValid()) return std::nullopt;
    return count.toLongLong() == 0;
  }
  if (connection.dialect() != Dialect::kSqlite) {
    return connection.Database().tables(QSql::AllTables).isEmpty();
  }
  const QVariant count = connection.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
  if (!count.isValid()) return std::nullopt;
  return count.toLongLong() == 0;
}

// The names the store holds more than once, compared as it compares names.
QStringList DoubledNames(Connection& connection, const Table& table) {
  const QString key = SqlName(table.key_column);
  const QString group =
      connection.dialect() == Dialect::kSqlite ? key : QStringLiteral("lower(%1)").arg(key);
  Query query(connection, QStringLiteral("SELECT MIN(%1) AS Name FROM %2 GROUP BY %3 "
                                         "HAVING COUNT(*) > 1 ORDER BY MIN(%1)")
                              .arg(key, SqlName(table.name), group));
  QStringList names;
  if (!query.Exec()) return names;
  while (query.Next()) names << QStringLiteral("'%1'").arg(query.Raw(u"Name"));
  return names;
}

// Gives a store made before names were kept unique its unique name indexes. A store that
// already holds a name twice keeps every row: it is told which names, and those names stay
// unguarded until the doubles are renamed or deleted.
QStringList AddUniqueNameIndexes(Connection& connection) {
  QStringList notes;
  for (const Table* table : UniqueNameTables()) {
    // Looking first keeps a store that has its indexes from being written to (or, on a
    // server, its tables from being locked) at all.
    if (connection.dialect() == Dialect::kSqlite || connection.server()) {
      const QVariant present = connection.Scalar(
          connection.server()
              ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                               "current_schema() AND indexname = lower(?)")
              : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                               "name = ?"),
          {UniqueNameIndex(*table)});
      if (present.toLongLong() > 0) continue;
    }
    if (connection.Run(CreateUniqueNameStatement(*table, connection.dialect()))) continue;
    const QString failure = connection.ErrorText().trimmed();
    const QStringList doubled = DoubledNames(connection, *table);
    const QString what =
        table->name == u"User" ? QStringLiteral("user") : QStringLiteral("country");
    if (doubled.isEmpty()) {
      notes << QStringLiteral("The database %1 could not be made to keep each %2 name once: %3")
                   .arg(connection.location(), what, failure);
    } else {
      notes << QStringLiteral(
                   "The database %1 holds the %2 names %3 more than once (letter case aside). "
                   "Nothing was deleted; rename or delete the doubles, since until then the "
                   "database cannot keep each %2 name once")
                   .arg(connection.location(), what, doubled.join(QStringLiteral(", ")));
    }
  }
  return notes;
}

}  // namespace

QString CheckStoreFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || (info.isFile() && info.size() == 0)) return {};
  if (!info.isFile()) return QStringLiteral("%1 is not a file").arg(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
  }
  const QByteArray head = file.read(100);
  if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return {};
  if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB") {
    return QStringLiteral(
               "%1 is a Microsoft Access file; this program keeps its data in SQLite files. "
               "Convert it first, or move it away so that a new database is created")
        .arg(path);
  }
  return QStringLiteral("%1 is not a database file (it holds other data); it was left as it is")
      .arg(path);
}

bool OpenStore(Connection& connection, const QString& embedded_file, StoreRole role, bool* created,
               QStringList* notes) {
  if (created) *created = false;
  connection.ClearErrors();
  connection.Locate(embedded_file);
  // Whether the store may become a new one is settled before opening it, since opening
  // creates the file. A data source is new when its store holds nothing at all.
  std::optional<bool> fresh;
  bool read_only = false;
  if (!connection.server() && !FindDataSource(connection.data_source())) {
    if (const QString problem = CheckStoreFile(embedded_file); !problem.isEmpty()) {
      connection.AddError(StoreError::Own(problem));
      return false;
    }
    const QFileInfo file(embedded_file);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder)) {
      connection.AddError(
          StoreError::Own(QStringLiteral("The folder %1 cannot be created").arg(folder)));
      return false;
    }
    // An empty exchange file is one received, or left by a copy cut short: it holds no
    // change set and is not made into one behind the user's back.
    if (role == StoreRole::kExchange && file.exists() && file.size() == 0) {
      connection.AddError(StoreError::Own(
          QStringLiteral("%1 holds no change set: it is empty; it was left as it is")
              .arg(embedded_file)));
      return false;
    }
    fresh = !file.exists() || file.size() == 0;
    // SQLite writes a journal beside the file, so a store in a folder that cannot be written
    // to is as read-only as a file that cannot.
    const bool writable =
        (file.exists() ? file.isWritable() : true) && QFileInfo(folder).isWritable();
    if (!writable && *fresh) {
      connection.AddError(StoreError::Own(
          QStringLiteral("The database %1 cannot be created: the folder %2 cannot be written to")
              .arg(embedded_file, folder)));
      return false;
    }
    read_only = !writable;
  }
  if (!connection.Open(embedded_file, read_only)) return false;
  const auto refuse = [&connection](const QString& why) {
    const auto errors = connection.Errors();
    const bool busy = connection.Busy();
    connection.Close();
    connection.ClearErrors();
    // A store that another program keeps locked is not damaged: saying so is enough.
    if (!busy) connection.AddError(StoreError::Own(why));
    for (const StoreError& error : errors) connection.AddError(error);
    return false;
  };
  const auto tables = connection.TableNames();
  if (!tables) {
    return refuse(QStringLiteral("%1 cannot be read as a database; it was left as it is")
                      .arg(connection.location()));
  }
  if (tables->isEmpty()) {
    if (!fresh) fresh = HoldsNothing(connection);
    if (!fresh) {
      return refuse(QStringLiteral("%1 cannot be read as a database; it was left as it is")
                        .arg(connection.location()));
    }
    if (!*fresh) {
      return refuse(QStringLiteral("%1 is not a Tolvane database: it holds none of its tables; "
                                   "it was left as it is")
                        .arg(connection.location()));
    }
    if (!CreateSchema(connection, role)) {
      return refuse(
          QStringLiteral("The tables of %1 could not be created").arg(connection.location()));
    }
    if (created) *created = true;
    if (role == StoreRole::kMain) ChooseJournalMode(connection, embedded_file);
    return true;
  }
  QStringList missing;
  for (const Table& table : Tables()) {
    if (table.exchange_only && role == StoreRole::kMain) continue;
    if (!tables->contains(table.name, Qt::CaseInsensitive)) missing << table.name;
  }
  if (!missing.isEmpty()) {
    return refuse(
        QStringLiteral("%1 is not a Tolvane database: it lacks the tables %2; it was left as it is")
            .arg(connection.location(), missing.join(QStringLiteral(", "))));
  }
  QStringList said;
  if (read_only) {
    said << QStringLiteral(
                "The database %1 is read-only: records can be shown and searched, but nothing "
                "can be changed in it")
                .arg(connection.location());
  } else if (role == StoreRole::kMain) {
    said << AddUniqueNameIndexes(connection);
    ChooseJournalMode(connection, embedded_file);
  }
  connection.ClearErrors();
  if (notes) *notes << said;
  return true;
}

QString OpenErrorText(const Connection& connection) {
  QStringList said;
  QStringList details;
  for (const StoreError& error : connection.Errors()) {
    (error.IsOwn() ? said : details) << error.description;
  }
  if (said.isEmpty()) {
    said << QStringLiteral("The database %1 could not be opened; it was left as it is")
                .arg(connection.location());
  }
  QString text = said.join(u'\n') + u'\n';
  if (!details.isEmpty())
    text += QStringLiteral("Details: ") + details.join(QStringLiteral("; ")) + u'\n';
  return text;
}

bool OpenConnections(Connections& connections, const StoreFiles& files, Prompter& prompter,
                     QStringList* created) {
  const std::pair<Connection*, std::pair<QString, StoreRole>> stores[] = {
      {&connections.main, {files.main, StoreRole::kMain}},
      {&connections.exchange, {files.exchange, StoreRole::kExchange}}};
  for (const auto& [connection, where] : stores) {
    bool made = false;
    QStringList notes;
    if (!OpenStore(*connection, where.first, where.second, &made, &notes)) {
      // The exchange store is needed by the import and the export alone, which open it
      // themselves and say what is wrong with it; nothing else fails for its sake.
      if (connection == &connections.exchange) continue;
      prompter.Notify(Prompter::Kind::kError, OpenErrorText(*connection));
      return false;
    }
    for (const QString& note : notes) prompter.Message(note);
    if (made && created) *created << connection->location();
  }
  return true;
}

void CloseConnections(Connections& connections) {
  connections.main.Close();
  connections.exchange.Close();
}

}  // namespace tolvane::store
