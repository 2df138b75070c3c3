/*
 * Turns a report into CSV text one grid row at a time, quoting fields where needed, and writes
 * each finished line to the device as UTF-8. WriteCsvFile wraps this in the output file's open,
 * write and commit steps, and stops before committing when any step fails.
 */
#include "reports/csv_writer.h"

namespace tolvane::reports {
namespace {

void AppendField(QString& line, const QString& field) {
  // A field such as a,"b" needs quoting; it is written as "a,""b""" with its own quote doubled,
  // while a plain field is copied as it is.
  const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                     field.contains(u'\r');
  if (!quote) {
    line += field;
    return;
  }
  line += u'"';
  line += QString(field).replace(u'"', QStringLiteral("\"\""));
  line += u'"';
}

}  // namespace

bool WriteCsv(const Report& report, QIODevice& device) {
  QString line;
  for (qsizetype r = 0; r < report.RowCount(); ++r) {
    line.clear();
    for (int c = 0; c < report.column_count; ++c) {
      if (c > 0) line += u',';
      AppendField(line, report.Text(r, c));
    }
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    // A short write counts as a failure, so the caller never commits a file that lost part of a
    // line.
    if (device.write(bytes) != bytes.size()) return false;
  }
  return true;
}

bool WriteCsvFile(const Report& report, core::OutputFile& file, QString* error) {
  if (!file.Open()) {
    if (error) *error = file.error();
    return false;
  }
  if (!WriteCsv(report, file.device())) {
    if (error) *error = file.WriteError();
    return false;
  }
  if (!file.Commit()) {
    if (error) *error = file.error();
    return false;
  }
  return true;
}

}  // namespace tolvane::reports
