#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/report_criteria.h"
#include "core/session.h"
#include "reports/report.h"

namespace tolvane::reports {

// The share of main rows written, as the progress bar shows it: rounded to a whole number
// with halves going to the even neighbour, and never above 100. 0 when there is no total.
int ProgressPercent(qint64 done, qint64 total);

// The ID of the crop a Fixed Crop text names: the first cached crop whose name equals the
// trimmed text exactly; 0 when none does. Nothing when the text is empty (no criterion).
std::optional<qint64> FixedCropId(core::Session& session, const QString& fixed_crop);

// Builds one report from the main store: the list type's rows with the columns the Show
// flags allow and, under each row, the sub-lists the flags ask for. Values are bound, never
// pasted into the statements. Sub-lists are read with one statement per kind of sub-list,
// not one per row.
class ReportBuilder {
 public:
  // Called with the new percentage whenever it changes while the main rows are written.
  using Progress = std::function<void(int percent)>;

  explicit ReportBuilder(core::Session& session) : session_(session) {}

  // Clears `report` and writes the whole list into it. A failing statement stops the list
  // (the rows so far stay) and its store error text is shown once; a failing sub-list is
  // shown and left out, and the main list goes on. Returns false when anything failed.
  bool Build(ListType type, const core::ReportCriteria& criteria, Report& report,
             const Progress& progress = {});

 private:
  core::Session& session_;
};

}  // namespace tolvane::reports
