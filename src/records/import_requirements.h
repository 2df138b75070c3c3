#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "records/lookup.h"
#include "records/row_stamps.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/record_writer.h"

namespace tolvane::records {

// One row of CropCountry: what one country asks before it accepts germplasm of one crop.
// Texts are trimmed, empty when null.
struct ImportRequirement {
  qint32 id = 0;
  QString guid;
  qint32 crop_id = 0;
  QString country;
  QString import_permit_required;
  QString shipping_requirement;
  QString chemical_treatment;
  QString non_gmo;
  RowStamps stamps;
};

// What an add or an update puts into a record: the crop by its ID, the country by its name.
struct ImportRequirementValues {
  qint32 crop_id = 0;
  QString country;
  QString import_permit_required;
  QString shipping_requirement;
  QString chemical_treatment;
  QString non_gmo;
};

struct ImportRequirementAddition {
  enum class Status { kAdded, kExists, kFailed };
  Status status = Status::kFailed;
  qint32 id = 0;         // the new record's ID
  store::Stamps stamps;  // its Added stamps
};

struct ImportRequirementDeletion {
  enum class Status { kDeleted, kNotFound, kHasPathogens, kFailed };
  Status status = Status::kFailed;
  // Of the deleted record: the name of its crop (empty when the crop is gone) and its country.
  QString crop;
  QString country;
};

// Every statement about import requirements and the list of their import pathogens (attaching
// and detaching those is the attachments' business). Reads need only the main connection;
// writes take the audit trail of the signed-in user and each runs in one write transaction.
// Nothing here shows a message: store errors stay on the connection for the caller.
class ImportRequirements {
 public:
  explicit ImportRequirements(store::Connection& main) : main_(main) {}

  Lookup<ImportRequirement> Find(qint32 id);
  // The record of a crop and a country (the lowest ID, should there be more).
  Lookup<qint32> IdOfPair(qint64 crop_id, const QString& country);
  // The names of the record's import pathogens in name order, however many; an attachment
  // whose pathogen is gone names none. Nothing when they cannot be read.
  std::optional<QStringList> PathogenNames(qint32 id);
  // The same pathogens with their IDs, in the same order.
  std::optional<std::vector<std::pair<qint32, QString>>> Pathogens(qint32 id);
  // The next record's ID: the largest plus one, 1 for an empty table.
  std::optional<qint32> NextId();

  // Adds a record unless the pair of crop and country has one; the texts are trimmed.
  ImportRequirementAddition Add(store::AuditTrail& audit, const ImportRequirementValues& values);
  // Writes a change record and the new value for each column that differs, in table order.
  // A record that is not there fails with "The CropCountry record no longer exists".
  store::UpdateOutcome Update(store::AuditTrail& audit, qint32 id,
                              const ImportRequirementValues& values);
  // Deletes the record with its replacement record, unless import pathogens hang on it.
  ImportRequirementDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
