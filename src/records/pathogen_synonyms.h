#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "records/lookup.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
}  // namespace tolvane::store

namespace tolvane::records {

// One disease name or other name of a pathogen as stored: texts trimmed and empty when null,
// stamp numbers 0 when null.
struct PathogenSynonym {
  qint32 id = 0;
  QString guid;
  std::optional<qint32> pathogen_id;  // none when the row names no pathogen
  QString synonym;
  QString type;
  QString description;
  QString added_by_user;
  store::Stamps added;
  QString changed_by_user;
  store::Stamps changed;
};

// What a screen gives for a new synonym: the pathogen by its name.
struct NewPathogenSynonym {
  QString pathogen;
  QString synonym;
  QString type;
  QString description;
};

// What a screen gives for a stored synonym: the pathogen by its ID, so that a changed ID
// moves the synonym to another pathogen.
struct PathogenSynonymValues {
  qint32 pathogen_id = 0;
  QString synonym;
  QString type;
  QString description;
};

struct PathogenSynonymAddition {
  enum class Result { kAdded, kNoSuchPathogen, kSynonymTaken, kFailed };
  Result result = Result::kFailed;
  std::optional<qint32> pathogen_id;  // the pathogen the name found
  qint32 id = 0;
  store::Stamps stamps;
};

struct PathogenSynonymUpdate {
  enum class Result { kUpdated, kNoSuchPathogen, kFailed };
  Result result = Result::kFailed;
  QString pathogen;  // the name of the pathogen the synonym belongs to now (kUpdated)
  store::UpdateOutcome outcome;
};

struct PathogenSynonymDeletion {
  enum class Result { kDeleted, kMissing, kFailed };
  Result result = Result::kFailed;
  QString synonym;  // the stored text, once the row has been read
};

// Every statement about table PathogenSynonym. Store errors stay on the connection for the
// caller to report. Nothing refers to a synonym, so a delete needs no usage check.
class PathogenSynonyms {
 public:
  explicit PathogenSynonyms(store::Connection& main) : main_(main) {}

  Lookup<PathogenSynonym> FindById(qint32 id);

  // The synonym texts of a pathogen, in text order (then by ID).
  std::optional<QStringList> TextsOf(qint32 pathogen_id);

  // The ID of a pathogen's first synonym in text order (then by ID).
  Lookup<qint32> FirstOf(qint32 pathogen_id);

  // The ID of the pathogen's synonym whose text equals `synonym` as the store compares names;
  // with twins, the lowest ID.
  Lookup<qint32> FindIdOf(qint32 pathogen_id, const QString& synonym);

  // The ID a new synonym gets: the largest plus one, 1 in an empty table.
  std::optional<qint32> NextId();

  // Adds a synonym to the pathogen of the given name, unless that pathogen has the text
  // already (another pathogen may). The pathogen and twin tests, the numbering and the insert
  // hold the write lock together.
  PathogenSynonymAddition Add(store::AuditTrail& audit, const NewPathogenSynonym& values);

  // Writes a change record and the new value for each column that differs from the stored
  // row. A new pathogen ID moves the synonym, but only to a pathogen that exists: the test
  // and the update hold the write lock together. The text is not tested for a twin.
  PathogenSynonymUpdate Update(store::AuditTrail& audit, qint32 id,
                               const PathogenSynonymValues& values);

  // Deletes a synonym with its replacement record.
  PathogenSynonymDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
