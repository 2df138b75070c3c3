// Rows written and read a batch at a time give what one statement per row gives, whatever
// the number of rows against the size of a batch, on SQLite and on a server.
#include <QTest>

#include "store/row_batch.h"
#include "store/schema.h"
#include "support/crop_rows.h"
#include "support/test_site.h"

using namespace tolvane::store;
using tolvane::test::TestSite;

namespace {

QString Guid(int n) { return tolvane::test::CropRow(n, {}).value(1).toString(); }

QStringList CropColumns() {
  QStringList columns;
  for (const Column& column : FindTable(u"Crop")->columns) columns << column.name;
  return columns;
}

}  // namespace

class TestRowBatch : public QObject {
  Q_OBJECT

 private slots:
  void EveryRowWhateverTheBatchSize_data() {
    QTest::addColumn<int>("rows");
    // A batch holds up to 250 rows on a server; SQLite sends one row per statement.
    for (const int rows : {0, 1, 249, 250, 251, 600}) {
      QTest::newRow(qPrintable(QString::number(rows))) << rows;
    }
  }
  void EveryRowWhateverTheBatchSize() {
    QFETCH(int, rows);
    TestSite site(TestSite::Start::kStartedUp);
    Connection& main = site.main();
    Transaction transaction(main, Transaction::Lock::kWrite);
    QVERIFY(transaction.Begun());

    RowBatch insert = RowBatch::Insert(main, QStringLiteral("Crop"), CropColumns());
    for (int n = 1; n <= rows; ++n)
      QVERIFY(insert.Add(tolvane::test::CropRow(n, QStringLiteral("crop %1").arg(n))));
    QVERIFY(insert.Flush());
    QCOMPARE(site.Count(QStringLiteral("Crop")), qint64(rows));

    // Every other crop gets a description and a date; its GUID is given in other letter case.
    RowBatch update = RowBatch::Update(main, QStringLiteral("Crop"), QStringLiteral("CropGUID"),
                                       {"Description", "ChangedByDate"}, {false, true});
    for (int n = 2; n <= rows; n += 2) {
      QVERIFY(update.Add({Guid(n).toLower(), QStringLiteral("it's %1").arg(n), 20100000 + n}));
    }
    QVERIFY(update.Flush());
    QCOMPARE(update.rows_affected(), qint64(rows / 2));

    // Read back by GUID, one that is not there among them.
    QList<QString> guids;
    for (int n = 1; n <= rows + 1; ++n) guids << Guid(n);
    QHash<QString, QVariantList> found;
    QVERIFY(ReadByKeys(main, QStringLiteral("Crop"), QStringLiteral("CropGUID"),
                       {"CropID", "Description", "ChangedByDate"}, guids, found));
    QHash<int, std::pair<QString, qint64>> read;
    for (const QVariantList& row : found) {
      read.insert(row[0].toInt(), {row[1].toString(), row[2].toLongLong()});
    }
    QCOMPARE(read.size(), rows);
    for (int n = 1; n <= rows; ++n) {
      const auto expected = n % 2 == 0 ? std::pair{QStringLiteral("it's %1").arg(n), 20100000LL + n}
                                       : std::pair{QStringLiteral("A cereal"), 0LL};
      QCOMPARE(read.value(n), expected);
    }

    RowBatch remove = RowBatch::Delete(main, QStringLiteral("Crop"), QStringLiteral("CropGUID"));
    for (int n = 1; n <= rows; n += 2) QVERIFY(remove.Add({Guid(n)}));
    QVERIFY(remove.Flush());
    QCOMPARE(remove.rows_affected(), qint64((rows + 1) / 2));
    QCOMPARE(site.Count(QStringLiteral("Crop")), qint64(rows / 2));
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("ChangedByDate > 20100000")),
             qint64(rows / 2));
    QVERIFY(transaction.Commit());
  }

  // A row the store refuses fails the batch, with the store's own words on the connection.
  void ARefusedRowFailsItsBatch() {
    TestSite site(TestSite::Start::kStartedUp);
    Connection& main = site.main();
    RowBatch insert = RowBatch::Insert(main, QStringLiteral("Crop"), CropColumns());
    QVERIFY(site.RefuseWrites(QStringLiteral("BEFORE INSERT ON Crop"),
                              QStringLiteral("no more crops")));
    const bool sent = insert.Add(tolvane::test::CropRow(1, QStringLiteral("rye"))) &&
                      insert.Add(tolvane::test::CropRow(2, QStringLiteral("oat"))) &&
                      insert.Flush();
    QVERIFY(!sent);
    QVERIFY2(main.ErrorText().contains(QStringLiteral("no more crops")),
             qPrintable(main.ErrorText()));
  }
};

QTEST_MAIN(TestRowBatch)
#include "tst_row_batch.moc"
