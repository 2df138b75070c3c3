/*
 * Looks up a unixODBC data source definition by reading odbc.ini files as plain INI text: the
 * user's file first, then the system's. The first file holding a section of that name decides, and
 * the path comes from that section's Database key, or DBQ when Database is absent or empty.
 */
#include "store/data_sources.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace tolvane::store {
namespace {

QStringList DefinitionFiles() {
  QStringList files;
  const QString user = qEnvironmentVariable("ODBCINI");
  // ODBCINI names the file itself, while ODBCSYSINI names a directory that holds odbc.ini.
  files << (user.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : user);
  const QString system = qEnvironmentVariable("ODBCSYSINI");
  files << (system.isEmpty() ? QStringLiteral("/etc/odbc.ini")
                             : system + QStringLiteral("/odbc.ini"));
  return files;
}

std::optional<DataSource> FindIn(const QString& file_name, const QString& name) {
  QFile file(file_name);
  // A missing or unreadable file counts as not defining the name, so the search moves on to the
  // next file.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  std::optional<DataSource> found;
  QString database, dbq;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // The next section header ends the matching section; a later section with the same name is
      // never read.
      if (found) break;
      if (line.mid(1, line.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
        // The name is kept as the caller spelled it, not as the file spells it.
        found = DataSource{name, {}};
      }
      continue;
    }
    if (!found) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    // A key repeated within the section keeps its last value.
    if (key.compare(u"Database", Qt::CaseInsensitive) == 0) database = value;
    if (key.compare(u"DBQ", Qt::CaseInsensitive) == 0) dbq = value;
  }
  // Database wins over DBQ: with Database empty and DBQ=/data/zeb, the path is /data/zeb.
  if (found) found->database_path = database.isEmpty() ? dbq : database;
  return found;
}

}  // namespace

std::optional<DataSource> FindDataSource(const QString& name) {
  for (const QString& file : DefinitionFiles()) {
    // A user definition hides a system one even when its path is empty.
    if (auto found = FindIn(file, name)) return found;
  }
  return std::nullopt;
}

}  // namespace tolvane::store
