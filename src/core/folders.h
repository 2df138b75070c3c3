#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace tolvane::core {

// The folders a session works with.
struct Folders {
  QString program;        // the program's own files: ZEB.INI, FLAG.ZIP, the exchange store
  QString data;           // local reference files; the "Global Path"
  QString main_database;  // folder of Tolvane.mdb
  QString exchange;       // folder of ZEB_Import.mdb

  QString MainDatabaseFile() const;
  QString ExchangeDatabaseFile() const;
  QString SettingsFile() const;
};

// $TOLVANE_HOME when set, otherwise the user's data folder (~/.local/share/tolvane). Never
// the build tree, so a rebuild or a fresh clone cannot wipe a site's database.
QString ProgramFolder();

// The start-up path rules: the data folder from the setting (else the program folder); the
// main database folder from data source ZEB when its file is a Tolvane.mdb (else the data
// folder's Database folder); the exchange folder from data source ZEB_Import when its file
// is a ZEB_Import.mdb (else the program folder's Database folder).
Folders SettleFolders(const QString& program_folder, const QString& data_setting);

// Creates the folders that are missing. Returns one message per folder that cannot be
// created or written to, naming it.
QStringList PrepareFolders(const Folders& folders);

// The import's own files: its backup beside the main database, the name the backup is made
// under until it is complete, and the name under which a received change set is checked
// beside ZEB_Import.mdb before it takes that name.
inline constexpr char kImportBackupFileName[] = "ZEB_Backup.mdb";
inline constexpr char kImportBackupWorkingFileName[] = "ZEB_Backup.mdb.part";
inline constexpr char kUnpackedExchangeFileName[] = "ZEB_Import.mdb.unpacked";

inline constexpr char kImportLockFileName[] = "ZEB_Import.lock";

// Held by an import of this program folder from its start to its end, so that a second
// program neither imports at the same time nor takes the first one's working files for
// leftovers. Null when another program that is still running holds it. A lock left by a
// program that was killed is taken over; one held for long is not (an import may take long).
std::unique_ptr<QLockFile> LockImport(const Folders& folders);

// Removes what an import that was killed leaves of its working files (and their journals),
// unless an import is running now. Returns one message per leftover that cannot be removed,
// naming it.
QStringList RemoveImportLeftovers(const Folders& folders);

// Settles the text editor: a setting naming no existing program is dropped; an empty one
// becomes $VISUAL, $EDITOR or the desktop's opener, the first that is installed.
QString FindTextEditor(const QString& setting);

}  // namespace tolvane::core
