/*
 * Administers a server store: it sets one up, copies a SQLite main store file into it, and checks
 * that it still matches the schema. Each entry point first calls OpenOwnDatabase, which refuses a
 * database holding relations that this program does not define. The copy reads each main table
 * from the file and writes it with multi-row inserts inside one write transaction. It then
 * compares the row count and the DigestTable checksum of every table on both sides, and only then
 * analyzes and commits. Results and problems are collected as lines of an AdminOutcome, whose ok
 * flag is set only on success.
 */
#include "store/server_admin.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>

#include "store/countries.h"
#include "store/store_files.h"

namespace tolvane::store {
namespace {

// Rows a single insert of the copy carries: the server takes at most 65,535 values in one
// statement, and a few thousand rows a statement spare all but a few round trips.
constexpr int kValuesPerInsert = 20000;

// Each name goes through SqlName, unlike Table::ColumnNames, so the list can stand in a statement
// as it is.
QStringList ColumnNames(const Table& table) {
  QStringList names;
  for (const Column& column : table.columns) names << SqlName(column.name);
  return names;
}

// Columns come in table order, so ValueAt(i) reads columns[i]. There is no ORDER BY; DigestTable
// does not depend on row order.
QString SelectAll(const Table& table) {
  return QStringLiteral("SELECT %1 FROM %2")
      .arg(ColumnNames(table).join(QStringLiteral(", ")), SqlName(table.name));
}

QString InsertRows(const Table& table, qsizetype rows) {
  // One placeholder group per row: with 3 columns and 2 rows the VALUES part reads (?, ?, ?), (?,
  // ?, ?). chopped(2) drops the trailing comma and space.
  const QString row = u'(' + QStringLiteral("?, ").repeated(table.columns.size()).chopped(2) + u')';
  QStringList all(rows, row);
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
      .arg(SqlName(table.name), ColumnNames(table).join(QStringLiteral(", ")),
           all.join(QStringLiteral(", ")));
}

// Every table not marked exchange-only, which here means all but ID_GUID_lookup, in the order
// Tables gives.
std::vector<const Table*> MainTables() {
  std::vector<const Table*> tables;
  for (const Table& table : Tables()) {
    if (!table.exchange_only) tables.push_back(&table);
  }
  return tables;
}

// Every table of the database that is not one of this program's, in any schema.
std::optional<QStringList> ForeignTables(Connection& server) {
  // The relkind list covers ordinary, partitioned and foreign tables, views and materialized
  // views. pg\_% leaves out the schemas whose names start with pg_; the backslash makes the
  // underscore literal.
  Query query(server, QStringLiteral(
                          "SELECT n.nspname AS SchemaName, c.relname AS TableName, "
                          "n.nspname = current_schema() AS Own FROM pg_class c "
                          "JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
                          "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') ORDER BY 1, 2"));
  if (!query.Exec()) return std::nullopt;
  QStringList foreign;
  while (query.Next()) {
    const QString name = query.Raw(u"TableName");
    const Table* table = FindTable(name);
    // A relation counts as foreign when it lies outside the current schema, when its name matches
    // no table here (compared without regard to case, since the server stores unquoted names in
    // lower case), or when it belongs to the exchange store alone.
    if (!query.Value(u"Own").toBool() || !table || table->exchange_only) {
      foreign << query.Raw(u"SchemaName") + u'.' + name;
    }
  }
  // Errors raised while stepping through the rows show up only here, so a partial list is never
  // returned.
  if (!server.Errors().empty()) return std::nullopt;
  return foreign;
}

// Opens the server and makes sure its database is this program's or empty.
bool OpenOwnDatabase(Connection& server, AdminOutcome& outcome) {
  if (!server.Open({})) {
    outcome.lines << server.ErrorText().trimmed();
    return false;
  }
  const auto foreign = ForeignTables(server);
  if (!foreign) {
    outcome.lines << server.ErrorText().trimmed();
    return false;
  }
  // Both an empty database and one holding only this program's tables pass.
  if (!foreign->isEmpty()) {
    outcome.lines << QStringLiteral(
                         "The database %1 holds tables of another program (%2); Tolvane keeps its "
                         "records in a database of its own. Nothing was changed")
                         .arg(server.server()->Url(), foreign->join(QStringLiteral(", ")));
    return false;
  }
  return true;
}

// Errors from the source are copied onto the server connection, so the caller reads a single error
// text whichever side failed.
bool CopyTable(Connection& source, Connection& server, const Table& table) {
  Query rows(source, SelectAll(table));
  if (!rows.Exec()) {
    server.AddError(StoreError::Own(source.ErrorText().trimmed()));
    return false;
  }
  const qsizetype width = static_cast<qsizetype>(table.columns.size());
  // With Crop's 14 columns, 20000 / 14 gives 1428 rows, or 19992 values, per statement. The max
  // keeps at least one row for a table wider than 20000 columns.
  const qsizetype per_insert = std::max<qsizetype>(1, kValuesPerInsert / width);
  // The statement for a full batch is built once and run again for every complete batch.
  Statement full(server, InsertRows(table, per_insert));
  QVariantList values;
  values.reserve(per_insert * width);
  while (rows.Next()) {
    for (qsizetype i = 0; i < width; ++i) values << rows.ValueAt(i);
    if (values.size() == per_insert * width) {
      if (!full.Run(values)) return false;
      values.clear();
    }
  }
  // A read that fails midway shows only in the source's error list, so it is checked once the loop
  // has ended.
  if (!source.Errors().empty()) {
    server.AddError(StoreError::Own(source.ErrorText().trimmed()));
    return false;
  }
  if (values.isEmpty()) return true;
  // The remaining rows, fewer than a full batch, go in one statement sized to them. For example,
  // 3000 rows at 1428 per batch leave 144 for it.
  return Statement(server, InsertRows(table, values.size() / width)).Run(values);
}

// Whether the main store holds no record but the countries it was seeded with.
std::optional<QString> HeldRecords(Connection& server) {
  // Gives null when a count fails, an empty text when nothing is held, and otherwise counts such
  // as "3 Crop, 1 User".
  QStringList held;
  for (const Table* table : MainTables()) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlName(table->name));
    QVariantList values;
    // A country counts only if it was added by someone other than the seed user or has been
    // changed since.
    if (table->name == u"Country") {
      sql += QStringLiteral(" WHERE AddedByUser <> ? OR ChangedByDate <> 0");
      values << QString::fromLatin1(kSeedUser);
    }
    const QVariant count = server.Scalar(sql, values);
    if (!count.isValid()) return std::nullopt;
    if (count.toLongLong() > 0)
      held << QStringLiteral("%1 %2").arg(count.toLongLong()).arg(table->name);
  }
  return held.join(QStringLiteral(", "));
}

}  // namespace

// Adds up, modulo 2^64, the first eight bytes of each row's SHA-256 read as a big-endian number,
// so row order does not matter. Each value is written as byte 1 for null, or as byte 2 followed by
// its UTF-8 text and a zero byte, which keeps the boundaries between values apart.
TableDigest DigestTable(Connection& connection, const Table& table) {
  TableDigest digest;
  Query rows(connection, SelectAll(table));
  if (!rows.Exec()) return digest;
  const int width = static_cast<int>(table.columns.size());
  quint64 sum = 0;
  QByteArray row;
  while (rows.Next()) {
    row.clear();
    for (int i = 0; i < width; ++i) {
      const QVariant value = rows.ValueAt(i);
      // A null and an empty text differ; a number reads the same from either store.
      row += value.isNull() ? QByteArray("\x01") : '\x02' + value.toString().toUtf8() + '\0';
    }
    sum +=
        qFromBigEndian<quint64>(QCryptographicHash::hash(row, QCryptographicHash::Sha256).data());
    ++digest.rows;
  }
  // A failed query or read leaves ok false; rows may still hold the count reached by then.
  if (!connection.Errors().empty()) return digest;
  // The sum is written in hex, padded to 16 digits: a sum of 0xabc reads 0000000000000abc.
  digest.checksum = QByteArray::number(sum, 16).rightJustified(16, '0');
  digest.ok = true;
  return digest;
}

// Refuses a database of another program, then lets OpenStore create the tables if they are
// missing, and reports which of the two happened.
AdminOutcome InitServer(Connection& server) {
  AdminOutcome outcome;
  if (!OpenOwnDatabase(server, outcome)) return outcome;
  bool created = false;
  QStringList notes;
  if (!OpenStore(server, {}, StoreRole::kMain, &created, &notes)) {
    outcome.lines << OpenErrorText(server).trimmed();
    return outcome;
  }
  outcome.lines << notes;
  outcome.lines << (created ? QStringLiteral("Created the tables and the countries of a main "
                                             "database in %1")
                            : QStringLiteral("The database %1 holds Tolvane's tables already; "
                                             "nothing was changed"))
                       .arg(server.server()->Url());
  outcome.ok = true;
  return outcome;
}

// The file and its tables are checked before the server is touched, so a file that fails these
// checks leaves the server as it was.
AdminOutcome MigrateToServer(const QString& file, Connection& server) {
  AdminOutcome outcome;
  const QFileInfo info(file);
  if (!info.isFile() || info.size() == 0) {
    outcome.lines << QStringLiteral("There is no database file %1; nothing was copied").arg(file);
    return outcome;
  }
  if (const QString problem = CheckStoreFile(file); !problem.isEmpty()) {
    outcome.lines << problem;
    return outcome;
  }
  Connection source(QStringLiteral("MigrationSource"));
  // Read only: the file stays exactly as it was, whatever happens on the server.
  if (!source.Open(file, true)) {
    outcome.lines << OpenErrorText(source).trimmed();
    return outcome;
  }
  const auto tables = source.TableNames();
  if (!tables) {
    outcome.lines << QStringLiteral("%1 cannot be read as a database").arg(file);
    return outcome;
  }
  QStringList missing;
  // Names are compared without regard to case; any tables the file has beyond these are ignored.
  for (const Table* table : MainTables()) {
    if (!tables->contains(table->name, Qt::CaseInsensitive)) missing << table->name;
  }
  if (!missing.isEmpty()) {
    outcome.lines << QStringLiteral("%1 is not a Tolvane main database: it lacks the tables %2")
                         .arg(file, missing.join(QStringLiteral(", ")));
    return outcome;
  }
  if (!OpenOwnDatabase(server, outcome)) return outcome;
  if (!OpenStore(server, {}, StoreRole::kMain)) {
    outcome.lines << OpenErrorText(server).trimmed();
    return outcome;
  }
  const QString url = server.server()->Url();
  // One write transaction holds the emptiness check, the deletion, the copy, the comparison and
  // ANALYZE. Commit is called only at the very end, and every failure below returns without it.
  Transaction transaction(server, Transaction::Lock::kWrite);
  // HeldRecords runs only if the transaction began; otherwise held stays null and the error text
  // is reported.
  const auto held = transaction.Begun() ? HeldRecords(server) : std::nullopt;
  if (!held) {
    outcome.lines << server.ErrorText().trimmed();
    return outcome;
  }
  if (!held->isEmpty()) {
    outcome.lines << QStringLiteral(
                         "The database %1 holds records already (%2); a store is "
                         "copied only into a new database. Nothing was changed")
                         .arg(url, *held);
    return outcome;
  }
  // The seeded countries give way to the file's own, which may have been edited.
  if (!server.Run(QStringLiteral("DELETE FROM Country"))) {
    outcome.lines << server.ErrorText().trimmed();
    return outcome;
  }
  const QString failed =
      QStringLiteral("Nothing was copied: the database %1 is as it was").arg(url);
  for (const Table* table : MainTables()) {
    if (!CopyTable(source, server, *table)) {
      outcome.lines << QStringLiteral("The rows of %1 could not be copied: %2")
                           .arg(table->name, server.ErrorText().trimmed())
                    << failed;
      return outcome;
    }
  }
  // Every table is read back from both stores and compared by row count and checksum, so any value
  // that reads differently on the server stops the migration.
  for (const Table* table : MainTables()) {
    const TableDigest from = DigestTable(source, *table);
    const TableDigest to = DigestTable(server, *table);
    if (!from.ok || !to.ok || from.rows != to.rows || from.checksum != to.checksum) {
      outcome.lines << QStringLiteral(
                           "The copy of %1 does not match the file (%2 rows, checksum "
                           "%3; copied %4 rows, checksum %5)")
                           .arg(table->name)
                           .arg(from.rows)
                           .arg(QString::fromLatin1(from.checksum))
                           .arg(to.rows)
                           .arg(QString::fromLatin1(to.checksum))
                    << failed;
      return outcome;
    }
    outcome.lines << QStringLiteral("%1: %2 rows, checksum %3")
                         .arg(table->name)
                         .arg(to.rows)
                         .arg(QString::fromLatin1(to.checksum));
  }
  // The server learns what the copied tables hold now, not at its next automatic look: until
  // then it would plan the first large import as if they were empty.
  QStringList analyzed;
  for (const Table* table : MainTables()) analyzed << SqlName(table->name);
  // If ANALYZE fails, the commit is skipped as well.
  if (!server.Run(QStringLiteral("ANALYZE ") + analyzed.join(QStringLiteral(", "))) ||
      !transaction.Commit()) {
    outcome.lines << server.ErrorText().trimmed() << failed;
    return outcome;
  }
  outcome.lines << QStringLiteral("Copied %1 into %2; every table matches").arg(file, url);
  outcome.ok = true;
  return outcome;
}

// Unlike the copy, it goes on past a problem in one table and reports every problem it finds; ok
// is set only when there are none.
AdminOutcome CheckServer(Connection& server) {
  AdminOutcome outcome;
  if (!OpenOwnDatabase(server, outcome)) return outcome;
  const QString url = server.server()->Url();
  outcome.lines << QStringLiteral("Connected to %1: PostgreSQL %2")
                       .arg(url, server.Scalar(QStringLiteral("SHOW server_version")).toString());
  QStringList problems;
  const auto tables = server.TableNames();
  if (!tables) {
    outcome.lines << server.ErrorText().trimmed();
    return outcome;
  }
  for (const Table* table : MainTables()) {
    if (!tables->contains(table->name, Qt::CaseInsensitive)) {
      problems << QStringLiteral("The table %1 is missing").arg(table->name);
      continue;
    }
    // Unquoted names are kept in lower case; User is quoted.
    const QString stored = table->name == u"User" ? table->name : table->name.toLower();
    Query columns(server, QStringLiteral("SELECT column_name AS Name, data_type AS Type, "
                                         "collation_name AS Collation "
                                         "FROM information_schema.columns WHERE table_schema = "
                                         "current_schema() AND table_name = ? "
                                         "ORDER BY ordinal_position"));
    columns.Bind(stored);
    if (!columns.Exec()) {
      problems << server.ErrorText().trimmed();
      continue;
    }
    QStringList found;
    QStringList case_bound;
    while (columns.Next()) {
      found << columns.Raw(u"Name");
      // A text column passes only with the collation that ServerPreparation creates; any other
      // collation is reported.
      if (columns.Raw(u"Type") == u"text" &&
          columns.Raw(u"Collation") != QStringLiteral("tolvane_nocase")) {
        case_bound << columns.Raw(u"Name");
      }
    }
    QStringList expected;
    for (const Column& column : table->columns) expected << column.name.toLower();
    QStringList found_lower;
    for (const QString& name : found) found_lower << name.toLower();
    // Columns must match by name and in order, case aside. A mismatch skips the collation and
    // checksum reports for that table.
    if (found_lower != expected) {
      problems << QStringLiteral("The table %1 has the columns %2 instead of %3")
                      .arg(table->name, found.join(QStringLiteral(", ")),
                           expected.join(QStringLiteral(", ")));
      continue;
    }
    if (!case_bound.isEmpty()) {
      problems << QStringLiteral("The columns %1 of %2 compare letter case")
                      .arg(case_bound.join(QStringLiteral(", ")), table->name);
    }
    const TableDigest digest = DigestTable(server, *table);
    if (digest.ok) {
      outcome.lines << QStringLiteral("%1: %2 rows, checksum %3")
                           .arg(table->name)
                           .arg(digest.rows)
                           .arg(QString::fromLatin1(digest.checksum));
    } else {
      problems << server.ErrorText().trimmed();
    }
  }
  for (const Table* table : UniqueNameTables()) {
    // The index was created under an unquoted name, which the server stores in lower case, so
    // lower(?) matches it. A count that cannot be read converts to 0 and is reported as a missing
    // index.
    const QVariant present =
        server.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                     "current_schema() AND indexname = lower(?)"),
                      {UniqueNameIndex(*table)});
    if (present.toLongLong() == 0) {
      problems << QStringLiteral("%1 names are not kept unique (the index %2 is missing)")
                      .arg(table->name, UniqueNameIndex(*table));
    }
  }
  outcome.lines << problems;
  outcome.ok = problems.isEmpty();
  outcome.lines
      << (outcome.ok
              ? QStringLiteral("The database %1 is sound").arg(url)
              : QStringLiteral("The database %1 has %2 problems").arg(url).arg(problems.size()));
  return outcome;
}

}  // namespace tolvane::store
