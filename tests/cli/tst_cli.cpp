/*
 * Tests the command-line tool by running it as a child process through Cli against a fresh
 * temporary site folder in each slot. Each slot first builds its site, either with the tool's init
 * or add-user or with direct SQLite inserts through a named connection that is removed before the
 * tool runs. It then runs one command and compares its exit code, standard output and standard
 * error exactly. Status 0 is expected for success, 1 for a refused or failed operation and 2 for a
 * usage error. Many slots also snapshot the site's stores and settings to prove a refused command
 * left them byte for byte as they were.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "cli_run.h"

using tolvane::test::Cli;
using tolvane::test::Run;

namespace {

// FLAG.ZIP where the build puts it, beside the tool, or what the tool says when it is not
// built yet.
QString BuiltFlagArchive() {
  const QString beside = QFileInfo(QStringLiteral(CLI_PATH)).dir().filePath("FLAG.ZIP");
  return QFileInfo::exists(beside) ? beside : QStringLiteral("not found");
}

// A site with a crop and a requirement, a settings file, and beside them a FIFO, a folder, a
// link to the main store and a link to the Database folder.
void MakeOutputSite(const QString& home) {
  // Adding a user into a folder with no stores is enough to create the Database folder and both
  // stores, so no init runs first.
  QCOMPARE(Cli(home, {"add-user", "Ann", "--organization", "Kew"}).code, 0);
  {
    // The seed connection lives in this block so that db and query are gone before removeDatabase
    // below drops the connection; the inserts run in autocommit, so the tool sees them.
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
    db.setDatabaseName(home + QStringLiteral("/Database/Tolvane.mdb"));
    QVERIFY(db.open());
    QSqlQuery query(db);
    for (const char* sql :
         {"INSERT INTO Crop (CropID, CropGUID, CropName) VALUES (7, 'G7', 'Maize')",
          "INSERT INTO CropCountry (CropCountryID, CropCountryGUID, CropID, Country, NonGMO, "
          "ImportPermitRequired) VALUES (1, 'G1', 7, 'Kenya', 'Yes', 'No')"}) {
      QVERIFY2(query.exec(QString::fromLatin1(sql)), sql);
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("seed"));
  QFile settings(home + QStringLiteral("/ZEB.INI"));
  QVERIFY(settings.open(QIODevice::WriteOnly));
  // The settings file uses CRLF line ends.
  settings.write("[Options]\r\nShowCropID=True\r\n");
  settings.close();
  // The FIFO, the folder and the two links are the non-regular targets the output tests point at;
  // the links let a path reach the main store under another name.
  QVERIFY(::mkfifo(QFile::encodeName(home + QStringLiteral("/pipe")).constData(), 0600) == 0);
  QVERIFY(QDir(home).mkdir(QStringLiteral("folder")));
  QVERIFY(QFile::link(home + QStringLiteral("/Database/Tolvane.mdb"),
                      home + QStringLiteral("/store-link.csv")));
  QVERIFY(QFile::link(home + QStringLiteral("/Database"), home + QStringLiteral("/db-link")));
}

// The bytes of the site's stores and settings.
QByteArray SiteBytes(const QString& home) {
  QByteArray bytes;
  // A missing file makes the whole snapshot empty, which callers reject, so a before-and-after
  // comparison is only made when all three files exist; the '|' separates the files in the joined
  // bytes.
  for (const char* name : {"/Database/Tolvane.mdb", "/Database/ZEB_Import.mdb", "/ZEB.INI"}) {
    QFile file(home + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    bytes += file.readAll() + '|';
  }
  return bytes;
}

std::filesystem::file_type Kind(const QString& path) {
  std::error_code error;
  // symlink_status does not follow a link, so a link to the store reads as symlink; with the
  // error_code overload a missing path yields not_found instead of throwing, which lets an absent
  // journal be compared before and after.
  return std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error).type();
}

}  // namespace

class TestCli : public QObject {
  Q_OBJECT

 private slots:
  void InitCreatesOnceAndPathsNamesTheFiles() {
    QTemporaryDir dir;
    // A subfolder that does not exist yet, so the check below can tell that paths created nothing.
    const QString home = dir.filePath(QStringLiteral("site"));
    const Run paths = Cli(home, {QStringLiteral("paths")});
    QCOMPARE(paths.code, 0);
    QCOMPARE(paths.out, QStringLiteral("Program folder:    %1\n"
                                       "Data folder:       %1\n"
                                       "Main database:     %1/Database/Tolvane.mdb\n"
                                       "Exchange database: %1/Database/ZEB_Import.mdb\n"
                                       "Settings file:     %1/ZEB.INI\n"
                                       "Flag pictures:     %2\n")
                            .arg(home, BuiltFlagArchive()));
    QVERIFY(!QFileInfo::exists(home));  // looking changes nothing

    // init prints one Created line per store and, as the last check shows, writes no settings
    // file.
    const Run first = Cli(home, {QStringLiteral("init")});
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QStringLiteral("Created %1/Database/Tolvane.mdb\n"
                                       "Created %1/Database/ZEB_Import.mdb\n")
                            .arg(home));
    const Run again = Cli(home, {QStringLiteral("init")});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out, QStringLiteral("Both stores exist; nothing was changed.\n"));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/ZEB.INI")));
  }

  void BadStoreAndBadCommandFail() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Database")));
    QFile file(dir.filePath(QStringLiteral("Database/Tolvane.mdb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    // A file of plain text where the main store should be: init fails with status 1 and SQLite's
    // own message.
    const Run bad = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(bad.code, 1);
    QVERIFY2(bad.err.contains(QStringLiteral("is not a database file")), qPrintable(bad.err));

    const Run unknown = Cli(dir.path(), {QStringLiteral("frobnicate")});
    // Status 2 with usage text marks a command the tool does not know, as it marks bad arguments
    // in the tests below.
    QCOMPARE(unknown.code, 2);
    QVERIFY(unknown.err.startsWith(QStringLiteral("Unknown command: frobnicate\nUsage:")));
  }

  void AddUser_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Every row runs against a site that already holds O'Hara; a leading blank and lower case
    // still name that user, and the message quotes the trimmed name as typed.
    QTest::newRow("exists") << QStringList{"add-user", " o'hara", "--organization", "Lab"} << 1
                            << ""
                            << "The user 'o'hara' already exists, you can't add it again\n";
    QTest::newRow("no organization") << QStringList{"add-user", "Bob"} << 1 << ""
                                     << "Please fill out the Organization field\n";
    QTest::newRow("no name") << QStringList{"add-user", "--organization", "Lab"} << 1 << ""
                             << "Please fill out the User field\n";
    // 256 and 101 characters are one past the limits of 255 for a name and 100 for an
    // organization.
    QTest::newRow("name too long")
        << QStringList{"add-user", QString(256, u'n'), "--organization", "Lab"} << 1 << ""
        << "The User field can't hold more than 255 characters\n";
    QTest::newRow("organization too long")
        << QStringList{"add-user", "Bob", "--organization=" + QString(101, u'o')} << 1 << ""
        << "The Organization field can't hold more than 100 characters\n";
    // The option may come before the name in its --organization=value form; the name is stored
    // trimmed, so this row lists as Åse.
    QTest::newRow("added") << QStringList{"add-user", "--organization=Université", "  Åse "} << 0
                           << "Added user Åse\n"
                           << "";
  }
  void AddUser() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    // The organization is given with blanks around it and listed without them at the end, so it is
    // stored trimmed.
    QCOMPARE(Cli(dir.path(), {"add-user", "O'Hara", "--organization", " Kew's "}).code, 0);
    const Run run = Cli(dir.path(), arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.code, code);
    const Run users = Cli(dir.path(), {QStringLiteral("users")});
    QCOMPARE(users.code, 0);
    // The listing is one name and organization per line, separated by a tab; a failed add leaves
    // only the seeded user.
    QCOMPARE(users.out, code == 0 ? QStringLiteral("O'Hara\tKew's\nÅse\tUniversité\n")
                                  : QStringLiteral("O'Hara\tKew's\n"));
  }

  void UsersOfAnEmptyStoreAndBadArguments() {
    QTemporaryDir dir;
    const Run users = Cli(dir.path(), {QStringLiteral("users")});
    QCOMPARE(users.code, 0);
    QCOMPARE(users.out, QString());
    // Each of these is a usage error with status 2, and the listing after them shows that none of
    // them added a user.
    QCOMPARE(Cli(dir.path(), {"users", "extra"}).code, 2);
    QCOMPARE(Cli(dir.path(), {"add-user", "Bob", "Carl", "--organization", "Lab"}).code, 2);
    QCOMPARE(Cli(dir.path(), {"add-user", "Bob", "--organization"}).code, 2);
    QCOMPARE(Cli(dir.path(), {QStringLiteral("users")}).out, QString());
  }

  void ShowPrintsOneRecord_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("first_line");
    // The key is trimmed before it is matched as an ID.
    QTest::newRow("crop by ID") << QStringList{"show", "crop", " 7 "} << 0 << "CropID:         7";
    QTest::newRow("crop by name in another case")
        << QStringList{"show", "crop", "MAIZE"} << 0 << "CropID:         7";
    QTest::newRow("crop by synonym")
        << QStringList{"show", "crop", "Corn"} << 0 << "CropID:         7";
    // No country is inserted: init alone gives the store its country list, looked up here by a
    // three-letter code in lower case.
    QTest::newRow("country by ISO code") << QStringList{"show", "country", "civ"} << 0
                                         << "CountryGUID:    168EBDDD-DB0D-5F99-825A262172E745CA";
    // A key holding a quote and SQL text is matched as plain text and finds no crop.
    QTest::newRow("unknown crop") << QStringList{"show", "crop", "x' OR 1=1 --"} << 1 << "";
    QTest::newRow("unknown kind") << QStringList{"show", "user", "Ann"} << 1 << "";
    QTest::newRow("missing key") << QStringList{"show", "crop"} << 2 << "";
  }
  void ShowPrintsOneRecord() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, first_line);
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).code, 0);
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
      db.setDatabaseName(dir.filePath(QStringLiteral("Database/Tolvane.mdb")));
      QVERIFY(db.open());
      QSqlQuery query(db);
      for (const char* sql :
           {"INSERT INTO Crop (CropID, CropGUID, CropName, AddedByUser, AddedByDate, "
            "AddedByTime) VALUES (7, 'G7', 'Maize', 'Ann', 20100210, 93005)",
            "INSERT INTO CropSynonym (CropSynonymID, CropID, CropSynonym) VALUES (1, 7, 'Corn')",
            "INSERT INTO Link (LinkID, Link) VALUES (3, 'https://example.org/maize')",
            // A publication as the Reference tab stores one: an empty link and its citation.
            "INSERT INTO Link (LinkID, Link, Description) VALUES (4, '', 'Seed health manual')",
            "INSERT INTO CropLink (CropID, LinkID) VALUES (7, 3)",
            "INSERT INTO CropLink (CropID, LinkID) VALUES (7, 4)"}) {
        QVERIFY2(query.exec(QString::fromLatin1(sql)), sql);
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    const Run run = Cli(dir.path(), arguments);
    QCOMPARE(run.code, code);
    // Only the first line is compared; for the failing rows out is empty, so its first section
    // equals the empty first_line.
    QCOMPARE(run.out.section(u'\n', 0, 0), first_line);
    QCOMPARE(run.err.isEmpty(), code == 0);
    if (arguments.value(1) == u"crop" && code == 0) {
      QVERIFY(run.out.contains(QStringLiteral("CropName:       Maize\n")));
      // AddedByDate 20100210 and AddedByTime 93005 print as 2010-02-10 09:30:05: the time is read
      // as HHMMSS with the leading zero of the hour absent.
      QVERIFY(run.out.contains(QStringLiteral("Added By:       Ann, 2010-02-10 09:30:05\n")));
      QVERIFY(run.out.contains(QStringLiteral("Synonyms:       Corn\n")));
      // The citation of the link with no address and the address of the other link are joined by a
      // semicolon on one line.
      QVERIFY(run.out.contains(
          QStringLiteral("References:     Seed health manual; https://example.org/maize\n")));
    }
  }

  void ReportAndEvidenceSheet() {
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {"add-user", "Ann", "--organization", "Kew"}).code, 0);
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
      db.setDatabaseName(dir.filePath(QStringLiteral("Database/Tolvane.mdb")));
      QVERIFY(db.open());
      QSqlQuery query(db);
      for (const char* sql :
           {"INSERT INTO Crop (CropID, CropGUID, CropName) VALUES (7, 'G7', 'Maize')",
            "INSERT INTO CropCountry (CropCountryID, CropCountryGUID, CropID, Country, NonGMO, "
            "ImportPermitRequired) VALUES (1, 'G1', 7, 'Kenya', 'Yes', 'No')"}) {
        QVERIFY2(query.exec(QString::fromLatin1(sql)), sql);
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));

    // The import requirements list with no column ticked: crop and country.
    const Run csv = Cli(dir.path(), {"report", "imports", "--country", "kenya"});
    QCOMPARE(csv.err, QString());
    QCOMPARE(csv.code, 0);
    // The country was given in lower case, yet the row reads Kenya as stored.
    QVERIFY2(csv.out.contains(QStringLiteral("Maize,Kenya")), qPrintable(csv.out));
    // An unknown report and an unknown format are usage errors with status 2.
    QCOMPARE(Cli(dir.path(), {"report", "nothing"}).code, 2);
    QCOMPARE(Cli(dir.path(), {"report", "crops", "--format", "doc"}).code, 2);

    const QString sheet = dir.filePath(QStringLiteral("sheet.pdf"));
    const Run evidence =
        Cli(dir.path(), {"evidence", "--crop", "Maize", "--country", "Kenya", "--output", sheet});
    QVERIFY2(evidence.code == 0, qPrintable(evidence.err));
    QFile pdf(sheet);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Only the PDF signature at the start of the file is checked, not its content.
    QVERIFY(pdf.read(5) == "%PDF-");
    // Rice is not in the store, so no sheet can be made and the tool fails.
    QVERIFY(Cli(dir.path(), {"evidence", "--crop", "Rice", "--country", "Kenya", "--output",
                             dir.filePath(QStringLiteral("none.pdf"))})
                .code != 0);
  }

  // A report or a sheet never takes the place of the site's own files, whatever way the path
  // leads there, nor of a FIFO, a device or a folder: one message, status 1, every store as
  // it was. "OUT" stands for the output, given relative to the program folder.
  void OutputNeverReplacesTheSiteOrOtherKinds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");  // %1: the output as given
    const QString own = QStringLiteral(
        "%1 is one of this site's own files (%2); choose another file. Nothing was written.\n");
    const QStringList csv{"report", "crops", "--output", "OUT"};
    const QStringList pdf{"report", "crops", "--format", "pdf", "--output", "OUT"};
    const QStringList xlsx{"report", "crops", "--format", "xlsx", "--output", "OUT"};
    const QStringList evidence{"evidence", "--crop",   "Maize", "--country",
                               "Kenya",    "--output", "OUT"};
    const QStringList forced = csv + QStringList{"--force"};
    // Filling only %2 leaves %1 in place, to be replaced by the full output path in the test
    // itself.
    const QString main = own.arg(QStringLiteral("%1"), QStringLiteral("the main database"));
    QTest::newRow("main store, CSV") << csv << "Database/Tolvane.mdb" << 1 << main;
    QTest::newRow("main store, PDF") << pdf << "Database/Tolvane.mdb" << 1 << main;
    QTest::newRow("main store, spreadsheet") << xlsx << "Database/Tolvane.mdb" << 1 << main;
    QTest::newRow("main store, evidence") << evidence << "Database/Tolvane.mdb" << 1 << main;
    // --force makes no difference for the site's own files or for a folder; it lets the report go
    // to a device only, as the last row shows.
    QTest::newRow("main store, forced") << forced << "Database/Tolvane.mdb" << 1 << main;
    // The journal's name is refused whether or not such a file exists at the time.
    QTest::newRow("its journal") << csv << "Database/Tolvane.mdb-wal" << 1
                                 << own.arg(QStringLiteral("%1"),
                                            QStringLiteral("a journal of the main database"));
    QTest::newRow("settings") << xlsx << "ZEB.INI" << 1
                              << own.arg(QStringLiteral("%1"), QStringLiteral("the settings file"));
    QTest::newRow("exchange store")
        << pdf << "Database/ZEB_Import.mdb" << 1
        << own.arg(QStringLiteral("%1"), QStringLiteral("the exchange database"));
    QTest::newRow("link to the main store") << csv << "store-link.csv" << 1 << main;
    QTest::newRow("linked Database folder") << evidence << "db-link/Tolvane.mdb" << 1 << main;
    const QString folder = QStringLiteral(
        "%1 is a folder, not a regular file; choose another file. Nothing was written.\n");
    QTest::newRow("folder") << csv << "folder" << 1 << folder;
    QTest::newRow("folder, forced") << forced << "folder" << 1 << folder;
    QTest::newRow("FIFO") << csv << "pipe" << 1
                          << QStringLiteral(
                                 "%1 is a FIFO, not a regular file; give --force to "
                                 "write into it. Nothing was written.\n");
    // An absolute output such as /dev/null stays as given, since QDir::filePath returns an
    // absolute path unchanged.
    QTest::newRow("device") << pdf << "/dev/null" << 1
                            << QStringLiteral(
                                   "%1 is a character device, not a regular file; "
                                   "give --force to write into it. Nothing was "
                                   "written.\n");
    QTest::newRow("device, forced") << forced << "/dev/null" << 0 << QString();
  }
  void OutputNeverReplacesTheSiteOrOtherKinds() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    MakeOutputSite(dir.path());
    const QString path = QDir(dir.path()).filePath(output);
    // The single OUT in the argument list is swapped for the full path.
    arguments.replace(arguments.indexOf(QStringLiteral("OUT")), path);
    const QByteArray before = SiteBytes(dir.path());
    QVERIFY(!before.isEmpty());
    // The file type is taken before the run and compared after it, so a link, FIFO or folder must
    // still be one, and a journal that did not exist must still not exist.
    const auto kind = Kind(path);

    const Run run = Cli(dir.path(), arguments);
    // Pages start a GUI application, which may note a missing runtime folder first.
    QString said = run.err;
    // Only that first line is dropped; the rest must equal the expected message exactly.
    if (said.startsWith(QStringLiteral("QStandardPaths: "))) said = said.section(u'\n', 1);
    QCOMPARE(said, message.isEmpty() ? QString() : message.arg(path));
    QCOMPARE(run.code, code);
    QCOMPARE(Kind(path), kind);
    QCOMPARE(SiteBytes(dir.path()), before);
  }

  // Given --force, a report goes into a FIFO that a reader holds open, which stays a FIFO.
  void AForcedReportGoesIntoAFifo() {
    QTemporaryDir dir;
    MakeOutputSite(dir.path());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opened without waiting for a writer; the few lines fit into the pipe's buffer.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The tool has exited before anything is read, so all its output must already sit in the pipe
    // for the single read below.
    const Run run = Cli(dir.path(), {"report", "crops", "--output", pipe, "--force"});
    QByteArray received(4096, '\0');
    const auto got = ::read(reader, received.data(), received.size());
    ::close(reader);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QVERIFY(got > 0);
    received.truncate(got);
    // The report is a one-column CSV: the heading Crop Name, then one row per crop, each line
    // ending in CRLF.
    QCOMPARE(received, QByteArray("Crop Name\r\nMaize\r\n"));
    QCOMPARE(Kind(pipe), std::filesystem::file_type::fifo);
  }

  // A link to the main store left where the deletion list goes is refused, not followed.
  void TheDeletionListIsNeverWrittenOverTheStore() {
    QTemporaryDir dir;
    MakeOutputSite(dir.path());
    const QString list = dir.filePath(QStringLiteral("DeletionList.txt"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Database/Tolvane.mdb")), list));
    const QByteArray before = SiteBytes(dir.path());
    const Run run = Cli(dir.path(), {"deletions"});
    // The refusal is followed by the deletions command's own failure message, both on standard
    // error.
    QCOMPARE(run.err, QStringLiteral("%1 is one of this site's own files (the main database); "
                                     "choose another file. Nothing was written.\n"
                                     "Error in creating list of deletions from the Import "
                                     "Database\n")
                          .arg(list));
    QCOMPARE(run.code, 1);
    QCOMPARE(SiteBytes(dir.path()), before);
    QCOMPARE(Kind(list), std::filesystem::file_type::symlink);
  }

  void ExportWritesAnArchiveHoldingTheExchangeStore() {
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {"add-user", "O'Hara", "--organization", "Kew"}).code, 0);
    // 2009-04-31 is not a real date; the message shows it rolled forward to 2009-05-01, and the
    // export starts from there.
    const Run run = Cli(dir.path(), {"export", "--since", "2009-04-31"});
    // The success message goes to standard error, while the two paths go to standard output.
    QCOMPARE(run.err, QStringLiteral("The database was successfully exported to ZEB_Import "
                                     "database (only changes from 2009-05-01)\n"));
    QCOMPARE(run.out, QStringLiteral("Exchange database: %1/Database/ZEB_Import.mdb\n"
                                     "Archive to send:   %1/Database/ZEB_Import.7z\n")
                          .arg(dir.path()));
    QCOMPARE(run.code, 0);

    QString seven_zip;
    // Tries the three usual names of the 7-Zip program in turn and keeps the first one found.
    for (const char* name : {"7zz", "7z", "7za"}) {
      if (seven_zip.isEmpty()) seven_zip = QStandardPaths::findExecutable(name);
    }
    QVERIFY2(!seven_zip.isEmpty(), "7-Zip is missing: scripts/setup installs the 7zip package");
    QProcess list;
    list.start(seven_zip, {"l", "-slt", dir.filePath("Database/ZEB_Import.7z")});
    QVERIFY(list.waitForFinished(60000));
    const QString listing = QString::fromLocal8Bit(list.readAllStandardOutput());
    QCOMPARE(listing.count(QStringLiteral("\nPath = ")), 2);  // the archive and one member
    QVERIFY(listing.contains(QStringLiteral("\nPath = ZEB_Import.mdb\n")));

    // Every table with its columns in order, and the user who was added.
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
      db.setDatabaseName(dir.filePath(QStringLiteral("Database/ZEB_Import.mdb")));
      QVERIFY(db.open());
      // Spot checks of the exchange store's layout: the lookup table has three columns, the 21st
      // column of PathogenCrop (index 20) is ChangedByTime, and there are 16 tables.
      QCOMPARE(db.record("ID_GUID_lookup").count(), 3);
      QCOMPARE(db.record("PathogenCrop").fieldName(20), QStringLiteral("ChangedByTime"));
      QCOMPARE(db.tables().size(), 16);
      // The peers' format: no index that a site following the plain tables would not make.
      QSqlQuery unique(
          QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%UNIQUE%'"), db);
      QVERIFY(unique.next());
      QCOMPARE(unique.value(0).toInt(), 0);
      // The exchange store carries the one user the site has, together with the organization.
      QSqlQuery users(QStringLiteral("SELECT \"User\", Organization FROM \"User\""), db);
      QVERIFY(users.next());
      QCOMPARE(users.value(0).toString() + u'/' + users.value(1).toString(),
               QStringLiteral("O'Hara/Kew"));
      QVERIFY(!users.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
  }

  // A folder where the archive goes: neither file is replaced, and the tool says why.
  void AnExportThatCannotReplaceTheArchiveChangesNothing() {
    QTemporaryDir dir;
    // An export into a fresh folder succeeds and leaves both export files for the second run to
    // face.
    QCOMPARE(Cli(dir.path(), {"export", "--since", "2009-01-01"}).code, 0);
    const QString archive = dir.filePath("Database/ZEB_Import.7z");
    QFile store(dir.filePath("Database/ZEB_Import.mdb"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();
    QVERIFY(QFile::remove(archive));
    // The archive's path becomes a folder, which the second export cannot replace.
    QVERIFY(QDir().mkpath(archive));
    const Run run = Cli(dir.path(), {"export", "--since", "2009-01-01"});
    // The message gives the system's reason for the folder and states that both earlier files are
    // left as they were, which the two checks below confirm.
    QCOMPARE(run.err,
             QStringLiteral("The export to ZEB_Import database failed (only changes from "
                            "2009-01-01): %1/Database/ZEB_Import.7z could not be replaced (Is a "
                            "directory); the previous export files ZEB_Import.mdb and "
                            "ZEB_Import.7z in %1/Database are unchanged\n")
                 .arg(dir.path()));
    QCOMPARE(run.code, 1);
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), before);
    QVERIFY(QFileInfo(archive).isDir());
  }

  void ExportArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err_start");
    // A year outside the allowed range is a usage error, and the message gives the bounds.
    QTest::newRow("year") << QStringList{"export", "--since", "1999-01-01"} << 2
                          << "The year 1999 doesn't seem to be correct. It must be after 2000 "
                             "and before 2050\n";
    QTest::newRow("no date") << QStringList{"export"} << 2 << "export takes --since";
    QTest::newRow("extra") << QStringList{"export", "--since", "2009-01-01", "x"} << 2
                           << "export takes --since";
    QTest::newRow("repair with arguments")
        << QStringList{"repair-change-guids", "x"} << 2 << "repair-change-guids takes no arguments";
    // --no-pack exports without making an archive, as the check at the end of the test shows.
    QTest::newRow("no pack") << QStringList{"export", "--no-pack", "--since", "2009-01-01"} << 0
                             << "The database was successfully exported";
    // The repair command succeeds with nothing on standard error and leaves no archive.
    QTest::newRow("repair") << QStringList{"repair-change-guids"} << 0 << "";
  }

  void ExportArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err_start);
    QTemporaryDir dir;
    const Run run = Cli(dir.path(), arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(err_start.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err_start),
             qPrintable(run.err));
    // No row, failing or not, leaves an archive behind.
    QVERIFY(!QFileInfo::exists(dir.filePath("Database/ZEB_Import.7z")));
  }

  void ADamagedPageIsNoMissingRecord() {
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).code, 0);
    const QString file = dir.filePath(QStringLiteral("Database/Tolvane.mdb"));
    qint64 page_size = 0;
    qint64 root_page = 0;
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
      db.setDatabaseName(file);
      QVERIFY(db.open());
      QSqlQuery query(db);
      QVERIFY(query.exec(QStringLiteral("BEGIN")));
      // Three thousand rows give the name index many pages, and the crop looked up lies in the
      // middle of the range.
      for (int id = 1; id <= 3000; ++id) {
        QVERIFY(query.exec(
            QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (%1, 'Crop %1')").arg(id)));
      }
      QVERIFY(query.exec(QStringLiteral("COMMIT")));
      QVERIFY(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
      page_size = query.value(0).toLongLong();
      QVERIFY(query.exec(QStringLiteral(
                  "SELECT rootpage FROM sqlite_master WHERE name = 'ix_Crop_CropName'")) &&
              query.next());
      root_page = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    // The name index's first page, somewhere in the middle of the file, becomes garbage.
    QFile damage(file);
    QVERIFY(damage.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page n starts at (n - 1) times the page size; with 4096-byte
    // pages, root page 3 would start at byte 8192.
    QVERIFY(damage.seek((root_page - 1) * page_size));
    damage.write(QByteArray(page_size, '\xee'));
    damage.close();

    // The damage has to surface as an error naming a malformed store, with status 1, not as the
    // message for a crop that is not there.
    const Run run = Cli(dir.path(), {"show", "crop", "Crop 1500"});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("malformed")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("No crop has")), qPrintable(run.err));
  }

  // Another program at the store: a long read there holds up no write here; while it holds
  // the write lock, reads go on, and a write waits for it, then says plainly that the store is
  // busy and changes nothing.
  void ABusyStoreIsWaitedForAndSaidPlainly() {
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {"add-user", "Ann", "--organization", "Kew"}).code, 0);
    {
      auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
      db.setDatabaseName(dir.filePath(QStringLiteral("Database/Tolvane.mdb")));
      QVERIFY(db.open());
      QSqlQuery other(db);
      // An open read transaction on the other connection, held until COMMIT.
      QVERIFY(other.exec(QStringLiteral("BEGIN")));
      QVERIFY(other.exec(QStringLiteral("SELECT COUNT(*) FROM \"User\"")) && other.next());
      // CliEnvironment copies this process's environment, so the setting reaches the tool.
      qputenv("TOLVANE_WRITE_WAIT", "1");
      // The add succeeds while the other connection is still in its read transaction.
      QCOMPARE(Cli(dir.path(), {"add-user", "Bob", "--organization", "Lab"}).code, 0);
      QVERIFY(other.exec(QStringLiteral("COMMIT")));

      // BEGIN IMMEDIATE takes the write lock at once; the uncommitted Held organization must not
      // show in the listing below.
      QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
      QVERIFY(other.exec(QStringLiteral("UPDATE \"User\" SET Organization = 'Held'")));
      const Run users = Cli(dir.path(), {QStringLiteral("users")});
      QCOMPARE(users.out, QStringLiteral("Ann\tKew\nBob\tLab\n"));
      QCOMPARE(users.code, 0);
      const Run add = Cli(dir.path(), {"add-user", "Cy", "--organization", "Lab"});
      // Unset before the checks, so that a failing comparison, which returns from the test, does
      // not leave it set for the tests that follow.
      qunsetenv("TOLVANE_WRITE_WAIT");
      QCOMPARE(add.err, QStringLiteral("The database is busy (another user is saving); nothing "
                                       "was changed. Try again.\nCould not add this user as a "
                                       "new user\n"));
      QCOMPARE(add.code, 1);
      // Rolling back drops Held, so the final listing shows the users as they were, with no Cy.
      QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(Cli(dir.path(), {QStringLiteral("users")}).out,
             QStringLiteral("Ann\tKew\nBob\tLab\n"));
  }

  void AReadOnlyStoreIsSaidAndStillShown() {
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {"add-user", "Ann", "--organization", "Brask"}).code, 0);
    const QString database = dir.filePath(QStringLiteral("Database"));
    const QString main = database + QStringLiteral("/Tolvane.mdb");
    const QString exchange = database + QStringLiteral("/ZEB_Import.mdb");
    // Read and search permission for everyone; each path below takes a subset, and only the
    // program folder gets the owner's write bit.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther | QFileDevice::ExeOwner |
                             QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Readable by everyone, writable by no one but the owner of the program folder.
    QVERIFY(QFile::setPermissions(dir.path(), permissions | QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(database, permissions));
    // The main store loses the execute bits and the exchange store gets read permission only, so
    // neither can be written by anyone.
    QVERIFY(QFile::setPermissions(main, permissions & ~QFileDevice::ExeOwner &
                                            ~QFileDevice::ExeGroup & ~QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(
        exchange, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const auto note = [](const QString& file) {
      return QStringLiteral(
                 "The database %1 is read-only: records can be shown and searched, "
                 "but nothing can be changed in it\n")
          .arg(file);
    };
    // Run as another user, the tool cannot write to the program folder either.
    QString folder_note =
        ::geteuid() == 0 ? QStringLiteral("The folder %1 cannot be written to\n").arg(dir.path())
                         : QString();
    // Without root, as_nobody changes nothing and the tool runs as the owner, who may write the
    // program folder but not the Database folder, so only this note remains.
    folder_note += QStringLiteral("The folder %1 cannot be written to\n").arg(database);

    const Run users = Cli(dir.path(), {QStringLiteral("users")}, true);
    QCOMPARE(users.out, QStringLiteral("Ann\tBrask\n"));
    // The notes come in a fixed order on standard error: folders first, then the main and exchange
    // stores, while the listing itself still succeeds.
    QCOMPARE(users.err, folder_note + note(main) + note(exchange));
    QCOMPARE(users.code, 0);

    const Run add = Cli(dir.path(), {"add-user", "Bob", "--organization", "Lab"}, true);
    QCOMPARE(add.code, 1);
    // Only the end of the message is checked, since the folder notes before it depend on who runs
    // the test.
    QVERIFY2(add.err.endsWith(QStringLiteral("The database %1 is read-only: nothing can be changed "
                                             "in it\nCould not add this user as a new user\n")
                                  .arg(main)),
             qPrintable(add.err));
    // Gives the owner back write access to the Database folder, so the temporary folder's cleanup
    // can remove the files in it; the tool, run next as the test's own user, still lists Ann.
    QVERIFY(QFile::setPermissions(database, permissions | QFileDevice::WriteOwner));
    QCOMPARE(Cli(dir.path(), {QStringLiteral("users")}).out, QStringLiteral("Ann\tBrask\n"));
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
