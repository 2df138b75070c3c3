/*
 * Checks the record writer. CheckIdText sorts a typed ID into a number, empty, not digits or out
 * of range. NextRecordId and InsertRecord add crops. UpdateChangedColumns writes only the columns
 * whose value differs and records each one in the Change table through an AuditTrail. Rows come
 * from CropRow, so a fresh crop has the data provider FAO and the description A cereal, which the
 * checks below rely on. Updates and deletes must refuse a row that is missing or whose ID two rows
 * share, and a column the database refuses must undo the whole update.
 */
#include <QTest>

#include "store/record_writer.h"
#include "support/crop_rows.h"
#include "support/test_site.h"

using namespace tolvane::store;
using tolvane::test::CropRow;
using tolvane::test::TestSite;

namespace {

// The schema's description of the Crop table, taken from FindTable on each call.
const Table& Crop() { return *FindTable(u"Crop"); }

}  // namespace

class TestRecordWriter : public QObject {
  Q_OBJECT

 private slots:
  // Blanks around the text are ignored and leading zeros are dropped. Only ASCII digits count, so
  // signs, exponents, inner blanks and Arabic-Indic digits give kNotDigits. The value stays 0
  // unless the state is kNumber. The largest 32-bit signed value, 2147483647, is accepted, while
  // larger numbers such as 99999999999 are out of range.
  void IdTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");
    using State = IdText::State;
    QTest::newRow("digits") << "12" << int(State::kNumber) << 12;
    QTest::newRow("blanks around") << " 7 " << int(State::kNumber) << 7;
    QTest::newRow("leading zeros") << "007" << int(State::kNumber) << 7;
    QTest::newRow("empty") << "" << int(State::kEmpty) << 0;
    QTest::newRow("blanks only") << "   " << int(State::kEmpty) << 0;
    QTest::newRow("letters after") << "12abc" << int(State::kNotDigits) << 0;
    QTest::newRow("minus") << "-3" << int(State::kNotDigits) << 0;
    QTest::newRow("exponent") << "1e3" << int(State::kNotDigits) << 0;
    QTest::newRow("inner blank") << "1 2" << int(State::kNotDigits) << 0;
    QTest::newRow("arabic-indic digits") << "١٢" << int(State::kNotDigits) << 0;
    QTest::newRow("largest ID") << "2147483647" << int(State::kNumber) << 2147483647;
    QTest::newRow("beyond 32 bits") << "99999999999" << int(State::kOutOfRange) << 0;
    QTest::newRow("far beyond") << QString(40, u'9') << int(State::kOutOfRange) << 0;
  }
  void IdTexts() {
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(int, value);
    const IdText id = CheckIdText(text);
    QCOMPARE(int(id.state), state);
    QCOMPARE(id.value, value);
  }

  // NextRecordId is one past the largest CropID: 1 on an empty table, and 42, not 3, after IDs 1
  // and 41.
  void NewIdsFollowTheLargest() {
    TestSite site;
    QCOMPARE(NextRecordId(site.main(), Crop()), std::optional<qint32>(1));
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(1, QStringLiteral("Maize"))));
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(41, QStringLiteral("Rice"))));
    QCOMPARE(NextRecordId(site.main(), Crop()), std::optional<qint32>(42));
    // A row needs every column of its table.
    QVERIFY(!InsertRecord(site.main(), Crop(), {1, QStringLiteral("Maize")}));
    // The short row was refused without adding anything.
    QCOMPARE(site.Count(QStringLiteral("Crop")), 2);
  }

  // Four columns are offered. CropName " Maize " and Description "A cereal" match the stored
  // values, since the blanks around the name do not count. So only DataProvider and VerifiedBy are
  // written, with one Change record each and Ann's changed-by stamps on the row.
  void OnlyChangedColumnsAreWrittenAndAudited() {
    TestSite site;
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(5, QStringLiteral("Maize"))));
    AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
    const UpdateOutcome outcome =
        UpdateChangedColumns(audit, site.main(), Crop(), 5,
                             {{QStringLiteral("CropName"), QStringLiteral(" Maize ")},
                              {QStringLiteral("DataProvider"), QStringLiteral("CIMMYT")},
                              {QStringLiteral("Description"), QStringLiteral("A cereal")},
                              {QStringLiteral("VerifiedBy"), QStringLiteral("Cé d'Or")}});
    QVERIFY2(outcome.ok, qPrintable(site.main().ErrorText()));
    QCOMPARE(outcome.changed, QStringList({"DataProvider", "VerifiedBy"}));
    QVERIFY(outcome.stamps);
    QCOMPARE(outcome.stamps->date, 20100210);
    QCOMPARE(site.Count(QStringLiteral("Change")), 2);
    // VerifiedBy is bound as a parameter because its value holds an apostrophe and an accented
    // letter.
    QCOMPARE(site.Count(QStringLiteral("Crop"),
                        QStringLiteral("DataProvider = 'CIMMYT' AND VerifiedBy = ? AND "
                                       "ChangedByUser = 'Ann' AND ChangedByTime = 93005"),
                        {QStringLiteral("Cé d'Or")}),
             1);
    // The same screen again changes nothing and writes no audit row.
    const UpdateOutcome again =
        UpdateChangedColumns(audit, site.main(), Crop(), 5,
                             {{QStringLiteral("DataProvider"), QStringLiteral("CIMMYT")}});
    QVERIFY(again.ok);
    QVERIFY(again.changed.isEmpty() && !again.stamps);
    QCOMPARE(site.Count(QStringLiteral("Change")), 2);
  }

  // With no crop 5 the update fails with a "no longer exists" error, and no Change record is
  // written.
  void AVanishedRowLeavesNoAuditRow() {
    TestSite site;
    AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
    const UpdateOutcome outcome = UpdateChangedColumns(
        audit, site.main(), Crop(), 5, {{QStringLiteral("CropName"), QStringLiteral("Rice")}});
    QVERIFY(!outcome.ok);
    QVERIFY(site.main().ErrorText().contains(QStringLiteral("no longer exists")));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  // Two crops share ID 5. Both the update and the delete must refuse with the same message,
  // leaving both rows with their FAO data provider and no Change or ReplacedGUID record.
  void AnIdHeldByTwoRowsIsNeitherUpdatedNorDeleted() {
    TestSite site;
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(5, QStringLiteral("Maize"))));
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(5, QStringLiteral("Rice"))));
    AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
    const UpdateOutcome outcome = UpdateChangedColumns(
        audit, site.main(), Crop(), 5, {{QStringLiteral("DataProvider"), QStringLiteral("IITA")}});
    QVERIFY(!outcome.ok);
    QCOMPARE(site.main().ErrorText(),
             QStringLiteral("2 rows of Crop share the key of one record; nothing was changed\n"));
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("DataProvider = 'FAO'")), 2);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);

    // The GUID that CropRow gives crop 5, its second value, whatever the name.
    const QString guid = CropRow(5, {}).value(1).toString();
    QVERIFY(!audit.DeleteRecord({QStringLiteral("Crop"), guid, guid},
                                QStringLiteral("DELETE FROM Crop WHERE CropID = ?"), {5}));
    QCOMPARE(site.main().ErrorText(),
             QStringLiteral("2 rows of Crop share the key of one record; nothing was changed\n"));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 2);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  // A trigger added by the site refuses any update of Treatment. The CropName change made in the
  // same call must be undone as well, so the crop is still Maize and no Change record survives.
  void AFailingColumnUndoesTheWholeUpdate() {
    TestSite site;
    QVERIFY(InsertRecord(site.main(), Crop(), CropRow(5, QStringLiteral("Maize"))));
    QVERIFY(site.RefuseWrites(QStringLiteral("BEFORE UPDATE OF Treatment ON Crop"),
                              QStringLiteral("treatment is locked")));
    AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
    const UpdateOutcome outcome =
        UpdateChangedColumns(audit, site.main(), Crop(), 5,
                             {{QStringLiteral("CropName"), QStringLiteral("Corn")},
                              {QStringLiteral("Treatment"), QStringLiteral("Hot water")}});
    QVERIFY(!outcome.ok);
    QVERIFY(site.main().ErrorText().contains(QStringLiteral("treatment is locked")));
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = 'Maize'")), 1);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }
};

QTEST_GUILESS_MAIN(TestRecordWriter)
#include "tst_record_writer.moc"
