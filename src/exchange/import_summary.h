#pragma once

#include <QString>

#include "exchange/import_plan.h"

namespace tolvane::exchange {

// The text shown before an import: how many change records and rows of each table it brings
// (new, updated, and deleted by the most common user or by others), who made most of them and
// when the earliest was made, then every incoming country or user whose name another record
// holds here. It counts what the import will apply; the plan holds all it needs.
QString BuildImportSummary(const ImportPlan& plan);

}  // namespace tolvane::exchange
