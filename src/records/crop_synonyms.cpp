/*
 * Reads and writes the CropSynonym table: single rows by ID, a crop's synonym names and first ID
 * in name-then-ID order, and the ID of one named synonym of a crop. Add, Update and Delete each
 * hold a write transaction from their first check to their commit. Add resolves the crop by name
 * through Crops, Update confirms through Crops any crop it moves a synonym to, and Delete writes a
 * replacement record through the audit trail. A refusal in Update replaces whatever errors the
 * connection held with one message of its own.
 */
#include "records/crop_synonyms.h"

#include "records/crops.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {
namespace {

const QString kCropSynonym = QStringLiteral("CropSynonym");

const store::Table& SynonymTable() { return *store::FindTable(kCropSynonym); }

// For example, "The Crop ID 'x1' is not a number".
QString NotANumber(const QString& what, const QString& text) {
  return QStringLiteral("The %1 '%2' is not a number").arg(what, text);
}

}  // namespace

Lookup<CropSynonym> CropSynonyms::FindById(qint32 id) {
  store::Query query(main_, QStringLiteral("SELECT * FROM CropSynonym WHERE CropSynonymID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<CropSynonym>::Failed();
  // Next returning false means no row or a failed read; the connection's errors decide which.
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<CropSynonym>::NotFound() : Lookup<CropSynonym>::Failed();
  }
  CropSynonym row;
  row.id = static_cast<qint32>(query.Number(u"CropSynonymID"));
  row.guid = query.Text(u"CropSynonymGUID");
  // A null CropID leaves crop_id empty rather than zero, so a row tied to no crop stays
  // recognisable.
  if (!query.IsNull(u"CropID")) row.crop_id = static_cast<qint32>(query.Number(u"CropID"));
  row.synonym = query.Text(u"CropSynonym");
  row.type = query.Text(u"Type");
  row.description = query.Text(u"Description");
  row.added_by_user = query.Text(u"AddedByUser");
  row.added_by_date = static_cast<qint32>(query.Number(u"AddedByDate"));
  row.added_by_time = static_cast<qint32>(query.Number(u"AddedByTime"));
  row.changed_by_user = query.Text(u"ChangedByUser");
  row.changed_by_date = static_cast<qint32>(query.Number(u"ChangedByDate"));
  row.changed_by_time = static_cast<qint32>(query.Number(u"ChangedByTime"));
  return Lookup<CropSynonym>::Of(row);
}

// Name, then ID, so equal names always come in the same order; an error after the loop discards
// the partial list.
std::optional<QStringList> CropSynonyms::NamesOfCrop(qint32 crop_id) {
  store::Query query(main_, QStringLiteral("SELECT CropSynonym FROM CropSynonym WHERE CropID = ? "
                                           "ORDER BY CropSynonym, CropSynonymID"));
  query.Bind(crop_id);
  if (!query.Exec()) return std::nullopt;
  QStringList names;
  while (query.Next()) names << query.Text(u"CropSynonym");
  if (!main_.Errors().empty()) return std::nullopt;
  return names;
}

// Same order as NamesOfCrop, so this is the ID of the first name that list shows; ReadFirstText
// gives text, turned into a number with toInt.
Lookup<qint32> CropSynonyms::FirstIdOfCrop(qint32 crop_id) {
  const store::FirstText first =
      store::ReadFirstText(main_,
                           QStringLiteral("SELECT CropSynonymID FROM CropSynonym WHERE CropID = ? "
                                          "ORDER BY CropSynonym, CropSynonymID"),
                           {crop_id}, u"CropSynonymID");
  if (!first.ok) return Lookup<qint32>::Failed();
  if (!first.found) return Lookup<qint32>::NotFound();
  return Lookup<qint32>::Of(first.value.toInt());
}

// Matching rows come in ID order. The first is kept as a fallback; a row spelt exactly like
// `synonym` replaces it and ends the loop. Example: rows 4 "maize" and 7 "Maize"; searching
// "Maize" keeps 4, then takes 7 as an exact match; searching "MAIZE" matches neither exactly and
// gives 4. The text is not trimmed here.
Lookup<qint32> CropSynonyms::FindIdOfCrop(qint32 crop_id, const QString& synonym) {
  store::Query query(main_, QStringLiteral("SELECT CropSynonymID, CropSynonym FROM CropSynonym "
                                           "WHERE CropID = ? AND ") +
                                store::EqualsText(kCropSynonym, main_.dialect()) +
                                QStringLiteral(" ORDER BY CropSynonymID"));
  query.Bind(crop_id).Bind(synonym);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  std::optional<qint32> found;
  while (query.Next()) {
    const auto id = static_cast<qint32>(query.Number(u"CropSynonymID"));
    if (!found) found = id;
    if (query.Text(u"CropSynonym") == synonym) {
      found = id;
      break;
    }
  }
  if (!main_.Errors().empty()) return Lookup<qint32>::Failed();
  return found ? Lookup<qint32>::Of(*found) : Lookup<qint32>::NotFound();
}

std::optional<qint32> CropSynonyms::NextId() { return store::NextRecordId(main_, SynonymTable()); }

CropSynonymAddition CropSynonyms::Add(store::AuditTrail& audit, const QString& crop_name,
                                      const CropSynonymFields& fields) {
  CropSynonymAddition outcome;
  const QString synonym = fields.synonym.trimmed();
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  // The crop is resolved by its trimmed name inside the transaction.
  const Lookup<qint32> crop = Crops(main_).FindIdByName(crop_name.trimmed());
  if (crop.failed()) return outcome;
  if (!crop.found()) {
    outcome.result = CropSynonymAddition::Result::kNoSuchCrop;
    return outcome;
  }
  // Set before the twin check, so a kSynonymTaken outcome names the crop as well.
  outcome.crop_id = *crop;

  // The same synonym may belong to another crop, not twice to this one.
  const store::FirstText twin = store::ReadFirstText(
      main_,
      QStringLiteral("SELECT CropSynonymID FROM CropSynonym WHERE CropID = ? AND ") +
          store::EqualsText(kCropSynonym, main_.dialect()),
      {*crop, synonym}, u"CropSynonymID");
  if (!twin.ok) return outcome;
  if (twin.found) {
    outcome.result = CropSynonymAddition::Result::kSynonymTaken;
    return outcome;
  }

  // The ID is read inside the same write transaction as the insert that uses it.
  const std::optional<qint32> id = NextId();
  if (!id) return outcome;
  const store::Stamps stamps = audit.Now();
  // Values follow the column order: ID, GUID, crop, synonym, Type, Description, the Added user,
  // date and time, then an empty ChangedByUser with zero date and time.
  if (!store::InsertRecord(main_, SynonymTable(),
                           {*id, store::NewRecordGuid(), *crop, synonym, fields.type.trimmed(),
                            store::EmptyIfNull(fields.description.trimmed()), audit.user(),
                            stamps.date, stamps.time, store::EmptyIfNull({}), 0, 0}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = CropSynonymAddition::Result::kAdded;
  outcome.id = *id;
  outcome.stamps = stamps;
  return outcome;
}

void CropSynonyms::Refuse(const QString& reason) {
  // Cleared first, so the reason is the only error the caller reads.
  main_.ClearErrors();
  main_.AddError(store::StoreError::Own(reason));
}

CropSynonymUpdate CropSynonyms::Update(store::AuditTrail& audit, qint32 id,
                                       const CropSynonymFields& fields) {
  CropSynonymUpdate update;
  // The crop ID is compared as a plain number, so leading zeros name the same crop.
  const QString crop_id_text = fields.crop_id.trimmed();
  const store::IdText crop_id = store::CheckIdText(crop_id_text);
  // Example: "007" is a number of value 7 and becomes "7", which equals a stored "7", so the
  // synonym does not move and no crop is checked; text that is no number is kept as typed for the
  // comparison and the messages.
  const QString new_crop_id = crop_id.IsNumber() ? QString::number(crop_id.value) : crop_id_text;

  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return update;
  const store::FirstText stored = store::ReadFirstText(
      main_, QStringLiteral("SELECT CropID FROM CropSynonym WHERE CropSynonymID = ?"), {id},
      u"CropID");
  if (!stored.ok) return update;
  if (!stored.found) {
    Refuse(QStringLiteral("The CropSynonym record no longer exists"));
    return update;
  }
  // The crop checks run only when the crop ID changes.
  if (stored.value != new_crop_id) {
    // A synonym never points to a crop that is not there.
    if (crop_id_text.isEmpty()) {
      Refuse(QStringLiteral("No Crop ID is given"));
      return update;
    }
    // Checks go in order: empty text, text with other than digits, any other state that is no
    // number, then the crop lookup; each refusal leaves update.outcome at its default.
    if (crop_id.state == store::IdText::State::kNotDigits) {
      Refuse(NotANumber(QStringLiteral("Crop ID"), crop_id_text));
      return update;
    }
    const QString no_crop = QStringLiteral("There is no Crop with Crop ID %1").arg(new_crop_id);
    if (!crop_id.IsNumber()) {
      Refuse(no_crop);
      return update;
    }
    const Lookup<Crop> crop = Crops(main_).FindById(crop_id.value);
    if (crop.failed()) return update;
    if (!crop.found()) {
      Refuse(no_crop);
      return update;
    }
    // Set only when the synonym moves.
    update.new_crop_name = crop->name;
  }

  // Only the crop ID is normalised; UpdateChangedColumns decides which of the four fields differ
  // from the store.
  update.outcome =
      store::UpdateChangedColumns(audit, main_, SynonymTable(), id,
                                  {{QStringLiteral("CropID"), new_crop_id},
                                   {kCropSynonym, fields.synonym},
                                   {QStringLiteral("Type"), fields.type},
                                   {QStringLiteral("Description"), fields.description}});
  // Commit is tried only after every column was written; a failed commit turns ok to false.
  if (update.outcome.ok && !transaction.Commit()) update.outcome.ok = false;
  return update;
}

CropSynonymDeletion CropSynonyms::Delete(store::AuditTrail& audit, qint32 id) {
  CropSynonymDeletion outcome;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  // The row is read inside the transaction for the GUID its replacement record needs, and the
  // synonym is kept before the delete.
  const Lookup<CropSynonym> row = FindById(id);
  if (row.failed()) return outcome;
  if (!row.found()) {
    outcome.result = CropSynonymDeletion::Result::kMissing;
    return outcome;
  }
  outcome.synonym = row->synonym;
  if (!audit.DeleteRecord({kCropSynonym, row->guid, row->guid},
                          QStringLiteral("DELETE FROM CropSynonym WHERE CropSynonymID = ?"),
                          {id}) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = CropSynonymDeletion::Result::kDeleted;
  return outcome;
}

}  // namespace tolvane::records
