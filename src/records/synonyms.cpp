/*
 * Reads and writes the rows of one synonym table, either crops' or pathogens', chosen once in the
 * constructor together with the column that links each row to its parent. Reads build a Synonym
 * through Read and report store failures apart from missing rows through Lookup or an empty
 * optional. Add, Update and Delete each hold a write transaction while they check the parent and
 * the existing rows and then write, so the checks and the write see the same store. A refusal
 * clears the connection's errors and leaves one reason there for the caller to report.
 */
#include "records/synonyms.h"

#include "records/crops.h"
#include "records/pathogens.h"
#include "store/audit_trail.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// The kind picks the schema table by name; the result is dereferenced, so both names must be in
// the table list.
const store::Table& TableOf(SynonymKind kind) {
  return *store::FindTable(kind == SynonymKind::kCrop ? u"CropSynonym" : u"PathogenSynonym");
}

// The column that names the synonym's parent: the only one the table list gives a parent.
const store::Column& ParentColumnOf(const store::Table& table) {
  // The first column that names a parent is taken; a table without one never gets past the loop.
  for (const store::Column& column : table.columns) {
    if (!column.parent.isEmpty()) return column;
  }
  Q_UNREACHABLE();
}

}  // namespace

// parent_ is found through table_, so table_ must stay declared before parent_ in the class for
// this initializer to see it set.
Synonyms::Synonyms(store::Connection& main, SynonymKind kind)
    : main_(main), kind_(kind), table_(TableOf(kind)), parent_(ParentColumnOf(table_)) {}

// Trimming, if any, is left to the caller; Add passes the name already trimmed.
Lookup<qint32> Synonyms::ParentIdByName(const QString& name) {
  return kind_ == SynonymKind::kCrop ? Crops(main_).FindByName(name)
                                     : Pathogens(main_).FindByName(name);
}

// A failed parent read stays Failed and a missing parent stays NotFound, so Update can tell a
// broken store from an ID that names no parent.
Lookup<QString> Synonyms::ParentName(qint32 id) {
  if (kind_ == SynonymKind::kCrop) {
    const Lookup<Crop> crop = Crops(main_).Find(id);
    if (!crop.found())
      return crop.failed() ? Lookup<QString>::Failed() : Lookup<QString>::NotFound();
    return Lookup<QString>::Of(crop->name);
  }
  const Lookup<Pathogen> pathogen = Pathogens(main_).Find(id);
  if (!pathogen.found()) {
    return pathogen.failed() ? Lookup<QString>::Failed() : Lookup<QString>::NotFound();
  }
  return Lookup<QString>::Of(pathogen->name);
}

Lookup<Synonym> Synonyms::Find(qint32 id) {
  store::Query query(
      main_, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table_.name, table_.id_column));
  query.Bind(id);
  if (!query.Exec()) return Lookup<Synonym>::Failed();
  // Next also returns false when the read breaks, so errors on the connection decide between
  // NotFound and Failed.
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<Synonym>::NotFound() : Lookup<Synonym>::Failed();
  }
  return Lookup<Synonym>::Of(Read(query));
}

Synonym Synonyms::Read(const store::Query& query) const {
  Synonym row;
  row.id = static_cast<qint32>(query.Number(table_.id_column));
  row.guid = query.Text(table_.guid_column);
  // A null parent leaves parent_id empty rather than 0, since 0 could be read as a real ID.
  if (!query.IsNull(parent_.name)) row.parent_id = static_cast<qint32>(query.Number(parent_.name));
  row.synonym = query.Text(table_.label_column);
  row.type = query.Text(col::kType);
  row.description = query.Text(col::kDescription);
  row.added_by_user = query.Text(col::kAddedByUser);
  row.added = {static_cast<qint32>(query.Number(col::kAddedByDate)),
               static_cast<qint32>(query.Number(col::kAddedByTime))};
  row.changed_by_user = query.Text(col::kChangedByUser);
  row.changed = {static_cast<qint32>(query.Number(col::kChangedByDate)),
                 static_cast<qint32>(query.Number(col::kChangedByTime))};
  return row;
}

// Rows come ordered by text and then by ID, the same order FirstIdOf uses, so the first element
// here is the row FirstIdOf finds.
std::optional<std::vector<Synonym>> Synonyms::Of(qint32 parent_id) {
  store::Query query(main_,
                     QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3, %4")
                         .arg(table_.name, parent_.name, table_.label_column, table_.id_column));
  query.Bind(parent_id);
  if (!query.Exec()) return std::nullopt;
  std::vector<Synonym> synonyms;
  while (query.Next()) synonyms.push_back(Read(query));
  // A read that breaks partway returns nothing rather than the rows gathered so far.
  if (!main_.Errors().empty()) return std::nullopt;
  return synonyms;
}

std::optional<QStringList> Synonyms::TextsOf(qint32 parent_id) {
  const std::optional<std::vector<Synonym>> synonyms = Of(parent_id);
  if (!synonyms) return std::nullopt;
  QStringList texts;
  for (const Synonym& synonym : *synonyms) texts << synonym.synonym;
  return texts;
}

// The ID column is named twice in the ORDER BY: once as the tie-break after the text, once as the
// selected column.
Lookup<qint32> Synonyms::FirstIdOf(qint32 parent_id) {
  return records::FirstIdOf(
      main_,
      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4, %1")
          .arg(table_.id_column, table_.name, parent_.name, table_.label_column),
      {parent_id}, table_.id_column);
}

// EqualsText lets the store match by its own rule, which may ignore letter case; the loop then
// prefers an exact spelling. Example: rows 3 "Maize" and 7 "maize" searched for "maize" give 3
// first as the fallback, then 7 replaces it and ends the loop.
Lookup<qint32> Synonyms::FindIdOf(qint32 parent_id, const QString& synonym) {
  store::Query query(main_,
                     QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 ORDER BY %1")
                         .arg(table_.id_column, table_.label_column, table_.name, parent_.name,
                              store::EqualsText(table_.label_column, main_.dialect())));
  query.Bind(parent_id).Bind(synonym);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  std::optional<qint32> found;
  while (query.Next()) {
    const auto id = static_cast<qint32>(query.Number(table_.id_column));
    if (!found) found = id;
    if (query.Text(table_.label_column) == synonym) {
      found = id;
      break;
    }
  }
  if (!main_.Errors().empty()) return Lookup<qint32>::Failed();
  return found ? Lookup<qint32>::Of(*found) : Lookup<qint32>::NotFound();
}

std::optional<qint32> Synonyms::NextId() { return store::NextRecordId(main_, table_); }

// Every early return leaves result at kFailed, so only the two refusals set in this method report
// anything else.
SynonymAddition Synonyms::Add(store::AuditTrail& audit, const QString& parent_name,
                              const SynonymFields& fields) {
  SynonymAddition addition;
  const QString synonym = fields.synonym.trimmed();
  // The lock is taken before the parent and twin checks, so no other writer can add the same text
  // between the check and the insert.
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return addition;
  const Lookup<qint32> parent_id = ParentIdByName(parent_name.trimmed());
  if (parent_id.failed()) return addition;
  if (!parent_id.found()) {
    addition.result = SynonymAddition::Result::kNoSuchParent;
    return addition;
  }
  addition.parent_id = *parent_id;

  // The same synonym may belong to another parent, not twice to this one.
  const Lookup<qint32> twin = FindIdOf(*parent_id, synonym);
  if (twin.failed()) return addition;
  if (twin.found()) {
    addition.result = SynonymAddition::Result::kSynonymTaken;
    return addition;
  }

  const std::optional<qint32> id = NextId();
  if (!id) return addition;
  const store::Stamps stamps = audit.Now();
  // A new row has never been changed, so its Changed user is empty and its Changed date and time
  // are 0.
  if (!store::InsertRecord(main_, table_,
                           {*id, store::NewRecordGuid(), *parent_id, store::EmptyIfNull(synonym),
                            store::EmptyIfNull(fields.type.trimmed()),
                            store::EmptyIfNull(fields.description.trimmed()), audit.user(),
                            stamps.date, stamps.time, QStringLiteral(""), 0, 0}) ||
      !transaction.Commit()) {
    return addition;
  }
  // The ID and stamps are filled only after the commit succeeded, so a failed add reports neither.
  addition.result = SynonymAddition::Result::kAdded;
  addition.id = *id;
  addition.stamps = stamps;
  return addition;
}

void Synonyms::Refuse(const QString& reason) {
  // Earlier errors are dropped so the refusal is the only message the caller shows.
  main_.ClearErrors();
  main_.AddError(store::StoreError::Own(reason));
}

// Example: a stored parent "7" and a typed "007" become "7" and "7", so the synonym does not move
// and none of the move checks below apply.
SynonymUpdate Synonyms::Update(store::AuditTrail& audit, qint32 id, const SynonymFields& fields) {
  SynonymUpdate update;
  // The parent ID is compared as a plain number, so leading zeros name the same parent.
  const QString parent_text = fields.parent_id.trimmed();
  const store::IdText parent_id = store::CheckIdText(parent_text);
  const QString new_parent_id =
      parent_id.IsNumber() ? QString::number(parent_id.value) : parent_text;
  const QString parent_label = parent_.parent + QStringLiteral(" ID");  // "Crop ID"

  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return update;
  const store::FirstText stored =
      store::ReadFirstText(main_,
                           QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(parent_.name, table_.name, table_.id_column),
                           {id}, parent_.name);
  if (!stored.ok) return update;
  if (!stored.found) {
    Refuse(QStringLiteral("The %1 record no longer exists").arg(table_.name));
    return update;
  }
  // The stored parent is compared as text with the normalized ID, so a stored value written with
  // leading zeros would count as a move.
  const bool moves = stored.value != new_parent_id;
  if (moves) {
    // A synonym never moves to a parent that is not there.
    update.result = SynonymUpdate::Result::kNoSuchParent;
    if (parent_text.isEmpty()) {
      Refuse(QStringLiteral("No %1 is given").arg(parent_label));
      return update;
    }
    if (parent_id.state == store::IdText::State::kNotDigits) {
      Refuse(QStringLiteral("The %1 '%2' is not a number").arg(parent_label, parent_text));
      return update;
    }
  }
  // The parent kept is read as well: a store that cannot read it fails the update.
  if (parent_id.IsNumber()) {
    const Lookup<QString> name = ParentName(parent_id.value);
    if (name.failed()) {
      update.result = SynonymUpdate::Result::kFailed;
      return update;
    }
    if (moves && name.found()) update.new_parent_name = *name;
  }
  // Reached for a move to a number that names no parent, or to text that is neither digits nor a
  // number, giving for example "There is no Crop with Crop ID 99".
  if (moves && !update.new_parent_name) {
    Refuse(QStringLiteral("There is no %1 with %2 %3")
               .arg(parent_.parent, parent_label, new_parent_id));
    return update;
  }
  // Reset so any failure in the write below reports kFailed rather than the kNoSuchParent left
  // from the checks.
  update.result = SynonymUpdate::Result::kFailed;

  update.outcome = store::UpdateChangedColumns(audit, main_, table_, id,
                                               {{parent_.name, new_parent_id},
                                                {table_.label_column, fields.synonym},
                                                {col::kType, fields.type},
                                                {col::kDescription, fields.description}});
  if (!update.outcome.ok || !transaction.Commit()) {
    // A failed commit also marks the outcome not ok, so the caller does not take the changed
    // columns as written.
    update.outcome.ok = false;
    return update;
  }
  update.result = SynonymUpdate::Result::kUpdated;
  return update;
}

SynonymDeletion Synonyms::Delete(store::AuditTrail& audit, qint32 id) {
  SynonymDeletion deletion;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return deletion;
  // The row is read under the lock for its GUID and text; a row deleted meanwhile ends as
  // kMissing.
  const Lookup<Synonym> row = Find(id);
  if (row.failed()) return deletion;
  if (!row.found()) {
    deletion.result = SynonymDeletion::Result::kMissing;
    return deletion;
  }
  // The text is kept before the delete, so the caller can name the synonym even when the delete
  // fails.
  deletion.synonym = row->synonym;
  // The replacement record gives the row's own GUID as both the deleted and the replacing GUID,
  // since a synonym has no heir.
  if (!audit.DeleteRecord(
          {table_.name, row->guid, row->guid},
          QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table_.name, table_.id_column), {id}) ||
      !transaction.Commit()) {
    return deletion;
  }
  deletion.result = SynonymDeletion::Result::kDeleted;
  return deletion;
}

}  // namespace tolvane::records
