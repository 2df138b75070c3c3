#include "exchange/windows/editor_process.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace tolvane::exchange {
namespace {

// The start time of a process (the 22nd field of its stat line), empty when it has gone or
// has ended and waits only to be reaped.
QByteArray StartTime(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = stat.readAll();
  // The command name in brackets may hold blanks; the fields after it do not.
  const qsizetype end_of_name = line.lastIndexOf(')');
  if (end_of_name < 0) return {};
  const QList<QByteArray> fields = line.mid(end_of_name + 2).split(' ');
  if (fields.size() <= 19 || fields[0] == "Z") return {};
  return fields[19];
}

bool Alive(qint64 pid, const QByteArray& start_time) {
  return !start_time.isEmpty() && StartTime(pid) == start_time;
}

}  // namespace

bool EditorProcess::Start(const QString& editor, const QString& file, QString& error) {
  pid_ = 0;
  start_time_.clear();
  if (editor.isEmpty()) {
    error = QStringLiteral("No text editor is set, and none was found.");
    return false;
  }
  qint64 pid = 0;
  if (!QProcess::startDetached(editor, {file}, {}, &pid)) {
    error = QStringLiteral("The text editor %1 could not be started.").arg(editor);
    return false;
  }
  pid_ = pid;
  start_time_ = StartTime(pid);
  return true;
}

void EditorProcess::End() {
  const qint64 pid = pid_;
  const QByteArray start_time = start_time_;
  pid_ = 0;
  start_time_.clear();
  if (!Alive(pid, start_time)) return;
  ::kill(pid_t(pid), SIGTERM);
  QDeadlineTimer deadline(3000);
  while (Alive(pid, start_time) && !deadline.hasExpired()) QThread::msleep(10);
  if (!Alive(pid, start_time)) return;
  ::kill(pid_t(pid), SIGKILL);
  QDeadlineTimer last(2000);
  while (Alive(pid, start_time) && !last.hasExpired()) QThread::msleep(10);
}

}  // namespace tolvane::exchange
