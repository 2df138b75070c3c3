/*
 * Tests that the main window's editing tabs guard typing not yet saved: typing marks a tab's
 * caption with " *", and leaving the shown record by navigation, search, a record chooser, the
 * record list or exit first asks the prompter whether to save, discard or stay. The Show helpers
 * put rows straight into a MainWindowSite store, call Refill, show one record by its key and drain
 * the prompter, so each test compares only the texts its own steps raise. A test queues its
 * answers with ChooseSave (and Answer for the exit question) before the click that asks. It then
 * checks the prompter texts, the ID shown, the caption and the stored rows. The last tests cover
 * Enter in search boxes, the window's keys, and Alt mnemonics that must not repeat on a page.
 */
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTreeView>
#include <tuple>
#include <utility>

#include "editing/record_browser.h"
#include "editing_fixture.h"
#include "shell/help_window.h"
#include "store/helpers.h"
// Named here so that the build generates the form header this test reads.
#include "ui_frmMain.h"

using tolvane::test::MainWindowSite;
using SaveChoice = tolvane::store::Prompter::SaveChoice;
namespace shell = tolvane::shell;
namespace store = tolvane::store;

namespace {

// The guard question for the Crop tab; it equals Guard("Crop"), the caption without its " *".
const QString kCropGuard =
    QStringLiteral("? The changes on the Crop tab are not saved.\r\nSave them before going on?");
const QString kSheetGuard = QStringLiteral(
    "? The changes on the PathogenCrop tab are not saved.\r\nSave them before going on?");
// Asked after any save that exit triggers; the prompter's Answer queue decides whether close()
// goes on.
const QString kExit = QStringLiteral("? Are you sure you want to exit?");

// Builds the guard question for any caption, so Guard("Crop Synonym") is what the chooser tests
// expect on that tab.
QString Guard(const QString& caption) {
  return QStringLiteral("? The changes on the %1 tab are not saved.\r\nSave them before going on?")
      .arg(caption);
}

// The caption as the window shows it, with " *" appended while the tab holds unsaved typing.
QString Caption(MainWindowSite& site, int tab_index) { return site.window().TabCaption(tab_index); }

// Two crops, the second shown after the first, so that Prev ID has somewhere to go.
void ShowTwoCrops(MainWindowSite& site) {
  // Searching 1 and then 2 leaves Wheat 2 shown with Maize 1 before it in the history, so Prev ID
  // goes to 1 and Next ID has nowhere further to go.
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Wheat"));
  // Rows put straight into the store reach the tab's lists only through Refill, so every Show
  // helper refills before it searches.
  site.Refill();
  for (const char* id : {"1", "2"}) {
    site.crop_form().txtCropID->setText(QString::fromLatin1(id));
    site.Click(QStringLiteral("cmdSearchCropID"));
  }
  // Drains what the searches said, so the tests start with an empty prompter.
  site.prompter().TakeTexts();
}

QString CropDescription(MainWindowSite& site, int id) {
  // Rows renders a NULL column as "<null>", and value(0) gives an empty string when no crop has
  // that ID.
  return site.Rows(QStringLiteral("SELECT Description FROM Crop WHERE CropID = ?"), {id}).value(0);
}

// A sheet of pathogen 1 on crop 1 with a description, shown on the three tabs.
void ShowSheet(MainWindowSite& site) {
  site.PutPathogen(1, QStringLiteral("Fusarium"));
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Wheat"));
  // Sheet 1 of pathogen 1 on crop 1, with "Kernels rot" as its Description and the remaining
  // columns empty.
  site.InsertEarlierRow(
      QStringLiteral("PathogenCrop"),
      {1, store::NewRecordGuid(), 1, 1, QStringLiteral("Ear rot"), QStringLiteral("Kernels rot"),
       QStringLiteral("High"), QString(), QString(), QString(), QString(), QString(), QString(),
       QString(), QString()});
  site.Refill();
  // One search on the first sheet tab shows the sheet on all three sheet tabs, as the label checks
  // later expect.
  site.sheet_form().txtPathCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchPathCropID"));
  site.prompter().TakeTexts();
}

// Import requirements 1 (Wheat, Kenya), 2 (Maize, Kenya) and 3 (Wheat, Ghana), the first
// shown, with the flag archive in place. Every store knows the countries.
void ShowRequirement(MainWindowSite& site) {
  // The flag archive from the build's bin folder is copied into the session's program folder, so
  // showing a requirement unzips its flag without a message.
  const QString built =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/FLAG.ZIP"));
  QVERIFY(QFile::copy(built, QDir(site.session().folders().program).filePath("FLAG.ZIP")));
  site.PutCrop(1, QStringLiteral("Wheat"));
  site.PutCrop(2, QStringLiteral("Maize"));
  // Requirement ID, crop ID and country; requirement 2 gives the Maize choosers somewhere to go,
  // and requirement 3 the Ghana ones.
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.PutRequirement(2, 2, QStringLiteral("Kenya"));
  site.PutRequirement(3, 1, QStringLiteral("Ghana"));
  site.Refill();
  site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchImportID"));
  site.prompter().TakeTexts();
}

// Crop synonyms 1 (Corn, of Maize 1) and 2 (Bread wheat, of Wheat 2), the first shown; Rice 3
// has none.
void ShowCropSynonym(MainWindowSite& site) {
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Wheat"));
  site.PutCrop(3, QStringLiteral("Rice"));
  // Each tuple holds a synonym ID, its crop's ID and its name; Rice 3 gets no synonym, so
  // firstSynonymOfACropIsNew can choose a crop that has none.
  for (const auto& [id, crop, synonym] :
       {std::tuple{1, 1, "Corn"}, std::tuple{2, 2, "Bread wheat"}}) {
    site.InsertEarlierRow(QStringLiteral("CropSynonym"),
                          {id, store::NewRecordGuid(), crop, QString::fromLatin1(synonym),
                           QStringLiteral("Common"), QString()});
  }
  site.Refill();
  site.crop_synonym_form().txtCropSynID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropSynID"));
  site.prompter().TakeTexts();
}

// Pathogen synonyms 1 (Ear rot, of Fusarium 1) and 2 (Rust, of Puccinia 2), the first shown.
void ShowPathogenSynonym(MainWindowSite& site) {
  site.PutPathogen(1, QStringLiteral("Fusarium"));
  site.PutPathogen(2, QStringLiteral("Puccinia"));
  site.PutPathogenSynonym(1, 1, QStringLiteral("Ear rot"));
  site.PutPathogenSynonym(2, 2, QStringLiteral("Rust"));
  site.Refill();
  site.pathogen_synonym_form().txtPathSynID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchPathSynID"));
  site.prompter().TakeTexts();
}

// A search box given a text, then its search button.
void Search(MainWindowSite& site, QWidget* box, const QString& text, const QString& button) {
  // A combo gets its edit text and a line edit its text; any other widget gets no text, but the
  // button is still clicked.
  if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(text);
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
  site.Click(button);
}

}  // namespace

// The slots are declared here and defined below; QTest runs each *_data slot before its test, once
// for every row.
class TstUnsavedGuard : public QObject {
  Q_OBJECT

 private slots:
  void typingMarksTheTab();
  void threeAnswers_data();
  void threeAnswers();
  void everyWayAwayAsks_data();
  void everyWayAwayAsks();
  void searchTextAloneIsNoChange();
  void recordChoosersAsk_data();
  void recordChoosersAsk();
  void firstSynonymOfACropIsNew();
  void typedNewRecordAsks_data();
  void typedNewRecordAsks();
  void typedNewRecordSavedByAdd_data();
  void typedNewRecordSavedByAdd();
  void exitAsksFirst();
  void newPairOnSheetIsUnsavedAndSavedByAdd();
  void updateToAnotherSheetsPairRefused();
  void enterInSearchBoxSearches_data();
  void enterInSearchBoxSearches();
  void keysOfTheWindow();
  void altKeysAreUnique();
};

void TstUnsavedGuard::typingMarksTheTab() {
  MainWindowSite site;
  ShowTwoCrops(site);
  // Wheat 2 is shown as stored, so the caption starts unmarked.
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("Ola"));
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop *"));
  // Typing it back is no change; neither are blanks an Update would trim.
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("  "));
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  // A cleared tab holds a new record: what is typed into it is unsaved too.
  site.Click(QStringLiteral("cmdClear0"));
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("Ola"));
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop *"));
  site.crop_form().txtVerifiedBy->clear();
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  // texts(), not TakeTexts: neither typing nor Clear asked anything.
  QVERIFY(site.prompter().texts().isEmpty());
}

// Wheat 2 is shown with a typed Description, and Prev ID aims at Maize 1. Save writes "Typed" to
// crop 2, names 'Wheat' and goes to 1. Discard goes to 1 and leaves crop 2's Description NULL
// ("<null>"). Stay keeps 2, the typing and the " *".
void TstUnsavedGuard::threeAnswers_data() {
  QTest::addColumn<SaveChoice>("choice");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QString>("shown_id");
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("caption");
  QTest::newRow("save") << SaveChoice::kSave
                        << QStringList{kCropGuard, "Crop \r\n'Wheat'\r\nsuccesfully updated"} << "1"
                        << "Typed"
                        << "Crop";
  QTest::newRow("discard") << SaveChoice::kDiscard << QStringList{kCropGuard} << "1"
                           << "<null>"
                           << "Crop";
  QTest::newRow("stay") << SaveChoice::kStay << QStringList{kCropGuard} << "2"
                        << "<null>"
                        << "Crop *";
}

void TstUnsavedGuard::threeAnswers() {
  QFETCH(SaveChoice, choice);
  QFETCH(QStringList, texts);
  QFETCH(QString, shown_id);
  QFETCH(QString, stored);
  QFETCH(QString, caption);
  MainWindowSite site;
  ShowTwoCrops(site);
  site.crop_form().txtCropDescription->setPlainText(QStringLiteral("Typed"));

  // Queued before the click, so the single guard question takes this answer.
  site.prompter().ChooseSave({choice});
  site.Click(QStringLiteral("cmdPrev0"));

  QCOMPARE(site.prompter().texts(), texts);
  // Only the first title is checked: the guard question's.
  QCOMPARE(site.prompter().titles().value(0), QStringLiteral("Unsaved changes"));
  QCOMPARE(site.crop_form().txtCropID->text(), shown_id);
  QCOMPARE(CropDescription(site, 2), stored);
  QCOMPARE(Caption(site, shell::kCropTab), caption);
  const QString box = site.crop_form().txtCropDescription->toPlainText();
  // Going on shows crop 1 as stored, with an empty Description; staying keeps what was typed.
  QCOMPARE(box, shown_id == u"2" ? QStringLiteral("Typed") : QString());
}

// Each way is a key matched by everyWayAwayAsks and typedNewRecordAsks. shown_id is the ID after a
// discard from Wheat 2: Prev ID and every search lead to Maize 1, Next ID stays on 2, and Clear
// leaves no ID.
void TstUnsavedGuard::everyWayAwayAsks_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<QString>("shown_id");
  QTest::newRow("Prev ID") << "prev"
                           << "1";
  QTest::newRow("Next ID") << "next"
                           << "2";
  QTest::newRow("Clear") << "clear"
                         << "";
  QTest::newRow("search") << "search"
                          << "1";
  QTest::newRow("choice in the name list") << "choice"
                                           << "1";
  QTest::newRow("choice in the record list") << "browser"
                                             << "1";
  QTest::newRow("search by ID") << "id"
                                << "1";
}

void TstUnsavedGuard::everyWayAwayAsks() {
  QFETCH(QString, way);
  QFETCH(QString, shown_id);
  MainWindowSite site;
  ShowTwoCrops(site);
  Ui::tabCrop& form = site.crop_form();
  // The typing goes in a box that no search writes to, so after any way away it shows only what is
  // stored.
  form.txtDataProvider->setText(QStringLiteral("Typed"));
  site.prompter().ChooseSave({SaveChoice::kDiscard});

  if (way == u"prev") site.Click(QStringLiteral("cmdPrev0"));
  if (way == u"next") site.Click(QStringLiteral("cmdNext0"));
  if (way == u"clear") site.Click(QStringLiteral("cmdClear0"));
  if (way == u"search") {
    form.cmbCropName->setEditText(QStringLiteral("Maize"));
    site.Click(QStringLiteral("cmdSearchCrop"));
  }
  if (way == u"choice") MainWindowSite::Choose(form.cmbCropName, QStringLiteral("Maize"));
  if (way == u"browser") {
    // The list filter "maize" leaves Maize as row 0; emitting clicked for that row does what a
    // click on the view does.
    auto* browser =
        site.window().findChild<tolvane::editing::RecordBrowser*>(QStringLiteral("tabCropBrowser"));
    QVERIFY(browser);
    browser->Reload();
    browser->filter_box()->setText(QStringLiteral("maize"));
    const QModelIndex row = browser->view()->model()->index(0, 0);
    QCOMPARE(row.data().toString(), QStringLiteral("Maize"));
    emit browser->view()->clicked(row);
  }
  if (way == u"id") {
    form.txtCropID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchCropID"));
  }

  // Each way asks exactly once, and the single Discard answers it.
  QCOMPARE(site.prompter().texts(), QStringList{kCropGuard});
  QCOMPARE(form.txtCropID->text(), shown_id);
  // Next ID at the end of the history shows the same record again, as it stored it.
  QCOMPARE(form.txtDataProvider->text(), QString());
}

// The name combo's text is a search text, not an edit: searching for Maize from Wheat asks nothing
// and simply shows 1.
void TstUnsavedGuard::searchTextAloneIsNoChange() {
  MainWindowSite site;
  ShowTwoCrops(site);
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Maize"));
  site.Click(QStringLiteral("cmdSearchCrop"));
  QVERIFY(site.prompter().texts().isEmpty());
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("1"));

  // A save asked for by a search stores the name as shown, not the text searched for.
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("Ola"));
  // VerifiedBy is typed on Maize 1, then "Wheat" goes into the name box; the save keeps CropName
  // 'Maize', and the search then shows 2.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Wheat"));
  site.prompter().ChooseSave({SaveChoice::kSave});
  site.Click(QStringLiteral("cmdSearchCrop"));
  QCOMPARE(site.prompter().texts(),
           (QStringList{kCropGuard, "Crop \r\n'Maize'\r\nsuccesfully updated"}));
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropName, VerifiedBy FROM Crop ORDER BY CropID")),
           (QStringList{"Maize|Ola", "Wheat|<null>"}));
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("2"));
}

// What a record chooser asks for on a tab: the box given a text and the button that searches
// for it (a choice in the box when there is no button), and the record it leads to.
struct Chooser {
  // The tab's caption, used for Guard and as the key into the per-tab expectations.
  const char* tab;
  // Object name of the widget that gets the text, looked up across the whole window.
  const char* box;
  const char* text;
  // Object name of the search button; an empty string means the text is chosen in the combo
  // instead.
  const char* button;
  // The ID shown after a save or a discard; staying keeps 1.
  const char* target;
};

void TstUnsavedGuard::recordChoosersAsk_data() {
  QTest::addColumn<QString>("tab");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("button");
  QTest::addColumn<SaveChoice>("choice");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QString>("shown_id");
  QTest::addColumn<QString>("stored");
  // Partial names ("Mai", "Whe", "Pucc") are used only with a search button; a choice in a combo
  // uses the full name.
  const Chooser choosers[] = {
      {"Import Req", "cmbCrop", "Mai", "cmdSearchCrop5", "2"},
      {"Import Req", "txtCrop5ID", "2", "cmdSearchCrop5ID", "2"},
      {"Import Req", "cmbCrop", "Maize", "", "2"},
      {"Import Req", "cmbCountry2", "Ghana", "cmdSearchCountry2", "3"},
      {"Import Req", "cmbCountry2", "Ghana", "", "3"},
      {"Crop Synonym", "cmbCrop2", "Whe", "cmdSearchCrop2", "2"},
      {"Crop Synonym", "txtCropID2", "2", "cmdSearchCropID2", "2"},
      {"Crop Synonym", "cmbCrop2", "Wheat", "", "2"},
      {"Pathogen Synonym", "cmbPathName", "Pucc", "cmdSearchPath2", "2"},
      {"Pathogen Synonym", "txtPathogen4ID", "2", "cmdSearchPathID", "2"},
      {"Pathogen Synonym", "cmbPathName", "Puccinia", "", "2"},
  };
  // The shown record as stored before (and after a save), and the save's message.
  const QHash<QString, std::tuple<QString, QString, QString>> tabs{
      {"Import Req",
       {"1|Kenya|", "1|Kenya|Typed",
        "The Import requirements record for Crop 'Wheat' and Country 'Kenya' succesfully "
        "updated!"}},
      {"Crop Synonym", {"1|", "1|Typed", "CropSynonym 'Corn' succesfully updated"}},
      {"Pathogen Synonym", {"1|", "1|Typed", "PathogenSynonym 'Ear rot' succesfully updated"}},
  };
  // Every chooser gives three rows, named as in "Import Req: cmdSearchCrop5 'Mai' save".
  for (const Chooser& chooser : choosers) {
    const QString tab = QString::fromLatin1(chooser.tab);
    // Every chooser's tab is a key of tabs; an unknown tab would get an empty tuple.
    const auto& [before, after, saved] = tabs.value(tab);
    const QString guard = Guard(tab);
    // A non-null empty C string marks a chooser with no button.
    const QString way = *chooser.button ? QString::fromLatin1(chooser.button)
                                        : QStringLiteral("choice in ") + chooser.box;
    const QString name = QStringLiteral("%1: %2 '%3'").arg(tab, way, chooser.text);
    // Returns the new row after the first five columns, in addColumn order, so each caller appends
    // texts, shown_id and stored.
    const auto row = [&](const char* answer, SaveChoice choice) -> QTestData& {
      return QTest::newRow(qPrintable(name + u' ' + QString::fromLatin1(answer)))
             << tab << QString::fromLatin1(chooser.box) << QString::fromLatin1(chooser.text)
             << QString::fromLatin1(chooser.button) << choice;
    };
    row("save", SaveChoice::kSave)
        << QStringList{guard, saved} << QString::fromLatin1(chooser.target) << after;
    row("discard", SaveChoice::kDiscard)
        << QStringList{guard} << QString::fromLatin1(chooser.target) << before;
    // Staying keeps record 1 and its stored row, whatever the target.
    row("stay", SaveChoice::kStay) << QStringList{guard} << "1" << before;
  }
}

// The tab's caption picks its setup; the else branch covers "Pathogen Synonym".
void TstUnsavedGuard::recordChoosersAsk() {
  QFETCH(QString, tab);
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QString, button);
  QFETCH(SaveChoice, choice);
  QFETCH(QStringList, texts);
  QFETCH(QString, shown_id);
  QFETCH(QString, stored);
  MainWindowSite site;
  QLineEdit* id_box = nullptr;
  QPlainTextEdit* typed = nullptr;
  QString query;
  int tab_index = 0;
  if (tab == u"Import Req") {
    ShowRequirement(site);
    id_box = site.import_form().txtCropCountryID;
    typed = site.import_form().txtShippingRequirement;
    // COALESCE makes an unsaved Description read "" rather than "<null>", so the stored row
    // matches before as "1|Kenya|".
    query = QStringLiteral(
        "SELECT CropID, Country, COALESCE(ShippingRequirement, '') FROM CropCountry "
        "WHERE CropCountryID = 1");
    tab_index = shell::kImportTab;
  } else if (tab == u"Crop Synonym") {
    ShowCropSynonym(site);
    id_box = site.crop_synonym_form().txtCropSynID;
    typed = site.crop_synonym_form().txtCropSynDescription;
    query = QStringLiteral(
        "SELECT CropID, COALESCE(Description, '') FROM CropSynonym WHERE CropSynonymID = 1");
    tab_index = shell::kCropSynonymTab;
  } else {
    ShowPathogenSynonym(site);
    id_box = site.pathogen_synonym_form().txtPathSynID;
    typed = site.pathogen_synonym_form().txtPathSynDescription;
    query = QStringLiteral(
        "SELECT PathogenID, COALESCE(Description, '') FROM PathogenSynonym "
        "WHERE PathogenSynonymID = 1");
    tab_index = shell::kPathogenSynonymTab;
  }
  QCOMPARE(id_box->text(), QStringLiteral("1"));
  typed->setPlainText(QStringLiteral("Typed"));
  // The typing has to mark the tab before leaving it can ask anything.
  QVERIFY(Caption(site, tab_index).endsWith(u" *"));

  site.prompter().ChooseSave({choice});
  QWidget* chooser = site.window().findChild<QWidget*>(box);
  QVERIFY(chooser);
  // With no button the text is chosen in the combo, which must be a QComboBox.
  if (button.isEmpty()) {
    MainWindowSite::Choose(qobject_cast<QComboBox*>(chooser), text);
  } else {
    Search(site, chooser, text, button);
  }

  QCOMPARE(site.prompter().texts(), texts);
  QCOMPARE(id_box->text(), shown_id);
  QCOMPARE(site.Rows(query), QStringList{stored});
  // Staying keeps the typing; going on shows the other record as stored.
  QCOMPARE(typed->toPlainText(), shown_id == u"1" ? QStringLiteral("Typed") : QString());
  // The mark stays exactly when the record stays: shown_id "1" means Stay.
  QCOMPARE(Caption(site, tab_index).endsWith(u" *"), shown_id == u"1");
}

// A crop with no synonyms makes room for its first one: what is typed there is a new synonym
// of that crop, and a save adds it to that crop before the next is shown.
void TstUnsavedGuard::firstSynonymOfACropIsNew() {
  MainWindowSite site;
  ShowCropSynonym(site);
  Ui::tabCropSynonym& form = site.crop_synonym_form();
  // Rice 3 has no synonym: choosing it empties the synonym ID but keeps crop ID 3, and the caption
  // stays unmarked until something is typed.
  MainWindowSite::Choose(form.cmbCrop2, QStringLiteral("Rice"));
  QCOMPARE(form.txtCropSynID->text(), QString());
  QCOMPARE(form.txtCropID2->text(), QStringLiteral("3"));
  QCOMPARE(Caption(site, shell::kCropSynonymTab), QStringLiteral("Crop Synonym"));
  form.cmbCropSynonym->setEditText(QStringLiteral("Paddy"));
  form.cmbCropSynType->setEditText(QStringLiteral("Common"));
  QCOMPARE(Caption(site, shell::kCropSynonymTab), QStringLiteral("Crop Synonym *"));

  site.prompter().ChooseSave({SaveChoice::kSave});
  // Searching crop ID 1 leaves the new synonym, so the Save answer adds Paddy as synonym 3 of Rice
  // before synonym 1 of Maize is shown.
  Search(site, form.txtCropID2, QStringLiteral("1"), QStringLiteral("cmdSearchCropID2"));
  QCOMPARE(site.prompter().texts(),
           (QStringList{Guard("Crop Synonym"), "The Crop Synonym 'Paddy' succesfully added!"}));
  QCOMPARE(site.Rows(QStringLiteral(
               "SELECT CropSynonymID, CropID, CropSynonym FROM CropSynonym ORDER BY 1")),
           (QStringList{"1|1|Corn", "2|2|Bread wheat", "3|3|Paddy"}));
  QCOMPARE(form.txtCropSynID->text(), QStringLiteral("1"));
  QCOMPARE(Caption(site, shell::kCropSynonymTab), QStringLiteral("Crop Synonym"));
}

// Same ways and the same IDs after a discard as for a shown record.
void TstUnsavedGuard::typedNewRecordAsks_data() { everyWayAwayAsks_data(); }

// A new crop typed into the cleared tab: every way away asks, as for a shown record.
void TstUnsavedGuard::typedNewRecordAsks() {
  QFETCH(QString, way);
  QFETCH(QString, shown_id);
  MainWindowSite site;
  ShowTwoCrops(site);
  Ui::tabCrop& form = site.crop_form();
  site.Click(QStringLiteral("cmdClear0"));
  form.txtDataProvider->setText(QStringLiteral("Typed"));

  // Two answers for two rounds of the same way: the first guard gets Stay, the second Discard.
  site.prompter().ChooseSave({SaveChoice::kStay, SaveChoice::kDiscard});
  for (int answer = 0; answer < 2; ++answer) {
    if (way == u"prev") site.Click(QStringLiteral("cmdPrev0"));
    if (way == u"next") site.Click(QStringLiteral("cmdNext0"));
    if (way == u"clear") site.Click(QStringLiteral("cmdClear0"));
    if (way == u"search") Search(site, form.cmbCropName, "Maize", "cmdSearchCrop");
    if (way == u"choice") MainWindowSite::Choose(form.cmbCropName, QStringLiteral("Maize"));
    if (way == u"browser") {
      auto* browser = site.window().findChild<tolvane::editing::RecordBrowser*>(
          QStringLiteral("tabCropBrowser"));
      QVERIFY(browser);
      browser->Reload();
      browser->filter_box()->setText(QStringLiteral("maize"));
      emit browser->view()->clicked(browser->view()->model()->index(0, 0));
    }
    if (way == u"id") Search(site, form.txtCropID, "1", "cmdSearchCropID");
    // TakeTexts drains the first guard, so afterwards texts() holds the second one alone.
    if (answer == 0) {
      // Staying keeps the typing where it was.
      QCOMPARE(site.prompter().TakeTexts(), QStringList{kCropGuard});
      QCOMPARE(form.txtDataProvider->text(), QStringLiteral("Typed"));
      QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop *"));
      // The search texts stay too.
      if (way != u"id") QCOMPARE(form.txtCropID->text(), QString());
    }
  }
  QCOMPARE(site.prompter().texts(), QStringList{kCropGuard});
  QCOMPARE(form.txtCropID->text(), shown_id);
  QCOMPARE(form.txtDataProvider->text(), QString());
  QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  // Discarding a typed new record adds nothing: still two crops.
  QCOMPARE(site.Rows(QStringLiteral("SELECT COUNT(*) FROM Crop")), QStringList{"2"});
}

// A new crop is typed into the cleared tab and saved through Add. Sorghum becomes ID 3; Prev ID
// then goes to 2, the last of the history, and an exit refused afterwards leaves 3 shown. A
// duplicate or empty name makes Add refuse, the move is dropped, and the ID stays empty.
void TstUnsavedGuard::typedNewRecordSavedByAdd_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("way");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QStringList>("crops");
  QTest::addColumn<QString>("shown_id");
  const QStringList two{"1|Maize|<null>", "2|Wheat|<null>"};
  const QStringList three = two + QStringList{"3|Sorghum|Typed"};
  const QString added = QStringLiteral("The Crop 'Sorghum' succesfully added!");
  QTest::newRow("Prev ID adds, then goes back")
      << "Sorghum"
      << "prev" << QStringList{kCropGuard, added} << three << "2";
  QTest::newRow("Exit adds, then asks to exit")
      << "Sorghum"
      << "exit" << QStringList{kCropGuard, added, kExit} << three << "3";
  QTest::newRow("a refused add stays")
      << "Maize"
      << "prev"
      << QStringList{kCropGuard, "The Crop Name 'Maize' already exists, you can't add it again"}
      << two << "";
  QTest::newRow("a refused add keeps the window open")
      << ""
      << "exit" << QStringList{kCropGuard, "Please fill out the Crop Name field"} << two << "";
}

void TstUnsavedGuard::typedNewRecordSavedByAdd() {
  QFETCH(QString, name);
  QFETCH(QString, way);
  QFETCH(QStringList, texts);
  QFETCH(QStringList, crops);
  QFETCH(QString, shown_id);
  MainWindowSite site;
  ShowTwoCrops(site);
  Ui::tabCrop& form = site.crop_form();
  site.Click(QStringLiteral("cmdClear0"));
  form.cmbCropName->setEditText(name);
  form.txtDataProvider->setText(QStringLiteral("Typed"));

  site.prompter().ChooseSave({SaveChoice::kSave});
  if (way == u"prev") site.Click(QStringLiteral("cmdPrev0"));
  if (way == u"exit") {
    // The window is shown, so close() goes through the exit checks.
    site.window().show();
    // Says no to the exit question, so close() returns false and the window can still be
    // inspected.
    site.prompter().Answer({false});
    QVERIFY(!site.window().close());
  }

  QCOMPARE(site.prompter().texts(), texts);
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID, CropName, DataProvider FROM Crop ORDER BY 1")),
           crops);
  QCOMPARE(form.txtCropID->text(), shown_id);
  // A refused add leaves the typing as it was, still marked.
  if (shown_id.isEmpty()) {
    QCOMPARE(form.cmbCropName->currentText(), name);
    QCOMPARE(form.txtDataProvider->text(), QStringLiteral("Typed"));
    QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop *"));
  } else {
    QCOMPARE(Caption(site, shell::kCropTab), QStringLiteral("Crop"));
  }
}

// A shown window with VerifiedBy typed on Wheat 2. Stay cancels the close before the exit question
// is asked; then Save and a yes close it after the update message.
void TstUnsavedGuard::exitAsksFirst() {
  MainWindowSite site;
  ShowTwoCrops(site);
  site.window().show();
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("Ola"));

  site.prompter().ChooseSave({SaveChoice::kStay});
  QVERIFY(!site.window().close());
  QVERIFY(site.window().isVisible());
  QCOMPARE(site.prompter().TakeTexts(), QStringList{kCropGuard});

  site.prompter().ChooseSave({SaveChoice::kSave});
  site.prompter().Answer({true});
  // The first round was drained, so texts() holds only this round's three messages.
  QVERIFY(site.window().close());
  QCOMPARE(site.prompter().texts(),
           (QStringList{kCropGuard, "Crop \r\n'Wheat'\r\nsuccesfully updated", kExit}));
  QCOMPARE(site.Rows(QStringLiteral("SELECT VerifiedBy FROM Crop WHERE CropID = 2")),
           QStringList{"Ola"});
}

void TstUnsavedGuard::newPairOnSheetIsUnsavedAndSavedByAdd() {
  MainWindowSite site;
  ShowSheet(site);
  // All three sheet tabs label the sheet they share.
  const QString shown = QStringLiteral("Sheet 1: Pathogen 'Fusarium' on Crop 'Maize'");
  for (const char* label : {"lblSheetPair", "lblSheetPair2", "lblSheetPair3"}) {
    QCOMPARE(site.window().findChild<QLabel*>(QString::fromLatin1(label))->text(), shown);
  }

  // Wheat has no sheet for Fusarium: the texts stay, as a new sheet's, on all three tabs.
  site.sheet2_form().txtCrop6ID->setText(QStringLiteral("2"));
  site.Click(QStringLiteral("cmdSearchCrop6ID"));
  QVERIFY(site.prompter().texts().isEmpty());
  const QString fresh =
      QStringLiteral("New sheet, not saved yet: Pathogen 'Fusarium' on Crop 'Wheat'");
  for (const char* label : {"lblSheetPair", "lblSheetPair2", "lblSheetPair3"}) {
    QCOMPARE(site.window().findChild<QLabel*>(QString::fromLatin1(label))->text(), fresh);
  }
  QCOMPARE(site.sheet_form().cmbCrop4->currentText(), QStringLiteral("Wheat"));
  QCOMPARE(site.sheet_form().txtCrop4ID->text(), QStringLiteral("2"));
  // The new pair is unsaved on all three sheet tabs, not just the one where crop 2 was searched.
  for (int tab : {shell::kPathogenCropTab, shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab}) {
    QVERIFY2(Caption(site, tab).endsWith(u" *"), qPrintable(Caption(site, tab)));
  }

  site.window().show();
  site.prompter().ChooseSave({SaveChoice::kSave});
  site.prompter().Answer({false});
  QVERIFY(!site.window().close());
  // Saving on exit adds sheet 2 with the texts of sheet 1 (its Description "Kernels rot"), and the
  // answer false then keeps the window open.
  QCOMPARE(site.prompter().texts(),
           (QStringList{kSheetGuard,
                        "The Pathogen Crop record for Pathogen 'Fusarium' and Crop 'Wheat' "
                        "succesfully added!",
                        kExit}));
  QCOMPARE(site.Rows(QStringLiteral(
               "SELECT PathogenCropID, CropID, Description FROM PathogenCrop ORDER BY 1")),
           (QStringList{"1|1|Kernels rot", "2|2|Kernels rot"}));
  QCOMPARE(Caption(site, shell::kPathogenCropTab), QStringLiteral("PathogenCrop"));
}

void TstUnsavedGuard::updateToAnotherSheetsPairRefused() {
  MainWindowSite site;
  ShowSheet(site);
  // Sheet 2 holds Fusarium on Wheat, so giving sheet 1 crop 2 would repeat that pair.
  site.InsertEarlierRow(
      QStringLiteral("PathogenCrop"),
      {2, store::NewRecordGuid(), 1, 2, QStringLiteral("Wheat rot"), QString(), QString(),
       QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()});
  const QStringList before = site.Rows(QStringLiteral("SELECT * FROM PathogenCrop ORDER BY 1"));
  site.sheet_form().cmbCrop4->setEditText(QStringLiteral("Wheat"));
  site.sheet_form().txtCrop4ID->setText(QStringLiteral("2"));
  site.Click(QStringLiteral("cmdUpdate7"));
  QCOMPARE(site.prompter().texts(),
           QStringList{"The PathogenCrop record for Pathogen 'Fusarium' and Crop 'Wheat' already "
                       "exists with ID 2, you can't give this record the same Pathogen and Crop"});
  // A refused update changes no row and logs no Change.
  QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM PathogenCrop ORDER BY 1")), before);
  QCOMPARE(site.Rows(QStringLiteral("SELECT COUNT(*) FROM Change")), QStringList{"0"});
}

// Each row gives the box typed into, the text, the ID box that shows the result and its ID; a
// sheet ID typed on the first sheet tab also shows on the third tab's ID box.
void TstUnsavedGuard::enterInSearchBoxSearches_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("id_box");
  QTest::addColumn<QString>("id");
  QTest::newRow("crop ID") << "txtCropID"
                           << "2"
                           << "txtCropID"
                           << "2";
  QTest::newRow("crop name") << "cmbCropName"
                             << "whe"
                             << "txtCropID"
                             << "2";
  QTest::newRow("pathogen name") << "cmbPathogenName"
                                 << "Fusarium"
                                 << "txtPathogenID"
                                 << "1";
  QTest::newRow("sheet ID") << "txtPathCropID"
                            << "1"
                            << "txtPathCrop3ID"
                            << "1";
}

void TstUnsavedGuard::enterInSearchBoxSearches() {
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QString, id_box);
  QFETCH(QString, id);
  MainWindowSite site;
  ShowSheet(site);
  site.Click(QStringLiteral("cmdClear7"));
  QWidget* widget = site.window().findChild<QWidget*>(box);
  QVERIFY(widget);
  auto* line = qobject_cast<QLineEdit*>(widget);
  // An editable combo takes the text and Return through its line edit.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) line = combo->lineEdit();
  line->setText(text);
  // An editable QComboBox can insert its typed text as an item on Return, so the crop list's count
  // is taken first.
  const int items = site.crop_form().cmbCropName->count();
  QTest::keyClick(line, Qt::Key_Return);
  QCOMPARE(site.window().findChild<QLineEdit*>(id_box)->text(), id);
  QVERIFY(site.prompter().texts().isEmpty());
  // Enter adds nothing to the shared lists.
  QCOMPARE(site.crop_form().cmbCropName->count(), items);
}

void TstUnsavedGuard::keysOfTheWindow() {
  MainWindowSite site;
  QWidget* page = site.window().Page(shell::kCropTab);
  // Activate shows the Crop page with VerifiedBy focused, so the key presses below start from the
  // form.
  QVERIFY(site.Activate(page, site.crop_form().txtVerifiedBy));

  // Ctrl+F: to the filter of the tab's list of records.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(MainWindowSite::FocusName(), QStringLiteral("txtBrowseFilter"));

  // Tab walks the form's boxes, not the search buttons.
  site.crop_form().txtCropID->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(MainWindowSite::FocusName(), QStringLiteral("cmbCropName"));

  // F1: the help, on the page that describes the records.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
  tolvane::shell::HelpWindow* help = nullptr;
  // The help opens as a top-level window, found by its type; it is closed at the end so it does
  // not stay open.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<tolvane::shell::HelpWindow*>(widget)) help = found;
  }
  QVERIFY(help);
  QCOMPARE(help->CurrentPage(), QStringLiteral("records.md"));
  help->close();
}

void TstUnsavedGuard::altKeysAreUnique() {
  MainWindowSite site;
  // The tab captions are always there; each page adds its own buttons.
  const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
  QStringList always;
  // The captions and Exit can be reached from every page, so each page's check starts with them.
  for (int tab = 0; tab < shell::kTabCount; ++tab) always << site.window().TabCaption(tab);
  always << site.ui().cmdExit->text();
  for (int tab = 0; tab < shell::kTabCount; ++tab) {
    QStringList texts = always;
    // findChildren searches the whole page, nested boxes included, so every button on the page
    // counts.
    for (auto* button : site.window().Page(tab)->findChildren<QAbstractButton*>()) {
      texts << button->text();
    }
    QSet<QChar> keys;
    for (const QString& text : texts) {
      const QRegularExpressionMatch match = mnemonic.match(text);
      if (!match.hasMatch()) continue;
      const QChar key = match.captured(1).at(0).toLower();
      QVERIFY2(
          !keys.contains(key),
          qPrintable(QStringLiteral("Alt+%1 twice on tab %2: %3").arg(key).arg(tab).arg(text)));
      keys.insert(key);
    }
  }
}

QTEST_MAIN(TstUnsavedGuard)
#include "tst_unsaved_guard.moc"
