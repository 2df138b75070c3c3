/*
 * Attaches references and import pathogens to records through attachment tables, detaches them,
 * and reads the lists that go with them. Attach and Detach each run inside one write transaction:
 * insert or delete the attachment row, then stamp the parent record as changed, then commit,
 * returning nothing or a failed outcome at the first failing step. Table and column names come
 * from the schema through JoinsOf and the column helpers. Lookups and lists check the connection's
 * errors after reading, so a failed read is kept apart from an empty or missing result.
 */
#include "records/attachments.h"

#include <QVariant>

#include "records/references.h"
#include "store/audit_trail.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// An attachment table and the table of the records it attaches things to. Names come from
// the schema only.
struct Joins {
  const store::Table& joins;   // CropLink, PathogenLink, PathogenCropLink, CropCountryPathogen
  const store::Table& parent;  // Crop, Pathogen, PathogenCrop, CropCountry
};

// FindTable is dereferenced directly, so each of these names must be present in the schema.
Joins JoinsOf(ReferenceOwner owner) {
  switch (owner) {
    case ReferenceOwner::kCrop:
      return {*store::FindTable(u"CropLink"), *store::FindTable(u"Crop")};
    case ReferenceOwner::kPathogen:
      return {*store::FindTable(u"PathogenLink"), *store::FindTable(u"Pathogen")};
    case ReferenceOwner::kPathogenCrop:
      // kPathogenCrop leaves the switch and is answered by the return after it.
      break;
  }
  return {*store::FindTable(u"PathogenCropLink"), *store::FindTable(u"PathogenCrop")};
}

Joins ImportPathogenJoins() {
  return {*store::FindTable(u"CropCountryPathogen"), *store::FindTable(u"CropCountry")};
}

// The columns of an attachment table: its ID and GUID as the table list names them, then, in
// its order after those, the parent's ID and the attached record's ID.
const QString& IdColumn(const store::Table& joins) { return joins.id_column; }
const QString& GuidColumn(const store::Table& joins) { return joins.guid_column; }
// The parent and child columns are taken by position, the third and fourth in the table's column
// list.
const QString& ParentColumn(const store::Table& joins) { return joins.columns[2].name; }
const QString& ChildColumn(const store::Table& joins) { return joins.columns[3].name; }

// Marks the parent record as changed. A parent that is gone is a failure: an attachment must
// not outlive the record it belongs to.
bool StampParent(store::Connection& main, const QString& user, const store::Table& parent,
                 qint64 parent_id, const store::Stamps& stamps) {
  // The number of updated rows tells a parent that is gone apart from a statement that failed.
  qint64 updated = 0;
  if (!main.Run(QStringLiteral("UPDATE %1 SET ChangedByUser = ?, ChangedByDate = ?, "
                               "ChangedByTime = ? WHERE %2 = ?")
                    .arg(store::SqlName(parent.name), store::SqlName(parent.id_column)),
                {user, stamps.date, stamps.time, parent_id}, &updated)) {
    return false;
  }
  // Zero rows means no parent has this ID; an own error is added so the caller sees why the step
  // failed.
  if (updated == 0) {
    main.AddError(store::StoreError::Own(
        QStringLiteral("The %1 with ID %2 no longer exists").arg(parent.name).arg(parent_id)));
    return false;
  }
  return true;
}

std::optional<store::Stamps> Attach(store::Connection& main, store::AuditTrail& audit,
                                    const Joins& tables, qint64 parent_id, qint64 child_id) {
  // The transaction is begun before the ID is chosen, so the next ID and the insert happen
  // together under the write lock.
  store::Transaction transaction(main, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return std::nullopt;
  // NextRecordId gives nothing on failure, and the attachment is then not inserted.
  const std::optional<qint32> id = store::NextRecordId(main, tables.joins);
  if (!id) return std::nullopt;
  // The insert's values follow the attachment table's column order: new ID, new GUID, parent ID,
  // child ID, user, then the date and time from this stamp.
  const store::Stamps added = audit.Now();
  if (!store::InsertRecord(main, tables.joins,
                           {*id, store::NewRecordGuid(), parent_id, child_id, audit.user(),
                            added.date, added.time, store::EmptyIfNull({}), 0, 0})) {
    return std::nullopt;
  }
  // A second stamp is taken for the parent's change, and that stamp is what the caller receives.
  const store::Stamps changed = audit.Now();
  if (!StampParent(main, audit.user(), tables.parent, parent_id, changed)) return std::nullopt;
  // A failed commit returns nothing even after the insert and the stamp succeeded.
  if (!transaction.Commit()) return std::nullopt;
  return changed;
}

// The outcome starts in its default state and becomes kDetached or kNotAttached only on those
// paths; every other return leaves it as it started.
DetachOutcome Detach(store::Connection& main, store::AuditTrail& audit, const Joins& tables,
                     qint64 parent_id, qint64 child_id) {
  DetachOutcome outcome;
  store::Transaction transaction(main, store::Transaction::Lock::kWrite);
  if (!transaction.Begun()) return outcome;
  const store::Table& joins = tables.joins;
  qint64 attachment_id = 0;
  QString guid;
  {
    // Rows are ordered by ID, so if a parent and child are linked more than once, the row with the
    // lowest ID is the one removed.
    store::Query row(main,
                     QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ? "
                                    "ORDER BY %1")
                         .arg(store::SqlName(IdColumn(joins)), store::SqlName(GuidColumn(joins)),
                              store::SqlName(joins.name), store::SqlName(ParentColumn(joins)),
                              store::SqlName(ChildColumn(joins))));
    // Parent then child, in the order of the two placeholders.
    row.Bind(parent_id).Bind(child_id);
    if (!row.Exec()) return outcome;
    if (!row.Next()) {
      // kNotAttached is set only when the connection has no errors, because Next also returns
      // false after a failed read.
      if (main.Errors().empty()) outcome.result = DetachOutcome::Result::kNotAttached;
      return outcome;
    }
    // The row is read inside the block, before the query is destroyed; only its ID and GUID are
    // carried out.
    attachment_id = row.Number(IdColumn(joins));
    guid = store::EmptyIfNull(row.Text(GuidColumn(joins)));
  }
  // The delete goes through the audit trail with the row's own ID, and the table name and GUID are
  // passed with it.
  if (!audit.DeleteRecord({joins.name, guid, guid},
                          QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(store::SqlName(joins.name), store::SqlName(IdColumn(joins))),
                          {attachment_id})) {
    return outcome;
  }
  const store::Stamps changed = audit.Now();
  // The parent is stamped before the commit, so a parent that has gone fails the whole detach.
  if (!StampParent(main, audit.user(), tables.parent, parent_id, changed) ||
      !transaction.Commit()) {
    return outcome;
  }
  outcome.result = DetachOutcome::Result::kDetached;
  outcome.stamps = changed;
  return outcome;
}

// The ID of a record's synonym: CropSynonym or PathogenSynonym, whose text column is named as
// the table is.
Lookup<qint32> SynonymId(store::Connection& main, const store::Table& table,
                         const QString& parent_column, qint32 parent_id, const QString& synonym) {
  // EqualsText matches the synonym text column, whose name equals the table name; ordering by ID
  // makes the lowest matching ID win.
  store::Query query(
      main, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = ? ORDER BY %1")
                .arg(store::SqlName(table.id_column), store::SqlName(table.name),
                     store::EqualsText(table.name, main.dialect()), store::SqlName(parent_column)));
  // The synonym is bound first because its condition comes before the parent column in the WHERE
  // clause.
  query.Bind(synonym).Bind(parent_id);
  if (!query.Exec()) return Lookup<qint32>::Failed();
  if (query.Next()) return Lookup<qint32>::Of(static_cast<qint32>(query.Number(table.id_column)));
  // No row is NotFound only when the connection has no errors; otherwise the read failed.
  return main.Errors().empty() ? Lookup<qint32>::NotFound() : Lookup<qint32>::Failed();
}

}  // namespace

// Runs a selection from ReferencesToAttach or PathogensToAttach: binds its values in order and
// turns each row's Item, Type and Description into an entry.
std::optional<QList<SelectionEntry>> SelectionEntries(store::Connection& main,
                                                      const SelectionQuery& query) {
  store::Query rows(main, query.statement);
  for (const QVariant& value : query.values) rows.Bind(value);
  if (!rows.Exec()) return std::nullopt;
  QList<SelectionEntry> entries;
  while (rows.Next()) {
    QString entry = ReferenceEntry(rows.Value(u"Item"), rows.Value(col::kDescription));
    // A row whose entry comes out empty is skipped and takes no place in the list.
    if (entry.isEmpty()) continue;
    entries.push_back({std::move(entry), rows.Text(col::kType), rows.Text(col::kDescription)});
  }
  if (!main.Errors().empty()) return std::nullopt;
  return entries;
}

SelectionQuery Attachments::ReferencesToAttach(ReferenceOwner owner, qint32 owner_id) {
  const store::Table& joins = JoinsOf(owner).joins;
  // NOT EXISTS leaves out the links already attached to this owner, so only links that can still
  // be attached are listed; Link is aliased to Item to match SelectionEntries.
  return {QStringLiteral("SELECT Link AS Item, Type, Description FROM Link WHERE NOT EXISTS "
                         "(SELECT * FROM %1 WHERE %1.%2 = ? AND Link.LinkID = %1.LinkID) "
                         "ORDER BY Link")
              .arg(store::SqlName(joins.name), store::SqlName(ParentColumn(joins))),
          {owner_id}};
}

SelectionQuery Attachments::PathogensToAttach(qint32 import_id) {
  // Lists the pathogens not yet attached to this CropCountry record, with Pathogen aliased to Item
  // for SelectionEntries.
  return {
      QStringLiteral("SELECT Pathogen AS Item, Type, Description FROM Pathogen WHERE NOT EXISTS "
                     "(SELECT * FROM CropCountryPathogen WHERE CropCountryPathogen."
                     "CropCountryID = ? AND Pathogen.PathogenID = CropCountryPathogen."
                     "PathogenID) ORDER BY Pathogen"),
      {import_id}};
}

std::optional<store::Stamps> Attachments::AttachReference(store::AuditTrail& audit,
                                                          ReferenceOwner owner, qint32 owner_id,
                                                          qint32 link_id) {
  return Attach(main_, audit, JoinsOf(owner), owner_id, link_id);
}

std::optional<store::Stamps> Attachments::AttachImportPathogen(store::AuditTrail& audit,
                                                               qint32 import_id,
                                                               qint32 pathogen_id) {
  return Attach(main_, audit, ImportPathogenJoins(), import_id, pathogen_id);
}

DetachOutcome Attachments::DetachReference(store::AuditTrail& audit, ReferenceOwner owner,
                                           qint32 owner_id, qint32 link_id) {
  return Detach(main_, audit, JoinsOf(owner), owner_id, link_id);
}

DetachOutcome Attachments::DetachImportPathogen(store::AuditTrail& audit, qint32 import_id,
                                                qint32 pathogen_id) {
  return Detach(main_, audit, ImportPathogenJoins(), import_id, pathogen_id);
}

std::optional<QStringList> Attachments::ImportPathogenNames(qint32 import_id) {
  store::Query query(main_, QStringLiteral("SELECT Pathogen.Pathogen FROM CropCountryPathogen "
                                           "INNER JOIN Pathogen ON CropCountryPathogen."
                                           "PathogenID = Pathogen.PathogenID "
                                           "WHERE CropCountryPathogen.CropCountryID = ? "
                                           "ORDER BY Pathogen.Pathogen"));
  query.Bind(import_id);
  if (!query.Exec()) return std::nullopt;
  QStringList names;
  while (query.Next()) {
    // Null pathogen names are skipped, so the list can be shorter than the number of attachment
    // rows.
    if (!query.IsNull(col::kPathogen)) names << query.Text(col::kPathogen);
  }
  if (!main_.Errors().empty()) return std::nullopt;
  return names;
}

Lookup<qint32> Attachments::CropSynonymId(qint32 crop_id, const QString& synonym) {
  // CropSynonym rows are matched by CropID, and PathogenSynonymId below does the same for
  // PathogenSynonym by PathogenID.
  return SynonymId(main_, *store::FindTable(u"CropSynonym"), col::kCropId, crop_id, synonym);
}

Lookup<qint32> Attachments::PathogenSynonymId(qint32 pathogen_id, const QString& synonym) {
  return SynonymId(main_, *store::FindTable(u"PathogenSynonym"), col::kPathogenId, pathogen_id,
                   synonym);
}

}  // namespace tolvane::records
