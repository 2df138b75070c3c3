/*
 * Tests the main window's editing behaviour: every test builds a TestSite, makes a FrmMain over
 * its session, installs the editing tabs and calls Load before probing anything. RecordingTab
 * takes the place of a tab's operations so that shows, adds, updates and deletes can be observed.
 * Walk drives a tab's ID history from a space-separated script and reports what Prev and Next
 * showed. The tests cover the loaded window's captions and lists, history walking and its
 * hundred-key cap, one operations object shared by the three PathogenCrop tabs, which boxes Clear
 * empties for each tab, the session information text, the status bar, and the exit prompt that
 * writes the settings.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "core/session.h"
#include "editing/editing_tabs.h"
#include "shell/frm_main.h"
#include "support/test_site.h"
#include "ui_frmMain.h"

using namespace tolvane::shell;
using namespace tolvane::core;
using tolvane::test::TestSite;

namespace {

// Stands in for a tab: its show records what the ID box held, and remembers it as a real
// show of a record that exists would.
class RecordingTab : public TabOperations {
 public:
  // Keeps a reference to the window, so the window must still exist whenever Show runs.
  RecordingTab(FrmMain& window, int tab_index) : window_(window), tab_index_(tab_index) {}
  // Returns the tab's own line edit, so text the window writes into a tab's key box lands here;
  // PathogenCropTabsShareTheirOperations reads it back.
  QLineEdit* KeyBox() override { return &key_box; }
  void Show() override {
    // Reads the key from the window's ID box, not from key_box, so it sees exactly what Walk or
    // Prev and Next put there.
    const QString key = window_.IdBoxText(tab_index_).trimmed();
    shown << key;
    // An empty key is recorded in shown but never remembered, so showing a blank ID leaves the
    // history unchanged.
    if (!key.isEmpty()) window_.RememberVisitedID(tab_index_, key);
  }
  void Add() override { calls << QStringLiteral("Add"); }
  void Update() override { calls << QStringLiteral("Update"); }
  void Delete() override { calls << QStringLiteral("Delete"); }

  // Every key Show saw, blanks included; Walk compares its size before and after a step to tell
  // whether that step showed anything.
  QStringList shown;
  // Names of the edit operations in the order they were invoked.
  QStringList calls;
  QLineEdit key_box;

 private:
  FrmMain& window_;
  int tab_index_;
};

// Runs a script of steps on one tab: "5" shows key 5 (as the search button would), "<" and
// ">" press Prev ID and Next ID, "-5" deletes key 5 from the history, "clear" presses Clear.
// Returns the keys that Prev and Next showed.
QStringList Walk(FrmMain& window, RecordingTab& tab, int tab_index, const QString& script) {
  QStringList walked;
  for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
    // Taken before the step so that the step's effect on shown can be measured afterwards.
    const qsizetype before = tab.shown.size();
    if (step == u"<") {
      window.PrevID(tab_index);
    } else if (step == u">") {
      window.NextID(tab_index);
    } else if (step == u"clear") {
      window.Clear(tab_index);
    } else if (step.startsWith(u'-')) {
      // Removal shows nothing, so the step adds nothing to the result.
      window.RemoveVisitedID(tab_index, step.mid(1));
      continue;
    } else {
      // Setting the box and then calling Show mimics a search; these steps build the history and
      // are left out of the result.
      window.SetIdBoxText(tab_index, step);
      tab.Show();
      continue;
    }
    // A step that showed nothing yields "·". For example, Prev on an empty history gives "·",
    // while Next there shows the blank ID and gives an empty string, so the joined result is "· ".
    walked << (tab.shown.size() > before ? tab.shown.last() : QStringLiteral("·"));
  }
  return walked;
}

// A control of a tab's form, by its object name.
template <typename T>
T* Find(FrmMain& window, const char* name) {
  // The lookup searches all descendants by object name; qFatal stops the whole run instead of
  // failing one test, so a renamed control shows up at once.
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (!control) qFatal("No control %s", name);
  return control;
}

}  // namespace

// Each private slot is run as a test by QTest; functions ending in _data supply rows for the slot
// of the same name.
class TestFrmMain : public QObject {
  Q_OBJECT

 private slots:
  void LoadPreparesTheWindow() {
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    Ui::frmMain& ui = window.ui();
    // The title has two spaces before the version, and the comparison is exact.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tolvane  v.1.0"));
    QStringList captions;
    for (int i = 0; i < ui.SSTab1->count(); ++i) captions << ui.SSTab1->tabText(i);
    // The captions are compared as they are stored, including the leading space of " Pathogen
    // Synonym" and the ampersands in the two extra PathogenCrop parts.
    QCOMPARE(captions, QStringList({"Import Req", "Crop", "Crop Synonym", "Country", "Pathogen",
                                    " Pathogen Synonym", "PathogenCrop", "PathogenCrop &2.part",
                                    "PathogenCrop &3.part", "Reference"}));
    QCOMPARE(ui.SSTab1->currentIndex(), 0);
    // Both country combos are filled with the same 249 entries during Load.
    QCOMPARE(Find<QComboBox>(window, "cmbCountry")->count(), 249);
    QCOMPARE(Find<QComboBox>(window, "cmbCountry2")->count(), 249);
    QVERIFY(Find<QComboBox>(window, "cmbCountry")->findText(QStringLiteral("Côte d'Ivoire")) >= 0);
    QCOMPARE(Find<QComboBox>(window, "cmbImportPermitReq")->itemText(0), QStringLiteral("Yes"));
    QCOMPARE(Find<QComboBox>(window, "cmbNonGMO")->itemText(1), QStringLiteral("No"));
    QCOMPARE(Find<QComboBox>(window, "cmbNonGMO")->count(), 2);
    // The first flag and the three pathogen synonym buttons start hidden.
    QVERIFY(Find<QWidget>(window, "picFlag0")->isHidden());
    QVERIFY(Find<QWidget>(window, "cmdSearchPathSynDesc")->isHidden() &&
            Find<QWidget>(window, "cmdTogglePathSyn")->isHidden() &&
            Find<QWidget>(window, "cmdSearchPathSynAdv")->isHidden());
    // Load must raise no prompt.
    QVERIFY(site.prompter().texts().isEmpty());
  }

  void HistoriesWalk_data() {
    QTest::addColumn<int>("tab_index");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("walked");
    // Trace: 5, 9 and 12 are recorded; the three Prev presses show 9, 5, and then 5 again at the
    // start; the three Next presses show 9, 12, and then 12 again at the end.
    QTest::newRow("back to the first, then on to the last") << int(kCropTab) << "5 9 12 < < < > > >"
                                                            << "9 5 5 9 12 12";
    // After Prev reaches 9, searching 9 again does not move it to the end: Prev then shows 5 and
    // Next shows 9, whereas a history of 5 12 9 would have made Prev show 12.
    QTest::newRow("showing a recorded key again stays put") << int(kCropTab) << "5 9 12 < 9 < >"
                                                            << "9 5 9";
    QTest::newRow("empty history: Prev does nothing, Next shows the empty ID")
        << int(kPathogenTab) << "< >"
        << "· ";
    // Prev lands on 9, which is then removed; Next shows 12 and Prev shows 5, so the position has
    // fallen back to 5.
    QTest::newRow("deleting the current record steps back")
        << int(kReferenceTab) << "5 9 12 < -9 > <"
        << "9 12 5";
    // Removing 12 while on 9 leaves 9 as the last key, so Next shows 9 again and Prev shows 5.
    QTest::newRow("deleting a later record keeps the current one")
        << int(kImportTab) << "5 9 12 < -12 > <"
        << "9 9 5";
    // With 5 gone the history is 9 12 at position 12, so Prev shows 9 and Next shows 12.
    QTest::newRow("deleting an earlier record keeps the current one")
        << int(kCropSynonymTab) << "5 9 12 -5 < >"
        << "9 12";
    QTest::newRow("deleting a key never shown changes nothing")
        << int(kPathogenSynonymTab) << "5 9 -7 < >"
        << "5 9";
    // Clear shows nothing ("·") and moves the position past the end, so Next shows Peru, the last
    // country, and Prev shows Kenya.
    QTest::newRow("Country Clear: Next shows the last country, Prev the one before")
        << int(kCountryTab) << "France Kenya Peru < < clear > <"
        << "Kenya France · Peru Kenya";
    // Walks the second PathogenCrop part: 3 and 4 are recorded, Prev shows 3 and Next shows 4.
    QTest::newRow("the three PathogenCrop tabs share one history")
        << int(kPathogenCrop2Tab) << "3 4 < >"
        << "3 4";
  }
  void HistoriesWalk() {
    QFETCH(int, tab_index);
    QFETCH(QString, script);
    QFETCH(QString, walked);
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    auto tab = std::make_shared<RecordingTab>(window, tab_index);
    // Replaces the installed operations of this tab only, so Prev, Next and Clear reach the
    // recorder.
    window.SetTabOperations(tab_index, tab);
    QCOMPARE(Walk(window, *tab, tab_index, script).join(u' '), walked);
  }

  void HistoriesHoldAHundredKeys() {
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    auto tab = std::make_shared<RecordingTab>(window, kCropTab);
    window.SetTabOperations(kCropTab, tab);
    QString script;
    // Shows keys 1 to 101, each followed by a space, so the "> <" steps can be appended directly.
    for (int id = 1; id <= 101; ++id) script += QString::number(id) + u' ';
    // The 101st is shown but not recorded: Next stays on the 100th.
    QCOMPARE(Walk(window, *tab, kCropTab, script + QStringLiteral("> <")),
             QStringList({"100", "99"}));
    // The history lives in the session by record kind, so the cap can be checked without the
    // window.
    QCOMPARE(site.session().history(RecordKind::kCrop).count(), 100);
    // 103 shows: the 101 searches plus one each for Next and Prev.
    QCOMPARE(tab->shown.size(), 103);
  }

  void PathogenCropTabsShareTheirOperations() {
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    auto sheet = std::make_shared<RecordingTab>(window, kPathogenCropTab);
    // One recorder serves all three PathogenCrop parts, so a call from any of them lands in the
    // same lists.
    for (int index : {kPathogenCrop2Tab, kPathogenCrop3Tab, kPathogenCropTab}) {
      window.SetTabOperations(index, sheet);
    }
    auto crop = std::make_shared<RecordingTab>(window, kCropTab);
    window.SetTabOperations(kCropTab, crop);
    const auto click = [&window](const QString& name) {
      QTest::mouseClick(window.findChild<QPushButton*>(name), Qt::LeftButton);
    };
    // The assertions below expect the clicks on cmdAdd4, cmdUpdate5 and cmdDelete7 to reach the
    // shared sheet, and the click on cmdAdd0 to reach the crop tab.
    click(QStringLiteral("cmdAdd4"));
    click(QStringLiteral("cmdUpdate5"));
    click(QStringLiteral("cmdDelete7"));
    click(QStringLiteral("cmdAdd0"));
    click(QStringLiteral("cmdAdd3"));  // a tab without operations: nothing happens
    QCOMPARE(sheet->calls, QStringList({"Add", "Update", "Delete"}));
    QCOMPARE(crop->calls, QStringList({"Add"}));
    // Writing the third part's ID box goes through the shared operations' KeyBox.
    window.SetIdBoxText(kPathogenCrop3Tab, QStringLiteral("8"));
    QCOMPARE(sheet->key_box.text(), QStringLiteral("8"));
  }

  void ClearEmptiesTheTabsBoxes_data() {
    QTest::addColumn<int>("tab_index");
    // Boxes that Clear must empty on this tab; "kept" lists boxes of other tabs that Clear must
    // leave alone.
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("crop")
        << int(kCropTab)
        << QStringList{"txtCropID",          "cmbCropName",      "txtDataProvider",
                       "txtVerifiedBy",      "lstSynonyms",      "lstLinks",
                       "txtCropDescription", "txtCropTreatment", "txtCropBestPractices",
                       "txtCropAdded",       "txtCropChanged"}
        << QStringList{"txtCropSynID", "txtPathogenID", "cmbCrop2"};
    QTest::newRow("crop synonym") << int(kCropSynonymTab)
                                  << QStringList{"txtCropSynID",    "txtCropID2",
                                                 "cmbCrop2",        "cmbCropSynonym",
                                                 "cmbCropSynType",  "txtCropSynDescription",
                                                 "txtCropSynAdded", "txtCropSynChanged"}
                                  << QStringList{"txtCropID", "cmbCropName"};
    QTest::newRow("country") << int(kCountryTab)
                             << QStringList{"cmbCountry", "txtISO2",         "txtISO3",
                                            "cmbRegion",  "txtCountryAdded", "txtCountryChanged"}
                             << QStringList{"cmbCountry2", "txtCropCountryID"};
    QTest::newRow("pathogen") << int(kPathogenTab)
                              << QStringList{"txtPathogenID",    "cmbPathogenName",
                                             "cmbPathogenType",  "lstPathSynonyms",
                                             "lstPathLinks",     "txtPathDescription",
                                             "txtPathogenAdded", "txtPathogenChanged"}
                              << QStringList{"txtPathSynID", "cmbPathName"};
    // One list serves all three PathogenCrop rows: clearing any part must empty the boxes of all
    // three parts.
    const QStringList sheet = {"txtPathCropID",
                               "txtPathCrop2ID",
                               "txtPathCrop3ID",
                               "txtPathCropTitle",
                               "txtPathCropTitle2",
                               "txtPathCropTitle3",
                               "cmbPathogen2",
                               "cmbPathogen3",
                               "cmbPathogen4",
                               "txtPathogen5ID",
                               "txtPathogen6ID",
                               "txtPathogen7ID",
                               "cmbCrop4",
                               "cmbCrop5",
                               "cmbCrop6",
                               "txtCrop4ID",
                               "txtCrop6ID",
                               "txtCrop7ID",
                               "cmbPathCropImportance",
                               "lstPathCropLinks",
                               "txtPathCropDescription",
                               "txtPathSignificance",
                               "txtSymptoms",
                               "txtBiology",
                               "txtDetection",
                               "txtPathTreatment",
                               "txtParticleMorphology",
                               "txtCause",
                               "txtGeographical",
                               "txtPathCropAdded",
                               "txtPathCropChanged",
                               "txtPathCrop2Added",
                               "txtPathCrop2Changed",
                               "txtPathCrop3Added",
                               "txtPathCrop3Changed"};
    for (int index : {kPathogenCrop2Tab, kPathogenCrop3Tab, kPathogenCropTab}) {
      // The row name carries the tab index, so the three rows stay distinct.
      QTest::addRow("pathogen-crop %d", index)
          << index << sheet << QStringList{"txtPathogenID", "cmbCrop", "cmbCropName"};
    }
    QTest::newRow("pathogen synonym")
        << int(kPathogenSynonymTab)
        << QStringList{"txtPathSynID",       "txtPathogen4ID",   "cmbPathName",
                       "cmbPathogenSynonym", "cmbPathSynType",   "txtPathSynDescription",
                       "txtPathSynAdded",    "txtPathSynChanged"}
        << QStringList{"txtPathogenID", "cmbPathogenName"};
    QTest::newRow("import requirement") << int(kImportTab) << QStringList{"txtCropCountryID",
                                                                          "cmbCountry2",
                                                                          "cmbNonGMO",
                                                                          "cmbImportPermitReq",
                                                                          "txtShippingRequirement",
                                                                          "txtChemicalTreatment",
                                                                          "txtImportAdded",
                                                                          "txtImportChanged",
                                                                          "lstImportPathogens"}
                                        << QStringList{"cmbCrop", "cmbCountry"};
    QTest::newRow("reference") << int(kReferenceTab)
                               << QStringList{"txtLinkID",    "cmbLink",
                                              "cmbLinkType",  "txtLinkDescription",
                                              "txtLinkAdded", "txtLinkChanged"}
                               << QStringList{"txtCropID"};
  }
  void ClearEmptiesTheTabsBoxes() {
    QFETCH(int, tab_index);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, kept);
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    const auto fill = [&window](const QString& name) {
      QWidget* box = window.findChild<QWidget*>(name);
      // Fails the row, naming the box, when the name matches no widget.
      QVERIFY2(box, qPrintable(name));
      if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(QStringLiteral("x"));
      if (auto* text = qobject_cast<QPlainTextEdit*>(box)) text->setPlainText(QStringLiteral("x"));
      if (auto* list = qobject_cast<QListWidget*>(box)) list->addItem(QStringLiteral("x"));
      // Combos are filled through their edit text, which is what is_empty later checks with
      // currentText.
      if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(QStringLiteral("x"));
    };
    const auto is_empty = [&window](const QString& name) {
      QWidget* box = window.findChild<QWidget*>(name);
      if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text().isEmpty();
      if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText().isEmpty();
      if (auto* list = qobject_cast<QListWidget*>(box)) return list->count() == 0;
      if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText().isEmpty();
      // A widget of any other type counts as non-empty, so listing one under emptied fails the
      // row.
      return false;
    };
    // Kept boxes are filled as well, so their later non-empty check proves Clear left them alone.
    for (const QString& name : emptied + kept) fill(name);
    // Both flags are shown and both synonym combos given an item, so the checks below can confirm
    // that each is reset only by its own tab.
    Find<QWidget>(window, "picFlag0")->show();
    Find<QWidget>(window, "picFlag1")->show();
    Find<QComboBox>(window, "cmbCropSynonym")->addItem(QStringLiteral("Corn"));
    Find<QComboBox>(window, "cmbPathogenSynonym")->addItem(QStringLiteral("Blight"));
    window.Clear(tab_index);
    for (const QString& name : emptied) QVERIFY2(is_empty(name), qPrintable(name));
    for (const QString& name : kept) QVERIFY2(!is_empty(name), qPrintable(name));
    // Only the country tab hides the first flag and only the import tab hides the second.
    QCOMPARE(Find<QWidget>(window, "picFlag0")->isHidden(), tab_index == kCountryTab);
    QCOMPARE(Find<QWidget>(window, "picFlag1")->isHidden(), tab_index == kImportTab);
    QCOMPARE(Find<QComboBox>(window, "cmbCropSynonym")->count() == 0, tab_index == kCropSynonymTab);
    QCOMPARE(Find<QComboBox>(window, "cmbPathogenSynonym")->count() == 0,
             tab_index == kPathogenSynonymTab);
    // The country lists keep their countries; only the shown text goes.
    QCOMPARE(Find<QComboBox>(window, "cmbCountry")->count(), 249);
  }

  void SessionInformationNamesTheStores() {
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    // Triggering the menu action must produce exactly one prompt text.
    window.ui().mnuSession->trigger();
    const QString home = site.Path(QStringLiteral("home"));
    // Lines end in \r\n, and every path is built from the site's home folder.
    QCOMPARE(site.prompter().texts(),
             QStringList(QStringLiteral("This is the current session information: \r\n"
                                        "User : Ann\r\n"
                                        "Global Path : %1\r\n"
                                        "ZEB database : %1/Database/Tolvane.mdb\r\n"
                                        "ZEB Import database : %1/Database/ZEB_Import.mdb\r\n"
                                        "ZEB program v.1.0")
                             .arg(home)));
  }

  // The status bar names the signed-in user and the store in use: the embedded file, or the
  // data source that stands in for it.
  void StatusBarNamesUserAndStore_data() {
    // False keeps the embedded database file; true points the session at an ODBC data source named
    // ZEB.
    QTest::addColumn<bool>("data_source");
    QTest::newRow("embedded file") << false;
    QTest::newRow("data source") << true;
  }
  void StatusBarNamesUserAndStore() {
    QFETCH(bool, data_source);
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    // The data source row needs the SQLite ODBC driver at this path and is skipped when it is
    // absent.
    if (data_source && !QFile::exists(driver)) QSKIP("SQLite ODBC driver missing");
    // The site does not start the session, so the odbc.ini written below exists before StartUp
    // reads its configuration.
    TestSite site(TestSite::Start::kNothing);
    if (data_source) {
      const QString folder = site.Path(QStringLiteral("odbc"));
      QDir().mkpath(folder);
      QFile ini(site.Path(QStringLiteral("odbc.ini")));
      QVERIFY(ini.open(QIODevice::WriteOnly));
      // Defines a data source ZEB using the driver, with its database file in the odbc folder.
      ini.write(QStringLiteral("[ZEB]\nDriver=%1\nDatabase=%2/Tolvane.mdb\n")
                    .arg(driver, folder)
                    .toUtf8());
    }
    QVERIFY(site.session().StartUp());
    site.AddUser(QStringLiteral("Ann"), QStringLiteral("Brask"));
    // Signs in with the same name and second field passed to AddUser; the middle field is left
    // empty.
    site.session().SignIn({QStringLiteral("Ann"), {}, QStringLiteral("Brask")});
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    // The user label shows the name followed by the second sign-in field in parentheses.
    QCOMPARE(Find<QLabel>(window, "lblStatusUser")->text(), QStringLiteral("User: Ann (Brask)"));
    QCOMPARE(Find<QLabel>(window, "lblStatusStore")->text(),
             data_source ? QStringLiteral("Store: data source ZEB")
                         : QStringLiteral("Store: ") +
                               site.Path(QStringLiteral("home/Database/Tolvane.mdb")));
    // The window is never shown, so visibility is checked relative to the window rather than on
    // screen.
    QVERIFY(window.statusBar()->isVisibleTo(&window));
  }

  void ExitAsksAndWritesTheSettings() {
    TestSite site;
    FrmMain window(site.session());
    tolvane::editing::InstallEditingTabs(window);
    window.Load();
    window.show();
    // Counts Ended signals, to prove that only the accepted exit emits one.
    QSignalSpy ended(&window, &FrmMain::Ended);
    const QString settings = site.session().folders().SettingsFile();
    // Removing the file first lets the existence checks show exactly when the settings get
    // written.
    QFile::remove(settings);
    // Queues a refusal for the next prompt: the exit button must then leave the window open and
    // write nothing.
    site.prompter().Answer({false});
    QTest::mouseClick(window.ui().cmdExit, Qt::LeftButton);
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists(settings));
    // With a yes queued, close must succeed, asking the same question a second time.
    site.prompter().Answer({true});
    QVERIFY(window.close());
    QCOMPARE(site.prompter().texts(),
             QStringList({"? Are you sure you want to exit?", "? Are you sure you want to exit?"}));
    // The second prompt, from close, carries the program's title.
    QCOMPARE(site.prompter().titles().value(1), QStringLiteral("ZEB program"));
    QCOMPARE(ended.count(), 1);
    QFile file(settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written settings must begin with the signed-in user as a User= line ending in \r\n.
    QVERIFY(file.readLine().startsWith("User=Ann\r\n"));
  }
};

// Creates the application and runs every test slot; the moc include is needed because TestFrmMain
// is declared in this source file.
QTEST_MAIN(TestFrmMain)
#include "tst_frm_main.moc"
