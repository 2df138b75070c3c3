/*
 * Reads and writes the Country table, whose rows are keyed by name, and keeps the CropCountry
 * import requirements that name a country in step with it. Lookups go through First, which runs
 * one WHERE clause with one bound value and sorts the outcome into found, not found or failed.
 * Each write opens a write transaction, checks what it depends on (a twin name, remaining usage,
 * the row still there), then writes and commits; an early return never reaches Commit. Rename and
 * Update share CheckRename and RewriteName, and Delete writes its replacement record through the
 * audit trail.
 */
#include "records/countries.h"

#include "store/columns.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

const QString kCountry = QStringLiteral("Country");

const store::Table& CountryTable() {
  // Looked up on the first call only and kept for every later one.
  static const store::Table* table = store::FindTable(kCountry);
  return *table;
}

// The codes and the region are read with Raw rather than Text, so they keep the stored form that
// Update later compares against.
Country ReadCountry(const store::Query& row) {
  return {row.Text(col::kCountryGuid), row.Text(col::kCountry), row.Raw(col::kIso2),
          row.Raw(col::kIso3),         row.Raw(col::kRegion),   ReadRowStamps(row)};
}

// The generic message is added only when the connection holds no error yet, so an error the store
// already reported is not buried under it.
void SayVanished(store::Connection& main) {
  if (main.Errors().empty()) {
    main.AddError(store::StoreError::Own(QStringLiteral("The Country record no longer exists")));
  }
}

}  // namespace

Lookup<Country> Countries::First(const QString& where, const QString& value, const QString& order) {
  // `where` and `order` are pasted in as text and only `value` is bound, so each caller's clause
  // carries exactly one placeholder.
  store::Query row(main_, QStringLiteral("SELECT * FROM Country WHERE ") + where + order);
  row.Bind(value);
  if (!row.Exec()) return Lookup<Country>::Failed();
  if (row.Next()) return Lookup<Country>::Of(ReadCountry(row));
  // Next returning false means either no row or a failed read; the connection's error list tells
  // which.
  return main_.Errors().empty() ? Lookup<Country>::NotFound() : Lookup<Country>::Failed();
}

Lookup<Country> Countries::Find(const QString& name) {
  return First(store::EqualsText(col::kCountry, main_.dialect()), name.trimmed());
}

Lookup<Country> Countries::FindByIso2(const QString& code) {
  return First(store::EqualsText(col::kIso2, main_.dialect()), code.trimmed());
}

Lookup<Country> Countries::FindByIso3(const QString& code) {
  return First(store::EqualsText(col::kIso3, main_.dialect()), code.trimmed());
}

// ContainsPattern turns the trimmed text into the pattern LikeText expects.
Lookup<Country> Countries::FindFirstByPartialName(const QString& text) {
  // Names are unique; the GUID only breaks ties in a store that predates that rule.
  return First(store::LikeText(col::kCountry, main_.dialect()),
               store::ContainsPattern(text.trimmed()),
               QStringLiteral(" ORDER BY Country, CountryGUID"));
}

// Every CropCountryID that names the country, in ID order; an empty list means unused.
std::optional<CountryUsage> Countries::UsageOf(const QString& name) {
  store::Query rows(main_, QStringLiteral("SELECT CropCountryID FROM CropCountry WHERE ") +
                               store::EqualsText(col::kCountry, main_.dialect()) +
                               QStringLiteral(" ORDER BY CropCountryID"));
  rows.Bind(name.trimmed());
  if (!rows.Exec()) return std::nullopt;
  CountryUsage usage;
  while (rows.Next())
    usage.import_requirements << static_cast<qint32>(rows.Number(col::kCropCountryId));
  // A read that fails part way through the rows shows up here, so a partial list is never returned
  // as complete.
  if (!main_.Errors().empty()) return std::nullopt;
  return usage;
}

RenameCheck Countries::CheckRename(const QString& from, const QString& to) {
  QString guid;
  return CheckRename(from, to, guid);
}

// Example: renaming "france" to "France" finds the row with GUID G; the twin query for "France"
// returns only G, so the answer is kFree. Had another row with GUID H been named "FRANCE", H
// differs from G and the answer is kTaken.
RenameCheck Countries::CheckRename(const QString& from, const QString& to, QString& guid) {
  const Lookup<Country> country = Find(from);
  if (country.failed()) return RenameCheck::kFailed;
  if (!country.found()) {
    SayVanished(main_);
    return RenameCheck::kNotFound;
  }
  guid = country->guid;
  // Two countries of one name would share their import requirements for good. A change of
  // letter case finds the country itself, which is no twin.
  store::Query twins(main_, QStringLiteral("SELECT CountryGUID FROM Country WHERE ") +
                                store::EqualsText(col::kCountry, main_.dialect()));
  twins.Bind(to.trimmed());
  if (!twins.Exec()) return RenameCheck::kFailed;
  bool taken = false;
  while (twins.Next()) taken = taken || twins.Text(col::kCountryGuid) != guid;
  if (!main_.Errors().empty()) return RenameCheck::kFailed;
  return taken ? RenameCheck::kTaken : RenameCheck::kFree;
}

CountryAddition Countries::Add(store::AuditTrail& audit, const CountryValues& values) {
  CountryAddition outcome;
  // The twin check and the insert share this write transaction.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const QString name = values.name.trimmed();
  const Lookup<Country> twin = Find(name);
  if (twin.failed()) return outcome;
  if (twin.found()) {
    outcome.status = CountryAddition::Status::kExists;
    return outcome;
  }
  // The same stamps fill the Added columns and go back to the caller in outcome.stamps.
  const store::Stamps stamps = audit.Now();
  // Empty texts, not nulls, in the Changed columns of a row nobody changed yet.
  if (!store::InsertRecord(main_, CountryTable(),
                           {store::NewRecordGuid(), name, values.iso2.trimmed(),
                            values.iso3.trimmed(), values.region.trimmed(), audit.user(),
                            stamps.date, stamps.time, QString::fromLatin1(""), 0, 0}) ||
      !transaction.Commit()) {
    // The status stays kFailed; the insert or commit error is on the connection.
    return outcome;
  }
  outcome.status = CountryAddition::Status::kAdded;
  outcome.stamps = stamps;
  return outcome;
}

// Three steps, each returning false on failure so that the caller's transaction is not committed:
// move the import requirements, write the change record unless it arrived, rename the Country row
// with the Changed stamps.
bool Countries::RewriteName(store::AuditTrail& audit, const QString& guid, const QString& from,
                            const QString& to, RenameRecord record) {
  // Import requirements know their country by name only: they follow it first.
  if (!main_.Run(QStringLiteral("UPDATE CropCountry SET Country = ? WHERE ") +
                     store::EqualsText(col::kCountry, main_.dialect()),
                 {to, from})) {
    return false;
  }
  const store::Stamps stamps = audit.Now();
  // The record carries the country's GUID to name the row it describes.
  if (record == RenameRecord::kWriteChange &&
      !audit.WriteChange({kCountry, col::kCountry, from, to, guid, 0, to}, stamps)) {
    return false;
  }
  qint64 renamed = 0;
  if (!main_.Run(QStringLiteral("UPDATE Country SET Country = ?, ChangedByUser = ?, "
                                "ChangedByDate = ?, ChangedByTime = ? WHERE ") +
                     store::EqualsText(col::kCountry, main_.dialect()),
                 {to, audit.user(), stamps.date, stamps.time, from}, &renamed)) {
    return false;
  }
  // No row had the old name, which is reported as a missing record.
  if (renamed == 0) {
    SayVanished(main_);
    return false;
  }
  if (renamed > 1) {
    // A store from before names were unique: one change record cannot speak for two rows.
    main_.AddError(store::StoreError::Own(
        QStringLiteral("More than one Country record has the name '%1'").arg(from)));
    return false;
  }
  return true;
}

CountryUpdate::Status Countries::Rename(store::AuditTrail& audit, const QString& from,
                                        const QString& to, RenameRecord record) {
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return CountryUpdate::Status::kFailed;
  QString guid;
  // CheckRename runs inside this transaction and hands back the GUID that RewriteName puts into
  // the change record.
  switch (CheckRename(from, to, guid)) {
    case RenameCheck::kFree:
      break;
    case RenameCheck::kTaken:
      return CountryUpdate::Status::kNameTaken;
    case RenameCheck::kNotFound:
    // A missing country has its message on the connection already, from SayVanished; both cases
    // end as kFailed.
    case RenameCheck::kFailed:
      return CountryUpdate::Status::kFailed;
  }
  if (!RewriteName(audit, guid, from.trimmed(), to.trimmed(), record) || !transaction.Commit()) {
    return CountryUpdate::Status::kFailed;
  }
  return CountryUpdate::Status::kUpdated;
}

CountryUpdate Countries::Update(store::AuditTrail& audit, const QString& from,
                                const CountryValues& values) {
  CountryUpdate outcome;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const QString name = values.name.trimmed();
  if (name != from.trimmed()) {
    // Rename repeats the name checks itself and writes the change record for the name.
    outcome.status = Rename(audit, from, name);
    if (outcome.status != CountryUpdate::Status::kUpdated) return outcome;
    // Back to kFailed until the other columns are written too, while `renamed` keeps the fact that
    // the name step went through.
    outcome.status = CountryUpdate::Status::kFailed;
    outcome.renamed = true;
  }
  // Keyed by the new name, which the row carries once renamed; without a rename it equals the old
  // one.
  const store::UpdateOutcome columns = store::UpdateChangedColumns(
      audit, main_, CountryTable(), name,
      {{col::kIso2, values.iso2}, {col::kIso3, values.iso3}, {col::kRegion, values.region}});
  if (!columns.ok || !transaction.Commit()) return outcome;
  outcome.status = CountryUpdate::Status::kUpdated;
  outcome.changed = columns.changed;
  return outcome;
}

CountryDeletion Countries::Delete(store::AuditTrail& audit, const QString& name) {
  CountryDeletion outcome;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<Country> country = Find(name);
  if (country.failed()) return outcome;
  if (!country.found()) {
    outcome.status = CountryDeletion::Status::kNotFound;
    return outcome;
  }
  // Set before the usage checks, so kUsed and kUsageUnread outcomes can still show the name as
  // stored.
  outcome.stored_name = country->name;
  const std::optional<CountryUsage> usage = UsageOf(name);
  // Usage that cannot be read blocks the delete with its own status, since the country might still
  // be named by an import requirement.
  if (!usage) {
    outcome.status = CountryDeletion::Status::kUsageUnread;
    return outcome;
  }
  if (usage->used()) {
    outcome.status = CountryDeletion::Status::kUsed;
    return outcome;
  }
  // By its GUID: exactly the row the replacement record names.
  if (!audit.DeleteRecord({kCountry, country->guid, country->guid},
                          QStringLiteral("DELETE FROM Country WHERE CountryGUID = ?"),
                          {country->guid}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.status = CountryDeletion::Status::kDeleted;
  return outcome;
}

}  // namespace tolvane::records
