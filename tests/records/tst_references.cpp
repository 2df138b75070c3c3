/*
 * Tests the reference records kept in the Link table. The entry text is built from the link, or
 * else from a cut description. A long link is split over Link and OptionalLinkPath and joined
 * again. Adding gives the next ID and refuses twins, and deleting is allowed only for references
 * attached nowhere. Each slot builds its own TestSite, seeds rows with PutRow and writes through
 * an AuditTrail from AnnAudit, so its Added and Change rows are stamped Ann and 20100210.
 */
#include <QTest>

#include "record_rows.h"
#include "records/references.h"
#include "store/audit_trail.h"

using namespace tolvane::records;
namespace store = tolvane::store;
using tolvane::test::AnnAudit;
using tolvane::test::PutRow;
using tolvane::test::RowsOf;
using tolvane::test::TestSite;
using Result = ReferenceDeletion::Result;

namespace {

// A letter outside the basic plane: one character, two UTF-16 units.
const QString kWide = QString::fromUtf8("\xF0\x9F\x8C\xBD");

}  // namespace

class TestReferences : public QObject {
  Q_OBJECT

 private slots:
  // One rule for every list: the link, else the first 255 characters of the description and
  // a closing blank, the description trimmed before or after the cut; a null description
  // gives no entry.
  void Entries_data() {
    // trim_first is expected from both the two-string overload and kTrimFirst. cut_first differs
    // only when leading blanks are counted by the cut before trimming removes them.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("trim_first");
    QTest::addColumn<QString>("cut_first");
    // A non-blank link wins over any description, and it is trimmed: " a.pdf " gives "a.pdf".
    QTest::newRow("link") << " a.pdf "
                          << "citation"
                          << "a.pdf"
                          << "a.pdf";
    // A link of blanks only counts as no link, so the citation is used: " Smith 2001 " trims to
    // "Smith 2001" and takes the closing blank.
    QTest::newRow("citation") << "  "
                              << " Smith 2001 "
                              << "Smith 2001 "
                              << "Smith 2001 ";
    // An empty description that is not null still makes an entry, which is just the closing blank.
    QTest::newRow("empty citation") << "" << QString::fromLatin1("", 0) << " "
                                    << " ";
    // A null description with no link gives the empty string, not a lone blank.
    QTest::newRow("neither") << "" << QString() << ""
                             << "";
    // Two blanks and 300 letters: trimmed first, the cut keeps 255 letters, while cut first, the
    // 255 characters hold the two blanks, so trimming leaves 253.
    QTest::newRow("blanks before a long citation")
        << ""
        << "  " + QString(300, u'd') << QString(255, u'd') + u' ' << QString(253, u'd') + u' ';
    // 254 letters, the wide letter and "e" are 256 characters but 257 UTF-16 units. The cut counts
    // characters, so the wide letter stays whole and "e" is dropped.
    QTest::newRow("wide letter at the cut")
        << "" << QString(254, u'd') + kWide + "e" << QString(254, u'd') + kWide + u' '
        << QString(254, u'd') + kWide + u' ';
  }
  void Entries() {
    QFETCH(QString, link);
    QFETCH(QString, description);
    QFETCH(QString, trim_first);
    QFETCH(QString, cut_first);
    QCOMPARE(ReferenceEntry(link, description), trim_first);
    // A null description is passed as an invalid QVariant, the form a NULL column takes, while an
    // empty one stays a valid empty string.
    const QVariant stored = description.isNull() ? QVariant() : QVariant(description);
    QCOMPARE(ReferenceEntry(QVariant(link), stored, DescriptionCut::kTrimFirst), trim_first);
    QCOMPARE(ReferenceEntry(QVariant(link), stored, DescriptionCut::kCutFirst), cut_first);
  }

  // Characters 1 to 255 go into Link, the rest into OptionalLinkPath; joined, they give the link.
  void SplitAndJoin_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("continuation");  // characters
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("255") << QString(255, u'a') << 0;
    QTest::newRow("256") << QString(256, u'a') << 1;
    QTest::newRow("510") << QString(510, u'a') << 255;
    // The 254 letters and the wide letter are 255 characters in 256 units, so Link holds the wide
    // letter whole and only the ten b's continue.
    QTest::newRow("wide letter at 255") << QString(254, u'a') + kWide + QString(10, u'b') << 10;
  }
  void SplitAndJoin() {
    QFETCH(QString, link);
    QFETCH(int, continuation);
    const LinkParts parts = SplitLink(link);
    // CharacterCount counts characters, so a surrogate pair counts as one.
    QCOMPARE(CharacterCount(parts.continuation), continuation);
    QCOMPARE(CharacterCount(parts.link), CharacterCount(link) - continuation);
    QCOMPARE(JoinLink(parts.link, parts.continuation), link);
    // Even a null link splits into two empty, non-null parts, as the "empty" row checks.
    QVERIFY(!parts.link.isNull() && !parts.continuation.isNull());
  }

  // A new reference takes the largest ID plus one (1 in an empty table), is stored in two
  // parts and read back whole.
  void AddNumbersAndSplits_data() {
    QTest::addColumn<int>("largest");  // 0: empty table
    QTest::addColumn<int>("expected");
    QTest::newRow("empty table") << 0 << 1;
    QTest::newRow("after 7") << 7 << 8;
  }
  void AddNumbersAndSplits() {
    QFETCH(int, largest);
    QFETCH(int, expected);
    TestSite site;
    // Seeds one row whose ID is the largest, so the new ID is shown to follow it rather than count
    // rows.
    if (largest > 0) PutRow(site, "Link", {largest, "G", "http://old.example", "Web"});
    store::AuditTrail audit = AnnAudit(site);
    // 20 characters of prefix plus 300 x's make 320, so Link gets 255 and OptionalLinkPath gets
    // 65.
    const QString link = "http://seed.example/" + QString(300, u'x');
    const ReferenceAddition added = References(site.main()).Add(audit, link, "Web", "A page");
    QCOMPARE(added.result, ReferenceAddition::Result::kAdded);
    QCOMPARE(added.id.value_or(0), expected);
    // AddedByDate is the audit date, and ChangedByUser stays empty because an addition is not a
    // change.
    QCOMPARE(RowsOf(site, QStringLiteral("SELECT Link, OptionalLinkPath, AddedByUser, AddedByDate, "
                                         "ChangedByUser FROM Link WHERE LinkID = %1")
                              .arg(expected)),
             QStringList{link.left(255) + "|" + link.mid(255) + "|Ann|20100210|"});
    const Lookup<Reference> read = References(site.main()).Find(expected);
    QVERIFY(read.found());
    QCOMPARE(read->link, link);
    // Adding writes no Change record at all.
    QCOMPARE(site.Count("Change"), 0);
  }

  void AddRefusesTwins_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("twin");
    const QString long_link = "http://seed.example/" + QString(300, u'x');
    // Links are compared without regard to case.
    QTest::newRow("same link, other case") << "HTTP://A.EXAMPLE"
                                           << "" << true;
    // The twin test joins Link and OptionalLinkPath, so a long link matches the stored one split
    // at 255.
    QTest::newRow("same long link") << long_link << "" << true;
    // Differs only in the last character, which lies in the continuation, so it is not a twin.
    QTest::newRow("long link, other end") << long_link.left(299) + "y"
                                          << "" << false;
    // A citation counts as a twin when a stored citation begins with it, ignoring case: "smith 20"
    // begins "Smith 2001".
    QTest::newRow("citation that begins a stored one") << ""
                                                       << "smith 20" << true;
    // The new citation must be a prefix of the stored one, not the other way round.
    QTest::newRow("citation longer than a stored one") << ""
                                                       << "Smith 2001, more" << false;
    // The underscore matches only itself; as a LIKE wildcard it would have matched the blank in
    // "Smith 2001".
    QTest::newRow("citation with wildcard") << ""
                                            << "Smith_2001" << false;
    QTest::newRow("new link") << "http://b.example"
                              << "" << false;
  }
  void AddRefusesTwins() {
    QFETCH(QString, link);
    QFETCH(QString, description);
    QFETCH(bool, twin);
    TestSite site;
    const QString long_link = "http://seed.example/" + QString(300, u'x');
    PutRow(site, "Link", {1, "G1", "http://a.example", "Web", ""});
    PutRow(site, "Link", {2, "G2", long_link.left(255), "Web", long_link.mid(255)});
    // Row 3 has no link and only a citation, which the citation rows are checked against.
    PutRow(site, "Link", {3, "G3", "", "publication", "", "Smith 2001"});
    store::AuditTrail audit = AnnAudit(site);
    const ReferenceAddition added =
        References(site.main()).Add(audit, link, "publication", description);
    QCOMPARE(added.result,
             twin ? ReferenceAddition::Result::kTwin : ReferenceAddition::Result::kAdded);
    QCOMPARE(site.Count("Link"), twin ? 3 : 4);
  }

  // A reference attached anywhere is kept; once free, it goes with one replacement record.
  void DeleteChecksUsage_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("crops");
    QTest::addColumn<int>("pathogens");
    QTest::addColumn<int>("sheets");
    QTest::newRow("free") << "" << 0 << 0 << 0;
    QTest::newRow("crop") << "CropLink" << 1 << 0 << 0;
    QTest::newRow("pathogen") << "PathogenLink" << 0 << 1 << 0;
    QTest::newRow("sheet") << "PathogenCropLink" << 0 << 0 << 1;
  }
  void DeleteChecksUsage() {
    QFETCH(QString, table);
    QFETCH(int, crops);
    QFETCH(int, pathogens);
    QFETCH(int, sheets);
    TestSite site;
    // The blanks around the link show that the link reported by Delete is trimmed.
    PutRow(site, "Link", {3, "G3", " http://a.example ", "Web"});
    PutRow(site, "Link", {4, "G4", "http://b.example", "Web"});
    // Attachment rows are {ID, GUID, owner 9, reference}; the second one points at reference 4, so
    // usage of reference 3 counts exactly one row.
    if (!table.isEmpty()) PutRow(site, table, {1, "A1", 9, 3});
    if (!table.isEmpty()) PutRow(site, table, {2, "A2", 9, 4});

    const Lookup<ReferenceUsage> usage = References(site.main()).UsageOf(3);
    QVERIFY(usage.found());
    QCOMPARE(usage->crops, crops);
    QCOMPARE(usage->pathogens, pathogens);
    QCOMPARE(usage->sheets, sheets);

    store::AuditTrail audit = AnnAudit(site);
    const ReferenceDeletion deleted = References(site.main()).Delete(audit, 3);
    QCOMPARE(deleted.result, table.isEmpty() ? Result::kDeleted : Result::kInUse);
    // The link is reported whether or not the deletion went ahead.
    QCOMPARE(deleted.link.value_or("none"), QStringLiteral("http://a.example"));
    // A deleted reference leaves one ReplacedGUID row whose old and new GUIDs are both its own,
    // stamped with the deleting user.
    QCOMPARE(RowsOf(site, "SELECT OldGUID, NewGUID, Type, ReplacedUser FROM ReplacedGUID"),
             table.isEmpty() ? QStringList{"G3|G3|Link|Ann"} : QStringList{});
    // Only reference 3 is ever deleted, so reference 4 always remains.
    QCOMPARE(site.Count("Link"), table.isEmpty() ? 1 : 2);
    // An ID with no row gives kNotFound, not a failure.
    QCOMPARE(References(site.main()).Delete(audit, 5).result, Result::kNotFound);
  }

  // A long link is compared whole and written in its two parts, each with its change record.
  void UpdateSplitsTheLink() {
    TestSite site;
    const QString old_link = "http://seed.example/" + QString(300, u'x');
    PutRow(site, "Link", {1, "G1", old_link.left(255), "Web", old_link.mid(255), "Old"});
    store::AuditTrail audit = AnnAudit(site);
    // Only the 300th character differs, and it lies in the continuation, so Link itself is
    // unchanged.
    const QString new_link = old_link.left(299) + "y";
    const store::UpdateOutcome outcome =
        References(site.main()).Update(audit, 1, new_link, "Web", "Old");
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.changed, QStringList{"OptionalLinkPath"});
    QCOMPARE(References(site.main()).Find(1)->link, new_link);
    // One Change row per changed field, naming the table, the field and the record ID.
    QCOMPARE(RowsOf(site, "SELECT Table_, Field, ChangeOfID FROM Change"),
             QStringList{"Link|OptionalLinkPath|1"});
    // Unchanged values write nothing more.
    QVERIFY(References(site.main()).Update(audit, 1, new_link, "Web", "Old").changed.isEmpty());
    QCOMPARE(site.Count("Change"), 1);
  }

  // A store that cannot be read is a failure, never "not found" or "not used".
  void FailedReadsAreFailures() {
    TestSite site;
    PutRow(site, "Link", {3, "G3", "http://a.example", "Web"});
    // With one attachment table gone, usage cannot be counted, so UsageOf fails instead of
    // reporting zero.
    QVERIFY(site.main().Run("DROP TABLE PathogenLink"));
    References references(site.main());
    QVERIFY(references.UsageOf(3).failed());
    store::AuditTrail audit = AnnAudit(site);
    // Delete refuses with kUsageUnknown and writes nothing: the Link row stays and no ReplacedGUID
    // row appears.
    QCOMPARE(references.Delete(audit, 3).result, Result::kUsageUnknown);
    QCOMPARE(site.Count("Link"), 1);
    QCOMPARE(site.Count("ReplacedGUID"), 0);

    // Without the Link table, every lookup reports failure instead of an empty result. This covers
    // lookups by link text and by citation entry, the twin check, and Add, which would otherwise
    // go on to insert.
    QVERIFY(site.main().Run("DROP TABLE Link"));
    QVERIFY(references.Find(3).failed());
    QVERIFY(FindReferenceByEntry(site.main(), "http://a.example").failed());
    QVERIFY(FindReferenceByEntry(site.main(), "Smith ").failed());
    QVERIFY(references.FindTwin("http://a.example", {}).failed());
    QCOMPARE(references.Add(audit, "http://b.example", "Web", {}).result,
             ReferenceAddition::Result::kFailed);
  }
};

QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
