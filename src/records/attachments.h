#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "records/attached_references.h"
#include "records/lookup.h"
#include "store/clock.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
}  // namespace tolvane::store

namespace tolvane::records {

// A statement whose rows fill a selection list: one column named Item, optionally a column
// Description (a reference without a link stands by it) and a column Type, with its bound
// values.
struct SelectionQuery {
  QString statement;
  QVariantList values;
};

// One row of a selection list: the entry that is chosen, and what helps to choose it.
struct SelectionEntry {
  QString entry;        // ReferenceEntry of Item and Description
  QString type;         // trimmed, empty when the rows have none
  QString description;  // trimmed, empty when the rows have none

  bool operator==(const SelectionEntry&) const = default;
};

// The entries of a selection statement's rows (the description trimmed before it is cut for
// the entry); a row with neither Item nor Description gives none. Nothing when the statement
// fails (the connection holds the errors).
std::optional<QList<SelectionEntry>> SelectionEntries(store::Connection& main,
                                                      const SelectionQuery& query);

struct DetachOutcome {
  enum class Result { kDetached, kNotAttached, kFailed };
  Result result = Result::kFailed;
  store::Stamps stamps;  // the parent's new Changed stamps
};

// The rows that attach references to crops, pathogens and pathogen-crop sheets (CropLink,
// PathogenLink, PathogenCropLink) and pathogens to import requirements (CropCountryPathogen),
// and the lookups of the buttons beside those lists. Attaching and detaching write the
// attachment row and stamp the parent record as changed, together or not at all; they never
// touch the reference or pathogen itself and write no change record.
class Attachments {
 public:
  explicit Attachments(store::Connection& main) : main_(main) {}

  // What the selection window offers: the references not yet attached to the record, and
  // the pathogens not yet listed for the import requirement.
  static SelectionQuery ReferencesToAttach(ReferenceOwner owner, qint32 owner_id);
  static SelectionQuery PathogensToAttach(qint32 import_id);

  // Numbers and inserts the attachment row and stamps the parent, in one write transaction.
  // Returns the parent's new Changed stamps; nothing on failure (a parent that is gone is
  // one).
  std::optional<store::Stamps> AttachReference(store::AuditTrail& audit, ReferenceOwner owner,
                                               qint32 owner_id, qint32 link_id);
  std::optional<store::Stamps> AttachImportPathogen(store::AuditTrail& audit, qint32 import_id,
                                                    qint32 pathogen_id);

  // Finds the attachment row, writes its replacement record, deletes it and stamps the
  // parent, in one write transaction.
  DetachOutcome DetachReference(store::AuditTrail& audit, ReferenceOwner owner, qint32 owner_id,
                                qint32 link_id);
  DetachOutcome DetachImportPathogen(store::AuditTrail& audit, qint32 import_id,
                                     qint32 pathogen_id);

  // The names of the pathogens listed for an import requirement, in name order. Nothing when
  // the statement fails.
  std::optional<QStringList> ImportPathogenNames(qint32 import_id);

  // The synonyms the Edit Synonym buttons open: a crop's or a pathogen's synonym by its
  // text, compared as the store compares names; the lowest ID when there are twins.
  Lookup<qint32> CropSynonymId(qint32 crop_id, const QString& synonym);
  Lookup<qint32> PathogenSynonymId(qint32 pathogen_id, const QString& synonym);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
