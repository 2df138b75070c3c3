#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "records/lookup.h"
#include "store/clock.h"
#include "store/record_writer.h"

namespace tolvane::store {
class AuditTrail;
class Connection;
}  // namespace tolvane::store

namespace tolvane::records {

// A sheet's title and importance are kept to these lengths.
inline constexpr qsizetype kSheetTitleLimit = 50;
inline constexpr qsizetype kSheetImportanceLimit = 20;

// The nine free texts of a sheet, in the order of the table: Description, Significance,
// Symptoms, BiologyTransmission, Detection_or_Indexing, Treatment, ParticleMorphology, Cause,
// GeographicalDistribution.
inline constexpr std::size_t kSheetTextCount = 9;
using SheetTexts = std::array<QString, kSheetTextCount>;
const std::array<QString, kSheetTextCount>& SheetTextColumns();

// What a sheet holds apart from its key and stamps; texts trimmed.
struct SheetValues {
  qint32 pathogen_id = 0;
  qint32 crop_id = 0;
  QString title;
  QString importance;
  SheetTexts texts;
};

// One row of PathogenCrop: the data sheet of one pathogen on one crop. Texts trimmed, empty
// when null.
struct PathogenCrop {
  qint32 id = 0;
  QString guid;
  SheetValues values;
  QString added_user;
  qint32 added_date = 0;
  qint32 added_time = 0;
  QString changed_user;
  qint32 changed_date = 0;
  qint32 changed_time = 0;
};

// The title an add gives a sheet without one: pathogen " for " crop, when that fits.
QString DefaultSheetTitle(const QString& pathogen, const QString& crop);

struct PathogenCropAddition {
  enum class Result { kAdded, kNoPathogen, kNoCrop, kTwin, kFailed };
  Result result = Result::kFailed;
  // The IDs of the names, as far as they were found: they replace those typed by hand.
  std::optional<qint32> pathogen_id;
  std::optional<qint32> crop_id;
  qint32 id = 0;  // the new sheet's ID
};

struct PathogenCropDeletion {
  enum class Result { kDeleted, kNotFound, kReferencesAttached, kFailed };
  Result result = Result::kFailed;
  // The names of the sheet's pathogen and crop (empty when gone), for the messages.
  QString pathogen;
  QString crop;
  // The IDs of the references still attached, in order, when they keep the sheet.
  QStringList attached;
};

// What an update of a sheet did. `twin`, when set, is the sheet that already holds the
// pathogen and crop the update would have given this one: nothing was written.
struct PathogenCropUpdate : store::UpdateOutcome {
  std::optional<qint32> twin;
};

// Every statement about pathogen-crop sheets (table PathogenCrop).
class PathogenCrops {
 public:
  explicit PathogenCrops(store::Connection& main) : main_(main) {}

  Lookup<PathogenCrop> Find(qint32 id);
  // The sheet of a pathogen and a crop; the lowest ID when the store holds several.
  Lookup<qint32> IdOfPair(qint32 pathogen_id, qint32 crop_id);

  // Adds the sheet of the pathogen and crop of these names (their IDs replace those in
  // `values`), unless one exists for the pair: name lookups, twin test, number and insert in
  // one write transaction. An empty title becomes DefaultSheetTitle.
  PathogenCropAddition Add(store::AuditTrail& audit, const QString& pathogen, const QString& crop,
                           SheetValues values);
  // A change record and an update per column that differs, in the order Title, PathogenID,
  // CropID, Description, Importance, then the other free texts. A new pathogen or crop must
  // exist, and no other sheet may hold the new pair: one sheet per pathogen and crop. All or
  // nothing.
  PathogenCropUpdate Update(store::AuditTrail& audit, qint32 id, const SheetValues& values);
  // Deletes the sheet with its replacement record, unless references are still attached.
  PathogenCropDeletion Delete(store::AuditTrail& audit, qint32 id);

 private:
  store::Connection& main_;
};

}  // namespace tolvane::records
