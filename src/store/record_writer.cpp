/*
 * Writes single records of the main store: it checks the text of an ID box, numbers a new row,
 * inserts a full row, and updates only the columns the screen changed. Failures are reported as
 * errors on the connection. The update does its read and all its change records inside one write
 * transaction, so the row and the audit trail change together.
 */
#include "store/record_writer.h"

#include <limits>

namespace tolvane::store {

IdText CheckIdText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {IdText::State::kEmpty, 0};
  for (const QChar c : trimmed) {
    if (c < u'0' || c > u'9') return {IdText::State::kNotDigits, 0};
  }
  bool fits = false;
  // toLongLong fails on digits beyond 64 bits, so a very long number is out of range too.
  // 2147483648 fits in 64 bits but is over the 32-bit limit.
  const qint64 value = trimmed.toLongLong(&fits);
  if (!fits || value > std::numeric_limits<qint32>::max()) {
    return {IdText::State::kOutOfRange, 0};
  }
  return {IdText::State::kNumber, static_cast<qint32>(value)};
}

std::optional<qint32> NextRecordId(Connection& main, const Table& table) {
  Query query(main, QStringLiteral("SELECT MAX(%1) AS ID FROM %2")
                        .arg(SqlName(table.id_column), SqlName(table.name)));
  if (!query.Exec() || !query.Next()) {
    // A driver error already on the connection is kept; this error is added only when no other
    // error explains the failure.
    if (main.Errors().empty()) {
      main.AddError(
          StoreError::Own(QStringLiteral("The largest %1 could not be read").arg(table.id_column)));
    }
    return std::nullopt;
  }
  const qint64 largest = query.Number(u"ID");
  // At 2147483647 the next ID would overflow the 32-bit column, so no number is handed out.
  if (largest >= std::numeric_limits<qint32>::max()) {
    main.AddError(
        StoreError::Own(QStringLiteral("No %1 is left to number a new row").arg(table.id_column)));
    return std::nullopt;
  }
  return static_cast<qint32>(largest + 1);
}

bool InsertRecord(Connection& main, const Table& table, const QVariantList& values) {
  if (values.size() != static_cast<qsizetype>(table.columns.size())) {
    // Earlier errors are cleared so this one alone explains the refusal.
    main.ClearErrors();
    main.AddError(StoreError::Own(
        QStringLiteral("A %1 row needs %2 values").arg(table.name).arg(table.columns.size())));
    return false;
  }
  QStringList names;
  for (const Column& column : table.columns) names << SqlName(column.name);
  // For three values this gives ?, ?, ? once the trailing comma and blank are chopped.
  const QString marks = QStringLiteral("?, ").repeated(values.size()).chopped(2);
  return main.Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SqlName(table.name), names.join(QStringLiteral(", ")), marks),
                  values);
}

UpdateOutcome UpdateChangedColumns(AuditTrail& audit, Connection& main, const Table& table,
                                   const QVariant& key, const std::vector<ScreenValue>& screen) {
  UpdateOutcome outcome;
  // A table without an ID column is found by its key column, compared the way the dialect needs.
  const QString key_test = table.id_column.isEmpty()
                               ? EqualsText(table.key_column, main.dialect())
                               : SqlName(table.id_column) + QStringLiteral(" = ?");
  // The stored row is read before it is written: the write lock is taken first.
  Transaction transaction(main, Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  std::vector<ColumnChange> changes;
  {
    Query stored(main,
                 QStringLiteral("SELECT * FROM %1 WHERE %2").arg(SqlName(table.name), key_test));
    stored.Bind(key);
    if (!stored.Exec()) return outcome;
    if (!stored.Next()) {
      if (main.Errors().empty()) main.AddError(RecordGone(table.name));
      return outcome;
    }
    const QString guid = stored.Text(table.guid_column);
    const qint64 row_id = table.id_column.isEmpty() ? 0 : stored.Number(table.id_column);
    // The table's columns drive the outer loop, so the changes and the changed list follow table
    // order, whatever order the screen lists them in.
    for (const Column& column : table.columns) {
      for (const ScreenValue& value : screen) {
        if (value.column != column.name) continue;
        const QString old_value = stored.Text(column.name);
        const QString new_value = value.value.trimmed();
        if (old_value != new_value) {
          changes.push_back({table.name, column.name, old_value, new_value, guid, row_id, key});
        }
      }
    }
  }
  for (const ColumnChange& change : changes) {
    // Each change overwrites the stamps, so the outcome keeps the last ones. A failed change
    // returns with ok still false and nothing committed.
    outcome.stamps = audit.UpdateColumn(change);
    if (!outcome.stamps) return outcome;
    outcome.changed << change.field;
  }
  // With no changes, the transaction is still committed and the stamps stay empty.
  outcome.ok = transaction.Commit();
  return outcome;
}

}  // namespace tolvane::store
