/*
 * Turns the first row of a parameterised statement into a Lookup. After an empty Next it checks
 * the connection's error list to tell "no row" from a store failure. FirstIdOf narrows the result
 * of FirstNumberOf, and FirstTextOf converts store::ReadFirstText's result.
 */
#include "records/lookup.h"

#include "store/connection.h"

namespace tolvane::records {

Lookup<qint64> FirstNumberOf(store::Connection& main, const QString& sql,
                             const QVariantList& values, QStringView column) {
  store::Query query(main, sql);
  // Values are bound in list order, one for each placeholder in the statement.
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec()) return Lookup<qint64>::Failed();
  if (!query.Next()) {
    return main.Errors().empty() ? Lookup<qint64>::NotFound() : Lookup<qint64>::Failed();
  }
  return Lookup<qint64>::Of(query.Number(column));
}

Lookup<qint32> FirstIdOf(store::Connection& main, const QString& sql, const QVariantList& values,
                         QStringView column) {
  const Lookup<qint64> number = FirstNumberOf(main, sql, values, column);
  if (number.failed()) return Lookup<qint32>::Failed();
  if (!number.found()) return Lookup<qint32>::NotFound();
  // The 64-bit number is narrowed to qint32 with static_cast.
  return Lookup<qint32>::Of(static_cast<qint32>(*number));
}

Lookup<QString> FirstTextOf(store::Connection& main, const QString& sql, const QVariantList& values,
                            QStringView column) {
  const store::FirstText first = store::ReadFirstText(main, sql, values, column);
  if (!first.ok) return Lookup<QString>::Failed();
  return first.found ? Lookup<QString>::Of(first.value) : Lookup<QString>::NotFound();
}

}  // namespace tolvane::records
