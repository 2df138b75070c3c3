/*
 * Writes the audit record that goes with each edit and guards the edit it describes. UpdateColumn
 * and DeleteRecord take the write lock and read one clock stamp. They write the Change or
 * ReplacedGUID record, run their own statement, and commit only when it touched exactly one row;
 * any earlier return leaves the Transaction to roll everything back. ExpectShown stores a row
 * version that StillShown compares with a fresh read. shown_table_, shown_ and verified_ carry
 * that state between calls, so ExpectShown must come before the write it guards.
 */
#include "store/audit_trail.h"

#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::store {

StoreError RecordGone(const QString& table) {
  return StoreError::Own(QStringLiteral("The %1 record no longer exists").arg(table));
}

StoreError RecordHeldTwice(const QString& table, qint64 rows) {
  return StoreError::Own(
      QStringLiteral("%1 rows of %2 share the key of one record; nothing was changed")
          .arg(rows)
          .arg(table));
}

// Worked example: an old text of 300 characters and a new one of 302 share their first 100 and
// last 150; start is 85, end_a 165 and end_b 167, so each excerpt runs from 16 characters before
// the difference to 15 after it.
std::pair<QString, QString> ChangeExcerpt(const QString& old_value, const QString& new_value) {
  const qsizetype length_a = old_value.size();
  const qsizetype length_b = new_value.size();
  // Both must be short: one text of 256 characters or more turns both into excerpts.
  if (length_a < 256 && length_b < 256) return {old_value, new_value};

  const qsizetype shorter = std::min(length_a, length_b);
  qsizetype prefix = 0;
  while (prefix < shorter && old_value[prefix] == new_value[prefix]) ++prefix;
  qsizetype suffix = 0;
  // The ending is counted apart from the beginning and may overlap it; bounding it by the shorter
  // length keeps both indexes inside their texts.
  while (suffix < shorter && old_value[length_a - 1 - suffix] == new_value[length_b - 1 - suffix]) {
    ++suffix;
  }

  // Positions count from 1, as in the texts people read.
  const qsizetype start = prefix < 16 ? 1 : prefix - 15;
  // Fewer than 16 common ending characters keep the excerpt running to the text's end.
  const qsizetype end_a = suffix < 16 ? length_a : length_a - suffix + 15;
  const qsizetype end_b = suffix < 16 ? length_b : length_b - suffix + 15;
  // When the common beginning and ending overlap, the end can fall before the start: the
  // excerpt is then empty.
  const auto cut = [start](const QString& text, qsizetype end) {
    return end < start ? QString() : text.mid(start - 1, end - start + 1);
  };
  return {cut(old_value, end_a), cut(new_value, end_b)};
}

// An unknown table or column counts as not excerpted, so its values are stored whole.
bool StoresExcerpt(const QString& table, const QString& field) {
  const Table* known = FindTable(table);
  const Column* column = known == nullptr ? nullptr : known->Find(field);
  return column != nullptr && column->excerpted;
}

bool RowVersion::SameChangeAs(const RowVersion& other) const {
  return guid.compare(other.guid, Qt::CaseInsensitive) == 0 && changed_user == other.changed_user &&
         changed_date == other.changed_date && changed_time == other.changed_time;
}

namespace {

// A failed statement leaves the default kFailed; a null date or time reads as 0 through Number.
RowVersionRead ReadVersion(Connection& main, const Table& table, const QString& where,
                           const QVariant& value) {
  Query query(main, QStringLiteral("SELECT %1 AS RowGUID, %2 AS RowKey, ChangedByUser, "
                                   "ChangedByDate, ChangedByTime FROM %3 WHERE %4")
                        .arg(SqlName(table.guid_column), SqlName(table.key_column),
                             SqlName(table.name), where));
  query.Bind(value);
  if (!query.Exec()) return {};
  if (!query.Next()) {
    // Next adds a fetch error to the connection, so an empty error list tells a true absence of
    // the row from a read that broke off.
    if (!main.Errors().empty()) return {};
    return {RowVersionRead::State::kGone, {}};
  }
  return {RowVersionRead::State::kFound,
          {query.Text(u"RowGUID"), query.Value(u"RowKey"), query.Text(u"ChangedByUser"),
           static_cast<qint32>(query.Number(u"ChangedByDate")),
           static_cast<qint32>(query.Number(u"ChangedByTime"))}};
}

}  // namespace

RowVersionRead ReadRowVersion(Connection& main, const Table& table, const QString& guid) {
  return ReadVersion(main, table, SqlName(table.guid_column) + QStringLiteral(" = ?"), guid);
}

RowVersionRead ReadRowVersionByKey(Connection& main, const Table& table, const QVariant& key) {
  // Tables without an ID column are matched on their key column through EqualsText for the
  // connection's dialect.
  return ReadVersion(main, table,
                     table.id_column.isEmpty() ? EqualsText(table.key_column, main.dialect())
                                               : SqlName(table.id_column) + QStringLiteral(" = ?"),
                     key);
}

StoreError ChangedSinceShown(const QString& table) {
  return StoreError::Own(
      QStringLiteral("The %1 record was changed or deleted since it was shown; nothing was changed")
          .arg(table));
}

AuditTrail::AuditTrail(Connection& main, const Clock& clock, QString user)
    : main_(main), clock_(clock), user_(std::move(user)) {}

bool AuditTrail::WriteChange(const ColumnChange& change, const Stamps& stamps) {
  if (!StillShown(change.table, change.row_guid)) return false;
  // ChangeID is MAX(ChangeID) + 1: on an empty Change table MAX is NULL, which toLongLong turns
  // into 0, so the first record gets 1; the caller's write lock keeps two writers from reading the
  // same maximum.
  const QVariant largest = main_.Scalar(QStringLiteral("SELECT MAX(ChangeID) AS ID FROM Change"));
  if (!main_.Errors().empty()) return false;
  const auto [from, to] = StoresExcerpt(change.table, change.field)
                              ? ChangeExcerpt(change.old_value, change.new_value)
                              : std::pair{change.old_value, change.new_value};
  return main_.Run(
      QStringLiteral("INSERT INTO Change (ChangeID, ChangeGUID, Table_, Field, From_, To_, "
                     "ChangeOfGUID, ChangeOfID, ChangeUser, ChangeDate, ChangeTime) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {largest.toLongLong() + 1, NewRecordGuid(), change.table, change.field, from, to,
       change.row_guid, change.row_id, user_, stamps.date, stamps.time});
}

bool AuditTrail::WriteReplacement(const Replacement& replacement, const Stamps& stamps) {
  if (!StillShown(replacement.type, replacement.old_guid)) return false;
  return main_.Run(QStringLiteral("INSERT INTO ReplacedGUID (OldGUID, NewGUID, Type, "
                                  "ReplacedUser, ReplacedDate, ReplacedTime) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {replacement.old_guid, replacement.new_guid, replacement.type, user_,
                    stamps.date, stamps.time});
}

// Clearing verified_ makes the next guarded write read the row again; the shown version stays in
// force until the next call.
void AuditTrail::ExpectShown(const QString& table, const RowVersion& shown) {
  shown_table_ = table;
  shown_ = shown;
  verified_ = false;
}

bool AuditTrail::StillShown(const QString& table, const QString& guid) {
  // No shown row, a row already checked since ExpectShown, or another table: nothing to compare.
  if (!shown_ || verified_ || table.compare(shown_table_, Qt::CaseInsensitive) != 0) return true;
  const Table* schema = FindTable(shown_table_);
  if (!schema) return true;
  RowVersionRead now;
  // A different GUID in the shown table leaves now at kFailed, so that write is refused as changed
  // since shown.
  if (guid.compare(shown_->guid, Qt::CaseInsensitive) == 0) {
    now = ReadRowVersion(main_, *schema, guid);
    // A failed read keeps the connection's own errors instead of ChangedSinceShown.
    if (now.state == RowVersionRead::State::kFailed) return false;
  }
  if (now.state != RowVersionRead::State::kFound || !now.version.SameChangeAs(*shown_)) {
    main_.AddError(ChangedSinceShown(shown_table_));
    return false;
  }
  // The write lock is held from here to the end of the write: what follows finds the row as
  // this trail leaves it.
  verified_ = true;
  return true;
}

std::optional<Stamps> AuditTrail::UpdateColumn(const ColumnChange& change) {
  // Table and column names cannot be bound: only the schema's own names are let through.
  const Table* table = FindTable(change.table);
  if (!table || !table->HasStamps() || !table->Find(change.field)) {
    main_.ClearErrors();
    main_.AddError(StoreError::Own(
        QStringLiteral("There is no column %1 in table %2").arg(change.field, change.table)));
    return std::nullopt;
  }
  // The next ChangeID is read before it is written: the write lock is taken first.
  Transaction transaction(main_, Transaction::Lock::kWrite);
  if (!transaction.Begun()) return std::nullopt;
  // One clock reading stamps both the change record and the row, so the two agree.
  const Stamps stamps = GetStamps(clock_);
  // Returning without Commit lets the Transaction's destructor roll back whatever was written.
  if (!WriteChange(change, stamps)) return std::nullopt;
  qint64 updated = 0;
  if (!main_.Run(
          QStringLiteral("UPDATE %1 SET %2 = ?, ChangedByUser = ?, ChangedByDate = ?, "
                         "ChangedByTime = ? WHERE %3")
              .arg(SqlName(table->name), SqlName(table->Find(change.field)->name),
                   table->id_column.isEmpty() ? EqualsText(table->key_column, main_.dialect())
                                              : table->id_column + QStringLiteral(" = ?")),
          {change.new_value, user_, stamps.date, stamps.time, change.key}, &updated)) {
    return std::nullopt;
  }
  if (updated != 1) {
    // Zero rows gives RecordGone, two gives RecordHeldTwice with 2; the rollback then removes the
    // change record written above.
    main_.AddError(updated == 0 ? RecordGone(table->name) : RecordHeldTwice(table->name, updated));
    return std::nullopt;
  }
  if (!transaction.Commit()) return std::nullopt;
  return stamps;
}

std::optional<Stamps> AuditTrail::DeleteRecord(const Replacement& replacement,
                                               const QString& delete_sql,
                                               const QVariantList& values) {
  Transaction transaction(main_, Transaction::Lock::kWrite);
  if (!transaction.Begun()) return std::nullopt;
  const Stamps stamps = GetStamps(clock_);
  // The replacement's type is the table that StillShown checks against the shown row.
  if (!WriteReplacement(replacement, stamps)) return std::nullopt;
  qint64 deleted = 0;
  if (!main_.Run(delete_sql, values, &deleted)) return std::nullopt;
  // One replacement record stands for one row: a delete that reached more is undone.
  if (deleted != 1) {
    main_.AddError(deleted == 0 ? RecordGone(replacement.type)
                                : RecordHeldTwice(replacement.type, deleted));
    return std::nullopt;
  }
  if (!transaction.Commit()) return std::nullopt;
  return stamps;
}

}  // namespace tolvane::store
