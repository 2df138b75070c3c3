#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/lookup.h"
#include "records/row_stamps.h"
#include "store/audit_trail.h"
#include "store/connection.h"

namespace tolvane::records {

// One row of Country. A country has no ID: its name is its key, and import requirements
// refer to it by that name.
struct Country {
  QString guid;
  QString name;  // trimmed
  // The codes and the region as stored (empty when null), so that what is shown is what
  // an update compares against.
  QString iso2;
  QString iso3;
  QString region;
  RowStamps stamps;
};

// What a new country, or an edit of one, puts into its row.
struct CountryValues {
  QString name;
  QString iso2;
  QString iso3;
  QString region;
};

// What refers to a country: the IDs of the import requirements that name it.
struct CountryUsage {
  QList<qint32> import_requirements;
  bool used() const { return !import_requirements.isEmpty(); }
};

// Whether a country named one way may take another name.
enum class RenameCheck {
  kFree,      // no other country has the new name (a change of letter case finds itself)
  kTaken,     // another country has it, as the store compares names
  kNotFound,  // no country has the old name; the connection says so
  kFailed,    // the store could not be read; its errors are on the connection
};

struct CountryAddition {
  enum class Status { kAdded, kExists, kFailed };
  Status status = Status::kFailed;
  store::Stamps stamps;  // the Added stamps of the new row
};

// A country that is not there (any more) fails with "The Country record no longer exists" on
// the connection.
struct CountryUpdate {
  enum class Status { kUpdated, kNameTaken, kFailed };
  Status status = Status::kFailed;
  bool renamed = false;
  QStringList changed;  // the other columns that changed: ISO_2, ISO_3, Region, in that order
};

struct CountryDeletion {
  enum class Status { kDeleted, kNotFound, kUsed, kUsageUnread, kFailed };
  Status status = Status::kFailed;
  QString stored_name;  // the name as the store held it, when the country was found
};

// Whether a rename writes its own change record: an edit made here does; an edit replayed
// from another site arrives with the change record that describes it.
enum class RenameRecord { kWriteChange, kChangeArrived };

// Every statement about countries. Reads need only the main connection; the writes take the
// audit trail of the signed-in user (on the same connection), and each runs in one write
// transaction, so that what it reads first (a name taken or not, a country still in use)
// still holds when it writes. Nothing here shows a message: store errors stay on the
// connection for the caller to report.
class Countries {
 public:
  explicit Countries(store::Connection& main) : main_(main) {}

  // The country of a name, as the store compares names (letter case aside).
  Lookup<Country> Find(const QString& name);
  Lookup<Country> FindByIso2(const QString& code);
  Lookup<Country> FindByIso3(const QString& code);
  // The first country whose name contains `text` (taken literally), in name order, so that
  // one text always finds the same country.
  Lookup<Country> FindFirstByPartialName(const QString& text);

  // What refers to the country of `name`; nothing when it cannot be read.
  std::optional<CountryUsage> UsageOf(const QString& name);

  // Whether the country now named `from` may be renamed `to`. A missing country is said on
  // the connection ("The Country record no longer exists").
  RenameCheck CheckRename(const QString& from, const QString& to);

  // Adds a country unless one of that name exists; the values are trimmed.
  CountryAddition Add(store::AuditTrail& audit, const CountryValues& values);

  // Edits the country now named `from`: when `values.name` differs from it (letter case
  // included) the country is renamed first (see Rename), then ISO_2, ISO_3 and Region each get
  // a change record when they differ. All of it, or nothing.
  CountryUpdate Update(store::AuditTrail& audit, const QString& from, const CountryValues& values);

  // Renames the country `from` to `to`: every import requirement that names it follows, a
  // change record (Country, Country, from, to, ChangeOfID 0) is written unless it arrived
  // with the edit, and the country row takes the new name with the audit trail's user and
  // stamps as its Changed columns. All of it, or nothing.
  CountryUpdate::Status Rename(store::AuditTrail& audit, const QString& from, const QString& to,
                               RenameRecord record = RenameRecord::kWriteChange);

  // Deletes the country of `name` with its replacement record, unless an import requirement
  // names it.
  CountryDeletion Delete(store::AuditTrail& audit, const QString& name);

 private:
  Lookup<Country> First(const QString& where, const QString& value, const QString& order = {});
  // CheckRename, giving the GUID of the country `from` as well.
  RenameCheck CheckRename(const QString& from, const QString& to, QString& guid);
  // The rename itself, inside the caller's write transaction, once the checks have passed.
  bool RewriteName(store::AuditTrail& audit, const QString& guid, const QString& from,
                   const QString& to, RenameRecord record);
  store::Connection& main_;
};

}  // namespace tolvane::records
