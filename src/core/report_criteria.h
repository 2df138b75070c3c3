#pragma once

#include <QString>

namespace tolvane::core {

// What the last Run Report asked for: the list type ("CropList", ...) and the four Fixed
// texts as they stood in their boxes. Kept for the whole run, so the launch window and the
// report grid agree on them.
struct ReportCriteria {
  QString list_type;
  QString fixed_crop;
  QString fixed_region;
  QString fixed_country;
  // Collected with the others; no list narrows by it.
  QString fixed_pathogen;
};

}  // namespace tolvane::core
