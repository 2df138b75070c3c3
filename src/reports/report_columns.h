#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace tolvane::core {
struct Settings;
}

namespace tolvane::reports {

// How a column's cell text comes from the row.
enum class ValueKind {
  kText,      // the field trimmed, empty when null
  kNumber,    // an ID in decimal
  kStamp,     // "user, yyyy-mm-dd hh:mm:ss" from the three stamp columns
  kCropName,  // the cached name of the crop whose ID the field holds
};

// One column a list can show.
struct ColumnSpec {
  const char* header;
  // The qualified column, as the table list names it; for a stamp the prefix of its three
  // columns ("Crop.AddedBy").
  QString field;
  // The Show key that switches it on; nullptr for a column every report of the list has.
  const char* show_key;
  int width;  // twips
  ValueKind kind;
};

// The columns of each list and sub-list, in the order they are shown.
const std::vector<ColumnSpec>& ImportRequirementColumns();
const std::vector<ColumnSpec>& PathogenColumns();
const std::vector<ColumnSpec>& CountryColumns();
const std::vector<ColumnSpec>& ReferenceColumns();
const std::vector<ColumnSpec>& CropColumns();
const std::vector<ColumnSpec>& PathogenCropColumns();
const std::vector<ColumnSpec>& CropSynonymColumns();
const std::vector<ColumnSpec>& PathogenSynonymColumns();

// The columns a report shows: the always-shown ones and those whose Show key is on.
std::vector<const ColumnSpec*> VisibleColumns(const std::vector<ColumnSpec>& columns,
                                              const core::Settings& settings);

// The text colours of the sub-lists.
inline QColor CropSynonymColour() { return QColor(0, 255, 0); }
inline QColor ReferenceColour() { return QColor(0, 255, 255); }
inline QColor PathogenSynonymColour() { return QColor(255, 0, 255); }
inline QColor ImportPathogenColour() { return QColor(0, 0, 255); }

}  // namespace tolvane::reports
