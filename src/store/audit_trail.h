#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

#include "store/clock.h"
#include "store/connection.h"

namespace tolvane::store {

struct Table;

// What a change record stores of a long text: from up to 16 unchanged characters before
// the first difference to up to 15 after the last one. Texts under 256 characters stay whole.
std::pair<QString, QString> ChangeExcerpt(const QString& old_value, const QString& new_value);

// The errors of a statement meant for one row of `table` that found none, or `rows` of them.
// A change or replacement record stands for one row, so either undoes the whole write.
StoreError RecordGone(const QString& table);
StoreError RecordHeldTwice(const QString& table, qint64 rows);

// True for the columns whose change records hold excerpts rather than whole values.
bool StoresExcerpt(const QString& table, const QString& field);

// One changed column of a stored row.
struct ColumnChange {
  QString table;
  QString field;
  QString old_value;  // as stored, trimmed
  QString new_value;  // from the screen, trimmed
  QString row_guid;
  qint64 row_id = 0;  // 0 for tables without an ID
  QVariant key;       // value of the table's key column: its ID, or the name for Country, User
};

// A deleted (or replaced) record.
struct Replacement {
  QString type;  // the table of the row
  QString old_guid;
  QString new_guid;  // equal to old_guid for a plain deletion
};

// Which state of a row a screen showed: its GUID, its key (ID, or name for Country) and its
// last Changed stamps. Two states with the same GUID and stamps are the same edit of the row.
struct RowVersion {
  QString guid;
  QVariant key;
  QString changed_user;
  qint32 changed_date = 0;
  qint32 changed_time = 0;

  bool SameChangeAs(const RowVersion& other) const;
};

// A row read by its GUID or by its key: found, gone (deleted, or merged into another), or not
// read because a statement failed (the connection holds the errors).
struct RowVersionRead {
  enum class State { kFound, kGone, kFailed };
  State state = State::kFailed;
  RowVersion version;
};
RowVersionRead ReadRowVersion(Connection& main, const Table& table, const QString& guid);
RowVersionRead ReadRowVersionByKey(Connection& main, const Table& table, const QVariant& key);

// The error of a write that found its row changed or gone since the screen showed it.
StoreError ChangedSinceShown(const QString& table);

// Writes the audit trail together with the statement it describes, in one transaction, so
// the trail never claims a change or a deletion that did not happen. Every update and
// delete of the editing windows goes through here.
class AuditTrail {
 public:
  AuditTrail(Connection& main, const Clock& clock, QString user);

  // Writes the change record, then updates the column and the row's Changed stamps.
  // Returns the stamps used, or nothing when the row is gone, its key names more than one
  // row, or a statement failed; then nothing was written.
  std::optional<Stamps> UpdateColumn(const ColumnChange& change);

  // Writes the replacement record, then runs `delete_sql` (with `values` bound), which must
  // remove exactly one row; otherwise nothing is written or deleted.
  std::optional<Stamps> DeleteRecord(const Replacement& replacement, const QString& delete_sql,
                                     const QVariantList& values);

  // The change record alone, for statements that write many rows at once (a rename that
  // rewrites a name everywhere) and guard them in a transaction of their own.
  bool WriteChange(const ColumnChange& change, const Stamps& stamps);
  bool WriteReplacement(const Replacement& replacement, const Stamps& stamps);

  // Makes the update or delete of the row that `shown` names (in `table`) check, inside its
  // transaction, that the row still is the one shown: the same GUID, not changed since;
  // otherwise nothing is written and the connection holds ChangedSinceShown.
  void ExpectShown(const QString& table, const RowVersion& shown);

  const QString& user() const { return user_; }
  Stamps Now() const { return GetStamps(clock_); }

 private:
  // Whether the row `guid` of `table` that a write is about to touch is still the shown one
  // (true when none was set for the table); adds the error when it is not. The first write
  // of the row checks, under the write lock that the rest of the write keeps.
  bool StillShown(const QString& table, const QString& guid);

  Connection& main_;
  const Clock& clock_;
  QString user_;
  QString shown_table_;
  std::optional<RowVersion> shown_;
  bool verified_ = false;
};

}  // namespace tolvane::store
