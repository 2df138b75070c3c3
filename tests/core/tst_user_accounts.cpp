#include <QTest>

#include "core/user_accounts.h"
#include "support/test_site.h"
#include "support/user_traces.h"

using namespace tolvane::core;
using tolvane::test::AllUserColumns;
using tolvane::test::CountExactly;
using tolvane::test::SeedTrace;
using tolvane::test::TestSite;
using tolvane::test::UserColumnRef;

namespace {

void AddTrigger(TestSite& site, const QString& table, const QString& column) {
  QVERIFY2(site.main().Run(QStringLiteral("CREATE TRIGGER forced_failure BEFORE UPDATE OF %2 ON %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                               .arg(table, column)),
           qPrintable(site.main().ErrorText()));
}

}  // namespace

class TestUserAccounts : public QObject {
  Q_OBJECT

 private slots:
  void CheckIfAssigned_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("assigned");
    QTest::newRow("only his own row") << QString() << QString() << QString() << false;
    for (const UserColumnRef& ref : AllUserColumns()) {
      QTest::addRow("%s.%s", qPrintable(ref.table), qPrintable(ref.column))
          << ref.table << ref.column << QStringLiteral("Bob") << true;
    }
    QTest::newRow("letter case differs") << "Pathogen"
                                         << "ChangedByUser"
                                         << "BOB" << true;
    QTest::newRow("another user's trace") << "Crop"
                                          << "AddedByUser"
                                          << "Bobby" << false;
  }
  void CheckIfAssigned() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(bool, assigned);
    TestSite site;
    site.AddUser(QStringLiteral("Bob"), QStringLiteral("Brask"));
    // Having changed his own row leaves him as unassigned as having added it.
    QVERIFY(site.main().Run(
        QStringLiteral("UPDATE \"User\" SET ChangedByUser = 'Bob' WHERE \"User\" = 'Bob'")));
    if (!table.isEmpty()) SeedTrace(site.main(), {table, column}, stored);
    QCOMPARE(tolvane::core::CheckIfAssigned(site.main(), site.prompter(), QStringLiteral("Bob")),
             assigned);
    QCOMPARE(site.prompter().texts(), QStringList());
  }

  void CheckIfAssignedFailureCountsAsAssigned() {
    TestSite site;
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE PathogenLink")));
    QVERIFY(tolvane::core::CheckIfAssigned(site.main(), site.prompter(), QStringLiteral("Bob")));
    const QStringList texts = site.prompter().texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("no such table: PathogenLink")),
             qPrintable(texts[0]));
    QCOMPARE(texts[1],
             QStringLiteral(
                 "Error in CheckIfAssigned routine for user 'Bob' aborting delete functionality"));
  }

  void ReplaceRewritesEveryUserColumn() {
    TestSite site;
    site.AddUser(QStringLiteral("Bob"), QStringLiteral("Brask"));
    for (const UserColumnRef& ref : AllUserColumns()) {
      SeedTrace(site.main(), ref, QStringLiteral("Bob"));
      SeedTrace(site.main(), ref, QStringLiteral("Ann"));
    }
    QVERIFY2(
        ReplaceUserEverywhere(site.main(), QStringLiteral("Bob"), QStringLiteral("Bøb O'Neil")),
        qPrintable(site.main().ErrorText()));
    for (const UserColumnRef& ref : AllUserColumns()) {
      const QString where = ref.table + u'.' + ref.column;
      // Both users added their own User rows.
      const qint64 own = ref.table == u"User" && ref.column == u"AddedByUser" ? 1 : 0;
      QVERIFY2(CountExactly(site.main(), ref, QStringLiteral("Bob")) == 0, qPrintable(where));
      QVERIFY2(CountExactly(site.main(), ref, QStringLiteral("Bøb O'Neil")) == 1 + own,
               qPrintable(where));
      QVERIFY2(CountExactly(site.main(), ref, QStringLiteral("Ann")) == 1 + own, qPrintable(where));
    }
    // The row's own name is the rename's to change, by its GUID.
    QCOMPARE(site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = 'Bob'")), 1);
  }

  void ReplaceIsAllOrNothing_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("first statement") << "Change"
                                     << "ChangeUser";
    QTest::newRow("midway") << "PathogenCrop"
                            << "ChangedByUser";
    QTest::newRow("last statement") << "\"User\""
                                    << "ChangedByUser";
  }
  void ReplaceIsAllOrNothing() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    TestSite site;
    for (const UserColumnRef& ref : AllUserColumns()) SeedTrace(site.main(), ref, "Bob");
    AddTrigger(site, table, column);
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("Bob"), QStringLiteral("Robert")));
    QVERIFY2(site.main().ErrorText().startsWith(QStringLiteral("forced failure")),
             qPrintable(site.main().ErrorText()));
    for (const UserColumnRef& ref : AllUserColumns()) {
      QVERIFY2(CountExactly(site.main(), ref, QStringLiteral("Bob")) == 1,
               qPrintable(ref.table + u'.' + ref.column));
      QVERIFY2(CountExactly(site.main(), ref, QStringLiteral("Robert")) == 0,
               qPrintable(ref.table + u'.' + ref.column));
    }
  }

  void ReplaceRefusesAnEmptyName() {
    TestSite site;
    // Every row that was never changed holds an empty Changed stamp.
    SeedTrace(site.main(), {QStringLiteral("Crop"), QStringLiteral("AddedByUser")}, "Bob");
    QVERIFY(site.main().Run(QStringLiteral("UPDATE Crop SET ChangedByUser = ''")));
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("  "), QStringLiteral("Robert")));
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("Bob"), QString()));
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("ChangedByUser = ''")), 1);
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("AddedByUser = 'Bob'")), 1);
  }

  void ListAndFind() {
    TestSite site;
    site.AddUser(QStringLiteral("bert"), QStringLiteral("Lab"));
    site.AddUser(QStringLiteral("Zoë"), QStringLiteral("Øst"));
    const auto users = ListUsers(site.main());
    QVERIFY(users);
    QStringList names;
    for (const UserRecord& user : *users) names << user.name + u'/' + user.organization;
    QCOMPARE(names, QStringList({"Ann/Brask", "bert/Lab", "Zoë/Øst"}));

    bool failed = true;
    const auto found = FindUser(site.main(), QStringLiteral("BERT"), &failed);
    QVERIFY(found);
    QVERIFY(!failed);
    QCOMPARE(found->name, QStringLiteral("bert"));
    QCOMPARE(found->guid.size(), 35);
    QVERIFY(!FindUser(site.main(), QStringLiteral("bert "), &failed));
    QVERIFY(!failed);
  }
};

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_user_accounts.moc"
