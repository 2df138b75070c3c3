/*
 * Checks the repair of blank Change GUIDs and the offer to send an export by mail, each against a
 * fresh TestSite whose main and exchange stores are filled row by row with Put and read back as
 * '|'-joined rows. RepairChangeGuids gives fresh GUIDs to the main store's leading run of blank
 * records, one per group with the same `of` and `time`. Exchange records then take the GUID of
 * their matching main record. The prompter records each text shown, so the notice is checked to
 * appear once or not at all. The window tests install the exchange commands on an FrmMain and
 * drive Load or ExportFrom.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include "exchange/change_guid_repair.h"
#include "exchange/windows/exchange_commands.h"
#include "exchange_rows.h"
#include "shell/frm_main.h"
#include "support/test_site.h"
#include "ui_frmMain.h"

using tolvane::test::Put;
using tolvane::test::ReadRows;
using tolvane::test::TestSite;

namespace {

const QString kNotice =
    QStringLiteral("The program needs to fix the GUID values of the Change table - please wait");

// A change record; `guid` may be empty. Records with the same `of` and `time` match.
QVariantList Change(int id, const QString& guid, const QString& of, int time,
                    const QString& to = QStringLiteral("x")) {
  // The fields come back from ReadRows in this order: Change(1, "G1", "C1", 1) reads as
  // 1|G1|Crop|CropName|a|x|C1|1|Bo|20090101|1.
  return {id, guid, "Crop", "CropName", "a", to, of, 1, "Bo", 20090101, time};
}

// Takes the second '|' field: "1|G1|Crop|..." gives "G1", and "8||Crop|..." gives an empty string.
QString GuidOf(const QString& row) { return row.section(u'|', 1, 1); }

}  // namespace

class TestChangeGuidRepair : public QObject {
  Q_OBJECT

 private slots:
  void NothingToRepairShowsAndWritesNothing() {
    TestSite site;
    Put(site.main(), "Change", Change(1, "G1", "C1", 1));
    // The exchange store holds the same GUID as the main store, so neither store has anything to
    // repair.
    Put(site.session().exchange(), "Change", Change(1, "G1", "C1", 1));
    QVERIFY(tolvane::exchange::RepairChangeGuids(site.main(), site.session().exchange(),
                                                 site.prompter()));
    // No record needs repair, so the notice is never shown.
    QCOMPARE(site.prompter().texts(), QStringList{});
    QCOMPARE(ReadRows(site.main(), "Change"),
             QStringList{"1|G1|Crop|CropName|a|x|C1|1|Bo|20090101|1"});
  }

  void MainRepairsItsLeadingRunByGroups() {
    TestSite site;
    Put(site.main(), "Change", Change(1, "", "C1", 1, "first"));
    // A GUID of only a blank counts as missing: row 2 ends up with the GUID made for row 1.
    Put(site.main(), "Change", Change(2, " ", "C1", 1, "second"));  // same group as 1
    Put(site.main(), "Change", Change(3, "", "C2", 2));
    Put(site.main(), "Change", Change(4, "G4", "C3", 3));
    // The run to repair ends at the first record with a GUID, here G4, so this record keeps its
    // empty GUID.
    Put(site.main(), "Change", Change(5, "", "C4", 4));  // after a GUID: left alone
    QVERIFY(tolvane::exchange::RepairChangeGuids(site.main(), site.session().exchange(),
                                                 site.prompter()));
    QCOMPARE(site.prompter().texts(), QStringList{kNotice});
    const QStringList rows = ReadRows(site.main(), "Change");
    // A new GUID has 35 characters, the same form as "AAAAAAAA-0000-0000-0000000000000001".
    QCOMPARE(GuidOf(rows[0]).size(), 35);
    QCOMPARE(GuidOf(rows[1]), GuidOf(rows[0]));
    QCOMPARE(GuidOf(rows[2]).size(), 35);
    QVERIFY(GuidOf(rows[2]) != GuidOf(rows[0]));
    QCOMPARE(GuidOf(rows[3]), QStringLiteral("G4"));
    QCOMPARE(GuidOf(rows[4]), QString());
    // The busy state set while repairing must be cleared again.
    QVERIFY(!site.prompter().busy());
  }

  void ExchangeTakesTheMainGuidOrStaysWithout() {
    TestSite site;
    Put(site.main(), "Change", Change(1, "G1", "C1", 1));
    // From_ and To_ play no part in the match.
    Put(site.session().exchange(), "Change", Change(7, "", "C1", 1, "other text"));
    // No main record has `of` C9, so this record keeps its empty GUID rather than getting a new
    // one.
    Put(site.session().exchange(), "Change", Change(8, "", "C9", 1));
    QVERIFY(tolvane::exchange::RepairChangeGuids(site.main(), site.session().exchange(),
                                                 site.prompter()));
    QCOMPARE(site.prompter().texts(), QStringList{kNotice});
    QCOMPARE(ReadRows(site.session().exchange(), "Change"),
             (QStringList{"7|G1|Crop|CropName|a|other text|C1|1|Bo|20090101|1",
                          "8||Crop|CropName|a|x|C9|1|Bo|20090101|1"}));
  }

  // The load's last step, with its notice once although both stores need repair.
  void MainWindowLoadRepairsOnce() {
    TestSite site;
    Put(site.main(), "Change", Change(1, "", "C1", 1));
    Put(site.session().exchange(), "Change", Change(1, "", "C1", 1));
    tolvane::shell::FrmMain window(site.session());
    tolvane::exchange::InstallExchangeCommands(window);
    // Installing the commands is enough to enable the export menu, before Load has run.
    QVERIFY(window.ui().mnuExport->isEnabled());
    window.Load();
    QCOMPARE(site.prompter().texts(), QStringList{kNotice});
    const QString guid = GuidOf(ReadRows(site.main(), "Change").value(0));
    QCOMPARE(guid.size(), 35);
    // The exchange copy holds the GUID just made in main, so main is repaired before the exchange
    // store is matched against it.
    QCOMPARE(GuidOf(ReadRows(site.session().exchange(), "Change").value(0)), guid);
  }

  // ok answers the send question, admin is the address in exchange.ini (empty means none), and
  // mail_program chooses between a stub launcher and an empty PATH.
  void SendOffer_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<bool>("mail_program");
    QTest::newRow("cancel") << false << QString() << true;
    QTest::newRow("no administrator set") << true << QString() << true;
    QTest::newRow("administrator") << true << "admin@example.org" << true;
    QTest::newRow("no mail program, no administrator") << true << QString() << false;
    QTest::newRow("no mail program") << true << "admin@example.org" << false;
  }

  // Cancel in the cut-off window still leads to the offer of the earlier archive. Without a
  // mail program the file to send is named and on the clipboard all the same.
  void SendOffer() {
    QFETCH(bool, ok);
    QFETCH(QString, admin);
    QFETCH(bool, mail_program);
    // The name signed in and the clock set below both appear in the mail body checked at the end.
    TestSite site(TestSite::Start::kStartedUp);
    site.session().SignIn({"Ann & Bo", {}, "Brask"});
    site.clock().Set({QDate(2010, 3, 2), QTime(14, 3, 9)});
    if (!admin.isEmpty()) {
      // The AdministratorEmail setting becomes the last xdg-email argument, and is named in the
      // fallback text when mail cannot be opened.
      QFile settings(site.session().folders().program + "/exchange.ini");
      QVERIFY(settings.open(QIODevice::WriteOnly));
      settings.write("AdministratorEmail=" + admin.toUtf8() + "\n");
    }
    tolvane::shell::FrmMain window(site.session());
    auto& commands = tolvane::exchange::InstallExchangeCommands(window);
    QStringList launched;
    if (mail_program) {
      // The stub records the program and its arguments, and returns an empty string, which counts
      // as success, so no real mail program starts.
      commands.set_mail_launcher([&](const QString& program, const QStringList& arguments) {
        launched = QStringList{program} + arguments;
        return QString();
      });
    }
    // The real launcher looks for xdg-email on a PATH that holds none.
    const QByteArray path = qgetenv("PATH");
    QVERIFY(QDir().mkpath(site.Path("no-programs")));
    if (!mail_program) qputenv("PATH", QFile::encodeName(site.Path("no-programs")));
    // A known clipboard text shows whether the export put the archive path there.
    QGuiApplication::clipboard()->setText("earlier text");
    // The single answer goes to the yes/no question that opens the offer.
    site.prompter().Answer({ok});
    commands.ExportFrom(0);
    // PATH is restored straight after the call, before any check can return from the test.
    qputenv("PATH", path);
    const QString archive = site.session().folders().exchange + "/ZEB_Import.7z";
    // The prompter records a question with a leading "? ".
    QStringList expected = {
        "? Do you want to send the exported database to a database administrator?"};
    if (ok && mail_program) {
      expected << "An email ready to send should open up soon. If there is no attachment, you "
                  "may have to click the attachment button manually and specify the file in "
                  "file name with Paste Clipboard (CTRL+V)\r\n\r\nThe file to send is " +
                      archive;
    } else if (ok) {
      expected << "The mail program could not be opened: xdg-email was not found on the PATH. "
                  "Write the email to " +
                      (admin.isEmpty() ? QStringLiteral("the database administrator") : admin) +
                      " yourself and attach the file; its name is on the clipboard, to paste "
                      "with CTRL+V\r\n\r\nThe file to send is " +
                      archive;
    }
    QCOMPARE(site.prompter().texts(), expected);
    if (!ok) {
      // After Cancel nothing is launched and the clipboard keeps its earlier text.
      QCOMPARE(launched, QStringList{});
      QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("earlier text"));
      return;
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), archive);
    if (!mail_program) return;
    QStringList arguments = {"xdg-email",
                             "--subject",
                             "ZEB export",
                             "--body",
                             "This is an export of the ZEB database ZEB.exe v1.0 from Ann & Bo "
                             "date 2010-03-02 14:03:09",
                             "--attach",
                             archive};
    // Without an administrator set, the archive is the last argument.
    if (!admin.isEmpty()) arguments << admin;
    QCOMPARE(launched, arguments);
  }
};

// Builds a full GUI application, which the window and the clipboard need; the export test below
// runs without a GUI.
QTEST_MAIN(TestChangeGuidRepair)
#include "tst_change_guid_repair.moc"
