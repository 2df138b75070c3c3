#include "core/driver_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QString>
#include <cstdio>

#include "core/folders.h"

namespace tolvane::core {
namespace {

QtMessageHandler earlier = nullptr;
// When the log outgrows this, it starts again, its previous content kept as Tolvane.log.old.
constexpr qint64 kLogLimit = 1 << 20;

bool FromDriver(const QMessageLogContext& context, const QString& text) {
  if (context.category != nullptr && qstrncmp(context.category, "qt.sql", 6) == 0) return true;
  for (const char* prefix : {"QPSQL", "QSQLITE", "QSQLite", "QODBC", "QSql"}) {
    if (text.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg || !FromDriver(context, text)) {
    if (earlier != nullptr) {
      earlier(type, context, text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
    return;
  }
  static QMutex writing;
  const QMutexLocker locked(&writing);
  const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("Tolvane.log"));
  if (QFileInfo(path).size() > kLogLimit) {
    QFile::remove(path + QStringLiteral(".old"));
    QFile::rename(path, path + QStringLiteral(".old"));
  }
  QFile log(path);
  // A program folder that cannot be written to keeps no log; the warning is dropped then.
  if (log.open(QIODevice::Append | QIODevice::Text)) {
    log.write((QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text + u'\n').toUtf8());
  }
}

}  // namespace

void SendDriverWarningsToLog() {
  QtMessageHandler previous = qInstallMessageHandler(Handle);
  if (previous != Handle) earlier = previous;
}

}  // namespace tolvane::core
