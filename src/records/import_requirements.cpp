/*
 * Reads and writes CropCountry records, each pairing a crop ID with a country, and lists the
 * pathogens attached to a record through CropCountryPathogen. Add, Update and Delete each open a
 * write transaction on the main connection before their first read, so the pair check, numbering,
 * comparison or usage check sees the same store state as the write that follows. Any early return
 * skips Commit. Failures come back as a Failed lookup, nullopt or a kFailed status, with the
 * errors left on the connection. Delete asks Crops for the crop's name so the caller can name the
 * removed pair.
 */
#include "records/import_requirements.h"

#include "records/crops.h"
#include "store/columns.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// Looked up once, on the first call, and kept in a function-local static; every later call reuses
// the same table description.
const store::Table& CropCountryTable() {
  static const store::Table* table = store::FindTable(u"CropCountry");
  return *table;
}

}  // namespace

Lookup<ImportRequirement> ImportRequirements::Find(qint32 id) {
  store::Query row(main_, QStringLiteral("SELECT * FROM CropCountry WHERE CropCountryID = ?"));
  row.Bind(id);
  if (!row.Exec()) return Lookup<ImportRequirement>::Failed();
  // No row counts as NotFound only while the connection has no errors, so an error raised by Next
  // yields Failed instead of "not there".
  if (!row.Next()) {
    return main_.Errors().empty() ? Lookup<ImportRequirement>::NotFound()
                                  : Lookup<ImportRequirement>::Failed();
  }
  // Values follow ImportRequirement's field order; numeric columns are read as numbers and
  // narrowed to qint32.
  return Lookup<ImportRequirement>::Of(
      {static_cast<qint32>(row.Number(col::kCropCountryId)), row.Text(col::kCropCountryGuid),
       static_cast<qint32>(row.Number(col::kCropId)), row.Text(col::kCountry),
       row.Text(col::kImportPermitRequired), row.Text(col::kShippingRequirement),
       row.Text(col::kChemicalTreatment), row.Text(col::kNonGmo), ReadRowStamps(row)});
}

Lookup<qint32> ImportRequirements::IdOfPair(qint64 crop_id, const QString& country) {
  // The country is trimmed before the dialect's text comparison, so " Kenya " matches a stored
  // "Kenya", the value Add would write. ORDER BY makes FirstIdOf return the lowest ID: with
  // records 7 and 3 for one pair, 3 is returned.
  return FirstIdOf(main_,
                   QStringLiteral("SELECT CropCountryID FROM CropCountry WHERE ") +
                       store::EqualsText(col::kCountry, main_.dialect()) +
                       QStringLiteral(" AND CropID = ? ORDER BY CropCountryID"),
                   {country.trimmed(), crop_id}, col::kCropCountryId);
}

std::optional<std::vector<std::pair<qint32, QString>>> ImportRequirements::Pathogens(qint32 id) {
  // The inner join skips attachments whose PathogenID has no Pathogen row. Ordering by name and
  // then by ID keeps equal names in a fixed order.
  store::Query rows(main_, QStringLiteral("SELECT Pathogen.PathogenID AS PathogenID, "
                                          "Pathogen.Pathogen AS Pathogen "
                                          "FROM CropCountryPathogen INNER JOIN Pathogen "
                                          "ON Pathogen.PathogenID = CropCountryPathogen.PathogenID "
                                          "WHERE CropCountryPathogen.CropCountryID = ? "
                                          "ORDER BY Pathogen.Pathogen, Pathogen.PathogenID"));
  rows.Bind(id);
  if (!rows.Exec()) return std::nullopt;
  // By position: a record may carry hundreds of pathogens.
  const int id_column = rows.ColumnIndex(col::kPathogenId);
  const int name_column = rows.ColumnIndex(col::kPathogen);
  std::vector<std::pair<qint32, QString>> pathogens;
  while (rows.Next()) {
    // A NULL name becomes a null QString; any other name is trimmed.
    const QVariant name = rows.ValueAt(name_column);
    pathogens.emplace_back(rows.ValueAt(id_column).toInt(),
                           name.isNull() ? QString() : name.toString().trimmed());
  }
  // An error during Next ends the loop early; this check discards that partial list instead of
  // returning it as complete.
  if (!main_.Errors().empty()) return std::nullopt;
  return pathogens;
}

std::optional<QStringList> ImportRequirements::PathogenNames(qint32 id) {
  const auto pathogens = Pathogens(id);
  if (!pathogens) return std::nullopt;
  QStringList names;
  // Only the names are kept, in the same order and count as Pathogens returned them; a failed read
  // passes through as nullopt.
  for (const auto& [pathogen_id, name] : *pathogens) names << name;
  return names;
}

std::optional<qint32> ImportRequirements::NextId() {
  return store::NextRecordId(main_, CropCountryTable());
}

ImportRequirementAddition ImportRequirements::Add(store::AuditTrail& audit,
                                                  const ImportRequirementValues& values) {
  ImportRequirementAddition outcome;
  // The lock is taken before the pair check so that no other writer can add the same pair, or take
  // the same ID, before the insert.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<qint32> twin = IdOfPair(values.crop_id, values.country);
  // A failed check returns the default kFailed and is never taken to mean the pair is free.
  if (twin.failed()) return outcome;
  if (twin.found()) {
    outcome.status = ImportRequirementAddition::Status::kExists;
    return outcome;
  }
  const std::optional<qint32> id = NextId();
  if (!id) return outcome;
  // The same stamps fill the record's Added date and time and are handed back to the caller.
  const store::Stamps stamps = audit.Now();
  // Empty texts, not nulls: a null QString would be stored as NULL.
  if (!store::InsertRecord(main_, CropCountryTable(),
                           {*id, store::NewRecordGuid(), values.crop_id, values.country.trimmed(),
                            values.import_permit_required.trimmed(), QStringLiteral(""),
                            values.shipping_requirement.trimmed(),
                            values.chemical_treatment.trimmed(), values.non_gmo.trimmed(),
                            audit.user(), stamps.date, stamps.time, QStringLiteral(""), 0, 0}) ||
      !transaction.Commit()) {
    // A failed insert or commit leaves the status at kFailed, with nothing committed.
    return outcome;
  }
  outcome.status = ImportRequirementAddition::Status::kAdded;
  // The ID and stamps are filled in only after the commit has succeeded.
  outcome.id = *id;
  outcome.stamps = stamps;
  return outcome;
}

store::UpdateOutcome ImportRequirements::Update(store::AuditTrail& audit, qint32 id,
                                                const ImportRequirementValues& values) {
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return {};
  // The crop ID is passed as decimal text, like the other values, so UpdateChangedColumns can
  // compare it with the stored column.
  store::UpdateOutcome outcome =
      store::UpdateChangedColumns(audit, main_, CropCountryTable(), id,
                                  {{col::kCropId, QString::number(values.crop_id)},
                                   {col::kCountry, values.country},
                                   {col::kImportPermitRequired, values.import_permit_required},
                                   {col::kShippingRequirement, values.shipping_requirement},
                                   {col::kChemicalTreatment, values.chemical_treatment},
                                   {col::kNonGmo, values.non_gmo}});
  // A failed commit turns an otherwise successful outcome into a failure, even though the change
  // list was already worked out.
  outcome.ok = outcome.ok && transaction.Commit();
  return outcome;
}

ImportRequirementDeletion ImportRequirements::Delete(store::AuditTrail& audit, qint32 id) {
  ImportRequirementDeletion outcome;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  // Reading the record inside the transaction makes the later checks and the delete apply to the
  // same row.
  const Lookup<ImportRequirement> record = Find(id);
  if (record.failed()) return outcome;
  if (!record.found()) {
    outcome.status = ImportRequirementDeletion::Status::kNotFound;
    return outcome;
  }
  const QVariant pathogens = main_.Scalar(
      QStringLiteral("SELECT COUNT(*) AS xCount FROM CropCountryPathogen WHERE CropCountryID = ?"),
      {id});
  // An invalid QVariant means the count could not be read.
  if (!pathogens.isValid()) return outcome;
  // A single attached pathogen is enough to block the delete; the attachment has to be removed
  // first.
  if (pathogens.toLongLong() > 0) {
    outcome.status = ImportRequirementDeletion::Status::kHasPathogens;
    return outcome;
  }
  // The crop name is read before the delete. A crop that no longer exists is not a failure; it
  // only leaves the returned crop name empty.
  const Lookup<QString> crop = Crops(main_).FindNameById(record->crop_id);
  if (crop.failed()) return outcome;
  // A false return from DeleteRecord, or a failed commit, leaves the status at kFailed.
  if (!audit.DeleteRecord({QStringLiteral("CropCountry"), record->guid, record->guid},
                          QStringLiteral("DELETE FROM CropCountry WHERE CropCountryID = ?"),
                          {id}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.status = ImportRequirementDeletion::Status::kDeleted;
  outcome.crop = crop.found() ? *crop : QString();
  outcome.country = record->country;
  return outcome;
}

}  // namespace tolvane::records
