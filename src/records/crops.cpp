/*
 * Reads and writes the Crop table and answers questions about crops from their synonyms, reference
 * links, import requirements and pathogen sheets. Crop ID lookups by name, synonym or part of
 * either go through FirstCropId with one bound value, and Search tries them in a fixed order.
 * UsageOf reports the first referring row of each kind; Delete relies on it inside the same write
 * transaction as the delete. Add numbers a new crop with NextId after checking its name.
 */
#include "records/crops.h"

#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

const QString kCrop = QStringLiteral("Crop");

const store::Table& CropTable() { return *store::FindTable(kCrop); }

}  // namespace

Lookup<Crop> Crops::Find(qint32 id) {
  store::Query query(main_, QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<Crop>::Failed();
  // Next returning false means no row or a failed read; the connection's errors decide which.
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<Crop>::NotFound() : Lookup<Crop>::Failed();
  }
  Crop crop;
  crop.id = static_cast<qint32>(query.Number(col::kCropId));
  crop.guid = query.Text(col::kCropGuid);
  crop.name = query.Text(col::kCropName);
  crop.data_provider = query.Text(col::kDataProvider);
  crop.verified_by = query.Text(col::kVerifiedBy);
  crop.description = query.Text(col::kDescription);
  crop.treatment = query.Text(col::kTreatment);
  crop.best_practices = query.Text(col::kBestPractices);
  crop.added_by_user = query.Text(col::kAddedByUser);
  crop.added_by_date = static_cast<qint32>(query.Number(col::kAddedByDate));
  crop.added_by_time = static_cast<qint32>(query.Number(col::kAddedByTime));
  crop.changed_by_user = query.Text(col::kChangedByUser);
  crop.changed_by_date = static_cast<qint32>(query.Number(col::kChangedByDate));
  crop.changed_by_time = static_cast<qint32>(query.Number(col::kChangedByTime));
  return Lookup<Crop>::Of(crop);
}

// `sql` carries one placeholder for `value`; the result is the CropID of the first row.
Lookup<qint32> Crops::FirstCropId(const QString& sql, const QString& value) {
  return FirstIdOf(main_, sql, {value}, col::kCropId);
}

Lookup<QString> Crops::FindNameById(qint64 id) {
  return FirstTextOf(main_, QStringLiteral("SELECT CropName FROM Crop WHERE CropID = ?"), {id},
                     col::kCropName);
}

// Ordered by ID, so twins of one name resolve to the lowest CropID.
Lookup<qint32> Crops::FindByName(const QString& name) {
  return FirstCropId(QStringLiteral("SELECT CropID FROM Crop WHERE ") +
                         store::EqualsText(col::kCropName, main_.dialect()) +
                         QStringLiteral(" ORDER BY CropID"),
                     name);
}

// A synonym that belongs to no crop finds none.
Lookup<qint32> Crops::FindIdBySynonym(const QString& synonym) {
  // Ordered by synonym ID, so when several crops share a synonym the lowest synonym ID decides the
  // crop.
  return FirstCropId(
      QStringLiteral("SELECT CropID FROM CropSynonym WHERE CropID IS NOT NULL AND ") +
          store::EqualsText(col::kCropSynonym, main_.dialect()) +
          QStringLiteral(" ORDER BY CropSynonymID"),
      synonym);
}

// Name, then ID, so one text always finds the same crop.
Lookup<qint32> Crops::FindIdByPartOfName(const QString& part) {
  return FirstCropId(QStringLiteral("SELECT CropID FROM Crop WHERE ") +
                         store::LikeText(col::kCropName, main_.dialect()) +
                         QStringLiteral(" ORDER BY CropName, CropID"),
                     store::ContainsPattern(part));
}

Lookup<qint32> Crops::FindIdByPartOfSynonym(const QString& part) {
  return FirstCropId(
      QStringLiteral("SELECT CropID FROM CropSynonym WHERE CropID IS NOT NULL AND ") +
          store::LikeText(col::kCropSynonym, main_.dialect()) +
          QStringLiteral(" ORDER BY CropSynonym, CropSynonymID"),
      store::ContainsPattern(part));
}

// Each step is a member-function pointer of one signature; the first step that finds or fails
// decides, so a failure is never hidden by a later step. Example: text equal to a crop name is
// answered by the first step; "whe", matching no whole name or synonym, reaches the third.
Lookup<qint32> Crops::Search(const QString& text) {
  // Whole names before parts, and crop names before synonyms.
  for (Lookup<qint32> (Crops::*step)(const QString&) :
       {&Crops::FindByName, &Crops::FindIdBySynonym, &Crops::FindIdByPartOfName,
        &Crops::FindIdByPartOfSynonym}) {
    Lookup<qint32> found = (this->*step)(text);
    if (found.failed() || found.found()) return found;
  }
  return Lookup<qint32>::NotFound();
}

CropUsage Crops::UsageOf(qint32 id) {
  CropUsage usage;
  // Reads the first row's column; a failed read sets usage.failed and gives nothing.
  const auto first = [&](const QString& sql, QStringView column) {
    const store::FirstText row = store::ReadFirstText(main_, sql, {id}, column);
    if (!row.ok) usage.failed = true;
    return row.found ? std::optional<QString>(row.value) : std::nullopt;
  };
  usage.import_country = first(
      QStringLiteral("SELECT Country FROM CropCountry WHERE CropID = ? ORDER BY CropCountryID"),
      col::kCountry);
  // The reads stop at the first failure, leaving the later fields empty.
  if (usage.failed) return usage;
  usage.synonym = first(
      QStringLiteral("SELECT CropSynonym FROM CropSynonym WHERE CropID = ? ORDER BY CropSynonymID"),
      col::kCropSynonym);
  if (usage.failed) return usage;
  usage.link_id =
      first(QStringLiteral("SELECT LinkID FROM CropLink WHERE CropID = ? ORDER BY CropLinkID"),
            col::kLinkId);
  if (usage.failed) return usage;
  // A sheet whose pathogen is gone still holds the crop: its pathogen reads as empty.
  usage.sheet_pathogen = first(
      QStringLiteral("SELECT Pathogen.Pathogen AS Pathogen FROM PathogenCrop LEFT JOIN Pathogen "
                     "ON PathogenCrop.PathogenID = Pathogen.PathogenID "
                     "WHERE PathogenCrop.CropID = ? ORDER BY PathogenCrop.PathogenCropID"),
      col::kPathogen);
  return usage;
}

std::optional<qint32> Crops::NextId() { return store::NextRecordId(main_, CropTable()); }

// The name is trimmed; the twin check and the insert share the write transaction.
CropAddition Crops::Add(store::AuditTrail& audit, const CropFields& fields) {
  CropAddition outcome;
  const QString name = fields.name.trimmed();
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<qint32> twin = FindByName(name);
  if (twin.failed()) return outcome;
  if (twin.found()) {
    outcome.result = CropAddition::Result::kNameTaken;
    return outcome;
  }
  const std::optional<qint32> id = NextId();
  if (!id) return outcome;
  const store::Stamps stamps = audit.Now();
  // Values follow the column order: ID, GUID, name, the five texts, the Added user, date and time,
  // then an empty ChangedByUser with zero date and time.
  if (!store::InsertRecord(
          main_, CropTable(),
          {*id, store::NewRecordGuid(), name, store::EmptyIfNull(fields.data_provider.trimmed()),
           store::EmptyIfNull(fields.verified_by.trimmed()),
           store::EmptyIfNull(fields.description.trimmed()),
           store::EmptyIfNull(fields.treatment.trimmed()),
           store::EmptyIfNull(fields.best_practices.trimmed()), audit.user(), stamps.date,
           stamps.time, store::EmptyIfNull({}), 0, 0}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = CropAddition::Result::kAdded;
  outcome.id = *id;
  outcome.stamps = stamps;
  return outcome;
}

store::UpdateOutcome Crops::Update(store::AuditTrail& audit, qint32 id, const CropFields& fields) {
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return {};
  // The name is passed as given; the five other texts go through EmptyIfNull.
  store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main_, CropTable(), id,
      {{col::kCropName, fields.name},
       {col::kDataProvider, store::EmptyIfNull(fields.data_provider)},
       {col::kVerifiedBy, store::EmptyIfNull(fields.verified_by)},
       {col::kDescription, store::EmptyIfNull(fields.description)},
       {col::kTreatment, store::EmptyIfNull(fields.treatment)},
       {col::kBestPractices, store::EmptyIfNull(fields.best_practices)}});
  // Commit is tried only after every column was written; a failed commit turns ok to false.
  if (outcome.ok && !transaction.Commit()) outcome.ok = false;
  return outcome;
}

CropDeletion Crops::Delete(store::AuditTrail& audit, qint32 id) {
  CropDeletion outcome;
  // What refers to the crop cannot change between the check and the delete.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<Crop> crop = Find(id);
  if (crop.failed()) return outcome;
  if (!crop.found()) {
    outcome.result = CropDeletion::Result::kMissing;
    return outcome;
  }
  outcome.name = crop->name;
  outcome.usage = UsageOf(id);
  // A usage read that failed is reported as kUsed as well, so such a crop is not deleted;
  // usage.failed tells the two apart.
  if (outcome.usage.failed || outcome.usage.Found()) {
    outcome.result = CropDeletion::Result::kUsed;
    return outcome;
  }
  // The replacement record is built from the crop's GUID; the delete itself goes by CropID.
  if (!audit.DeleteRecord({kCrop, crop->guid, crop->guid},
                          QStringLiteral("DELETE FROM Crop WHERE CropID = ?"), {id}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = CropDeletion::Result::kDeleted;
  return outcome;
}

}  // namespace tolvane::records
