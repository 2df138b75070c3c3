/*
 * Tests two helpers that guard the files a site writes: SiteFileRole, which names the role a path
 * plays among a site's own files or gives an empty string, and OutputFile, which writes a file for
 * a user. The role test builds a site in a temporary folder with the main store, a link to it, a
 * link to a journal that does not exist and a link to the whole Database folder, then compares the
 * role found for each path. The OutputFile tests follow the order of calls the class needs:
 * construct with the site's folders, a path and a policy for paths that are not regular files,
 * then Open, write to device(), and Commit. They check the error text, what ends up in the file,
 * that the kind of the path is unchanged, that the main store is untouched and that no working
 * file is left in the folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "core/output_file.h"
#include "core/settings.h"
#include "exchange/change_set_export.h"
#include "exchange/exchange_settings.h"
#include "exchange/import_command.h"
#include "store/server_setting.h"
#include "store/store_files.h"

using tolvane::core::Folders;
using tolvane::core::OtherKinds;
using tolvane::core::OutputFile;
using tolvane::core::SiteFileRole;

namespace {

// A program folder whose stores, exchange and backups live in its Database folder.
Folders SiteFolders(const QString& program) {
  // The first two members get the program folder and the last two its Database folder, so "/tmp/s"
  // gives "/tmp/s", "/tmp/s", "/tmp/s/Database", "/tmp/s/Database".
  const QString database = program + QStringLiteral("/Database");
  return {program, program, database, database};
}

// The file-name constants are plain char strings, and fromLatin1 turns each byte into one
// character.
QString Latin(const char* name) { return QString::fromLatin1(name); }

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content rather than stopping the test.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file; the result is true only when the open worked and every
// byte was written.
bool Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TestOutputFile : public QObject {
  Q_OBJECT

 private slots:
  // Each of the site's own files is known by the names the program gives it, also through a
  // link or a linked folder, and also before it exists. "D/" stands for the Database folder.
  void SiteFilesAreKnownWhereverThePathLeads_data() {
    // Each path is relative to the program folder, and an empty role means the path is not one of
    // the site's files.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("role");
    const QString main = QStringLiteral("the main database");
    QTest::newRow("settings") << Latin(tolvane::core::kSettingsFileName) << "the settings file";
    QTest::newRow("exchange settings")
        << Latin(tolvane::exchange::kExchangeSettingsFileName) << "the exchange settings";
    QTest::newRow("server settings")
        << Latin(tolvane::store::kServerSettingsFileName) << "the server settings";
    QTest::newRow("main store") << "D/" + Latin(tolvane::store::kMainFileName) << main;
    // The journal names are literal suffixes on Tolvane.mdb, the store file the test body creates.
    QTest::newRow("its shared memory") << "D/Tolvane.mdb-shm"
                                       << "a journal of the main database";
    QTest::newRow("its rollback journal") << "D/Tolvane.mdb-journal"
                                          << "a journal of the main database";
    QTest::newRow("backup") << "D/" + Latin(tolvane::core::kImportBackupFileName)
                            << "the backup of the main database";
    // A ".part" name being made has the same role as the finished file.
    QTest::newRow("backup being made") << "D/ZEB_Backup.mdb.part"
                                       << "the backup of the main database";
    QTest::newRow("exchange store")
        << "D/" + Latin(tolvane::store::kExchangeFileName) << "the exchange database";
    QTest::newRow("archive") << "D/" + Latin(tolvane::exchange::kArchiveFileName)
                             << "the exchange archive";
    QTest::newRow("archive being packed") << "D/ZEB_Import.7z.part"
                                          << "the exchange archive";
    // These rows are named after the constants themselves.
    for (const char* name :
         {tolvane::exchange::kWorkFileName, tolvane::exchange::kCompactedFileName}) {
      QTest::newRow(name) << "D/" + Latin(name) << "a working copy of the exchange database";
    }
    for (const char* name :
         {tolvane::exchange::kNewArchiveFileName, tolvane::exchange::kKeptArchiveFileName}) {
      QTest::newRow(name) << "D/" + Latin(name) << "a working copy of the exchange archive";
    }
    // The "." and ".." steps lead back to the store, so the path has to be resolved before it is
    // matched.
    QTest::newRow("a way round") << "D/../D/./Tolvane.mdb" << main;
    // The link's own name looks like a report; only its target makes it the store.
    QTest::newRow("link to the store") << "store.csv" << main;
    // The link's target does not exist, so the role has to come from the target's name alone.
    QTest::newRow("link to a missing journal") << "journal.csv"
                                               << "a journal of the main database";
    QTest::newRow("linked folder") << "linked/Tolvane.mdb" << main;
    QTest::newRow("linked folder, missing journal") << "linked/Tolvane.mdb-wal"
                                                    << "a journal of the main database";
    // This file is never created and leads nowhere known, so it has no role.
    QTest::newRow("a report") << "report.csv" << QString();
    // A name that only begins with the store's name is not matched.
    QTest::newRow("a name beginning like a store") << "D/Tolvane.mdb.csv" << QString();
    // The match is case-sensitive: "tolvane.mdb" is not the store.
    QTest::newRow("another letter case") << "D/tolvane.mdb" << QString();
  }
  void SiteFilesAreKnownWhereverThePathLeads() {
    QFETCH(QString, path);
    QFETCH(QString, role);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("site"));
    const QString database = program + QStringLiteral("/Database");
    QVERIFY(QDir().mkpath(database));
    // Only the main store is made; no journal exists, so journal.csv is a dangling link.
    QVERIFY(Put(database + QStringLiteral("/Tolvane.mdb"), "store"));
    // QFile::link(target, link) makes a symbolic link at the second path that points to the first.
    QVERIFY(QFile::link(database + QStringLiteral("/Tolvane.mdb"),
                        program + QStringLiteral("/store.csv")));
    QVERIFY(QFile::link(database + QStringLiteral("/Tolvane.mdb-journal"),
                        program + QStringLiteral("/journal.csv")));
    QVERIFY(QFile::link(database, program + QStringLiteral("/linked")));
    // Every "D/" is replaced, so "D/../D/./Tolvane.mdb" becomes
    // "Database/../Database/./Tolvane.mdb".
    path.replace(QStringLiteral("D/"), QStringLiteral("Database/"));
    // The path is made absolute under the program folder before it is matched.
    QCOMPARE(SiteFileRole(SiteFolders(program), QDir(program).filePath(path)), role);
  }

  // What a file written for a user does with each kind of existing path.
  void OutputFileRefusesOrWritesByKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("other_kinds");
    QTest::addColumn<QString>("message");  // %1: the path; empty when it is written
    // The policies go through an int column and are cast back when the file is built.
    const int refuse = int(OtherKinds::kRefuse);
    const int unless_forced = int(OtherKinds::kRefuseUnlessForced);
    const int write_into = int(OtherKinds::kWriteInto);
    const QString folder = QStringLiteral(
        "%1 is a folder, not a regular file; choose another file. Nothing was written.");
    // Under kRefuse a new or regular file is still written; the policy only covers other kinds of
    // path.
    QTest::newRow("new file") << "new" << refuse << QString();
    QTest::newRow("regular file") << "regular" << refuse << QString();
    QTest::newRow("folder") << "folder" << refuse << folder;
    // A folder is refused even under kWriteInto.
    QTest::newRow("folder, write into") << "folder" << write_into << folder;
    QTest::newRow("device") << "device" << refuse
                            << QStringLiteral(
                                   "%1 is a character device, not a regular file; "
                                   "choose another file. Nothing was written.");
    QTest::newRow("device, unless forced")
        << "device" << unless_forced
        << QStringLiteral(
               "%1 is a character device, not a regular file; give --force to write "
               "into it. Nothing was written.");
    // Under kWriteInto the device is opened and written.
    QTest::newRow("device, write into") << "device" << write_into << QString();
    // The site's own files are refused under every policy, kWriteInto included.
    QTest::newRow("site's own file")
        << "own" << write_into
        << QStringLiteral(
               "%1 is one of this site's own files (the main database); choose "
               "another file. Nothing was written.");
  }
  void OutputFileRefusesOrWritesByKind() {
    QFETCH(QString, kind);
    QFETCH(int, other_kinds);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Folders folders = SiteFolders(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Database")));
    QVERIFY(Put(folders.MainDatabaseFile(), "store"));
    QString path = dir.filePath(QStringLiteral("out.csv"));
    // The earlier content is longer than "new", so reading back exactly "new" shows that the file
    // was replaced whole and not overwritten from its start.
    if (kind == u"regular") QVERIFY(Put(path, "an earlier, longer file"));
    if (kind == u"folder") QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.csv")));
    // /dev/null is a character device on Unix-like systems.
    if (kind == u"device") path = QStringLiteral("/dev/null");
    if (kind == u"own") path = folders.MainDatabaseFile();
    std::error_code error;
    // The kind of the path is noted before opening so it can be compared afterwards; the
    // error_code overload reports failure instead of throwing, and a path that does not exist yet
    // gives not_found.
    const auto type = std::filesystem::status(QFile::encodeName(path).toStdString(), error).type();

    OutputFile file(folders, path, static_cast<OtherKinds>(other_kinds));
    const bool opened = file.Open();
    // The expected text has the path filled in for %1; a written file must leave error() empty.
    QCOMPARE(file.error(), message.isEmpty() ? QString() : message.arg(path));
    QCOMPARE(opened, message.isEmpty());
    if (opened) {
      QCOMPARE(file.device().write("new"), qint64(3));
      QVERIFY(file.Commit());
      // /dev/null reads back empty, so its content is not checked.
      if (kind != u"device") QCOMPARE(Read(path), QByteArray("new"));
    }
    if (kind != u"new") {
      // The path keeps its kind: a folder is not replaced by a file, and the device stays a
      // device.
      QCOMPARE(std::filesystem::status(QFile::encodeName(path).toStdString(), error).type(), type);
    }
    QCOMPARE(Read(folders.MainDatabaseFile()), QByteArray("store"));
    // No working file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             kind == u"new" || kind == u"regular" ? QStringList{"out.csv"} : QStringList{});
  }

  // Content that is never committed leaves an earlier file as it was.
  void AnUncommittedFileLeavesTheEarlierOne() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(Put(path, "earlier"));
    {
      // Built with no policy argument, so the default policy applies.
      OutputFile file(SiteFolders(dir.path()), path);
      QVERIFY(file.Open());
      // The block closes without Commit, so the file is destroyed holding content that was never
      // committed.
      QCOMPARE(file.device().write("half"), qint64(4));
    }
    QCOMPARE(Read(path), QByteArray("earlier"));
    // Only the earlier file remains; the uncommitted content left no working file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});
  }
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_output_file.moc"
