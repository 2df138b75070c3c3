/*
 * Hashes the rows of every table that is not exchange_only into one hex SHA-256 line: each row
 * becomes its values joined with a separator, a table's rows are sorted, and each table adds its
 * name and rows to the hash. Equal results mean equal records whatever the write order.
 */
#include "support/store_dump.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>

#include "store/schema.h"

namespace tolvane::test {

QByteArray LogicalDump(store::Connection& connection) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const store::Table& table : store::Tables()) {
    if (table.exchange_only) continue;
    QStringList columns;
    for (const store::Column& column : table.columns) columns << store::SqlName(column.name);
    store::Query query(connection,
                       QStringLiteral("SELECT %1 FROM %2")
                           .arg(columns.join(QStringLiteral(", ")), store::SqlName(table.name)));
    // A failed query ends the dump at once with the "unreadable: " text, so two broken stores can
    // compare equal only by their error text.
    if (!query.Exec()) return "unreadable: " + connection.ErrorText().toUtf8();
    QStringList rows;
    while (query.Next()) {
      QString row;
      for (int i = 0; i < columns.size(); ++i) {
        // A null and an empty text differ.
        const QVariant value = query.ValueAt(i);
        // A null gets its own marker with no separator, while an empty text gives just the
        // separator.
        row += value.isNull() ? QStringLiteral("\x01") : value.toString() + u'\x1f';
      }
      rows << row;
    }
    if (!query.Error().isEmpty()) return "unreadable: " + query.Error().toUtf8();
    // Sorting the row texts is what makes the dump independent of insertion order and of the order
    // a query returns rows in.
    std::ranges::sort(rows);
    hash.addData(table.name.toUtf8() + '\n' + rows.join(u'\n').toUtf8() + '\n');
  }
  return hash.result().toHex();
}

}  // namespace tolvane::test
