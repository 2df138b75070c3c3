#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

#include "exchange/archive_7z.h"
#include "exchange/change_set_import.h"
#include "exchange/windows/exchange_commands.h"
#include "exchange_rows.h"
#include "shell/frm_main.h"
#include "store/server_admin.h"
#include "two_sites.h"
#include "ui_frmMain.h"

using tolvane::store::Prompter;
using tolvane::test::CopyMainStore;
using tolvane::test::Put;
using tolvane::test::Site;

namespace {

constexpr qint32 kDay = 20100210;
const QString kBackupFailed =
    QStringLiteral("Error when trying to make a backup copy of the ZEB database");
const QString kUndone =
    QStringLiteral("The import failed and was undone: the main database is unchanged.");
const QString kNothingNew = QStringLiteral(
    "There doesn't seem to be any new changes in the import database, do you still want to "
    "import?");

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main store as it stands: its file byte for byte, or on a server every table's count
// and checksum.
QByteArray MainState(Site& site) {
  if (!tolvane::test::OnServer()) return Bytes(site.session().folders().MainDatabaseFile());
  QByteArray state;
  for (const tolvane::store::Table& table : tolvane::store::Tables()) {
    if (table.exchange_only) continue;
    const auto digest = tolvane::store::DigestTable(site.session().main(), table);
    state +=
        table.name.toUtf8() + ' ' + QByteArray::number(digest.rows) + ' ' + digest.checksum + '\n';
  }
  return state;
}

QString ArchiveOf(Site& site) {
  return QDir(site.session().folders().exchange).filePath(QStringLiteral("ZEB_Import.7z"));
}

QString BackupOf(Site& site) {
  return QDir(site.session().folders().main_database).filePath(QStringLiteral("ZEB_Backup.mdb"));
}

// Two sites from one start; A has added a crop with a synonym and edited the crop.
struct Pair {
  Site a;
  Site b{QStringLiteral("Bob")};
  QString crop;
  Pair() {
    a.At(kDay, 80000);
    crop = a.Add("Crop", {"maize", "", "", "", "", ""});
    CopyMainStore(a, b);
    a.At(kDay, 90000);
    a.Add("CropSynonym", {a.IdOf("Crop", crop), "corn", "", ""});
    a.Edit("Crop", crop, "Description", "from A");
  }
  // A's change set, changed by `tamper` on its way (run on A's exchange store) and packed
  // into B's exchange folder.
  void Send(const std::function<void(tolvane::store::Connection&)>& tamper = {}) {
    a.Export(kDay);
    if (tamper) tamper(a.session().exchange());
    QFile::remove(ArchiveOf(b));
    QCOMPARE(tolvane::exchange::PackExchangeDatabase(a.session().folders().ExchangeDatabaseFile(),
                                                     ArchiveOf(b)),
             QString());
  }
  bool ImportIntoB(bool ask, bool dry_run, QString* report = nullptr) {
    b.prompter().TakeTexts();
    return tolvane::exchange::ImportCommand(b.session(),
                                            [&](const QString& text, const QString&) {
                                              if (report) *report += text;
                                            })
        .Run({ask, dry_run});
  }
};

using Tamper = std::function<void(tolvane::store::Connection&)>;

void Sql(tolvane::store::Connection& connection, const QString& sql) {
  if (!connection.Run(sql)) QFAIL(qPrintable(connection.ErrorText()));
}

QString Summary(const QString& crop_line, qint64 changes, const QString& user, qint64 most,
                const QString& earliest, const QString& link_line = QStringLiteral("0 new 0")) {
  const QStringList closings = {"Pathogen",
                                "Crop",
                                "Link",
                                "User",
                                "Country",
                                "Crop Synonym",
                                "Pathogen Synonym",
                                "Pathogen Link",
                                "Crop Link",
                                "Import Requirement",
                                "PathogenCrop",
                                "PathogenCrop Link",
                                "Import Requirement Pathogen"};
  QString text =
      QStringLiteral("This is a summary of the import database which you are about to import:") +
      QStringLiteral("\r\nThere are %1 new Change records\r\n").arg(changes);
  for (const QString& closing : closings) {
    QString counts = QStringLiteral("0 new 0 updated 0");
    if (closing == u"Crop") counts = crop_line;
    if (closing == u"Crop Synonym") counts = link_line + QStringLiteral(" updated 0");
    text += QStringLiteral("There are %1 deleted %2 records\r\n").arg(counts, closing);
  }
  return text +
         QStringLiteral("The %1 most common changes were by user '%2'\r\n").arg(most).arg(user) +
         QStringLiteral("The earliest change was ") + earliest;
}

}  // namespace

class TestImportCommand : public QObject {
  Q_OBJECT

 private slots:
  // The summary counts what OK will apply; Details shows it field by field, changing
  // nothing; Cancel leaves the store as it was, without a backup.
  void SummaryDetailsAndCancelChangeNothing() {
    Pair sites;
    sites.Send();
    const QByteArray before = MainState(sites.b);
    sites.b.prompter().Choose({Prompter::Choice::kDetails, Prompter::Choice::kCancel});
    QString preview;
    QVERIFY(!sites.ImportIntoB(true, false, &preview));
    const QString summary = Summary(QStringLiteral("0 new 1 updated 0"), 1, QStringLiteral("Ann"),
                                    3, QStringLiteral("2010-02-10"), QStringLiteral("1 new 0"));
    QCOMPARE(sites.b.prompter().texts(), (QStringList{"? " + summary, "? " + summary}));
    QVERIFY2(preview.startsWith(QStringLiteral("Import preview, 2010-02-10 09:30:05: what OK "
                                               "will change (nothing has been changed yet)")),
             qPrintable(preview));
    QVERIFY2(preview.contains(QStringLiteral("from A")), qPrintable(preview));
    QCOMPARE(MainState(sites.b), before);
    QVERIFY(!QFile::exists(BackupOf(sites.b)));
  }

  // Cancel on the progress bar, while unpacking or halfway through the import, stops it with
  // one message: the store is as it was and the archive stays to be imported later.
  void CancelStopsTheImportAndChangesNothing_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    const QString cancelled =
        QStringLiteral("The import was cancelled: the main database is unchanged.");
    QTest::newRow("unpacking") << "Unpacking ZEB_Import.7z"
                               << cancelled +
                                      QStringLiteral(
                                          " The previous ZEB_Import.mdb and the archive were kept; "
                                          "nothing was imported.");
    QTest::newRow("importing") << "Importing: new records under others" << cancelled;
  }

  void CancelStopsTheImportAndChangesNothing() {
    QFETCH(QString, step);
    QFETCH(QString, message);
    Pair sites;
    sites.Send();
    const QByteArray before = MainState(sites.b);
    sites.b.prompter().CancelProgressAt(step);
    QVERIFY(!sites.ImportIntoB(false, false));
    QCOMPARE(sites.b.prompter().texts(), QStringList{message});
    QCOMPARE(sites.b.prompter().progress_steps().last(), step);
    QCOMPARE(MainState(sites.b), before);
    QVERIFY(QFile::exists(ArchiveOf(sites.b)));
  }

  // The closing texts of an empty change set, and the question that comes before it.
  void AnEmptyChangeSetAsksFirst() {
    Pair sites;
    sites.Send([](tolvane::store::Connection& exchange) {
      for (const tolvane::store::Table& table : tolvane::store::Tables()) {
        Sql(exchange, QStringLiteral("DELETE FROM %1").arg(tolvane::store::SqlName(table.name)));
      }
    });
    sites.b.prompter().Answer({true, false});
    QVERIFY(!sites.ImportIntoB(true, false));
    QCOMPARE(
        sites.b.prompter().texts(),
        (QStringList{"? " + kNothingNew, "? " + Summary(QStringLiteral("0 new 0 updated 0"), 0, {},
                                                        0, QStringLiteral("9999-99-99"))}));
  }

  // What the change set can hold that must not reach the store: each stops the import with
  // its message before anything is written, and leaves no backup.
  void BadChangeSetsStopBeforeAnyWrite_data() {
    QTest::addColumn<Tamper>("tamper");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("messages");
    const QString lacks = QStringLiteral(
        "ZEB_Import.7z does not hold a change set: its ZEB_Import.mdb lacks %1. The previous "
        "ZEB_Import.mdb and the archive were kept; nothing was imported.");
    QTest::newRow("damaged archive")
        << Tamper() << QByteArray("7z\xBC\xAF\x27\x1C junk") << QStringList{"cannot be read"};
    QTest::newRow("lacks a table")
        << Tamper([](auto& exchange) { Sql(exchange, QStringLiteral("DROP TABLE CropLink")); })
        << QByteArray() << QStringList{lacks.arg(QStringLiteral("the table CropLink"))};
    QTest::newRow("lacks a column") << Tamper([](auto& exchange) {
      Sql(exchange, QStringLiteral("ALTER TABLE Crop DROP COLUMN Treatment"));
    }) << QByteArray() << QStringList{lacks.arg(QStringLiteral("the column Crop.Treatment"))};
    QTest::newRow("hostile table of a change")
        << Tamper([](auto& exchange) {
             Sql(exchange, QStringLiteral("UPDATE Change SET Table_ = 'Crop; DROP TABLE Crop'"));
           })
        << QByteArray()
        << QStringList{
               "The change record names the table 'Crop; DROP TABLE Crop' and the "
               "field 'Description', which this program does not have\n"};
    QTest::newRow("hostile field of a change")
        << Tamper([](auto& exchange) {
             Sql(exchange, QStringLiteral("UPDATE Change SET Field = 'CropGUID = 1 --'"));
           })
        << QByteArray()
        << QStringList{
               "The change record names the table 'Crop' and the field 'CropGUID = 1 "
               "--', which this program does not have\n"};
    QTest::newRow("hostile type of a replacement")
        << Tamper([](auto& exchange) {
             Sql(exchange, QStringLiteral("INSERT INTO ReplacedGUID VALUES ('x', 'y', "
                                          "'Change', 'Ann', 20100210, 1)"));
           })
        << QByteArray()
        << QStringList{
               "The replacement record names the table 'Change', which this program "
               "does not have\n"};
  }

  void BadChangeSetsStopBeforeAnyWrite() {
    QFETCH(Tamper, tamper);
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, messages);
    Pair sites;
    sites.Send(tamper);
    if (!archive.isEmpty()) {
      QFile file(ArchiveOf(sites.b));
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(archive);
    }
    const QByteArray before = MainState(sites.b);
    QVERIFY(!sites.ImportIntoB(false, false));
    const QString said = sites.b.prompter().texts().join(u'\n');
    for (const QString& message : messages) QVERIFY2(said.contains(message), qPrintable(said));
    QCOMPARE(MainState(sites.b), before);
    QVERIFY(!QFile::exists(BackupOf(sites.b)));
    // The archive is kept until an import of it has committed.
    QVERIFY(QFile::exists(ArchiveOf(sites.b)));
  }

  // A backup that cannot be made ends the command before the import; the earlier backup
  // and the store stay as they were.
  void AFailedBackupEndsTheCommand() {
    if (tolvane::test::OnServer()) QSKIP("A server store keeps its own backups: none is made");
    Pair sites;
    sites.Send();
    QFile old(BackupOf(sites.b));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier backup");
    old.close();
    // The working copy's name is taken by a folder that cannot be removed.
    QVERIFY(QDir().mkpath(BackupOf(sites.b) + QStringLiteral(".part/in the way")));
    const QByteArray before = MainState(sites.b);
    QVERIFY(!sites.ImportIntoB(false, false));
    QCOMPARE(sites.b.prompter().texts().last(), kBackupFailed);
    QCOMPARE(MainState(sites.b), before);
    QCOMPARE(Bytes(BackupOf(sites.b)), QByteArray("earlier backup"));
  }

  // A dry run goes through every step and rolls back: the file is byte for byte the same.
  void ADryRunLeavesTheStoreByteIdentical() {
    Pair sites;
    sites.Send();
    const QByteArray before = MainState(sites.b);
    QString report;
    QVERIFY(sites.ImportIntoB(false, true, &report));
    QVERIFY2(report.contains(QStringLiteral("what the import would change (nothing has been "
                                            "changed)")),
             qPrintable(report));
    QCOMPARE(MainState(sites.b), before);
    QVERIFY(!QFile::exists(BackupOf(sites.b)));
  }

  // Texts with quotes, line breaks and letters beyond ASCII, stamps left null and IDs beyond
  // 32 bits arrive as they were sent.
  void OddValuesArriveIntact() {
    Pair sites;
    const QString odd = QStringLiteral("O'Brien \"x\"\r\nzweite Zeile: Ærøskøbing, 東京");
    sites.a.Edit("Crop", sites.crop, "Treatment", odd);
    sites.Send([](tolvane::store::Connection& exchange) {
      Sql(exchange, QStringLiteral("UPDATE CropSynonym SET CropSynonymID = 5000000000, "
                                   "ChangedByUser = NULL, ChangedByDate = NULL, "
                                   "ChangedByTime = NULL"));
      Sql(exchange, QStringLiteral("UPDATE Crop SET CropID = 6000000000"));
      Sql(exchange, QStringLiteral("UPDATE CropSynonym SET CropID = 6000000000"));
      Sql(exchange, QStringLiteral("UPDATE Change SET ChangeOfID = 6000000000 WHERE Table_ = "
                                   "'Crop'"));
    });
    QVERIFY(sites.ImportIntoB(false, false));
    QCOMPARE(sites.b.Value("Crop", sites.crop, "Treatment"), odd);
    const QVariant synonym_crop = sites.b.main().Scalar(
        QStringLiteral("SELECT CropID FROM CropSynonym WHERE CropSynonym = 'corn'"));
    QCOMPARE(synonym_crop.toLongLong(), sites.b.IdOf("Crop", sites.crop));
    QVERIFY(sites.b.main()
                .Scalar(QStringLiteral("SELECT MAX(CropSynonymID) FROM CropSynonym"))
                .toLongLong() < 100);
  }

  // The plan the summary was made from serves the import only while nothing else has been
  // committed to the store; a crop another program adds meanwhile is numbered with the rest.
  void APlanIsMadeAgainAfterAnotherCommit() {
    Pair sites;
    sites.a.At(kDay, 93000);
    sites.a.Add("Crop", {"bean", "", "", "", "", ""});
    sites.Send();
    QVERIFY(sites.ImportIntoB(false, true));  // unpacks the archive
    tolvane::exchange::ImportPlan plan;
    QVERIFY(plan.Build(sites.b.main(), sites.b.session().exchange()));
    // A server's mark is the snapshot of all its databases: any commit there, also by the
    // tests running beside this one, makes the plan be built again. Only a store of one's
    // own promises that an untouched store keeps the plan.
    if (!tolvane::test::OnServer()) {
      QVERIFY(plan.StillCurrent(sites.b.main(), sites.b.session().exchange()));
    }
    {
      tolvane::store::Connection other(QStringLiteral("another program"));
      other.UseServer(sites.b.main().server());
      QVERIFY(other.Open(sites.b.session().folders().MainDatabaseFile()));
      Put(other, "Crop", {2, "{other}", "pea", "", "", "", "", "", "Cy", kDay, 91000, "", 0, 0});
    }
    QVERIFY(!plan.StillCurrent(sites.b.main(), sites.b.session().exchange()));
    tolvane::store::AuditTrail audit(sites.b.main(), sites.b.site().clock(), "Bob");
    QVERIFY(tolvane::exchange::ChangeSetImport(sites.b.main(), sites.b.session().exchange(), audit)
                .Run(false, &plan)
                .ok);
    tolvane::store::Query crops(sites.b.main(), "SELECT CropName FROM Crop ORDER BY CropID");
    QVERIFY(crops.Exec());
    QStringList names;
    while (crops.Next()) names << crops.Text(u"CropName");
    QCOMPARE(names, (QStringList{"maize", "pea", "bean"}));
  }

  // A site that imports its own change set finds nothing new, and OK changes nothing.
  void ItsOwnChangeSetChangesNothing() {
    Pair sites;
    sites.a.Export(kDay);
    const QStringList before = sites.a.Snapshot();
    sites.a.prompter().TakeTexts();
    sites.a.prompter().Answer({true, true});
    QVERIFY(tolvane::exchange::ImportCommand(sites.a.session(), [](const QString&, const QString&) {
            }).Run());
    QCOMPARE(sites.a.prompter().texts().first(), "? " + kNothingNew);
    QCOMPARE(sites.a.prompter().texts().last(), QStringLiteral("Import finished!"));
    QCOMPARE(sites.a.Snapshot(), before);
  }

  // The menu entry runs the import and opens its report, written beside the program.
  void TheMenuEntryImportsAndShowsTheReport() {
    Pair sites;
    sites.Send();
    tolvane::shell::FrmMain window(sites.b.session());
    auto& commands = tolvane::exchange::InstallExchangeCommands(window);
    QString shown;
    QString file;
    commands.set_report_viewer([&](const QString& text, const QString& where) {
      shown = text;
      file = where;
    });
    QVERIFY(window.ui().mnuImport->isEnabled());
    sites.b.prompter().TakeTexts();
    sites.b.prompter().Choose({Prompter::Choice::kOk});
    window.ui().mnuImport->trigger();
    QCOMPARE(sites.b.prompter().texts().last(), QStringLiteral("Import finished!"));
    QCOMPARE(file, QDir(sites.b.session().folders().program).filePath("ImportReport.txt"));
    QCOMPARE(QString::fromUtf8(Bytes(file)), shown);
    QVERIFY2(shown.startsWith(QStringLiteral("Import of ZEB_Import.7z, ")), qPrintable(shown));
    QCOMPARE(sites.b.Value("Crop", sites.crop, "Description"), QStringLiteral("from A"));
    if (tolvane::test::OnServer()) {
      QVERIFY(!QFile::exists(BackupOf(sites.b)));
    } else {
      QCOMPARE(Bytes(BackupOf(sites.b)).left(16), QByteArray("SQLite format 3\0", 16));
    }
  }
};

QTEST_MAIN(TestImportCommand)
#include "tst_import_command.moc"
