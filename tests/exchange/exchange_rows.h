#pragma once

#include <QStringList>
#include <QTest>

#include "store/connection.h"
#include "store/record_writer.h"
#include "store/schema.h"

namespace tolvane::test {

// Every row of a table, in the order it was written, as its values joined by '|'.
inline QStringList ReadRows(store::Connection& connection, const QString& table) {
  QStringList rows;
  // A server has no rowid: there the rows of a table with IDs come in ID order (the tests
  // write them in that order), the others in the order of their places.
  const store::Table& written = *store::FindTable(table);
  const QString order = connection.dialect() == store::Dialect::kSqlite ? QStringLiteral("rowid")
                        : written.id_column.isEmpty()                   ? QStringLiteral("ctid")
                                                                        : written.id_column;
  store::Query query(
      connection,
      QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(store::SqlName(written.name), order));
  if (!query.Exec()) {
    QTest::qFail(qPrintable(connection.ErrorText()), __FILE__, __LINE__);
    return rows;
  }
  const store::Table& schema = *store::FindTable(table);
  while (query.Next()) {
    QStringList values;
    for (const store::Column& column : schema.columns) values << query.Raw(column.name);
    rows << values.join(u'|');
  }
  return rows;
}

// Puts one row into a store; `values` follow the table's columns, stamps included.
inline void Put(store::Connection& connection, const QString& table, const QVariantList& values) {
  if (!store::InsertRecord(connection, *store::FindTable(table), values)) {
    QTest::qFail(qPrintable(connection.ErrorText()), __FILE__, __LINE__);
  }
}

}  // namespace tolvane::test
