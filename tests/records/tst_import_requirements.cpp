/*
 * Exercises the import-requirement records (CropCountry rows and their CropCountryPathogen links)
 * and the crop lookups, with a fresh TestSite for each test. The helpers write rows straight
 * through store::InsertRecord with fixed old stamps by Bo, so anything stamped by Ann must have
 * come from an AuditTrail built on the site clock. Reads are checked for three outcomes that
 * records::Lookup keeps apart: found, not found, and failed, where a failure leaves its error text
 * on the main connection. Writes are checked through the table rows they leave, the Change log and
 * ReplacedGUID.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "records/crops.h"
#include "records/import_requirements.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

using tolvane::test::TestSite;
namespace records = tolvane::records;
namespace store = tolvane::store;

namespace {

// A row stamped long ago by Bo; `values` are the columns before the stamps.
void Put(TestSite& site, const QString& table, QVariantList values) {
  // The stamps follow the given columns in this order: added user, date and time, then changed
  // user, date and time. The changed stamps stay empty and zero, and time 80000 reads back as
  // 08:00:00.
  values << QStringLiteral("Bo") << 20090101 << 80000 << QStringLiteral("") << 0 << 0;
  // QVERIFY2 returns from Put alone, so a failed insert is recorded as a failure but the calling
  // test goes on running.
  QVERIFY2(store::InsertRecord(site.main(), *store::FindTable(table), values),
           qPrintable(site.main().ErrorText()));
}

void PutCrop(TestSite& site, int id, const QString& name) {
  Put(site, QStringLiteral("Crop"),
      {id, store::NewRecordGuid(), name, QString(), QString(), QString(), QString(), QString()});
}

// Columns are ID, GUID, crop ID, country, import permit required, permit expiration, shipping
// requirement, chemical treatment and non-GMO. Tests here use crop IDs that have no Crop row, such
// as crop 5 in deleteGuardsItsPathogens.
void PutRequirement(TestSite& site, int id, int crop_id, const QString& country,
                    const QString& guid = store::NewRecordGuid()) {
  Put(site, QStringLiteral("CropCountry"),
      {id, guid, crop_id, country, QStringLiteral("Yes"), QStringLiteral(""),
       QStringLiteral("Ship in paper bags"), QStringLiteral("Thiram"), QStringLiteral("No")});
}

void PutPathogen(TestSite& site, int id, const QString& name) {
  Put(site, QStringLiteral("Pathogen"),
      {id, store::NewRecordGuid(), name, QStringLiteral("Fungus"), QString()});
}

// Links a requirement to a pathogen by ID. The pathogen ID may name no Pathogen row, as
// readsOneRecordWithItsPathogens does with 999.
void Attach(TestSite& site, int id, int requirement_id, int pathogen_id) {
  Put(site, QStringLiteral("CropCountryPathogen"),
      {id, store::NewRecordGuid(), requirement_id, pathogen_id});
}

// Returns each result row as its values joined with '|', so a NULL shows as an empty field. A
// failed query yields a one-item list holding the error text, which then fails the comparison.
QStringList Rows(TestSite& site, const QString& sql) {
  QSqlQuery query(site.main().Database());
  if (!query.exec(sql)) return {query.lastError().text()};
  QStringList rows;
  while (query.next()) {
    QStringList row;
    for (int i = 0; i < query.record().count(); ++i) row << query.value(i).toString();
    rows << row.join(u'|');
  }
  return rows;
}

// Every write in these tests is made as Ann at the site clock's time, which the expected rows show
// as date 20100210 and time 93005.
store::AuditTrail Audit(TestSite& site) {
  return store::AuditTrail(site.main(), site.clock(), QStringLiteral("Ann"));
}

// Field order is crop ID, country, import permit required, shipping requirement, chemical
// treatment, non-GMO. The padded shipping requirement is stored trimmed, so it equals
// PutRequirement's text and Update does not count it as a change.
records::ImportRequirementValues Values(int crop_id, const QString& country) {
  return {crop_id,
          country,
          QStringLiteral("No"),
          QStringLiteral(" Ship in paper bags "),
          QStringLiteral("Thiram"),
          QStringLiteral("Yes")};
}

}  // namespace

class TstImportRequirements : public QObject {
  Q_OBJECT

 private slots:
  void numbering_data();
  void numbering();
  void cropLookups_data();
  void cropLookups();
  void findByCropAndCountry();
  void readsOneRecordWithItsPathogens();
  void failedReadIsNoMissingRecord_data();
  void failedReadIsNoMissingRecord();
  void addRefusesASecondRecordForThePair();
  void updateWritesChangedColumns();
  void deleteGuardsItsPathogens_data();
  void deleteGuardsItsPathogens();
};

// NextId is the largest stored ID plus one, not one past the row count: IDs 7 and 3 give 8, and an
// empty table gives 1.
void TstImportRequirements::numbering_data() {
  QTest::addColumn<QList<int>>("ids");
  QTest::addColumn<int>("next");
  QTest::newRow("empty table") << QList<int>{} << 1;
  QTest::newRow("largest plus one") << QList<int>{7, 3} << 8;
}

void TstImportRequirements::numbering() {
  QFETCH(QList<int>, ids);
  QFETCH(int, next);
  TestSite site;
  PutCrop(site, 1, QStringLiteral("Maize"));
  // All of these rows are for Uganda, so adding the Kenya pair below never clashes with them.
  for (int id : ids) PutRequirement(site, id, 1, QStringLiteral("Uganda"));
  records::ImportRequirements requirements(site.main());
  QCOMPARE(requirements.NextId(), std::optional<qint32>(next));
  store::AuditTrail audit = Audit(site);
  // Add takes the ID that NextId offered, so NextId afterwards moves on by one.
  const records::ImportRequirementAddition added = requirements.Add(audit, Values(1, "Kenya"));
  QCOMPARE(added.status, records::ImportRequirementAddition::Status::kAdded);
  QCOMPARE(added.id, next);
  QCOMPARE(requirements.NextId(), std::optional<qint32>(next + 1));
}

// FindByName matches the whole name, ignores letter case and treats % as a plain character.
// FindIdByPartOfName matches a substring the same way, and when several crops match it returns the
// first by name: 'a' occurs in all four names and Barley (4) comes first.
void TstImportRequirements::cropLookups_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("id");  // 0: not found
  QTest::newRow("name") << "name"
                        << "Maize" << 2;
  QTest::newRow("name in other case") << "name"
                                      << "mAIZE" << 2;
  QTest::newRow("name with apostrophe") << "name"
                                        << "job's tears" << 3;
  QTest::newRow("name is no pattern") << "name"
                                      << "Mai%" << 0;
  QTest::newRow("part, first by name") << "part"
                                       << "a" << 4;
  QTest::newRow("part") << "part"
                        << "AIZ" << 2;
  QTest::newRow("part, wildcard taken literally") << "part"
                                                  << "%" << 0;
  QTest::newRow("part, no such crop") << "part"
                                      << "rice" << 0;
}

void TstImportRequirements::cropLookups() {
  QFETCH(QString, how);
  QFETCH(QString, text);
  QFETCH(int, id);
  TestSite site;
  // Added out of name order, so that store order and name order differ.
  PutCrop(site, 1, QStringLiteral("Wheat"));
  PutCrop(site, 2, QStringLiteral("Maize"));
  PutCrop(site, 3, QStringLiteral("Job's tears"));
  PutCrop(site, 4, QStringLiteral("Barley"));
  // found() is false for a plain miss without failed() being set, so the QVERIFY below holds for
  // the rows that expect 0 too.
  const records::Lookup<qint32> found = how == u"name"
                                            ? records::Crops(site.main()).FindByName(text)
                                            : records::Crops(site.main()).FindIdByPartOfName(text);
  QVERIFY(!found.failed());
  QCOMPARE(found.found() ? *found : 0, id);
  if (id == 0) return;
  // The found ID must lead back to a name containing the search text, which ties the ID lookup to
  // the name lookups.
  const records::Lookup<QString> name = records::Crops(site.main()).FindNameById(id);
  QVERIFY(name.found());
  QVERIFY(name->contains(text.trimmed(), Qt::CaseInsensitive));
}

void TstImportRequirements::findByCropAndCountry() {
  TestSite site;
  // Rows 5 and 3 share crop 2 and differ only in the country's letter case. The pair lookup trims
  // and ignores case, and the test expects 3, the smaller ID, even though 5 was stored first.
  PutRequirement(site, 5, 2, QStringLiteral("Kenya"));
  PutRequirement(site, 3, 2, QStringLiteral("KENYA"));
  PutRequirement(site, 4, 1, QStringLiteral("Kenya"));
  records::ImportRequirements requirements(site.main());
  const records::Lookup<qint32> pair = requirements.IdOfPair(2, QStringLiteral(" kenya "));
  QVERIFY(pair.found());
  QCOMPARE(*pair, 3);
  // A pair with no record is a clean miss, not a failure.
  const records::Lookup<qint32> none = requirements.IdOfPair(2, QStringLiteral("Uganda"));
  QVERIFY(!none.failed());
  QVERIFY(!none.found());
}

void TstImportRequirements::readsOneRecordWithItsPathogens() {
  TestSite site;
  const QString guid = store::NewRecordGuid();
  // Requirement 7 gets a known GUID to compare against. Requirement 8 and its link show that other
  // records' links are not picked up.
  PutRequirement(site, 7, 2, QStringLiteral("Kenya"), guid);
  PutRequirement(site, 8, 2, QStringLiteral("Uganda"));
  PutPathogen(site, 1, QStringLiteral("Maize streak virus"));
  PutPathogen(site, 2, QStringLiteral("Fusarium"));
  PutPathogen(site, 3, QStringLiteral("Bipolaris"));
  Attach(site, 1, 7, 1);
  Attach(site, 2, 7, 2);
  Attach(site, 3, 7, 999);  // its pathogen is gone
  Attach(site, 4, 8, 3);
  records::ImportRequirements requirements(site.main());
  const records::Lookup<records::ImportRequirement> record = requirements.Find(7);
  QVERIFY(record.found());
  QCOMPARE(record->id, 7);
  QCOMPARE(record->guid, guid);
  QCOMPARE(record->crop_id, 2);
  QCOMPARE((QStringList{record->country, record->import_permit_required,
                        record->shipping_requirement, record->chemical_treatment, record->non_gmo}),
           (QStringList{"Kenya", "Yes", "Ship in paper bags", "Thiram", "No"}));
  // Bo's stamps from Put come back as date 20090101 and time 80000, rendered as 2009-01-01
  // 08:00:00.
  QCOMPARE(store::MakeStampText(record->stamps.added_user, record->stamps.added_date,
                                record->stamps.added_time),
           QStringLiteral("Bo, 2009-01-01 08:00:00"));
  QCOMPARE(record->stamps.changed_user, QString());
  // Names come sorted by name, and the link to pathogen 999 is dropped. Bipolaris, which is linked
  // only to requirement 8, does not appear.
  QCOMPARE(requirements.PathogenNames(7),
           std::optional<QStringList>({"Fusarium", "Maize streak virus"}));
  // A requirement with no links, or with no record at all, gives an empty list rather than
  // nullopt. Nullopt is kept for a failed read, as failedReadIsNoMissingRecord checks.
  QCOMPARE(requirements.PathogenNames(9), std::optional<QStringList>(QStringList()));
  const records::Lookup<records::ImportRequirement> missing = requirements.Find(9);
  QVERIFY(!missing.failed());
  QVERIFY(!missing.found());
}

void TstImportRequirements::failedReadIsNoMissingRecord_data() {
  QTest::addColumn<QString>("table");  // renamed away before the read
  QTest::addColumn<QString>("read");
  QTest::newRow("by ID") << "CropCountry"
                         << "id";
  QTest::newRow("pair") << "CropCountry"
                        << "pair";
  QTest::newRow("pathogens") << "CropCountryPathogen"
                             << "pathogens";
  QTest::newRow("numbering") << "CropCountry"
                             << "numbering";
  QTest::newRow("crop by name") << "Crop"
                                << "crop name";
  QTest::newRow("crop by ID") << "Crop"
                              << "crop id";
  QTest::newRow("crop by part") << "Crop"
                                << "crop part";
}

void TstImportRequirements::failedReadIsNoMissingRecord() {
  QFETCH(QString, table);
  QFETCH(QString, read);
  TestSite site;
  PutCrop(site, 1, QStringLiteral("Maize"));
  PutRequirement(site, 1, 1, QStringLiteral("Kenya"));
  // Renaming the table away makes every read against it fail with "no such table". Each reader
  // must report this as a failure, not as not-found, an empty list or nullopt-free success.
  QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE %1 RENAME TO Elsewhere").arg(table)));
  records::ImportRequirements requirements(site.main());
  bool failed = false;
  if (read == u"id") failed = requirements.Find(1).failed();
  if (read == u"pair") failed = requirements.IdOfPair(1, QStringLiteral("Kenya")).failed();
  if (read == u"pathogens") failed = !requirements.PathogenNames(1);
  if (read == u"numbering") failed = !requirements.NextId();
  if (read == u"crop name") failed = records::Crops(site.main()).FindByName("Maize").failed();
  if (read == u"crop id") failed = records::Crops(site.main()).FindNameById(1).failed();
  if (read == u"crop part") failed = records::Crops(site.main()).FindIdByPartOfName("ai").failed();
  QVERIFY(failed);
  // Exactly one error is left on the connection: the no-such-table text followed by a newline.
  QCOMPARE(site.main().ErrorText(), site.NoSuchTable(table) + u'\n');
}

void TstImportRequirements::addRefusesASecondRecordForThePair() {
  TestSite site;
  PutRequirement(site, 1, 2, QStringLiteral("Kenya"));
  records::ImportRequirements requirements(site.main());
  store::AuditTrail audit = Audit(site);
  // The country is compared ignoring case, so KENYA for crop 2 clashes with the stored Kenya and
  // nothing is written.
  QCOMPARE(requirements.Add(audit, Values(2, "KENYA")).status,
           records::ImportRequirementAddition::Status::kExists);
  QCOMPARE(site.Count(QStringLiteral("CropCountry")), 1);

  // Crop 1 with Kenya is a new pair, and it gets ID 2, one past the stored 1.
  const records::ImportRequirementAddition added = requirements.Add(audit, Values(1, "Kenya"));
  QCOMPARE(added.status, records::ImportRequirementAddition::Status::kAdded);
  // The expiration is empty and the shipping requirement is stored trimmed. The added stamps are
  // Ann's, while the changed stamps stay empty and zero.
  QCOMPARE(Rows(site, QStringLiteral("SELECT CropCountryID, CropID, Country, "
                                     "ImportPermitRequired, ImportPermitExpiration, "
                                     "ShippingRequirement, ChemicalTreatment, NonGMO, AddedByUser, "
                                     "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, "
                                     "ChangedByTime FROM CropCountry WHERE CropCountryID = 2")),
           QStringList{"2|1|Kenya|No||Ship in paper bags|Thiram|Yes|Ann|20100210|93005||0|0"});
  // Adding a record writes nothing to the Change log.
  QCOMPARE(site.Count(QStringLiteral("Change")), 0);
}

void TstImportRequirements::updateWritesChangedColumns() {
  TestSite site;
  const QString guid = store::NewRecordGuid();
  PutRequirement(site, 1, 2, QStringLiteral("Kenya"), guid);
  records::ImportRequirements requirements(site.main());
  store::AuditTrail audit = Audit(site);
  records::ImportRequirementValues values = Values(1, "Kenya");
  // Matching the stored non-GMO "No" leaves exactly two differences: crop 2 to 1, and import
  // permit Yes to No. The padded shipping text trims to the stored value and counts as unchanged.
  values.non_gmo = QStringLiteral("No");
  const store::UpdateOutcome updated = requirements.Update(audit, 1, values);
  QVERIFY(updated.ok);
  QCOMPARE(updated.changed, (QStringList{"CropID", "ImportPermitRequired"}));
  // Each Change row ends with the record's GUID, its ID 1, and Ann's user, date and time.
  const QString common = QStringLiteral("|") + guid + QStringLiteral("|1|Ann|20100210|93005");
  QCOMPARE(Rows(site, QStringLiteral("SELECT Table_, Field, From_, To_, ChangeOfGUID, ChangeOfID, "
                                     "ChangeUser, ChangeDate, ChangeTime FROM Change "
                                     "ORDER BY ChangeID")),
           (QStringList{"CropCountry|CropID|2|1" + common,
                        "CropCountry|ImportPermitRequired|Yes|No" + common}));
  // Update also sets the record's changed stamps.
  QCOMPARE(requirements.Find(1)->stamps.changed_user, QStringLiteral("Ann"));

  // Updating an ID with no record fails with an error on the connection and adds no Change rows.
  const store::UpdateOutcome missing = requirements.Update(audit, 9, values);
  QVERIFY(!missing.ok);
  QCOMPARE(site.main().ErrorText(), QStringLiteral("The CropCountry record no longer exists\n"));
  QCOMPARE(site.Count(QStringLiteral("Change")), 2);
}

void TstImportRequirements::deleteGuardsItsPathogens_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<bool>("attached");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("crop");
  using Delete = records::ImportRequirementDeletion::Status;
  // Requirement 7 belongs to crop 2, Maize. Requirement 8 points at crop 5, which has no Crop row,
  // so its deletion reports an empty crop name.
  QTest::newRow("free") << 7 << false << int(Delete::kDeleted) << "Maize";
  QTest::newRow("crop gone") << 8 << false << int(Delete::kDeleted) << "";
  // A linked pathogen blocks the deletion, even though the record exists.
  QTest::newRow("pathogens hang on it") << 7 << true << int(Delete::kHasPathogens) << "";
  QTest::newRow("missing") << 9 << false << int(Delete::kNotFound) << "";
}

void TstImportRequirements::deleteGuardsItsPathogens() {
  QFETCH(int, id);
  QFETCH(bool, attached);
  QFETCH(int, status);
  QFETCH(QString, crop);
  TestSite site;
  PutCrop(site, 2, QStringLiteral("Maize"));
  const QStringList guids = {store::NewRecordGuid(), store::NewRecordGuid()};
  PutRequirement(site, 7, 2, QStringLiteral("Kenya"), guids[0]);
  PutRequirement(site, 8, 5, QStringLiteral("Kenya"), guids[1]);
  PutPathogen(site, 1, QStringLiteral("Maize streak virus"));
  if (attached) Attach(site, 1, 7, 1);
  store::AuditTrail audit = Audit(site);
  const records::ImportRequirementDeletion deleted =
      records::ImportRequirements(site.main()).Delete(audit, id);
  QCOMPARE(int(deleted.status), status);
  // A refused or missing delete must leave both requirements in place and write no ReplacedGUID
  // row.
  if (deleted.status != records::ImportRequirementDeletion::Status::kDeleted) {
    QCOMPARE(site.Count(QStringLiteral("CropCountry")), 2);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    return;
  }
  QCOMPARE(deleted.crop, crop);
  QCOMPARE(deleted.country, QStringLiteral("Kenya"));
  QCOMPARE(site.Count(QStringLiteral("CropCountry"), QStringLiteral("CropCountryID = ?"), {id}), 0);
  QCOMPARE(site.Count(QStringLiteral("CropCountry")), 1);
  // guids[id - 7] picks the deleted record's GUID (7 maps to 0, 8 to 1). The ReplacedGUID row
  // repeats that GUID twice, then names the table and carries Ann's stamp.
  QCOMPARE(Rows(site, QStringLiteral("SELECT * FROM ReplacedGUID")),
           QStringList{guids[id - 7] + "|" + guids[id - 7] + "|CropCountry|Ann|20100210|93005"});
}

QTEST_GUILESS_MAIN(TstImportRequirements)
#include "tst_import_requirements.moc"
