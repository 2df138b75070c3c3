#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "records/lookup.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
class Query;
struct Column;
struct Table;
}  // namespace tolvane::store

namespace tolvane::records {

// The two tables of other names: a crop's (CropSynonym) and a pathogen's (PathogenSynonym).
// Their columns are the same but for the names, which the table list gives.
enum class SynonymKind { kCrop, kPathogen };

// One synonym as stored: texts trimmed and empty when null, stamp numbers 0 when null.
struct Synonym {
  qint32 id = 0;
  QString guid;
  std::optional<qint32> parent_id;  // the crop or pathogen; none when the row names none
  QString synonym;
  QString type;
  QString description;
  QString added_by_user;
  store::Stamps added;
  QString changed_by_user;
  store::Stamps changed;
};

// What a person edits of a synonym. The parent is given as typed in its ID box: a synonym
// moves to another parent only through that ID. Add does not read it: the parent's name
// decides there.
struct SynonymFields {
  QString parent_id;
  QString synonym;
  QString type;
  QString description;
};

struct SynonymAddition {
  enum class Result { kAdded, kNoSuchParent, kSynonymTaken, kFailed };
  Result result = Result::kFailed;
  std::optional<qint32> parent_id;  // the parent the name found
  qint32 id = 0;
  store::Stamps stamps;
};

struct SynonymUpdate {
  // kNoSuchParent: no parent ID was given, it is not a number or names no parent; the reason
  // is an error on the connection ("There is no Crop with Crop ID 99").
  enum class Result { kUpdated, kNoSuchParent, kFailed };
  Result result = Result::kFailed;
  store::UpdateOutcome outcome;
  // The name of the parent the synonym moved to, when it moved.
  std::optional<QString> new_parent_name;
};

struct SynonymDeletion {
  enum class Result { kDeleted, kMissing, kFailed };
  Result result = Result::kFailed;
  QString synonym;  // the stored text, once the row has been read
};

// Every statement about one synonym table. A parent's synonyms come in text order (then by
// ID), so its "first" synonym is always the same one. Store errors stay on the connection for
// the caller to report. Nothing refers to a synonym, so a delete needs no usage check.
class Synonyms {
 public:
  Synonyms(store::Connection& main, SynonymKind kind);

  Lookup<Synonym> Find(qint32 id);
  // The synonyms of one parent, in text order (then by ID).
  std::optional<std::vector<Synonym>> Of(qint32 parent_id);
  // Their texts alone, in the same order.
  std::optional<QStringList> TextsOf(qint32 parent_id);
  // The ID of a parent's first synonym in text order (then by ID).
  Lookup<qint32> FirstIdOf(qint32 parent_id);
  // The parent's synonym `synonym`, compared as the store compares names; one spelt exactly so
  // wins over one that differs in letter case, then the lowest ID.
  Lookup<qint32> FindIdOf(qint32 parent_id, const QString& synonym);

  // The ID a new synonym gets: the largest plus one, 1 in an empty table.
  std::optional<qint32> NextId();

  // Adds a synonym to the parent named `parent_name`, unless that parent has the text already
  // (another parent may). All texts are trimmed here. The parent and twin tests, the numbering
  // and the insert hold the write lock together.
  SynonymAddition Add(store::AuditTrail& audit, const QString& parent_name,
                      const SynonymFields& fields);
  // Writes a change record and the new value for every field that differs from the store.
  // The parent given is read for its name; a synonym moves only to a parent that exists.
  // The text is not tested for a twin.
  SynonymUpdate Update(store::AuditTrail& audit, qint32 id, const SynonymFields& fields);
  // Deletes a synonym with its replacement record.
  SynonymDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  // The parent's ID by its name, and its name by its ID, through the parent's own records.
  Lookup<qint32> ParentIdByName(const QString& name);
  Lookup<QString> ParentName(qint32 id);
  Synonym Read(const store::Query& row) const;
  // Ends an update with a reason of this program's own on the connection.
  void Refuse(const QString& reason);

  store::Connection& main_;
  SynonymKind kind_;
  const store::Table& table_;
  const store::Column& parent_;  // CropID or PathogenID
};

}  // namespace tolvane::records
