#include "store/received_exchange.h"

#include <QFile>
#include <QFileInfo>

namespace tolvane::store {
namespace {

// The table list finds a column without regard to letter case, as the store compares names:
// a peer's "cropid" is CropID.
bool IsRowKey(const Table& table, const QString& name) {
  const Column* column = table.Find(name);
  return column != nullptr && (column->kind == Kind::kId || column->kind == Kind::kGuid);
}

// What of `table` differs from the format: columns it lacks go to `missing`, anything else
// to `foreign`. False when the catalogue cannot be read.
bool CompareColumns(Connection& exchange, const QString& name, const Table& table,
                    QStringList& foreign, QStringList& missing) {
  Query query(exchange, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?)"));
  query.Bind(name);
  if (!query.Exec()) return false;
  QStringList seen;
  while (query.Next()) {
    const QString column = query.Raw(u"name");
    const qint64 hidden = query.Number(u"hidden");
    seen << column.toLower();
    if (hidden == 2 || hidden == 3) {
      foreign << QStringLiteral("the generated column %1.%2").arg(name, column);
    } else if (hidden != 0 || table.Find(column) == nullptr) {
      foreign << QStringLiteral("the column %1.%2").arg(name, column);
    }
  }
  if (!exchange.Errors().empty()) return false;
  for (const Column& expected : table.columns) {
    if (!seen.contains(expected.name.toLower())) {
      missing << QStringLiteral("the column %1.%2").arg(table.name, expected.name);
    }
  }
  return true;
}

// Whether index `name` of `table` is one a site may make: plain, whole-table, and on ID and
// GUID columns alone. False in `ok` when the catalogue cannot be read.
bool PlainKeyIndex(Connection& exchange, const QString& name, const QString& table_name,
                   const Table& table, bool& ok) {
  ok = false;
  Query partial(exchange,
                QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE name = ?"));
  partial.Bind(table_name).Bind(name);
  if (!partial.Exec()) return false;
  const bool listed = partial.Next();
  if (!exchange.Errors().empty()) return false;
  const bool whole = listed && partial.Number(u"partial") == 0;
  Query columns(exchange,
                QStringLiteral("SELECT cid, name FROM pragma_index_xinfo(?) WHERE key = 1"));
  columns.Bind(name);
  if (!columns.Exec()) return false;
  bool plain = whole;
  int count = 0;
  while (columns.Next()) {
    ++count;
    // A negative column number is an expression or the row number, not a column.
    plain = plain && columns.Number(u"cid") >= 0 && IsRowKey(table, columns.Raw(u"name"));
  }
  if (!exchange.Errors().empty()) return false;
  ok = true;
  return plain && count > 0;
}

}  // namespace

QString ExchangeSchemaProblem(Connection& exchange) {
  const QString unreadable = QStringLiteral("is not a database");
  QStringList foreign;
  QStringList missing;
  if (exchange.dialect() != Dialect::kSqlite || exchange.server()) {
    // A data source of another kind: only the columns the import reads are asked for.
    for (const Table& table : Tables()) {
      QStringList columns;
      for (const Column& column : table.columns) columns << SqlName(column.name);
      Query query(exchange, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                .arg(columns.join(QStringLiteral(", ")), SqlName(table.name)));
      if (!query.Exec())
        missing << QStringLiteral("the table %1 or one of its columns").arg(table.name);
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("lacks %1").arg(missing.join(QStringLiteral(", ")));
  }
  struct Entry {
    QString type;
    QString name;
    QString table;
    QString sql;
  };
  std::vector<Entry> entries;
  {
    Query query(exchange, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    if (!query.Exec()) return unreadable;
    while (query.Next()) {
      entries.push_back(
          {query.Raw(u"type"), query.Raw(u"name"), query.Raw(u"tbl_name"), query.Raw(u"sql")});
    }
    if (!exchange.Errors().empty()) return unreadable;
  }
  if (entries.empty()) return QStringLiteral("holds no tables");
  QStringList present;
  for (const Entry& entry : entries) {
    const Table* table = FindTable(entry.table);
    if (entry.type == u"table") {
      if (entry.sql.simplified().startsWith(QStringLiteral("CREATE VIRTUAL TABLE"),
                                            Qt::CaseInsensitive)) {
        foreign << QStringLiteral("the virtual table %1").arg(entry.name);
      } else if (table == nullptr) {
        foreign << QStringLiteral("the table %1").arg(entry.name);
      } else {
        present << table->name;
        if (!CompareColumns(exchange, entry.name, *table, foreign, missing)) return unreadable;
      }
    } else if (entry.type == u"index") {
      bool ok = false;
      if (table == nullptr || !PlainKeyIndex(exchange, entry.name, entry.table, *table, ok)) {
        if (table != nullptr && !ok) return unreadable;
        foreign << QStringLiteral("the index %1").arg(entry.name);
      }
    } else {
      foreign << QStringLiteral("the %1 %2").arg(entry.type, entry.name);
    }
  }
  if (!foreign.isEmpty()) {
    return QStringLiteral("holds what a change set never holds: %1")
        .arg(foreign.join(QStringLiteral(", ")));
  }
  QStringList lacking;
  for (const Table& table : Tables()) {
    if (!present.contains(table.name)) lacking << QStringLiteral("the table %1").arg(table.name);
  }
  lacking << missing;
  if (!lacking.isEmpty()) {
    return QStringLiteral("lacks %1").arg(lacking.join(QStringLiteral(", ")));
  }
  return {};
}

QString ReceivedFileProblem(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists()) return QStringLiteral("does not exist");
  if (!info.isFile()) return QStringLiteral("is not a file");
  if (info.size() == 0) return QStringLiteral("is empty");
  {
    QFile head(file);
    if (!head.open(QIODevice::ReadOnly) ||
        !head.read(16).startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
      return QStringLiteral("is not a database");
    }
  }
  // A name no data source has, so that the file itself is what opens.
  Connection received(QStringLiteral("Tolvane received change set"));
  if (!received.Open(file, true)) return QStringLiteral("is not a database");
  const QString problem = ExchangeSchemaProblem(received);
  received.Close();
  return problem;
}

}  // namespace tolvane::store
