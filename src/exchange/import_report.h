#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace tolvane::exchange {

// What an import did (or, in a preview, would do), table by table and field by field, and
// every incoming item it left out, with the reason.
struct ImportReport {
  struct Counts {
    qint64 added = 0;
    qint64 fields = 0;  // field values taken over from the other site
    qint64 deleted = 0;
  };
  std::map<QString, Counts> counts;  // by table
  qint64 change_records = 0;         // change records that joined this site's audit trail
  QStringList field_changes;
  QStringList twins;  // records merged into their twin, with the values that gave way
  QStringList not_applied;

  // The report as the window shows it and ImportReport.txt holds it, under `heading`.
  QString Text(const QString& heading) const;
};

// A value as the report shows it: on one line, long texts cut short.
QString ShownValue(const QString& value);
// How the report names a record: its table and name, or its GUID when it has no name.
QString RecordName(const QString& table, const QString& label, const QString& guid);

}  // namespace tolvane::exchange
