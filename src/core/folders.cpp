/*
 * Works out where the program's files live and keeps those folders usable. ProgramFolder gives the
 * root, from TOLVANE_HOME or from the user's data location. SettleFolders derives the data, main
 * database and exchange folders from that root, taking a database folder from its data source when
 * that source's file has the expected name. PrepareFolders creates the folders. LockImport and
 * RemoveImportLeftovers use the main database folder for the import lock and the backup files.
 * FindTextEditor stands apart: it checks an editor setting and falls back to the environment's
 * editors.
 */
#include "core/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/settings.h"
#include "store/data_sources.h"
#include "store/store_files.h"

namespace tolvane::core {
namespace {

// The folder of the data source's file when that file has the expected name.
QString DataSourceFolder(const QString& data_source, const QString& file_name) {
  const auto source = store::FindDataSource(data_source);
  // A source whose file has another name is ignored, so the caller uses its default folder; the
  // name is compared without regard to case.
  if (!source || !source->database_path.endsWith(file_name, Qt::CaseInsensitive)) return {};
  return QDir::cleanPath(QFileInfo(source->database_path).absolutePath());
}

// A program given by path, or by a name found on PATH (a value may carry arguments).
bool ProgramExists(const QString& command) {
  // Only the first word counts, so "edit -w" checks "edit".
  const QString program = QDir::fromNativeSeparators(command.trimmed()).section(u' ', 0, 0);
  if (program.isEmpty()) return false;
  // A value with a slash is a path and must itself be executable; a bare name is looked up on
  // PATH.
  if (program.contains(u'/')) return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

QString Folders::MainDatabaseFile() const {
  return QDir(main_database).filePath(QString::fromLatin1(store::kMainFileName));
}

QString Folders::ExchangeDatabaseFile() const {
  return QDir(exchange).filePath(QString::fromLatin1(store::kExchangeFileName));
}

QString Folders::SettingsFile() const {
  return QDir(program).filePath(QString::fromLatin1(kSettingsFileName));
}

QString ProgramFolder() {
  const QString home = qEnvironmentVariable("TOLVANE_HOME");
  if (!home.isEmpty()) return QDir::cleanPath(QDir(home).absolutePath());
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         "/tolvane");
}

Folders SettleFolders(const QString& program_folder, const QString& data_setting) {
  Folders folders;
  folders.program = QDir::cleanPath(program_folder);
  // A relative data setting is taken from the program folder, so "Data" under /home/u/tolvane
  // gives /home/u/tolvane/Data; an absolute setting stays as given.
  folders.data = data_setting.trimmed().isEmpty()
                     ? folders.program
                     : QDir::cleanPath(QDir(folders.program).absoluteFilePath(data_setting));
  folders.main_database = DataSourceFolder(QString::fromLatin1(store::kMainDataSource),
                                           QString::fromLatin1(store::kMainFileName));
  // The fallbacks differ: the main database goes under the data folder, while the exchange goes
  // under the program folder below.
  if (folders.main_database.isEmpty()) folders.main_database = folders.data + "/Database";
  folders.exchange = DataSourceFolder(QString::fromLatin1(store::kExchangeDataSource),
                                      QString::fromLatin1(store::kExchangeFileName));
  if (folders.exchange.isEmpty()) folders.exchange = folders.program + "/Database";
  return folders;
}

QStringList PrepareFolders(const Folders& folders) {
  QStringList problems;
  for (const QString& folder :
       {folders.program, folders.data, folders.main_database, folders.exchange}) {
    if (!QDir().mkpath(folder)) {
      problems << QStringLiteral("The folder %1 cannot be created").arg(folder);
    } else if (!QFileInfo(folder).isWritable()) {
      problems << QStringLiteral("The folder %1 cannot be written to").arg(folder);
    }
  }
  // When folders coincide, as when the data folder is the program folder, the same problem is
  // listed only once.
  problems.removeDuplicates();
  return problems;
}

std::unique_ptr<QLockFile> LockImport(const Folders& folders) {
  auto lock = std::make_unique<QLockFile>(
      QDir(folders.main_database).filePath(QString::fromLatin1(kImportLockFileName)));
  // A stale time of 0 means a lock is never taken as stale, and tryLock(0) does not wait, so a
  // held lock gives nullptr at once.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

QStringList RemoveImportLeftovers(const Folders& folders) {
  const auto importing = LockImport(folders);
  // When another process holds the import lock its files may be in use, so nothing is removed;
  // this lock is held until the function returns.
  if (!importing) return {};
  const QDir backups(folders.main_database);
  const QDir exchange(QFileInfo(folders.ExchangeDatabaseFile()).absolutePath());
  const QString backup = QString::fromLatin1(kImportBackupWorkingFileName);
  const QString unpacked = QString::fromLatin1(kUnpackedExchangeFileName);
  QStringList leftovers;
  for (const QString& suffix :
       {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    // Each working file is listed together with the journal, WAL and shared-memory files that may
    // lie beside it.
    leftovers << backups.filePath(backup + suffix) << exchange.filePath(unpacked + suffix);
  }
  // A member cut short while it was being written lies under a temporary name beside it.
  for (const QString& name :
       exchange.entryList({unpacked + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
    leftovers << exchange.filePath(name);
  }
  QStringList problems;
  for (const QString& file : leftovers) {
    const QFileInfo info(file);
    // A dangling symbolic link does not exist for QFileInfo, yet it is still removed.
    if (!info.exists() && !info.isSymLink()) continue;
    if (!QFile::remove(file)) {
      problems << QStringLiteral(
                      "%1 is left from an import that was cut short and cannot be "
                      "removed; remove it by hand")
                      .arg(file);
    }
  }
  return problems;
}

QString FindTextEditor(const QString& setting) {
  QString editor = setting;
  // "Notepad" is kept as given without a check, while any other setting must name an existing
  // program.
  if (editor != u"Notepad" && !ProgramExists(editor)) editor.clear();
  if (!editor.isEmpty()) return editor;
  // These are tried in order: $VISUAL, then $EDITOR, then xdg-open. An unset variable is empty and
  // fails ProgramExists.
  for (const QString& candidate : {qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"),
                                   QStringLiteral("xdg-open")}) {
    if (ProgramExists(candidate)) return candidate.trimmed();
  }
  return {};
}

}  // namespace tolvane::core
