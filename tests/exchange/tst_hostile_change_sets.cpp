/*
 * Checks that site B refuses a hostile or malformed change set before writing anything. Its main
 * store, previous ZEB_Import.mdb, archive and folder contents must stay unchanged, through both
 * the in-process ImportCommand and the command-line tool. Numbers, dates, times and texts a table
 * cannot take must be left out and named in the import report. Leftover working files and the
 * import lock must be handled at start-up. Pair builds the two sites, Send exports A's change set,
 * lets a Tamper edit it and packs it into B's exchange folder, and ImportIntoB runs the import and
 * gathers the report.
 */
#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTest>
#include <functional>
#include <limits>

#include "../cli/cli_run.h"
#include "exchange/archive_7z.h"
#include "two_sites.h"

using tolvane::test::Cli;
using tolvane::test::CopyMainStore;
using tolvane::test::Site;

namespace {

// The one day, as YYYYMMDD, at which every record in these tests is made and exported.
constexpr qint32 kDay = 20100210;
// The sentence every refusal of an archive ends with; the expected messages append it.
const QString kKept =
    QStringLiteral("The previous ZEB_Import.mdb and the archive were kept; nothing was imported.");

using Tamper = std::function<void(tolvane::store::Connection&)>;

// A file that cannot be opened reads as empty, so a missing file equals an empty one here;
// unchanged() checks the archive's existence separately for that reason.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE in a void helper record the failure and return from the helper only.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A 7z archive whose members are all named ZEB_Import.mdb, holding `members` in order: what
// our own packing never makes, but a hand-made archive may.
void PackMembers(const QString& archive_file, const QList<QByteArray>& members) {
  // The archive is built with libarchive in 7z format. Each member gets its own header with the
  // same name and its exact size, then its bytes, and closing the writer flushes the archive to
  // disk before it is freed.
  archive* writer = archive_write_new();
  QCOMPARE(archive_write_set_format_7zip(writer), ARCHIVE_OK);
  QCOMPARE(archive_write_open_filename(writer, QFile::encodeName(archive_file).constData()),
           ARCHIVE_OK);
  for (const QByteArray& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, tolvane::exchange::kArchiveMemberName);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, member.size());
    QCOMPARE(archive_write_header(writer, entry), ARCHIVE_OK);
    // archive_write_data returns the count of bytes written, which must equal the member's size.
    QCOMPARE(archive_write_data(writer, member.constData(), static_cast<size_t>(member.size())),
             member.size());
    archive_entry_free(entry);
  }
  QCOMPARE(archive_write_close(writer), ARCHIVE_OK);
  archive_write_free(writer);
}

// An SQLite file that once held a table and holds none now.
QByteArray TablelessDatabase(const QString& scratch) {
  {
    // The inner block closes the connection before the file is read, so the bytes hold the
    // finished database. Any failed step returns empty bytes.
    tolvane::store::Connection other(QStringLiteral("Scratch"));
    if (!other.Open(scratch) || !other.Run(QStringLiteral("CREATE TABLE t (x)")) ||
        !other.Run(QStringLiteral("DROP TABLE t"))) {
      return {};
    }
  }
  return Bytes(scratch);
}

// QFAIL reports the connection's own error text and ends this call.
void Sql(tolvane::store::Connection& connection, const QString& sql) {
  if (!connection.Run(sql)) QFAIL(qPrintable(connection.ErrorText()));
}

// Site A has a new crop with a synonym for site B, which started from A's store.
struct Pair {
  Site a;
  Site b{QStringLiteral("Bob")};
  // The order matters: the crop is added at 80000, B then copies A's store, and only afterwards
  // does the synonym come at 90000. B therefore knows the crop, and each import has exactly one
  // synonym to bring.
  Pair() {
    a.At(kDay, 80000);
    crop = a.Add("Crop", {"maize", "", "", "", "", ""});
    CopyMainStore(a, b);
    a.At(kDay, 90000);
    // The synonym refers to the crop by A's numeric ID, which the import must map to B's record.
    synonym = a.Add("CropSynonym", {a.IdOf("Crop", crop), "corn", "", ""});
  }
  QString crop;
  QString synonym;
  // The archive path inside B's exchange folder, where the import looks for it.
  QString Archive() {
    return QDir(b.session().folders().exchange).filePath(QStringLiteral("ZEB_Import.7z"));
  }
  // A's change set, changed by `tamper` on A's exchange store, packed into B's folder.
  void Send(const Tamper& tamper) {
    // The tamper edits A's exchange store while it is open. The store is then closed so its file
    // is complete before packing. Any old archive is removed so packing starts fresh, and packing
    // reports success with an empty string.
    a.Export(kDay);
    if (tamper) tamper(a.session().exchange());
    a.session().exchange().Close();
    QFile::remove(Archive());
    QCOMPARE(tolvane::exchange::PackExchangeDatabase(a.session().folders().ExchangeDatabaseFile(),
                                                     Archive()),
             QString());
  }
  bool ImportIntoB() {
    // Messages from earlier steps are taken away so only this import's texts are compared, and the
    // report is cleared so it holds this run alone.
    b.prompter().TakeTexts();
    report.clear();
    return tolvane::exchange::ImportCommand(
               b.session(), [this](const QString& text, const QString&) { report += text; })
        .Run({false, false});
  }
  // Every text the import's report callback gave, joined as it arrived.
  QString report;
};

// How a hostile change set reaches site B.
enum class Arrives { kTampered, kMembers, kInPlace };

// What site A does before its change set goes to B.
using Sending = std::function<void(Pair&)>;

// The number of rows of `table` at site B that match `where`.
struct Holds {
  // The table at B to count rows in.
  QString table;
  // An SQL condition on the rows; empty counts every row.
  QString where;
  // The expected number of rows.
  qint64 count = 0;
};

// Records that B has never seen.
const QString kNewCrop = QStringLiteral("{5D0B7A0E-2C4F-4E8B-9A61-3F2D8C1B7E40}");
// A GUID B has never seen, for the new country row.
const QString kNewCountry = QStringLiteral("{A3E1C9B2-7D44-4F0A-8E25-6B9F1D3C5A87}");
// A GUID B has never seen, for the new link row.
const QString kNewLink = QStringLiteral("{E7C2A4D1-0B9F-4A36-B5E8-2D71F6C3A9B0}");

}  // namespace

// These declarations let the row types pass through addColumn and QFETCH.
Q_DECLARE_METATYPE(Arrives)
Q_DECLARE_METATYPE(Sending)
Q_DECLARE_METATYPE(QList<Holds>)

class TestHostileChangeSets : public QObject {
  Q_OBJECT

 private slots:
  // Each change set is refused with one message before anything is written: the main store
  // stays byte for byte, the previous ZEB_Import.mdb (or, lying there itself, the bad one)
  // and the archive stay, no working file is left, and the command-line tool says the same
  // and still lists the users.
  void HostileChangeSetsAreRefusedAndKept_data() {
    // Each row uses one route for the bad data and the exact single message B must give. Messages
    // hold {archive} or {file}, which are filled in with real paths in the test.
    QTest::addColumn<Arrives>("arrives");
    QTest::addColumn<Tamper>("tamper");
    QTest::addColumn<QList<QByteArray>>("members");
    QTest::addColumn<QString>("message");
    // The message for an archive's member, with %1 naming what is wrong with it.
    const QString archive_says =
        QStringLiteral("ZEB_Import.7z does not hold a change set: its ZEB_Import.mdb %1. ") + kKept;
    const QString holds = QStringLiteral("holds what a change set never holds: %1");
    // Four MiB of zero bytes, which cannot be read as a database.
    const QByteArray zeros(4 << 20, '\0');
    // The table-less database is built once in a temporary file; the file is removed straight away
    // and only its bytes are kept.
    const QByteArray tableless = TablelessDatabase(QDir::temp().filePath(
        QStringLiteral("tolvane-tableless-%1.db").arg(QCoreApplication::applicationPid())));
    QFile::remove(QDir::temp().filePath(
        QStringLiteral("tolvane-tableless-%1.db").arg(QCoreApplication::applicationPid())));
    QTest::newRow("garbage member") << Arrives::kMembers << Tamper() << QList<QByteArray>{zeros}
                                    << archive_says.arg("is not a database");
    // Two members with the same name are refused for that reason alone, before either member is
    // checked, even though the second is a database.
    QTest::newRow("two members, the first garbage")
        << Arrives::kMembers << Tamper() << QList<QByteArray>{zeros, tableless}
        << QStringLiteral(
               "The change set could not be unpacked: {archive} holds ZEB_Import.mdb more than "
               "once, so "
               "which one is the change set cannot be told. ") +
               kKept;
    QTest::newRow("empty member") << Arrives::kMembers << Tamper() << QList<QByteArray>{{}}
                                  << archive_says.arg("is empty");
    QTest::newRow("table-less member")
        << Arrives::kMembers << Tamper() << QList<QByteArray>{tableless}
        << archive_says.arg("holds no tables");
    // kInPlace writes straight over B's ZEB_Import.mdb with no archive, so the message names the
    // file and says it was left as it is.
    QTest::newRow("empty file in place")
        << Arrives::kInPlace << Tamper() << QList<QByteArray>{{}}
        << QStringLiteral(
               "{file} does not hold a change set: it is empty. It was left as it is; "
               "nothing was imported.");
    QTest::newRow("table-less file in place")
        << Arrives::kInPlace << Tamper() << QList<QByteArray>{tableless}
        << QStringLiteral(
               "{file} does not hold a change set: it holds no tables. It was left as it "
               "is; nothing was imported.");
    // Each tampered row adds or removes one schema object in an otherwise proper change set, and
    // the message must name exactly that object.
    QTest::newRow("generated column") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("DROP TABLE ID_GUID_lookup"));
      Sql(exchange, QStringLiteral("CREATE TABLE ID_GUID_lookup (Table_ TEXT, ID INTEGER, GUID_ "
                                   "TEXT GENERATED ALWAYS AS (zeroblob(20000000)) VIRTUAL)"));
    }) << QList<QByteArray>()
                                      << archive_says.arg(holds.arg(
                                             "the generated column ID_GUID_lookup.GUID_"));
    QTest::newRow("trigger") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("CREATE TRIGGER on_crop AFTER INSERT ON Crop BEGIN SELECT 1; "
                                   "END"));
    }) << QList<QByteArray>() << archive_says.arg(holds.arg("the trigger on_crop"));
    QTest::newRow("view") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("CREATE VIEW crops AS SELECT * FROM Crop"));
    }) << QList<QByteArray>()
                          << archive_says.arg(holds.arg("the view crops"));
    QTest::newRow("extra table") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("CREATE TABLE Extra (x)"));
    }) << QList<QByteArray>() << archive_says.arg(holds.arg("the table Extra"));
    QTest::newRow("index on a name") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("CREATE INDEX by_name ON Crop (CropName)"));
    }) << QList<QByteArray>() << archive_says.arg(holds.arg("the index by_name"));
    QTest::newRow("extra column") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("ALTER TABLE Crop ADD COLUMN Extra TEXT"));
    }) << QList<QByteArray>() << archive_says.arg(holds.arg("the column Crop.Extra"));
    // A missing column is reported with "lacks" rather than "holds".
    QTest::newRow("lacks a column") << Arrives::kTampered << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("ALTER TABLE Crop DROP COLUMN Treatment"));
    }) << QList<QByteArray>() << archive_says.arg("lacks the column Crop.Treatment");
  }

  // The bad data is placed by the row's route, every file is snapshotted, and the import is then
  // tried twice: in-process and through the command-line tool.
  void HostileChangeSetsAreRefusedAndKept() {
    QFETCH(Arrives, arrives);
    QFETCH(Tamper, tamper);
    QFETCH(QList<QByteArray>, members);
    QFETCH(QString, message);
    Pair sites;
    const QString exchange_file = sites.b.session().folders().ExchangeDatabaseFile();
    const QString main_file = sites.b.session().folders().MainDatabaseFile();
    const QString home = sites.b.session().folders().program;
    if (arrives == Arrives::kTampered) {
      sites.Send(tamper);
    } else if (arrives == Arrives::kMembers) {
      PackMembers(sites.Archive(), members);
    } else {
      // B's exchange connection is closed before the file is overwritten.
      sites.b.session().exchange().Close();
      Write(exchange_file, members.value(0));
    }
    message.replace(QStringLiteral("{archive}"), sites.Archive())
        .replace(QStringLiteral("{file}"), exchange_file);
    // Snapshots of the archive, the previous exchange file, the main store and the folder listing
    // (hidden files included), taken before any import attempt.
    const QByteArray archive = Bytes(sites.Archive());
    const QByteArray previous = Bytes(exchange_file);
    const QByteArray main = Bytes(main_file);
    const QStringList files =
        QDir(QFileInfo(exchange_file).absolutePath()).entryList(QDir::Files | QDir::Hidden);

    // The same checks run after each attempt. The archive must exist except when the data was put
    // in place, no file may appear or vanish in the exchange folder, and no backup may be made.
    const auto unchanged = [&] {
      QCOMPARE(Bytes(main_file), main);
      QCOMPARE(Bytes(exchange_file), previous);
      QCOMPARE(QFile::exists(sites.Archive()), arrives != Arrives::kInPlace);
      QCOMPARE(Bytes(sites.Archive()), archive);
      QCOMPARE(QDir(QFileInfo(exchange_file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
               files);
      QVERIFY(!QFile::exists(QDir(sites.b.session().folders().main_database)
                                 .filePath(QStringLiteral("ZEB_Backup.mdb"))));
    };
    // The in-process import fails with exactly one message.
    QVERIFY(!sites.ImportIntoB());
    QCOMPARE(sites.b.prompter().texts(), QStringList{message});
    unchanged();

    // The connection is closed so the command-line tool, a separate process, finds the store free.
    sites.b.session().exchange().Close();
    // The tool exits with code 1 and prints the same message on its error stream.
    const tolvane::test::Run imported = Cli(home, {"import", "--yes"});
    QCOMPARE(imported.code, 1);
    QCOMPARE(imported.err.trimmed(), message);
    unchanged();
    // After the refusal the tool still works: "users" exits 0, lists Ann and prints no error.
    const tolvane::test::Run users = Cli(home, {"users"});
    QVERIFY2(users.code == 0, qPrintable(users.err));
    QVERIFY2(users.out.contains(QStringLiteral("Ann\t")), qPrintable(users.out));
    QCOMPARE(users.err, QString());
    unchanged();
  }

  // A peer may make the exchange store with or without the indexes on its ID and GUID
  // columns that our own export makes: both import, and the archive goes once committed.
  void PlainKeyIndexesOrNoneImport_data() {
    // Both the export's own indexes and none at all must import.
    QTest::addColumn<bool>("drop_indexes");
    QTest::newRow("our own indexes") << false;
    QTest::newRow("no index") << true;
  }
  void PlainKeyIndexesOrNoneImport() {
    QFETCH(bool, drop_indexes);
    Pair sites;
    sites.Send([drop_indexes](tolvane::store::Connection& exchange) {
      // The row keeping the indexes leaves the exchange store as exported.
      if (!drop_indexes) return;
      QStringList indexes;
      tolvane::store::Query query(
          exchange, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
      QVERIFY(query.Exec());
      while (query.Next()) indexes << query.Raw(u"name");
      // The export must have made at least one index, or dropping none would prove nothing.
      QVERIFY(!indexes.isEmpty());
      for (const QString& index : indexes) Sql(exchange, "DROP INDEX " + index);
    });
    QVERIFY2(sites.ImportIntoB(), qPrintable(sites.b.prompter().texts().join(u'\n')));
    QCOMPARE(sites.b.prompter().texts().value(0), QStringLiteral("Import finished!"));
    // After the commit the archive is removed and the synonym has arrived.
    QVERIFY(!QFile::exists(sites.Archive()));
    QCOMPARE(sites.b.site().Count(QStringLiteral("CropSynonym")), 1);
  }

  // A new row's number, date or time that a tab would not take is left empty, not turned
  // into 0, and the report names the row, the field and why; the row itself is added.
  void NumbersDatesAndTimesThatDoNotExistAreLeftOut_data() {
    // Each row puts one bad value in a date or time column, with the reason the report must give.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");
    QTest::newRow("text in a date") << "AddedByDate"
                                    << "abc"
                                    << "'abc' is not a number";
    QTest::newRow("word in a date") << "ChangedByDate"
                                    << "tomorrow"
                                    << "'tomorrow' is not a number";
    QTest::newRow("day that does not exist") << "AddedByDate"
                                             << "20100231"
                                             << "20100231 is not a date that exists";
    QTest::newRow("time that does not exist") << "AddedByTime"
                                              << "256100"
                                              << "256100 is not a time that exists";
  }
  void NumbersDatesAndTimesThatDoNotExistAreLeftOut() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, why);
    Pair sites;
    sites.Send([&](tolvane::store::Connection& exchange) {
      // The update sets the column on every CropSynonym row; the change set holds just the one.
      QVERIFY(exchange.Run(QStringLiteral("UPDATE CropSynonym SET %1 = ?").arg(column), {value}));
    });
    QVERIFY2(sites.ImportIntoB(), qPrintable(sites.b.prompter().texts().join(u'\n')));
    // The report names the column and the reason, and says the row is added without the value.
    QVERIFY2(sites.report.contains(
                 QStringLiteral(": its %1 %2; it is added without it").arg(column, why)),
             qPrintable(sites.report));
    QCOMPARE(sites.b.site().Count(QStringLiteral("CropSynonym")), 1);
    // The row is added, and that column is NULL rather than 0.
    QCOMPARE(sites.b.site().Count(QStringLiteral("CropSynonym"),
                                  QStringLiteral("%1 IS NULL").arg(column)),
             1);
  }

  // A text longer than a tab takes, measured as the tab measures it (trimmed): a new record
  // whose name is too long is not added, nor is what stands under it; another field too long
  // is left empty on a new record; a replayed field is not changed to it. The report names
  // each record and why.
  void TextsLongerThanATabTakesAreLeftOut_data() {
    // Each row sends a change and gives the report lines expected under "Not applied:" (none
    // expected when empty) and row counts at B to check.
    QTest::addColumn<Sending>("sending");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<Holds>>("holds");
    // 51 characters, one more than the 50 the crop name takes.
    const QString long_name = QString(51, u'c');
    // Long values appear in the report cut to their first 40 characters, followed by an ellipsis,
    // all in quotes.
    const QString shown = u'\'' + QString(40, u'c') + QStringLiteral("…'");
    // Giving the crop a new GUID makes it a new record with a 51-character name. It is not added,
    // so the synonym under it is refused too, and B keeps only its copy of maize.
    QTest::newRow("new crop name of 51 characters")
        << Sending([long_name](Pair& sites) {
             sites.Send([&](tolvane::store::Connection& exchange) {
               QVERIFY(exchange.Run(QStringLiteral("UPDATE Crop SET CropGUID = ?, CropName = ?"),
                                    {kNewCrop, long_name}));
             });
           })
        << QStringList{QStringLiteral("Crop %1 (%2): its CropName has 51 characters, more than "
                                      "the 50 a tab takes; it was not added")
                           .arg(shown, kNewCrop),
                       QStringLiteral("CropSynonym {synonym}: its Crop (ID {crop_id} at "
                                      "the other site) was not added; it is not added either")}
        << QList<Holds>{
               {"Crop", "", 1}, {"Crop", "length(CropName) > 50", 0}, {"CropSynonym", "", 0}};
    // Blanks on both ends are trimmed first, leaving exactly 50 characters, so the crop and its
    // synonym are both added.
    QTest::newRow("new crop name of 50 characters between blanks")
        << Sending([](Pair& sites) {
             sites.Send([&](tolvane::store::Connection& exchange) {
               QVERIFY(exchange.Run(QStringLiteral("UPDATE Crop SET CropGUID = ?, CropName = ?"),
                                    {kNewCrop, u' ' + QString(50, u'c') + u' '}));
             });
           })
        << QStringList()
        << QList<Holds>{{"Crop", "length(CropName) = 50", 1}, {"CropSynonym", "", 1}};
    // One character over the 1000000 the description takes; the synonym is added with an empty
    // Description.
    QTest::newRow("description of 1000001 characters")
        << Sending([](Pair& sites) {
             sites.Send([&](tolvane::store::Connection& exchange) {
               QVERIFY(exchange.Run(QStringLiteral("UPDATE CropSynonym SET Description = ?"),
                                    {QString(1000001, u'd')}));
             });
           })
        << QStringList{QStringLiteral("CropSynonym 'corn' ({synonym}): its Description has "
                                      "1000001 characters, more than the 1000000 a tab takes; it "
                                      "is added without it")}
        << QList<Holds>{{"CropSynonym", "", 1}, {"CropSynonym", "Description = ''", 1}};
    // "FRDN" is 4 characters against 3 for ISO_3, so the country is added with ISO_3 empty and its
    // other fields kept.
    QTest::newRow("ISO_3 of 4 characters")
        << Sending([](Pair& sites) {
             sites.Send([&](tolvane::store::Connection& exchange) {
               QVERIFY(exchange.Run(
                   QStringLiteral("INSERT INTO Country (CountryGUID, Country, ISO_2, ISO_3, "
                                  "Region, AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                                  "ChangedByDate, ChangedByTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?)"),
                   {kNewCountry, "Freedonia", "FD", "FRDN", "", "Ann", kDay, 100000, "", 0, 0}));
             });
           })
        << QStringList{QStringLiteral("Country 'Freedonia' (%1): its ISO_3 has 4 characters, "
                                      "more than the 3 a tab takes; it is added without it")
                           .arg(kNewCountry)}
        << QList<Holds>{{"Country", "Country = 'Freedonia' AND ISO_2 = 'FD' AND ISO_3 = ''", 1}};
    // Each of these characters takes two UTF-16 units, so the QString is 510 units long. It still
    // fits because the length is counted in characters, as SQLite's length() counts them.
    QTest::newRow("link of 255 letters outside the basic plane") << Sending([](Pair& sites) {
      sites.Send([&](tolvane::store::Connection& exchange) {
        QVERIFY(
            exchange.Run(QStringLiteral("INSERT INTO Link (LinkID, LinkGUID, Link, Type, "
                                        "OptionalLinkPath, Description, AddedByUser, AddedByDate, "
                                        "AddedByTime, ChangedByUser, ChangedByDate, ChangedByTime) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {50, kNewLink, QStringLiteral("\U0001D538").repeated(255), "Web", "", "",
                          "Ann", kDay, 100000, "", 0, 0}));
      });
    }) << QStringList() << QList<Holds>{{"Link", "length(Link) = 255", 1}};
    // An edit to a crop B already holds is replayed. The 51-character name is not applied, so B
    // keeps 'maize' and the report names the field.
    QTest::newRow("replayed crop name of 51 characters")
        << Sending([long_name](Pair& sites) {
             sites.a.At(kDay, 100000);
             sites.a.Edit("Crop", sites.crop, "CropName", long_name);
             sites.Send({});
           })
        << QStringList{QStringLiteral("Crop 'maize' ({crop}) CropName: %1 has 51 characters, "
                                      "more than the 50 a tab takes")
                           .arg(shown)}
        << QList<Holds>{{"Crop", "", 1}, {"Crop", "CropName = 'maize'", 1}};
  }
  void TextsLongerThanATabTakesAreLeftOut() {
    QFETCH(Sending, sending);
    QFETCH(QStringList, lines);
    QFETCH(QList<Holds>, holds);
    Pair sites;
    sending(sites);
    QVERIFY2(sites.ImportIntoB(), qPrintable(sites.b.prompter().texts().join(u'\n')));
    // Only the report from "Not applied:" on is searched; each expected line sits indented by two
    // spaces and ends in a newline.
    const QString not_applied = sites.report.mid(sites.report.indexOf(u"Not applied:"));
    for (QString line : lines) {
      // The placeholders are filled from this Pair, with {crop_id} being A's numeric ID of the
      // crop.
      line.replace(QStringLiteral("{crop}"), sites.crop)
          .replace(QStringLiteral("{synonym}"), sites.synonym)
          .replace(QStringLiteral("{crop_id}"),
                   QString::number(sites.a.IdOf(QStringLiteral("Crop"), sites.crop)));
      QVERIFY2(not_applied.contains(QStringLiteral("  ") + line + u'\n'),
               qPrintable(line + QStringLiteral(" in ") + not_applied));
    }
    if (lines.isEmpty()) {
      // With nothing expected, the section must say "none" and hold nothing else.
      QCOMPARE(not_applied, QStringLiteral("Not applied:\n  none\n"));
    }
    for (const Holds& held : holds) {
      QVERIFY2(sites.b.site().Count(held.table, held.where) == held.count,
               qPrintable(held.table + u' ' + held.where));
    }
  }

  // An import killed while it made its backup or checked a change set leaves working files;
  // the next start removes them, and them alone.
  void TheStartRemovesWhatAKilledImportLeft() {
    // A bare Site gets leftover working files and a finished backup, and its start-up must remove
    // the leftovers alone.
    Site site;
    const tolvane::core::Folders& folders = site.session().folders();
    const QDir database(folders.main_database);
    const QDir exchange(QFileInfo(folders.ExchangeDatabaseFile()).absolutePath());
    const QStringList leftovers = {database.filePath("ZEB_Backup.mdb.part"),
                                   database.filePath("ZEB_Backup.mdb.part-journal"),
                                   exchange.filePath("ZEB_Import.mdb.unpacked")};
    for (const QString& file : leftovers) Write(file, "left");
    Write(database.filePath("ZEB_Backup.mdb"), "the last backup");
    // Every connection is closed so StartUp begins as a fresh start would.
    tolvane::store::CloseConnections(site.session().connections());
    site.prompter().TakeTexts();
    // StartUp succeeds and shows no message while removing the leftovers.
    QVERIFY(site.session().StartUp());
    QCOMPARE(site.prompter().texts(), QStringList());
    for (const QString& file : leftovers) QVERIFY2(!QFile::exists(file), qPrintable(file));
    // The finished backup keeps its contents.
    QCOMPARE(Bytes(database.filePath("ZEB_Backup.mdb")), QByteArray("the last backup"));
  }

  // While another program imports, its working files are its own: a start elsewhere leaves
  // them, and a second import waits its turn, changing nothing. A lock that a killed program
  // left is taken over.
  void ARunningImportKeepsItsFilesAndItsTurn() {
    Pair sites;
    sites.Send({});
    const tolvane::core::Folders& folders = sites.b.session().folders();
    const QString lock_file = QDir(folders.main_database).filePath("ZEB_Import.lock");
    const QString working = QDir(folders.main_database).filePath("ZEB_Backup.mdb.part");
    Write(working, "being made");
    {
      // Holding the import lock stands for another program importing. tryLock(0) takes it without
      // waiting.
      QLockFile importing(lock_file);
      QVERIFY(importing.tryLock(0));
      // While the lock is held, the cleanup returns an empty list and the working file keeps its
      // contents.
      QVERIFY(tolvane::core::RemoveImportLeftovers(folders).isEmpty());
      QCOMPARE(Bytes(working), QByteArray("being made"));
      // The second import is refused with the waiting message and adds nothing.
      QVERIFY(!sites.ImportIntoB());
      QCOMPARE(sites.b.prompter().texts(),
               QStringList{"Another program is importing a change set into this site just now; "
                           "nothing was changed. Try again when it has finished."});
      QCOMPARE(sites.b.site().Count(QStringLiteral("CropSynonym")), 0);
    }
    // What a killed program leaves: a lock naming a process that no longer runs.
    Write(lock_file, QByteArray::number(std::numeric_limits<qint32>::max()) + "\ntolvane\n" +
                         QSysInfo::machineHostName().toUtf8() + "\n");
    // With the lock's process gone, the cleanup takes the lock over and removes the working file.
    QVERIFY(tolvane::core::RemoveImportLeftovers(folders).isEmpty());
    QVERIFY(!QFile::exists(working));
    // The import now succeeds, brings the synonym and leaves no lock file behind.
    QVERIFY2(sites.ImportIntoB(), qPrintable(sites.b.prompter().texts().join(u'\n')));
    QCOMPARE(sites.b.site().Count(QStringLiteral("CropSynonym")), 1);
    QVERIFY(!QFile::exists(lock_file));
  }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHostileChangeSets)
#include "tst_hostile_change_sets.moc"
