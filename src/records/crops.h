#pragma once

#include <QString>
#include <optional>

#include "records/lookup.h"
#include "store/audit_trail.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class Connection;
}

namespace tolvane::records {

// One row of Crop, texts trimmed and empty when null.
struct Crop {
  qint32 id = 0;
  QString guid;
  QString name;
  QString data_provider;
  QString verified_by;
  QString description;
  QString treatment;
  QString best_practices;
  QString added_by_user;
  qint32 added_by_date = 0;
  qint32 added_by_time = 0;
  QString changed_by_user;
  qint32 changed_by_date = 0;
  qint32 changed_by_time = 0;
};

// What a person edits of a crop: everything but the key, the GUID and the stamps.
struct CropFields {
  QString name;
  QString data_provider;
  QString verified_by;
  QString description;
  QString treatment;
  QString best_practices;
};

// What still refers to a crop, each the first row found. The check stops at the first store
// failure (the connection keeps its errors); what it found before that still stands.
struct CropUsage {
  std::optional<QString> import_country;  // country of an import requirement for the crop
  std::optional<QString> synonym;
  std::optional<QString> link_id;  // the LinkID of a reference attached to the crop
  // The pathogen of a data sheet on the crop; empty when that pathogen is gone.
  std::optional<QString> sheet_pathogen;
  bool failed = false;

  bool Found() const { return import_country || synonym || link_id || sheet_pathogen; }
};

struct CropAddition {
  enum class Result { kAdded, kNameTaken, kFailed };
  Result result = Result::kFailed;
  qint32 id = 0;
  store::Stamps stamps;
};

struct CropDeletion {
  enum class Result { kDeleted, kMissing, kUsed, kFailed };
  Result result = Result::kFailed;
  std::optional<QString> name;  // the stored name, once the crop was read
  CropUsage usage;              // for kUsed: what refers to the crop, or that the check failed
};

// Every statement about crops. Names compare as the store compares them (without regard to
// letter case); among several matches the lowest ID, or for a partial search the first name
// and then the lowest ID, wins, so one text always lands on the same crop.
class Crops {
 public:
  explicit Crops(store::Connection& main) : main_(main) {}

  Lookup<Crop> Find(qint32 id);
  // The name of the crop with this ID, trimmed.
  Lookup<QString> FindNameById(qint64 id);
  // The crop that bears `name`. Other kinds (import requirements, data sheets, reports) find
  // a crop by its name through here.
  Lookup<qint32> FindByName(const QString& name);
  // The crop one of whose synonyms is `synonym`.
  Lookup<qint32> FindIdBySynonym(const QString& synonym);
  // The crop whose name, or one of whose synonyms, contains `part` (taken literally).
  Lookup<qint32> FindIdByPartOfName(const QString& part);
  Lookup<qint32> FindIdByPartOfSynonym(const QString& part);
  // The free search of the crop tabs: whole name, whole synonym, part of a name, part of a
  // synonym; the first step that finds a crop wins.
  Lookup<qint32> Search(const QString& text);

  // What refers to the crop, in the order the delete reports it.
  CropUsage UsageOf(qint32 id);

  // The ID a new crop gets: the largest plus one.
  std::optional<qint32> NextId();

  // Adds a crop whose name no crop has yet; `fields` are trimmed here. The name check, the
  // numbering and the insert hold the write lock together.
  CropAddition Add(store::AuditTrail& audit, const CropFields& fields);
  // Writes a change record and the new value for every field that differs from the store.
  store::UpdateOutcome Update(store::AuditTrail& audit, qint32 id, const CropFields& fields);
  // Deletes a crop that nothing refers to, with its replacement record.
  CropDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  Lookup<qint32> FirstCropId(const QString& sql, const QString& value);
  store::Connection& main_;
};

}  // namespace tolvane::records
