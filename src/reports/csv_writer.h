#pragma once

#include <QIODevice>
#include <QString>

#include "core/output_file.h"
#include "reports/report.h"

namespace tolvane::reports {

// Writes a report as comma-separated values: UTF-8, CR LF after every record, each record
// as wide as the report, a field quoted when it holds a comma, a quote or a line break (its
// quotes doubled). Sub-list rows keep their empty first field. False when writing failed.
bool WriteCsv(const Report& report, QIODevice& device);
// Writes the report into `file` as its whole content: a failure leaves an earlier file as it
// was. `error` says why nothing was written.
bool WriteCsvFile(const Report& report, core::OutputFile& file, QString* error = nullptr);

}  // namespace tolvane::reports
