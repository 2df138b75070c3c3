/*
 * Reads and writes PathogenSynonym rows, the other names of pathogens. FindById, TextsOf, FirstOf
 * and FindIdOf are single SELECTs that tell "no row" apart from a store error by checking the
 * connection's errors after Next. Add, Update and Delete open a write transaction before their
 * checks, so the checks still hold when the row is written. Add finds the pathogen by name through
 * Pathogens and refuses a text that pathogen already has. Update hands the column comparison and
 * the writes to UpdateChangedColumns.
 */
#include "records/pathogen_synonyms.h"

#include "records/pathogens.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::records {
namespace {

// FindTable's result is dereferenced unchecked, so PathogenSynonym must be in the schema.
const store::Table& SynonymTable() { return *store::FindTable(u"PathogenSynonym"); }

// "PathogenID = ? AND PathogenSynonym = ?", the synonym compared as names are.
QString SynonymOfPathogen(store::Dialect dialect) {
  // Two placeholders, bound in order: the pathogen ID, then the synonym text.
  return QStringLiteral("PathogenID = ? AND ") +
         store::EqualsText(QStringLiteral("PathogenSynonym"), dialect);
}

}  // namespace

Lookup<PathogenSynonym> PathogenSynonyms::FindById(qint32 id) {
  store::Query query(main_,
                     QStringLiteral("SELECT * FROM PathogenSynonym WHERE PathogenSynonymID = ?"));
  query.Bind(id);
  if (!query.Exec()) return Lookup<PathogenSynonym>::Failed();
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<PathogenSynonym>::NotFound()
                                  : Lookup<PathogenSynonym>::Failed();
  }
  PathogenSynonym synonym;
  synonym.id = static_cast<qint32>(query.Number(u"PathogenSynonymID"));
  synonym.guid = query.Text(u"PathogenSynonymGUID");
  // A null PathogenID leaves pathogen_id empty rather than setting it to 0.
  if (!query.IsNull(u"PathogenID")) {
    synonym.pathogen_id = static_cast<qint32>(query.Number(u"PathogenID"));
  }
  synonym.synonym = query.Text(u"PathogenSynonym");
  synonym.type = query.Text(u"Type");
  synonym.description = query.Text(u"Description");
  synonym.added_by_user = query.Text(u"AddedByUser");
  synonym.added = {static_cast<qint32>(query.Number(u"AddedByDate")),
                   static_cast<qint32>(query.Number(u"AddedByTime"))};
  synonym.changed_by_user = query.Text(u"ChangedByUser");
  synonym.changed = {static_cast<qint32>(query.Number(u"ChangedByDate")),
                     static_cast<qint32>(query.Number(u"ChangedByTime"))};
  return Lookup<PathogenSynonym>::Of(synonym);
}

std::optional<QStringList> PathogenSynonyms::TextsOf(qint32 pathogen_id) {
  // Sorting by text and then by ID keeps the order stable when texts repeat.
  store::Query query(main_, QStringLiteral("SELECT PathogenSynonym FROM PathogenSynonym "
                                           "WHERE PathogenID = ? "
                                           "ORDER BY PathogenSynonym, PathogenSynonymID"));
  query.Bind(pathogen_id);
  if (!query.Exec()) return std::nullopt;
  QStringList texts;
  while (query.Next()) texts << query.Text(u"PathogenSynonym");
  // A store error while stepping gives nullopt rather than a partial list.
  if (!main_.Errors().empty()) return std::nullopt;
  return texts;
}

// Uses the same ORDER BY as TextsOf, so its ID belongs to the first text TextsOf lists.
Lookup<qint32> PathogenSynonyms::FirstOf(qint32 pathogen_id) {
  store::Query query(main_, QStringLiteral("SELECT PathogenSynonymID FROM PathogenSynonym "
                                           "WHERE PathogenID = ? "
                                           "ORDER BY PathogenSynonym, PathogenSynonymID"));
  query.Bind(pathogen_id);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<qint32>::NotFound() : Lookup<qint32>::Failed();
  }
  return Lookup<qint32>::Of(static_cast<qint32>(query.Number(u"PathogenSynonymID")));
}

Lookup<qint32> PathogenSynonyms::FindIdOf(qint32 pathogen_id, const QString& synonym) {
  // ORDER BY PathogenSynonymID makes the first row the lowest ID among twins.
  store::Query query(main_, QStringLiteral("SELECT PathogenSynonymID FROM PathogenSynonym WHERE ") +
                                SynonymOfPathogen(main_.dialect()) +
                                QStringLiteral(" ORDER BY PathogenSynonymID"));
  query.Bind(pathogen_id).Bind(synonym);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  if (!query.Next()) {
    return main_.Errors().empty() ? Lookup<qint32>::NotFound() : Lookup<qint32>::Failed();
  }
  return Lookup<qint32>::Of(static_cast<qint32>(query.Number(u"PathogenSynonymID")));
}

std::optional<qint32> PathogenSynonyms::NextId() {
  return store::NextRecordId(main_, SynonymTable());
}

PathogenSynonymAddition PathogenSynonyms::Add(store::AuditTrail& audit,
                                              const NewPathogenSynonym& values) {
  PathogenSynonymAddition addition;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return addition;
  // The name is trimmed before the lookup, so leading or trailing spaces do not hide the pathogen.
  const Lookup<qint32> pathogen_id = Pathogens(main_).FindIdByName(values.pathogen.trimmed());
  if (pathogen_id.failed()) return addition;
  if (!pathogen_id.found()) {
    addition.result = PathogenSynonymAddition::Result::kNoSuchPathogen;
    return addition;
  }
  // Set before the twin test, so kSynonymTaken still reports which pathogen the name found.
  addition.pathogen_id = *pathogen_id;
  const QString synonym = values.synonym.trimmed();
  // Only this pathogen's synonyms are searched, with the trimmed text. The same text under another
  // pathogen does not block the add.
  const Lookup<qint32> twin = FindIdOf(*pathogen_id, synonym);
  if (twin.failed()) return addition;
  if (twin.found()) {
    addition.result = PathogenSynonymAddition::Result::kSynonymTaken;
    return addition;
  }
  const std::optional<qint32> id = NextId();
  if (!id) return addition;
  const store::Stamps stamps = audit.Now();
  // Insert order: ID, GUID, pathogen, synonym, type, description, then the added-by user, date and
  // time, with an empty changed-by user and 0 for its date and time.
  if (!store::InsertRecord(main_, SynonymTable(),
                           {*id, store::NewRecordGuid(), *pathogen_id, store::EmptyIfNull(synonym),
                            store::EmptyIfNull(values.type.trimmed()),
                            store::EmptyIfNull(values.description.trimmed()), audit.user(),
                            stamps.date, stamps.time, QStringLiteral(""), 0, 0}) ||
      !transaction.Commit()) {
    return addition;
  }
  addition.result = PathogenSynonymAddition::Result::kAdded;
  addition.id = *id;
  // The stamps go back to the caller, so it can show when the row was added without reading it
  // again.
  addition.stamps = stamps;
  return addition;
}

PathogenSynonymUpdate PathogenSynonyms::Update(store::AuditTrail& audit, qint32 id,
                                               const PathogenSynonymValues& values) {
  PathogenSynonymUpdate update;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return update;
  // A synonym must keep belonging to a pathogen.
  const Lookup<Pathogen> pathogen = Pathogens(main_).FindById(values.pathogen_id);
  if (pathogen.failed()) return update;
  if (!pathogen.found()) {
    update.result = PathogenSynonymUpdate::Result::kNoSuchPathogen;
    return update;
  }
  // Recorded before the write. It is meant for the caller only when the result ends up kUpdated.
  update.pathogen = pathogen->name;
  // Each pair is compared with the stored row. Only the columns that differ get a change record
  // and a write.
  update.outcome = store::UpdateChangedColumns(
      audit, main_, SynonymTable(), id,
      {{QStringLiteral("PathogenID"), QString::number(values.pathogen_id)},
       {QStringLiteral("PathogenSynonym"), values.synonym},
       {QStringLiteral("Type"), values.type},
       {QStringLiteral("Description"), values.description}});
  // A failed commit also clears ok, so the outcome never reports written columns as saved.
  if (!update.outcome.ok || !transaction.Commit()) {
    update.outcome.ok = false;
    return update;
  }
  update.result = PathogenSynonymUpdate::Result::kUpdated;
  return update;
}

PathogenSynonymDeletion PathogenSynonyms::Delete(store::AuditTrail& audit, qint32 id) {
  PathogenSynonymDeletion deletion;
  store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return deletion;
  // The row is read first, so the result can name the synonym's text and the delete can use its
  // GUID.
  const Lookup<PathogenSynonym> synonym = FindById(id);
  if (synonym.failed()) return deletion;
  if (!synonym.found()) {
    deletion.result = PathogenSynonymDeletion::Result::kMissing;
    return deletion;
  }
  deletion.synonym = synonym->synonym;
  // The GUID fills both record fields, and the delete runs under the same lock as the read.
  if (!audit.DeleteRecord({QStringLiteral("PathogenSynonym"), synonym->guid, synonym->guid},
                          QStringLiteral("DELETE FROM PathogenSynonym WHERE PathogenSynonymID = ?"),
                          {id}) ||
      !transaction.Commit()) {
    return deletion;
  }
  deletion.result = PathogenSynonymDeletion::Result::kDeleted;
  return deletion;
}

}  // namespace tolvane::records
