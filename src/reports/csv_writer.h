#pragma once

#include <QIODevice>
#include <QString>

#include "reports/report.h"

namespace tolvane::reports {

// Writes a report as comma-separated values: UTF-8, CR LF after every record, each record
// as wide as the report, a field quoted when it holds a comma, a quote or a line break (its
// quotes doubled). Sub-list rows keep their empty first field. False when writing failed.
bool WriteCsv(const Report& report, QIODevice& device);
// Replaces `path` as a whole: a failure leaves an earlier file as it was. `error` says why.
bool WriteCsvFile(const Report& report, const QString& path, QString* error = nullptr);

}  // namespace tolvane::reports
