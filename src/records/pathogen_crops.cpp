/*
 * Reads and writes pathogen-crop sheets, the PathogenCrop rows that pair one pathogen with one
 * crop. Find and IdOfPair are plain reads. Add, Update and Delete each open a write transaction
 * first, and every check inside, from the NamedParent lookups to the twin test, runs under that
 * lock before anything is written. A failure returns the outcome in its default state, with the
 * store's errors left on the connection; AddOwnError supplies an error where no statement reported
 * one. ReadSheet maps a row to a PathogenCrop, and ScreenOrder maps SheetValues to column-value
 * pairs.
 */
#include "records/pathogen_crops.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "records/named_parents.h"
#include "store/audit_trail.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

const QString kSheetTable = QStringLiteral("PathogenCrop");

// FindTable's result is dereferenced unchecked, so PathogenCrop must be in the schema.
const store::Table& SheetTable() { return *store::FindTable(kSheetTable); }

// Sets the failure that no statement reported, for the caller's failure path to show.
void AddOwnError(store::Connection& main, const QString& description) {
  // Only when the connection holds no error yet, so a statement's own error is not hidden behind
  // this one.
  if (main.Errors().empty()) main.AddError(store::StoreError::Own(description));
}

PathogenCrop ReadSheet(const store::Query& row) {
  PathogenCrop sheet;
  sheet.id = static_cast<qint32>(row.Number(col::kPathogenCropId));
  sheet.guid = row.Text(col::kPathogenCropGuid);
  sheet.values.pathogen_id = static_cast<qint32>(row.Number(col::kPathogenId));
  sheet.values.crop_id = static_cast<qint32>(row.Number(col::kCropId));
  sheet.values.title = row.Text(col::kTitle);
  sheet.values.importance = row.Text(col::kImportance);
  // The nine texts are read in SheetTextColumns order, so texts[i] always holds column i.
  for (std::size_t i = 0; i < kSheetTextCount; ++i) {
    sheet.values.texts[i] = row.Text(SheetTextColumns()[i]);
  }
  sheet.added_user = row.Text(col::kAddedByUser);
  sheet.added_date = static_cast<qint32>(row.Number(col::kAddedByDate));
  sheet.added_time = static_cast<qint32>(row.Number(col::kAddedByTime));
  sheet.changed_user = row.Text(col::kChangedByUser);
  sheet.changed_date = static_cast<qint32>(row.Number(col::kChangedByDate));
  sheet.changed_time = static_cast<qint32>(row.Number(col::kChangedByTime));
  return sheet;
}

// The columns of an update with their new values, in the order their change records are
// written: Title, the pathogen and the crop first, then the texts with the importance after
// the description.
std::vector<std::pair<QString, QString>> ScreenOrder(const SheetValues& values) {
  // Example: any SheetValues gives 13 pairs: Title, PathogenID, CropID, Description, Importance,
  // then Significance through GeographicalDistribution. Update compares the old and new lists by
  // index, so both must come from this function.
  std::vector<std::pair<QString, QString>> screen = {
      {col::kTitle, values.title},
      {col::kPathogenId, QString::number(values.pathogen_id)},
      {col::kCropId, QString::number(values.crop_id)},
      {SheetTextColumns()[0], values.texts[0]},
      {col::kImportance, values.importance}};
  for (std::size_t i = 1; i < kSheetTextCount; ++i) {
    screen.emplace_back(SheetTextColumns()[i], values.texts[i]);
  }
  return screen;
}

}  // namespace

const std::array<QString, kSheetTextCount>& SheetTextColumns() {
  // Built once, on the first call. ReadSheet, ScreenOrder and Add's insert all index this array,
  // so its order decides which text goes to which column.
  static const std::array<QString, kSheetTextCount> columns = {col::kDescription,
                                                               col::kSignificance,
                                                               col::kSymptoms,
                                                               col::kBiologyTransmission,
                                                               col::kDetectionOrIndexing,
                                                               col::kTreatment,
                                                               col::kParticleMorphology,
                                                               col::kCause,
                                                               col::kGeographicalDistribution};
  return columns;
}

QString DefaultSheetTitle(const QString& pathogen, const QString& crop) {
  const QString formed = pathogen + QStringLiteral(" for ") + crop;
  // Example: "Potato virus Y" and "Potato" give "Potato virus Y for Potato", 24 characters, which
  // is kept. A result over kSheetTitleLimit (50) gives an empty title rather than a cut one.
  return formed.size() <= kSheetTitleLimit ? formed : QString();
}

Lookup<PathogenCrop> PathogenCrops::Find(qint32 id) {
  store::Query query(main_, QStringLiteral("SELECT * FROM PathogenCrop WHERE PathogenCropID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<PathogenCrop>::Failed();
  // No row counts as NotFound only while the connection has no errors; an error raised while
  // stepping turns it into Failed.
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<PathogenCrop>::NotFound()
                                  : Lookup<PathogenCrop>::Failed();
  }
  return Lookup<PathogenCrop>::Of(ReadSheet(query));
}

Lookup<qint32> PathogenCrops::IdOfPair(qint32 pathogen_id, qint32 crop_id) {
  // The ORDER BY makes the first row the lowest ID when the pair has several sheets.
  store::Query query(main_, QStringLiteral("SELECT PathogenCropID FROM PathogenCrop "
                                           "WHERE PathogenID = ? AND CropID = ? "
                                           "ORDER BY PathogenCropID"));
  query.Bind(pathogen_id).Bind(crop_id);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  if (query.Next()) {
    return Lookup<qint32>::Of(static_cast<qint32>(query.Number(col::kPathogenCropId)));
  }
  return main_.Errors().empty() ? Lookup<qint32>::NotFound() : Lookup<qint32>::Failed();
}

PathogenCropAddition PathogenCrops::Add(store::AuditTrail& audit, const QString& pathogen,
                                        const QString& crop, SheetValues values) {
  using Result = PathogenCropAddition::Result;
  // The result starts as kFailed, so every early return that sets no result reports a failure.
  PathogenCropAddition outcome;
  // The names, the twin test, the number and the insert hold together.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<qint32> pathogen_id = IdOfParent(main_, NamedParent::kPathogen, pathogen);
  if (pathogen_id.failed()) return outcome;
  if (!pathogen_id.found()) {
    outcome.result = Result::kNoPathogen;
    return outcome;
  }
  // Set as soon as it is found, so a later kNoCrop or kTwin still hands the caller the pathogen's
  // ID.
  outcome.pathogen_id = *pathogen_id;
  const Lookup<qint32> crop_id = IdOfParent(main_, NamedParent::kCrop, crop);
  if (crop_id.failed()) return outcome;
  if (!crop_id.found()) {
    outcome.result = Result::kNoCrop;
    return outcome;
  }
  outcome.crop_id = *crop_id;
  // The twin test runs under the same write lock as the insert, so no other writer can add the
  // pair in between.
  const Lookup<qint32> twin = IdOfPair(*pathogen_id, *crop_id);
  if (twin.failed()) return outcome;
  if (twin.found()) {
    outcome.result = Result::kTwin;
    return outcome;
  }

  // The IDs found by name overwrite whatever the caller put in values.
  values.pathogen_id = *pathogen_id;
  values.crop_id = *crop_id;
  // Built from the names as typed, not as stored. When the default does not fit, the title stays
  // empty.
  if (values.title.isEmpty()) values.title = DefaultSheetTitle(pathogen, crop);
  const std::optional<qint32> id = store::NextRecordId(main_, SheetTable());
  if (!id) return outcome;
  const store::Stamps stamps = audit.Now();
  QVariantList row;
  // Insert order: ID, GUID, pathogen, crop, title, Description, importance, the other eight texts,
  // then the added-by user, date and time. The changed-by user is EmptyIfNull of a null string,
  // and its date and time are 0.
  row << *id << store::NewRecordGuid() << values.pathogen_id << values.crop_id
      << store::EmptyIfNull(values.title) << store::EmptyIfNull(values.texts[0])
      << store::EmptyIfNull(values.importance);
  for (std::size_t i = 1; i < kSheetTextCount; ++i) row << store::EmptyIfNull(values.texts[i]);
  row << audit.user() << stamps.date << stamps.time << store::EmptyIfNull({}) << 0 << 0;
  // A failed insert or commit returns with the result still kFailed and the transaction
  // uncommitted.
  if (!store::InsertRecord(main_, SheetTable(), row) || !transaction.Commit()) return outcome;
  outcome.id = *id;
  outcome.result = Result::kAdded;
  return outcome;
}

PathogenCropUpdate PathogenCrops::Update(store::AuditTrail& audit, qint32 id,
                                         const SheetValues& values) {
  PathogenCropUpdate outcome;
  // All columns or none: a failure part way leaves the sheet and its trail as they were.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  // The sheet is read under the lock. A missing sheet gets its own error, because the outcome has
  // no not-found result.
  const Lookup<PathogenCrop> stored = Find(id);
  if (stored.failed()) return outcome;
  if (!stored.found()) {
    AddOwnError(main_, QStringLiteral("The PathogenCrop record no longer exists"));
    return outcome;
  }
  // Both lists come from ScreenOrder, so index i names the same column in each. Both values pass
  // through EmptyIfNull before the comparison, so they are compared in the same form.
  const std::vector<std::pair<QString, QString>> old_values = ScreenOrder(stored->values);
  const std::vector<std::pair<QString, QString>> new_values = ScreenOrder(values);
  std::vector<store::ColumnChange> changes;
  for (std::size_t i = 0; i < new_values.size(); ++i) {
    const QString old_value = store::EmptyIfNull(old_values[i].second);
    const QString new_value = store::EmptyIfNull(new_values[i].second);
    if (old_value != new_value) {
      changes.push_back(
          {kSheetTable, new_values[i].first, old_value, new_value, stored->guid, id, id});
    }
  }
  // A sheet never comes to name a pathogen or crop that is not there.
  for (const store::ColumnChange& change : changes) {
    // Only changed pathogen or crop IDs are checked, with NameOfParent used as an existence test.
    // Example: moving a sheet to crop 7 when no Crop row 7 exists sets "There is no Crop with ID
    // 7" and writes nothing.
    const bool is_pathogen = change.field == col::kPathogenId;
    if (!is_pathogen && change.field != col::kCropId) continue;
    const NamedParent parent = is_pathogen ? NamedParent::kPathogen : NamedParent::kCrop;
    const Lookup<QString> name = NameOfParent(main_, parent, change.new_value.toLongLong());
    if (name.failed()) return outcome;
    if (!name.found()) {
      AddOwnError(main_, QStringLiteral("There is no %1 with ID %2")
                             .arg(is_pathogen ? QStringLiteral("Pathogen") : QStringLiteral("Crop"),
                                  change.new_value));
      return outcome;
    }
  }
  // The twin test runs only when the pair changes, and uses the new values' pair. A match on this
  // sheet's own ID is not a twin.
  const bool pair_changes = std::any_of(changes.begin(), changes.end(), [](const auto& change) {
    return change.field == col::kPathogenId || change.field == col::kCropId;
  });
  if (pair_changes) {
    const Lookup<qint32> twin = IdOfPair(values.pathogen_id, values.crop_id);
    if (twin.failed()) return outcome;
    if (twin.found() && *twin != id) {
      outcome.twin = *twin;
      return outcome;
    }
  }
  // Writes run one column at a time in ScreenOrder. A failing write returns before Commit, with
  // changed listing only the columns written so far; stamps holds the last write's result.
  for (const store::ColumnChange& change : changes) {
    outcome.stamps = audit.UpdateColumn(change);
    if (!outcome.stamps) return outcome;
    outcome.changed << change.field;
  }
  // Success depends on the commit as well as on every column write.
  outcome.ok = transaction.Commit();
  return outcome;
}

PathogenCropDeletion PathogenCrops::Delete(store::AuditTrail& audit, qint32 id) {
  using Result = PathogenCropDeletion::Result;
  PathogenCropDeletion outcome;
  // The check for attached references holds until the delete.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const Lookup<PathogenCrop> stored = Find(id);
  if (stored.failed()) return outcome;
  if (!stored.found()) {
    outcome.result = Result::kNotFound;
    return outcome;
  }
  // The names are only for messages: a pathogen or crop row that is gone leaves an empty name
  // rather than failing the delete.
  const Lookup<QString> pathogen =
      NameOfParent(main_, NamedParent::kPathogen, stored->values.pathogen_id);
  if (pathogen.failed()) return outcome;
  const Lookup<QString> crop = NameOfParent(main_, NamedParent::kCrop, stored->values.crop_id);
  if (crop.failed()) return outcome;
  outcome.pathogen = pathogen.found() ? *pathogen : QString();
  outcome.crop = crop.found() ? *crop : QString();

  // A sheet that still has references attached is kept, so no attachment is left pointing
  // at a sheet that is gone.
  {
    // DISTINCT lists each attached reference once, however many link rows name it.
    store::Query links(main_, QStringLiteral("SELECT DISTINCT LinkID FROM PathogenCropLink "
                                             "WHERE PathogenCropID = ? ORDER BY LinkID"));
    links.Bind(id);
    if (!links.Exec()) return outcome;
    while (links.Next()) outcome.attached << links.Text(col::kLinkId);
    // Next stopping on an error rather than at the end shows only on the connection, so the errors
    // are checked after the loop.
    if (!main_.Errors().empty()) return outcome;
  }
  if (!outcome.attached.isEmpty()) {
    outcome.result = Result::kReferencesAttached;
    return outcome;
  }
  // The delete and its record go through the audit trail, still under the lock that covered the
  // reference check.
  if (!audit.DeleteRecord({kSheetTable, stored->guid, stored->guid},
                          QStringLiteral("DELETE FROM PathogenCrop WHERE PathogenCropID = ?"),
                          {id}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = Result::kDeleted;
  return outcome;
}

}  // namespace tolvane::records
