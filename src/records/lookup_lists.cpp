/*
 * Reads the lookup lists from the main store, one statement per list, each walked to its last row.
 * The ok flag is set from the connection's error list after the loop, so a list cut short by an
 * error keeps the rows it read but reports ok false. The crop, country and pathogen name lists go
 * through ReadNameColumn, which applies the exclusion and can also collect crop IDs. Regions and
 * value lists trim and filter their own values, and references keep a missing description apart
 * from an empty one.
 */
#include "records/lookup_lists.h"

#include <QStringView>
#include <QVariant>

#include "store/columns.h"
#include "store/connection.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// A NULL column becomes a null QString; anything else is converted as stored.
QString TextOf(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// Like TextOf, but a stored empty text stays apart from a missing one: it is never null.
QString PresentTextOf(const QVariant& value) {
  if (value.isNull()) return {};
  QString text = value.toString();
  // A stored empty text can convert to a null QString. Replacing it with a non-null empty string
  // means NULL gives isNull() true and a stored "" gives false.
  if (text.isNull()) text = QString::fromLatin1("");
  return text;
}

// The names of one column, read by position: the lists can hold every crop of a large store,
// so the statements read only the columns a list shows.
// `crops`, when given, receives every crop's ID and name, whatever the exclusion.
Names ReadNameColumn(store::Connection& main, const QString& sql, QStringView column,
                     const QString& exclusion, std::vector<CropNameEntry>* crops = nullptr) {
  Names names;
  store::Query query(main, sql);
  if (!query.Exec()) return names;
  const int name_index = query.ColumnIndex(column);
  // -1 is used only when no crops vector was passed, and id_index is never read in that case.
  const int id_index = crops ? query.ColumnIndex(col::kCropId) : -1;
  while (query.Next()) {
    QString name = TextOf(query.ValueAt(name_index));
    if (crops) {
      const QVariant id = query.ValueAt(id_index);
      // The crop is recorded before the exclusion test, so an excluded crop still reaches the
      // cache. A NULL ID becomes 0.
      crops->emplace_back(id.isNull() ? 0 : id.toLongLong(), name);
    }
    // Only the comparison uses the trimmed name; the stored name is kept as it is. With exclusion
    // "Maize", a stored " Maize " is left out; with the default empty exclusion, a name of only
    // spaces is left out.
    if (QStringView(name).trimmed() != exclusion) names.items.push_back(std::move(name));
  }
  names.ok = main.Errors().empty();
  return names;
}

}  // namespace

CropNames ReadCropNamesAndIds(store::Connection& main, const QString& exclusion) {
  CropNames crop_names;
  Names names =
      ReadNameColumn(main, QStringLiteral("Select CropID, CropName From Crop Order by CropName"),
                     col::kCropName, exclusion, &crop_names.crops);
  // The items are moved out of the name list, while crops was already filled in place through the
  // pointer.
  crop_names.items = std::move(names.items);
  crop_names.ok = names.ok;
  return crop_names;
}

Names ReadCropNames(store::Connection& main, const QString& exclusion) {
  return ReadNameColumn(main, QStringLiteral("Select CropName From Crop Order by CropName"),
                        col::kCropName, exclusion);
}

Names ReadCountryNames(store::Connection& main, const QString& exclusion) {
  return ReadNameColumn(main, QStringLiteral("Select Country From Country Order by Country"),
                        col::kCountry, exclusion);
}

Names ReadPathogenNames(store::Connection& main, const QString& exclusion) {
  return ReadNameColumn(main, QStringLiteral("Select Pathogen From Pathogen Order by Pathogen"),
                        col::kPathogen, exclusion);
}

Names ReadRegions(store::Connection& main, const QString& exclusion) {
  Names regions;
  store::Query query(main, QStringLiteral("Select Distinct Region From Country Order by Region"));
  if (!query.Exec()) return regions;
  while (query.Next()) {
    // The region is trimmed before the exclusion test, so with the default empty exclusion both
    // NULL and blank regions are dropped.
    QString region = TextOf(query.ValueAt(0)).trimmed();
    if (region != exclusion) regions.items.push_back(std::move(region));
  }
  regions.ok = main.Errors().empty();
  return regions;
}

Names ReadValues(store::Connection& main, ValueList list) {
  // Fixed statements only: the list picks one of them.
  QString sql;
  switch (list) {
    case ValueList::kCropSynonymTypes:
      sql = QStringLiteral("Select Distinct Type From CropSynonym Order by Type");
      break;
    case ValueList::kPathogenSynonymTypes:
      sql = QStringLiteral("Select Distinct Type From PathogenSynonym Order by Type");
      break;
    case ValueList::kPathogenTypes:
      sql = QStringLiteral("Select Distinct Type From Pathogen Order by Type");
      break;
    case ValueList::kReferenceTypes:
      sql = QStringLiteral("Select Distinct Type From Link Order by Type");
      break;
    case ValueList::kImportances:
      sql = QStringLiteral("Select Distinct Importance From PathogenCrop Order by Importance");
      break;
  }
  Names values;
  store::Query query(main, sql);
  if (!query.Exec()) return values;
  while (query.Next()) {
    QString value = TextOf(query.ValueAt(0)).trimmed();
    // Blank and NULL values are dropped whatever the list, after trimming.
    if (!value.isEmpty()) values.items.push_back(std::move(value));
  }
  values.ok = main.Errors().empty();
  return values;
}

ReferenceRows ReadReferenceRows(store::Connection& main) {
  ReferenceRows references;
  store::Query query(main, QStringLiteral("Select Link, Description From Link Order by Link"));
  if (!query.Exec()) return references;
  const int link_index = query.ColumnIndex(col::kLink);
  const int description_index = query.ColumnIndex(col::kDescription);
  while (query.Next()) {
    references.rows.push_back(
        {TextOf(query.ValueAt(link_index)), PresentTextOf(query.ValueAt(description_index))});
  }
  references.ok = main.Errors().empty();
  return references;
}

}  // namespace tolvane::records
