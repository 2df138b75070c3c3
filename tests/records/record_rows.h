#pragma once

#include <QStringList>
#include <QTest>
#include <QVariantList>

#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

namespace tolvane::test {

// Writes one row as another site's import would: the leading columns as given, the rest
// filled by kind (empty texts, 0 for numbers, a GUID made of the table and the first value).
inline void PutRow(TestSite& site, const QString& table_name, const QVariantList& leading) {
  const store::Table& table = *store::FindTable(table_name);
  QVariantList values = leading;
  for (std::size_t i = values.size(); i < table.columns.size(); ++i) {
    switch (table.columns[i].kind) {
      case store::Kind::kId:
      case store::Kind::kDate:
      case store::Kind::kTime:
        values << 0;
        break;
      case store::Kind::kGuid:
        values << QStringLiteral("%1-%2").arg(table.name, leading.value(0).toString());
        break;
      default:
        values << QString::fromLatin1("", 0);
    }
  }
  QVERIFY2(store::InsertRecord(site.main(), table, values), qPrintable(site.main().ErrorText()));
}

// The rows of a statement, each row's columns joined by "|".
inline QStringList RowsOf(TestSite& site, const QString& sql) {
  store::Query query(site.main(), sql);
  QStringList rows;
  if (!query.Exec()) return {QStringLiteral("failed: ") + site.main().ErrorText()};
  const int columns = sql.section(QStringLiteral(" FROM "), 0, 0).count(u',') + 1;
  while (query.Next()) {
    QStringList row;
    for (int i = 0; i < columns; ++i) row << query.ValueAt(i).toString();
    rows << row.join(u'|');
  }
  return rows;
}

// The signed-in user "Ann" at the site's fixed clock: 2010-02-10 09:30:05.
inline store::AuditTrail AnnAudit(TestSite& site) {
  return store::AuditTrail(site.main(), site.clock(), QStringLiteral("Ann"));
}

}  // namespace tolvane::test
