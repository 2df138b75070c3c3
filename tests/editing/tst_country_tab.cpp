/*
 * Tests the country tab of the main window by driving its form as a person would and then checking
 * the database, the form and the visited history. Each test builds its own MainWindowSite, fills
 * the form with Fill or picks a country with Choose, and presses a button by name. Messages and
 * questions go through the site's prompter: answers are queued before the click, and TakeTexts
 * collects what was shown so the test can compare it in order. The helpers above the class write a
 * small flag archive with libarchive, read tables back as text rows, and list folders so a test
 * can show that nothing was written to disk. The Country, Change, CropCountry and ReplacedGUID
 * tables and the history keys are compared before and after each action.
 */
#include <archive.h>
#include <archive_entry.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/flag_archive.h"
#include "core/session.h"
#include "editing/country_tab.h"
#include "editing/flag_zip.h"
#include "editing_fixture.h"
#include "store/countries.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::editing::CountryTab;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
namespace editing = tolvane::editing;
namespace shell = tolvane::shell;
namespace core = tolvane::core;
namespace store = tolvane::store;

namespace {

// The Added text the tab shows for a seeded country; showSeededCountry compares txtCountryAdded
// with it.
const QString kSeedStamp = QStringLiteral("ISO 3166, 2000-01-01 00:00:00");
// The last message after any failed update. Both the refused rename and the update of a vanished
// row end with it.
const QString kUpdateFailed = QStringLiteral("Could not update this country information");
using Members = QList<std::pair<QByteArray, QByteArray>>;

// A 3 x 2 GIF of one colour: the palette's first entry is the colour every pixel takes.
QByteArray SolidGif(QRgb colour) {
  // Only the three bytes at offsets 13 to 15 change between calls, so two calls with the same
  // colour give equal byte arrays. The comparisons of extracted bytes in flagArchiveLookup rely on
  // this.
  QByteArray gif = QByteArray::fromHex(
      "47494638396103000200f000001e90ff00000021f90400000000002c000000000300020000020284"
      "5f003b");
  // The casts keep the low eight bits, so 255 is stored as the byte 0xFF even where char is
  // signed.
  gif[13] = static_cast<char>(qRed(colour));
  gif[14] = static_cast<char>(qGreen(colour));
  gif[15] = static_cast<char>(qBlue(colour));
  return gif;
}

// Writes the members in list order, with their names exactly as given, so entries such as
// "../x.gif" reach the archive unchanged. Returns false if setting the format, opening the file,
// any header, any data write or the close fails.
bool WriteZip(const QString& path, const Members& members) {
  archive* writer = archive_write_new();
  // The open is only tried when the zip format was accepted, because && stops at the first
  // failure.
  bool ok = archive_write_set_format_zip(writer) == ARCHIVE_OK &&
            archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
  for (const auto& [name, data] : members) {
    // After a failure the remaining members are skipped, but control still falls through to the
    // close below.
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size is set before the header is written, so the entry declares the same length that the
    // next write supplies.
    archive_entry_set_size(entry, data.size());
    ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
         archive_write_data(writer, data.constData(), data.size()) == data.size();
    archive_entry_free(entry);
  }
  // The close comes first in the expression so it runs even when ok is already false. Written as
  // ok && close, a failed member would skip the close.
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  // Freed on every path, whether the writing succeeded or not.
  archive_write_free(writer);
  return ok;
}

// The session's program folder. FlagArchiveCandidates lists it first, so a FLAG.ZIP placed there
// is the one the tab reads.
QString ProgramFolder(MainWindowSite& site) { return site.session().folders().program; }

QString FlagArchive(MainWindowSite& site) {
  // The archive the tab looks for in the program folder; WriteTestFlags and the tests that replace
  // or damage the archive all use this path.
  return QDir(ProgramFolder(site)).filePath(QStringLiteral("FLAG.ZIP"));
}

// The flags of these tests: Kenya blue, France red, and members that only a path could reach.
void WriteTestFlags(MainWindowSite& site) {
  // Kenya and France get blue and red so FlagColour can tell the two apart. Every name that could
  // only be reached as a path holds a green picture, so showing any of them would give a colour no
  // test expects. "no.gif" holds text, which missingFlag uses as a member that is not a picture.
  QVERIFY(WriteZip(FlagArchive(site), {{"ke.gif", SolidGif(qRgb(0, 0, 255))},
                                       {"fr.gif", SolidGif(qRgb(255, 0, 0))},
                                       {"../x.gif", SolidGif(qRgb(0, 255, 0))},
                                       {"./ke.gif", SolidGif(qRgb(0, 255, 0))},
                                       {"k/.gif", SolidGif(qRgb(0, 255, 0))},
                                       {"*.gif", SolidGif(qRgb(0, 255, 0))},
                                       {"k?.gif", SolidGif(qRgb(0, 255, 0))},
                                       {"../x", SolidGif(qRgb(0, 255, 0))},
                                       {".gif", SolidGif(qRgb(0, 255, 0))},
                                       {"no.gif", "not a picture"}}));
}

// Every file under a folder, to show that nothing was written or removed.
QStringList Listing(const QString& folder) {
  QStringList files;
  // Hidden entries are included and subfolders are walked, so a dot-file or a file in a new folder
  // would change the listing.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  // Sorted, so two listings compare equal whatever order the iterator returns them in.
  files.sort();
  return files;
}

CountryTab& Tab(MainWindowSite& site) {
  // The result is dereferenced without a check, so this relies on OperationsOf returning the
  // CountryTab for kCountryTab.
  return *dynamic_cast<CountryTab*>(site.window().OperationsOf(shell::kCountryTab));
}

// The whole table, row by row in insertion order, every column as text.
QStringList Dump(MainWindowSite& site, const QString& table) {
  // The schema's column list fixes the column order of each text row, whatever order the SELECT
  // returns.
  const store::Table* schema = store::FindTable(table);
  store::Query query(site.main(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
  QStringList rows;
  // On a failed query the dump is the error text alone, so a comparison with a real dump fails and
  // shows the reason.
  if (!query.Exec()) return {site.main().ErrorText()};
  while (query.Next()) {
    QStringList row;
    for (const store::Column& column : schema->columns) row << query.Raw(column.name);
    // Each row becomes one string such as "value1|value2|…", so a whole table compares as one
    // QStringList.
    rows << row.join(u'|');
  }
  return rows;
}

// One country row as "column=value" texts; empty when there is no such country.
QStringList CountryRow(MainWindowSite& site, const QString& name) {
  // The name is bound rather than pasted into the SQL, so names with an apostrophe, such as Côte
  // d'Ivoire, need no quoting.
  store::Query query(site.main(), QStringLiteral("SELECT * FROM Country WHERE Country = ?"));
  query.Bind(name);
  // A failed query and a missing row both give an empty list, which is what the tests compare with
  // after a rename.
  if (!query.Exec() || !query.Next()) return {};
  QStringList row;
  // Each column comes out as "name=value" in schema order, for example "ISO_2=KE", so a failing
  // comparison names the column that differs.
  for (const store::Column& column : store::FindTable(u"Country")->columns) {
    row << column.name + u'=' + query.Raw(column.name);
  }
  return row;
}

QStringList ChangeRows(MainWindowSite& site) {
  // Ordered by ChangeID, so the rows come back in the order the tab wrote them.
  store::Query query(site.main(), QStringLiteral("SELECT * FROM Change ORDER BY ChangeID"));
  QStringList rows;
  if (!query.Exec()) return {site.main().ErrorText()};
  while (query.Next()) {
    QStringList row;
    // A fixed list of columns rather than the schema, so the expected rows built by ChangeRow keep
    // this exact layout.
    for (const char* column : {"ChangeID", "Table_", "Field", "From_", "To_", "ChangeOfGUID",
                               "ChangeOfID", "ChangeUser", "ChangeDate", "ChangeTime"}) {
      row << query.Raw(QString::fromLatin1(column));
    }
    rows << row.join(u'|');
  }
  return rows;
}

QString ChangeRow(int id, const QString& field, const QString& from, const QString& to,
                  const QString& guid) {
  // Builds one expected Change row for the Country table with ChangeOfID 0 and the fixture's user
  // and clock stamp. For example, ChangeRow(2, "ISO_3", "KEN", "KER", guid) gives
  // "2|Country|ISO_3|KEN|KER|" then the guid, "|0|", and the user and stamp.
  return QStringLiteral("%1|Country|%2|%3|%4|%5|0|Ann|20100210|93005")
      .arg(QString::number(id), field, from, to, guid);
}

QStringList RequirementCountries(MainWindowSite& site) {
  // The Country column of every requirement row in CropCountryID order, so a rename shows which
  // rows were rewritten and which were left alone.
  store::Query query(site.main(),
                     QStringLiteral("SELECT Country FROM CropCountry ORDER BY CropCountryID"));
  QStringList names;
  if (!query.Exec()) return {site.main().ErrorText()};
  while (query.Next()) names << query.Raw(u"Country");
  return names;
}

void Refuse(MainWindowSite& site, const QString& trigger) {
  // The trigger is always named refuse, so a site can take only one. Each test calls this at most
  // once. Its abort text "refused by test" is the message the tests expect before the tab's own
  // failure message.
  QVERIFY2(site.main().Run(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN "
                                          "SELECT RAISE(ABORT, 'refused by test'); END")
                               .arg(trigger)),
           qPrintable(site.main().ErrorText()));
}

void Fill(MainWindowSite& site, const QString& name, const QString& iso2, const QString& iso3,
          const QString& region = {}) {
  // Fill sets the fields directly without pressing anything. The name and the region are editable
  // combo boxes, so their edit text is set. The region is blank unless given.
  site.country_form().cmbCountry->setEditText(name);
  site.country_form().txtISO2->setText(iso2);
  site.country_form().txtISO3->setText(iso3);
  site.country_form().cmbRegion->setEditText(region);
}

// The tab hides the flag label when it has no picture, so visibility alone tells whether a flag
// was shown.
bool FlagShown(MainWindowSite& site) { return !site.country_form().picFlag0->isHidden(); }

QRgb FlagColour(MainWindowSite& site, int x = 1, int y = 1) {
  // With the solid test GIFs any pixel gives the flag's colour, so the default (1, 1) is enough.
  return site.country_form().picFlag0->pixmap().toImage().pixel(x, y);
}

}  // namespace

// Each slot with a _data partner runs once for every row its data function adds.
class TstCountryTab : public QObject {
  Q_OBJECT

 private slots:
  void requiredFields_data();
  void requiredFields();
  void lengthLimits_data();
  void lengthLimits();
  void addCountry();
  void addRefusesTwin_data();
  void addRefusesTwin();
  void showSeededCountry();
  void missingFlag_data();
  void missingFlag();
  void typedCodeIsNoPath_data();
  void typedCodeIsNoPath();
  void flagArchiveLookup();
  void renameConfirmation_data();
  void renameConfirmation();
  void renameIsOneTransaction_data();
  void renameIsOneTransaction();
  void renameOntoAnotherCountry();
  void updateColumns_data();
  void updateColumns();
  void updateVanishedCountry();
  void deleteCountry_data();
  void deleteCountry();
  void historyWalk();
  void searches_data();
  void searches();
};

// Adds four rows for both Add and Update: a name missing or blank after trimming, then each code
// blank while the other fields are filled. Delete and the three searches get one row each, missing
// only the field that button needs. Each row names the message expected and the widget that must
// get the focus.
void TstCountryTab::requiredFields_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("iso2");
  QTest::addColumn<QString>("iso3");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const QString name = QStringLiteral("Please fill out the Country name field");
  const QString iso2 = QStringLiteral("Please fill out the ISO 2 letter code");
  const QString iso3 = QStringLiteral("Please fill out the ISO 3 letter code");
  for (const char* button : {"cmdAdd2", "cmdUpdate2"}) {
    const QString b = QString::fromLatin1(button);
    QTest::addRow("%s no name", button) << b << ""
                                        << "XQ"
                                        << "XQA" << name << "cmbCountry";
    QTest::addRow("%s blank name", button) << b << "   "
                                           << ""
                                           << "" << name << "cmbCountry";
    QTest::addRow("%s no iso2", button) << b << "Atlantis"
                                        << "  "
                                        << "XQA" << iso2 << "txtISO2";
    QTest::addRow("%s no iso3", button) << b << "Atlantis"
                                        << "xq"
                                        << " " << iso3 << "txtISO3";
  }
  QTest::newRow("delete no name") << "cmdDelete2"
                                  << " "
                                  << "KE"
                                  << "KEN" << name << "cmbCountry";
  QTest::newRow("search name") << "cmdSearchCountry"
                               << "  "
                               << "KE"
                               << "" << name << "cmbCountry";
  QTest::newRow("search iso2") << "cmdSearchISO2"
                               << "Kenya"
                               << " "
                               << "KEN" << iso2 << "txtISO2";
  QTest::newRow("search iso3") << "cmdSearchISO3"
                               << "Kenya"
                               << "KE"
                               << "" << iso3 << "txtISO3";
}

void TstCountryTab::requiredFields() {
  QFETCH(QString, button);
  QFETCH(QString, name);
  QFETCH(QString, iso2);
  QFETCH(QString, iso3);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  MainWindowSite site;
  // The tab is made current before typing, so the focus check below can work on its widgets.
  QVERIFY(site.Activate(site.ui().tabCountry));
  const QStringList countries = Dump(site, QStringLiteral("Country"));
  Fill(site, name, iso2, iso3);
  // The focus is moved away first, so HasFocus can only pass if the tab moved it to the empty
  // field.
  site.country_form().txtCountryAdded->setFocus();
  // With no country shown what is typed is a new country's: a search asks before it goes.
  QStringList messages{message};
  if (button.startsWith(u"cmdSearch")) {
    // The queued choice discards the typed values, and the save question is expected before the
    // missing-field message.
    site.prompter().ChooseSave({tolvane::store::Prompter::SaveChoice::kDiscard});
    messages.prepend(QStringLiteral(
        "? The changes on the Country tab are not saved.\r\nSave them before going on?"));
  }
  site.Click(button);
  // TakeTexts returns the messages in the order shown and empties the list, so extra or missing
  // prompts fail here.
  QCOMPARE(site.prompter().TakeTexts(), messages);
  QVERIFY(site.HasFocus(site.window().findChild<QWidget*>(focus)));
  // Refused before anything is touched: the codes keep their letter case too.
  QCOMPARE(site.country_form().txtISO2->text(), iso2);
  QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
  // No Change rows: a refused action writes no change history either.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

// Each row gives the codes as typed and as stored. "abcdefg" typed into ISO 2 keeps "abcde" and
// "xqab" typed into ISO 3 keeps "xqa", so the fields stop at five and three letters. Stored codes
// are upper case and trimmed. A name padded with blanks around 255 letters is accepted because it
// is trimmed before it is measured.
void TstCountryTab::lengthLimits_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("typed_iso2");
  QTest::addColumn<QString>("typed_iso3");
  QTest::addColumn<QString>("stored_iso2");  // empty: refused
  QTest::addColumn<QString>("stored_iso3");
  // 255 letters is the longest name accepted; the last row adds one letter to reach 256.
  const QString longest = QString(255, u'n');
  QTest::newRow("codes at their limits") << "Atlantis"
                                         << "abcde"
                                         << "xqa"
                                         << "ABCDE"
                                         << "XQA";
  QTest::newRow("typing stops at the limit") << "Atlantis"
                                             << "abcdefg"
                                             << "xqab"
                                             << "ABCDE"
                                             << "XQA";
  QTest::newRow("blanks trimmed") << "Atlantis"
                                  << " xq  "
                                  << " x "
                                  << "XQ"
                                  << "X";
  QTest::newRow("name of 255") << longest << "xq"
                               << "xqa"
                               << "XQ"
                               << "XQA";
  QTest::newRow("name of 255 in blanks") << "  " + longest + "  "
                                         << "xq"
                                         << "xqa"
                                         << "XQ"
                                         << "XQA";
  QTest::newRow("name of 256") << longest + u'n' << "xq"
                               << "xqa"
                               << ""
                               << "";
}

void TstCountryTab::lengthLimits() {
  QFETCH(QString, name);
  QFETCH(QString, typed_iso2);
  QFETCH(QString, typed_iso3);
  QFETCH(QString, stored_iso2);
  QFETCH(QString, stored_iso3);
  MainWindowSite site;
  QVERIFY(site.Activate(site.ui().tabCountry));
  WriteTestFlags(site);
  const qint64 countries = site.Count(QStringLiteral("Country"));
  // The codes are left empty here and typed key by key below, so the widgets' own limits act on
  // them as they would for a person.
  Fill(site, name, {}, {});
  QTest::keyClicks(site.country_form().txtISO2, typed_iso2);
  QTest::keyClicks(site.country_form().txtISO3, typed_iso3);
  site.Click(QStringLiteral("cmdAdd2"));
  const QStringList texts = site.prompter().TakeTexts();
  // An empty stored code marks the row that must be refused: the length message, the focus back on
  // the name and no new row.
  if (stored_iso2.isEmpty()) {
    QCOMPARE(texts, QStringList{"Country name can't be longer than 255 letters"});
    QVERIFY(site.HasFocus(site.country_form().cmbCountry));
    QCOMPARE(site.Count(QStringLiteral("Country")), countries);
    return;
  }
  // The last text is checked because a code with no test flag, such as XQ, first brings a flag
  // message.
  QCOMPARE(texts.last(), "The country '" + name.trimmed() + "' succesfully added!");
  // Exactly one row must hold the trimmed name with both codes as stored; for example " xq  " and
  // " x " are stored as "XQ" and "X".
  QCOMPARE(site.Count(QStringLiteral("Country"),
                      QStringLiteral("Country = ? AND ISO_2 = ? AND "
                                     "ISO_3 = ?"),
                      {name.trimmed(), stored_iso2, stored_iso3}),
           1);
}

void TstCountryTab::addCountry() {
  MainWindowSite site;
  WriteTestFlags(site);
  // The folder is listed before the add, so the later listing shows the flag was read without
  // writing any file.
  const QStringList files = Listing(ProgramFolder(site));
  // The blanks around the name and the region must be trimmed. The lower-case "fr" must become
  // "FR" and picks the red test flag.
  Fill(site, QStringLiteral(" Atlantis "), QStringLiteral("fr"), QStringLiteral("xqa"),
       QStringLiteral(" Sunken Lands "));
  site.Click(QStringLiteral("cmdAdd2"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"The country 'Atlantis' succesfully added!"});

  QCOMPARE(site.country_form().txtISO2->text(), QStringLiteral("FR"));
  QCOMPARE(site.country_form().txtISO3->text(), QStringLiteral("XQA"));
  const QStringList row = CountryRow(site, QStringLiteral("Atlantis"));
  // Eleven columns. The GUID is generated, so only its length is checked: the prefix
  // "CountryGUID=" has 12 letters, leaving 35 for the value.
  QCOMPARE(row.size(), 11);
  QVERIFY(row[0].startsWith(u"CountryGUID=") && row[0].size() == 12 + 35);
  // A new row has its added stamp filled and its changed columns empty or 0.
  QCOMPARE(row.mid(1),
           (QStringList{"Country=Atlantis", "ISO_2=FR", "ISO_3=XQA", "Region=Sunken Lands",
                        "AddedByUser=Ann", "AddedByDate=20100210", "AddedByTime=93005",
                        "ChangedByUser=", "ChangedByDate=0", "ChangedByTime=0"}));
  QCOMPARE(site.country_form().txtCountryAdded->text(), kAnnStamp);
  QCOMPARE(site.country_form().txtCountryChanged->text(), QString());
  // The flag comes from memory: the program folder is as it was.
  QVERIFY(FlagShown(site));
  QCOMPARE(FlagColour(site), qRgb(255, 0, 0));
  QCOMPARE(Listing(ProgramFolder(site)), files);
  QVERIFY(site.Items(site.country_form().cmbCountry).contains(u"Atlantis"));
  QVERIFY(site.Items(site.country_form().cmbRegion).contains(u"Sunken Lands"));
  // History keys count from 1, so KeyAt(1) is the first country visited.
  QCOMPARE(site.session().history(RecordKind::kCountry).KeyAt(1), QStringLiteral("Atlantis"));
  // Adding writes no Change row and no ReplacedGUID row.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);

  // The new country is the one an Update edits.
  QCOMPARE(Tab(site).shown_country().trimmed(), QStringLiteral("Atlantis"));
  site.country_form().txtISO3->setText(QStringLiteral("xqb"));
  site.Click(QStringLiteral("cmdUpdate2"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Country 'Atlantis' succesfully updated"});
  // "xqb" typed in lower case is stored as "XQB", so one row matches the upper-case value.
  QCOMPARE(site.Count(QStringLiteral("Country"), QStringLiteral("ISO_3 = 'XQB'")), 1);

  // A code that has no flag still adds the country, after saying so.
  Fill(site, QStringLiteral("Lemuria"), QStringLiteral("xl"), QStringLiteral("xlm"));
  site.Click(QStringLiteral("cmdAdd2"));
  QCOMPARE(site.prompter().TakeTexts(), (QStringList{"Flag could not be unzipped : xl.gif",
                                                     "The country 'Lemuria' succesfully added!"}));
  QVERIFY(!FlagShown(site));
}

void TstCountryTab::addRefusesTwin_data() {
  // Each row must match the seeded name apart from letter case and outer blanks, including the
  // non-ASCII "ô". The refusal quotes the name as typed after trimming.
  QTest::addColumn<QString>("name");
  QTest::newRow("same") << "Kenya";
  QTest::newRow("lower case") << "kenya";
  QTest::newRow("upper case, blanks") << "  KENYA ";
  QTest::newRow("apostrophe") << "côte d'ivoire";
}

void TstCountryTab::addRefusesTwin() {
  QFETCH(QString, name);
  MainWindowSite site;
  const QStringList countries = Dump(site, QStringLiteral("Country"));
  Fill(site, name, QStringLiteral("xq"), QStringLiteral("xqa"));
  site.Click(QStringLiteral("cmdAdd2"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"The country '" + name.trimmed() +
                                                    "' already exists, you can't add it again"});
  QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
}

void TstCountryTab::showSeededCountry() {
  MainWindowSite site;
  // The full FLAG.ZIP built with the program is copied into the program folder. QVERIFY2 names the
  // expected path when it is missing.
  const QString built =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/FLAG.ZIP"));
  QVERIFY2(QFile::copy(built, FlagArchive(site)), qPrintable(built + " is not built"));
  const QStringList files = Listing(ProgramFolder(site));

  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  // No message at all: Kenya's flag was found in the real archive.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.country_form().txtISO2->text(), QStringLiteral("KE"));
  QCOMPARE(site.country_form().txtISO3->text(), QStringLiteral("KEN"));
  QCOMPARE(site.country_form().cmbRegion->currentText(), QStringLiteral("Africa"));
  QCOMPARE(site.country_form().txtCountryAdded->text(), kSeedStamp);
  QCOMPARE(site.country_form().txtCountryChanged->text(), QString());
  QCOMPARE(Tab(site).shown_country(), QStringLiteral("Kenya"));
  QCOMPARE(site.session().history(RecordKind::kCountry).KeyAt(1), QStringLiteral("Kenya"));

  // Kenya's flag: black over red over green, whatever the shield in the middle.
  QVERIFY(FlagShown(site));
  const QImage flag = site.country_form().picFlag0->pixmap().toImage();
  QCOMPARE(flag.size(), QSize(54, 36));
  // Each colour channel may differ by up to 59, so small shifts from decoding the picture still
  // pass.
  const auto near = [](QRgb pixel, int r, int g, int b) {
    return qAbs(qRed(pixel) - r) < 60 && qAbs(qGreen(pixel) - g) < 60 &&
           qAbs(qBlue(pixel) - b) < 60;
  };
  // The samples are taken near the left edge at x = 3, at the top, in the middle and near the
  // bottom.
  QVERIFY(near(flag.pixel(3, 3), 0, 0, 0));
  QVERIFY(near(flag.pixel(3, 18), 194, 55, 67));
  QVERIFY(near(flag.pixel(3, 32), 0, 137, 0));
  QCOMPARE(Listing(ProgramFolder(site)), files);

  // A seeded country keeps its GUID and old stamp like any other row.
  QCOMPARE(site.Count(QStringLiteral("Country"),
                      QStringLiteral("Country = 'Kenya' AND CountryGUID = ? AND AddedByDate = ?"),
                      {store::SeededCountryGuid(QStringLiteral("KE")), store::kSeedDate}),
           1);
}

void TstCountryTab::missingFlag_data() {
  // Each row names the member the tab looked for: the lower-cased code plus ".gif", which is just
  // ".gif" when the code is empty.
  QTest::addColumn<QString>("archive");  // "test": the test flags, "none", "damaged"
  QTest::addColumn<QString>("iso2");
  QTest::addColumn<QString>("message");
  QTest::newRow("no archive") << "none"
                              << "KE"
                              << "Flag could not be unzipped : ke.gif";
  QTest::newRow("damaged archive") << "damaged"
                                   << "KE"
                                   << "Flag could not be unzipped : ke.gif";
  QTest::newRow("no such member") << "test"
                                  << "DE"
                                  << "Flag could not be unzipped : de.gif";
  QTest::newRow("member no picture") << "test"
                                     << "NO"
                                     << "Flag could not be unzipped : no.gif";
  QTest::newRow("no code") << "test"
                           << ""
                           << "Flag could not be unzipped : .gif";
}

void TstCountryTab::missingFlag() {
  QFETCH(QString, archive);
  QFETCH(QString, iso2);
  QFETCH(QString, message);
  MainWindowSite site;
  WriteTestFlags(site);
  // France is shown first so that its flag is visible; hiding it for Kenya is then a change.
  site.Choose(site.country_form().cmbCountry, QStringLiteral("France"));
  QVERIFY(FlagShown(site));
  // "none" removes the archive, so the lookup has no file to read.
  if (archive == u"none") QVERIFY(QFile::remove(FlagArchive(site)));
  if (archive == u"damaged") {
    QFile file(FlagArchive(site));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // "damaged" overwrites 200 bytes from offset 30 in place, so the file is still present but its
    // contents are broken.
    file.seek(30);
    file.write(QByteArray(200, 'x'));
  }
  // Kenya's code is changed directly in the database, so the tab reads whatever code the row gives
  // it.
  QVERIFY(site.main().Run(QStringLiteral("UPDATE Country SET ISO_2 = ? WHERE Country = 'Kenya'"),
                          {iso2}));
  // Any earlier texts are dropped so only the Kenya messages are compared.
  site.prompter().TakeTexts();
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
  QVERIFY(!FlagShown(site));
  // The country is shown all the same.
  QCOMPARE(site.country_form().txtISO3->text(), QStringLiteral("KEN"));
  QCOMPARE(Tab(site).shown_country(), QStringLiteral("Kenya"));
}

void TstCountryTab::typedCodeIsNoPath_data() {
  // Each typed code is something other than a plain two-letter code. The expected file name in the
  // message is the typed text plus ".gif".
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("file_name");
  QTest::newRow("parent") << "../x"
                          << "../x.gif";
  QTest::newRow("dot") << "./ke"
                       << "./ke.gif";
  QTest::newRow("slash") << "k/"
                         << "k/.gif";
  QTest::newRow("star") << "*"
                        << "*.gif";
  QTest::newRow("question mark") << "k?"
                                 << "k?.gif";
  QTest::newRow("accent") << "ké"
                          << "ké.gif";
  QTest::newRow("three letters") << "kek"
                                 << "kek.gif";
}

void TstCountryTab::typedCodeIsNoPath() {
  QFETCH(QString, typed);
  QFETCH(QString, file_name);
  // FlagMemberName refuses every one of these codes before any site is built.
  QVERIFY(!core::FlagMemberName(typed));
  MainWindowSite site;
  WriteTestFlags(site);
  // Files that a path made of the code could reach, beside and above the program folder.
  const QString root = QDir(ProgramFolder(site)).filePath(QStringLiteral(".."));
  QFile beside(QDir(root).filePath(QStringLiteral("x.gif")));
  QVERIFY(beside.open(QIODevice::WriteOnly));
  beside.write(SolidGif(qRgb(0, 255, 0)));
  beside.close();
  // The listing covers the parent folder and, through subfolders, the program folder, so any file
  // written or removed in either shows up.
  const QStringList files = Listing(root);

  Fill(site, QStringLiteral("Atlantis"), typed, QStringLiteral("xqa"));
  site.Click(QStringLiteral("cmdAdd2"));
  QCOMPARE(site.prompter().TakeTexts(), (QStringList{"Flag could not be unzipped : " + file_name,
                                                     "The country 'Atlantis' succesfully added!"}));
  QVERIFY(!FlagShown(site));
  // Found again by its stored code and shown: the same refusal.
  site.Click(QStringLiteral("cmdSearchISO2"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Flag could not be unzipped : " + file_name});
  QVERIFY(!FlagShown(site));
  QCOMPARE(Listing(root), files);
}

void TstCountryTab::flagArchiveLookup() {
  MainWindowSite site;
  // The candidates, in order: the program folder, the folder of the executable, and share/tolvane
  // one level above it, with the path cleaned.
  const QStringList candidates = core::FlagArchiveCandidates(ProgramFolder(site));
  const QDir beside(QCoreApplication::applicationDirPath());
  QCOMPARE(candidates,
           (QStringList{FlagArchive(site), beside.filePath("FLAG.ZIP"),
                        QDir::cleanPath(beside.filePath("../share/tolvane/FLAG.ZIP"))}));
  // No program folder is no current directory.
  QCOMPARE(core::FlagArchiveCandidates(QString()), candidates.mid(1));
  // The archive is not written yet, so nothing is found; once written, the program folder's copy
  // is returned.
  QCOMPARE(core::FindFlagArchive(ProgramFolder(site)), QString());
  WriteTestFlags(site);
  QCOMPARE(core::FindFlagArchive(ProgramFolder(site)), FlagArchive(site));

  using Outcome = core::ZipMember::Outcome;
  // ExtractZIPfile returns the member's bytes with an outcome. Names match whatever their letter
  // case, so "KE.GIF" is read.
  QCOMPARE(core::ExtractZIPfile(FlagArchive(site), "ke.gif").bytes, SolidGif(qRgb(0, 0, 255)));
  QCOMPARE(core::ExtractZIPfile(FlagArchive(site), "KE.GIF").outcome, Outcome::kRead);
  // A missing member and a missing archive both give kNotExtracted.
  QCOMPARE(core::ExtractZIPfile(FlagArchive(site), "de.gif").outcome, Outcome::kNotExtracted);
  QCOMPARE(core::ExtractZIPfile(site.Path("none.zip"), "ke.gif").outcome, Outcome::kNotExtracted);
  // Two members sized around the limit: one byte over must be refused, exactly at the limit must
  // be read in full.
  QVERIFY(WriteZip(site.Path("big.zip"), {{"ke.gif", QByteArray(core::kMaxFlagBytes + 1, 'x')},
                                          {"fr.gif", QByteArray(core::kMaxFlagBytes, 'y')}}));
  QCOMPARE(core::ExtractZIPfile(site.Path("big.zip"), "ke.gif").outcome, Outcome::kNotExtracted);
  // The size is cast to qint64 so both sides of the comparison have the same type.
  QCOMPARE(qint64(core::ExtractZIPfile(site.Path("big.zip"), "fr.gif").bytes.size()),
           core::kMaxFlagBytes);
  // FlagMemberName trims and lower-cases: " Ke " gives "ke.gif".
  QCOMPARE(core::FlagMemberName(QStringLiteral(" Ke ")), QStringLiteral("ke.gif"));
  // ReadFlag takes the upper-case code and returns France's red GIF bytes.
  QCOMPARE(core::ReadFlag(ProgramFolder(site), QStringLiteral("FR")).gif,
           SolidGif(qRgb(255, 0, 0)));
}

void TstCountryTab::renameConfirmation_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("no") << false;
  QTest::newRow("yes") << true;
}

void TstCountryTab::renameConfirmation() {
  // Kenya is to be renamed and its ISO 3 code changed; the confirmation is answered no or yes.
  QFETCH(bool, yes);
  MainWindowSite site;
  WriteTestFlags(site);
  const QString guid = store::SeededCountryGuid(QStringLiteral("KE"));
  // Four requirement rows, one of them "KENYA" in capitals and one for Uganda. The rename must
  // rewrite the three Kenya rows, whatever their letter case, and leave Uganda's.
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.PutRequirement(2, 1, QStringLiteral("Uganda"));
  site.PutRequirement(3, 1, QStringLiteral("KENYA"));
  site.PutRequirement(4, 1, QStringLiteral("Kenya"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  const QStringList countries = Dump(site, QStringLiteral("Country"));
  const QStringList requirements = Dump(site, QStringLiteral("CropCountry"));

  // The new name ends with a blank, which the question and the stored name must drop.
  site.country_form().cmbCountry->setEditText(QStringLiteral("Kenya Republic "));
  site.country_form().txtISO3->setText(QStringLiteral("ker"));
  // The answer is queued before the click; the tab takes it when it asks to confirm.
  site.prompter().Answer({yes});
  site.Click(QStringLiteral("cmdUpdate2"));
  const QString question = QStringLiteral(
      "? This will change the country name from 'Kenya' to 'Kenya Republic', please confirm if "
      "you want to do that:");
  // Answering no leaves both tables, the change history and the shown country as they were.
  if (!yes) {
    QCOMPARE(site.prompter().titles(), QStringList{"Confirm country name change"});
    QCOMPARE(site.prompter().TakeTexts(), QStringList{question});
    QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
    QCOMPARE(Dump(site, QStringLiteral("CropCountry")), requirements);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(Tab(site).shown_country(), QStringLiteral("Kenya"));
    return;
  }
  // Answering yes: the question, then the success message with the trimmed name.
  QCOMPARE(site.prompter().TakeTexts(),
           (QStringList{question, "Country 'Kenya Republic' succesfully updated"}));
  QCOMPARE(CountryRow(site, QStringLiteral("Kenya")), QStringList());
  const QStringList row = CountryRow(site, QStringLiteral("Kenya Republic"));
  // The GUID and the seeded added stamp are kept; only the changed stamp takes the fixture's user
  // and clock.
  QCOMPARE(row, (QStringList{"CountryGUID=" + guid, "Country=Kenya Republic", "ISO_2=KE",
                             "ISO_3=KER", "Region=Africa", "AddedByUser=ISO 3166",
                             "AddedByDate=20000101", "AddedByTime=0", "ChangedByUser=Ann",
                             "ChangedByDate=20100210", "ChangedByTime=93005"}));
  QCOMPARE(RequirementCountries(site),
           (QStringList{"Kenya Republic", "Uganda", "Kenya Republic", "Kenya Republic"}));
  // One Change row for each changed column, the name first and ISO_3 second, both under the same
  // GUID.
  QCOMPARE(ChangeRows(site), (QStringList{ChangeRow(1, "Country", "Kenya", "Kenya Republic", guid),
                                          ChangeRow(2, "ISO_3", "KEN", "KER", guid)}));
  QVERIFY(site.Items(site.country_form().cmbCountry).contains(u"Kenya Republic"));
  QVERIFY(!site.Items(site.country_form().cmbCountry).contains(u"Kenya"));
  QCOMPARE(site.country_form().txtCountryChanged->text(), kAnnStamp);
  QCOMPARE(Tab(site).shown_country().trimmed(), QStringLiteral("Kenya Republic"));
  QVERIFY(FlagShown(site));
}

void TstCountryTab::renameIsOneTransaction_data() {
  // Each row refuses one write of the rename through a trigger. In the last row the region changes
  // too, so the refused write comes after the name has been written, and the earlier writes must
  // still be undone.
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<QString>("region");
  QTest::newRow("import requirements") << "BEFORE UPDATE ON CropCountry"
                                       << "Africa";
  QTest::newRow("change record") << "BEFORE INSERT ON Change"
                                 << "Africa";
  QTest::newRow("country row") << "BEFORE UPDATE OF Country ON Country"
                               << "Africa";
  QTest::newRow("later column") << "BEFORE UPDATE OF Region ON Country"
                                << "East Africa";
}

void TstCountryTab::renameIsOneTransaction() {
  QFETCH(QString, trigger);
  QFETCH(QString, region);
  MainWindowSite site;
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.PutRequirement(2, 1, QStringLiteral("Kenya"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  site.prompter().TakeTexts();
  Refuse(site, trigger);
  const QStringList countries = Dump(site, QStringLiteral("Country"));
  const QStringList requirements = Dump(site, QStringLiteral("CropCountry"));

  site.country_form().cmbCountry->setEditText(QStringLiteral("Kenya Republic"));
  site.country_form().cmbRegion->setEditText(region);
  site.prompter().Answer({true});
  site.Click(QStringLiteral("cmdUpdate2"));
  const QStringList texts = site.prompter().TakeTexts();
  // Three texts: the confirmation question, the database's abort text and the tab's failure
  // message.
  QCOMPARE(texts.size(), 3);
  QVERIFY(texts[0].startsWith(u"? This will change the country name"));
  QCOMPARE(texts.mid(1), (QStringList{"refused by test", kUpdateFailed}));
  // Every table is as it was, so the writes made before the refusal were undone together.
  QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
  QCOMPARE(Dump(site, QStringLiteral("CropCountry")), requirements);
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  // The name list still holds Kenya after the failed rename.
  QVERIFY(site.Items(site.country_form().cmbCountry).contains(u"Kenya"));
}

void TstCountryTab::renameOntoAnotherCountry() {
  MainWindowSite site;
  QVERIFY(site.Activate(site.ui().tabCountry));
  site.PutRequirement(1, 1, QStringLiteral("Kenya"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  site.prompter().TakeTexts();
  const QStringList countries = Dump(site, QStringLiteral("Country"));
  // "uganda" matches the existing Uganda apart from letter case, so it counts as another country's
  // name.
  site.country_form().cmbCountry->setEditText(QStringLiteral("uganda"));
  site.prompter().Answer({true});
  site.Click(QStringLiteral("cmdUpdate2"));
  // Only the refusal is shown: a clash asks no confirmation.
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The country 'uganda' already exists, you can't give that name to "
                       "another country"});
  QVERIFY(site.HasFocus(site.country_form().cmbCountry));
  QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
  QCOMPARE(RequirementCountries(site), QStringList{"Kenya"});

  // A change of letter case only is a rename of the country itself.
  site.country_form().cmbCountry->setEditText(QStringLiteral("KENYA"));
  site.Click(QStringLiteral("cmdUpdate2"));
  const QStringList texts = site.prompter().TakeTexts();
  QVERIFY(texts.contains(u"Country 'KENYA' succesfully updated"));
  QCOMPARE(RequirementCountries(site), QStringList{"KENYA"});
  // COLLATE BINARY makes the match exact in letter case, so the row counts only if "KENYA" itself
  // was stored.
  QCOMPARE(
      site.Count(QStringLiteral("Country"), QStringLiteral("Country = 'KENYA' COLLATE BINARY")), 1);
  QCOMPARE(site.Count(QStringLiteral("Change"), QStringLiteral("From_ = 'Kenya' AND "
                                                               "To_ = 'KENYA'")),
           1);
}

void TstCountryTab::updateColumns_data() {
  // Rows that differ only by blanks or letter case count as no change: no message and no Change
  // rows. Each real change adds one Change row, numbered in the order ISO_2, ISO_3, Region.
  QTest::addColumn<QString>("iso2");
  QTest::addColumn<QString>("iso3");
  QTest::addColumn<QString>("region");
  QTest::addColumn<QStringList>("changes");
  const QString guid = store::SeededCountryGuid(QStringLiteral("KE"));
  QTest::newRow("nothing") << "KE"
                           << "KEN"
                           << "Africa" << QStringList();
  QTest::newRow("codes in lower case") << " ke "
                                       << "ken"
                                       << "Africa " << QStringList();
  QTest::newRow("region") << "KE"
                          << "KEN"
                          << "East Africa"
                          << QStringList{ChangeRow(1, "Region", "Africa", "East Africa", guid)};
  QTest::newRow("all three") << "KX"
                             << "KXN"
                             << "Afrika"
                             << QStringList{ChangeRow(1, "ISO_2", "KE", "KX", guid),
                                            ChangeRow(2, "ISO_3", "KEN", "KXN", guid),
                                            ChangeRow(3, "Region", "Africa", "Afrika", guid)};
}

void TstCountryTab::updateColumns() {
  QFETCH(QString, iso2);
  QFETCH(QString, iso3);
  QFETCH(QString, region);
  QFETCH(QStringList, changes);
  MainWindowSite site;
  // Both ke.gif and kx.gif exist, so changing the code to KX still finds a flag and only the
  // update message is expected.
  QVERIFY(WriteZip(FlagArchive(site),
                   {{"ke.gif", SolidGif(qRgb(0, 0, 255))}, {"kx.gif", SolidGif(qRgb(0, 0, 255))}}));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  const QStringList before = CountryRow(site, QStringLiteral("Kenya"));
  site.country_form().txtISO2->setText(iso2);
  site.country_form().txtISO3->setText(iso3);
  site.country_form().cmbRegion->setEditText(region);
  site.Click(QStringLiteral("cmdUpdate2"));
  QCOMPARE(site.prompter().TakeTexts(),
           changes.isEmpty() ? QStringList() : QStringList{"Country 'Kenya' succesfully updated"});
  QCOMPARE(ChangeRows(site), changes);
  // The ISO 2 field shows the code trimmed and upper-cased, " ke " as "KE", whether or not
  // anything changed.
  QCOMPARE(site.country_form().txtISO2->text(), iso2.trimmed().toUpper());
  // With nothing changed the row, including its changed stamp, stays exactly as before.
  if (changes.isEmpty()) {
    QCOMPARE(CountryRow(site, QStringLiteral("Kenya")), before);
    QCOMPARE(site.country_form().txtCountryChanged->text(), QString());
    return;
  }
  QCOMPARE(site.country_form().txtCountryChanged->text(), kAnnStamp);
  QCOMPARE(site.country_form().cmbRegion->currentText(), region);
  // The region list follows a new region.
  QVERIFY(site.Items(site.country_form().cmbRegion).contains(region));
}

void TstCountryTab::updateVanishedCountry() {
  MainWindowSite site;
  // Nothing shown yet: there is no record to update.
  Fill(site, QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("KEN"));
  // Nothing shown yet, so Update finds no record, even though a row with the typed name exists.
  site.Click(QStringLiteral("cmdUpdate2"));
  QCOMPARE(site.prompter().TakeTexts(),
           (QStringList{"The Country record no longer exists", kUpdateFailed}));

  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  site.prompter().TakeTexts();
  // The shown row is removed behind the tab's back; the next update must fail the same way and
  // write no Change row.
  QVERIFY(site.main().Run(QStringLiteral("DELETE FROM Country WHERE Country = 'Kenya'")));
  site.country_form().cmbRegion->setEditText(QStringLiteral("East Africa"));
  site.Click(QStringLiteral("cmdUpdate2"));
  QCOMPARE(site.prompter().TakeTexts(),
           (QStringList{"The Country record no longer exists", kUpdateFailed}));
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

void TstCountryTab::deleteCountry_data() {
  // "used" adds a requirement for the country. "unreadable" renames the requirement table so the
  // usage check fails. "refused" aborts the delete through a trigger. Typed names may differ in
  // letter case and blanks and are quoted trimmed.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("fault");  // "used", "unreadable", "refused" or nothing
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<bool>("deleted");
  QTest::newRow("seeded, unused") << " Tuvalu "
                                  << "" << QStringList{"Country 'Tuvalu' successfully deleted!"}
                                  << true;
  QTest::newRow("other letter case")
      << "tuvalu"
      << "" << QStringList{"Country 'tuvalu' successfully deleted!"} << true;
  QTest::newRow("unknown") << "Atlantis" << ""
                           << QStringList{"The country 'Atlantis' doesn't exist, you can't "
                                          "delete it"}
                           << false;
  QTest::newRow("used") << "Tuvalu" << "used"
                        << QStringList{"The country 'Tuvalu' has assigned data, so you can't "
                                       "delete it"}
                        << false;
  // A failed usage check shows the database error, then the routine's own message, then the same
  // refusal as for a country in use.
  QTest::newRow("usage unreadable")
      << "Tuvalu"
      << "unreadable"
      << QStringList{"no such table: CropCountry\n",
                     "Error in CheckIfCountryUsed routine for country 'Tuvalu' aborting delete "
                     "functionality",
                     "The country 'Tuvalu' has assigned data, so you can't delete it"}
      << false;
  QTest::newRow("delete refused") << "Tuvalu"
                                  << "refused"
                                  << QStringList{"refused by test", "Could not delete this country"}
                                  << false;
}

void TstCountryTab::deleteCountry() {
  QFETCH(QString, typed);
  QFETCH(QString, fault);
  QFETCH(QStringList, texts);
  QFETCH(bool, deleted);
  MainWindowSite site;
  WriteTestFlags(site);
  const QString guid = store::SeededCountryGuid(QStringLiteral("TV"));
  // The requirement uses "TUVALU" in capitals, so the usage check must ignore letter case.
  if (fault == u"used") site.PutRequirement(1, 1, QStringLiteral("TUVALU"));
  if (fault == u"unreadable") {
    QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE CropCountry RENAME TO Elsewhere")));
  }
  if (fault == u"refused") Refuse(site, QStringLiteral("BEFORE DELETE ON Country"));
  // Three visits give the history the keys Kenya, Tuvalu and Uganda in that order.
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Tuvalu"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Uganda"));
  site.prompter().TakeTexts();
  const QStringList countries = Dump(site, QStringLiteral("Country"));

  site.country_form().cmbCountry->setEditText(typed);
  site.Click(QStringLiteral("cmdDelete2"));
  QCOMPARE(site.prompter().TakeTexts(), texts);
  core::VisitedHistory& history = site.session().history(RecordKind::kCountry);
  if (!deleted) {
    QCOMPARE(Dump(site, QStringLiteral("Country")), countries);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    // A refused delete leaves all three history keys.
    QCOMPARE(history.count(), 3);
    return;
  }
  QCOMPARE(site.Count(QStringLiteral("Country"), QStringLiteral("Country = 'Tuvalu'")), 0);
  QCOMPARE(site.Count(QStringLiteral("Country")), qint64(countries.size() - 1));
  // One ReplacedGUID row for the deleted country, with the old and new GUID both its own and the
  // fixture's user and stamp.
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID"),
                      QStringLiteral("OldGUID = ? AND NewGUID = ? AND Type = 'Country' AND "
                                     "ReplacedUser = 'Ann' AND ReplacedDate = 20100210 AND "
                                     "ReplacedTime = 93005"),
                      {guid, guid}),
           1);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 1);
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QVERIFY(!site.Items(site.country_form().cmbCountry).contains(u"Tuvalu"));
  // Cleared, with the history at its last key.
  QCOMPARE(site.country_form().cmbCountry->currentText(), QString());
  QCOMPARE(site.country_form().txtISO2->text(), QString());
  QCOMPARE(site.country_form().txtCountryAdded->text(), QString());
  QVERIFY(!FlagShown(site));
  // Tuvalu's key is dropped; Kenya and Uganda remain, and the position rests on the last of them.
  QCOMPARE(history.count(), 2);
  QCOMPARE(history.KeyAt(1), QStringLiteral("Kenya"));
  QCOMPARE(history.KeyAt(2), QStringLiteral("Uganda"));
  QCOMPARE(history.position(), 2);
}

void TstCountryTab::historyWalk() {
  MainWindowSite site;
  WriteTestFlags(site);
  // walk presses a button, drops the messages, and checks the name and ISO 3 code then shown.
  const auto walk = [&site](const QString& button, const QString& name, const QString& iso3) {
    site.Click(button);
    site.prompter().TakeTexts();
    QCOMPARE(site.country_form().cmbCountry->currentText(), name);
    QCOMPARE(site.country_form().txtISO3->text(), iso3);
  };
  // Found by a part of its name that holds the apostrophe.
  site.country_form().cmbCountry->setEditText(QStringLiteral("e d'Iv"));
  site.Click(QStringLiteral("cmdSearchCountry"));
  // The only message is the missing ci.gif, which the test archive lacks.
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Flag could not be unzipped : ci.gif"});
  QCOMPARE(site.country_form().cmbCountry->currentText(), QStringLiteral("Côte d'Ivoire"));
  QCOMPARE(site.country_form().txtISO3->text(), QStringLiteral("CIV"));
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Kenya"));
  // Wildcards typed by the person match only themselves: nothing is found or shown, but the
  // text is kept for Prev ID and Next ID.
  site.country_form().cmbCountry->setEditText(QStringLiteral("%"));
  site.Click(QStringLiteral("cmdSearchCountry"));
  // A "%" search shows nothing, so the fields still hold Kenya's code.
  QCOMPARE(site.country_form().txtISO3->text(), QStringLiteral("KEN"));
  site.country_form().cmbCountry->setEditText(QStringLiteral("Atlantis"));
  site.Click(QStringLiteral("cmdSearchCountry"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  core::VisitedHistory& history = site.session().history(RecordKind::kCountry);
  // Four keys: Côte d'Ivoire, Kenya, then the "%" and "Atlantis" texts kept from searches that
  // found nothing.
  QCOMPARE(history.count(), 4);
  QCOMPARE(history.KeyAt(1), QStringLiteral("Côte d'Ivoire"));

  site.Click(QStringLiteral("cmdClear2"));
  // After Clear, Next shows the last key; each Prev steps back one key, and Prev on the first key
  // stays there.
  walk(QStringLiteral("cmdNext2"), QStringLiteral("Atlantis"), QString());
  walk(QStringLiteral("cmdPrev2"), QStringLiteral("%"), QString());
  walk(QStringLiteral("cmdPrev2"), QStringLiteral("Kenya"), QStringLiteral("KEN"));
  QVERIFY(FlagShown(site));
  walk(QStringLiteral("cmdPrev2"), QStringLiteral("Côte d'Ivoire"), QStringLiteral("CIV"));
  QVERIFY(!FlagShown(site));
  walk(QStringLiteral("cmdPrev2"), QStringLiteral("Côte d'Ivoire"), QStringLiteral("CIV"));
  walk(QStringLiteral("cmdNext2"), QStringLiteral("Kenya"), QStringLiteral("KEN"));
  QCOMPARE(Tab(site).shown_country(), QStringLiteral("Kenya"));

  // The country with the apostrophe updates and deletes like any other.
  site.Choose(site.country_form().cmbCountry, QStringLiteral("Côte d'Ivoire"));
  site.country_form().cmbRegion->setEditText(QStringLiteral("West Africa"));
  site.Click(QStringLiteral("cmdUpdate2"));
  QVERIFY(site.prompter().TakeTexts().contains(u"Country 'Côte d'Ivoire' succesfully updated"));
  site.Click(QStringLiteral("cmdDelete2"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"Country 'Côte d'Ivoire' successfully deleted!"});
  // Deleting Côte d'Ivoire drops its key, leaving Kenya, "%" and "Atlantis".
  QCOMPARE(history.count(), 3);
  walk(QStringLiteral("cmdNext2"), QStringLiteral("Atlantis"), QString());
  walk(QStringLiteral("cmdPrev2"), QStringLiteral("%"), QString());
}

void TstCountryTab::searches_data() {
  // Each row types some fields, presses one search button, and gives the name and ISO 3 code then
  // shown and the history keys.
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("iso2");
  QTest::addColumn<QString>("iso3");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("shown");  // cmbCountry afterwards
  QTest::addColumn<QString>("shown_iso3");
  QTest::addColumn<QStringList>("history");
  QTest::newRow("name part") << "enya"
                             << ""
                             << ""
                             << "cmdSearchCountry"
                             << "Kenya"
                             << "KEN" << QStringList{"Kenya"};
  // "_" is matched as itself, so "K_nya" finds nothing and the typed text is kept as a key.
  QTest::newRow("name underscore") << "K_nya"
                                   << ""
                                   << ""
                                   << "cmdSearchCountry"
                                   << "K_nya"
                                   << "" << QStringList{"K_nya"};
  QTest::newRow("iso2 lower case") << ""
                                   << " ke "
                                   << ""
                                   << "cmdSearchISO2"
                                   << "Kenya"
                                   << "KEN" << QStringList{"Kenya"};
  // An ISO 3 search ignores the typed name "Uganda" and shows the country that owns the code.
  QTest::newRow("iso3") << "Uganda"
                        << ""
                        << "civ"
                        << "cmdSearchISO3"
                        << "Côte d'Ivoire"
                        << "CIV" << QStringList{"Côte d'Ivoire"};
  QTest::newRow("iso2 unknown") << "Atlantis"
                                << "QQ"
                                << ""
                                << "cmdSearchISO2"
                                << "Atlantis"
                                << "" << QStringList{"Atlantis"};
  // An unknown code with no name typed leaves nothing to record, so the history stays empty.
  QTest::newRow("iso3 unknown, no name") << ""
                                         << ""
                                         << "QQQ"
                                         << "cmdSearchISO3"
                                         << ""
                                         << "QQQ" << QStringList();
}

void TstCountryTab::searches() {
  QFETCH(QString, name);
  QFETCH(QString, iso2);
  QFETCH(QString, iso3);
  QFETCH(QString, button);
  QFETCH(QString, shown);
  QFETCH(QString, shown_iso3);
  QFETCH(QStringList, history);
  MainWindowSite site;
  WriteTestFlags(site);
  Fill(site, name, iso2, iso3);
  site.Click(button);
  site.prompter().TakeTexts();
  QCOMPARE(site.country_form().cmbCountry->currentText(), shown);
  QCOMPARE(site.country_form().txtISO3->text(), shown_iso3);
  core::VisitedHistory& walked = site.session().history(RecordKind::kCountry);
  QStringList keys;
  // The keys are read from 1 up to count, matching KeyAt's numbering.
  for (int i = 1; i <= walked.count(); ++i) keys << walked.KeyAt(i);
  QCOMPARE(keys, history);
}

// QTEST_MAIN creates the application and runs every private slot. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstCountryTab)
#include "tst_country_tab.moc"
