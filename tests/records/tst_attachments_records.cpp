/*
 * Tests the record layer's attachments on a fresh test site. It covers attaching and detaching
 * references for the three owner kinds, attaching import pathogens to a requirement, finding
 * synonyms by text, and how each call reports a store it cannot read. Each slot seeds rows with
 * PutRow as an import would, then calls Attachments through an audit trail signed as Ann at the
 * site's fixed clock. It then reads the tables back with RowsOf and Count.
 */
#include <QTest>

#include "record_rows.h"
#include "records/attachments.h"
#include "store/audit_trail.h"

using namespace tolvane::records;
namespace store = tolvane::store;
using tolvane::test::AnnAudit;
using tolvane::test::PutRow;
using tolvane::test::RowsOf;
using tolvane::test::TestSite;
using Detached = DetachOutcome::Result;

// Registers the owner enum with Qt's meta-type system, which QTest::addColumn and QFETCH need for
// a ReferenceOwner column.
Q_DECLARE_METATYPE(tolvane::records::ReferenceOwner)

namespace {

// One record of each kind that takes attachments (ID 4), references 1 to 3 and pathogens
// 1 Fusarium and 2 Pythium.
void Seed(TestSite& site) {
  // Each row gives its ID, GUID text and leading columns; PutRow fills the rest by kind, so no
  // seeded row carries Added or Changed stamps.
  PutRow(site, "Crop", {4, "C4", "Maize"});
  PutRow(site, "Pathogen", {1, "P1", "Fusarium"});
  PutRow(site, "Pathogen", {2, "P2", "Pythium"});
  PutRow(site, "Pathogen", {4, "P4", "Ustilago", "Fungus", " Smut of maize\n"});
  // PathogenCrop row 4, the sheet parent used by the kPathogenCrop case.
  PutRow(site, "PathogenCrop", {4, "S4", 1, 4});
  // Requirement 4 of crop 4 for Kenya, the parent that import pathogens are attached to.
  PutRow(site, "CropCountry", {4, "I4", 4, "Kenya"});
  PutRow(site, "Link", {1, "L1", "http://a.example", "Web"});
  PutRow(site, "Link", {2, "L2", "", "publication", "", "Smith 2001"});
  // Link 3's sixth column is null, and the expected offers before any attach list only links 1 and
  // 2.
  PutRow(site, "Link", {3, "L3", "", "publication", "", QVariant()});
}

// What a selection list offers, one text a row: entry, type and description joined by "|".
QStringList Offered(TestSite& site, const SelectionQuery& query) {
  // A nullopt from the store reads as the single row "failed", so a failed read never compares
  // equal to an expected empty list.
  const std::optional<QList<SelectionEntry>> entries = SelectionEntries(site.main(), query);
  if (!entries) return {QStringLiteral("failed")};
  QStringList rows;
  for (const SelectionEntry& entry : *entries) {
    rows << QStringList{entry.entry, entry.type, entry.description}.join(u'|');
  }
  return rows;
}

}  // namespace

class TestAttachmentRecords : public QObject {
  Q_OBJECT

 private slots:
  // Attaching numbers the row, stamps the parent and leaves the reference out of what is
  // offered; detaching writes the replacement record and stamps the parent again. No change
  // record either way.
  void AttachAndDetachReferences_data() {
    QTest::addColumn<ReferenceOwner>("owner");
    QTest::addColumn<QString>("joins");
    QTest::addColumn<QString>("parent");
    QTest::newRow("crop") << ReferenceOwner::kCrop << "CropLink"
                          << "Crop";
    QTest::newRow("pathogen") << ReferenceOwner::kPathogen << "PathogenLink"
                              << "Pathogen";
    QTest::newRow("sheet") << ReferenceOwner::kPathogenCrop << "PathogenCropLink"
                           << "PathogenCrop";
  }
  void AttachAndDetachReferences() {
    QFETCH(ReferenceOwner, owner);
    QFETCH(QString, joins);
    QFETCH(QString, parent);
    TestSite site;
    Seed(site);
    // Join row 6 belongs to parent 9 and link 1; it makes the next row number 7 and is the one row
    // left after the detach.
    PutRow(site, joins, {6, "A6", 9, 1});  // another record's: the next row is number 7
    Attachments attachments(site.main());
    store::AuditTrail audit = AnnAudit(site);
    // Re-reads the offers on each call, so the checks before and after attaching see the store as
    // it then is.
    const auto offered = [&] { return Offered(site, Attachments::ReferencesToAttach(owner, 4)); };
    QCOMPARE(offered(),
             (QStringList{"Smith 2001 |publication|Smith 2001", "http://a.example|Web|"}));

    // Attaches link 2 to parent 4; the returned stamps come from the fixed clock, date 20100210
    // and time 93005.
    const std::optional<store::Stamps> stamps = attachments.AttachReference(audit, owner, 4, 2);
    QVERIFY(stamps);
    QCOMPARE(stamps->date, 20100210);
    QCOMPARE(RowsOf(site, QStringLiteral("SELECT %1ID, %2ID, LinkID, AddedByUser FROM %1 "
                                         "WHERE %2ID = 4")
                              .arg(joins, parent)),
             QStringList{"7|4|2|Ann"});
    const QString stamp_sql =
        QStringLiteral("SELECT ChangedByUser, ChangedByTime FROM %1 WHERE %1ID = 4").arg(parent);
    QCOMPARE(RowsOf(site, stamp_sql), QStringList{"Ann|93005"});
    const QString guid =
        RowsOf(site, QStringLiteral("SELECT %1GUID FROM %1 WHERE %1ID = 7").arg(joins)).value(0);
    QCOMPARE(guid.size(), 35);
    QCOMPARE(offered(), QStringList{"http://a.example|Web|"});

    // Link 1 is joined only to parent 9, so detaching it from parent 4 finds nothing to detach.
    QCOMPARE(attachments.DetachReference(audit, owner, 4, 1).result, Detached::kNotAttached);
    // Clears the parent's Changed user, so the stamp read after the detach can only come from the
    // detach itself.
    QVERIFY(site.main().Run(QStringLiteral("UPDATE %1 SET ChangedByUser = ''").arg(parent)));
    const DetachOutcome detached = attachments.DetachReference(audit, owner, 4, 2);
    QCOMPARE(detached.result, Detached::kDetached);
    // The replacement record names the join row's GUID as both old and new, with the join table as
    // its type and Ann as the user.
    QCOMPARE(RowsOf(site, "SELECT OldGUID, NewGUID, Type, ReplacedUser FROM ReplacedGUID"),
             QStringList{guid + u'|' + guid + u'|' + joins + QStringLiteral("|Ann")});
    QCOMPARE(site.Count(joins), 1);
    QCOMPARE(RowsOf(site, stamp_sql), QStringList{"Ann|93005"});
    QCOMPARE(site.Count("Change"), 0);
  }

  // An attachment never outlives its parent: attaching to a record that is gone writes nothing.
  void AttachToMissingParentWritesNothing() {
    TestSite site;
    Seed(site);
    store::AuditTrail audit = AnnAudit(site);
    Attachments attachments(site.main());
    // Crop 5 was never seeded, so the attach returns no stamps and leaves the reason on the
    // connection.
    QVERIFY(!attachments.AttachReference(audit, ReferenceOwner::kCrop, 5, 1));
    QCOMPARE(site.main().ErrorText(), QStringLiteral("The Crop with ID 5 no longer exists\n"));
    QVERIFY(!attachments.AttachImportPathogen(audit, 5, 1));
    QCOMPARE(site.Count("CropLink") + site.Count("CropCountryPathogen"), 0);
  }

  void ImportPathogens() {
    TestSite site;
    Seed(site);
    Attachments attachments(site.main());
    store::AuditTrail audit = AnnAudit(site);
    // Pathogen 2 is attached before pathogen 1, so the rows are numbered 1 and 2 in that order.
    QVERIFY(attachments.AttachImportPathogen(audit, 4, 2));
    QVERIFY(attachments.AttachImportPathogen(audit, 4, 1));
    QCOMPARE(RowsOf(site, "SELECT CropCountryPathogenID, PathogenID FROM CropCountryPathogen"),
             (QStringList{"1|2", "2|1"}));
    // Names come back in name order, not in the order they were attached.
    QCOMPARE(attachments.ImportPathogenNames(4).value_or(QStringList{"failed"}),
             (QStringList{"Fusarium", "Pythium"}));
    // Only pathogen 4 is left to offer, its description trimmed of the leading blank and the line
    // break.
    QCOMPARE(Offered(site, Attachments::PathogensToAttach(4)),
             QStringList{"Ustilago|Fungus|Smut of maize"});
    QCOMPARE(attachments.DetachImportPathogen(audit, 4, 2).result, Detached::kDetached);
    // Detaching an import pathogen writes a replacement record whose old and new GUIDs match.
    QCOMPARE(RowsOf(site,
                    "SELECT Type, CASE WHEN OldGUID = NewGUID THEN 1 ELSE 0 END FROM ReplacedGUID"),
             QStringList{"CropCountryPathogen|1"});
    QCOMPARE(RowsOf(site, "SELECT ChangedByUser FROM CropCountry"), QStringList{"Ann"});
  }

  // The Edit Synonym buttons find a synonym of the record shown, letter case aside.
  void SynonymIds_data() {
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<int>("id");  // 0: none
    QTest::newRow("crop synonym") << true << "INDIAN CORN" << 3;
    QTest::newRow("crop synonym of another crop") << true << "Spelt" << 0;
    QTest::newRow("pathogen synonym, lowest of twins") << false << "ear rot" << 2;
    QTest::newRow("no such pathogen synonym") << false << "smut" << 0;
  }
  void SynonymIds() {
    QFETCH(bool, crop);
    QFETCH(QString, synonym);
    QFETCH(int, id);
    TestSite site;
    PutRow(site, "CropSynonym", {3, "CS3", 4, "Indian corn"});
    // Synonym 5 belongs to crop 8, so it is not found for crop 4.
    PutRow(site, "CropSynonym", {5, "CS5", 8, "Spelt"});
    // Row 7 is written before row 2, so returning ID 2 shows the lowest ID wins whatever the
    // insert order.
    PutRow(site, "PathogenSynonym", {7, "PS7", 4, "Ear rot"});
    PutRow(site, "PathogenSynonym", {2, "PS2", 4, "Ear rot"});
    Attachments attachments(site.main());
    const Lookup<qint32> found =
        crop ? attachments.CropSynonymId(4, synonym) : attachments.PathogenSynonymId(4, synonym);
    QVERIFY(!found.failed());
    QCOMPARE(found.found() ? *found : 0, id);
  }

  // A store that cannot be read is a failure: nothing is attached or detached, and no list
  // reads as empty.
  void FailedReadsAreFailures() {
    TestSite site;
    Seed(site);
    PutRow(site, "PathogenLink", {1, "A1", 4, 1});
    // Tables are dropped in steps, so each call below meets a store missing something it reads.
    QVERIFY(site.main().Run("DROP TABLE CropSynonym"));
    QVERIFY(site.main().Run("DROP TABLE CropCountry"));
    Attachments attachments(site.main());
    store::AuditTrail audit = AnnAudit(site);
    QVERIFY(attachments.CropSynonymId(4, "corn").failed());
    QVERIFY(!attachments.AttachImportPathogen(audit, 4, 1));
    QCOMPARE(site.Count("CropCountryPathogen"), 0);
    QVERIFY(site.main().Run("DROP TABLE Pathogen"));
    // A nullopt here is a failure, not an empty list of names.
    QVERIFY(!attachments.ImportPathogenNames(4));
    // The parent cannot be stamped: the replacement record and the delete go back too.
    QCOMPARE(attachments.DetachReference(audit, ReferenceOwner::kPathogen, 4, 1).result,
             Detached::kFailed);
    QCOMPARE(site.Count("PathogenLink"), 1);
    QCOMPARE(site.Count("ReplacedGUID"), 0);
    QVERIFY(!SelectionEntries(site.main(), Attachments::PathogensToAttach(4)));
  }
};

// Builds main() without a GUI application object and runs every slot of the test object.
QTEST_GUILESS_MAIN(TestAttachmentRecords)
#include "tst_attachments_records.moc"
