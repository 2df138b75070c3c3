#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane::exchange {

// A text editor this program started on a file and may end again. The editor is started on
// its own, so that it stays open when the program ends; it is ended only while it is still the
// very process that was started (its start time is kept beside its process ID), so a process
// that happens to get the same ID later is never touched.
class EditorProcess {
 public:
  // Starts `editor` on `file`; false when it cannot be started (`error` says why).
  bool Start(const QString& editor, const QString& file, QString& error);
  // Asks the editor started last to end and waits until it has gone (ending it outright
  // when it does not within a few seconds). Nothing happens when the user has closed it.
  void End();
  qint64 pid() const { return pid_; }

 private:
  qint64 pid_ = 0;
  QByteArray start_time_;
};

}  // namespace tolvane::exchange
