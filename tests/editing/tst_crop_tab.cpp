/*
 * Drives the main window's crop tab through the MainWindowSite fixture and checks what it shows,
 * stores and reports. Each test builds a fresh site and seeds rows with PutCrop, InsertEarlierRow,
 * PutSynonym, PutLink and PutAttachment. It calls Refill before touching the form, then types into
 * the crop form's widgets and clicks buttons by object name. Results are read three ways: the
 * texts and kinds the prompter collected, the widgets and browse history, and rows queried
 * straight from the store. Some tests drop tables or add triggers so that store failures surface
 * through the tab's messages.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "store/helpers.h"
// Named here so that the build generates the form header this test reads.
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
namespace store = tolvane::store;
using Kind = tolvane::store::Prompter::Kind;
using SaveChoice = tolvane::store::Prompter::SaveChoice;

namespace {

// Expected prompter texts shared by several data rows; the tests compare whole strings, so the
// wording here must match the tab's wording exactly.
const QString kFillId = QStringLiteral("Please fill out the ID field");
const QString kDigitsOnly = QStringLiteral("Please fill out the ID field with digits only");
const QString kFillCropId = QStringLiteral("Please fill out the Crop ID field");
const QString kCropIdDigits = QStringLiteral("Please fill out the Crop ID field with digits only");
const QString kFillName = QStringLiteral("Please fill out the Crop Name field");

// Adds a CropSynonym row for crop_id with a fresh GUID; the literal "Common" and an empty string
// fill the remaining columns, which no test here checks.
void PutSynonym(MainWindowSite& site, int id, int crop_id, const QString& synonym) {
  site.InsertEarlierRow(
      QStringLiteral("CropSynonym"),
      {id, store::NewRecordGuid(), crop_id, synonym, QStringLiteral("Common"), QString()});
}

}  // namespace

// QTest runs each private slot as one test; a slot ending in _data runs first and supplies the
// rows that the slot of the same name without the suffix fetches with QFETCH.
class TstCropTab : public QObject {
  Q_OBJECT

 private slots:
  void showFillsTheTab();
  void idTexts_data();
  void idTexts();
  void chooseNameShowsCrop();
  void searchFinds_data();
  void searchFinds();
  void searchFailureReportsStore();
  void addChecks_data();
  void addChecks();
  void addIntoEmptyTable();
  void addNumbersAfterLargest();
  void updateWithNothingChanged();
  void updateWritesChangedColumns_data();
  void updateWritesChangedColumns();
  void updateKeepsExcerptsOfLongTexts();
  void updateAcceptsAnotherCropsName();
  void updateOfVanishedCrop();
  void deleteRefusedWhileUsed_data();
  void deleteRefusedWhileUsed();
  void deleteWhenCheckFails();
  void deleteSucceeds();
  void deleteOfVanishedCrop();
  void messageKinds_data();
  void messageKinds();
};

// Shows crop 3 by a padded ID and checks every box, both lists and the history, then shows crop 4
// to prove the lists are replaced rather than appended to.
void TstCropTab::showFillsTheTab() {
  MainWindowSite site;
  // The stored name carries blanks that the name box must drop; the added stamp expected further
  // down is the one this earlier row carries.
  site.InsertEarlierRow(
      QStringLiteral("Crop"),
      {3, QStringLiteral("GUID-3"), QStringLiteral(" Maize "), QStringLiteral("CIMMYT"),
       QStringLiteral("Ola"), QStringLiteral("Tall grass"), QStringLiteral("Hot water"),
       QStringLiteral("Test seed")});
  // Sets the changed-by columns by hand so the changed box has a stamp to format: date 20100105
  // and time 70809 must read 2010-01-05 07:08:09, so the time is taken as HHMMSS with the leading
  // zero restored.
  site.Run(
      QStringLiteral("UPDATE Crop SET ChangedByUser = 'Cy', ChangedByDate = 20100105, "
                     "ChangedByTime = 70809 WHERE CropID = 3"));
  site.PutCrop(4, QStringLiteral("Wheat"));
  PutSynonym(site, 1, 3, QStringLiteral("Indian corn"));
  PutSynonym(site, 2, 3, QStringLiteral(" corn "));
  PutSynonym(site, 3, 4, QStringLiteral("Spelt"));
  // 19 characters repeated 21 times gives 399; link 2 has no address and a 400-character
  // description, so the list shows that text cut at 255 characters, which here ends mid-word in
  // "Seed hea" so trimmed() changes nothing, plus the trailing blank the expected item carries.
  const QString long_description = QStringLiteral("Seed health manual ").repeated(21);  // 399
  site.PutLink(1, QStringLiteral("http://b.example/maize"), QString());
  site.PutLink(2, QVariant(), long_description + u'x');
  // Link 3 has neither address nor description, and only three items are expected, so a link with
  // nothing to show is left out of the list.
  site.PutLink(3, QVariant(), QVariant());
  site.PutLink(4, QStringLiteral("a-guide.pdf"), QStringLiteral("A guide"));
  // Attaches links 1 to 4 to crop 3, each CropLink row reusing the link's number as its own ID.
  for (int link = 1; link <= 4; ++link)
    site.PutAttachment(QStringLiteral("CropLink"), link, 3, link);
  site.Refill();

  site.crop_form().txtCropID->setText(QStringLiteral(" 3 "));
  site.Click(QStringLiteral("cmdSearchCropID"));

  // A successful show raises no message at all.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("3"));
  QCOMPARE(site.crop_form().cmbCropName->currentText(), QStringLiteral("Maize"));
  QCOMPARE(site.crop_form().txtDataProvider->text(), QStringLiteral("CIMMYT"));
  QCOMPARE(site.crop_form().txtVerifiedBy->text(), QStringLiteral("Ola"));
  QCOMPARE(site.crop_form().txtCropDescription->toPlainText(), QStringLiteral("Tall grass"));
  QCOMPARE(site.crop_form().txtCropTreatment->toPlainText(), QStringLiteral("Hot water"));
  QCOMPARE(site.crop_form().txtCropBestPractices->toPlainText(), QStringLiteral("Test seed"));
  QCOMPARE(site.crop_form().txtCropAdded->text(), QStringLiteral("Bo, 2009-01-01 08:00:00"));
  QCOMPARE(site.crop_form().txtCropChanged->text(), QStringLiteral("Cy, 2010-01-05 07:08:09"));
  QCOMPARE(site.Items(site.crop_form().lstSynonyms), QStringList({"corn", "Indian corn"}));
  // Links with an address are listed by it even when a description exists, as link 4 shows; this
  // expected order is plain code-point order (capital S before a before h), unlike the synonyms.
  QCOMPARE(site.Items(site.crop_form().lstLinks),
           QStringList({long_description.left(255).trimmed() + u' ', "a-guide.pdf",
                        "http://b.example/maize"}));
  QCOMPARE(site.History(RecordKind::kCrop), QStringList({"3"}));

  // Another crop's synonyms and references replace the first one's.
  site.crop_form().txtCropID->setText(QStringLiteral("4"));
  // Crop 4 has one synonym and no links, and its changed-by columns were never set, so the changed
  // box must be emptied, not left at crop 3's stamp.
  site.Click(QStringLiteral("cmdSearchCropID"));
  QCOMPARE(site.crop_form().lstSynonyms->count(), 1);
  QCOMPARE(site.crop_form().lstLinks->count(), 0);
  QCOMPARE(site.crop_form().txtCropChanged->text(), QString());
  QCOMPARE(site.History(RecordKind::kCrop), QStringList({"3", "4"}));
}

// What each of the tab's ID checks makes of a text in the ID box. Crop 7 exists, and so does
// crop 1000, which "1e3" must never reach.
void TstCropTab::idTexts_data() {
  // Each row names the button clicked, the text typed in the ID box, the exact messages expected
  // and what must hold afterwards.
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("focus");      // empty: not checked
  QTest::addColumn<QString>("changes");    // crop 7's Change rows, by field
  QTest::addColumn<QStringList>("crops");  // IDs left in Crop

  // Only a successful delete of crop 7 changes this list; every other row must leave both crops in
  // place.
  const QStringList both = {"7", "1000"};
  const QString not_found = QStringLiteral("Could not find the Crop ID '99999999999'");
  QTest::newRow("show empty") << "cmdSearchCropID"
                              << "  " << QStringList{kFillId} << "txtCropID"
                              << "" << both;
  // Each malformed text is refused by show and update with a digits message and focus on the ID
  // box, while delete words it as a crop that doesn't exist and echoes the text; "1e3" guards
  // against a number parse that would accept exponent notation and reach crop 1000.
  for (const char* text : {"12abc", "-3", "1e3"}) {
    QTest::addRow("show %s", text)
        << "cmdSearchCropID" << text << QStringList{kDigitsOnly} << "txtCropID"
        << "" << both;
    QTest::addRow("update %s", text)
        << "cmdUpdate0" << text << QStringList{kCropIdDigits} << "txtCropID"
        << "" << both;
    QTest::addRow("delete %s", text)
        << "cmdDelete0" << text
        << QStringList{QStringLiteral("The Crop with Crop ID ") + text +
                       QStringLiteral(" doesn't exist, you can't delete it")}
        << ""
        << "" << both;
  }
  // Blanks around a valid ID are trimmed, so show finds crop 7 silently.
  QTest::newRow("show padded") << "cmdSearchCropID"
                               << " 7 " << QStringList() << ""
                               << "" << both;
  // An 11-digit ID is worded differently by each action: not found for show, too large for update,
  // not existing for delete.
  QTest::newRow("show too large") << "cmdSearchCropID"
                                  << "99999999999" << QStringList{not_found} << "txtCropID"
                                  << "" << both;
  QTest::newRow("update empty") << "cmdUpdate0"
                                << "" << QStringList{kFillCropId} << "txtCropID"
                                << "" << both;
  // The padded ID is trimmed to 7 and the name typed by the test differs from Sorghum, so exactly
  // one CropName change row is written.
  QTest::newRow("update padded") << "cmdUpdate0"
                                 << " 7 "
                                 << QStringList{"Crop \r\n'Sorghum bicolor'\r\nsuccesfully updated"}
                                 << ""
                                 << "CropName" << both;
  QTest::newRow("update too large")
      << "cmdUpdate0"
      << "99999999999"
      << QStringList{"The ID 99999999999 is too large for a record", "Could not update this Crop"}
      << ""
      << "" << both;
  QTest::newRow("delete empty") << "cmdDelete0"
                                << " " << QStringList{kFillCropId} << "txtCropID"
                                << "" << both;
  // The delete message uses the stored name Sorghum, not the name typed in the box.
  QTest::newRow("delete padded") << "cmdDelete0"
                                 << " 7 " << QStringList{"Crop 'Sorghum' successfully deleted!"}
                                 << ""
                                 << "" << QStringList{"1000"};
  QTest::newRow("delete too large")
      << "cmdDelete0"
      << "99999999999"
      << QStringList{"The Crop with Crop ID 99999999999 doesn't exist, you can't delete it"} << ""
      << "" << both;
}

void TstCropTab::idTexts() {
  QFETCH(QString, button);
  QFETCH(QString, text);
  QFETCH(QStringList, messages);
  QFETCH(QString, focus);
  QFETCH(QString, changes);
  QFETCH(QStringList, crops);
  MainWindowSite site;
  site.PutCrop(7, QStringLiteral("Sorghum"));
  site.PutCrop(1000, QStringLiteral("Teff"));
  site.Refill();
  // Focus starts on the treatment box, so an expected focus of txtCropID proves the tab moved it
  // there.
  QVERIFY(site.Activate(site.ui().tabCrop, site.crop_form().txtCropTreatment));

  site.crop_form().txtCropID->setText(text);
  // Every row types this name: update writes it as crop 7's new name, and for show it is unsaved
  // input on an empty tab.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Sorghum bicolor"));
  // With no crop shown the name typed is a new crop's: a show asks before it replaces it.
  const bool show = button == u"cmdSearchCropID";
  // The discard answer is queued before the click; the save question then comes before the row's
  // own messages, in the form the prompter records it.
  if (show) {
    site.prompter().ChooseSave({SaveChoice::kDiscard});
    messages.prepend(QStringLiteral(
        "? The changes on the Crop tab are not saved.\r\nSave them before going on?"));
  }
  site.Click(button);

  QCOMPARE(site.prompter().TakeTexts(), messages);
  if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
  // Change rows for crop 7 are joined with commas, so no rows compares equal to the empty string
  // in the changes column.
  QCOMPARE(site.Rows(QStringLiteral("SELECT Field FROM Change WHERE ChangeOfID = 7")).join(u','),
           changes);
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID FROM Crop ORDER BY CropID")), crops);
  // Checked in every row, whatever the outcome, so no path leaves the prompter busy.
  QVERIFY(!site.prompter().busy());
  // Only the padded show loads a crop, so only that row can check the trimmed ID, the stored name
  // and the history.
  if (text == u" 7 " && button == u"cmdSearchCropID") {
    QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("7"));
    QCOMPARE(site.crop_form().cmbCropName->currentText(), QStringLiteral("Sorghum"));
    QCOMPARE(site.History(RecordKind::kCrop), QStringList({"7"}));
  }
  // Had "1e3" been read as 1000, crop Teff would now be shown in the name box.
  if (text == u"1e3")
    QVERIFY(site.crop_form().cmbCropName->currentText() != QStringLiteral("Teff"));
}

// Choosing a name from the combo box's list shows that crop without any message and records it in
// the history.
void TstCropTab::chooseNameShowsCrop() {
  MainWindowSite site;
  site.PutCrop(5, QStringLiteral("Barley"));
  site.PutCrop(9, QStringLiteral("Maize"));
  site.Refill();
  QComboBox* box = site.crop_form().cmbCropName;
  const int index = box->findText(QStringLiteral("Maize"));
  QVERIFY(index >= 0);

  box->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the test
  // emits it by hand to mimic a pick.
  emit box->activated(index);

  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("9"));
  QCOMPARE(site.crop_form().txtCropAdded->text(), QStringLiteral("Bo, 2009-01-01 08:00:00"));
  QCOMPARE(site.History(RecordKind::kCrop), QStringList({"9"}));
  QVERIFY(site.session().click_guard());

  // A name that no crop has leaves the tab as it was.
  box->setEditText(QStringLiteral("Rye"));
  // Index -1 with an edit text that no crop has; the shown crop 9 must stay in place and no
  // message appear.
  emit box->activated(-1);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("9"));
}

// The free search over these crops (ID: name) and synonyms (name: crop ID):
//   1 Maize (Corn, Indian corn, Farmer's corn), 2 O'Brien's bean, 3 100 rye, 4 100% rye,
//   5 Wheat0durum, 6 Wheat_durum, 7 Oat\Barley, 8 Ærtebønne (Pois chiché), 9 Teff,
//   10 Popcorn, 11 Sorghum (Teff).
// Each decoy sorts before the crop whose %, _ or \ the search must take literally.
void TstCropTab::searchFinds_data() {
  // The crop_id column is empty when the search must report nothing found.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("crop_id");  // empty: nothing found

  QTest::newRow("exact name") << "Maize"
                              << "1";
  // Blanks are trimmed and letter case ignored for the exact match.
  QTest::newRow("exact name other case") << "  mAIZE "
                                         << "1";
  QTest::newRow("exact name with apostrophes") << "o'brien's BEAN"
                                               << "2";
  // "100 rye" (crop 3) would match if % were taken as a wildcard, and it sorts first, so only a
  // literal match returns crop 4.
  QTest::newRow("exact name with percent") << "100% rye"
                                           << "4";
  // Wheat0durum (crop 5) is the decoy a wildcard _ would match first.
  QTest::newRow("exact name with underscore") << "Wheat_durum"
                                              << "6";
  QTest::newRow("exact name non-ASCII") << "Ærtebønne"
                                        << "8";
  QTest::newRow("exact synonym") << "corn"
                                 << "1";
  QTest::newRow("exact synonym with apostrophe") << "Farmer's corn"
                                                 << "1";
  // Teff is crop 9's name and crop 11's synonym; an exact name outranks an exact synonym.
  QTest::newRow("name before synonym") << "Teff"
                                       << "9";
  // "Corn" is an exact synonym of crop 1 and part of the name Popcorn (crop 10); the exact synonym
  // wins.
  QTest::newRow("exact synonym before part of a name") << "Corn"
                                                       << "1";
  QTest::newRow("part of a name") << "ORGH"
                                  << "11";
  // "orn" is part of Popcorn and of crop 1's synonyms; a partial name wins even though crop 1 has
  // the lower ID.
  QTest::newRow("part of a name before part of a synonym") << "orn"
                                                           << "10";
  QTest::newRow("part with apostrophe") << "'s be"
                                        << "2";
  QTest::newRow("part with percent") << "0% r"
                                     << "4";
  QTest::newRow("part with underscore") << "t_d"
                                        << "6";
  QTest::newRow("part with backslash") << "t\\B"
                                       << "7";
  QTest::newRow("part non-ASCII") << "tebøn"
                                  << "8";
  QTest::newRow("part of a synonym") << "ndian"
                                     << "1";
  QTest::newRow("part of a synonym with apostrophe") << "mer's"
                                                     << "1";
  QTest::newRow("part of a synonym non-ASCII") << "chiché"
                                               << "8";
  // The first crop holding an apostrophe is crop 2, so a lone quote must reach the query as an
  // ordinary character.
  QTest::newRow("lone apostrophe") << "'"
                                   << "2";
  // Any crop would match a bare % or _ taken as a wildcard, so finding only crops 4 and 6 proves
  // both are escaped.
  QTest::newRow("lone percent finds only a percent") << "%"
                                                     << "4";
  QTest::newRow("lone underscore finds only an underscore") << "_"
                                                            << "6";
  // Mixes a quote and both wildcards with letters no crop has; the not-found message repeats the
  // trimmed text.
  QTest::newRow("nothing") << "zz'%_"
                           << "";
}

void TstCropTab::searchFinds() {
  QFETCH(QString, text);
  QFETCH(QString, crop_id);
  MainWindowSite site;
  const QStringList crops = {"Maize",       "O'Brien's bean", "100 rye",     "100% rye",
                             "Wheat0durum", "Wheat_durum",    "Oat\\Barley", "Ærtebønne",
                             "Teff",        "Popcorn",        "Sorghum"};
  // Crops get IDs 1 to 11 in list order, which lets the check below find the expected name at
  // crop_id - 1.
  for (int i = 0; i < crops.size(); ++i) site.PutCrop(i + 1, crops[i]);
  PutSynonym(site, 1, 1, QStringLiteral("Corn"));
  PutSynonym(site, 2, 1, QStringLiteral("Indian corn"));
  PutSynonym(site, 3, 1, QStringLiteral("Farmer's corn"));
  PutSynonym(site, 4, 8, QStringLiteral("Pois chiché"));
  PutSynonym(site, 5, 11, QStringLiteral("Teff"));
  site.Refill();

  site.crop_form().cmbCropName->setEditText(text);
  // The search reads the name box's edit text, not the ID box.
  site.Click(QStringLiteral("cmdSearchCrop"));

  if (crop_id.isEmpty()) {
    QCOMPARE(
        site.prompter().TakeTexts(),
        QStringList{QStringLiteral("Could not find the Crop string '") + text.trimmed() + u'\''});
    QCOMPARE(site.crop_form().txtCropID->text(), QString());
    return;
  }
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.crop_form().txtCropID->text(), crop_id);
  QCOMPARE(site.crop_form().cmbCropName->currentText(), crops[crop_id.toInt() - 1]);
  QCOMPARE(site.History(RecordKind::kCrop), QStringList{crop_id});
}

void TstCropTab::searchFailureReportsStore() {
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.Refill();
  QVERIFY(site.Activate(site.ui().tabCrop, site.crop_form().txtCropTreatment));

  // A blank name is refused before the store is read; the wording here has a lower-case "name",
  // unlike kFillName.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("  "));
  site.Click(QStringLiteral("cmdSearchCrop"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Please fill out the Crop name field"});
  QCOMPARE(site.FocusName(), QStringLiteral("cmbCropName"));

  // Dropping CropSynonym makes the synonym part of the search fail; the store's error comes first,
  // then the ordinary not-found message.
  site.Run(QStringLiteral("DROP TABLE CropSynonym"));
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Rye"));
  site.Click(QStringLiteral("cmdSearchCrop"));
  const QStringList texts = site.prompter().TakeTexts();
  QCOMPARE(texts.size(), 2);
  // Only the table name is checked, since the rest of the error wording comes from the database.
  QVERIFY2(texts[0].contains(u"CropSynonym"), qPrintable(texts[0]));
  QCOMPARE(texts[1], QStringLiteral("Could not find the Crop string 'Rye'"));
}

void TstCropTab::addChecks_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("focus");  // empty: not checked
  QTest::addColumn<int>("added");

  // "Bambara groundnut " is 18 characters, times 3 is 54, cut to exactly 50: the longest name
  // accepted.
  const QString fifty = QStringLiteral("Bambara groundnut ").repeated(3).left(50);
  const QString too_long = QStringLiteral("Crop Name can't be longer than 50 letters");
  QTest::newRow("empty") << "" << QStringList{kFillName} << "cmbCropName" << 0;
  QTest::newRow("blanks") << "   " << QStringList{kFillName} << "cmbCropName" << 0;
  // One letter past the limit is refused, and focus returns to the name box.
  QTest::newRow("51 letters") << fifty + u'x' << QStringList{too_long} << "cmbCropName" << 0;
  // Length is counted after trimming: 51 letters inside blanks are refused, while the 50-letter
  // row below has 54 characters with its blanks and is still accepted.
  QTest::newRow("51 letters inside blanks")
      << "  " + fifty + "x  " << QStringList{too_long} << "cmbCropName" << 0;
  QTest::newRow("50 letters inside blanks")
      << "  " + fifty + "  "
      << QStringList{QStringLiteral("The Crop '") + fifty + QStringLiteral("' succesfully added!")}
      << "" << 1;
  // The duplicate check ignores letter case and blanks, and the message quotes the typed name
  // trimmed.
  QTest::newRow("twin in other letter case")
      << " MAIZE " << QStringList{"The Crop Name 'MAIZE' already exists, you can't add it again"}
      << "" << 0;
  QTest::newRow("apostrophes") << "Farmer's 'best'"
                               << QStringList{"The Crop 'Farmer's 'best'' succesfully added!"} << ""
                               << 1;
  // % and _ in a new name must not be matched as a pattern against Maize, which would make the
  // name look taken.
  QTest::newRow("wildcards") << "50% _rye_"
                             << QStringList{"The Crop '50% _rye_' succesfully added!"} << "" << 1;
  QTest::newRow("non-ASCII") << "Ærtebønne"
                             << QStringList{"The Crop 'Ærtebønne' succesfully added!"} << "" << 1;
}

void TstCropTab::addChecks() {
  QFETCH(QString, typed);
  QFETCH(QStringList, messages);
  QFETCH(QString, focus);
  QFETCH(int, added);
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.Refill();
  QVERIFY(site.Activate(site.ui().tabCrop, site.crop_form().txtCropTreatment));

  site.crop_form().cmbCropName->setEditText(typed);
  site.Click(QStringLiteral("cmdAdd0"));

  QCOMPARE(site.prompter().TakeTexts(), messages);
  if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
  // Only the one seeded crop remains unless the row expects an add.
  QCOMPARE(site.Count(QStringLiteral("Crop")), 1 + added);
  if (added) {
    // The new crop takes ID 2, one past the seeded crop, and is stored with its blanks trimmed.
    QCOMPARE(site.Rows(QStringLiteral("SELECT CropName FROM Crop WHERE CropID = 2")),
             QStringList{typed.trimmed()});
  }
}

// The tab still shows crop 4 and its synonym after the tables are emptied beneath it; adding must
// create a new record numbered 1 from the typed boxes rather than touch crop 4.
void TstCropTab::addIntoEmptyTable() {
  MainWindowSite site;
  site.PutCrop(4, QStringLiteral("Sorghum"));
  PutSynonym(site, 1, 4, QStringLiteral("Durra"));
  site.Refill();
  site.crop_form().txtCropID->setText(QStringLiteral("4"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  // Synonyms are removed before the crops they belong to.
  site.Run(QStringLiteral("DELETE FROM CropSynonym"));
  site.Run(QStringLiteral("DELETE FROM Crop"));

  // Typed over the crop shown before.
  site.crop_form().cmbCropName->setEditText(QStringLiteral(" Maize "));
  site.crop_form().txtDataProvider->setText(QStringLiteral(" CIMMYT "));
  site.crop_form().txtVerifiedBy->clear();
  site.crop_form().txtCropDescription->setPlainText(QStringLiteral("Tall grass\n"));
  site.crop_form().txtCropTreatment->setPlainText(QStringLiteral("Hot water"));
  site.crop_form().txtCropBestPractices->setPlainText(QStringLiteral("Test seed"));
  // Text typed into the changed box is not stored: the row's changed-by columns stay empty and
  // zero, and the box is cleared.
  site.crop_form().txtCropChanged->setText(QStringLiteral("Bo, 2009-01-01 08:00:00"));
  site.Click(QStringLiteral("cmdAdd0"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{"The Crop 'Maize' succesfully added!"});
  QCOMPARE(
      site.Rows(QStringLiteral("SELECT CropID, CropName, DataProvider, VerifiedBy, Description, "
                               "Treatment, BestPractices, AddedByUser, AddedByDate, AddedByTime, "
                               "ChangedByUser, ChangedByDate, ChangedByTime FROM Crop")),
      QStringList{"1|Maize|CIMMYT||Tall grass|Hot water|Test seed|Ann|20100210|93005||0|0"});
  const QStringList guid = site.Rows(QStringLiteral("SELECT CropGUID FROM Crop"));
  QCOMPARE(guid.size(), 1);
  // Only the length of the generated GUID is checked, since its value differs on every run.
  QCOMPARE(guid[0].size(), 35);
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("1"));
  QCOMPARE(site.crop_form().txtCropAdded->text(), kAnnStamp);
  QCOMPARE(site.crop_form().txtCropChanged->text(), QString());
  QCOMPARE(site.crop_form().lstSynonyms->count(), 0);
  // The history keeps crop 4 and appends the new crop 1.
  QCOMPARE(site.History(RecordKind::kCrop), QStringList({"4", "1"}));
  QCOMPARE(site.Items(site.crop_form().cmbCropName), QStringList{"Maize"});
  // Both the crop tab's name box and the synonym tab's crop box are refilled with the new crop.
  QCOMPARE(site.Items(site.crop_synonym_form().cmbCrop2), QStringList{"Maize"});
  // The name box keeps the edit text as typed, blanks included, though the stored name is trimmed.
  QCOMPARE(site.crop_form().cmbCropName->currentText(), QStringLiteral(" Maize "));
  // Adding writes no Change or ReplacedGUID rows.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
}

// With crops 3 and 7 the new crop is numbered 8: one past the largest ID, not the first gap.
void TstCropTab::addNumbersAfterLargest() {
  MainWindowSite site;
  site.PutCrop(3, QStringLiteral("Barley"));
  site.PutCrop(7, QStringLiteral("Sorghum"));
  site.Refill();
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Teff"));
  site.Click(QStringLiteral("cmdAdd0"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"The Crop 'Teff' succesfully added!"});
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("8"));
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID FROM Crop WHERE CropName = 'Teff'")),
           QStringList{"8"});
  // The name box's list is refilled in sorted order with the new crop.
  QCOMPARE(site.Items(site.crop_form().cmbCropName), QStringList({"Barley", "Sorghum", "Teff"}));
}

void TstCropTab::updateWithNothingChanged() {
  MainWindowSite site;
  site.PutCrop(2, QStringLiteral("Maize"));
  site.Refill();
  site.crop_form().txtCropID->setText(QStringLiteral("2"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  // Blanks around a value are no change.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("  Maize "));
  site.crop_form().txtCropDescription->setPlainText(QStringLiteral("\n"));
  site.Click(QStringLiteral("cmdUpdate0"));

  // When every trimmed value equals the stored one, update is silent: no message, no Change row,
  // and ChangedByDate stays 0.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.crop_form().txtCropChanged->text(), QString());
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangedByDate FROM Crop")), QStringList{"0"});
}

void TstCropTab::updateWritesChangedColumns_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("boxes");  // provider, verifier, comments, treatment, practices
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QStringList>("names_listed");

  // The values stored for crop 3; a box keeping its value must not produce a change row.
  const QStringList same = {"CIMMYT", "Ola", "Tall grass", "Hot water", "Test seed"};
  const QStringList listed = {"Maize", "Wheat"};
  QTest::newRow("name") << "Corn" << same << QStringList{"CropName"}
                        << QStringList({"Corn", "Wheat"});
  // A change of letter case alone counts as a change, although the add check treats such names as
  // equal; the list still puts "maize" before "Wheat", ignoring case.
  QTest::newRow("letter case of the name")
      << "maize" << same << QStringList{"CropName"} << QStringList({"maize", "Wheat"});
  QTest::newRow("provider and practices")
      << "Maize" << QStringList({"CGIAR", "Ola", "Tall grass", "Hot water", "Clean seed"})
      << QStringList({"DataProvider", "BestPractices"}) << listed;
  // Emptying a box counts as a change, with an empty To_ value.
  QTest::newRow("emptied verifier")
      << "Maize" << QStringList({"CIMMYT", "", "Tall grass", "Hot water", "Test seed"})
      << QStringList{"VerifiedBy"} << listed;
  // The fields are listed in column order because change rows are numbered in that order.
  QTest::newRow("everything") << "Zea mays"
                              << QStringList(
                                     {"CGIAR", "Per", "Short grass", "Cold water", "Clean seed"})
                              << QStringList({"CropName", "DataProvider", "VerifiedBy",
                                              "Description", "Treatment", "BestPractices"})
                              << QStringList({"Wheat", "Zea mays"});
}

void TstCropTab::updateWritesChangedColumns() {
  QFETCH(QString, name);
  QFETCH(QStringList, boxes);
  QFETCH(QStringList, fields);
  QFETCH(QStringList, names_listed);
  MainWindowSite site;
  site.InsertEarlierRow(
      QStringLiteral("Crop"),
      {3, QStringLiteral("GUID-3"), QStringLiteral("Maize"), QStringLiteral("CIMMYT"),
       QStringLiteral("Ola"), QStringLiteral("Tall grass"), QStringLiteral("Hot water"),
       QStringLiteral("Test seed")});
  site.PutCrop(4, QStringLiteral("Wheat"));
  site.Refill();
  site.crop_form().txtCropID->setText(QStringLiteral("3"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  // The clock is set after the show so that only the update's stamp and change rows carry
  // 2010-03-01 14:02:03.
  site.clock().Set({QDate(2010, 3, 1), QTime(14, 2, 3)});

  site.crop_form().cmbCropName->setEditText(name);
  site.crop_form().txtDataProvider->setText(boxes[0]);
  site.crop_form().txtVerifiedBy->setText(boxes[1]);
  site.crop_form().txtCropDescription->setPlainText(boxes[2]);
  site.crop_form().txtCropTreatment->setPlainText(boxes[3]);
  site.crop_form().txtCropBestPractices->setPlainText(boxes[4]);
  site.Click(QStringLiteral("cmdUpdate0"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("Crop \r\n'") + name +
                                                    QStringLiteral("'\r\nsuccesfully updated")});
  QStringList changes;
  const QStringList old_values = {"Maize", "CIMMYT", "Ola", "Tall grass", "Hot water", "Test seed"};
  const QStringList new_values = QStringList{name} + boxes;
  const QStringList columns = {"CropName",    "DataProvider", "VerifiedBy",
                               "Description", "Treatment",    "BestPractices"};
  // Builds one expected row per changed field, numbered from 1; for "provider and practices" this
  // gives "1|Crop|DataProvider|CIMMYT|CGIAR|GUID-3|3|Ann|20100301|140203" and a row 2 for
  // BestPractices from "Test seed" to "Clean seed".
  for (int i = 0; i < fields.size(); ++i) {
    const qsizetype column = columns.indexOf(fields[i]);
    changes << QStringLiteral("%1|Crop|%2|%3|%4|GUID-3|3|Ann|20100301|140203")
                   .arg(i + 1)
                   .arg(fields[i], old_values[column], new_values[column]);
  }
  QCOMPARE(site.Rows(QStringLiteral("SELECT ChangeID, Table_, Field, From_, To_, ChangeOfGUID, "
                                    "ChangeOfID, ChangeUser, ChangeDate, ChangeTime "
                                    "FROM Change ORDER BY ChangeID")),
           changes);
  // The record takes every box's new value together with the update's user and stamp.
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropName, DataProvider, VerifiedBy, Description, "
                                    "Treatment, BestPractices, ChangedByUser, ChangedByDate, "
                                    "ChangedByTime FROM Crop WHERE CropID = 3")),
           QStringList{new_values.join(u'|') + QStringLiteral("|Ann|20100301|140203")});
  // The changed box shows the stored stamp formatted as date and time.
  QCOMPARE(site.crop_form().txtCropChanged->text(), QStringLiteral("Ann, 2010-03-01 14:02:03"));
  QCOMPARE(site.Items(site.crop_form().cmbCropName), names_listed);
  QCOMPARE(site.crop_form().cmbCropName->currentText(), name);
}

// Long texts go into the trail as excerpts around the change, names whole.
void TstCropTab::updateKeepsExcerptsOfLongTexts() {
  MainWindowSite site;
  QString text;
  // 300 letters cycling a to z; position 99 is then replaced so there is exactly one difference.
  for (int i = 0; i < 300; ++i) text += QChar(u'a' + i % 26);
  QString changed = text;
  changed[99] = u'#';
  const QString long_name = QStringLiteral("n").repeated(300);
  site.InsertEarlierRow(QStringLiteral("Crop"),
                        {1, QStringLiteral("GUID-1"), QStringLiteral("Maize"), QString(), QString(),
                         text, QString(), QString()});
  site.Refill();
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  site.crop_form().cmbCropName->setEditText(long_name);
  site.crop_form().txtCropDescription->setPlainText(changed);
  site.Click(QStringLiteral("cmdUpdate0"));

  QCOMPARE(site.prompter().TakeTexts().size(), 1);
  // The description keeps 32 characters from 83 to 114, starting 16 before the changed character
  // at 99, while the 300-letter name is kept whole.
  QCOMPARE(site.Rows(QStringLiteral("SELECT Field, From_, To_ FROM Change ORDER BY ChangeID")),
           QStringList({"CropName|Maize|" + long_name,
                        "Description|" + text.mid(83, 32) + u'|' + changed.mid(83, 32)}));
}

// Update does not refuse a name another crop already has, so two crops may share a name; add still
// refuses a third.
void TstCropTab::updateAcceptsAnotherCropsName() {
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.PutCrop(2, QStringLiteral("Corn"));
  site.Refill();
  // No show happens first: update works from the ID typed in the box.
  site.crop_form().txtCropID->setText(QStringLiteral("2"));
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Maize"));
  site.Click(QStringLiteral("cmdUpdate0"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Crop \r\n'Maize'\r\nsuccesfully updated"});
  QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = 'Maize'")), 2);

  // Adding a second one is refused.
  site.Click(QStringLiteral("cmdAdd0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The Crop Name 'Maize' already exists, you can't add it again"});
}

void TstCropTab::updateOfVanishedCrop() {
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.Refill();
  QVERIFY(site.Activate(site.ui().tabCrop, site.crop_form().txtCropTreatment));
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));

  // Name required before the store is read.
  site.crop_form().cmbCropName->setEditText(QStringLiteral(" "));
  site.Click(QStringLiteral("cmdUpdate0"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList{kFillName});
  QCOMPARE(site.FocusName(), QStringLiteral("cmbCropName"));

  // With the crop gone, update reports it missing and then fails, writing no Change rows and
  // creating no crop.
  site.Run(QStringLiteral("DELETE FROM Crop"));
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Corn"));
  site.crop_form().txtVerifiedBy->setText(QStringLiteral("Ola"));
  site.Click(QStringLiteral("cmdUpdate0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList({"The Crop record no longer exists", "Could not update this Crop"}));
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Count(QStringLiteral("Crop")), 0);
}

void TstCropTab::deleteRefusedWhileUsed_data() {
  QTest::addColumn<QStringList>("uses");
  QTest::addColumn<QStringList>("messages");

  // Only one message per kind is expected, naming Kenya and Corn, the rows with ID 1, although
  // Peru and Abacus are also present and Abacus sorts first.
  const QString country = QStringLiteral(
      "Crop 'Maize' was used in a CropCountry (Import) record for country 'Kenya' "
      "so it can't be deleted");
  const QString synonym = QStringLiteral(
      "Crop 'Maize' had a Synonym 'Corn' that needs to be deleted first before the Crop can be "
      "deleted");
  const QString link = QStringLiteral(
      "Crop 'Maize' had a Link with ID 4 that needs to be deleted first before the Crop can be "
      "deleted");
  const QString sheet = QStringLiteral(
      "Crop 'Maize' is in a PathogenCrop record with Pathogen 'Fusarium verticillioides' that "
      "needs to be deleted first before the Crop can be deleted");
  const QString refusal =
      QStringLiteral("The Crop 'Maize' with Crop ID 3 has assigned data, so you can't delete it");
  QTest::newRow("import") << QStringList{"import"} << QStringList({country, refusal});
  QTest::newRow("synonym") << QStringList{"synonym"} << QStringList({synonym, refusal});
  QTest::newRow("reference") << QStringList{"reference"} << QStringList({link, refusal});
  QTest::newRow("sheet") << QStringList{"sheet"} << QStringList({sheet, refusal});
  // The uses are seeded in reverse, yet the messages keep a fixed order: import, synonym, link,
  // pathogen sheet, then the refusal.
  QTest::newRow("all four") << QStringList({"sheet", "reference", "synonym", "import"})
                            << QStringList({country, synonym, link, sheet, refusal});
}

void TstCropTab::deleteRefusedWhileUsed() {
  QFETCH(QStringList, uses);
  QFETCH(QStringList, messages);
  MainWindowSite site;
  site.PutCrop(3, QStringLiteral("Maize"));
  // Pathogen 6 is always present but only the sheet case links it to crop 3, so its mere existence
  // must not block the delete.
  site.InsertEarlierRow(
      QStringLiteral("Pathogen"),
      {6, store::NewRecordGuid(), QStringLiteral("Fusarium verticillioides"), "Fungus", ""});
  for (const QString& use : uses) {
    if (use == u"import") {
      site.InsertEarlierRow(QStringLiteral("CropCountry"),
                            {1, store::NewRecordGuid(), 3, "Kenya", "Yes", "", "", "", "No"});
      site.InsertEarlierRow(QStringLiteral("CropCountry"),
                            {2, store::NewRecordGuid(), 3, "Peru", "Yes", "", "", "", "No"});
    } else if (use == u"synonym") {
      PutSynonym(site, 1, 3, QStringLiteral("Corn"));
      PutSynonym(site, 2, 3, QStringLiteral("Abacus"));
    } else if (use == u"reference") {
      site.PutLink(4, QStringLiteral("http://a.example"), QString());
      site.PutAttachment(QStringLiteral("CropLink"), 1, 3, 4);
    } else {
      site.InsertEarlierRow(
          QStringLiteral("PathogenCrop"),
          {1, store::NewRecordGuid(), 6, 3, "Ear rot", "", "", "", "", "", "", "", "", "", ""});
    }
  }
  site.Refill();
  // The stored name is the one the messages use.
  site.crop_form().txtCropID->setText(QStringLiteral("3"));
  // The messages use the stored name, and after the refusal the name box is reset to Maize.
  site.crop_form().cmbCropName->setEditText(QStringLiteral("Something else"));
  site.Click(QStringLiteral("cmdDelete0"));

  QCOMPARE(site.prompter().TakeTexts(), messages);
  QCOMPARE(site.crop_form().cmbCropName->currentText(), QStringLiteral("Maize"));
  QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  // A refused delete leaves the crop and writes no ReplacedGUID row.
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  QVERIFY(!site.prompter().busy());
}

void TstCropTab::deleteWhenCheckFails() {
  MainWindowSite site;
  site.PutCrop(3, QStringLiteral("Maize"));
  PutSynonym(site, 1, 3, QStringLiteral("Corn"));
  site.Refill();
  // Dropping CropLink makes the link check fail after the synonym check has already reported.
  site.Run(QStringLiteral("DROP TABLE CropLink"));
  site.crop_form().txtCropID->setText(QStringLiteral("3"));
  site.Click(QStringLiteral("cmdDelete0"));

  const QStringList texts = site.prompter().TakeTexts();
  QCOMPARE(texts.size(), 4);
  QVERIFY(texts[0].startsWith(u"Crop 'Maize' had a Synonym 'Corn'"));
  QVERIFY2(texts[1].contains(u"CropLink"), qPrintable(texts[1]));
  // The check's failure is reported and then treated as assigned data, so the delete stops with
  // the crop still stored.
  QCOMPARE(
      texts.mid(2),
      QStringList({"Error in CheckIfCropUsed routine for Crop 'Maize' aborting delete "
                   "functionality",
                   "The Crop 'Maize' with Crop ID 3 has assigned data, so you can't delete it"}));
  QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
}

void TstCropTab::deleteSucceeds() {
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Barley"));
  site.PutCrop(2, QStringLiteral("Maize"), QStringLiteral("GUID-2"));
  site.PutCrop(3, QStringLiteral("Teff"));
  site.Refill();
  // Shows crops 1, 2 and 3 so the history holds all three, then steps back to crop 2.
  for (const char* id : {"1", "2", "3"}) {
    site.crop_form().txtCropID->setText(QString::fromLatin1(id));
    site.Click(QStringLiteral("cmdSearchCropID"));
  }
  site.Click(QStringLiteral("cmdPrev0"));
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("2"));
  // The clock is set so that the ReplacedGUID row's user, date and time can be compared exactly.
  site.clock().Set({QDate(2010, 3, 1), QTime(14, 2, 3)});

  site.Click(QStringLiteral("cmdDelete0"));

  // A delete records the crop's GUID as both old and new in ReplacedGUID, with type Crop, and
  // writes no Change rows.
  QCOMPARE(site.prompter().TakeTexts(), QStringList{"Crop 'Maize' successfully deleted!"});
  QCOMPARE(site.Rows(QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, ReplacedDate, "
                                    "ReplacedTime FROM ReplacedGUID")),
           QStringList{"GUID-2|GUID-2|Crop|Ann|20100301|140203"});
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID FROM Crop ORDER BY CropID")),
           QStringList({"1", "3"}));
  // The deleted name leaves both the crop tab's name box and the synonym tab's crop box.
  QCOMPARE(site.Items(site.crop_form().cmbCropName), QStringList({"Barley", "Teff"}));
  QCOMPARE(site.Items(site.crop_synonym_form().cmbCrop2), QStringList({"Barley", "Teff"}));
  // The deleted ID leaves the history, whose position is then 1.
  QCOMPARE(site.History(RecordKind::kCrop), QStringList({"1", "3"}));
  QCOMPARE(site.session().history(RecordKind::kCrop).position(), 1);
  // After the delete the tab is emptied rather than showing another crop.
  for (QLineEdit* box : {site.crop_form().txtCropID, site.crop_form().txtCropAdded,
                         site.crop_form().txtCropChanged}) {
    QCOMPARE(box->text(), QString());
  }
  QCOMPARE(site.crop_form().cmbCropName->currentText(), QString());
  QCOMPARE(site.crop_form().lstSynonyms->count(), 0);
  QVERIFY(!site.prompter().busy());
}

void TstCropTab::deleteOfVanishedCrop() {
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"), QStringLiteral("GUID-1"));
  site.Refill();
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));

  // Another path deletes the crop while its deletion is under way: the replacement record
  // goes with the failed delete.
  site.Run(
      QStringLiteral("CREATE TEMP TRIGGER vanish BEFORE INSERT ON ReplacedGUID "
                     "BEGIN DELETE FROM Crop WHERE CropGUID = NEW.OldGUID; END"));
  site.Click(QStringLiteral("cmdDelete0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList({"The Crop record no longer exists", "Could not delete this Crop"}));
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  // The failed delete leaves the history and the shown ID as they were.
  QCOMPARE(site.History(RecordKind::kCrop), QStringList{"1"});
  QCOMPARE(site.crop_form().txtCropID->text(), QStringLiteral("1"));

  // Deleted before the click: nothing to delete.
  site.Run(QStringLiteral("DROP TRIGGER vanish"));
  site.Run(QStringLiteral("DELETE FROM Crop"));
  // With the crop already gone, delete is refused by the existence check and no ReplacedGUID row
  // is written.
  site.Click(QStringLiteral("cmdDelete0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{"The Crop with Crop ID 1 doesn't exist, you can't delete it"});
  QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  QVERIFY(!site.prompter().busy());
}

// A refusal is shown as a warning, a failure as an error, work done as information; the
// texts are the same as ever.
void TstCropTab::messageKinds_data() {
  // Each row names a step, the messages it must raise and the kind of each message in the same
  // order.
  QTest::addColumn<QString>("step");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QList<Kind>>("kinds");
  QTest::newRow("name missing") << "add blank" << QStringList{kFillName}
                                << QList<Kind>{Kind::kWarning};
  QTest::newRow("name taken")
      << "add Maize" << QStringList{"The Crop Name 'Maize' already exists, you can't add it again"}
      << QList<Kind>{Kind::kWarning};
  QTest::newRow("added") << "add Rye" << QStringList{"The Crop 'Rye' succesfully added!"}
                         << QList<Kind>{Kind::kInformation};
  QTest::newRow("in use") << "delete used"
                          << QStringList{"Crop 'Maize' had a Synonym 'Corn' that needs to be "
                                         "deleted first before the Crop can be deleted",
                                         "The Crop 'Maize' with Crop ID 1 has assigned data, so "
                                         "you can't delete it"}
                          << QList<Kind>{Kind::kWarning, Kind::kWarning};
  QTest::newRow("store fails") << "delete broken"
                               << QStringList{"no such table: CropLink",
                                              "Error in CheckIfCropUsed routine for Crop 'Maize' "
                                              "aborting delete functionality",
                                              "The Crop 'Maize' with Crop ID 1 has assigned data, "
                                              "so you can't delete it"}
                               << QList<Kind>{Kind::kError, Kind::kError, Kind::kWarning};
}

void TstCropTab::messageKinds() {
  QFETCH(QString, step);
  QFETCH(QStringList, messages);
  QFETCH(QList<Kind>, kinds);
  MainWindowSite site;
  site.PutCrop(1, QStringLiteral("Maize"));
  site.Refill();
  if (step.startsWith(u"add")) {
    // "add blank" types nothing; for the other add steps, mid(4) drops "add " to leave the name,
    // Maize or Rye.
    site.crop_form().cmbCropName->setEditText(step == u"add blank" ? QString() : step.mid(4));
    site.Click(QStringLiteral("cmdAdd0"));
  } else {
    if (step == u"delete broken") {
      // "delete broken" drops CropLink so the usage check fails; "delete used" gives crop 1 a
      // synonym so the check refuses.
      site.Run(QStringLiteral("DROP TABLE CropLink"));
    } else {
      PutSynonym(site, 1, 1, QStringLiteral("Corn"));
    }
    site.crop_form().txtCropID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdDelete0"));
  }
  // The kinds are read before TakeTexts; the store error's own kind is kError, like the routine's
  // failure message, while the final refusal is a warning.
  QCOMPARE(site.prompter().kinds(), kinds);
  QStringList texts = site.prompter().TakeTexts();
  // The store's own wording of its error may carry more than the table's name.
  if (step == u"delete broken" && texts.value(0).contains(u"CropLink")) texts[0] = messages[0];
  QCOMPARE(texts, messages);
}

// QTEST_MAIN supplies main(), creating the application and running every slot; the moc include
// that follows is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstCropTab)
#include "tst_crop_tab.moc"
