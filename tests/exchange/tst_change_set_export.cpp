/*
 * Checks ChangeSetExport::Run, which copies the main store's rows stamped on or after a cut-off
 * date into the ZEB_Import exchange store. Run also writes ID_GUID_lookup rows for parents that do
 * not travel, compacts the store, can pack it as ZEB_Import.7z and then replaces the previous
 * files. Seed builds one small site around the cut-off 2009-01-15. Texts and Kinds flatten
 * ExportResult::AllMessages, the closing message last, so whole message lists can be compared.
 * Later tests run one good export first, then break a step, cancel, or inject a failing rename,
 * and check that the previous .mdb and .7z stay byte for byte as they were.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <system_error>

#include "exchange/archive_7z.h"
#include "exchange/change_set_export.h"
#include "exchange/export_steps.h"
#include "exchange_rows.h"
#include "support/test_site.h"

using tolvane::exchange::ChangeSetExport;
using tolvane::exchange::ExportResult;
using tolvane::exchange::ExportStage;
using Kind = tolvane::store::Prompter::Kind;
using tolvane::test::Put;
using tolvane::test::ReadRows;
using tolvane::test::TestSite;

namespace {

// Fixed GUIDs of 35 characters, so expected rows can be spelled out in full.
const QString kCropA = QStringLiteral("AAAAAAAA-0000-0000-0000000000000001");
const QString kCropB = QStringLiteral("AAAAAAAA-0000-0000-0000000000000002");
const QString kCropC = QStringLiteral("AAAAAAAA-0000-0000-0000000000000003");
const QString kLink = QStringLiteral("BBBBBBBB-0000-0000-0000000000000001");
const QString kCropLink = QStringLiteral("CCCCCCCC-0000-0000-0000000000000001");
const QString kSyn1 = QStringLiteral("DDDDDDDD-0000-0000-0000000000000001");
const QString kSyn2 = QStringLiteral("DDDDDDDD-0000-0000-0000000000000002");
const QString kSyn3 = QStringLiteral("DDDDDDDD-0000-0000-0000000000000003");
// Apostrophes, quotes, letters beyond ASCII and a line break, with blanks around.
const QString kHardText = QStringLiteral("  It's a \"quoted\" Côte d'Ivoire\nsecond line  ");
// kHardText without its leading and trailing blanks; both the exported Crop and Change rows show
// this trimmed form.
const QString kHardTrimmed = QStringLiteral("It's a \"quoted\" Côte d'Ivoire\nsecond line");

// A small site: old rows from 2009-01-01, newer ones around the cut-off 2009-01-15.
void Seed(tolvane::store::Connection& main) {
  // Crop 1 was added on 2009-01-01 and never changed, so it travels only with a cut-off of
  // 20090101 or earlier.
  Put(main, "Crop", {1, kCropA, "Maize", "", "", "", "", "", "Bo", 20090101, 80000, "", 0, 0});
  // Crop 2 is added on the cut-off day itself, so with 20090115 it travels: the date test includes
  // that day.
  Put(main, "Crop",
      {2, kCropB, "Bean", "Lab", "", kHardText, QVariant(), "", "Bo", 20090115, 0, "", 0, 0});
  // Crop 3 is from 2008 but was changed by Cy on 20090120, so its change stamp makes it travel
  // with a cut-off of 20090115.
  Put(main, "Crop",
      {3, kCropC, "Rice", "", "", "", "", "", "Bo", 20080101, 1, "Cy", 20090120, 235959});
  Put(main, "Link", {1, kLink, "http://x", "web", "", "", "Bo", 20090101, 80000, "", 0, 0});
  // The attachment refers to crop 1 and link 1, both from before 20090116, so only this row and
  // lookup rows for its parents travel.
  Put(main, "CropLink", {1, kCropLink, 1, 1, "Bo", 20090116, 90000, "", 0, 0});
  Put(main, "CropSynonym", {1, kSyn1, 1, "Corn", "common", "", "Bo", 20090116, 1, "", 0, 0});
  Put(main, "CropSynonym", {2, kSyn2, 1, "Mais", "common", "", "Bo", 20090117, 1, "", 0, 0});
  // A synonym of a crop deleted since: no lookup row can be made for it.
  Put(main, "CropSynonym", {3, kSyn3, 99, "Gone", "", "", "Bo", 20090116, 1, "", 0, 0});
  // Dated 20090114, the day before the cut-off, so this record stays out of the 20090115 export.
  Put(main, "Change",
      {1, "EEEEEEEE-0000-0000-0000000000000001", "Crop", "CropName", "Maiz", "Maize", kCropA, 1,
       "Bo", 20090114, 100});
  Put(main, "Change",
      {2, "EEEEEEEE-0000-0000-0000000000000002", "Crop", "Description", "", kHardText, kCropB, 2,
       "Bo", 20090115, 200});
  Put(main, "ReplacedGUID", {"F1", "F1", "Pathogen", "Bo", 20090114, 1});
  // The apostrophe in the user name must survive the copy: the expected row keeps O'Neil.
  Put(main, "ReplacedGUID", {"F2", "F3", "User", "O'Neil", 20090115, 2});
}

// Every text an export has to show, the closing one last.
QStringList Texts(const ExportResult& result) {
  QStringList texts;
  for (const auto& message : result.AllMessages()) texts << message.text;
  return texts;
}

QList<Kind> Kinds(const ExportResult& result) {
  QList<Kind> kinds;
  for (const auto& message : result.AllMessages()) kinds << message.kind;
  return kinds;
}

}  // namespace

class TestChangeSetExport : public QObject {
  Q_OBJECT

 private slots:
  void ExportsTheRowsOfThePeriod_data() {
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("rows");
    // Ann's own user row was added on 2010-02-10 by the test site.
    QTest::newRow("crop added on the cut-off day, crop changed after it, old crop stays")
        << 20090115 << "Crop"
        << QStringList{"2|" + kCropB + "|Bean|Lab||" + kHardTrimmed + "|||Bo|20090115|0||0|0",
                       "3|" + kCropC + "|Rice||||||Bo|20080101|1|Cy|20090120|235959"};
    QTest::newRow("change record of the day before stays out")
        << 20090115 << "Change"
        << QStringList{"2|EEEEEEEE-0000-0000-0000000000000002|Crop|Description||" + kHardTrimmed +
                       "|" + kCropB + "|2|Bo|20090115|200"};
    QTest::newRow("replacement records of the period")
        << 20090115 << "ReplacedGUID" << QStringList{"F2|F3|User|O'Neil|20090115|2"};
    QTest::newRow("attachment without its crop and link travels")
        << 20090116 << "CropLink" << QStringList{"1|" + kCropLink + "|1|1|Bo|20090116|90000||0|0"};
    // Crop 1 is the parent of the attachment and of two synonyms, yet gets one lookup row; synonym
    // 3's crop 99 does not exist, so it gets none.
    QTest::newRow("one lookup row per parent; none for a deleted parent")
        << 20090116 << "ID_GUID_lookup" << QStringList{"Crop|1|" + kCropA, "Link|1|" + kLink};
    QTest::newRow("synonyms in ID order")
        << 20090116 << "CropSynonym"
        << QStringList{"1|" + kSyn1 + "|1|Corn|common||Bo|20090116|1||0|0",
                       "2|" + kSyn2 + "|1|Mais|common||Bo|20090117|1||0|0",
                       "3|" + kSyn3 + "|99|Gone|||Bo|20090116|1||0|0"};
    QTest::newRow("users of the period") << 20100210 << "User" << QStringList{};
    QTest::newRow("after every stamp nothing travels") << 20100211 << "Crop" << QStringList{};
    // Nothing travels, so no parent needs a lookup row.
    QTest::newRow("after every stamp, no lookup rows")
        << 20100211 << "ID_GUID_lookup" << QStringList{};
    QTest::newRow("countries seeded long ago stay") << 20090101 << "Country" << QStringList{};
  }

  void ExportsTheRowsOfThePeriod() {
    QFETCH(int, cutoff);
    QFETCH(QString, table);
    QFETCH(QStringList, rows);
    TestSite site;
    Seed(site.main());
    // With a cut-off on or before 20100210, Ann's user row travels, and its GUID is made fresh for
    // each site.
    if (table == u"User" && cutoff <= 20100210) {
      // The test site's own user: its GUID is fresh, so compare everything but it.
      QVERIFY(ChangeSetExport(site.session()).Run(cutoff, false).ok);
      const QStringList users = ReadRows(site.session().exchange(), table);
      QCOMPARE(users.size(), 1);
      QVERIFY(users[0].endsWith(QStringLiteral("|Ann|Brask|Ann|20100210|93005||0|0")));
      return;
    }
    const ExportResult result = ChangeSetExport(site.session()).Run(cutoff, false);
    QVERIFY(result.ok);
    QCOMPARE(ReadRows(site.session().exchange(), table), rows);
    // The date is rebuilt from the integer: 20090115 gives 2009, 200901 % 100 = 1 padded to "01",
    // and 15, so "2009-01-15".
    QCOMPARE(result.closing.text,
             QStringLiteral("The database was successfully exported to ZEB_Import database (only "
                            "changes from %1-%2-%3)")
                 .arg(cutoff / 10000)
                 .arg(cutoff / 100 % 100, 2, 10, QChar(u'0'))
                 .arg(cutoff % 100, 2, 10, QChar(u'0')));
  }

  void ClosingMessageAndCompactedStoreReplaceTheOldOnes() {
    TestSite site;
    Seed(site.main());
    const QString folder = site.session().folders().exchange;
    // Run without a second argument packs: the archive is checked below.
    const ExportResult result = ChangeSetExport(site.session()).Run(20090115);
    QVERIFY(result.ok);
    QCOMPARE(Texts(result),
             QStringList{"The database was successfully exported to ZEB_Import database (only "
                         "changes from 2009-01-15)"});
    QCOMPARE(result.closing.kind, Kind::kInformation);
    // The export shows nothing itself: its caller does.
    QCOMPARE(site.prompter().texts(), QStringList{});
    QVERIFY(QFile::exists(folder + "/ZEB_Import.7z"));
    // The working, new and packed intermediate files are all gone after a good export.
    for (const char* left : {"ZEB_Import_Work.mdb", "ZEB_Import_New.mdb", "ZEB_Import_New.7z"}) {
      QVERIFY2(!QFile::exists(folder + u'/' + QString::fromLatin1(left)), left);
    }
    // The archive holds the store that now stands under ZEB_Import.mdb.
    QFile store(folder + "/ZEB_Import.mdb");
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QString unpacked = site.Path("unpacked.mdb");
    QCOMPARE(tolvane::exchange::UnpackExchangeDatabase(folder + "/ZEB_Import.7z", unpacked),
             QString());
    QFile copy(unpacked);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // Unpacking the archive must give the .mdb byte for byte.
    QCOMPARE(copy.readAll(), store.readAll());
    // The session's exchange connection reads the new store.
    QCOMPARE(ReadRows(site.session().exchange(), "Crop").size(), 2);
  }

  void ResultCountsTheRowsAndNamesTheFiles_data() {
    QTest::addColumn<bool>("pack");
    QTest::newRow("packed") << true;
    QTest::newRow("not packed") << false;
  }

  // Two crops and a synonym of one: the result says what each table received and which
  // files now stand in the exchange folder.
  void ResultCountsTheRowsAndNamesTheFiles() {
    QFETCH(bool, pack);
    TestSite site;
    Put(site.main(), "Crop", {1, kCropA, "Maize", "", "", "", "", "", "Bo", 20090101, 1, "", 0, 0});
    Put(site.main(), "Crop", {2, kCropB, "Bean", "", "", "", "", "", "Bo", 20090102, 1, "", 0, 0});
    Put(site.main(), "CropSynonym", {1, kSyn1, 1, "Corn", "", "", "Bo", 20090103, 1, "", 0, 0});
    const ExportResult result = ChangeSetExport(site.session()).Run(20090101, pack);
    QVERIFY(result.ok);

    std::map<QString, qint64> expected;
    // Every step's table starts at 0, so result.rows must name each table, even those that
    // received nothing.
    for (const auto& step : tolvane::exchange::ExportSteps()) expected[step.table] = 0;
    expected["Crop"] = 2;
    expected["CropSynonym"] = 1;
    expected["User"] = 1;  // Ann, added by the test site
    // Crop 1 travels itself with this cut-off, so its synonym needs no lookup row, unlike the
    // 20090116 case above.
    expected["ID_GUID_lookup"] = 0;
    QCOMPARE(result.rows, expected);
    for (const auto& [table, count] : result.rows) {
      QVERIFY2(ReadRows(site.session().exchange(), table).size() == count, qPrintable(table));
    }

    // Stages are recorded in the order they finish; without packing only kPacked drops out of this
    // list.
    std::vector<ExportStage> stages = {ExportStage::kFolderReady,     ExportStage::kWorkStoreOpened,
                                       ExportStage::kExchangeCleared, ExportStage::kTablesWritten,
                                       ExportStage::kLookupsWritten,  ExportStage::kCompacted,
                                       ExportStage::kPacked,          ExportStage::kFilesReplaced};
    if (!pack) std::erase(stages, ExportStage::kPacked);
    QCOMPARE(result.stages, stages);
    // A good export keeps its only text in result.closing; messages stays empty.
    QCOMPARE(result.messages, std::vector<tolvane::exchange::ExportMessage>{});

    const QString folder = site.session().folders().exchange;
    QCOMPARE(result.exchange_file, folder + "/ZEB_Import.mdb");
    // On this fresh site no earlier archive exists, so without packing no .7z is in the folder at
    // all.
    QCOMPARE(result.archive_file, pack ? folder + "/ZEB_Import.7z" : QString());
    QCOMPARE(QFileInfo::exists(folder + "/ZEB_Import.7z"), pack);
  }

  // Each fault leaves the previous export files exactly as they were.
  void FailureLeavesThePreviousFiles_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    const QString failed = QStringLiteral(
        "The export to ZEB_Import database failed (only changes from 2009-01-15); the previous "
        "export files ZEB_Import.mdb and ZEB_Import.7z in %1 are unchanged");
    QTest::newRow("a step fails")
        << "step"
        << QStringList{"The column ChangeDate of table Change holds soon, which is not a number\n",
                       "Could not export the Change records", failed};
    QTest::newRow("compaction cannot write its file")
        << "compact"
        << QStringList{
               "ZEB_Import database could not be compacted!\r\n14|unable to open "
               "database: FOLDER/ZEB_Import_New.mdb\t",
               failed};
    QTest::newRow("archive cannot be written") << "pack" << QStringList{"archive:", failed};
    QTest::newRow("exchange store is not a database")
        << "foreign" << QStringList{"foreign:", failed};
  }

  void FailureLeavesThePreviousFiles() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    TestSite site;
    Seed(site.main());
    const QString folder = site.session().folders().exchange;
    // A first export at 20090101 leaves the previous files that each fault must keep.
    QVERIFY(ChangeSetExport(site.session()).Run(20090101).ok);
    const QByteArray old_store = Contents(folder + "/ZEB_Import.mdb");
    const QByteArray old_archive = Contents(folder + "/ZEB_Import.7z");

    QByteArray expected_store = old_store;
    if (fault == u"step") {
      // The fault needs a text stored in a number column, which only the file store allows.
      if (tolvane::test::OnServer()) QSKIP("A server keeps no text in a number column");
      // A text in a number column cannot be written as a number.
      QVERIFY(site.main().Run("UPDATE Change SET ChangeDate = 'soon' WHERE ChangeID = 1"));
      // 'soon' sorts after every number, so the row passes the date test.
    } else if (fault == u"compact") {
      // A folder in the place of the compacted file makes writing it fail.
      QVERIFY(QDir().mkpath(folder + "/ZEB_Import_New.mdb"));
    } else if (fault == u"pack") {
      // A folder in the place of the partial archive file makes packing fail.
      QVERIFY(QDir().mkpath(folder + "/ZEB_Import_New.7z.part"));
    } else {
      // The connections are closed before the store file is overwritten, so the session holds no
      // handle on it.
      tolvane::store::CloseConnections(site.session().connections());
      QFile foreign(folder + "/ZEB_Import.mdb");
      QVERIFY(foreign.open(QIODevice::WriteOnly));
      foreign.write("not a store");
      foreign.close();
      // A store that was never a database is left as it is, so the foreign bytes are what must
      // remain.
      expected_store = "not a store";
    }
    const ExportResult result = ChangeSetExport(site.session()).Run(20090115);
    QVERIFY(!result.ok);
    // Every message of a failed export is an error, the closing one included.
    QCOMPARE(Kinds(result), QList<Kind>(messages.size(), Kind::kError));
    QVERIFY(!result.Did(ExportStage::kFilesReplaced));
    QVERIFY(result.exchange_file.isEmpty() && result.archive_file.isEmpty());
    QStringList texts = Texts(result);
    // FOLDER stands in the data rows for the exchange folder, and %1 in the closing message is
    // filled with the same folder.
    for (QString& message : messages) message.replace(QStringLiteral("FOLDER"), folder);
    messages.last() = messages.last().arg(folder);
    // The reason after "could not be written: " comes from the file system, so only the prefix is
    // checked and then replaced with the row's placeholder.
    if (fault == u"pack") {
      QCOMPARE(texts.size(), 2);
      QVERIFY2(texts[0].startsWith(QStringLiteral("The file %1/ZEB_Import.7z could not be "
                                                  "written: ")
                                       .arg(folder)),
               qPrintable(texts[0]));
      texts[0] = "archive:";
    }
    if (fault == u"foreign") {
      QCOMPARE(texts.value(0),
               QStringLiteral("%1/ZEB_Import.mdb is not a database file (it holds other data); "
                              "it was left as it is")
                   .arg(folder));
      texts[0] = "foreign:";
    }
    QCOMPARE(texts, messages);
    QCOMPARE(Contents(folder + "/ZEB_Import.mdb"), expected_store);
    QCOMPARE(Contents(folder + "/ZEB_Import.7z"), old_archive);
    // A failed export leaves no working store behind.
    QVERIFY(!QFile::exists(folder + "/ZEB_Import_Work.mdb"));
  }

  // Cancel while the tables are written or while packing: one message, the previous files
  // stand, no working file is left.
  void CancelLeavesThePreviousFiles_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("writing") << "Writing ZEB_Import.mdb";
    QTest::newRow("packing") << "Packing ZEB_Import.mdb";
  }

  void CancelLeavesThePreviousFiles() {
    QFETCH(QString, step);
    TestSite site;
    Seed(site.main());
    const QString folder = site.session().folders().exchange;
    // The first export makes the previous files that the cancelled run must leave alone.
    QVERIFY(ChangeSetExport(site.session()).Run(20090101).ok);
    const QByteArray old_store = Contents(folder + "/ZEB_Import.mdb");
    const QByteArray old_archive = Contents(folder + "/ZEB_Import.7z");
    QStringList steps;
    ChangeSetExport exporter(site.session());
    // The callback gets the step's name and two counts. It adds a name only when it differs from
    // the last one, and returns false, which cancels, once the chosen step is reached.
    exporter.set_progress([&](const QString& now, qint64, qint64) {
      // value(-1) on the empty list gives an empty string, so the first step is always recorded.
      if (steps.value(steps.size() - 1) != now) steps << now;
      return now != step;
    });
    const ExportResult result = exporter.Run(20090115);
    QVERIFY(!result.ok && result.cancelled);
    // The export stopped at the chosen step, since the callback was not called again after
    // returning false.
    QCOMPARE(steps.last(), step);
    QCOMPARE(Texts(result),
             QStringList{QStringLiteral("The export was cancelled (only changes from 2009-01-15); "
                                        "the previous export files ZEB_Import.mdb and "
                                        "ZEB_Import.7z in %1 are unchanged")
                             .arg(folder)});
    // A cancel is reported as information, not as an error.
    QCOMPARE(Kinds(result), QList<Kind>{Kind::kInformation});
    QCOMPARE(Contents(folder + "/ZEB_Import.mdb"), old_store);
    QCOMPARE(Contents(folder + "/ZEB_Import.7z"), old_archive);
    // Only the two previous files remain, with no working or new files beside them.
    QCOMPARE(QDir(folder).entryList({"ZEB_*"}, QDir::Files),
             (QStringList{"ZEB_Import.7z", "ZEB_Import.mdb"}));
  }

  // Names held twice (letter case aside) by a main store from before it kept them unique
  // all travel: the exchange store guards no name.
  void DoubledNamesTravelBoth() {
    TestSite site;
    // Dropping the unique indexes lets the main store hold names that differ only in letter case.
    QVERIFY(site.main().Run("DROP INDEX ux_Country_Country"));
    QVERIFY(site.main().Run("DROP INDEX ux_User_User"));
    Put(site.main(), "Country",
        {"G1", "Atlantis", "AT", "ATL", "Europe", "Bo", 20090116, 1, "", 0, 0});
    Put(site.main(), "Country",
        {"G2", "ATLANTIS", "AX", "ATX", "Europe", "Bo", 20090116, 2, "", 0, 0});
    Put(site.main(), "User", {"G3", "Cy", "Lab", "Bo", 20090116, 3, "", 0, 0});
    Put(site.main(), "User", {"G4", "CY", "Lab", "Bo", 20090116, 4, "", 0, 0});
    const ExportResult result = ChangeSetExport(site.session()).Run(20090116);
    QVERIFY(result.ok);
    QCOMPARE(Texts(result),
             QStringList{"The database was successfully exported to ZEB_Import database (only "
                         "changes from 2009-01-16)"});
    QStringList countries = ReadRows(site.session().exchange(), "Country");
    countries.sort();
    QCOMPARE(countries, (QStringList{"G1|Atlantis|AT|ATL|Europe|Bo|20090116|1||0|0",
                                     "G2|ATLANTIS|AX|ATX|Europe|Bo|20090116|2||0|0"}));
    // Beside the test site's own user.
    QStringList users = ReadRows(site.session().exchange(), "User").filter("|Lab|");
    users.sort();
    QCOMPARE(users, (QStringList{"G3|Cy|Lab|Bo|20090116|3||0|0", "G4|CY|Lab|Bo|20090116|4||0|0"}));
  }

  // The new archive and database take the places of the old ones both or not at all, and the
  // closing message says which.
  void ReplacementIsBothOrNeither_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("closing");
    // The closing message when neither file was replaced; %1 is the target path and %2 the reason
    // the rename gave.
    const QString neither = QStringLiteral(
        "The export to ZEB_Import database failed (only changes from 2009-01-15): %1 could not "
        "be replaced (%2); the previous export files ZEB_Import.mdb and ZEB_Import.7z in FOLDER "
        "are unchanged");
    QTest::newRow("a folder stands where the archive goes")
        << "folder" << QStringList{} << neither.arg("FOLDER/ZEB_Import.7z", "Is a directory");
    QTest::newRow("archive cannot be renamed")
        << "" << QStringList{"ZEB_Import_New.7z"}
        << neither.arg("FOLDER/ZEB_Import.7z", "Read-only file system");
    QTest::newRow("database cannot be renamed: the previous archive is put back")
        << "" << QStringList{"ZEB_Import_New.mdb"}
        << neither.arg("FOLDER/ZEB_Import.mdb", "Read-only file system");
    QTest::newRow("first export, database cannot be renamed: the new archive is removed")
        << "no archive" << QStringList{"ZEB_Import_New.mdb"}
        << neither.arg("FOLDER/ZEB_Import.mdb", "Read-only file system");
    QTest::newRow("database cannot be renamed nor the previous archive put back")
        << "" << QStringList{"ZEB_Import_New.mdb", "ZEB_Import_Old.7z"}
        << QStringLiteral(
               "The export to ZEB_Import database failed (only changes from 2009-01-15): "
               "FOLDER/ZEB_Import.mdb could not be replaced (Read-only file system), and "
               "ZEB_Import.7z could not be set back as it was (Read-only file system). In "
               "FOLDER, ZEB_Import.7z now holds the new export while ZEB_Import.mdb is the "
               "previous one; the previous archive is kept as ZEB_Import_Old.7z; export again "
               "before sending the archive");
  }

  void ReplacementIsBothOrNeither() {
    QFETCH(QString, fault);
    QFETCH(QStringList, failing);
    QFETCH(QString, closing);
    TestSite site;
    Seed(site.main());
    const QString folder = site.session().folders().exchange;
    const QString archive = folder + "/ZEB_Import.7z";
    // The first export at 20090101 puts three crops in the previous store.
    QVERIFY(ChangeSetExport(site.session()).Run(20090101).ok);
    if (fault == u"folder") {
      QVERIFY(QFile::remove(archive));
      QVERIFY(QDir().mkpath(archive));
    } else if (fault == u"no archive") {
      QVERIFY(QFile::remove(archive));
    }
    const QByteArray old_store = Contents(folder + "/ZEB_Import.mdb");
    const QByteArray old_archive = Contents(archive);

    ChangeSetExport change_set(site.session());
    // Renames go through this hook. It fails, with a fixed reason, when the source file's name is
    // listed in `failing`, and otherwise renames on disk, returning the error text or an empty
    // string.
    change_set.set_rename([&failing](const QString& source, const QString& target) {
      if (failing.contains(QFileInfo(source).fileName()))
        return QStringLiteral("Read-only file system");
      std::error_code error;
      std::filesystem::rename(QFile::encodeName(source).toStdString(),
                              QFile::encodeName(target).toStdString(), error);
      return error ? QString::fromStdString(error.message()) : QString();
    });
    const ExportResult result = change_set.Run(20090115);
    QVERIFY(!result.ok);
    QCOMPARE(Texts(result), QStringList{QString(closing).replace("FOLDER", folder)});
    QCOMPARE(result.closing.kind, Kind::kError);
    QCOMPARE(Contents(folder + "/ZEB_Import.mdb"), old_store);
    // The session reads the previous store again: three crops from 2009-01-01 on.
    QCOMPARE(ReadRows(site.session().exchange(), "Crop").size(), 3);
    // Only when ZEB_Import_Old.7z cannot be renamed back does the new archive stay in place with
    // the old one beside it.
    const bool mixed = failing.contains("ZEB_Import_Old.7z");
    // Only an archive that could not be set back stays in place.
    QCOMPARE(result.archive_file, mixed ? archive : QString());
    QCOMPARE(result.exchange_file, QString());
    if (mixed) {
      QVERIFY(Contents(archive) != old_archive);
      QCOMPARE(Contents(folder + "/ZEB_Import_Old.7z"), old_archive);
    } else {
      QCOMPARE(Contents(archive), old_archive);
      // In the folder case the directory itself must still stand where the archive goes.
      QCOMPARE(QFileInfo(archive).isDir(), fault == u"folder");
      QCOMPARE(QFileInfo::exists(archive), fault != u"no archive");
    }
    // Directories are listed too, so the folder standing in the archive's place is counted.
    QStringList left = QDir(folder).entryList({"ZEB_Import*"}, QDir::Files | QDir::Dirs);
    QStringList expected_left = {"ZEB_Import.mdb"};
    if (fault != u"no archive") expected_left << "ZEB_Import.7z";
    if (mixed) expected_left << "ZEB_Import_Old.7z";
    left.sort();
    expected_left.sort();
    QCOMPARE(left, expected_left);
  }

  void MissingFolderIsMadeAndUnusableFolderIsNamed() {
    TestSite site;
    Seed(site.main());
    // A folder that does not exist yet, two levels deep, is made by the export.
    const QString made = site.Path("new/exchange");
    QVERIFY(ChangeSetExport(site.session(), made).Run(20090115).ok);
    QVERIFY(QFile::exists(made + "/ZEB_Import.7z"));

    // A folder that cannot be made: a file stands where its parent should be.
    QFile blocker(site.Path("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent path is a file, so the folder cannot be made.
    const ExportResult result =
        ChangeSetExport(site.session(), site.Path("blocker/exchange")).Run(20090115);
    QVERIFY(!result.ok);
    // The export stops before kFolderReady, so no stage is recorded.
    QCOMPARE(result.stages, std::vector<ExportStage>{});
    QCOMPARE(Texts(result),
             (QStringList{QStringLiteral("The exchange folder %1 cannot be created")
                              .arg(site.Path("blocker/exchange")),
                          QStringLiteral("The export to ZEB_Import database failed (only changes "
                                         "from 2009-01-15); the previous export files "
                                         "ZEB_Import.mdb and ZEB_Import.7z in %1 are unchanged")
                              .arg(site.Path("blocker/exchange"))}));
  }

 private:
  // Returns empty bytes for a file that is missing or cannot be opened.
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// Runs without a GUI; the export test opens no window and uses no clipboard.
QTEST_GUILESS_MAIN(TestChangeSetExport)
#include "tst_change_set_export.moc"
