/*
 * Reads and writes Pathogen rows and finds what still refers to a pathogen. The lookups are
 * SELECTs in which the first row wins, and FindIdByNameOrSynonym tries exact matches before
 * pattern matches. UsageOf gathers the first synonym, reference, sheet and import requirement that
 * name a pathogen, and Delete refuses while any of them exists or the check fails. Add, Update and
 * Delete each hold a write transaction across their checks and writes; a failure returns the
 * default result and leaves the store errors on the connection.
 */
#include "records/pathogens.h"

#include "records/crops.h"
#include "store/audit_trail.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// FindTable's result is dereferenced unchecked, so Pathogen must be in the schema.
const store::Table& PathogenTable() { return *store::FindTable(u"Pathogen"); }

}  // namespace

Lookup<Pathogen> Pathogens::Find(qint32 id) {
  store::Query query(main_, QStringLiteral("SELECT * FROM Pathogen WHERE PathogenID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<Pathogen>::Failed();
  if (!query.Next()) {
    // No row with no errors is NotFound; an error raised while stepping makes it Failed.
    return main_.Errors().empty() ? Lookup<Pathogen>::NotFound() : Lookup<Pathogen>::Failed();
  }
  Pathogen pathogen;
  pathogen.id = static_cast<qint32>(query.Number(col::kPathogenId));
  pathogen.guid = query.Text(col::kPathogenGuid);
  pathogen.name = query.Text(col::kPathogen);
  pathogen.type = query.Text(col::kType);
  pathogen.description = query.Text(col::kDescription);
  pathogen.added_by_user = query.Text(col::kAddedByUser);
  pathogen.added = {static_cast<qint32>(query.Number(col::kAddedByDate)),
                    static_cast<qint32>(query.Number(col::kAddedByTime))};
  pathogen.changed_by_user = query.Text(col::kChangedByUser);
  pathogen.changed = {static_cast<qint32>(query.Number(col::kChangedByDate)),
                      static_cast<qint32>(query.Number(col::kChangedByTime))};
  return Lookup<Pathogen>::Of(pathogen);
}

// The name is compared through EqualsText for the dialect; with twins, the lowest PathogenID wins.
Lookup<qint32> Pathogens::FindByName(const QString& name) {
  return FirstIdOf(main_,
                   QStringLiteral("SELECT PathogenID FROM Pathogen WHERE ") +
                       store::EqualsText(col::kPathogen, main_.dialect()) +
                       QStringLiteral(" ORDER BY PathogenID"),
                   {name}, col::kPathogenId);
}

// Returns the PathogenID of the matching synonym row with the lowest PathogenSynonymID, not the
// lowest pathogen ID.
Lookup<qint32> Pathogens::FindIdBySynonym(const QString& synonym) {
  return FirstIdOf(main_,
                   QStringLiteral("SELECT PathogenID FROM PathogenSynonym WHERE ") +
                       store::EqualsText(col::kPathogenSynonym, main_.dialect()) +
                       QStringLiteral(" ORDER BY PathogenSynonymID"),
                   {synonym}, col::kPathogenId);
}

Lookup<qint32> Pathogens::FindIdByNameOrSynonym(const QString& text) {
  const store::Dialect dialect = main_.dialect();
  const QString from_pathogen = QStringLiteral("SELECT PathogenID FROM Pathogen WHERE ");
  const QString from_synonym = QStringLiteral("SELECT PathogenID FROM PathogenSynonym WHERE ");
  const QString pattern = store::ContainsPattern(text);
  // Four searches, in this order: exact name, exact synonym, name matching the pattern
  // ContainsPattern builds, then synonym matching it. The pattern searches sort by text, so the
  // match that sorts first wins. Example: with no exact match for the text, the result is the
  // pathogen whose matching name sorts first, and synonyms are tried only if no name matches.
  const std::pair<QString, QString> searches[] = {
      {from_pathogen + store::EqualsText(col::kPathogen, dialect) +
           QStringLiteral(" ORDER BY PathogenID"),
       text},
      {from_synonym + store::EqualsText(col::kPathogenSynonym, dialect) +
           QStringLiteral(" ORDER BY PathogenSynonymID"),
       text},
      {from_pathogen + store::LikeText(col::kPathogen, dialect) +
           QStringLiteral(" ORDER BY Pathogen, PathogenID"),
       pattern},
      {from_synonym + store::LikeText(col::kPathogenSynonym, dialect) +
           QStringLiteral(" ORDER BY PathogenSynonym, PathogenSynonymID"),
       pattern},
  };
  for (const auto& [sql, value] : searches) {
    const Lookup<qint32> id = FirstIdOf(main_, sql, {value}, col::kPathogenId);
    // A failure ends the search at once, so a store error is never mistaken for "no match" and
    // passed on to a looser search.
    if (id.failed() || id.found()) return id;
  }
  return Lookup<qint32>::NotFound();
}

std::optional<std::vector<PathogenImportUse>> Pathogens::ImportUses(qint32 id) {
  // Each (crop, country) pair of the import requirements that name this pathogen, sorted by crop
  // and then country; nullopt on a store error.
  store::Query query(
      main_, QStringLiteral("SELECT CropCountry.CropID, CropCountry.Country "
                            "FROM CropCountryPathogen INNER JOIN CropCountry "
                            "ON CropCountryPathogen.CropCountryID = CropCountry.CropCountryID "
                            "WHERE CropCountryPathogen.PathogenID = ? "
                            "ORDER BY CropCountry.CropID, CropCountry.Country"));
  query.Bind(id);
  if (!query.Exec()) return std::nullopt;
  std::vector<PathogenImportUse> uses;
  while (query.Next()) {
    uses.push_back({static_cast<qint32>(query.Number(col::kCropId)), query.Text(col::kCountry)});
  }
  if (!main_.Errors().empty()) return std::nullopt;
  return uses;
}

PathogenUsage Pathogens::UsageOf(qint32 id) {
  PathogenUsage uses;
  // The lambda marks the usage failed and returns a copy, so each check can bail out in one line.
  const auto fail = [&uses] {
    uses.failed = true;
    return uses;
  };
  const auto crop_name = [this](qint64 crop_id) { return Crops(main_).FindNameById(crop_id); };

  // Each check reads only the first row: one example of each kind of use is enough to block a
  // delete and to name in a message.
  const Lookup<QString> synonym =
      FirstTextOf(main_,
                  QStringLiteral("SELECT PathogenSynonym FROM PathogenSynonym WHERE PathogenID = ? "
                                 "ORDER BY PathogenSynonymID"),
                  {id}, col::kPathogenSynonym);
  if (synonym.failed()) return fail();
  if (synonym.found()) uses.synonym = *synonym;

  const Lookup<qint64> link = FirstNumberOf(
      main_,
      QStringLiteral(
          "SELECT LinkID FROM PathogenLink WHERE PathogenID = ? ORDER BY PathogenLinkID"),
      {id}, col::kLinkId);
  if (link.failed()) return fail();
  if (link.found()) uses.reference_id = *link;

  const Lookup<qint64> sheet = FirstNumberOf(
      main_,
      QStringLiteral(
          "SELECT CropID FROM PathogenCrop WHERE PathogenID = ? ORDER BY PathogenCropID"),
      {id}, col::kCropId);
  if (sheet.failed()) return fail();
  if (sheet.found()) {
    const Lookup<QString> crop = crop_name(*sheet);
    if (crop.failed()) return fail();
    // A sheet whose crop row is gone gets an empty crop name instead of failing the check.
    uses.sheet_crop = crop.found() ? *crop : QString();
  }

  const Lookup<qint64> import = FirstNumberOf(
      main_,
      QStringLiteral("SELECT CropCountryID FROM CropCountryPathogen WHERE PathogenID = ? "
                     "ORDER BY CropCountryPathogenID"),
      {id}, col::kCropCountryId);
  if (import.failed()) return fail();
  if (import.found()) {
    PathogenUsage::ImportRequirement requirement{{}, {}, *import};
    qint64 crop_id = 0;  // a requirement that is gone names crop 0, which no crop has
    {
      store::Query query(
          main_, QStringLiteral("SELECT CropID, Country FROM CropCountry WHERE CropCountryID = ?"));
      query.Bind(*import);
      if (!query.Exec()) return fail();
      if (query.Next()) {
        crop_id = query.Number(col::kCropId);
        requirement.country = query.Text(col::kCountry);
      } else if (!main_.Errors().empty()) {
        return fail();
      }
    }
    const Lookup<QString> crop = crop_name(crop_id);
    if (crop.failed()) return fail();
    if (crop.found()) requirement.crop = *crop;
    uses.import_requirement = requirement;
  }
  return uses;
}

std::optional<qint32> Pathogens::NextId() { return store::NextRecordId(main_, PathogenTable()); }

PathogenAddition Pathogens::Add(store::AuditTrail& audit, const PathogenValues& values) {
  PathogenAddition addition;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return addition;
  // The trimmed name is tested the way FindByName compares names, under the same lock as the
  // insert.
  const Lookup<qint32> twin = FindByName(values.name.trimmed());
  if (twin.failed()) return addition;
  if (twin.found()) {
    addition.result = PathogenAddition::Result::kNameTaken;
    return addition;
  }
  const std::optional<qint32> id = NextId();
  if (!id) return addition;
  const store::Stamps stamps = audit.Now();
  // Insert order: ID, GUID, name, type, description, then the added-by user, date and time, with
  // an empty changed-by user and 0 for its date and time.
  if (!store::InsertRecord(main_, PathogenTable(),
                           {*id, store::NewRecordGuid(), store::EmptyIfNull(values.name.trimmed()),
                            store::EmptyIfNull(values.type.trimmed()),
                            store::EmptyIfNull(values.description.trimmed()), audit.user(),
                            stamps.date, stamps.time, QStringLiteral(""), 0, 0}) ||
      !transaction.Commit()) {
    return addition;
  }
  return {PathogenAddition::Result::kAdded, *id, stamps};
}

store::UpdateOutcome Pathogens::Update(store::AuditTrail& audit, qint32 id,
                                       const PathogenValues& values) {
  // The stored row is read and written under one lock: no other writer slips in between.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return {};
  store::UpdateOutcome outcome =
      store::UpdateChangedColumns(audit, main_, PathogenTable(), id,
                                  {{col::kPathogen, values.name},
                                   {col::kType, values.type},
                                   {col::kDescription, values.description}});
  // The commit runs only after every column write succeeded, and its own failure clears ok.
  if (outcome.ok) outcome.ok = transaction.Commit();
  return outcome;
}

PathogenDeletion Pathogens::Delete(store::AuditTrail& audit, qint32 id) {
  PathogenDeletion deletion;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return deletion;
  // The row is read under the lock, giving the name for messages and the GUID for the delete
  // record.
  const Lookup<Pathogen> pathogen = Find(id);
  if (pathogen.failed()) return deletion;
  if (!pathogen.found()) {
    deletion.result = PathogenDeletion::Result::kMissing;
    return deletion;
  }
  deletion.name = pathogen->name;
  deletion.uses = UsageOf(id);
  // A failed usage check also stops the delete. It reports kUsed with uses.failed set, so the
  // caller can tell the two cases apart.
  if (deletion.uses.failed || deletion.uses.Any()) {
    deletion.result = PathogenDeletion::Result::kUsed;
    return deletion;
  }
  // The usage check and the delete share one lock, so no new use can appear between them.
  if (!audit.DeleteRecord({QStringLiteral("Pathogen"), pathogen->guid, pathogen->guid},
                          QStringLiteral("DELETE FROM Pathogen WHERE PathogenID = ?"), {id}) ||
      !transaction.Commit()) {
    return deletion;
  }
  deletion.result = PathogenDeletion::Result::kDeleted;
  return deletion;
}

}  // namespace tolvane::records
