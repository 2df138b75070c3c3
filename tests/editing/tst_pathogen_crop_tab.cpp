/*
 * Tests the PathogenCrop sheet, which the main window spreads over a first tab and two further
 * parts, by driving the window through MainWindowSite. Each test builds a fresh site, seeds
 * pathogens, crops and sheets straight into the store, and calls Refill so the window's lists
 * match those rows. It then shows a sheet, types into boxes found by object name, clicks buttons
 * by name, and checks four things: the prompter's messages, the focused box, the stored rows with
 * their Change and ReplacedGUID records, and the shared history. Copies and CompareCopies read the
 * eight boxes that repeat the sheet on each tab, so one call checks that all three tabs agree.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "store/helpers.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
using tolvane::test::NeverChangedUser;
namespace store = tolvane::store;

namespace {

// Messages the window is expected to show; every comparison is exact, so wording, blanks and
// spelling must match the window's text to the letter.
const QString kFillId = QStringLiteral("Please fill out the ID field");
const QString kDigitsOnly = QStringLiteral("Please fill out the ID field with digits only");
const QString kUpdateFailed = QStringLiteral("Could not update this PathogenCrop record");
// The update's success message names the pathogen and crop of sheet 7 as Seed and PutSheet create
// it (pathogen 1, crop 1).
const QString kUpdated = QStringLiteral(
    "PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' succesfully updated");
// Fixed GUID for sheet 7, so that Change and ReplacedGUID rows can be compared against a known
// value instead of one from NewRecordGuid; it is 35 characters long, the same length the add test
// expects of a generated GUID.
const QString kGuid7 = QStringLiteral("0000000A-0000-0000-0000000000000007");

// The nine free texts in the order of the table, by box.
const QStringList kTextBoxes = {
    "txtPathCropDescription", "txtPathSignificance", "txtSymptoms",           "txtBiology",
    "txtDetection",           "txtPathTreatment",    "txtParticleMorphology", "txtCause",
    "txtGeographical"};

// A sheet whose free texts are named after their column and the sheet ("Symptoms 7").
void PutSheet(MainWindowSite& site, int id, int pathogen_id, int crop_id,
              const QString& title = QStringLiteral("Old title"),
              const QString& importance = QStringLiteral("High"), const QString& guid = {}) {
  // For id 7 and "Symptoms" this gives "Symptoms 7"; the show and update tests expect exactly
  // these texts back in the boxes and in Change.From_.
  const auto text = [id](const char* column) {
    return QString::fromLatin1(column) + u' ' + QString::number(id);
  };
  // Values go in the table's column order: ID, GUID, PathogenID, CropID, Title, Description,
  // Importance, then the eight other texts, so Importance sits between Description and
  // Significance. An empty guid gets a fresh one. NeverChangedUser::kNull leaves ChangedByUser
  // null, which updateIsAllOrNothing reads back as "<null>".
  site.InsertEarlierRow(
      QStringLiteral("PathogenCrop"),
      {id, guid.isEmpty() ? store::NewRecordGuid() : guid, pathogen_id, crop_id, title,
       text("Description"), importance, text("Significance"), text("Symptoms"),
       text("BiologyTransmission"), text("Detection_or_Indexing"), text("Treatment"),
       text("ParticleMorphology"), text("Cause"), text("GeographicalDistribution")},
      NeverChangedUser::kNull);
}

// Pathogens 1 and 2, crops 1 and 2, and the lists as the window shows them after sign-in.
void Seed(MainWindowSite& site) {
  // Tests rely on these IDs: pathogen 1 Fusarium, 2 Ustilago maydis.
  site.PutPathogen(1, QStringLiteral("Fusarium"));
  site.PutPathogen(2, QStringLiteral("Ustilago maydis"));
  // Crop 2, Wheat, has no sheet in most tests, which makes it the crop used for adds that must
  // pass the twin check.
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Wheat"));
}

// Searches the whole window by object name. A missing box records a test failure through qFail but
// still returns null; qobject_cast of null gives null, so TextOf then returns an empty text and
// SetText does nothing.
QWidget* Widget(MainWindowSite& site, const QString& name) {
  QWidget* widget = site.window().findChild<QWidget*>(name);
  if (!widget) QTest::qFail(qPrintable(QStringLiteral("no box ") + name), __FILE__, __LINE__);
  return widget;
}

// The text a box shows, whatever kind of box it is.
QString TextOf(MainWindowSite& site, const QString& name) {
  // Tries each widget type in turn; any other kind of widget reads as an empty text.
  QWidget* box = Widget(site, name);
  if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
  // For a combo the current text is compared, which is what the window shows in the box, not an
  // item index.
  if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
  if (auto* text = qobject_cast<QPlainTextEdit*>(box)) return text->toPlainText();
  return {};
}

// Sets a box the way typing would, with no check of the result.
void SetText(MainWindowSite& site, const QString& name, const QString& value) {
  QWidget* box = Widget(site, name);
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(value);
  // A combo only gets edit text here, so no item is chosen and no activated signal fires; tests
  // that need the choose path call site.Choose or emit activated themselves.
  if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(value);
  if (auto* text = qobject_cast<QPlainTextEdit*>(box)) text->setPlainText(value);
}

// The tab a tab index stands for, as the person has it in front.
QWidget* Page(MainWindowSite& site, const QString& tab) {
  // The tab codes "4", "5" and "7" are also the suffixes of the buttons on those tabs (cmdAdd4,
  // cmdUpdate5, cmdDelete7); any other text maps to the first tab.
  if (tab == u"4") return site.ui().tabPathogenCrop2;
  if (tab == u"5") return site.ui().tabPathogenCrop3;
  return site.ui().tabPathogenCrop;
}

// Shows a sheet as the search button of the first tab does.
void ShowSheet(MainWindowSite& site, const QString& id) {
  // The ID always goes into the first tab's box, even when the test later works on another tab.
  site.sheet_form().txtPathCropID->setText(id);
  site.Click(QStringLiteral("cmdSearchPathCropID"));
}

// The boxes that repeat the sheet on each tab, by kind: ID, title, pathogen, pathogen ID,
// crop, crop ID, Added By, Changed By.
QStringList Copies(MainWindowSite& site, int part) {
  // One row per part, part 1 being the first tab; each row lists its eight boxes in the order that
  // the expected lists in CompareCopies use.
  static const QStringList names[3] = {
      {"txtPathCropID", "txtPathCropTitle", "cmbPathogen2", "txtPathogen5ID", "cmbCrop4",
       "txtCrop4ID", "txtPathCropAdded", "txtPathCropChanged"},
      {"txtPathCrop2ID", "txtPathCropTitle2", "cmbPathogen3", "txtPathogen6ID", "cmbCrop5",
       "txtCrop6ID", "txtPathCrop2Added", "txtPathCrop2Changed"},
      {"txtPathCrop3ID", "txtPathCropTitle3", "cmbPathogen4", "txtPathogen7ID", "cmbCrop6",
       "txtCrop7ID", "txtPathCrop3Added", "txtPathCrop3Changed"}};
  QStringList texts;
  // Index 2 of the result is the pathogen name and index 3 its ID, which showFillsAllThreeTabs
  // reads on their own.
  for (const QString& name : names[part - 1]) texts << TextOf(site, name);
  return texts;
}

// Every copy on the three tabs shows the same sheet.
void CompareCopies(MainWindowSite& site, const QStringList& expected) {
  // A failed QCOMPARE returns only from this helper, but the failure is already recorded against
  // the running test.
  for (int part = 1; part <= 3; ++part) {
    const QStringList copies = Copies(site, part);
    QCOMPARE(copies, expected);
  }
}

}  // namespace

// QtTest runs every private slot as a test in declaration order; a slot named X_data supplies rows
// to X, which then runs once per row.
class TstPathogenCropTab : public QObject {
  Q_OBJECT

 private slots:
  void showFillsAllThreeTabs();
  void idTexts_data();
  void idTexts();
  void addChecks_data();
  void addChecks();
  void addFromEachTab_data();
  void addFromEachTab();
  void addAtTheLimits_data();
  void addAtTheLimits();
  void defaultTitle_data();
  void defaultTitle();
  void updateChecks_data();
  void updateChecks();
  void updateWritesOneChangePerColumn_data();
  void updateWritesOneChangePerColumn();
  void updateOfAllColumnsInOrder();
  void updateWithNothingChanged();
  void updateIsAllOrNothing();
  void updateFromParts_data();
  void updateFromParts();
  void deleteChecks_data();
  void deleteChecks();
  void deleteFromEachTab_data();
  void deleteFromEachTab();
  void deleteRefusedWhileReferencesAttached_data();
  void deleteRefusedWhileReferencesAttached();
  void historyAndClearAreShared();
  void selectorsFollowIdsAndNames();
  void newPairMakesRoomForNewSheet();
  void chooseWithoutMatchDoesNothing();
};

// Checks that one show writes the sheet, its references and its stamps into every copy on all
// three tabs, replaces them on the next show, and leaves the name empty when the pathogen row is
// gone.
void TstPathogenCropTab::showFillsAllThreeTabs() {
  MainWindowSite site;
  Seed(site);
  // Title and importance are stored with blanks around them, so the checks below show that the
  // window trims both.
  PutSheet(site, 7, 1, 1, QStringLiteral(" Fusarium on maize "), QStringLiteral(" High "));
  PutSheet(site, 8, 2, 1);
  // ChangedByDate and ChangedByTime are plain numbers: 20100105 shows as 2010-01-05 and 70809 as
  // 07:08:09, the missing leading zero of the hour being supplied on display.
  site.Run(
      QStringLiteral("UPDATE PathogenCrop SET ChangedByUser = 'Cy', ChangedByDate = "
                     "20100105, ChangedByTime = 70809 WHERE PathogenCropID = 7"));
  // Link 2 has no URL, only a citation. Links 1 and 2 are attached to sheet 7 and link 3 to sheet
  // 8, so sheet 7's list must leave link 3 out.
  site.PutLink(1, QStringLiteral("http://b.example/fusarium"), QString());
  site.PutLink(2, QVariant(), QStringLiteral("Smith 2001"));
  site.PutLink(3, QStringLiteral("a-sheet.pdf"), QString());
  site.PutAttachment(QStringLiteral("PathogenCropLink"), 1, 7, 1);
  site.PutAttachment(QStringLiteral("PathogenCropLink"), 2, 7, 2);
  site.PutAttachment(QStringLiteral("PathogenCropLink"), 3, 8, 3);
  // Reloads the window's lists after the direct inserts, so the names of the seeded pathogens and
  // crops can be shown and chosen.
  site.Refill();

  // The padded ID " 7 " is accepted and shows sheet 7.
  ShowSheet(site, QStringLiteral(" 7 "));

  // A show that succeeds says nothing.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // The title arrives trimmed. Added By shows the stamp that InsertEarlierRow writes, and Changed
  // By shows the values set above.
  CompareCopies(site, {"7", "Fusarium on maize", "Fusarium", "1", "Maize", "1",
                       "Bo, 2009-01-01 08:00:00", "Cy, 2010-01-05 07:08:09"});
  // The importance is trimmed too.
  QCOMPARE(site.sheet_form().cmbPathCropImportance->currentText(), QStringLiteral("High"));
  const QStringList columns = {"Description",
                               "Significance",
                               "Symptoms",
                               "BiologyTransmission",
                               "Detection_or_Indexing",
                               "Treatment",
                               "ParticleMorphology",
                               "Cause",
                               "GeographicalDistribution"};
  // The boxes and the column names are paired by index, so kTextBoxes and this list must stay in
  // the same order.
  for (int i = 0; i < kTextBoxes.size(); ++i) {
    QCOMPARE(TextOf(site, kTextBoxes[i]), columns[i] + QStringLiteral(" 7"));
  }
  // The expected order puts the citation-only link first, with a trailing blank, ahead of the URL
  // link.
  QCOMPARE(site.Items(site.sheet_form().lstPathCropLinks),
           QStringList({"Smith 2001 ", "http://b.example/fusarium"}));
  // Each show of a sheet adds its ID to the sheet history.
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList({"7"}));

  // The next sheet replaces every copy and the references.
  ShowSheet(site, QStringLiteral("8"));
  // Sheet 8 was never changed, so the Changed By value left by sheet 7 must be gone from every
  // tab.
  CompareCopies(site, {"8", "Old title", "Ustilago maydis", "2", "Maize", "1",
                       "Bo, 2009-01-01 08:00:00", ""});
  // Only sheet 8's link remains; the list is replaced, not added to.
  QCOMPARE(site.Items(site.sheet_form().lstPathCropLinks), QStringList({"a-sheet.pdf"}));
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList({"7", "8"}));

  // A sheet whose pathogen is gone names none, rather than the pathogen shown before.
  site.Run(QStringLiteral("DELETE FROM Pathogen WHERE PathogenID = 2"));
  ShowSheet(site, QStringLiteral("8"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // Part 2's pathogen name box is empty while its pathogen ID box still holds the sheet's stored
  // PathogenID.
  QCOMPARE(Copies(site, 2).at(2), QString());
  QCOMPARE(Copies(site, 2).at(3), QStringLiteral("2"));
}

// What the show and the selectors on each tab make of a text in their ID box. Sheet 7
// (pathogen 1, crop 1) exists; so does sheet 1000, which "1e3" must never reach.
void TstPathogenCropTab::idTexts_data() {
  // Tab code, search button, the ID box it reads, the text typed, the expected messages in order,
  // and the sheet ID expected in the history.
  QTest::addColumn<QString>("tab");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("shown");  // the sheet shown, if any

  // One entry per search button on the three tabs: its tab code, button, ID box, the start of its
  // not-found message, and a padded text that must lead to sheet 7.
  const struct {
    const char* tab;
    const char* button;
    const char* box;
    const char* not_found;
    const char* padded;
    bool every_text;  // the other searches of a kind share its checks
  } searches[] = {
      {"7", "cmdSearchPathCropID", "txtPathCropID", "Could not find the PathogenCrop ID ", " 7 ",
       true},
      {"4", "cmdSearchPathCrop2", "txtPathCrop2ID", "Could not find the Pathogen Crop ID ", " 7 ",
       true},
      {"5", "cmdSearchPathCrop3", "txtPathCrop3ID", "Could not find the Pathogen Crop ID ", " 7 ",
       false},
      {"7", "cmdSearchPath5ID", "txtPathogen5ID", "Could not find the Pathogen ID ", " 1 ", false},
      {"4", "cmdSearchPath6ID", "txtPathogen6ID", "Could not find the Pathogen ID ", " 1 ", true},
      {"5", "cmdSearchPath7ID", "txtPathogen7ID", "Could not find the Pathogen ID ", " 1 ", false},
      {"7", "cmdSearchCrop4ID", "txtCrop4ID", "Could not find the Crop ID ", " 1 ", false},
      {"4", "cmdSearchCrop6ID", "txtCrop6ID", "Could not find the Crop ID ", " 1 ", false},
      {"5", "cmdSearchCrop7ID", "txtCrop7ID", "Could not find the Crop ID ", " 1 ", true},
  };
  // Each search gets the "12abc", "missing" and "padded" rows, and the four with every_text get
  // four more, so nine searches give 4 × 7 + 5 × 3 = 43 rows.
  for (const auto& search : searches) {
    const QString not_found = QString::fromLatin1(search.not_found);
    const auto row = [&](const char* name, const char* text, const QStringList& messages,
                         const QString& shown) {
      // Row names join button and case, such as "cmdSearchPath5ID padded".
      QTest::addRow("%s %s", search.button, name)
          << search.tab << search.button << search.box << text << messages << shown;
    };
    row("12abc", "12abc", {kDigitsOnly}, "");
    // The not-found message ends with the ID as typed.
    row("missing", "42", {not_found + QStringLiteral("42")}, "");
    if (search.every_text) {
      // Two blanks count as an empty box.
      row("empty", "  ", {kFillId}, "");
      row("-3", "-3", {kDigitsOnly}, "");
      row("1e3", "1e3", {kDigitsOnly}, "");
      // 99999999999 is larger than a 32-bit int (2147483647); it must give the not-found message,
      // not the digits-only one.
      row("too large", "99999999999", {not_found + QStringLiteral("99999999999")}, "");
    }
    // The pair of the other ID box (pathogen 1, crop 1) names sheet 7.
    row("padded", search.padded, {}, "7");
  }
}

// Types one text into one ID box on its own tab, presses that box's search button, and checks the
// messages, the second tab's title copy, the focus and the history.
void TstPathogenCropTab::idTexts() {
  QFETCH(QString, tab);
  QFETCH(QString, button);
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QStringList, messages);
  QFETCH(QString, shown);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  PutSheet(site, 1000, 2, 2);
  site.Refill();
  // The page must be made current on SSTab1 first; a failure to activate ends the row.
  QVERIFY(site.Activate(Page(site, tab), site.ui().SSTab1));
  // The selectors look for the sheet of their pair when the other ID box holds a number.
  for (const char* other : {"txtPathogen5ID", "txtPathogen6ID", "txtPathogen7ID", "txtCrop4ID",
                            "txtCrop6ID", "txtCrop7ID"}) {
    // For the selector rows the box under test is one of these six, and it is overwritten just
    // below with the row's text.
    SetText(site, QString::fromLatin1(other), QStringLiteral("1"));
  }

  SetText(site, box, text);
  site.Click(button);

  // The whole list of messages is compared, in order, so an extra message fails the row.
  QCOMPARE(site.prompter().TakeTexts(), messages);
  // Only a show writes the copies on the other tabs.
  QCOMPARE(site.sheet2_form().txtPathCropTitle2->text(),
           shown.isEmpty() ? QString() : QStringLiteral("Old title"));
  // After any message the focus is back in the box that was typed in.
  if (!messages.isEmpty()) QCOMPARE(site.FocusName(), box);
  // The history holds a sheet only if a show happened; refused searches add nothing.
  QCOMPARE(site.History(RecordKind::kPathogenCrop),
           shown.isEmpty() ? QStringList() : QStringList{shown});
}

// The checks of the add, in order: the first problem is shown and nothing is written.
void TstPathogenCropTab::addChecks_data() {
  // Box to set, text to type, the single expected message, and the box expected to hold the focus,
  // or empty when focus is not checked.
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");

  const QString pathogen_id = QStringLiteral("Please fill out the Pathogen ID field");
  const QString crop_id = QStringLiteral("Please fill out the Crop ID field");
  const QString digits = QStringLiteral(" with digits only");
  // Blanks alone count as an empty name.
  QTest::newRow("no pathogen") << "cmbPathogen2"
                               << "   "
                               << "Please fill out the Pathogen Name field"
                               << "cmbPathogen2";
  QTest::newRow("no pathogen ID") << "txtPathogen5ID"
                                  << " " << pathogen_id << "txtPathogen5ID";
  QTest::newRow("no crop") << "cmbCrop4"
                           << ""
                           << "Please fill out the Crop Name field"
                           << "cmbCrop4";
  QTest::newRow("no crop ID") << "txtCrop4ID"
                              << "" << crop_id << "txtCrop4ID";
  // Each bad text gives a row for the pathogen ID and one for the crop ID, both with the
  // digits-only form of that box's message.
  for (const char* text : {"12abc", "-3", "1e3"}) {
    QTest::addRow("pathogen ID %s", text)
        << "txtPathogen5ID" << text << pathogen_id + digits << "txtPathogen5ID";
    QTest::addRow("crop ID %s", text) << "txtCrop4ID" << text << crop_id + digits << "txtCrop4ID";
  }
  // One letter over the 50 allowed.
  QTest::newRow("title of 51") << "txtPathCropTitle" << QString(51, u't')
                               << "Title can't be longer than 50 letters"
                               << "txtPathCropTitle";
  // Trimming removes the leading blank but still leaves 21 letters, so the add is refused. The
  // add's message says "PathogenCrop Importance", without the space that the update's message has.
  QTest::newRow("importance of 21")
      << "cmbPathCropImportance" << QStringLiteral(" ") + QString(21, u'i')
      << "PathogenCrop Importance can't be longer than 20 letters"
      << "cmbPathCropImportance";
  // The message quotes the name trimmed.
  QTest::newRow("unknown pathogen") << "cmbPathogen2"
                                    << " Botrytis "
                                    << "The Pathogen Name 'Botrytis' does not exist"
                                    << "cmbPathogen2";
  QTest::newRow("unknown crop") << "cmbCrop4"
                                << "Rice"
                                << "The Crop Name 'Rice' does not exist"
                                << "cmbCrop4";
  // "maize" matches Maize without regard to case, and the pair Fusarium and Maize already has
  // sheet 7; the message quotes the crop as typed. The crop ID box still holds 2 at this point, so
  // the twin is found through the name. The focus is not checked here.
  QTest::newRow("twin") << "cmbCrop4"
                        << "maize"
                        << "The PathogenCrop record for Pathogen 'Fusarium' and Crop 'maize' "
                           "already exists, you can't add it again"
                        << "";
}

// Fills the add fields with a valid pair that has no sheet, spoils one box with the row's text,
// and presses the first tab's Add.
void TstPathogenCropTab::addChecks() {
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  site.Refill();
  QVERIFY(site.Activate(site.ui().tabPathogenCrop, site.ui().SSTab1));
  // Everything in order but the box under test; the crop is one without a sheet.
  SetText(site, QStringLiteral("cmbPathogen2"), QStringLiteral("Fusarium"));
  SetText(site, QStringLiteral("txtPathogen5ID"), QStringLiteral("1"));
  SetText(site, QStringLiteral("cmbCrop4"), QStringLiteral("Wheat"));
  SetText(site, QStringLiteral("txtCrop4ID"), QStringLiteral("2"));
  SetText(site, box, text);

  site.Click(QStringLiteral("cmdAdd7"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
  // Only the seeded sheet 7 remains: a refused add stores nothing.
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop")), 1);
}

void TstPathogenCropTab::addFromEachTab_data() {
  // The tab code selects both the page made current and the Add button pressed, cmdAdd plus the
  // code.
  QTest::addColumn<QString>("tab");
  QTest::newRow("PathogenCrop") << "7";
  QTest::newRow("2.part") << "4";
  QTest::newRow("3.part") << "5";
}

// The add reads the first tab whichever tab it is pressed on, numbers after the largest ID
// and shows the new sheet on all three tabs.
void TstPathogenCropTab::addFromEachTab() {
  QFETCH(QString, tab);
  MainWindowSite site;
  Seed(site);
  // Sheet 5, of pair (2, 2), makes 5 the largest ID, so the new sheet must get 6.
  PutSheet(site, 5, 2, 2);
  site.Refill();
  QVERIFY(site.Activate(Page(site, tab), site.ui().SSTab1));
  // A padded name must still match Fusarium, and the importance is padded too, so both must be
  // stored trimmed.
  SetText(site, QStringLiteral("cmbPathogen2"), QStringLiteral(" Fusarium "));
  SetText(site, QStringLiteral("txtPathogen5ID"), QStringLiteral("1"));
  SetText(site, QStringLiteral("cmbCrop4"), QStringLiteral("Maize"));
  SetText(site, QStringLiteral("txtCrop4ID"), QStringLiteral("1"));
  SetText(site, QStringLiteral("txtPathCropTitle"), QStringLiteral(" Ear rot "));
  SetText(site, QStringLiteral("cmbPathCropImportance"), QStringLiteral(" Quarantine "));
  for (int i = 0; i < kTextBoxes.size(); ++i) {
    // The boxes get " text 1 " to " text 9 " in column order, so the stored row shows where each
    // one landed.
    SetText(site, kTextBoxes[i], QStringLiteral(" text %1 ").arg(i + 1));
  }
  // The copies on the other tabs are not what is stored.
  SetText(site, QStringLiteral("txtPathCropTitle2"), QStringLiteral("Ignored"));

  site.Click(QStringLiteral("cmdAdd") + tab);

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The Pathogen Crop record for Pathogen 'Fusarium' and Crop 'Maize' "
                       "succesfully added!"});
  // The expected row lists the trimmed values in column order, with Importance between text 1 and
  // text 2, then the add stamp; the GUID is read back from the row itself because it is generated.
  QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM PathogenCrop WHERE PathogenCropID = 6")),
           QStringList{QStringLiteral("6|%1|1|1|Ear rot|text 1|Quarantine|text 2|text 3|text 4|"
                                      "text 5|text 6|text 7|text 8|text 9|Ann|20100210|93005||0|0")
                           .arg(site.Rows(QStringLiteral("SELECT PathogenCropGUID FROM "
                                                         "PathogenCrop WHERE PathogenCropID = 6"))
                                    .value(0))});
  // The generated GUID has the same 35-character length as kGuid7.
  QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenCropGUID FROM PathogenCrop "
                                    "WHERE PathogenCropID = 6"))
               .value(0)
               .size(),
           35);
  // An add writes neither Change nor ReplacedGUID rows.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  // All three tabs show the new sheet, with the add stamp under Added By and an empty Changed By.
  CompareCopies(site, {"6", "Ear rot", "Fusarium", "1", "Maize", "1", kAnnStamp, ""});
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList{"6"});

  // The same pair again, from the same tab, is refused.
  site.Click(QStringLiteral("cmdAdd") + tab);
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' already "
                       "exists, you can't add it again"});
  // Sheets 5 and 6 are still the only two after the refused second add.
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop")), 2);
}

// Lengths count after trimming; the IDs typed by hand give way to those of the names.
void TstPathogenCropTab::addAtTheLimits_data() {
  // Trimmed title, importance, pathogen name and the two ID texts typed, with the expected row as
  // Title|Importance|PathogenID|CropID; the crop name is always Wheat.
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("importance");
  QTest::addColumn<QString>("pathogen");
  QTest::addColumn<QString>("pathogen_id");
  QTest::addColumn<QString>("crop_id");
  QTest::addColumn<QString>("stored");  // Title|Importance|PathogenID|CropID

  const QString fifty(50, u't');
  const QString twenty(20, u'i');
  // 50 letters with two blanks on each side are trimmed to 50 and stored.
  QTest::newRow("title of 50 in blanks") << "  " + fifty + "  "
                                         << ""
                                         << "Fusarium"
                                         << "1"
                                         << "2" << fifty + "||1|2";
  QTest::newRow("importance of 20 in blanks") << "T"
                                              << " " + twenty + " "
                                              << "Fusarium"
                                              << "1"
                                              << "2"
                                              << "T|" + twenty + "|1|2";
  // The pathogen ID is too large and the crop ID names no crop, yet the stored IDs are 2 and 2,
  // taken from the names Ustilago maydis and Wheat.
  QTest::newRow("IDs typed wrong") << "T"
                                   << ""
                                   << "Ustilago maydis"
                                   << "99999999999"
                                   << " 7 "
                                   << "T||2|2";
  // An upper-case name still finds pathogen 2.
  QTest::newRow("name in other case") << "T"
                                      << ""
                                      << "USTILAGO MAYDIS"
                                      << "1"
                                      << "1"
                                      << "T||2|2";
}

// Adds one sheet from the first tab's boxes and reads the single stored row back.
void TstPathogenCropTab::addAtTheLimits() {
  QFETCH(QString, title);
  QFETCH(QString, importance);
  QFETCH(QString, pathogen);
  QFETCH(QString, pathogen_id);
  QFETCH(QString, crop_id);
  QFETCH(QString, stored);
  MainWindowSite site;
  Seed(site);
  site.Refill();
  SetText(site, QStringLiteral("cmbPathogen2"), pathogen);
  SetText(site, QStringLiteral("txtPathogen5ID"), pathogen_id);
  // Wheat is crop 2 whatever the crop ID row says, which is why the stored CropID is always 2.
  SetText(site, QStringLiteral("cmbCrop4"), QStringLiteral("Wheat"));
  SetText(site, QStringLiteral("txtCrop4ID"), crop_id);
  SetText(site, QStringLiteral("txtPathCropTitle"), title);
  SetText(site, QStringLiteral("cmbPathCropImportance"), importance);

  site.Click(QStringLiteral("cmdAdd7"));

  // Exactly one message is expected; its text is not checked here.
  QCOMPARE(site.prompter().TakeTexts().size(), 1);
  // No sheet is seeded here, so the add's row is the only one in the table.
  QCOMPARE(site.Rows(QStringLiteral("SELECT Title, Importance, PathogenID, CropID "
                                    "FROM PathogenCrop")),
           QStringList{stored});
}

// An empty title becomes pathogen " for " crop when that fits into 50 letters.
void TstPathogenCropTab::defaultTitle_data() {
  QTest::addColumn<QString>("pathogen");
  QTest::addColumn<QString>("crop");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("stored");

  // A title of blanks counts as empty, so the title is formed.
  QTest::newRow("formed") << "Fusarium"
                          << "Maize"
                          << "  "
                          << "Fusarium for Maize";
  QTest::newRow("typed") << "Fusarium"
                         << "Maize"
                         << "Ear rot"
                         << "Ear rot";
  // 40 + 5 (" for ") + 15 = 60 letters, more than 50, so the stored title stays empty.
  QTest::newRow("40 and 15 letters") << QString(40, u'p') << "Sorghum bicolor"
                                     << ""
                                     << "";
  // 30 + 5 + 15 = 50 letters fits exactly.
  QTest::newRow("exactly 50") << QString(30, u'p') << "Sorghum bicolor"
                              << "" << QString(30, u'p') + " for Sorghum bicolor";
  // 31 + 5 + 15 = 51 letters is one too many, so the title stays empty.
  QTest::newRow("51") << QString(31, u'p') << "Sorghum bicolor"
                      << ""
                      << "";
}

void TstPathogenCropTab::defaultTitle() {
  QFETCH(QString, pathogen);
  QFETCH(QString, crop);
  QFETCH(QString, title);
  QFETCH(QString, stored);
  MainWindowSite site;
  // The row's pathogen and crop are seeded as ID 1 each, so the names may be any length.
  site.PutPathogen(1, pathogen);
  site.PutCrop(1, crop);
  site.Refill();
  SetText(site, QStringLiteral("cmbPathogen2"), pathogen);
  SetText(site, QStringLiteral("txtPathogen5ID"), QStringLiteral("1"));
  SetText(site, QStringLiteral("cmbCrop4"), crop);
  SetText(site, QStringLiteral("txtCrop4ID"), QStringLiteral("1"));
  SetText(site, QStringLiteral("txtPathCropTitle"), title);

  site.Click(QStringLiteral("cmdAdd7"));

  QCOMPARE(site.Rows(QStringLiteral("SELECT Title FROM PathogenCrop")), QStringList{stored});
  // The third tab's title copy shows the stored title, formed or not.
  QCOMPARE(site.sheet3_form().txtPathCropTitle3->text(), stored);
}

// The checks of the update, then its own ID, which ends on the failure path; nothing is
// written unless the update goes through.
void TstPathogenCropTab::updateChecks_data() {
  // Box to set, text to type, the expected messages in order, the expected focus or empty, and the
  // number of Change rows for Symptoms (0 or 1).
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("changes");

  const QString pathogen_id = QStringLiteral("Please fill out the Pathogen ID field");
  const QString crop_id = QStringLiteral("Please fill out the Crop ID field");
  const QString digits = QStringLiteral(" with digits only");
  QTest::newRow("no pathogen") << "cmbPathogen2"
                               << "" << QStringList{"Please fill out the Pathogen Name field"}
                               << "cmbPathogen2" << 0;
  QTest::newRow("no pathogen ID") << "txtPathogen5ID"
                                  << "" << QStringList{pathogen_id} << "txtPathogen5ID" << 0;
  QTest::newRow("no crop") << "cmbCrop4"
                           << " " << QStringList{"Please fill out the Crop Name field"}
                           << "cmbCrop4" << 0;
  QTest::newRow("no crop ID") << "txtCrop4ID"
                              << "" << QStringList{crop_id} << "txtCrop4ID" << 0;
  for (const char* text : {"12abc", "-3", "1e3"}) {
    QTest::addRow("pathogen ID %s", text)
        << "txtPathogen5ID" << text << QStringList{pathogen_id + digits} << "txtPathogen5ID" << 0;
    QTest::addRow("crop ID %s", text)
        << "txtCrop4ID" << text << QStringList{crop_id + digits} << "txtCrop4ID" << 0;
    // A bad sheet ID takes the failure path: a not-a-number message, then kUpdateFailed, with no
    // focus check.
    QTest::addRow("sheet ID %s", text)
        << "txtPathCropID" << text
        << QStringList{QStringLiteral("The PathogenCrop ID '%1' is not a number").arg(text),
                       kUpdateFailed}
        << "" << 0;
  }
  QTest::newRow("title of 51") << "txtPathCropTitle"
                               << " " + QString(51, u't')
                               << QStringList{"Title can't be longer than 50 letters"}
                               << "txtPathCropTitle" << 0;
  // Blanks around 50 letters are trimmed, so the update passes.
  QTest::newRow("title of 50") << "txtPathCropTitle"
                               << " " + QString(50, u't') + " " << QStringList{kUpdated} << "" << 1;
  QTest::newRow("importance of 21")
      << "cmbPathCropImportance" << QString(21, u'i')
      << QStringList{"Pathogen Crop Importance can't be longer than 20 letters"}
      << "cmbPathCropImportance" << 0;
  // 20 letters and two blanks pass. The update's length message below says "Pathogen Crop
  // Importance", with a space.
  QTest::newRow("importance of 20")
      << "cmbPathCropImportance" << QString(20, u'i') + "  " << QStringList{kUpdated} << "" << 1;
  QTest::newRow("no sheet ID") << "txtPathCropID"
                               << "  "
                               << QStringList{"There is no PathogenCrop ID to update",
                                              kUpdateFailed}
                               << "" << 0;
  // Larger than a 32-bit int; refused with its own message, then kUpdateFailed.
  QTest::newRow("sheet ID too large")
      << "txtPathCropID"
      << "99999999999" << QStringList{"The ID 99999999999 is too large for a record", kUpdateFailed}
      << "" << 0;
  // No sheet 42 exists.
  QTest::newRow("sheet ID missing")
      << "txtPathCropID"
      << "42" << QStringList{"The PathogenCrop record no longer exists", kUpdateFailed} << "" << 0;
  // The padded ID updates sheet 7.
  QTest::newRow("sheet ID padded") << "txtPathCropID"
                                   << " 7 " << QStringList{kUpdated} << "" << 1;
  QTest::newRow("pathogen ID too large")
      << "txtPathogen5ID"
      << "99999999999" << QStringList{"The ID 99999999999 is too large for a record", kUpdateFailed}
      << "" << 0;
  // Writing an ID that names no pathogen or crop would leave the sheet pointing at nothing.
  QTest::newRow("pathogen ID of none")
      << "txtPathogen5ID"
      << "42" << QStringList{"There is no Pathogen with ID 42", kUpdateFailed} << "" << 0;
  QTest::newRow("crop ID of none")
      << "txtCrop4ID"
      << "43" << QStringList{"There is no Crop with ID 43", kUpdateFailed} << "" << 0;
  // The names are not looked up again: the IDs are what is stored.
  QTest::newRow("unknown name") << "cmbPathogen2"
                                << "Botrytis"
                                << QStringList{"PathogenCrop record for Pathogen 'Botrytis' and "
                                               "Crop 'Maize' succesfully updated"}
                                << "" << 1;
}

// Shows sheet 7, changes Symptoms and the box under test, presses the first tab's Update, and
// checks what was written.
void TstPathogenCropTab::updateChecks() {
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QStringList, messages);
  QFETCH(QString, focus);
  QFETCH(int, changes);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  site.Refill();
  // Sheet 7 is shown first, so the update has a sheet and its old values to compare against.
  ShowSheet(site, QStringLiteral("7"));
  QVERIFY(site.Activate(site.ui().tabPathogenCrop, site.ui().SSTab1));
  // One change besides the box under test, so a passing update has something to write.
  SetText(site, QStringLiteral("txtSymptoms"), QStringLiteral("Wilting"));
  SetText(site, box, text);

  site.Click(QStringLiteral("cmdUpdate7"));

  QCOMPARE(site.prompter().TakeTexts(), messages);
  if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
  // A Change row for Symptoms exists only when the whole update went through.
  QCOMPARE(site.Count(QStringLiteral("Change"), QStringLiteral("Field = 'Symptoms'")), changes);
  // When refused, Symptoms keeps PutSheet's "Symptoms 7".
  QCOMPARE(site.Rows(QStringLiteral("SELECT Symptoms FROM PathogenCrop WHERE "
                                    "PathogenCropID = 7")),
           QStringList{changes ? "Wilting" : "Symptoms 7"});
  // The third tab's Changed By copy gets the stamp only on success.
  QCOMPARE(site.sheet3_form().txtPathCrop3Changed->text(), changes ? kAnnStamp : QString());
}

// Each column of the sheet, changed alone, writes its one change record and its update.
void TstPathogenCropTab::updateWritesOneChangePerColumn_data() {
  // The box to change, the Change.Field expected, the typed value, and the old value expected in
  // From_.
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("from");

  QTest::newRow("Title") << "txtPathCropTitle"
                         << "Title"
                         << "New title"
                         << "Old title";
  QTest::newRow("PathogenID") << "txtPathogen5ID"
                              << "PathogenID"
                              << "2"
                              << "1";
  // A padded crop ID is stored trimmed; the test compares against value.trimmed().
  QTest::newRow("CropID") << "txtCrop4ID"
                          << "CropID"
                          << " 2 "
                          << "1";
  QTest::newRow("Importance") << "cmbPathCropImportance"
                              << "Importance"
                              << "Low"
                              << "High";
  const QStringList columns = {"Description",
                               "Significance",
                               "Symptoms",
                               "BiologyTransmission",
                               "Detection_or_Indexing",
                               "Treatment",
                               "ParticleMorphology",
                               "Cause",
                               "GeographicalDistribution"};
  // Each text column gets a row using the box of the same index in kTextBoxes, changing "<column>
  // 7" into "New <column>".
  for (int i = 0; i < columns.size(); ++i) {
    QTest::newRow(qPrintable(columns[i]))
        << kTextBoxes[i] << columns[i] << "New " + columns[i] << columns[i] + " 7";
  }
  // A change of letter case is a change.
  QTest::newRow("Title case") << "txtPathCropTitle"
                              << "Title"
                              << "OLD TITLE"
                              << "Old title";
}

// Changes one box of sheet 7 and checks that exactly one Change row and the sheet's column and
// stamp were written.
void TstPathogenCropTab::updateWritesOneChangePerColumn() {
  QFETCH(QString, box);
  QFETCH(QString, field);
  QFETCH(QString, value);
  QFETCH(QString, from);
  MainWindowSite site;
  Seed(site);
  // kGuid7 makes ChangeOfGUID a known value in the comparison below.
  PutSheet(site, 7, 1, 1, QStringLiteral("Old title"), QStringLiteral("High"), kGuid7);
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));
  SetText(site, box, value);

  site.Click(QStringLiteral("cmdUpdate7"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{kUpdated});
  // Exactly one Change row: ChangeID 1, the table, the field, old and trimmed new values, the
  // sheet's GUID and ID, and the stamp.
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangeID, Table_, Field, From_, To_, ChangeOfGUID, "
                                    "ChangeOfID, ChangeUser, ChangeDate, ChangeTime FROM Change")),
           QStringList{QStringLiteral("1|PathogenCrop|%1|%2|%3|%4|7|Ann|20100210|93005")
                           .arg(field, from, value.trimmed(), kGuid7)});
  // The column under test is read by name, together with the Changed By stamp on the sheet.
  QCOMPARE(site.Rows(QStringLiteral("SELECT %1, ChangedByUser, ChangedByDate, ChangedByTime "
                                    "FROM PathogenCrop WHERE PathogenCropID = 7")
                         .arg(field)),
           QStringList{value.trimmed() + QStringLiteral("|Ann|20100210|93005")});
  // Unlike the other copies, the Changed By box on every tab does show the new stamp.
  for (const char* changed : {"txtPathCropChanged", "txtPathCrop2Changed", "txtPathCrop3Changed"}) {
    QCOMPARE(TextOf(site, QString::fromLatin1(changed)), kAnnStamp);
  }
  // The other copies are not refreshed by an update.
  QCOMPARE(site.sheet2_form().txtPathCropTitle2->text(), QStringLiteral("Old title"));
  // After an importance update, the first tab's importance list offers "Low" and no longer offers
  // "High".
  if (field == u"Importance") {
    QVERIFY(site.sheet_form().cmbPathCropImportance->findText(QStringLiteral("Low")) >= 0);
    QCOMPARE(site.sheet_form().cmbPathCropImportance->findText(QStringLiteral("High")), -1);
  }
}

// All thirteen columns at once: the change records follow the sheet's order, and long texts
// keep only the part around their change.
void TstPathogenCropTab::updateOfAllColumnsInOrder() {
  // Changes all thirteen updatable columns at once and checks the order of the Change rows and the
  // trimming of long texts.
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  QString symptoms;
  // 300 letters cycling a to z, so index 99 holds 'v' (99 % 26 = 21).
  for (int i = 0; i < 300; ++i) symptoms += QChar(u'a' + i % 26);
  site.Run(QStringLiteral("UPDATE PathogenCrop SET Symptoms = ? WHERE PathogenCropID = 7"),
           {symptoms});
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));
  QString new_symptoms = symptoms;
  new_symptoms[99] = u'#';
  SetText(site, QStringLiteral("txtPathCropTitle"), QStringLiteral("T2"));
  SetText(site, QStringLiteral("txtPathogen5ID"), QStringLiteral("2"));
  SetText(site, QStringLiteral("txtCrop4ID"), QStringLiteral("2"));
  SetText(site, QStringLiteral("cmbPathCropImportance"), QStringLiteral("Low"));
  // Every text box gets "new" first; Symptoms is then overwritten with the long text changed at
  // one letter.
  for (const QString& box : kTextBoxes) SetText(site, box, QStringLiteral("new"));
  SetText(site, QStringLiteral("txtSymptoms"), new_symptoms);

  site.Click(QStringLiteral("cmdUpdate7"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{kUpdated});
  // Change IDs follow the column order of the table, so Importance comes fifth, after Description.
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangeID || ' ' || Field FROM Change "
                                    "ORDER BY ChangeID")),
           QStringList({"1 Title", "2 PathogenID", "3 CropID", "4 Description", "5 Importance",
                        "6 Significance", "7 Symptoms", "8 BiologyTransmission",
                        "9 Detection_or_Indexing", "10 Treatment", "11 ParticleMorphology",
                        "12 Cause", "13 GeographicalDistribution"}));
  // Only 32 letters are kept, starting at index 83: they cover indexes 83 to 114, with the changed
  // index 99 sixteen letters in.
  QCOMPARE(site.Rows(QStringLiteral("SELECT From_, To_ FROM Change WHERE Field = 'Symptoms'")),
           QStringList{symptoms.mid(83, 32) + u'|' + new_symptoms.mid(83, 32)});
  QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID, CropID, Title, Symptoms FROM "
                                    "PathogenCrop WHERE PathogenCropID = 7")),
           QStringList{"2|2|T2|" + new_symptoms});
}

// Types values that equal the stored ones once trimmed or read as numbers, and expects the update
// to write and say nothing.
void TstPathogenCropTab::updateWithNothingChanged() {
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));
  // Blanks around a value and a differently written ID are no change.
  SetText(site, QStringLiteral("txtSymptoms"), QStringLiteral("  Symptoms 7 "));
  // "01" reads as the crop ID 1 already stored.
  SetText(site, QStringLiteral("txtCrop4ID"), QStringLiteral("01"));

  site.Click(QStringLiteral("cmdUpdate7"));

  // Not even the success message is shown.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  // Changed By stays empty because nothing was updated.
  QCOMPARE(site.sheet_form().txtPathCropChanged->text(), QString());
}

// A failure part way through the columns leaves the sheet and the audit trail as they were.
void TstPathogenCropTab::updateIsAllOrNothing() {
  // Sets up a store trigger that rejects any update of Cause, then changes Title, Symptoms and
  // Cause, so the failure comes after earlier columns have been handled.
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  // Title and Symptoms come before Cause in the column order, so the trigger fires only after
  // them.
  site.Run(
      QStringLiteral("CREATE TRIGGER cause_locked BEFORE UPDATE OF Cause ON PathogenCrop "
                     "BEGIN SELECT RAISE(ABORT, 'Hosts are locked'); END"));
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));
  SetText(site, QStringLiteral("txtPathCropTitle"), QStringLiteral("T2"));
  SetText(site, QStringLiteral("txtSymptoms"), QStringLiteral("Wilting"));
  SetText(site, QStringLiteral("txtCause"), QStringLiteral("Maize only"));

  site.Click(QStringLiteral("cmdUpdate7"));

  // Two messages: the store's error, which carries the trigger's text, then kUpdateFailed.
  const QStringList messages = site.prompter().TakeTexts();
  QCOMPARE(messages.size(), 2);
  QVERIFY2(messages.first().contains(QStringLiteral("Hosts are locked")),
           qPrintable(messages.first()));
  QCOMPARE(messages.last(), kUpdateFailed);
  // No Change row survives for any column, not even those handled before Cause.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  // The row is as PutSheet wrote it, ChangedByUser still null.
  QCOMPARE(site.Rows(QStringLiteral("SELECT Title, Symptoms, Cause, ChangedByUser FROM "
                                    "PathogenCrop")),
           QStringList{"Old title|Symptoms 7|Cause 7|<null>"});
  QCOMPARE(site.sheet_form().txtPathCropChanged->text(), QString());
}

// The update buttons of the second and third tab first check their own ID box against the
// first tab's.
void TstPathogenCropTab::updateFromParts_data() {
  // Tab code of the part, the text typed into that part's own ID box, the expected messages, and
  // the Change rows expected.
  QTest::addColumn<QString>("tab");
  QTest::addColumn<QString>("part_id");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<int>("changes");

  // The message has two blanks around each quoted ID; the comparison is exact.
  QTest::newRow("2.part other ID")
      << "4"
      << "12" << QStringList{"Pathogen Crop 2 ID  '12'  is not equal to Pathogen Crop 1 ID  '7'"}
      << 0;
  // The padded part ID is quoted trimmed.
  QTest::newRow("3.part other ID")
      << "5"
      << " 12 " << QStringList{"Pathogen Crop 3 ID  '12'  is not equal to Pathogen Crop 1 ID  '7'"}
      << 0;
  QTest::newRow("2.part empty") << "4"
                                << " " << QStringList{"Please fill out the Pathogen Crop ID field"}
                                << 0;
  for (const char* text : {"12abc", "-3", "1e3"}) {
    QTest::addRow("3.part %s", text)
        << "5" << text << QStringList{"Please fill out the Pathogen Crop ID field with digits only"}
        << 0;
  }
  // An ID too large for a 32-bit int is reported as unequal, not as a digits-only error.
  QTest::newRow("2.part too large")
      << "4"
      << "99999999999"
      << QStringList{"Pathogen Crop 2 ID  '99999999999'  is not equal to Pathogen Crop 1 ID  '7'"}
      << 0;
  // A padded ID equal to the first tab's ID lets the update through.
  QTest::newRow("2.part same") << "4"
                               << " 7 " << QStringList{kUpdated} << 1;
  QTest::newRow("3.part same") << "5"
                               << "7" << QStringList{kUpdated} << 1;
}

// Shows sheet 7, sets the part's own ID box, changes one text on the first tab, and presses that
// part's Update.
void TstPathogenCropTab::updateFromParts() {
  QFETCH(QString, tab);
  QFETCH(QString, part_id);
  QFETCH(QStringList, messages);
  QFETCH(int, changes);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  // Sheet 12 exists, so a refusal of "12" comes from the inequality with the first tab's ID, not
  // from a missing sheet.
  PutSheet(site, 12, 2, 2);
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));
  QVERIFY(site.Activate(Page(site, tab), site.ui().SSTab1));
  SetText(site, QStringLiteral("txtGeographical"), QStringLiteral("Worldwide"));
  QLineEdit* part_box =
      tab == u"4" ? site.sheet2_form().txtPathCrop2ID : site.sheet3_form().txtPathCrop3ID;
  part_box->setText(part_id);

  site.Click(QStringLiteral("cmdUpdate") + tab);

  QCOMPARE(site.prompter().TakeTexts(), messages);
  // On refusal the focus goes to the part's own ID box.
  if (!changes) QCOMPARE(site.FocusName(), part_box->objectName());
  // A passing update writes the GeographicalDistribution change for sheet 7 and nothing else.
  QCOMPARE(site.Count(QStringLiteral("Change"),
                      QStringLiteral("Field = 'GeographicalDistribution' AND ChangeOfID = 7")),
           changes);
  QCOMPARE(site.Count(QStringLiteral("Change")), changes);
}

void TstPathogenCropTab::deleteChecks_data() {
  // Text typed into the first tab's ID box, the expected messages, whether focus must be on that
  // box, and how many of the two sheets remain.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<bool>("focus");
  QTest::addColumn<int>("left");  // sheets left

  const QString digits =
      QStringLiteral("Please fill out the PathogenCrop ID field with digits only");
  // Only format errors put the focus back on the ID box.
  QTest::newRow("empty") << " " << QStringList{"Please fill out the PathogenCrop ID field"} << true
                         << 2;
  for (const char* text : {"12abc", "-3", "1e3"}) {
    QTest::addRow("%s", text) << text << QStringList{digits} << true << 2;
  }
  // An ID too large for a 32-bit int reads as a sheet that does not exist.
  QTest::newRow("too large")
      << "99999999999"
      << QStringList{"The PathogenCrop record with ID 99999999999 doesn't exist, you can't "
                     "delete it"}
      << false << 2;
  QTest::newRow("missing")
      << "42"
      << QStringList{"The PathogenCrop record with ID 42 doesn't exist, you can't delete it"}
      << false << 2;
  // A padded ID deletes sheet 7.
  QTest::newRow("padded")
      << " 7 "
      << QStringList{"PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' successfully "
                     "deleted!"}
      << false << 1;
}

// Types an ID on the first tab, presses its Delete, and checks the messages, the focus and what
// was left in the store.
void TstPathogenCropTab::deleteChecks() {
  QFETCH(QString, text);
  QFETCH(QStringList, messages);
  QFETCH(bool, focus);
  QFETCH(int, left);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  // Sheet 1000 must survive every row, which shows that "1e3" never reaches it.
  PutSheet(site, 1000, 2, 2);
  site.Refill();
  QVERIFY(site.Activate(site.ui().tabPathogenCrop, site.ui().SSTab1));
  site.sheet_form().txtPathCropID->setText(text);

  site.Click(QStringLiteral("cmdDelete7"));

  QCOMPARE(site.prompter().TakeTexts(), messages);
  if (focus) QCOMPARE(site.FocusName(), QStringLiteral("txtPathCropID"));
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop")), left);
  // Each delete writes one ReplacedGUID row, so 2 - left counts the deletes.
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 2 - left);
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop"), QStringLiteral("PathogenCropID = 1000")), 1);
}

void TstPathogenCropTab::deleteFromEachTab_data() {
  QTest::addColumn<QString>("tab");
  QTest::newRow("PathogenCrop") << "7";
  QTest::newRow("2.part") << "4";
  QTest::newRow("3.part") << "5";
}

// The delete acts on the first tab's ID whichever tab it is pressed on, writes the
// replacement record, forgets the ID and clears the three tabs.
void TstPathogenCropTab::deleteFromEachTab() {
  // Shows 7, 8, 7, presses Delete on the row's tab, then checks the store, the history and the
  // cleared tabs; it then tries a delete and an update on a sheet already gone.
  QFETCH(QString, tab);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1, QStringLiteral("Old title"), QStringLiteral("High"), kGuid7);
  PutSheet(site, 8, 2, 1);
  site.Refill();
  // Sheet 7 is shown twice around 8, yet after its delete the history holds only 8.
  ShowSheet(site, QStringLiteral("7"));
  ShowSheet(site, QStringLiteral("8"));
  ShowSheet(site, QStringLiteral("7"));
  QVERIFY(site.Activate(Page(site, tab), site.ui().SSTab1));
  // The copy's ID box is not the one that counts.
  site.sheet2_form().txtPathCrop2ID->setText(QStringLiteral("8"));

  site.Click(QStringLiteral("cmdDelete") + tab);

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' successfully "
                       "deleted!"});
  QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenCropID FROM PathogenCrop")), QStringList{"8"});
  // The ReplacedGUID row holds sheet 7's GUID twice, then the table name and the stamp.
  QCOMPARE(
      site.Rows(QStringLiteral("SELECT * FROM ReplacedGUID")),
      QStringList{kGuid7 + u'|' + kGuid7 + QStringLiteral("|PathogenCrop|Ann|20100210|93005")});
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList{"8"});
  // All eight copies are empty on all three tabs.
  CompareCopies(site, {"", "", "", "", "", "", "", ""});
  QCOMPARE(site.sheet_form().txtSymptoms->toPlainText(), QString());

  // Deleted meanwhile by another path: the delete finds nothing to delete and writes nothing.
  ShowSheet(site, QStringLiteral("8"));
  // Removed straight from the store while the window still shows sheet 8.
  site.Run(QStringLiteral("DELETE FROM PathogenCrop WHERE PathogenCropID = 8"));
  site.Click(QStringLiteral("cmdDelete") + tab);
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The PathogenCrop record with ID 8 doesn't exist, you can't delete it"});
  // Still only the first delete's row.
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 1);
  // And so does the update, on its failure path.
  site.Click(QStringLiteral("cmdUpdate7"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList({"The PathogenCrop record no longer exists", kUpdateFailed}));
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

// References still attached keep the sheet: they would otherwise point at nothing.
void TstPathogenCropTab::deleteRefusedWhileReferencesAttached_data() {
  // Link IDs attached to sheet 7 and the expected refusal.
  QTest::addColumn<QList<int>>("links");
  QTest::addColumn<QString>("message");

  const QString sheet =
      QStringLiteral("PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' had ");
  QTest::newRow("one") << QList<int>{5}
                       << sheet +
                              "a Link with ID 5 that needs to be deleted first before the "
                              "PathogenCrop record can be deleted";
  // Two links are named in ascending order, "3, 5", whatever order they were attached in, and the
  // wording turns plural.
  QTest::newRow("two") << QList<int>{5, 3}
                       << sheet +
                              "Links with IDs 3, 5 that need to be deleted first before the "
                              "PathogenCrop record can be deleted";
}

// Attaches the row's links to sheet 7, presses the third tab's Delete, and expects a refusal; once
// the links are gone, the delete goes through.
void TstPathogenCropTab::deleteRefusedWhileReferencesAttached() {
  QFETCH(QList<int>, links);
  QFETCH(QString, message);
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  PutSheet(site, 8, 2, 1);
  // Attachment IDs count from 1, independent of the link IDs from the data.
  int attachment = 0;
  for (int link : links) {
    site.PutLink(link, QStringLiteral("http://example.org/%1").arg(link), QString());
    site.PutAttachment(QStringLiteral("PathogenCropLink"), ++attachment, 7, link);
  }
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));

  // The third tab's Delete acts on sheet 7 shown on the first tab.
  site.Click(QStringLiteral("cmdDelete5"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop"), QStringLiteral("PathogenCropID = 7")), 1);
  QCOMPARE(site.Count(QStringLiteral("PathogenCropLink")), links.size());
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  // A refused delete keeps the sheet shown and in the history.
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QStringLiteral("7"));
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList{"7"});

  // Once the references are taken off, the sheet goes.
  site.Run(QStringLiteral("DELETE FROM PathogenCropLink"));
  site.Click(QStringLiteral("cmdDelete5"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"PathogenCrop record for Pathogen 'Fusarium' and Crop 'Maize' successfully "
                       "deleted!"});
  // Only sheet 8 is left.
  QCOMPARE(site.Count(QStringLiteral("PathogenCrop")), 1);
}

// One history and one Clear for the three tabs, whichever tab shows or walks.
void TstPathogenCropTab::historyAndClearAreShared() {
  // Shows sheets through three different tabs' searches, walks the history with Prev and Next from
  // different tabs, then clears from the third.
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  PutSheet(site, 8, 2, 1);
  PutSheet(site, 9, 2, 2);
  site.PutLink(1, QStringLiteral("http://example.org"), QString());
  site.PutAttachment(QStringLiteral("PathogenCropLink"), 1, 9, 1);
  site.Refill();

  // 7 is shown from the first tab, 8 from the second, 9 from the third, and all of them enter the
  // one history.
  ShowSheet(site, QStringLiteral("7"));
  site.sheet2_form().txtPathCrop2ID->setText(QStringLiteral("8"));
  site.Click(QStringLiteral("cmdSearchPathCrop2"));
  site.sheet3_form().txtPathCrop3ID->setText(QStringLiteral("9"));
  site.Click(QStringLiteral("cmdSearchPathCrop3"));
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList({"7", "8", "9"}));
  // A show from the third tab also rewrites the first tab's ID box.
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QStringLiteral("9"));

  // Prev on the second tab walks back from 9 to 8 and rewrites every tab.
  site.Click(QStringLiteral("cmdPrev4"));
  CompareCopies(site, {"8", "Old title", "Ustilago maydis", "2", "Maize", "1",
                       "Bo, 2009-01-01 08:00:00", ""});
  // A further Prev from the third tab reaches 7.
  site.Click(QStringLiteral("cmdPrev5"));
  QCOMPARE(site.sheet3_form().txtPathCrop3ID->text(), QStringLiteral("7"));
  // Next on the first tab, then on the second, goes 7 to 8 to 9.
  site.Click(QStringLiteral("cmdNext7"));
  site.Click(QStringLiteral("cmdNext4"));
  QCOMPARE(site.sheet2_form().txtPathCrop2ID->text(), QStringLiteral("9"));
  // Sheet 9's single link is listed on the first tab after walking.
  QCOMPARE(site.sheet_form().lstPathCropLinks->count(), 1);
  // Walking says nothing.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());

  // Clear pressed on the third tab empties the copies, the texts, the importance and the links.
  site.Click(QStringLiteral("cmdClear5"));
  CompareCopies(site, {"", "", "", "", "", "", "", ""});
  for (const QString& box : kTextBoxes) QCOMPARE(TextOf(site, box), QString());
  QCOMPARE(site.sheet_form().cmbPathCropImportance->currentText(), QString());
  QCOMPARE(site.sheet_form().lstPathCropLinks->count(), 0);
  // Clear keeps the lists of names to choose from.
  QCOMPARE(site.sheet2_form().cmbPathogen3->count(), 2);

  // The history and its place survive Clear: Prev from where 9 was leads to 8.
  site.Click(QStringLiteral("cmdPrev7"));
  QCOMPARE(site.sheet3_form().txtPathCrop3ID->text(), QStringLiteral("8"));
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList({"7", "8", "9"}));
}

// The selectors of each tab: a name fills its ID, an ID fills its name, and a pair that has a
// sheet shows it on all three tabs.
void TstPathogenCropTab::selectorsFollowIdsAndNames() {
  // Chooses names and searches IDs on different tabs and checks that each fills its partner box
  // and shows the sheet of a complete pair everywhere.
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  PutSheet(site, 8, 2, 1);
  site.Refill();

  // Second tab, by name: the pathogen alone shows no sheet.
  site.Choose(site.sheet2_form().cmbPathogen3, QStringLiteral("Ustilago maydis"));
  QCOMPARE(site.sheet2_form().txtPathogen6ID->text(), QStringLiteral("2"));
  // Nothing is shown yet, so the first tab's ID stays empty.
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QString());
  // Pathogen 2 with crop 1 is sheet 8, shown on all tabs.
  site.Choose(site.sheet2_form().cmbCrop5, QStringLiteral("Maize"));
  QCOMPARE(site.sheet2_form().txtCrop6ID->text(), QStringLiteral("1"));
  CompareCopies(site, {"8", "Old title", "Ustilago maydis", "2", "Maize", "1",
                       "Bo, 2009-01-01 08:00:00", ""});

  // Third tab, by ID: the name follows, and the pair (1, 1) is sheet 7.
  site.sheet3_form().txtPathogen7ID->setText(QStringLiteral(" 1 "));
  site.Click(QStringLiteral("cmdSearchPath7ID"));
  CompareCopies(site,
                {"7", "Old title", "Fusarium", "1", "Maize", "1", "Bo, 2009-01-01 08:00:00", ""});

  // First tab, crop by ID with a pathogen ID that is no number: the name only.
  site.sheet_form().txtPathogen5ID->setText(QStringLiteral("x"));
  site.sheet_form().txtCrop4ID->setText(QStringLiteral("2"));
  site.Click(QStringLiteral("cmdSearchCrop4ID"));
  QCOMPARE(site.sheet_form().cmbCrop4->currentText(), QStringLiteral("Wheat"));
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QStringLiteral("7"));

  // A name chosen in another letter case still finds its ID.
  site.sheet_form().cmbPathogen2->setEditText(QStringLiteral("fusarium"));
  // activated(-1) is what a combo sends for text that matches no item index, so the window must
  // match the text by itself.
  emit site.sheet_form().cmbPathogen2->activated(-1);
  QCOMPARE(site.sheet_form().txtPathogen5ID->text(), QStringLiteral("1"));
  // The box now shows the name as it is listed, in its stored case.
  QCOMPARE(site.sheet_form().cmbPathogen2->currentText(), QStringLiteral("Fusarium"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // Only the shows reached through selectors entered the history, 8 then 7.
  QCOMPARE(site.History(RecordKind::kPathogenCrop), QStringList({"8", "7"}));
}

// A pathogen and crop without a sheet: the first tab keeps the free texts and drops the
// sheet's ID, title, references and stamps, so Add stores the texts as the pair's new sheet.
void TstPathogenCropTab::newPairMakesRoomForNewSheet() {
  // Shows sheet 7, then chooses a pathogen and crop that have no sheet, and checks which boxes are
  // kept; Add then stores the kept texts under the new pair.
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  site.PutLink(1, QStringLiteral("http://example.org"), QString());
  site.PutAttachment(QStringLiteral("PathogenCropLink"), 1, 7, 1);
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));

  site.Choose(site.sheet_form().cmbPathogen2, QStringLiteral("Ustilago maydis"));
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QStringLiteral("7"));  // (2, 1): no sheet
  // Wheat with Ustilago maydis makes the pair (2, 2), which has no sheet.
  site.Choose(site.sheet_form().cmbCrop4, QStringLiteral("Wheat"));
  QCOMPARE(site.sheet_form().txtPathogen5ID->text(), QStringLiteral("2"));
  QCOMPARE(site.sheet_form().txtCrop4ID->text(), QStringLiteral("2"));
  // The boxes tied to sheet 7 itself are emptied, while its free texts and importance stay in
  // place.
  for (const char* box :
       {"txtPathCropID", "txtPathCropTitle", "txtPathCropAdded", "txtPathCropChanged"}) {
    QCOMPARE(TextOf(site, QString::fromLatin1(box)), QString());
  }
  QCOMPARE(site.sheet_form().lstPathCropLinks->count(), 0);
  QCOMPARE(site.sheet_form().txtSymptoms->toPlainText(), QStringLiteral("Symptoms 7"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());

  // The new sheet gets ID 8, one past 7, and its title is formed from 15 + 5 + 5 = 25 letters,
  // well within 50.
  site.Click(QStringLiteral("cmdAdd7"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The Pathogen Crop record for Pathogen 'Ustilago maydis' and Crop 'Wheat' "
                       "succesfully added!"});
  QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID, CropID, Title, Symptoms, Importance "
                                    "FROM PathogenCrop WHERE PathogenCropID = 8")),
           QStringList{"2|2|Ustilago maydis for Wheat|Symptoms 7|High"});
  // The new sheet is shown on the second tab as well.
  QCOMPARE(site.sheet2_form().txtPathCrop2ID->text(), QStringLiteral("8"));
}

// Confirms blanks and an unknown name in the third tab's selectors and checks that nothing moves
// or is said.
void TstPathogenCropTab::chooseWithoutMatchDoesNothing() {
  MainWindowSite site;
  Seed(site);
  PutSheet(site, 7, 1, 1);
  site.Refill();
  ShowSheet(site, QStringLiteral("7"));

  // Each text is confirmed in both combos with activated(-1), the same signal a typed entry gives.
  for (const QString& text : {QStringLiteral("  "), QStringLiteral("Botrytis")}) {
    site.sheet3_form().cmbPathogen4->setEditText(text);
    emit site.sheet3_form().cmbPathogen4->activated(-1);
    site.sheet3_form().cmbCrop6->setEditText(text);
    emit site.sheet3_form().cmbCrop6->activated(-1);
  }
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // The IDs and the shown sheet remain those of sheet 7.
  QCOMPARE(site.sheet3_form().txtPathogen7ID->text(), QStringLiteral("1"));
  QCOMPARE(site.sheet3_form().txtCrop7ID->text(), QStringLiteral("1"));
  QCOMPARE(site.sheet_form().txtPathCropID->text(), QStringLiteral("7"));
}

// QTEST_MAIN supplies main, which creates the application and runs the slots. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPathogenCropTab)
#include "tst_pathogen_crop_tab.moc"
