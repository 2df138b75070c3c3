#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "records/lookup.h"
#include "store/audit_trail.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// One row of CropSynonym, texts trimmed and empty when null.
struct CropSynonym {
  qint32 id = 0;
  QString guid;
  std::optional<qint32> crop_id;  // nothing when the row names no crop
  QString synonym;
  QString type;
  QString description;
  QString added_by_user;
  qint32 added_by_date = 0;
  qint32 added_by_time = 0;
  QString changed_by_user;
  qint32 changed_by_date = 0;
  qint32 changed_by_time = 0;
};

// What a person edits of a synonym. The crop is given as typed in its ID box: a synonym moves
// to another crop only through that ID.
struct CropSynonymFields {
  QString crop_id;
  QString synonym;
  QString type;
  QString description;
};

struct CropSynonymAddition {
  enum class Result { kAdded, kNoSuchCrop, kSynonymTaken, kFailed };
  Result result = Result::kFailed;
  std::optional<qint32> crop_id;  // the crop named, once it was found
  qint32 id = 0;
  store::Stamps stamps;
};

struct CropSynonymUpdate {
  store::UpdateOutcome outcome;
  // The name of the crop the synonym moved to, when it moved.
  std::optional<QString> new_crop_name;
};

struct CropSynonymDeletion {
  enum class Result { kDeleted, kMissing, kFailed };
  Result result = Result::kFailed;
  QString synonym;  // the stored synonym, once it was read
};

// Every statement about crop synonyms. A crop's synonyms come in the order of their names
// (then of their IDs), so its "first" synonym is always the same one.
class CropSynonyms {
 public:
  explicit CropSynonyms(store::Connection& main) : main_(main) {}

  Lookup<CropSynonym> FindById(qint32 id);
  // The synonyms of one crop, by name.
  std::optional<QStringList> NamesOfCrop(qint32 crop_id);
  // The ID of a crop's first synonym by name.
  Lookup<qint32> FirstIdOfCrop(qint32 crop_id);
  // The synonym `synonym` of one crop, compared as the store compares names; one spelt
  // exactly so wins over one that differs in letter case.
  Lookup<qint32> FindIdOfCrop(qint32 crop_id, const QString& synonym);

  // The ID a new synonym gets: the largest plus one.
  std::optional<qint32> NextId();

  // Adds a synonym to the crop named `crop_name`, unless that crop has it already (another
  // crop may have the same synonym). `fields.crop_id` is not read; all texts are trimmed here.
  CropSynonymAddition Add(store::AuditTrail& audit, const QString& crop_name,
                          const CropSynonymFields& fields);
  // Writes a change record and the new value for every field that differs from the store.
  // A new crop ID must name an existing crop; a refusal is an error on the connection.
  CropSynonymUpdate Update(store::AuditTrail& audit, qint32 id, const CropSynonymFields& fields);
  // Deletes a synonym with its replacement record; nothing refers to a synonym.
  CropSynonymDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  // Ends an update with a reason of this program's own on the connection.
  void Refuse(const QString& reason);
  store::Connection& main_;
};

}  // namespace tolvane::records
