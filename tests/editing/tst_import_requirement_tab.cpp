/*
 * Tests the Import requirements tab of the main window end to end. Each test builds a
 * MainWindowSite and seeds it with crops, countries, CropCountry rows and pathogen attachments. It
 * then types into the tab's widgets, clicks its buttons by object name and checks prompter
 * messages, widget contents, focus, the session's CropCountry history and rows in CropCountry,
 * Change and ReplacedGUID. AddCrops comes first in every test: it copies the flag archive into the
 * site's program folder and refills the crop lists the tab chooses from. Data-driven checks pair a
 * _data method, whose rows name inputs and expected results, with a test body that runs once per
 * row.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
namespace store = tolvane::store;

namespace {

const QString kAddFailure = QStringLiteral("Could not add this Import requirements record");
// A failing update reports its specific error first and then this line.
const QString kUpdateFailure = QStringLiteral("Could not update this Import (CropCountry) record");

// Seeds one CropCountry row. Later tests read it back as permit "Yes", NonGMO "No", shipping "Ship
// in paper bags" and treatment "Thiram", and compare against those fixed values.
void AddRequirement(MainWindowSite& site, int id, int crop_id, const QString& country,
                    const QString& guid = store::NewRecordGuid()) {
  site.InsertEarlierRow(
      QStringLiteral("CropCountry"),
      {id, guid, crop_id, country, QStringLiteral("Yes"), QString(),
       QStringLiteral("Ship in paper bags"), QStringLiteral("Thiram"), QStringLiteral("No")});
}

// The two-letter code picks the flag file in the archive; the messages show it lowercased with
// ".gif" added, e.g. "QQ" gives "qq.gif".
void AddCountry(MainWindowSite& site, const QString& name, const QString& iso2) {
  site.InsertEarlierRow(QStringLiteral("Country"), {store::NewRecordGuid(), name, iso2,
                                                    QStringLiteral("ATL"), QStringLiteral("Sea")});
}

// Declared ahead so AddCrops can call it before its definition.
bool InstallFlagArchive(MainWindowSite& site);

// Two crops (Wheat 1, Maize 2) in the lists of the tab, and the flag archive in its place.
void AddCrops(MainWindowSite& site) {
  QVERIFY(InstallFlagArchive(site));
  site.PutCrop(1, QStringLiteral("Wheat"));
  site.PutCrop(2, QStringLiteral("Maize"));
  // Refill loads the two new crops into the tab's lists.
  site.Refill();
}

// The flag archive the build draws, put where a site keeps its program files.
bool InstallFlagArchive(MainWindowSite& site) {
  const QString built =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/FLAG.ZIP"));
  // QFile::copy returns false if the source is missing or the target already exists, and the
  // caller's QVERIFY then fails.
  return QFile::copy(built, QDir(site.session().folders().program).filePath("FLAG.ZIP"));
}

// Fills the fields add and update check.
void Fill(MainWindowSite& site, const QString& crop, const QString& crop_id, const QString& country,
          const QString& non_gmo = QStringLiteral("Yes"),
          const QString& permit = QStringLiteral("No")) {
  // setEditText puts the text in the editable combo as if typed, whether or not it matches an
  // item.
  site.import_form().cmbCrop->setEditText(crop);
  site.import_form().txtCrop5ID->setText(crop_id);
  site.import_form().cmbCountry2->setEditText(country);
  site.import_form().cmbNonGMO->setEditText(non_gmo);
  site.import_form().cmbImportPermitReq->setEditText(permit);
}

}  // namespace

class TestImportRequirementTab : public QObject {
  Q_OBJECT

 private slots:
  void ShowChecksTheId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("crop_id");  // what txtCrop5ID shows afterwards
    const QStringList digits = {QStringLiteral("Please fill out the ID field with digits only")};
    // Blanks alone count as an empty ID and get their own message.
    QTest::newRow("empty") << "  " << QStringList{"Please fill out the ID field"} << "";
    QTest::newRow("letters after digits") << "12abc" << digits << "";
    QTest::newRow("negative") << "-3" << digits << "";
    // "1e3" is refused as non-digits, so it can never reach record 1000.
    QTest::newRow("exponent") << "1e3" << digits << "";
    // Eleven digits pass the digit check and fail only in the lookup, with the ID quoted as typed.
    QTest::newRow("too large") << "99999999999"
                               << QStringList{"Could not find the Import ID 99999999999"} << "";
    QTest::newRow("missing") << "8" << QStringList{"Could not find the Import ID 8"} << "";
    // Surrounding blanks are trimmed: record 7 is shown, and its crop is 2.
    QTest::newRow("blanks around") << " 7 " << QStringList{} << "2";
  }
  void ShowChecksTheId() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(QString, crop_id);
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 7, 2, QStringLiteral("Kenya"));
    AddRequirement(site, 1000, 1, QStringLiteral("France"));  // what "1e3" must not show
    QVERIFY(site.Activate());
    // Focus starts elsewhere so that a failure can be seen moving it to the ID field.
    site.import_form().txtCrop5ID->setFocus();
    site.import_form().txtCropCountryID->setText(id);
    site.Click(QStringLiteral("cmdSearchImportID"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.import_form().txtCrop5ID->text(), crop_id);
    if (!messages.isEmpty()) {
      QCOMPARE(site.FocusName(), QStringLiteral("txtCropCountryID"));
      // A failed search adds nothing to the CropCountry history.
      QCOMPARE(site.session().history(RecordKind::kCropCountry).count(), 0);
    } else {
      QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("7"));
      // A shown record's ID enters the history, here without the blanks that were typed.
      QCOMPARE(site.session().history(RecordKind::kCropCountry).KeyAt(1), QStringLiteral("7"));
    }
  }

  void ShowFillsTheRecordWithEveryPathogen() {
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 3, 2, QStringLiteral("France"));
    // A known changed-by stamp, so the formatting can be checked: date 20091231 and time 235959
    // read "Cy, 2009-12-31 23:59:59".
    site.main().Run(
        QStringLiteral("UPDATE CropCountry SET ChangedByUser = 'Cy', "
                       "ChangedByDate = 20091231, ChangedByTime = 235959"));
    // More pathogens than a list once held, attached in an order that is not the name order,
    // and one attachment whose pathogen is gone.
    QStringList names;
    // One transaction holds all the inserts below; nothing counts until the Commit.
    store::Transaction seeding(site.main());
    for (int i = 1; i <= 205; ++i) {
      // Names run backwards, with the number zero-padded to three digits: i = 1 gives "Pest 205",
      // i = 205 gives "Pest 001", so attachment order is the reverse of name order.
      const QString name = QStringLiteral("Pest %1").arg(206 - i, 3, 10, QChar(u'0'));
      site.PutPathogen(i, name);
      // Attachment i joins requirement 3 to pathogen i.
      site.PutAttachment(QStringLiteral("CropCountryPathogen"), i, 3, i);
      names << name;
    }
    // This attachment points at pathogen 999, which does not exist; the list still shows only the
    // 205 real names.
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 206, 3, 999);
    AddRequirement(site, 4, 1, QStringLiteral("Kenya"));
    // Record 4 gets pathogen 1, "Pest 205", alone.
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 207, 4, 1);
    QVERIFY(seeding.Commit());
    // Sorted because the tab lists pathogens by name, not in attachment order.
    names.sort();

    site.import_form().txtCropCountryID->setText(QStringLiteral("3"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Maize"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("2"));
    QCOMPARE(site.import_form().cmbCountry2->currentText(), QStringLiteral("France"));
    QCOMPARE(site.import_form().cmbNonGMO->currentText(), QStringLiteral("No"));
    QCOMPARE(site.import_form().cmbImportPermitReq->currentText(), QStringLiteral("Yes"));
    QCOMPARE(site.import_form().txtShippingRequirement->toPlainText(),
             QStringLiteral("Ship in paper bags"));
    QCOMPARE(site.import_form().txtChemicalTreatment->toPlainText(), QStringLiteral("Thiram"));
    QCOMPARE(site.import_form().txtImportAdded->text(), QStringLiteral("Bo, 2009-01-01 08:00:00"));
    QCOMPARE(site.import_form().txtImportChanged->text(),
             QStringLiteral("Cy, 2009-12-31 23:59:59"));
    // All 205 appear, sorted by name, in one list.
    QCOMPARE(site.Items(site.import_form().lstImportPathogens), names);
    QVERIFY(!site.import_form().picFlag1->isHidden());
    QVERIFY(!site.import_form().picFlag1->pixmap().isNull());
    // No flag file is left behind in the program folder.
    QVERIFY(!QFile::exists(QDir(site.session().folders().program).filePath("fr.gif")));

    // Prev ID brings back the first record with its own single pathogen.
    site.import_form().txtCropCountryID->setText(QStringLiteral("4"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    QCOMPARE(site.Items(site.import_form().lstImportPathogens), QStringList{"Pest 205"});
    // Prev ID steps back through the history from record 4 to record 3 and reloads all of its
    // pathogens.
    site.Click(QStringLiteral("cmdPrev8"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("3"));
    QCOMPARE(site.import_form().lstImportPathogens->count(), 205);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
  }

  void ShowWithoutAFlag_data() {
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("iso2");
    QTest::addColumn<QString>("message");
    // A code the archive lacks yields a message naming the lowercased file.
    QTest::newRow("code not in the archive") << true << "Atlantis"
                                             << "QQ"
                                             << "Flag could not be unzipped : qq.gif";
    // An empty code still builds a file name, just ".gif".
    QTest::newRow("no code") << true << "Lemuria"
                             << ""
                             << "Flag could not be unzipped : .gif";
    // Without the archive even a known country fails, on both records.
    QTest::newRow("no archive") << false << "Kenya"
                                << "KE"
                                << "Flag could not be unzipped : ke.gif";
  }
  void ShowWithoutAFlag() {
    QFETCH(bool, archive);
    QFETCH(QString, country);
    QFETCH(QString, iso2);
    QFETCH(QString, message);
    MainWindowSite site;
    AddCrops(site);
    if (!archive)
      QVERIFY(QFile::remove(QDir(site.session().folders().program).filePath("FLAG.ZIP")));
    // Kenya is not added here; this row relies on the store already holding it.
    if (country != u"Kenya") AddCountry(site, country, iso2);
    AddRequirement(site, 1, 2, QStringLiteral("France"));
    AddRequirement(site, 2, 2, country);
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    // France's flag shows silently when the archive is there; without it there is one message and
    // the flag is hidden.
    QCOMPARE(site.prompter().TakeTexts().size(), archive ? 0 : 1);
    QCOMPARE(site.import_form().picFlag1->isHidden(), !archive);

    site.import_form().txtCropCountryID->setText(QStringLiteral("2"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    QVERIFY(site.import_form().picFlag1->isHidden());
    // The record is shown all the same.
    QCOMPARE(site.import_form().cmbCountry2->currentText(), country);
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Maize"));
  }

  // A record whose country the store does not hold shows no flag, not the last one shown.
  void ShowOfAnUnknownCountryHidesTheFlag() {
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    AddRequirement(site, 2, 2, QStringLiteral("Nowhere"));
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    QVERIFY(!site.import_form().picFlag1->isHidden());
    site.import_form().txtCropCountryID->setText(QStringLiteral("2"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    // A country the store does not know raises no message, unlike a known country with no flag
    // file.
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QVERIFY(site.import_form().picFlag1->isHidden());
    QCOMPARE(site.import_form().cmbCountry2->currentText(), QStringLiteral("Nowhere"));
  }

  void EvidenceSheetAsksForTheShownPair() {
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    // The tab is looked up through the window's operations for the Import tab; a null cast fails
    // the test.
    auto* tab = dynamic_cast<tolvane::editing::ImportRequirementTab*>(
        site.window().OperationsOf(tolvane::shell::kImportTab));
    QVERIFY(tab);
    // The spy records each EvidenceSheetRequested emission with its arguments.
    QSignalSpy asked(tab, &tolvane::editing::ImportRequirementTab::EvidenceSheetRequested);
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    site.Click(QStringLiteral("cmdEvidenceSheet"));
    QCOMPARE(asked.count(), 1);
    // First argument: the crop text, trimmed. Second: the country.
    QCOMPARE(asked.at(0).at(0).toString(), site.import_form().cmbCrop->currentText().trimmed());
    QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("Kenya"));
  }

  void AddAndUpdateCheckTheFields_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("crop_id");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("non_gmo");
    QTest::addColumn<QString>("permit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString digits = QStringLiteral("Please fill out the Crop ID field with digits only");
    const QString gmo = QStringLiteral("Please fill out NonGMO field with Yes or No");
    const QString permit =
        QStringLiteral("Please fill out Import Permit required field with Yes or No");
    // The same rows run for both Add and Update, since both check the fields the same way.
    for (const char* button : {"cmdAdd8", "cmdUpdate8"}) {
      // Each row is named "<button> <case>" and takes the button as its first column; the caller
      // appends the rest.
      const auto row = [button](const char* name) -> QTestData& {
        return QTest::addRow("%s %s", button, name) << QString::fromLatin1(button);
      };
      row("no country") << "Maize"
                        << "2"
                        << ""
                        << "Yes"
                        << "No"
                        << "Please fill out the Country field"
                        << "cmbCountry2";
      // The country is checked before the crop: with both blank, the country message comes first.
      row("blank country, no crop") << ""
                                    << ""
                                    << "   "
                                    << ""
                                    << ""
                                    << "Please fill out the Country field"
                                    << "cmbCountry2";
      row("no crop") << "  "
                     << "2"
                     << "Kenya"
                     << "Yes"
                     << "No"
                     << "Please fill out the Crop Name field"
                     << "cmbCrop";
      row("no crop ID") << "Maize"
                        << " "
                        << "Kenya"
                        << "Yes"
                        << "No"
                        << "Please fill out the Crop ID field"
                        << "txtCrop5ID";
      row("crop ID 12abc") << "Maize"
                           << "12abc"
                           << "Kenya"
                           << "Yes"
                           << "No" << digits << "txtCrop5ID";
      row("crop ID -3") << "Maize"
                        << "-3"
                        << "Kenya"
                        << "Yes"
                        << "No" << digits << "txtCrop5ID";
      // The crop ID is checked before NonGMO: an empty NonGMO here still yields the digits
      // message.
      row("crop ID 1e3") << "Maize"
                         << "1e3"
                         << "Kenya"
                         << ""
                         << "" << digits << "txtCrop5ID";
      // NonGMO must be exactly "Yes" or "No": lower case and surrounding blanks are refused, not
      // trimmed.
      row("NonGMO yes") << "Maize"
                        << "2"
                        << "Kenya"
                        << "yes"
                        << "No" << gmo << "cmbNonGMO";
      row("NonGMO with a blank") << "Maize"
                                 << "2"
                                 << "Kenya"
                                 << " Yes"
                                 << "No" << gmo << "cmbNonGMO";
      row("NonGMO empty") << "Maize"
                          << "2"
                          << "Kenya"
                          << ""
                          << "" << gmo << "cmbNonGMO";
      // The permit field follows the same exact Yes/No rule.
      row("permit no") << "Maize"
                       << "2"
                       << "Kenya"
                       << "No"
                       << "no" << permit << "cmbImportPermitReq";
      row("permit Yes with a blank") << "Maize"
                                     << "2"
                                     << "Kenya"
                                     << "No"
                                     << "Yes " << permit << "cmbImportPermitReq";
      // Names are checked against the store only after every format check passes.
      row("unknown crop") << "Rice"
                          << "2"
                          << "Kenya"
                          << "Yes"
                          << "No"
                          << "The Crop Name 'Rice' does not exist"
                          << "cmbCrop";
      row("unknown country") << "Maize"
                             << "2"
                             << "Atlantis"
                             << "Yes"
                             << "No"
                             << "The Country 'Atlantis' does not exist"
                             << "cmbCountry2";
    }
  }
  void AddAndUpdateCheckTheFields() {
    QFETCH(QString, button);
    QFETCH(QString, crop);
    QFETCH(QString, crop_id);
    QFETCH(QString, country);
    QFETCH(QString, non_gmo);
    QFETCH(QString, permit);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MainWindowSite site;
    AddCrops(site);
    // Record 1 exists so that Update has a target; it must come through unchanged.
    AddRequirement(site, 1, 1, QStringLiteral("Mexico"));
    QVERIFY(site.Activate());
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    // A changed shipping text that must not reach the store when the check fails.
    site.import_form().txtShippingRequirement->setPlainText(QStringLiteral("changed"));
    Fill(site, crop, crop_id, country, non_gmo, permit);
    // Focus starts on the ID so the check can be seen moving it to the faulty field.
    site.import_form().txtCropCountryID->setFocus();
    site.Click(button);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    QCOMPARE(site.FocusName(), focus);
    QCOMPARE(site.Count(QStringLiteral("CropCountry")), 1);
    // Shipping and changed-by user are still as seeded, so nothing was written.
    QCOMPARE(
        site.Rows(QStringLiteral("SELECT ShippingRequirement, ChangedByUser FROM CropCountry")),
        QStringList{"Ship in paper bags|"});
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  // The crop named is what the record takes: the crop ID only has to look like one.
  void AddTakesTheCropByName_data() {
    QTest::addColumn<QString>("crop_id");
    // ID 1 belongs to Wheat, yet the record takes Maize because the name decides.
    QTest::newRow("another crop's ID") << "1";
    QTest::newRow("blanks around") << " 7 ";
    QTest::newRow("too large") << "99999999999";
  }
  void AddTakesTheCropByName() {
    QFETCH(QString, crop_id);
    MainWindowSite site;
    AddCrops(site);
    // Record 5 already exists, so the new record gets 6, one above the highest.
    AddRequirement(site, 5, 1, QStringLiteral("Kenya"));
    // 5000 characters, with blanks and line breaks around them that must be trimmed before
    // storing.
    const QString shipping = QStringLiteral("x").repeated(5000);
    site.import_form().txtShippingRequirement->setPlainText(QStringLiteral("  \n") + shipping +
                                                            QStringLiteral(" \n"));
    site.import_form().txtChemicalTreatment->setPlainText(QStringLiteral(" none "));
    // A stray list item, which a successful add must clear.
    site.import_form().lstImportPathogens->addItem(QStringLiteral("left over"));
    // " maize " is trimmed and "kenya" is matched regardless of case; the message echoes the crop
    // as typed but the country as the store spells it.
    Fill(site, QStringLiteral(" maize "), crop_id, QStringLiteral("kenya"), QStringLiteral("No"),
         QStringLiteral("Yes"));
    site.Click(QStringLiteral("cmdAdd8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record for Crop 'maize' and Country 'Kenya' "
                         "succesfully added!"});
    QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("6"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("2"));
    QCOMPARE(site.import_form().cmbCountry2->currentText(), QStringLiteral("Kenya"));
    QCOMPARE(site.import_form().txtImportAdded->text(), kAnnStamp);
    QCOMPARE(site.import_form().txtImportChanged->text(), QString());
    QCOMPARE(site.import_form().lstImportPathogens->count(), 0);
    QCOMPARE(site.session().history(RecordKind::kCropCountry).KeyAt(1), QStringLiteral("6"));
    // "ShippingRequirement = ?" yields 1 only if the stored text equals the trimmed 5000 x's.
    QCOMPARE(
        site.Rows(QStringLiteral("SELECT CropID, Country, ImportPermitRequired, "
                                 "ImportPermitExpiration, ChemicalTreatment, NonGMO, AddedByUser, "
                                 "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                                 "ChangedByTime, length(CropCountryGUID), ShippingRequirement = ? "
                                 "FROM CropCountry WHERE CropCountryID = 6"),
                  {shipping}),
        QStringList{"2|Kenya|Yes||none|No|Ann|20100210|93005||0|0|35|1"});
    // An add writes no Change row and no ReplacedGUID row.
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  void AddRefusesASecondRecordForThePair_data() {
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("country");
    QTest::newRow("same case") << "Maize"
                               << "Kenya";
    // The duplicate check ignores case on both crop and country; the message shows the crop as
    // typed and the country as stored.
    QTest::newRow("other case") << "MAIZE"
                                << "kENYA";
  }
  void AddRefusesASecondRecordForThePair() {
    QFETCH(QString, crop);
    QFETCH(QString, country);
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    Fill(site, crop, QStringLiteral("2"), country);
    site.Click(QStringLiteral("cmdAdd8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{QStringLiteral("The Import requirements record for Crop '") + crop +
                         "' and Country 'Kenya' already exists, you can't add it again"});
    QCOMPARE(site.Count(QStringLiteral("CropCountry")), 1);
    // A refused add leaves the ID field empty.
    QCOMPARE(site.import_form().txtCropCountryID->text(), QString());
  }

  void AddNumbersTheFirstRecordOne() {
    MainWindowSite site;
    AddCrops(site);
    // The country is not added by this test; the store must already know it, and its accented
    // letter and apostrophe must come back intact.
    Fill(site, QStringLiteral("Wheat"), QStringLiteral("1"), QStringLiteral("Côte d'Ivoire"));
    site.Click(QStringLiteral("cmdAdd8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record for Crop 'Wheat' and Country "
                         "'Côte d'Ivoire' succesfully added!"});
    // With no records, the first one is numbered 1.
    QCOMPARE(site.Rows(QStringLiteral("SELECT CropCountryID, Country FROM CropCountry")),
             QStringList{"1|Côte d'Ivoire"});
  }

  void UpdateWritesOneChangePerChangedColumn() {
    MainWindowSite site;
    AddCrops(site);
    const QString guid = store::NewRecordGuid();
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"), guid);
    AddRequirement(site, 2, 1, QStringLiteral("Kenya"));
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    // Onto a pair that already has a record: the update does not test it.
    const QString shipping = QStringLiteral("s").repeated(300);
    site.import_form().cmbCrop->setEditText(QStringLiteral("wheat"));
    // Crop ID 2 is ignored in favour of the name: the record gets Wheat's 1 and the field is
    // corrected to 1.
    site.import_form().txtCrop5ID->setText(QStringLiteral("2"));
    site.import_form().cmbImportPermitReq->setEditText(QStringLiteral("No"));
    site.import_form().txtShippingRequirement->setPlainText(QStringLiteral(" ") + shipping +
                                                            QStringLiteral(" "));
    // Same country in other case, so no Change row is written for it.
    site.import_form().cmbCountry2->setEditText(QStringLiteral("KENYA"));  // the same country
    site.Click(QStringLiteral("cmdUpdate8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record for Crop 'Wheat' and Country 'Kenya' "
                         "succesfully updated!"});
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Wheat"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("1"));
    QCOMPARE(site.import_form().txtImportChanged->text(), kAnnStamp);
    // Suffix common to every Change row: the record's GUID, record ID 1, and Ann's date and time.
    const QString common = QStringLiteral("|") + guid + QStringLiteral("|1|Ann|20100210|93005");
    QCOMPARE(
        site.Rows(QStringLiteral("SELECT ChangeID, Table_, Field, From_, To_, ChangeOfGUID, "
                                 "ChangeOfID, ChangeUser, ChangeDate, ChangeTime "
                                 "FROM Change ORDER BY ChangeID")),
        (QStringList{"1|CropCountry|CropID|2|1" + common,
                     "2|CropCountry|ImportPermitRequired|Yes|No" + common,
                     "3|CropCountry|ShippingRequirement|Ship in paper bags|" + shipping + common}));
    QCOMPARE(site.Rows(QStringLiteral("SELECT CropID, Country, ImportPermitRequired, "
                                      "ShippingRequirement = ?, ChangedByUser, ChangedByDate, "
                                      "ChangedByTime FROM CropCountry WHERE CropCountryID = 1"),
                       {shipping}),
             QStringList{"1|Kenya|No|1|Ann|20100210|93005"});
    // Both records now name crop 1.
    QCOMPARE(site.Count(QStringLiteral("CropCountry"), QStringLiteral("CropID = 1")), 2);

    // Nothing differs now: nothing is written and nothing is said.
    site.Click(QStringLiteral("cmdUpdate8"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.Count(QStringLiteral("Change")), 3);
  }

  void UpdateOfAnIdThatNamesNoRecordFails_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updated");
    // Each failing case shows its own error followed by the generic update failure.
    const auto failure = [](const QString& error) { return QStringList{error, kUpdateFailure}; };
    QTest::newRow("empty") << "" << failure("No Import ID is given") << false;
    QTest::newRow("12abc") << "12abc" << failure("The Import ID '12abc' names no record") << false;
    QTest::newRow("-3") << "-3" << failure("The Import ID '-3' names no record") << false;
    // "1e3" is refused as an ID, so record 1000 is never touched.
    QTest::newRow("1e3") << "1e3" << failure("The Import ID '1e3' names no record") << false;
    QTest::newRow("too large") << "99999999999"
                               << failure("The Import ID '99999999999' names no record") << false;
    // A well-formed ID without a record is reported as gone.
    QTest::newRow("missing") << "8" << failure("The CropCountry record no longer exists") << false;
    // " 7 " is trimmed and record 7 is updated: crop 1→2, NonGMO No→Yes and permit Yes→No give
    // three Change rows.
    QTest::newRow("blanks around")
        << " 7 "
        << QStringList{"The Import requirements record for Crop 'Maize' and Country 'Kenya' "
                       "succesfully updated!"}
        << true;
  }
  void UpdateOfAnIdThatNamesNoRecordFails() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(bool, updated);
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 7, 1, QStringLiteral("Kenya"));
    AddRequirement(site, 1000, 1, QStringLiteral("Kenya"));
    site.import_form().txtCropCountryID->setText(id);
    Fill(site, QStringLiteral("Maize"), QStringLiteral("2"), QStringLiteral("Kenya"));
    // Shipping and treatment are set equal to the seeded values so that only three columns differ.
    site.import_form().txtShippingRequirement->setPlainText(QStringLiteral("Ship in paper bags"));
    site.import_form().txtChemicalTreatment->setPlainText(QStringLiteral("Thiram"));
    site.Click(QStringLiteral("cmdUpdate8"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.Count(QStringLiteral("Change")), updated ? 3 : 0);
    QCOMPARE(site.Count(QStringLiteral("CropCountry"), QStringLiteral("CropID = 2")),
             updated ? 1 : 0);
    QCOMPARE(site.Count(QStringLiteral("CropCountry"), QStringLiteral("ChangedByUser = 'Ann'")),
             updated ? 1 : 0);
  }

  // Another path deleted the record shown: update and delete end on their failure path or
  // refusal, and leave no audit row behind.
  void UpdateAndDeleteOfARecordDeletedMeanwhile() {
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    site.import_form().txtCropCountryID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    // The row vanishes behind the tab's back after it was shown.
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM CropCountry")));
    // A change so that Update has something to write.
    site.import_form().txtChemicalTreatment->setPlainText(QStringLiteral("none"));
    site.Click(QStringLiteral("cmdUpdate8"));
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"The CropCountry record no longer exists", kUpdateFailure}));
    site.Click(QStringLiteral("cmdDelete8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record with ID 1 doesn't exist, you can't "
                         "delete it"});
    // Neither the failed update nor the refused delete leaves an audit row.
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  void DeleteChecksTheId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    const auto missing = [](const char* id) {
      return QStringLiteral(
                 "The Import requirements record with ID %1 doesn't exist, you can't "
                 "delete it")
          .arg(QString::fromLatin1(id));
    };
    // Blanks alone count as an empty ID and get their own message.
    QTest::newRow("empty") << " "
                           << "Please fill out the Import ID field";
    // Every other bad or unknown ID is quoted exactly as typed.
    QTest::newRow("12abc") << "12abc" << missing("12abc");
    QTest::newRow("-3") << "-3" << missing("-3");
    QTest::newRow("1e3") << "1e3" << missing("1e3");
    QTest::newRow("too large") << "99999999999" << missing("99999999999");
    QTest::newRow("missing") << "8" << missing("8");
  }
  void DeleteChecksTheId() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 7, 2, QStringLiteral("Kenya"));
    AddRequirement(site, 1000, 2, QStringLiteral("France"));
    QVERIFY(site.Activate());
    site.import_form().txtCrop5ID->setFocus();
    site.import_form().txtCropCountryID->setText(id);
    site.Click(QStringLiteral("cmdDelete8"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    // Focus moves to the ID field only for the empty case.
    if (id.trimmed().isEmpty()) QCOMPARE(site.FocusName(), QStringLiteral("txtCropCountryID"));
    // Both records survive every case.
    QCOMPARE(site.Count(QStringLiteral("CropCountry")), 2);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  void DeleteIsRefusedWhilePathogensHangOnIt() {
    MainWindowSite site;
    AddCrops(site);
    const QString guid = store::NewRecordGuid();
    AddRequirement(site, 7, 2, QStringLiteral("Kenya"), guid);
    AddRequirement(site, 8, 1, QStringLiteral("Kenya"));
    site.PutPathogen(1, QStringLiteral("Maize streak virus"));
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 1, 7, 1);
    // Showing 8 and then 7 puts both IDs in the history, so the deletion below can be seen
    // removing 7 from it.
    site.import_form().txtCropCountryID->setText(QStringLiteral("8"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    site.import_form().txtCropCountryID->setText(QStringLiteral("7"));
    site.Click(QStringLiteral("cmdSearchImportID"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});

    site.Click(QStringLiteral("cmdDelete8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record with ID 7 had Pathogens assigned which "
                         "must be removed first, before you can delete it"});
    QCOMPARE(site.Count(QStringLiteral("CropCountry")), 2);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    // The refused record's pathogen list still shows its one pathogen.
    QCOMPARE(site.import_form().lstImportPathogens->count(), 1);

    // Removes the attachment directly so the next delete is allowed.
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM CropCountryPathogen")));
    // Blanks around the ID are trimmed before deleting.
    site.import_form().txtCropCountryID->setText(QStringLiteral(" 7 "));
    site.Click(QStringLiteral("cmdDelete8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Import requirements record for Crop 'Maize' and Country 'Kenya' "
                         "successfully deleted!"});
    QCOMPARE(site.Rows(QStringLiteral("SELECT CropCountryID FROM CropCountry")), QStringList{"8"});
    // The ReplacedGUID row holds the deleted record's GUID twice, the table name and Ann's stamp.
    QCOMPARE(site.Rows(QStringLiteral("SELECT * FROM ReplacedGUID")),
             QStringList{guid + "|" + guid + "|CropCountry|Ann|20100210|93005"});
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    // The tab is cleared but for the crop, ready for the crop's next country.
    QCOMPARE(site.import_form().txtCropCountryID->text(), QString());
    QCOMPARE(site.import_form().cmbCountry2->currentText(), QString());
    QCOMPARE(site.import_form().cmbNonGMO->currentText(), QString());
    QCOMPARE(site.import_form().txtShippingRequirement->toPlainText(), QString());
    QCOMPARE(site.import_form().txtImportAdded->text(), QString());
    QCOMPARE(site.import_form().lstImportPathogens->count(), 0);
    QVERIFY(site.import_form().picFlag1->isHidden());
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Maize"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("2"));
    // The deleted ID left the history.
    const auto& history = site.session().history(RecordKind::kCropCountry);
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.KeyAt(1), QStringLiteral("8"));
  }

  // The tab follows the pair: the crop alone shows the crop; adding the country shows the
  // pair's record, or empties ID, stamps and pathogens while keeping what was typed.
  void ChoosingCropAndCountryFollowsThePair() {
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 4, 2, QStringLiteral("Kenya"));
    site.PutPathogen(1, QStringLiteral("Maize streak virus"));
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 1, 4, 1);

    // Choosing the crop alone fills the crop ID and leaves the record ID empty.
    site.Choose(site.import_form().cmbCrop, QStringLiteral("Maize"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("2"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QString());

    // With the pair complete, its record 4 is shown together with its pathogen and flag.
    site.Choose(site.import_form().cmbCountry2, QStringLiteral("Kenya"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("4"));
    QCOMPARE(site.import_form().txtShippingRequirement->toPlainText(),
             QStringLiteral("Ship in paper bags"));
    QCOMPARE(site.Items(site.import_form().lstImportPathogens), QStringList{"Maize streak virus"});
    QVERIFY(!site.import_form().picFlag1->isHidden());

    // France has no Maize record: ID, stamps and pathogens are emptied, while the typed fields
    // remain and France's flag is shown.
    site.Choose(site.import_form().cmbCountry2, QStringLiteral("France"));
    QCOMPARE(site.import_form().cmbCountry2->currentText(), QStringLiteral("France"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QString());
    QCOMPARE(site.import_form().txtImportAdded->text(), QString());
    QCOMPARE(site.import_form().lstImportPathogens->count(), 0);
    QCOMPARE(site.import_form().txtShippingRequirement->toPlainText(),
             QStringLiteral("Ship in paper bags"));
    QCOMPARE(site.import_form().cmbNonGMO->currentText(), QStringLiteral("No"));
    QVERIFY(!site.import_form().picFlag1->isHidden());

    // What stayed can be added for the new pair at once.
    site.Click(QStringLiteral("cmdAdd8"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Import requirements record for Crop 'Maize' and Country 'France' "
                         "succesfully added!"});

    site.Choose(site.import_form().cmbCrop, QStringLiteral("Wheat"));
    QCOMPARE(site.import_form().txtCrop5ID->text(), QStringLiteral("1"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QString());
    // What stayed is a new record of Wheat and France now: the next pair asks before it goes.
    QCOMPARE(site.window().TabCaption(tolvane::shell::kImportTab), QStringLiteral("Import Req *"));
    site.import_form().txtCrop5ID->setText(QStringLiteral("2"));
    // Queues a Discard answer for the save question the next search will ask.
    site.prompter().ChooseSave({tolvane::store::Prompter::SaveChoice::kDiscard});
    site.Click(QStringLiteral("cmdSearchCrop5ID"));
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Maize"));
    QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("5"));
    // The question is recorded with its text as the prompter received it.
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"? The changes on the Import Req tab are not saved.\r\nSave them before "
                         "going on?"});
  }

  void ShowImportCropChecksTheCropId_data() {
    QTest::addColumn<QString>("crop_id");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Please fill out the ID field";
    QTest::newRow("12abc") << "12abc"
                           << "Please fill out the ID field with digits only";
    QTest::newRow("-3") << "-3"
                        << "Please fill out the ID field with digits only";
    QTest::newRow("1e3") << "1e3"
                         << "Please fill out the ID field with digits only";
    QTest::newRow("too large") << "99999999999"
                               << "Could not find the Crop ID 99999999999";
    // Blanks are trimmed before the lookup, so the message shows 42.
    QTest::newRow("missing") << " 42 "
                             << "Could not find the Crop ID 42";
  }
  void ShowImportCropChecksTheCropId() {
    QFETCH(QString, crop_id);
    QFETCH(QString, message);
    MainWindowSite site;
    AddCrops(site);
    QVERIFY(site.Activate());
    site.import_form().cmbCrop->setEditText(QStringLiteral("Wheat"));
    site.import_form().txtCrop5ID->setText(crop_id);
    site.import_form().txtCropCountryID->setFocus();
    site.Click(QStringLiteral("cmdSearchCrop5ID"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    QCOMPARE(site.FocusName(), QStringLiteral("txtCrop5ID"));
    // A failed crop-ID search leaves the crop name as it was.
    QCOMPARE(site.import_form().cmbCrop->currentText(), QStringLiteral("Wheat"));
  }

  void FindImportCrop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("crop_id");
    // The trimmed text is found case-insensitively anywhere in a name: "AIZ" gives Maize, ID 2.
    QTest::newRow("part of a name") << " AIZ " << QStringList{} << "2";
    QTest::newRow("empty") << " " << QStringList{"Please fill out the Crop name field"} << "";
    QTest::newRow("no such crop") << "rice" << QStringList{"Could not find the crop string 'rice'"}
                                  << "";
    // '%' and '_' match only themselves, not any text.
    QTest::newRow("wildcards match themselves")
        << "%" << QStringList{"Could not find the crop string '%'"} << "";
    QTest::newRow("underscore") << "M_ize" << QStringList{"Could not find the crop string 'M_ize'"}
                                << "";
    // An apostrophe in the search is matched literally and finds "Job's tears".
    QTest::newRow("apostrophe") << "b's" << QStringList{} << "3";
  }
  void FindImportCrop() {
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    QFETCH(QString, crop_id);
    MainWindowSite site;
    // Put before AddCrops so that Refill includes crop 3 in the lists.
    site.PutCrop(3, QStringLiteral("Job's tears"));
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    QVERIFY(site.Activate());
    // With Kenya already set, finding Maize completes the pair and shows its record 1.
    site.import_form().cmbCountry2->setEditText(QStringLiteral("Kenya"));
    site.import_form().cmbCrop->setEditText(text);
    site.Click(QStringLiteral("cmdSearchCrop5"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.import_form().txtCrop5ID->text(), crop_id);
    if (crop_id == u"2") QCOMPARE(site.import_form().txtCropCountryID->text(), QStringLiteral("1"));
    if (text.trimmed().isEmpty()) QCOMPARE(site.FocusName(), QStringLiteral("cmbCrop"));
  }

  void FindImportCountry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("country");  // cmbCountry2 afterwards
    QTest::addColumn<QString>("id");       // txtCropCountryID afterwards
    // "ENY" finds Kenya, and with Maize set the pair's record 1 is shown.
    QTest::newRow("part of a name") << "ENY" << QStringList{} << "Kenya"
                                    << "1";
    // On an empty search the text and ID stay as they were; only a message appears.
    QTest::newRow("empty") << "  " << QStringList{"Please fill out the Country name field"} << "  "
                           << "9";
    // An unmatched country, even '%', leaves text and ID as they were without any message.
    QTest::newRow("no such country") << "zzz" << QStringList{} << "zzz"
                                     << "9";
    QTest::newRow("wildcard") << "%" << QStringList{} << "%"
                              << "9";
    // The apostrophe is matched literally; the pair Maize–Côte d'Ivoire has no record, so the ID
    // is emptied.
    QTest::newRow("apostrophe") << "d'iv" << QStringList{} << "Côte d'Ivoire"
                                << "";
  }
  void FindImportCountry() {
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    QFETCH(QString, country);
    QFETCH(QString, id);
    MainWindowSite site;
    AddCrops(site);
    AddRequirement(site, 1, 2, QStringLiteral("Kenya"));
    QVERIFY(site.Activate());
    site.import_form().cmbCrop->setEditText(QStringLiteral("Maize"));
    // A stale ID that a successful find replaces or empties and a failing one leaves alone.
    site.import_form().txtCropCountryID->setText(QStringLiteral("9"));
    site.import_form().cmbCountry2->setEditText(text);
    site.Click(QStringLiteral("cmdSearchCountry2"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.import_form().cmbCountry2->currentText(), country);
    QCOMPARE(site.import_form().txtCropCountryID->text(), id);
    if (!messages.isEmpty()) QCOMPARE(site.FocusName(), QStringLiteral("cmbCountry2"));
  }
};

QTEST_MAIN(TestImportRequirementTab)
#include "tst_import_requirement_tab.moc"
