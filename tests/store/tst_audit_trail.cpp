/*
 * Drives AuditTrail against a test site and reads the Change, Crop, Country and ReplacedGUID
 * tables back to check what each call left behind. ChangeExcerpt is tested alone on pairs of
 * texts. UpdateColumn must write its change record and the new column value together or not at
 * all, and DeleteRecord must delete and write a replacement record together. Each slot builds its
 * own TestSite, seeds it through AddCrop, then makes a trail with the site's clock and the user
 * Ann, so the stamps read 20100210 and 93005 wherever they are checked.
 */
#include <QTest>

#include "store/audit_trail.h"
#include "store/helpers.h"
#include "support/test_site.h"

using namespace tolvane::store;
using tolvane::test::TestSite;

namespace {

// Every crop AddCrop inserts gets this same GUID, and the tests expect change and replacement
// records to carry it.
const QString kGuid = QStringLiteral("0000000A-0000-0000-0000000000000001");

// Inserts one crop with every stamp column filled: added by Bob, with the changed-by fields empty
// and zero, so a test can tell which stamps an update rewrites. The four values are bound to the
// placeholders in order, and a failed insert is reported with the connection's error text.
void AddCrop(Connection& main, int id, const QString& name, const QString& description = {}) {
  QVERIFY2(
      main.Run(QStringLiteral("INSERT INTO Crop (CropID, CropGUID, CropName, DataProvider, "
                              "VerifiedBy, Description, Treatment, BestPractices, "
                              "AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                              "ChangedByDate, ChangedByTime) "
                              "VALUES (?, ?, ?, '', '', ?, '', '', 'Bob', 20090101, 0, '', 0, 0)"),
               {id, kGuid, name, description}),
      qPrintable(main.ErrorText()));
}

// One row of the Change table, with its fields in the order Changes() fills them.
struct ChangeRow {
  qint64 id;
  QString table, field, from, to, of_guid;
  qint64 of_id;
  QString user;
  qint64 date, time;
};

// Reads every change record in ChangeID order; a failed query gives an empty list, which the
// callers' size checks then report.
QList<ChangeRow> Changes(Connection& main) {
  Query query(main, QStringLiteral("SELECT * FROM Change ORDER BY ChangeID"));
  if (!query.Exec()) return {};
  QList<ChangeRow> rows;
  while (query.Next()) {
    rows.push_back({query.Number(u"ChangeID"), query.Text(u"Table_"), query.Text(u"Field"),
                    query.Raw(u"From_"), query.Raw(u"To_"), query.Text(u"ChangeOfGUID"),
                    query.Number(u"ChangeOfID"), query.Text(u"ChangeUser"),
                    query.Number(u"ChangeDate"), query.Number(u"ChangeTime")});
  }
  return rows;
}

// A text of count copies of one letter, x unless another is given.
QString Letters(int count, QChar letter = u'x') { return QString(count, letter); }

// A text of `count` distinct-looking characters, so that excerpts show where they were cut.
QString Numbered(int count) {
  QString text;
  // Appends the digits 0 to 9 over and over until the text is count long, so Numbered(12) is
  // 012345678901.
  for (int i = 0; text.size() < count; ++i) text += QString::number(i % 10);
  return text;
}

}  // namespace

class TestAuditTrail : public QObject {
  Q_OBJECT

 private slots:
  // Rows of old and new text with the excerpts ChangeExcerpt must return. Texts of up to 255
  // characters each are kept whole. Otherwise both excerpts run from 16 characters before the
  // first difference to 16 after it, cut to each text's bounds.
  void Excerpt_data() {
    QTest::addColumn<QString>("old_value");
    QTest::addColumn<QString>("new_value");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QString text = Numbered(300);
    QString changed = text;
    // The first difference is at position 99, so the window is positions 83 to 114, which mid(83,
    // 32) takes from each text.
    changed[99] = u'X';
    QTest::newRow("short texts stay whole") << "maize"
                                            << "Maize"
                                            << "maize"
                                            << "Maize";
    QTest::newRow("255 each stay whole")
        << Letters(255) << Letters(255, u'y') << Letters(255) << Letters(255, u'y');
    QTest::newRow("one character in the middle")
        << text << changed << text.mid(83, 32) << changed.mid(83, 32);
    const QString sentence = QStringLiteral(" A new sentence.");
    // The first difference is at 300, the end of the old text. The old excerpt is its last 16
    // characters, and the new one is those plus the 16-character sentence, 32 in all.
    QTest::newRow("appended sentence")
        << text << text + sentence << text.right(16) << text.right(16) + sentence;
    // One extra character on the new side is enough to excerpt both texts. The difference is at
    // 255, so both excerpts start at 239: the old one has 16 letters and the new one 17.
    QTest::newRow("256 on one side makes both excerpts")
        << Letters(255) << Letters(255) + u'y' << Letters(16) << Letters(16) + u'y';
    // A difference at position 0 leaves no room before it, so each excerpt is the first 16
    // characters.
    QTest::newRow("change at the very start")
        << u'a' + Letters(299) << u'b' + Letters(299) << u'a' + Letters(15) << u'b' + Letters(15);
    // With 300 and 301 copies of one letter, the common beginning and the common end of the two
    // texts overlap, and both excerpts are expected empty.
    QTest::newRow("overlapping beginning and ending is empty") << Letters(300) << Letters(301) << ""
                                                               << "";
  }
  void Excerpt() {
    QFETCH(QString, old_value);
    QFETCH(QString, new_value);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const auto [excerpt_from, excerpt_to] = ChangeExcerpt(old_value, new_value);
    QCOMPARE(excerpt_from, from);
    QCOMPARE(excerpt_to, to);
  }

  // The crop starts as maize with Bob's added stamps. After UpdateColumn the Change table must
  // hold exactly one record, and the crop row must hold the new name with Ann's changed-by stamps,
  // while its added stamps stay untouched.
  void UpdateWritesChangeRecordAndColumnTogether() {
    TestSite site;
    AddCrop(site.main(), 7, QStringLiteral("maize"));
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    const auto stamps =
        trail.UpdateColumn({QStringLiteral("Crop"), QStringLiteral("CropName"),
                            QStringLiteral("maize"), QStringLiteral("Maize"), kGuid, 7, 7});
    // UpdateColumn returns the stamps it wrote; an empty result is a failure, shown with the
    // connection's error.
    QVERIFY2(stamps, qPrintable(site.main().ErrorText()));
    QCOMPARE(stamps->date, 20100210);

    const auto changes = Changes(site.main());
    QCOMPARE(changes.size(), 1);
    const ChangeRow& row = changes[0];
    // The first change record in a fresh site gets ChangeID 1.
    QCOMPARE(row.id, 1);
    QCOMPARE(row.table, QStringLiteral("Crop"));
    QCOMPARE(row.field, QStringLiteral("CropName"));
    QCOMPARE(row.from, QStringLiteral("maize"));
    QCOMPARE(row.to, QStringLiteral("Maize"));
    QCOMPARE(row.of_guid, kGuid);
    QCOMPARE(row.of_id, 7);
    QCOMPARE(row.user, QStringLiteral("Ann"));
    QCOMPARE(row.date, 20100210);
    QCOMPARE(row.time, 93005);

    Query crop(site.main(), QStringLiteral("SELECT * FROM Crop WHERE CropID = 7"));
    QVERIFY(crop.Exec() && crop.Next());
    QCOMPARE(crop.Raw(u"CropName"), QStringLiteral("Maize"));
    QCOMPARE(crop.Text(u"ChangedByUser"), QStringLiteral("Ann"));
    QCOMPARE(crop.Number(u"ChangedByDate"), 20100210);
    QCOMPARE(crop.Number(u"ChangedByTime"), 93005);
    QCOMPARE(crop.Text(u"AddedByUser"), QStringLiteral("Bob"));
  }

  // A 300-character description changed at position 99 is stored as the 32-character excerpt,
  // while a 300-character crop name is stored whole. The second record's ID of 2 shows that IDs
  // keep counting across both updates.
  void MarkedColumnsStoreExcerptsAndIdsCount() {
    TestSite site;
    const QString text = Numbered(300);
    AddCrop(site.main(), 1, QStringLiteral("rice"), text);
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    QString changed = text;
    changed[99] = u'X';
    QVERIFY(trail.UpdateColumn({"Crop", "Description", text, changed, kGuid, 1, 1}));
    // The crop name is not excerpted even when long.
    QVERIFY(trail.UpdateColumn({"Crop", "CropName", "rice", Letters(300), kGuid, 1, 1}));
    const auto changes = Changes(site.main());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].from, text.mid(83, 32));
    QCOMPARE(changes[1].id, 2);
    QCOMPARE(changes[1].to, Letters(300));
  }

  // Kenya's row is found through its GUID. Its Region must change even though the record gives ID
  // 0, and the change record must keep ChangeOfID 0.
  void CountryIsUpdatedByItsNameWithoutId() {
    TestSite site;
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    const QString guid = site.main()
                             .Scalar(QStringLiteral("SELECT CountryGUID FROM Country "
                                                    "WHERE ISO_2 = 'KE'"))
                             .toString();
    QVERIFY(trail.UpdateColumn({"Country", "Region", "Africa", "East Africa", guid, 0, "kenya"}));
    QCOMPARE(site.main().Scalar("SELECT Region FROM Country WHERE ISO_2 = 'KE'").toString(),
             QStringLiteral("East Africa"));
    QCOMPARE(Changes(site.main()).value(0).of_id, 0);
  }

  // No crop 99 exists, so the update must fail with an error saying the row no longer exists and
  // must leave no change record behind.
  void UpdateOfAVanishedRowLeavesNoTrace() {
    TestSite site;
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    QVERIFY(!trail.UpdateColumn({"Crop", "CropName", "maize", "Maize", kGuid, 99, 99}));
    QVERIFY(site.main().ErrorText().contains(QStringLiteral("no longer exists")));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  // Table and field names that are not a table and column of the schema, or a table without
  // changed-by stamps, must be refused before anything is written.
  void UpdateRefusesNamesOutsideTheSchema_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("unknown column") << "Crop"
                                    << "CropName = 'x', CropID";
    // The table name carries a second statement; refusing it keeps the Crop table and its row as
    // they were.
    QTest::newRow("unknown table") << "Crop; DROP TABLE Crop"
                                   << "CropName";
    // Change is a table of the schema, but it has no stamp columns for an update to set.
    QTest::newRow("table without stamps") << "Change"
                                          << "Field";
  }
  void UpdateRefusesNamesOutsideTheSchema() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    TestSite site;
    AddCrop(site.main(), 1, QStringLiteral("rice"));
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    QVERIFY(!trail.UpdateColumn({table, field, "rice", "x", kGuid, 1, 1}));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    // After a refusal no change record exists, and the crop still has its old name.
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = 'rice'")), 1);
  }

  // Deleting a crop through DeleteRecord must remove the row and write no Change record. It must
  // write exactly one ReplacedGUID row holding the old and new GUIDs, the type, the user and the
  // stamps.
  void DeleteWritesReplacementRecordAndDeletesTogether() {
    TestSite site;
    AddCrop(site.main(), 3, QStringLiteral("sorghum"));
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    QVERIFY(trail.DeleteRecord({"Crop", kGuid, kGuid},
                               QStringLiteral("DELETE FROM Crop WHERE CropID = ?"), {3}));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 0);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    Query row(site.main(), QStringLiteral("SELECT * FROM ReplacedGUID"));
    QVERIFY(row.Exec() && row.Next());
    QCOMPARE(row.Text(u"OldGUID"), kGuid);
    QCOMPARE(row.Text(u"NewGUID"), kGuid);
    QCOMPARE(row.Text(u"Type"), QStringLiteral("Crop"));
    QCOMPARE(row.Text(u"ReplacedUser"), QStringLiteral("Ann"));
    QCOMPARE(row.Number(u"ReplacedDate"), 20100210);
    QCOMPARE(row.Number(u"ReplacedTime"), 93005);
    QVERIFY(!row.Next());

    // Deleting it again removes nothing, so no second replacement record is written.
    QVERIFY(!trail.DeleteRecord({"Crop", kGuid, kGuid},
                                QStringLiteral("DELETE FROM Crop WHERE CropID = ?"), {3}));
    // Still only the one record from the first delete.
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 1);
  }

  // Runs UpdateColumn inside an outer Transaction that is left without Commit. The first update
  // succeeds and the second fails on the missing crop 2. Leaving the block must roll back both, so
  // no change record remains and the crop is still named rice.
  void NestedGuardRollsBackWithTheWhole() {
    TestSite site;
    AddCrop(site.main(), 1, QStringLiteral("rice"));
    AuditTrail trail(site.main(), site.clock(), QStringLiteral("Ann"));
    {
      Transaction whole(site.main());
      QVERIFY(whole.Begun());
      QVERIFY(trail.UpdateColumn({"Crop", "CropName", "rice", "Rice", kGuid, 1, 1}));
      // A later step of the same whole fails: the change above must not survive.
      QVERIFY(!trail.UpdateColumn({"Crop", "CropName", "Rice", "x", kGuid, 2, 2}));
    }
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = 'rice'")), 1);
  }
};

QTEST_GUILESS_MAIN(TestAuditTrail)
#include "tst_audit_trail.moc"
