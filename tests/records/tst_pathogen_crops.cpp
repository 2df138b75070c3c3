/*
 * Exercises PathogenCrops, the sheets that tie one pathogen to one crop, against a throw-away
 * TestSite. Each test builds a fresh site, seeds two pathogens and two crops with Seed, and puts
 * in any sheet or link rows it needs with PutRow. It then calls PathogenCrops on site.main() with
 * an AuditTrail from AnnAudit. Results are checked both through the returned outcome structs and
 * by reading the tables back with RowsOf and Count. The cases cover adding by names, the default
 * title, ordered change records, refused updates, one sheet per pair, guarded deletes, lookups,
 * and reads against dropped tables, which must come back as failures.
 */
#include <QTest>

#include "record_rows.h"
#include "records/named_parents.h"
#include "records/pathogen_crops.h"
#include "store/audit_trail.h"

using namespace tolvane::records;
namespace store = tolvane::store;
using tolvane::test::AnnAudit;
using tolvane::test::PutRow;
using tolvane::test::RowsOf;
using tolvane::test::TestSite;

namespace {

// Pathogens 1 Fusarium and 2 Pythium, crops 1 Maize and 2 Wheat.
void Seed(TestSite& site) {
  // Values fill the table's first columns in order: ID, then the second column, then the name. Add
  // matches the names without regard to case, so the tests can type them in other cases.
  PutRow(site, "Pathogen", {1, "P1", "Fusarium"});
  PutRow(site, "Pathogen", {2, "P2", "Pythium"});
  PutRow(site, "Crop", {1, "C1", "Maize"});
  PutRow(site, "Crop", {2, "C2", "Wheat"});
}

// Builds the sheet values the tests pass in: the given title, Importance "High", and each text
// column filled with that column's own name from SheetTextColumns. A stored row then shows which
// column each text landed in; for example, the Cause text reads "Cause" in the expected row
// "1|1|fusarium for MAIZE|High|Cause|Ann".
SheetValues Values(const QString& title = {}) {
  SheetValues values;
  values.title = title;
  values.importance = QStringLiteral("High");
  for (std::size_t i = 0; i < kSheetTextCount; ++i) values.texts[i] = SheetTextColumns()[i];
  return values;
}

}  // namespace

// Each slot ending in _data supplies the rows that QTest feeds to the slot of the same name
// without the suffix.
class TestPathogenCrops : public QObject {
  Q_OBJECT

 private slots:
  // The names decide the pair; a pair has one sheet; a new sheet takes the largest ID plus one.
  void Add_data() {
    // A value of 0 means no sheet exists yet. Any other value makes Add put in a sheet with that
    // ID on pathogen 1 and crop 1.
    QTest::addColumn<int>("largest");  // the sheet already there, for Fusarium on Maize
    QTest::addColumn<QString>("pathogen");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("row");  // PathogenID|CropID|Title|Importance|Cause|AddedByUser
    using R = PathogenCropAddition::Result;
    // The names match pathogen 1 and crop 1 despite their case. With an empty title, the default
    // title joins the names exactly as typed. No sheet exists yet, so the new ID is 0 + 1 = 1.
    QTest::newRow("first sheet") << 0 << "fusarium"
                                 << "MAIZE"
                                 << "" << int(R::kAdded) << 1
                                 << "1|1|fusarium for MAIZE|High|Cause|Ann";
    // The largest existing ID is 7, so the new sheet gets 8. A title that is given is stored as it
    // is, and the pair 2/1 is free.
    QTest::newRow("after 7") << 7 << "Pythium"
                             << "Maize"
                             << "Own" << int(R::kAdded) << 8 << "2|1|Own|High|Cause|Ann";
    // Fusarium on maize resolves to the pair 1/1, which the seeded sheet 7 already holds. The
    // result is kTwin with id 0, and no row is written.
    QTest::newRow("twin") << 7 << "Fusarium"
                          << "maize"
                          << "" << int(R::kTwin) << 0 << "";
    // Botrytis is not seeded, so the result is kNoPathogen and pathogen_id stays empty.
    QTest::newRow("no pathogen") << 0 << "Botrytis"
                                 << "Maize"
                                 << "" << int(R::kNoPathogen) << 0 << "";
    // Pythium is found but Rye is not a crop. The result is kNoCrop, and pathogen_id still carries
    // 2.
    QTest::newRow("no crop") << 0 << "Pythium"
                             << "Rye"
                             << "" << int(R::kNoCrop) << 0 << "";
  }
  void Add() {
    QFETCH(int, largest);
    QFETCH(QString, pathogen);
    QFETCH(QString, crop);
    QFETCH(QString, title);
    QFETCH(int, result);
    QFETCH(int, id);
    QFETCH(QString, row);
    TestSite site;
    Seed(site);
    // Only the ID, the second column and the pair 1/1 are given; Add only needs the pair and the
    // largest ID.
    if (largest > 0) PutRow(site, "PathogenCrop", {largest, "S", 1, 1});
    store::AuditTrail audit = AnnAudit(site);
    SheetValues values = Values(title);
    // 99 matches no seeded row. The expected rows store 1|1 and 2|1, which shows that the IDs
    // looked up from the names replace these values.
    values.pathogen_id = 99;  // typed by hand: the names win
    values.crop_id = 99;
    const PathogenCropAddition added =
        PathogenCrops(site.main()).Add(audit, pathogen, crop, values);
    QCOMPARE(int(added.result), result);
    QCOMPARE(added.id, id);
    // The IDs of the names found, for the ID boxes.
    QCOMPARE(added.pathogen_id.has_value(),
             result != int(PathogenCropAddition::Result::kNoPathogen));
    // Every refused add leaves the table as it was: it holds one row if a sheet was put in
    // beforehand, and none otherwise.
    if (result != int(PathogenCropAddition::Result::kAdded)) {
      QCOMPARE(site.Count("PathogenCrop"), largest > 0 ? 1 : 0);
      return;
    }
    // The expected text lists the selected columns in SELECT order, joined by "|". AddedByUser
    // comes from the audit trail's user.
    QCOMPARE(RowsOf(site, QStringLiteral("SELECT PathogenID, CropID, Title, Importance, Cause, "
                                         "AddedByUser FROM PathogenCrop WHERE PathogenCropID = %1")
                              .arg(id)),
             QStringList{row});
  }

  // A 40-character pathogen name plus " for " plus a 5-character crop name makes 50 characters,
  // and that title is returned whole. With a 15-character crop name the title would be 60
  // characters, and the function returns an empty title rather than a cut one.
  void DefaultTitleFitsOrStaysEmpty() {
    QCOMPARE(DefaultSheetTitle(QString(40, u'p'), QString(5, u'c')),
             QString(40, u'p') + " for " + QString(5, u'c'));
    QCOMPARE(DefaultSheetTitle(QString(40, u'p'), QString(15, u'c')), QString());
  }

  // One change record per changed column, Title, the pathogen and the crop first.
  void UpdateWritesInOrder() {
    TestSite site;
    Seed(site);
    // The stored sheet 7 has title "Old", pair 1/1 and Importance "Low". Every column the new
    // values touch therefore differs from what is stored.
    PutRow(site, "PathogenCrop", {7, "S7", 1, 1, "Old", "Description", "Low"});
    SheetValues values = Values("New");
    values.pathogen_id = 2;
    values.crop_id = 2;
    values.texts[8] = "Everywhere";
    store::AuditTrail audit = AnnAudit(site);
    // Update returns the changed column names in the order their change records were written.
    const store::UpdateOutcome outcome = PathogenCrops(site.main()).Update(audit, 7, values);
    QVERIFY(outcome.ok);
    // Title comes first, then the pair, then Importance and the text columns.
    const QStringList expected = {"Title",
                                  "PathogenID",
                                  "CropID",
                                  "Importance",
                                  "Significance",
                                  "Symptoms",
                                  "BiologyTransmission",
                                  "Detection_or_Indexing",
                                  "Treatment",
                                  "ParticleMorphology",
                                  "Cause",
                                  "GeographicalDistribution"};
    QCOMPARE(outcome.changed, expected);
    // Change IDs 1 to 3 are the first three records written. Each carries the sheet's GUID, "S7",
    // which ties it to the changed row.
    QCOMPARE(RowsOf(site, "SELECT Field, ChangeOfGUID FROM Change WHERE ChangeID <= 3"),
             (QStringList{"Title|S7", "PathogenID|S7", "CropID|S7"}));
    // The row takes the new title and pair. The changed-by user comes from the audit trail, and
    // the changed-by date comes from the site's clock.
    QCOMPARE(RowsOf(site,
                    "SELECT Title, PathogenID, CropID, ChangedByUser, ChangedByDate "
                    "FROM PathogenCrop"),
             QStringList{"New|2|2|Ann|20100210"});
  }

  // A sheet never comes to name a pathogen or crop that is not there, and a sheet that is
  // gone is not written: nothing is written at all.
  void UpdateRefused_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("pathogen");
    QTest::addColumn<int>("crop");
    QTest::addColumn<QString>("error");
    // Pathogen 5 is not seeded, so the sheet cannot be pointed at it.
    QTest::newRow("no such pathogen") << 7 << 5 << 1 << "There is no Pathogen with ID 5";
    // Crop 6 is not seeded.
    QTest::newRow("no such crop") << 7 << 1 << 6 << "There is no Crop with ID 6";
    // Only sheet 7 exists, so Update is refused for ID 8, even with a valid pair.
    QTest::newRow("no such sheet") << 8 << 1 << 1 << "The PathogenCrop record no longer exists";
  }
  void UpdateRefused() {
    QFETCH(int, id);
    QFETCH(int, pathogen);
    QFETCH(int, crop);
    QFETCH(QString, error);
    TestSite site;
    Seed(site);
    PutRow(site, "PathogenCrop", {7, "S7", 1, 1, "Old"});
    SheetValues values = Values("New");
    values.pathogen_id = pathogen;
    values.crop_id = crop;
    store::AuditTrail audit = AnnAudit(site);
    QVERIFY(!PathogenCrops(site.main()).Update(audit, id, values).ok);
    // The message reaches the store's error text with a trailing newline.
    QCOMPARE(site.main().ErrorText(), error + u'\n');
    // No change record and no new title: a refused update writes nothing at all.
    QCOMPARE(site.Count("Change"), 0);
    QCOMPARE(RowsOf(site, "SELECT Title, PathogenID FROM PathogenCrop"), QStringList{"Old|1"});
  }

  // One sheet per pathogen and crop: an update that would give a sheet another sheet's pair
  // names that sheet and writes nothing; keeping its own pair, or moving to a free one, is
  // no such case.
  void UpdateToAnotherSheetsPair_data() {
    QTest::addColumn<int>("pathogen");
    QTest::addColumn<int>("crop");
    QTest::addColumn<int>("twin");
    // Sheet 8 already holds pathogen 2 on crop 1, so moving sheet 7 there reports 8 as the twin.
    QTest::newRow("pair of sheet 8") << 2 << 1 << 8;
    // The pair sheet 7 already holds does not count as a twin of itself.
    QTest::newRow("own pair") << 1 << 1 << 0;
    // No sheet holds 2/2, so the move goes through.
    QTest::newRow("free pair") << 2 << 2 << 0;
  }
  void UpdateToAnotherSheetsPair() {
    QFETCH(int, pathogen);
    QFETCH(int, crop);
    QFETCH(int, twin);
    TestSite site;
    Seed(site);
    PutRow(site, "PathogenCrop", {7, "S7", 1, 1, "Old"});
    PutRow(site, "PathogenCrop", {8, "S8", 2, 1, "Other"});
    SheetValues values = Values("Old");
    values.pathogen_id = pathogen;
    values.crop_id = crop;
    store::AuditTrail audit = AnnAudit(site);
    const PathogenCropUpdate outcome = PathogenCrops(site.main()).Update(audit, 7, values);
    // A twin of 0 in the data means no twin was reported, which is why value_or maps an empty
    // result to 0.
    QCOMPARE(outcome.twin.value_or(0), twin);
    QCOMPARE(outcome.ok, twin == 0);
    if (twin != 0) {
      QCOMPARE(site.Count("Change"), 0);
      QCOMPARE(RowsOf(site, "SELECT PathogenID, CropID FROM PathogenCrop WHERE PathogenCropID = 7"),
               QStringList{"1|1"});
    }
  }

  // References still attached keep a sheet; once taken off, it goes with a replacement record.
  void DeleteGuardedByReferences() {
    TestSite site;
    Seed(site);
    // Sheet 7 ties Fusarium (pathogen 1) to Wheat (crop 2). The names come back in the refusal.
    PutRow(site, "PathogenCrop", {7, "S7", 1, 2});
    // The two links point at sheet 7 with the values 5 and then 3. The refusal lists them as "3",
    // "5", so the list is sorted and not in the order the rows were written.
    PutRow(site, "PathogenCropLink", {1, "A1", 7, 5});
    PutRow(site, "PathogenCropLink", {2, "A2", 7, 3});
    PathogenCrops sheets(site.main());
    store::AuditTrail audit = AnnAudit(site);
    PathogenCropDeletion outcome = sheets.Delete(audit, 7);
    QCOMPARE(outcome.result, PathogenCropDeletion::Result::kReferencesAttached);
    QCOMPARE(outcome.attached, (QStringList{"3", "5"}));
    QCOMPARE(outcome.pathogen + "/" + outcome.crop, QStringLiteral("Fusarium/Wheat"));
    // A refused delete writes no replacement record.
    QCOMPARE(site.Count("ReplacedGUID"), 0);

    QVERIFY(site.main().Run("DELETE FROM PathogenCropLink"));
    outcome = sheets.Delete(audit, 7);
    QCOMPARE(outcome.result, PathogenCropDeletion::Result::kDeleted);
    // The replacement record carries the sheet's own GUID as both the old and the new GUID, and
    // the table name as its type.
    QCOMPARE(RowsOf(site, "SELECT OldGUID, NewGUID, Type FROM ReplacedGUID"),
             QStringList{"S7|S7|PathogenCrop"});
    QCOMPARE(site.Count("PathogenCrop"), 0);
    // Once the sheet is gone, a further delete reports kNotFound, not a failure.
    QCOMPARE(sheets.Delete(audit, 7).result, PathogenCropDeletion::Result::kNotFound);
  }

  void PairAndNames() {
    TestSite site;
    Seed(site);
    // Two sheets share the pair 2/1, and the higher ID is written first.
    PutRow(site, "PathogenCrop", {9, "S9", 2, 1});
    PutRow(site, "PathogenCrop", {4, "S4", 2, 1});
    PathogenCrops sheets(site.main());
    // IdOfPair returns 4, the lower ID, even though row 9 was written before it.
    QCOMPARE(*sheets.IdOfPair(2, 1), 4);  // the lowest of twins
    // For a pair no sheet holds, the lookup reports not found without being failed.
    QVERIFY(!sheets.IdOfPair(1, 1).found());
    QCOMPARE(*NameOfParent(site.main(), NamedParent::kCrop, 2), QStringLiteral("Wheat"));
    // IdOfParent compares names without regard to case.
    QCOMPARE(*IdOfParent(site.main(), NamedParent::kPathogen, "PYTHIUM"), 2);
    QVERIFY(!IdOfParent(site.main(), NamedParent::kCrop, "Rye").found());
    const Lookup<PathogenCrop> sheet = sheets.Find(9);
    QCOMPARE(sheet->values.pathogen_id, 2);
    QCOMPARE(sheet->guid, QStringLiteral("S9"));
  }

  // A store that cannot be read is a failure, never "no sheet" or "no such pathogen".
  void FailedReadsAreFailures() {
    TestSite site;
    Seed(site);
    // With the Crop table gone, every read that needs crops must report a failure.
    QVERIFY(site.main().Run("DROP TABLE Crop"));
    store::AuditTrail audit = AnnAudit(site);
    PathogenCrops sheets(site.main());
    QVERIFY(IdOfParent(site.main(), NamedParent::kCrop, "Maize").failed());
    QVERIFY(NameOfParent(site.main(), NamedParent::kCrop, 1).failed());
    // The pathogen is read first and found, so pathogen_id is filled. The crop read then fails,
    // and the result is kFailed rather than kNoCrop.
    const PathogenCropAddition added = sheets.Add(audit, "Fusarium", "Maize", Values());
    QCOMPARE(added.result, PathogenCropAddition::Result::kFailed);
    QCOMPARE(added.pathogen_id.value_or(0), 1);
    // Dropping the sheet table makes find, pair lookup and delete all fail, instead of reporting
    // not found.
    QVERIFY(site.main().Run("DROP TABLE PathogenCrop"));
    QVERIFY(sheets.Find(1).failed());
    QVERIFY(sheets.IdOfPair(1, 1).failed());
    QCOMPARE(sheets.Delete(audit, 1).result, PathogenCropDeletion::Result::kFailed);
  }
};

// Runs every private slot without creating a GUI application object.
QTEST_GUILESS_MAIN(TestPathogenCrops)
#include "tst_pathogen_crops.moc"
