#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "records/lookup.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
}  // namespace tolvane::store

namespace tolvane::records {

// One pathogen or pest as stored: texts trimmed and empty when null, stamp numbers 0 when
// null.
struct Pathogen {
  qint32 id = 0;
  QString guid;
  QString name;
  QString type;
  QString description;
  QString added_by_user;
  store::Stamps added;
  QString changed_by_user;
  store::Stamps changed;
};

// What a screen gives for a pathogen; stored trimmed.
struct PathogenValues {
  QString name;
  QString type;
  QString description;
};

// What still refers to a pathogen, each kind by its first row. A pathogen with any of them
// cannot be deleted.
struct PathogenUsage {
  struct ImportRequirement {
    QString crop;     // the crop's name, empty when the crop is gone
    QString country;  // empty when the requirement is gone
    qint64 import_id = 0;
  };
  std::optional<QString> synonym;      // the first synonym's text
  std::optional<qint64> reference_id;  // LinkID of the first attached reference
  std::optional<QString> sheet_crop;   // crop name of the first pathogen-crop sheet
  std::optional<ImportRequirement> import_requirement;  // the first naming the pathogen
  // A read failed: what was found before it is kept, the rest is unknown.
  bool failed = false;

  bool Any() const { return synonym || reference_id || sheet_crop || import_requirement; }
};

// One import requirement that names a pathogen: its crop (by ID) and country.
struct PathogenImportUse {
  qint32 crop_id = 0;
  QString country;
};

struct PathogenAddition {
  enum class Result { kAdded, kNameTaken, kFailed };
  Result result = Result::kFailed;
  qint32 id = 0;
  store::Stamps stamps;
};

struct PathogenDeletion {
  enum class Result { kDeleted, kMissing, kUsed, kFailed };
  Result result = Result::kFailed;
  // The stored name, once the row has been read.
  std::optional<QString> name;
  // What refused the delete (kUsed).
  PathogenUsage uses;
};

// Every statement about table Pathogen. Store errors stay on the connection for the caller
// to report.
class Pathogens {
 public:
  explicit Pathogens(store::Connection& main) : main_(main) {}

  Lookup<Pathogen> Find(qint32 id);

  // The ID of the pathogen whose name equals `name` as the store compares names (letter
  // case aside); with twins, the lowest ID.
  Lookup<qint32> FindByName(const QString& name);

  // The pathogen of the first synonym (by ID) that equals `synonym`, letter case aside.
  Lookup<qint32> FindIdBySynonym(const QString& synonym);

  // Finds a pathogen by a name or a synonym: the exact pathogen name, the exact synonym,
  // then a pathogen name containing the text, then a synonym containing it. A partial match
  // takes the first by the matched text, then by ID, so one text always finds one pathogen.
  // The user's %, _ and backslash match themselves.
  Lookup<qint32> FindIdByNameOrSynonym(const QString& text);

  // The import requirements naming a pathogen, by crop ID and then country.
  std::optional<std::vector<PathogenImportUse>> ImportUses(qint32 id);

  // What refers to a pathogen; see PathogenUsage::failed.
  PathogenUsage UsageOf(qint32 id);

  // The ID a new pathogen gets: the largest plus one, 1 in an empty table.
  std::optional<qint32> NextId();

  // Adds a pathogen whose name no pathogen has yet. The name test, the numbering and the
  // insert hold the write lock together, so two writers cannot take one name or one ID.
  PathogenAddition Add(store::AuditTrail& audit, const PathogenValues& values);

  // Writes a change record and the new value for each column that differs from the stored
  // row; the name is not tested against other pathogens.
  store::UpdateOutcome Update(store::AuditTrail& audit, qint32 id, const PathogenValues& values);

  // Deletes a pathogen that nothing refers to, with its replacement record. The usage check
  // and the delete hold the write lock together, so nothing can be attached in between.
  PathogenDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
