#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tolvane::core {

// What one commit changed in one table: the rows by GUID and the columns written. IDs are
// left out on purpose: an import may renumber them, a GUID names the same record everywhere.
struct Announcement {
  QString table;
  QStringList guids;
  QStringList columns;  // empty: any column may have changed
  // Every row of the table may have changed, moved to another ID or gone (an import).
  bool whole_table = false;

  bool Names(const QString& guid) const;
};

// Every editable table, each as possibly changed throughout: what an import says, since it
// may renumber, merge and delete rows of any table.
QList<Announcement> EverythingChanged();

// Where the record layer's writers say what they committed and the windows hear it. One
// announcement carries everything one commit changed, so a listener refreshes once.
class Announcer : public QObject {
  Q_OBJECT

 public:
  void Announce(const QList<Announcement>& changes) { emit Announced(changes); }

 signals:
  void Announced(const QList<tolvane::core::Announcement>& changes);
};

}  // namespace tolvane::core
