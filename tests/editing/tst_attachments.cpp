/*
 * Drives the attach, detach and edit buttons of the main window's reference and pathogen lists,
 * and the selection window FrmSelect they open, against a store seeded by PutRecords. Each test
 * builds a fresh MainWindowSite, adds rows, puts a parent record on screen with ShowParent, and
 * either lets Answer drive a real FrmSelect, recording what it showed in a SeenWindow, or installs
 * RefuseSelection. It then clicks a button and compares the prompter's messages, the stored rows
 * and stamps, and the lists. MemberAt rows parametrize the crop, pathogen and sheet reference
 * lists, so one test body covers all three.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/session.h"
#include "editing/attachments.h"
#include "editing/frm_select.h"
#include "editing_fixture.h"
#include "selection_window.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "ui_frmMain.h"

using tolvane::editing::Attachments;
using tolvane::editing::FrmSelect;
using tolvane::editing::SelectionRequest;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
using tolvane::test::Shown;
namespace store = tolvane::store;

namespace {

const QString kWeb = QStringLiteral("http://a.example/one");
const QString kPdf = QStringLiteral("docs/two.pdf");
const QString kCitation = QStringLiteral("Smith 2001. Seed health.");
// A publication has no link, so its list entry is its citation followed by one space; the messages
// name it without that space.
const QString kCitationEntry = kCitation + u' ';

// Puts the cursor of a list on the entry with this text.
void Pick(QListWidget* list, const QString& text) {
  // Exact but case-insensitive by default; the entries used here never differ only by case.
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  // On failure QVERIFY2 records it and returns from this helper only, so no item gets the cursor
  // and the calling test goes on.
  QVERIFY2(!found.isEmpty(), qPrintable(text));
  list->setCurrentItem(found.first());
}

// Crop 1 Maize, three pathogens, one sheet, one import requirement and three references
// (a web page, a file, a publication known by its citation).
void PutRecords(MainWindowSite& site) {
  // The crop gets a fixed GUID; it becomes ID 1, the parent of every attachment below.
  site.PutCrop(1, QStringLiteral("Maize"), QStringLiteral("CROP-1"));
  int id = 0;
  // Gives Fusarium ID 1, Alternaria ID 2 and Pythium ID 3; later tests rely on this numbering,
  // such as Pythium being pathogen 3.
  for (const char* name : {"Fusarium", "Alternaria", "Pythium"}) {
    ++id;
    site.InsertEarlierRow(QStringLiteral("Pathogen"),
                          {id, QStringLiteral("PATH-%1").arg(id), QString::fromLatin1(name),
                           QStringLiteral("Fungus"), QString()});
  }
  // Sheet 1 with the title the prompts quote; its ID and GUID are fixed so attachments can point
  // at it.
  site.InsertEarlierRow(QStringLiteral("PathogenCrop"),
                        {1, QStringLiteral("SHEET-1"), 1, 1, QStringLiteral("Fusarium on Maize"),
                         QString(), QString(), QString(), QString(), QString(), QString(),
                         QString(), QString(), QString(), QString()});
  // CropCountry 1: crop 1 with Kenya, the import requirement whose pathogen list picAdd3 and
  // picRemove3 work on.
  site.InsertEarlierRow(
      QStringLiteral("CropCountry"),
      {1, QStringLiteral("IMPORT-1"), 1, QStringLiteral("Kenya"), QStringLiteral("Yes"), QString(),
       QString(), QString(), QStringLiteral("Yes")});
  // Link 1 is the web page, Link 2 the file with description "Two", and Link 3 a publication with
  // an empty link and kCitation as its citation.
  site.InsertEarlierRow(QStringLiteral("Link"), {1, QStringLiteral("LINK-1"), kWeb,
                                                 QStringLiteral("web"), QString(), QString()});
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {2, QStringLiteral("LINK-2"), kPdf, QStringLiteral("file"), QString(),
                         QStringLiteral("Two")});
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {3, QStringLiteral("LINK-3"), QString::fromLatin1("", 0),
                         QStringLiteral("publication"), QString(), kCitation});
}

// The three reference lists: what each one's buttons and boxes are called, and where its
// rows go.
struct Member {
  // Also the digit after picAdd and picRemove, and the index PageOf takes.
  int index;
  // The line edit holding the parent's ID, which refusals send the focus to.
  QString id_box;
  QString owner;   // as the messages name the record
  // Its columns run ID, GUID, parent ID, Link ID, then the six stamp columns.
  QString joins;   // attachment table
  // ParentStamps reads ChangedBy* from this table, keyed by the table name plus "ID".
  QString parent;  // parent table
  QString list;
  // The sheet has three forms, each with its own Changed box, and all three must show the new
  // stamp.
  QStringList changed_boxes;
  // The message shown when the parent has no attachment to the picked reference; a parent ID too
  // large for an int gets it as well.
  QString not_attached;
  QString remove_failed;
};

// `index` must be 0, 1 or 2; the static table is built once on first call.
const Member& MemberAt(int index) {
  static const Member members[] = {
      {0,
       "txtCropID",
       "Crop",
       "CropLink",
       "Crop",
       "lstLinks",
       {"txtCropChanged"},
       "This CropLink could not be found",
       "Could not remove this Link"},
      {1,
       "txtPathogenID",
       "Pathogen",
       "PathogenLink",
       "Pathogen",
       "lstPathLinks",
       {"txtPathogenChanged"},
       "This PathogenLink could not be found",
       "Could not remove this Link"},
      {2,
       "txtPathCropID",
       "PathogenCrop",
       "PathogenCropLink",
       "PathogenCrop",
       "lstPathCropLinks",
       {"txtPathCropChanged", "txtPathCrop2Changed", "txtPathCrop3Changed"},
       "This PathogenCrop Link could not be found",
       "Could not remove this PathogenCrop Link"},
  };
  return members[index];
}

// What the test saw of a selection window.
struct SeenWindow {
  // How often the chooser was called, so a test can tell that a window was or was not opened.
  int shown = 0;
  QString caption;
  QString prompt;
  bool prompt_bold = false;
  QStringList items;
  // Read with isHidden, since the window is never shown and isVisible would be false for every
  // widget.
  bool nothing_left_shown = false;
  QString nothing_left;
  bool select_enabled = false;
};

// Answers every selection with the real window: puts the cursor on `choice` (none when
// empty) and presses Select, or Exit when `exit` is set.
void Answer(MainWindowSite& site, SeenWindow& seen, const QString& choice, bool exit = false) {
  auto* attachments = site.window().findChild<Attachments*>();
  QVERIFY(attachments);
  // Replaces the chooser for every later click, until Answer or RefuseSelection is called again.
  // `site` and `seen` are captured by reference and must outlive the clicks, which they do as
  // locals of the test; `choice` and `exit` are copies.
  attachments->SetChooser([&site, &seen, choice, exit](const SelectionRequest& request) {
    // The window fills its list while being constructed, so everything it shows can be read right
    // away, with no exec.
    FrmSelect window(site.session(), request, &site.window());
    ++seen.shown;
    auto* list = window.findChild<QTreeView*>(QStringLiteral("lstSelect"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblSelect"));
    auto* note = window.findChild<QLabel*>(QStringLiteral("lblNothingLeft"));
    auto* select = window.findChild<QPushButton*>(QStringLiteral("cmdSelect"));
    seen.caption = window.windowTitle();
    seen.prompt = label->text();
    seen.prompt_bold = label->font().bold();
    seen.items = Shown(list);
    // isHidden, not isVisible: the window is never shown, so isVisible would be false even for a
    // label that is not hidden.
    seen.nothing_left_shown = !note->isHidden();
    seen.nothing_left = note->text();
    seen.select_enabled = select->isEnabled();
    // The selection window's Pick is called qualified because the QListWidget Pick of this file is
    // the one found unqualified. With an empty `choice` nothing is highlighted, and Select then
    // returns empty text.
    if (!choice.isEmpty()) tolvane::test::Pick(list, choice);
    window.findChild<QPushButton*>(exit ? QStringLiteral("cmdExit") : QStringLiteral("cmdSelect"))
        ->click();
    return window.selected();
  });
}

// Fails the test if a selection window is asked for.
void RefuseSelection(MainWindowSite& site) {
  // Returning empty text after the failure lets the button carry on as if nothing had been chosen.
  site.window().findChild<Attachments*>()->SetChooser([](const SelectionRequest&) {
    QTest::qFail("no selection window expected", __FILE__, __LINE__);
    return QString();
  });
}

// Puts a parent record on the screen as its tab's show would.
void ShowParent(MainWindowSite& site, const Member& member, const QString& id,
                const QStringList& entries = {}) {
  // Set verbatim: tests pass padded, blank, lettered or oversized IDs here to reach the button's
  // own checks.
  site.window().findChild<QLineEdit*>(member.id_box)->setText(id);
  // All three names are set whatever the member, because each prompt quotes the name of its own
  // tab's record: Crop 'Maize', Pathogen 'Fusarium', PathogenCrop 'Fusarium on Maize'.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Maize"));
  site.pathogen_form().cmbPathogenName->setEditText(QStringLiteral("Fusarium"));
  site.sheet_form().txtPathCropTitle->setText(QStringLiteral("Fusarium on Maize"));
  auto* list = site.window().findChild<QListWidget*>(member.list);
  // Cleared first so the list holds exactly `entries`, as a show would leave it.
  list->clear();
  list->addItems(entries);
}

// The first row as "user|date|time", or empty text when there is no row. A row put in by
// InsertEarlierRow and not changed since reads "|0|0".
QString ParentStamps(MainWindowSite& site, const Member& member) {
  return site
      .Rows(QStringLiteral("SELECT ChangedByUser, ChangedByDate, ChangedByTime FROM %1 WHERE "
                           "%1ID = 1")
                .arg(member.parent))
      .value(0);
}

QWidget* PageOf(MainWindowSite& site, int index) {
  // Same order as Member::index, so Activate can bring the member's tab to the front.
  QWidget* const pages[] = {site.ui().tabCrop, site.ui().tabPathogen, site.ui().tabPathogenCrop};
  return pages[index];
}

}  // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the test of the
// same name.
class TstAttachments : public QObject {
  Q_OBJECT

 private slots:
  void selectionWindowListsEntries();
  void selectionWindowChoices_data();
  void selectionWindowChoices();
  void selectionWindowProgrammingErrors_data();
  void selectionWindowProgrammingErrors();
  void selectionWindowStoreFailure();

  void attachReference_data();
  void attachReference();
  void attachPublication();
  void attachNothingChosen_data();
  void attachNothingChosen();
  void attachWhenEverythingIsAttached();
  void attachNeedsAnId_data();
  void attachNeedsAnId();
  void attachFailureLeavesNothing_data();
  void attachFailureLeavesNothing();
  void attachImportPathogen();
  void attachImportPathogenNeedsAnId();

  void detachReference_data();
  void detachReference();
  void detachRefusals_data();
  void detachRefusals();
  void detachFailureLeavesEverything();
  void detachImportPathogen();
  void detachImportPathogenRefusals_data();
  void detachImportPathogenRefusals();

  void editListedReference_data();
  void editListedReference();
  void editImportPathogen();
  void editCropSynonym();
  void editPathogenSynonym();
};

void TstAttachments::selectionWindowListsEntries() {
  MainWindowSite site;
  PutRecords(site);
  // Link 4 is a publication with a null citation: with neither link nor citation it must not be
  // listed.
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {4, QStringLiteral("LINK-4"), QString::fromLatin1("", 0),
                         QStringLiteral("publication"), QString(), QVariant()});
  // 2 + 12 × 30 = 362 characters; trimming drops the two leading spaces and the trailing one,
  // leaving 359, and the entry keeps the first 255 of them plus one space.
  const QString long_citation = QStringLiteral("  ") + QStringLiteral("Seed manual ").repeated(30);
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {5, QStringLiteral("LINK-5"), QStringLiteral("  "),
                         QStringLiteral("publication"), QString(), long_citation});

  // The request carries the query, its bound values, the caption, the bold prompt and the text
  // shown when nothing is left.
  FrmSelect window(site.session(),
                   {QStringLiteral("SELECT Link AS Item, Description FROM Link ORDER BY Link"),
                    {},
                    QStringLiteral("Select Link"),
                    QStringLiteral("Select Link to add for Crop 'Maize'"),
                    QStringLiteral("nothing")},
                   &site.window());
  // A query that loads without trouble shows no message.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(window.windowTitle(), QStringLiteral("Select Link"));
  auto* label = window.findChild<QLabel*>(QStringLiteral("lblSelect"));
  QCOMPARE(label->text(), QStringLiteral("Select Link to add for Crop 'Maize'"));
  QVERIFY(label->font().bold());
  // Hidden because the list has rows.
  QVERIFY(window.findChild<QLabel*>(QStringLiteral("lblNothingLeft"))->isHidden());
  QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdSelect"))->text(),
           QStringLiteral("Select"));
  QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->text(),
           QStringLiteral("Exit"));
  // Sorted as text; a publication by its citation (trimmed, cut to 255) and one blank; a
  // reference with neither link nor citation is left out.
  QCOMPARE(Shown(window.findChild<QTreeView*>(QStringLiteral("lstSelect"))),
           QStringList({long_citation.trimmed().left(255) + u' ', kCitationEntry, kPdf, kWeb}));
}

void TstAttachments::selectionWindowChoices_data() {
  QTest::addColumn<QString>("choice");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<int>("result");
  // Each row: the entry to highlight (empty for none), the button to press, the expected
  // `selected()` and the dialog result.
  QTest::newRow("select") << kPdf << "cmdSelect" << kPdf << int(QDialog::Accepted);
  QTest::newRow("select a publication")
      << kCitationEntry << "cmdSelect" << kCitationEntry << int(QDialog::Accepted);
  // Select with nothing highlighted still accepts, with empty text as the choice.
  QTest::newRow("select with none chosen") << ""
                                           << "cmdSelect"
                                           << "" << int(QDialog::Accepted);
  // Exit rejects and returns empty text even though an entry was highlighted.
  QTest::newRow("exit") << kPdf << "cmdExit"
                        << "" << int(QDialog::Rejected);
}

void TstAttachments::selectionWindowChoices() {
  QFETCH(QString, choice);
  QFETCH(QString, button);
  QFETCH(QString, selected);
  QFETCH(int, result);
  MainWindowSite site;
  PutRecords(site);
  // No nothing-left text is given; the caption and prompt are placeholders this test never reads.
  FrmSelect window(site.session(),
                   {QStringLiteral("SELECT Link AS Item, Description FROM Link"), {}, "t", "p", {}},
                   &site.window());
  if (!choice.isEmpty()) {
    tolvane::test::Pick(window.findChild<QTreeView*>(QStringLiteral("lstSelect")), choice);
  }
  // The click alone sets the result; the dialog is never run.
  window.findChild<QPushButton*>(button)->click();
  QCOMPARE(window.selected(), selected);
  QCOMPARE(window.result(), result);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
}

void TstAttachments::selectionWindowProgrammingErrors_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<QString>("message");
  // A query of only spaces counts as empty.
  QTest::newRow("empty") << "  "
                         << "Programming error, the query needs to be filled out";
  // The window reads its entries from a column aliased Item; a query without that alias is
  // refused.
  QTest::newRow("no Item") << "SELECT Link FROM Link"
                           << "Programming error, the query needs to have an Item alias";
}

void TstAttachments::selectionWindowProgrammingErrors() {
  QFETCH(QString, query);
  QFETCH(QString, message);
  MainWindowSite site;
  PutRecords(site);
  // Nothing-left text is supplied here so the test shows a broken query still keeps that label
  // hidden.
  FrmSelect window(site.session(), {query, {}, "t", "p", QStringLiteral("nothing")},
                   &site.window());
  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  // A refused query leaves the list empty and Select disabled.
  QCOMPARE(window.findChild<QTreeView*>(QStringLiteral("lstSelect"))->model()->rowCount(), 0);
  QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdSelect"))->isEnabled());
  // A broken request is not "nothing left".
  QVERIFY(window.findChild<QLabel*>(QStringLiteral("lblNothingLeft"))->isHidden());
}

void TstAttachments::selectionWindowStoreFailure() {
  // No rows are seeded; the query names a table that does not exist.
  MainWindowSite site;
  FrmSelect window(site.session(),
                   {QStringLiteral("SELECT Missing AS Item FROM NoSuchTable"), {}, "t", "p", {}},
                   &site.window());
  const QStringList texts = site.prompter().TakeTexts();
  // The store's own error text comes first, with no trailing newline, then the window's own
  // message.
  QCOMPARE(texts.size(), 2);
  QVERIFY2(texts[0].contains(QStringLiteral("NoSuchTable")), qPrintable(texts[0]));
  QVERIFY(!texts[0].endsWith(u'\n'));
  QCOMPARE(texts[1], QStringLiteral("Could not fill the list"));
}

void TstAttachments::attachReference_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("prompt");
  // Each row: the member index and the bold prompt the selection window must show.
  QTest::newRow("crop") << 0 << "Select Link to add for Crop 'Maize'";
  QTest::newRow("pathogen") << 1 << "Select Link to add for Pathogen 'Fusarium'";
  QTest::newRow("sheet") << 2 << "Select Link to add for PathogenCrop 'Fusarium on Maize'";
}

void TstAttachments::attachReference() {
  QFETCH(int, index);
  QFETCH(QString, prompt);
  const Member& member = MemberAt(index);
  MainWindowSite site;
  PutRecords(site);
  // The file is attached already; the web page is attached to another record only.
  site.InsertEarlierRow(member.joins, {1, QStringLiteral("OLD-1"), 1, 2});
  site.InsertEarlierRow(member.joins, {4, QStringLiteral("OLD-4"), 2, 1});
  // The ID is padded with spaces; the click must still use parent 1.
  ShowParent(site, member, QStringLiteral(" 1 "), {kPdf});
  SeenWindow seen;
  Answer(site, seen, kWeb);

  site.Click(QStringLiteral("picAdd%1").arg(index));

  // One message, naming the chosen reference by its list entry.
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("The Link '") + kWeb +
                                                    QStringLiteral("' succesfully added!")});
  QCOMPARE(seen.shown, 1);
  QCOMPARE(seen.caption, QStringLiteral("Select Link"));
  QCOMPARE(seen.prompt, prompt);
  QVERIFY(seen.prompt_bold);
  // The file is left out because parent 1 has it already; the web page stays because only parent 2
  // has it.
  QCOMPARE(seen.items, QStringList({kCitationEntry, kWeb}));
  // The new row: the next ID, a fresh GUID, the Added stamps of the signed-in user.
  const QStringList rows =
      site.Rows(QStringLiteral("SELECT * FROM %1 WHERE %1ID = 5").arg(member.joins));
  // Highest attachment ID was 4, so the new one is 4 + 1 = 5.
  QCOMPARE(rows.size(), 1);
  QStringList columns = rows[0].split(u'|');
  // The fresh GUID is checked for its length of 35, then masked so the rest of the row can be
  // compared as one text.
  QCOMPARE(columns[1].size(), 35);
  columns[1] = QStringLiteral("GUID");
  // Parent 1, Link 1, Added stamps of the signed-in user at the fixed clock, and empty ChangedBy
  // columns.
  QCOMPARE(columns.join(u'|'), QStringLiteral("5|GUID|1|1|Ann|20100210|93005||0|0"));
  QCOMPARE(site.Count(member.joins), 3);
  // The parent is stamped as changed; no change record, nothing replaced.
  QCOMPARE(ParentStamps(site, member), QStringLiteral("Ann|20100210|93005"));
  for (const QString& box : member.changed_boxes) {
    QCOMPARE(site.window().findChild<QLineEdit*>(box)->text(), kAnnStamp);
  }
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  // The new entry is appended to the list on screen.
  QCOMPARE(site.Items(site.window().findChild<QListWidget*>(member.list)),
           QStringList({kPdf, kWeb}));

  // What is attached is offered no more.
  Answer(site, seen, {}, /*exit=*/true);
  site.Click(QStringLiteral("picAdd%1").arg(index));
  // Both the file and now the web page are attached, so only the publication is left to offer.
  QCOMPARE(seen.items, QStringList{kCitationEntry});
  // Exit adds nothing and shows no message.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
}

void TstAttachments::attachPublication() {
  MainWindowSite site;
  PutRecords(site);
  // A second publication whose citation begins like the first one's.
  site.InsertEarlierRow(
      QStringLiteral("Link"),
      {4, QStringLiteral("LINK-4"), QString::fromLatin1("", 0), QStringLiteral("publication"),
       QString(), kCitation + QStringLiteral(" Second edition")});
  ShowParent(site, MemberAt(1), QStringLiteral("1"));
  SeenWindow seen;
  Answer(site, seen, kCitationEntry);

  site.Click(QStringLiteral("picAdd1"));

  // The message quotes the citation without the space the list entry adds.
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("The Link '") + kCitation +
                                                    QStringLiteral("' succesfully added!")});
  // Pathogen 1 is attached to Link 3, not Link 4.
  QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID, LinkID FROM PathogenLink")),
           QStringList{"1|3"});
  QCOMPARE(site.Items(site.pathogen_form().lstPathLinks), QStringList{kCitationEntry});
}

void TstAttachments::attachNothingChosen_data() {
  QTest::addColumn<QString>("choice");
  QTest::addColumn<bool>("exit");
  // Exit with an entry highlighted, and Select with none, must both leave everything as it was.
  QTest::newRow("exit") << kWeb << true;
  QTest::newRow("select with none chosen") << "" << false;
}

void TstAttachments::attachNothingChosen() {
  QFETCH(QString, choice);
  QFETCH(bool, exit);
  MainWindowSite site;
  PutRecords(site);
  ShowParent(site, MemberAt(0), QStringLiteral("1"));
  SeenWindow seen;
  Answer(site, seen, choice, exit);

  site.Click(QStringLiteral("picAdd0"));

  // The window was opened once, but nothing was stored and no message shown.
  QCOMPARE(seen.shown, 1);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.Count(QStringLiteral("CropLink")), 0);
  // The parent keeps its never-changed stamps.
  QCOMPARE(ParentStamps(site, MemberAt(0)), QStringLiteral("|0|0"));
  QCOMPARE(site.crop_form().txtCropChanged->text(), QString());
}

void TstAttachments::attachWhenEverythingIsAttached() {
  MainWindowSite site;
  PutRecords(site);
  // Links 1 to 3 all attached to crop 1, so every Link is taken.
  for (int link = 1; link <= 3; ++link) {
    site.InsertEarlierRow(QStringLiteral("CropLink"), {link, store::NewRecordGuid(), 1, link});
  }
  // All three pathogens already listed for CropCountry 1.
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {1, QStringLiteral("CCP-1"), 1, 1});
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {2, QStringLiteral("CCP-2"), 1, 2});
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {3, QStringLiteral("CCP-3"), 1, 3});
  ShowParent(site, MemberAt(0), QStringLiteral("1"));
  // Needed so picAdd3 has an import requirement to work on.
  site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
  SeenWindow seen;
  Answer(site, seen, {});

  site.Click(QStringLiteral("picAdd0"));
  // The window still opens, but with an empty list, the nothing-left note and Select disabled.
  QCOMPARE(seen.items, QStringList());
  QVERIFY(seen.nothing_left_shown);
  QCOMPARE(seen.nothing_left,
           QStringLiteral("Nothing left to add: every Link is already attached to this Crop."));
  QVERIFY(!seen.select_enabled);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.Count(QStringLiteral("CropLink")), 3);

  // The same chooser keeps recording into `seen`, now for the import pathogen window.
  site.Click(QStringLiteral("picAdd3"));
  QCOMPARE(seen.items, QStringList());
  QCOMPARE(seen.nothing_left,
           QStringLiteral("Nothing left to add: every Pathogen is already listed for this import "
                          "requirement."));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.Count(QStringLiteral("CropCountryPathogen")), 3);
}

void TstAttachments::attachNeedsAnId_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("text");
  for (int index = 0; index < 3; ++index) {
    // Blank, with letters, negative, and 99999999999, which is over the int limit of 2147483647.
    for (const char* text : {"  ", "12abc", "-3", "99999999999"}) {
      // Row names such as "Crop 12abc".
      QTest::addRow("%s %s", qPrintable(MemberAt(index).owner), text) << index << text;
    }
  }
}

void TstAttachments::attachNeedsAnId() {
  QFETCH(int, index);
  QFETCH(QString, text);
  const Member& member = MemberAt(index);
  MainWindowSite site;
  PutRecords(site);
  ShowParent(site, member, text);
  RefuseSelection(site);
  // Focus only moves in the active window; the Exit button takes it first so a move to the ID box
  // shows.
  QVERIFY(site.Activate(PageOf(site, index), site.ui().cmdExit));

  site.Click(QStringLiteral("picAdd%1").arg(index));

  // Refused before any selection window opens; RefuseSelection would fail the test otherwise.
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You need to have an active ") + member.owner +
                       QStringLiteral(" ID to Add Links")});
  // The focus goes to the member's ID box.
  QCOMPARE(site.FocusName(), member.id_box);
  QCOMPARE(site.Count(member.joins), 0);
}

// A statement that fails, or a parent that is gone, leaves no attachment and no stamp.
void TstAttachments::attachFailureLeavesNothing_data() {
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<QString>("error");
  // Each row: the parent ID, an SQL statement run before the click (empty for none), and the first
  // message expected.
  QTest::newRow("insert fails") << "1"
                                << "CREATE TRIGGER stop BEFORE INSERT ON CropLink BEGIN "
                                   "SELECT RAISE(ABORT, 'attachments are locked'); END"
                                << "attachments are locked";
  // The insert may go through, but the parent's stamp update aborts.
  QTest::newRow("parent stamp fails") << "1"
                                      << "CREATE TRIGGER stop BEFORE UPDATE ON Crop BEGIN "
                                         "SELECT RAISE(ABORT, 'crops are locked'); END"
                                      << "crops are locked";
  // Crop 7 was never stored.
  QTest::newRow("parent gone") << "7"
                               << ""
                               << "The Crop with ID 7 no longer exists";
}

void TstAttachments::attachFailureLeavesNothing() {
  QFETCH(QString, id);
  QFETCH(QString, trigger);
  QFETCH(QString, error);
  MainWindowSite site;
  PutRecords(site);
  if (!trigger.isEmpty()) site.Run(trigger);
  ShowParent(site, MemberAt(0), id);
  SeenWindow seen;
  Answer(site, seen, kWeb);

  site.Click(QStringLiteral("picAdd0"));

  // The cause comes first, then the general "could not be added" message.
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList({error, QStringLiteral("The Link '") + kWeb +
                                   QStringLiteral("' could not be added")}));
  // Whichever step fails, neither the CropLink row nor the parent's stamp stays.
  QCOMPARE(site.Count(QStringLiteral("CropLink")), 0);
  QCOMPARE(ParentStamps(site, MemberAt(0)), QStringLiteral("|0|0"));
  QCOMPARE(site.crop_form().txtCropChanged->text(), QString());
  // The list on screen gets no entry either.
  QCOMPARE(site.crop_form().lstLinks->count(), 0);
}

void TstAttachments::attachImportPathogen() {
  MainWindowSite site;
  PutRecords(site);
  // Pathogen 2 is already listed for CropCountry 1, so only pathogens 1 and 3 are offered.
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {1, QStringLiteral("CCP-1"), 1, 2});
  site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
  // Padded on purpose: the prompt quotes the crop trimmed.
  site.import_form().cmbCrop->setEditText(QStringLiteral(" Maize "));
  site.import_form().cmbCountry2->setEditText(QStringLiteral("Kenya"));
  site.import_form().lstImportPathogens->addItem(QStringLiteral("Alternaria"));
  SeenWindow seen;
  Answer(site, seen, QStringLiteral("Pythium"));

  site.Click(QStringLiteral("picAdd3"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("The Pathogen 'Pythium' succesfully added!")});
  QCOMPARE(seen.caption, QStringLiteral("Select Pathogen"));
  // The prompt names both the crop and the country of the requirement.
  QCOMPARE(seen.prompt,
           QStringLiteral("Select Pathogen to add for Crop 'Maize' And Country 'Kenya'"));
  QCOMPARE(seen.items, QStringList({"Fusarium", "Pythium"}));
  const QStringList rows =
      site.Rows(QStringLiteral("SELECT CropCountryPathogenID, CropCountryID, PathogenID, "
                               "AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                               "ChangedByDate, ChangedByTime, length(CropCountryPathogenGUID) "
                               "FROM CropCountryPathogen WHERE CropCountryPathogenID = 2"));
  // Next ID 2, CropCountry 1, pathogen 3, Added stamps of the signed-in user, empty ChangedBy, and
  // a 35-character GUID.
  QCOMPARE(rows, QStringList{"2|1|3|Ann|20100210|93005||0|0|35"});
  // The requirement is stamped as changed, and its Changed box shows the same stamp.
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangedByUser, ChangedByDate, ChangedByTime FROM "
                                    "CropCountry")),
           QStringList{"Ann|20100210|93005"});
  QCOMPARE(site.import_form().txtImportChanged->text(), kAnnStamp);
  // The listed pathogen is appended after the entries already shown.
  QCOMPARE(site.Items(site.import_form().lstImportPathogens),
           QStringList({"Alternaria", "Pythium"}));
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

void TstAttachments::attachImportPathogenNeedsAnId() {
  MainWindowSite site;
  PutRecords(site);
  RefuseSelection(site);
  QVERIFY(site.Activate(site.ui().tabImportReq, site.ui().cmdExit));
  // A single space counts as no ID.
  site.import_form().txtCropCountryID->setText(QStringLiteral(" "));

  site.Click(QStringLiteral("picAdd3"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You need to have an active CropCountry ID to Add Links")});
  // The focus goes to the requirement's ID box.
  QCOMPARE(site.FocusName(), QStringLiteral("txtCropCountryID"));
}

void TstAttachments::detachReference_data() {
  QTest::addColumn<int>("index");
  for (int index = 0; index < 3; ++index) {
    QTest::addRow("%s", qPrintable(MemberAt(index).owner)) << index;
  }
}

void TstAttachments::detachReference() {
  QFETCH(int, index);
  const Member& member = MemberAt(index);
  MainWindowSite site;
  PutRecords(site);
  // Attachment 4 ties parent 1 to Link 1, 6 ties parent 1 to Link 3, and 7 ties parent 2 to Link
  // 1.
  site.InsertEarlierRow(member.joins, {4, QStringLiteral("ATT-4"), 1, 1});
  site.InsertEarlierRow(member.joins, {6, QStringLiteral("ATT-6"), 1, 3});
  site.InsertEarlierRow(member.joins, {7, QStringLiteral("ATT-7"), 2, 1});
  ShowParent(site, member, QStringLiteral("1"), {kWeb, kCitationEntry});
  auto* list = site.window().findChild<QListWidget*>(member.list);
  RefuseSelection(site);

  Pick(list, kWeb);
  // Only attachment 4 should go: attachment 7 holds the same Link, but for another parent.
  site.Click(QStringLiteral("picRemove%1").arg(index));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("The Link '") + kWeb +
                                                    QStringLiteral("' succesfully removed!")});
  QCOMPARE(site.Rows(QStringLiteral("SELECT %1ID FROM %1 ORDER BY %1ID").arg(member.joins)),
           QStringList({"6", "7"}));
  // The removed attachment's GUID is written to ReplacedGUID with its table and the user's stamp.
  QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM ReplacedGUID")),
           QStringList{QStringLiteral("ATT-4|ATT-4|") + member.joins +
                       QStringLiteral("|Ann|20100210|93005")});
  // Removing also stamps the parent and its Changed boxes, with no change record.
  QCOMPARE(ParentStamps(site, member), QStringLiteral("Ann|20100210|93005"));
  for (const QString& box : member.changed_boxes) {
    QCOMPARE(site.window().findChild<QLineEdit*>(box)->text(), kAnnStamp);
  }
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Items(list), QStringList{kCitationEntry});

  // A publication is found by its citation.
  Pick(list, kCitationEntry);
  site.Click(QStringLiteral("picRemove%1").arg(index));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("The Link '") + kCitation +
                                                    QStringLiteral("' succesfully removed!")});
  QCOMPARE(site.Rows(QStringLiteral("SELECT %1ID FROM %1").arg(member.joins)), QStringList{"7"});
  // One ReplacedGUID row for each removal.
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 2);
  QCOMPARE(list->count(), 0);

  // With the list empty there is nothing to remove.
  site.Click(QStringLiteral("picRemove%1").arg(index));
  QCOMPARE(
      site.prompter().TakeTexts(),
      QStringList{QStringLiteral("You can only remove links when the Links list is not empty")});
}

void TstAttachments::detachRefusals_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("id");
  // Stored as the cursor target; rows leave it empty to press Remove with nothing picked.
  QTest::addColumn<QString>("entry");  // the entry under the cursor; empty for none
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("focus");  // the ID box takes the focus
  for (int index = 0; index < 3; ++index) {
    const Member& member = MemberAt(index);
    // The byte array is kept alive so `owner` stays valid for the row names of this loop pass.
    const QByteArray owner_text = member.owner.toUtf8();
    const char* owner = owner_text.constData();
    const QString fill =
        QStringLiteral("Please fill out the ") + member.owner + QStringLiteral(" ID field");
    // Blank and lettered IDs ask to fill the ID box and move the focus there.
    QTest::addRow("%s empty ID", owner) << index << " " << kWeb << fill << true;
    QTest::addRow("%s letters", owner)
        << index << "12abc" << kWeb << fill + QStringLiteral(" with digits only") << true;
    // An ID too large for an int gets the member's not_attached message, with no focus move.
    QTest::addRow("%s huge ID", owner)
        << index << "99999999999" << kWeb << member.not_attached << false;
    // The entry is listed on screen but has no Link row in the store.
    QTest::addRow("%s unknown reference", owner) << index << "1"
                                                 << "http://gone.example"
                                                 << "This Link could not be found" << false;
    QTest::addRow("%s none chosen", owner) << index << "1"
                                           << ""
                                           << "This Link could not be found" << false;
    // The file exists but is not attached to parent 1.
    QTest::addRow("%s not attached", owner) << index << "1" << kPdf << member.not_attached << false;
  }
}

void TstAttachments::detachRefusals() {
  QFETCH(int, index);
  QFETCH(QString, id);
  QFETCH(QString, entry);
  QFETCH(QString, message);
  QFETCH(bool, focus);
  const Member& member = MemberAt(index);
  MainWindowSite site;
  PutRecords(site);
  // One attachment of parent 1 to Link 1, which no refusal may remove.
  site.InsertEarlierRow(member.joins, {1, QStringLiteral("ATT-1"), 1, 1});
  ShowParent(site, member, id, {kWeb, kPdf, QStringLiteral("http://gone.example")});
  if (!entry.isEmpty()) Pick(site.window().findChild<QListWidget*>(member.list), entry);
  QVERIFY(site.Activate(PageOf(site, index), site.ui().cmdExit));

  site.Click(QStringLiteral("picRemove%1").arg(index));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  if (focus) QCOMPARE(site.FocusName(), member.id_box);
  // Every refusal leaves the attachment, no ReplacedGUID row and the parent's stamps as they were.
  QCOMPARE(site.Count(member.joins), 1);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  QCOMPARE(ParentStamps(site, member), QStringLiteral("|0|0"));
}

void TstAttachments::detachFailureLeavesEverything() {
  MainWindowSite site;
  PutRecords(site);
  site.InsertEarlierRow(QStringLiteral("PathogenCropLink"), {1, QStringLiteral("ATT-1"), 1, 1});
  // Blocks the sheet's stamp update, which comes with the delete.
  site.Run(
      QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON PathogenCrop BEGIN "
                     "SELECT RAISE(ABORT, 'sheets are locked'); END"));
  ShowParent(site, MemberAt(2), QStringLiteral("1"), {kWeb});
  Pick(site.sheet_form().lstPathCropLinks, kWeb);

  site.Click(QStringLiteral("picRemove2"));

  // The cause first, then the member's removal message.
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList({"sheets are locked", "Could not remove this PathogenCrop Link"}));
  // The replacement record went with the rest: the attachment is still there, unreplaced.
  QCOMPARE(site.Count(QStringLiteral("PathogenCropLink")), 1);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  QCOMPARE(site.Items(site.sheet_form().lstPathCropLinks), QStringList{kWeb});
  QCOMPARE(site.sheet_form().txtPathCropChanged->text(), QString());
}

void TstAttachments::detachImportPathogen() {
  MainWindowSite site;
  PutRecords(site);
  // CropCountry 1 lists pathogen 1 (CCP-1) and pathogen 3 (CCP-2).
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {1, QStringLiteral("CCP-1"), 1, 1});
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {2, QStringLiteral("CCP-2"), 1, 3});
  site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
  site.import_form().lstImportPathogens->addItems({"Fusarium", "Pythium"});
  Pick(site.import_form().lstImportPathogens, QStringLiteral("Pythium"));

  site.Click(QStringLiteral("picRemove3"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("The Pathogen 'Pythium' succesfully removed!")});
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropCountryPathogenID FROM CropCountryPathogen")),
           QStringList{"1"});
  // CCP-2 is recorded as replaced, with the user's stamp.
  QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM ReplacedGUID")),
           QStringList{"CCP-2|CCP-2|CropCountryPathogen|Ann|20100210|93005"});
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangedByUser, ChangedByDate, ChangedByTime FROM "
                                    "CropCountry")),
           QStringList{"Ann|20100210|93005"});
  QCOMPARE(site.import_form().txtImportChanged->text(), kAnnStamp);
  QCOMPARE(site.Items(site.import_form().lstImportPathogens), QStringList{"Fusarium"});
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  // No limit on how many a requirement lists.
  store::Transaction many(site.main());
  for (int id = 4; id <= 250; ++id) {
    site.InsertEarlierRow(QStringLiteral("Pathogen"),
                          {id, QStringLiteral("PATH-%1").arg(id),
                           QStringLiteral("Virus %1").arg(id, 3, 10, QChar(u'0')),
                           QStringLiteral("Virus"), QString()});
    site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"),
                          {id, store::NewRecordGuid(), 1, id});
  }
  QVERIFY(many.Commit());
  Pick(site.import_form().lstImportPathogens, QStringLiteral("Fusarium"));
  site.Click(QStringLiteral("picRemove3"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("The Pathogen 'Fusarium' succesfully removed!")});
  // 247 only comes out if the list is filled again from the store: the widget held just Fusarium
  // before, while requirement rows 4 to 250 make 250 − 4 + 1 = 247.
  QCOMPARE(site.import_form().lstImportPathogens->count(), 247);
  // The last of the 247 rows, at index 246, is the highest pathogen.
  QCOMPARE(site.import_form().lstImportPathogens->item(246)->text(), QStringLiteral("Virus 250"));
}

void TstAttachments::detachImportPathogenRefusals_data() {
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("focus");
  const QStringList entries = {"Fusarium", "Pythium", "Blight"};
  // With an empty list Remove refuses at once, even with a valid ID.
  QTest::newRow("empty list") << QStringList() << "1"
                              << ""
                              << "You can only remove Pathogens when the Pathogen list is not empty"
                              << false;
  QTest::newRow("empty ID") << entries << ""
                            << "Fusarium"
                            << "Please fill out the CropCountry ID field" << true;
  // "1e3" reads as a number in some notations, but here it counts as not digits only.
  QTest::newRow("letters") << entries << "1e3"
                           << "Fusarium"
                           << "Please fill out the CropCountry ID field with digits only" << true;
  // Blight is listed on screen but has no Pathogen row.
  QTest::newRow("unknown pathogen") << entries << "1"
                                    << "Blight"
                                    << "This Pathogen could not be found" << false;
  QTest::newRow("none chosen") << entries << "1"
                               << ""
                               << "This Pathogen could not be found" << false;
  // Pythium exists, but CropCountry 1 does not list it.
  QTest::newRow("not listed") << entries << "1"
                              << "Pythium"
                              << "This Import Pathogen could not be found" << false;
}

void TstAttachments::detachImportPathogenRefusals() {
  QFETCH(QStringList, entries);
  QFETCH(QString, id);
  QFETCH(QString, entry);
  QFETCH(QString, message);
  QFETCH(bool, focus);
  MainWindowSite site;
  PutRecords(site);
  // CropCountry 1 lists Fusarium, and every refusal must leave that row.
  site.InsertEarlierRow(QStringLiteral("CropCountryPathogen"), {1, QStringLiteral("CCP-1"), 1, 1});
  site.import_form().txtCropCountryID->setText(id);
  site.import_form().lstImportPathogens->addItems(entries);
  if (!entry.isEmpty()) Pick(site.import_form().lstImportPathogens, entry);
  QVERIFY(site.Activate(site.ui().tabImportReq, site.ui().cmdExit));

  site.Click(QStringLiteral("picRemove3"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  if (focus) QCOMPARE(site.FocusName(), QStringLiteral("txtCropCountryID"));
  QCOMPARE(site.Count(QStringLiteral("CropCountryPathogen")), 1);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
}

void TstAttachments::editListedReference_data() {
  // The digit after picEdit for each reference list, which differs from the member index.
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("list_name");
  QTest::newRow("crop") << 1 << "lstLinks";
  QTest::newRow("pathogen") << 2 << "lstPathLinks";
  QTest::newRow("sheet") << 4 << "lstPathCropLinks";
}

void TstAttachments::editListedReference() {
  QFETCH(int, button);
  QFETCH(QString, list_name);
  MainWindowSite site;
  PutRecords(site);
  auto* list = site.window().findChild<QListWidget*>(list_name);
  const QString click = QStringLiteral("picEdit%1").arg(button);

  // No parent ID is set: edit only needs a listed entry, and the list starts empty.
  site.Click(click);
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You can only edit links when the Links list is not empty")});

  list->addItems({kWeb, kCitationEntry, QStringLiteral("http://gone.example")});
  // An entry with no Link row behind it.
  Pick(list, QStringLiteral("http://gone.example"));
  site.Click(click);
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("Could not edit this Link")});

  Pick(list, kCitationEntry);
  site.Click(click);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // Editing switches to the Reference tab and shows the chosen Link: ID 3 with its citation.
  QCOMPARE(site.ui().SSTab1->currentWidget(), site.ui().tabReference);
  QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("3"));
  QCOMPARE(site.reference_form().txtLinkDescription->toPlainText(), kCitation);

  Pick(list, kWeb);
  site.Click(click);
  QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("1"));
  // A Link found by its address shows that address in the link box.
  QCOMPARE(site.reference_form().cmbLink->currentText(), kWeb);
}

void TstAttachments::editImportPathogen() {
  MainWindowSite site;
  PutRecords(site);
  // picEdit5 edits the picked import pathogen; the list starts empty.
  site.Click(QStringLiteral("picEdit5"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{
               QStringLiteral("You can only edit Pathogens when the Pathogen list is not empty")});

  site.import_form().lstImportPathogens->addItems({"Pythium", "Blight"});
  // Blight has no Pathogen row.
  Pick(site.import_form().lstImportPathogens, QStringLiteral("Blight"));
  site.Click(QStringLiteral("picEdit5"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("Could not edit this Pathogen")});

  Pick(site.import_form().lstImportPathogens, QStringLiteral("Pythium"));
  site.Click(QStringLiteral("picEdit5"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // The Pathogen tab opens on Pythium, ID 3.
  QCOMPARE(site.ui().SSTab1->currentWidget(), site.ui().tabPathogen);
  QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("3"));
  QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(), QStringLiteral("Pythium"));
}

void TstAttachments::editCropSynonym() {
  MainWindowSite site;
  PutRecords(site);
  // Synonym 4 of crop 1, "Corn".
  site.InsertEarlierRow(
      QStringLiteral("CropSynonym"),
      {4, QStringLiteral("SYN-4"), 1, QStringLiteral("Corn"), QStringLiteral("Common"), QString()});
  QVERIFY(site.Activate(site.ui().tabCrop, site.ui().cmdExit));

  // The empty-list refusal comes before any ID check.
  site.Click(QStringLiteral("picEdit0"));
  QCOMPARE(
      site.prompter().TakeTexts(),
      QStringList{QStringLiteral("You can only Edit Synonyms when the Synonym list is not empty")});

  site.crop_form().lstSynonyms->addItems({"Corn", "Mealie"});
  // An ID with letters is refused and the focus moves to txtCropID.
  site.crop_form().txtCropID->setText(QStringLiteral("x"));
  site.Click(QStringLiteral("picEdit0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You need to have an active Crop ID to Edit Synonyms")});
  QCOMPARE(site.FocusName(), QStringLiteral("txtCropID"));

  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  // Mealie is listed but has no synonym row.
  Pick(site.crop_form().lstSynonyms, QStringLiteral("Mealie"));
  site.Click(QStringLiteral("picEdit0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("Could not retrieve this Synonym")});

  Pick(site.crop_form().lstSynonyms, QStringLiteral("Corn"));
  site.Click(QStringLiteral("picEdit0"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // The crop synonym tab opens on synonym 4 of crop 1.
  QCOMPARE(site.ui().SSTab1->currentWidget(), site.ui().tabCropSynonym);
  QCOMPARE(site.crop_synonym_form().txtCropSynID->text(), QStringLiteral("4"));
  QCOMPARE(site.crop_synonym_form().txtCropID2->text(), QStringLiteral("1"));
}

void TstAttachments::editPathogenSynonym() {
  MainWindowSite site;
  PutRecords(site);
  // Synonym 5 of pathogen 1, "Ear rot".
  site.InsertEarlierRow(QStringLiteral("PathogenSynonym"),
                        {5, QStringLiteral("PSYN-5"), 1, QStringLiteral("Ear rot"),
                         QStringLiteral("Disease"), QString()});
  QVERIFY(site.Activate(site.ui().tabPathogen, site.ui().cmdExit));

  // Unlike crop synonyms, a missing ID is refused here while the list is still empty.
  site.pathogen_form().txtPathogenID->setText(QString());
  site.Click(QStringLiteral("picEdit3"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You need to have an active Pathogen ID to Edit Synonyms")});
  QCOMPARE(site.FocusName(), QStringLiteral("txtPathogenID"));

  // A pathogen without synonyms opens the synonym tab on that pathogen.
  site.pathogen_form().txtPathogenID->setText(QStringLiteral("2"));
  site.Click(QStringLiteral("picEdit3"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.ui().SSTab1->currentWidget(), site.ui().tabPathogenSynonym);
  QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("2"));
  // Pathogen 2 has no synonyms, so the synonym tab opens on Alternaria itself.
  QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(), QStringLiteral("Alternaria"));

  site.pathogen_form().txtPathogenID->setText(QStringLiteral("1"));
  site.pathogen_form().lstPathSynonyms->addItems({"Ear rot", "Stalk rot"});
  // Stalk rot is listed but has no synonym row.
  Pick(site.pathogen_form().lstPathSynonyms, QStringLiteral("Stalk rot"));
  site.Click(QStringLiteral("picEdit3"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("Could not retrieve this Synonym")});

  Pick(site.pathogen_form().lstPathSynonyms, QStringLiteral("Ear rot"));
  site.Click(QStringLiteral("picEdit3"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.ui().SSTab1->currentWidget(), site.ui().tabPathogenSynonym);
  // Synonym 5 opens with its pathogen, ID 1.
  QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QStringLiteral("5"));
  QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("1"));
}

// Makes the QApplication and runs each slot as a test; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstAttachments)
#include "tst_attachments.moc"
