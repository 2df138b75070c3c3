/*
 * Checks the record browser lists built into the main window, mostly on the crop list. Each test
 * builds a MainWindowSite, seeds four crops with two synonyms (one crop stamped as changed later),
 * finds a RecordBrowser child by object name and reads its view's model as "name|ID|changed"
 * strings. The tests drive the browser through its filter box, the view's sorting and the view's
 * clicked signal. They then compare the listed rows, or the form fields and visit history that a
 * choice fills. A browser is read after Reload or after its tab is activated, so every test does
 * one of these before reading rows.
 */
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "editing/record_browser.h"
#include "editing_fixture.h"
#include "shell/qt_prompter.h"
#include "store/helpers.h"
// Named here so that the build generates the form header this test reads.
#include "ui_frmMain.h"

using tolvane::editing::ListedRecordsModel;
using tolvane::editing::RecordBrowser;
using tolvane::test::MainWindowSite;
namespace shell = tolvane::shell;
namespace store = tolvane::store;

namespace {

// Inserts a CropSynonym row through InsertEarlierRow: the values are positional, so their order
// must follow the table's columns, with a fresh record GUID, the owning crop's ID, the synonym,
// "Common" and an empty last column.
void PutCropSynonym(MainWindowSite& site, int id, int crop_id, const QString& synonym) {
  site.InsertEarlierRow(
      QStringLiteral("CropSynonym"),
      {id, store::NewRecordGuid(), crop_id, synonym, QStringLiteral("Common"), QString()});
}

// Crops with synonyms; Wheat was changed last, by Cy.
void PutCrops(MainWindowSite& site) {
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Wheat"));
  site.PutCrop(3, QStringLiteral("Chickpea"));
  site.PutCrop(12, QStringLiteral("Barley"));
  // Synonym 1 belongs to crop 1 (Maize) and synonym 2 to crop 3 (Chickpea), so the filter tests
  // can find a crop only through a synonym, including one with an accented letter.
  PutCropSynonym(site, 1, 1, QStringLiteral("Indian corn"));
  PutCropSynonym(site, 2, 3, QStringLiteral("Pois chiché"));
  // Only crop 2 gets a later change stamp: date 20100105 and time 70809 are listed as "2010-01-05
  // 07:08:09", while the other crops keep the earlier stamp, listed as "2009-01-01 08:00:00".
  site.Run(
      QStringLiteral("UPDATE Crop SET ChangedByUser = 'Cy', ChangedByDate = 20100105, "
                     "ChangedByTime = 70809 WHERE CropID = 2"));
  site.Refill();
}

// Looks the browser up by object name among the window's children, so each list is reached the way
// the window names it.
RecordBrowser& BrowserOf(MainWindowSite& site, const QString& name) {
  auto* browser = site.window().findChild<RecordBrowser*>(name);
  // qFatal ends the whole run on a wrong name instead of letting the test go on with a null
  // reference.
  if (!browser) qFatal("No browser %s", qPrintable(name));
  return *browser;
}

// The rows the browser shows, in order: "name|ID|last changed".
QStringList Rows(RecordBrowser& browser) {
  QStringList rows;
  // Reads the model the view shows, so the view's sorting and the filter box's narrowing are both
  // reflected in the rows returned.
  const QAbstractItemModel* model = browser.view()->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList columns;
    // Every column is joined in model order; the expected strings rely on that order being name,
    // ID, last changed.
    for (int column = 0; column < model->columnCount(); ++column) {
      columns << model->index(row, column).data().toString();
    }
    rows << columns.join(u'|');
  }
  return rows;
}

}  // namespace

class TstRecordBrowser : public QObject {
  Q_OBJECT

 private slots:
  void listsEveryRecordByName();
  void filterNarrows_data();
  void filterNarrows();
  void columnsSort();
  void choiceShowsAsSearchByIdDoes();
  void listFollowsWrites();
  void everyTabHasItsList();
  void screenshots();
};

void TstRecordBrowser::listsEveryRecordByName() {
  MainWindowSite site;
  PutCrops(site);
  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  browser.Reload();
  // The rows come in name order, not ID order: Barley with ID 12 is listed before Chickpea with ID
  // 3.
  QCOMPARE(Rows(browser),
           (QStringList{"Barley|12|2009-01-01 08:00:00", "Chickpea|3|2009-01-01 08:00:00",
                        "Maize|1|2009-01-01 08:00:00", "Wheat|2|2010-01-05 07:08:09"}));
}

void TstRecordBrowser::filterNarrows_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("names");
  // The filter ignores case ("EAT" finds Wheat), reaches synonyms, ignores accents whichever side
  // carries them, matches IDs, and ignores blanks around the text; an empty filter lists every
  // crop.
  QTest::newRow("part of a name") << "EAT" << QStringList{"Wheat"};
  QTest::newRow("synonym") << "corn" << QStringList{"Maize"};
  QTest::newRow("accents do not count") << "chiche" << QStringList{"Chickpea"};
  QTest::newRow("accent typed") << "Chiché" << QStringList{"Chickpea"};
  // "12" is found only in Barley's ID; Maize's ID 1 does not contain "12", and no name does.
  QTest::newRow("ID") << "12" << QStringList{"Barley"};
  QTest::newRow("blanks around") << "  maize " << QStringList{"Maize"};
  QTest::newRow("nothing") << "rye" << QStringList{};
  QTest::newRow("empty") << "" << QStringList{"Barley", "Chickpea", "Maize", "Wheat"};
}

void TstRecordBrowser::filterNarrows() {
  QFETCH(QString, filter);
  QFETCH(QStringList, names);
  MainWindowSite site;
  PutCrops(site);
  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  browser.Reload();
  browser.filter_box()->setText(filter);
  QStringList shown;
  // section(u'|', 0, 0) keeps only the first column, the name, so the comparison ignores IDs and
  // stamps.
  for (const QString& row : Rows(browser)) shown << row.section(u'|', 0, 0);
  QCOMPARE(shown, names);
}

void TstRecordBrowser::columnsSort() {
  MainWindowSite site;
  PutCrops(site);
  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  browser.Reload();
  const auto first_column = [&] {
    QStringList names;
    for (const QString& row : Rows(browser)) names << row.section(u'|', 0, 0);
    return names;
  };
  // Ascending by ID gives 1, 2, 3, 12, the numeric order; as text, "12" would sort between "1" and
  // "2".
  browser.view()->sortByColumn(ListedRecordsModel::kId, Qt::AscendingOrder);
  QCOMPARE(first_column(), (QStringList{"Maize", "Wheat", "Chickpea", "Barley"}));
  // Wheat carries the only later stamp, so only the first row is certain; the other three share
  // one stamp, which fixes no order among them.
  browser.view()->sortByColumn(ListedRecordsModel::kChanged, Qt::DescendingOrder);
  QCOMPARE(first_column().first(), QStringLiteral("Wheat"));
  // Descending by name gives the reverse of the name order checked in listsEveryRecordByName.
  browser.view()->sortByColumn(ListedRecordsModel::kName, Qt::DescendingOrder);
  QCOMPARE(first_column(), (QStringList{"Wheat", "Maize", "Chickpea", "Barley"}));
}

void TstRecordBrowser::choiceShowsAsSearchByIdDoes() {
  MainWindowSite site;
  PutCrops(site);
  // First shows crop 1 through the form's own ID search, to capture the name and synonyms that
  // path shows, then clears the form before the same crop is chosen from the list.
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  const QString by_id = site.crop_form().cmbCropName->currentText() + u'|' +
                        MainWindowSite::Items(site.crop_form().lstSynonyms).join(u',');
  site.Click(QStringLiteral("cmdClear0"));

  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  browser.Reload();
  browser.filter_box()->setText(QStringLiteral("corn"));
  // Enter in the filter box takes the first row left, as a click on it would.
  QTest::keyClick(browser.filter_box(), Qt::Key_Return);
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("1"));
  QCOMPARE(site.crop_form().cmbCropName->currentText() + u'|' +
               MainWindowSite::Items(site.crop_form().lstSynonyms).join(u','),
           by_id);
  QCOMPARE(by_id, QStringLiteral("Maize|Indian corn"));
  // The history holds "1" once, although both the ID search and the choice showed crop 1; the
  // prompter recorded no message.
  QCOMPARE(site.History(tolvane::core::RecordKind::kCrop), QStringList{"1"});
  QVERIFY(site.prompter().texts().isEmpty());

  browser.filter_box()->setText(QStringLiteral("wheat"));
  // Emitting clicked directly tests the click path without mouse positions; with the filter at
  // "wheat", index(0, 0) is the only row left, crop 2, which joins the history after "1".
  emit browser.view()->clicked(browser.view()->model()->index(0, 0));
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("2"));
  QCOMPARE(site.History(tolvane::core::RecordKind::kCrop), (QStringList{"1", "2"}));
}

void TstRecordBrowser::listFollowsWrites() {
  MainWindowSite site;
  PutCrops(site);
  // Activating the Crop tab makes the browser read its rows when it first shows, so no Reload is
  // called here.
  QVERIFY(site.Activate(site.window().Page(shell::kCropTab)));
  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  QCOMPARE(Rows(browser).size(), 4);  // read when it first showed
  site.Click(QStringLiteral("cmdClear0"));
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Rye"));
  site.Click(QStringLiteral("cmdAdd0"));
  // The new crop Rye is stored with ID 13 and the site's add stamp, and in name order it lands at
  // index 3, between Maize and Wheat, without a Reload.
  QCOMPARE(Rows(browser).value(3), QStringLiteral("Rye|13|2010-02-10 09:30:05"));
  // Deleting the crop just added drops it from the list again, leaving the four seeded crops.
  site.Click(QStringLiteral("cmdDelete0"));
  QCOMPARE(Rows(browser).size(), 4);
}

void TstRecordBrowser::everyTabHasItsList() {
  MainWindowSite site;
  site.PutPathogen(1, QStringLiteral("Fusarium"));
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.PutLink(1, QVariant(), QStringLiteral("Smith 2004. Seed health."));
  // Links pathogen 1 to crop 1; the values are positional, and the browser lists this row by the
  // pathogen's and crop's names joined by " / ".
  site.InsertEarlierRow(
      QStringLiteral("PathogenCrop"),
      {1, store::NewRecordGuid(), 1, 1, QStringLiteral("Ear rot"), QString(), QString(), QString(),
       QString(), QString(), QString(), QString(), QString(), QString(), QString()});
  // One case per browser: its object name, a filter text and the single row that filter must
  // leave.
  const struct {
    const char* browser;
    const char* filter;
    const char* row;
  } cases[] = {
      {"tabPathogenBrowser", "fus", "Fusarium|1|2009-01-01 08:00:00"},
      {"tabPathogenCropBrowser", "maize", "Fusarium / Maize|1|2009-01-01 08:00:00"},
      {"tabImportReqBrowser", "kenya", "Maize / Kenya|1|2009-01-01 08:00:00"},
      {"tabReferenceBrowser", "smith", "Smith 2004. Seed health.|1|2009-01-01 08:00:00"},
      {"tabCountryBrowser", "cote d'ivoire", "Côte d'Ivoire|CI|2000-01-01 00:00:00"},
  };
  // Each browser is reloaded before filtering; the country row is not inserted here, so it comes
  // from the store the site starts with, and its filter is typed without accents.
  for (const auto& each : cases) {
    RecordBrowser& browser = BrowserOf(site, QString::fromLatin1(each.browser));
    browser.Reload();
    browser.filter_box()->setText(QString::fromLatin1(each.filter));
    // The expected row is read as UTF-8 because the country row's name carries a letter beyond
    // ASCII; browser names and filters are plain Latin-1.
    QCOMPARE(Rows(browser), QStringList{QString::fromUtf8(each.row)});
  }
  // A country is shown by its name.
  RecordBrowser& countries = BrowserOf(site, QStringLiteral("tabCountryBrowser"));
  // Choosing the only country row left fills the country form's two-letter code field.
  emit countries.view()->clicked(countries.view()->model()->index(0, 0));
  QCOMPARE(site.country_form().txtISO2->text(), QStringLiteral("CI"));
}

// Pictures of the Crop tab with its list filtered and of the question about unsaved changes,
// for a person to look at; taken only when TOLVANE_SHOTS names a folder.
void TstRecordBrowser::screenshots() {
  // The pictures are taken only for a person to look at, so without a folder the test is skipped
  // rather than failed.
  const QString folder = qEnvironmentVariable("TOLVANE_SHOTS");
  if (folder.isEmpty()) QSKIP("TOLVANE_SHOTS names no folder");
  MainWindowSite site;
  PutCrops(site);
  // A fixed window size gives the pictures the same size from run to run.
  site.window().resize(1400, 760);
  site.window().ShowTab(shell::kCropTab);
  site.window().show();
  // The window must be exposed before grab() draws what a person would see.
  QVERIFY(QTest::qWaitForWindowExposed(&site.window()));
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  RecordBrowser& browser = BrowserOf(site, QStringLiteral("tabCropBrowser"));
  // keyClicks types the filter letter by letter, as a user would, rather than setting the text at
  // once.
  QTest::keyClicks(browser.filter_box(), QStringLiteral("ea"));
  site.crop_form().txtCropDescription->setPlainText(QStringLiteral("Tall grass, typed"));
  // The short wait lets pending paints and list updates finish before the window is grabbed.
  QTest::qWait(200);
  QVERIFY(site.window().grab().save(QDir(folder).filePath(QStringLiteral("crop-browser.png"))));

  // A real QtPrompter, not the site's recording one, so an actual message box appears with the
  // window as its parent.
  tolvane::shell::QtPrompter prompter;
  prompter.SetParent(&site.window());
  // The timer is set before the question is asked; when it fires it grabs the active modal box and
  // the window, then rejects the box so the question returns. If no modal box is up, it does
  // nothing.
  QTimer::singleShot(300, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    box->grab().save(QDir(folder).filePath(QStringLiteral("unsaved-guard.png")));
    site.window().grab().save(QDir(folder).filePath(QStringLiteral("unsaved-guard-window.png")));
    box->reject();
  });
  prompter.AskSaveDiscardStay(
      QStringLiteral("The changes on the Crop tab are not saved.\r\nSave them before going on?"),
      QStringLiteral("Unsaved changes"));
}

QTEST_MAIN(TstRecordBrowser)
#include "tst_record_browser.moc"
