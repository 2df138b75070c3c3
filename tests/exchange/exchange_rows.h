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
  store::Query query(connection, QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                                     .arg(store::SqlName(store::FindTable(table)->name)));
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
