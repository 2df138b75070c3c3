// What the server store adds to the store tests that run on both: its catalogue, its
// comparison of names, and a connection that the server ends.
#include <QTest>

#include "records/crops.h"
#include "store/audit_trail.h"
#include "store/schema.h"
#include "support/test_site.h"

using namespace tolvane;
using test::TestSite;

class TestServerStore : public QObject {
  Q_OBJECT

 private slots:
  void EveryTableAndColumnInOrderComparingNamesCaseBlind() {
    TestSite site(TestSite::Start::kStartedUp);
    store::Connection& main = site.main();
    QCOMPARE(main.dialect(), store::Dialect::kPostgres);
    for (const store::Table& table : store::Tables()) {
      store::Query columns(main, QStringLiteral("SELECT column_name AS Name, collation_name AS "
                                                "Collation, data_type AS Type FROM "
                                                "information_schema.columns WHERE table_name = "
                                                "? ORDER BY ordinal_position"));
      columns.Bind(table.name == u"User" ? table.name : table.name.toLower());
      QVERIFY(columns.Exec());
      QStringList found;
      while (columns.Next()) {
        found << columns.Raw(u"Name");
        if (columns.Raw(u"Type") == u"text") {
          QCOMPARE(columns.Raw(u"Collation"), QStringLiteral("tolvane_nocase"));
        }
      }
      QStringList expected;
      if (!table.exchange_only) {
        for (const store::Column& column : table.columns) {
          expected << (column.name == u"User" ? column.name : column.name.toLower());
        }
      }
      QCOMPARE(found, expected);
    }
    // The GUID and parent columns are indexed, as on SQLite.
    QCOMPARE(main.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename = "
                                        "'cropsynonym'"))
                 .toInt(),
             4);
  }

  void NamesSortGroupAndMatchLetterCaseAside() {
    TestSite site;
    store::Connection& main = site.main();
    QVERIFY(
        main.Run(QStringLiteral("INSERT INTO Crop (CropID, CropName) VALUES (1, 'rye'), "
                                "(2, 'Oat'), (3, 'RYE'), (4, 'oat'), (5, 'Barley')")));
    store::Query sorted(main, QStringLiteral("SELECT CropID FROM Crop ORDER BY CropName, CropID"));
    QVERIFY(sorted.Exec());
    QStringList ids;
    while (sorted.Next()) ids << sorted.Raw(u"CropID");
    QCOMPARE(ids, (QStringList{"5", "2", "4", "1", "3"}));
    QCOMPARE(site.Count(QStringLiteral("(SELECT DISTINCT CropName FROM Crop) AS d")), 3);
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("CropName = ?"), {"Rye"}), 2);
    QCOMPARE(site.Count(QStringLiteral("Crop"),
                        store::LikeText(QStringLiteral("CropName"), main.dialect()),
                        {store::ContainsPattern(QStringLiteral("A"))}),
             3);
    // Users are kept once whatever the letter case.
    QVERIFY(
        !main.Run(QStringLiteral("INSERT INTO \"User\" (UserGUID, \"User\") VALUES ('G', "
                                 "'ANN')")));
    QCOMPARE(site.Count(QStringLiteral("\"User\"")), 1);
  }

  // The server ends the connection between two edits (a restart, an administrator): the
  // edit is refused with a clear message and nothing of it is kept; the next one connects
  // anew and goes through.
  void ALostConnectionIsSaidAndMadeAgain() {
    TestSite site;
    store::Connection& main = site.main();
    const QVariant pid = main.Scalar(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.isValid());
    store::Connection admin(QStringLiteral("Admin"));
    admin.UseServer(main.server());
    QVERIFY(admin.Open({}));
    QVERIFY(admin.Run(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}));
    store::AuditTrail audit(main, site.clock(), QStringLiteral("Ann"));
    records::Crops crops(main);
    records::CropFields maize;
    maize.name = QStringLiteral("Maize");
    QVERIFY(crops.Add(audit, maize).result != records::CropAddition::Result::kAdded);
    QVERIFY2(main.ErrorText().endsWith(
                 QStringLiteral("The connection to the database server was lost; nothing of "
                                "this change was kept\n")),
             qPrintable(main.ErrorText()));
    QCOMPARE(crops.Add(audit, maize).result, records::CropAddition::Result::kAdded);
    QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  }

  // Another program holds the write lock and keeps it (a long import, a stuck client): a
  // write waits its three turns, then gives up with a message, and nothing of it is kept.
  void AWriterThatNeverGetsTheLockGivesUp() {
    TestSite site;
    store::Connection other(QStringLiteral("Other"));
    other.UseServer(site.main().server());
    QVERIFY(other.Open({}));
    store::Transaction holding(other, store::Transaction::Lock::kWrite);
    QVERIFY(holding.Begun());
    store::AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
    records::Crops crops(site.main());
    records::CropFields maize;
    maize.name = QStringLiteral("Maize");
    QVERIFY(crops.Add(audit, maize).result != records::CropAddition::Result::kAdded);
    QCOMPARE(site.main().ErrorText(),
             QStringLiteral("The database server %1 is busy with another user's change: this "
                            "change waited 3 times 10 seconds for it and was not made. Try again "
                            "in a moment\n")
                 .arg(site.main().location()));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 0);
  }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
