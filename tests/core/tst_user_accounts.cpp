/*
 * Tests user accounts against a TestSite's main store. CheckIfAssigned says whether a user's name
 * appears as a trace in any user column other than that user's own row, and counts a failed query
 * as assigned; ReplaceUserEverywhere renames the traces in every user column, either all of them
 * or none. UserAccounts.Add, Update and Delete check a name and organization for control and
 * invisible characters, stamp who added a row and write a ReplacedGUID record on delete, while
 * ListUsers and FindUser read rows back. The helpers from support/user_traces list the user
 * columns, seed one trace in a column and count exact matches, and the site's prompter collects
 * every text shown so a test can compare them.
 */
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

// The trigger aborts any UPDATE of the given column with the message "forced failure"; the
// arguments fill %1 with the table and %2 with the column, and its fixed name allows one such
// trigger per store.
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
    // With no trace seeded, only Bob's own User row names him, which does not count.
    QTest::newRow("only his own row") << QString() << QString() << QString() << false;
    // One row per user column, named "Table.Column".
    for (const UserColumnRef& ref : AllUserColumns()) {
      QTest::addRow("%s.%s", qPrintable(ref.table), qPrintable(ref.column))
          << ref.table << ref.column << QStringLiteral("Bob") << true;
    }
    // Names are compared regardless of letter case, so "BOB" counts for Bob.
    QTest::newRow("letter case differs") << "Pathogen"
                                         << "ChangedByUser"
                                         << "BOB" << true;
    // The whole value has to match, so "Bobby" is not Bob.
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
    // A check that succeeds shows no text, whatever its answer.
    QCOMPARE(site.prompter().texts(), QStringList());
  }

  void CheckIfAssignedFailureCountsAsAssigned() {
    TestSite site;
    // With a table gone one of the queries fails, and the answer is true so a delete does not go
    // ahead.
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE PathogenLink")));
    QVERIFY(tolvane::core::CheckIfAssigned(site.main(), site.prompter(), QStringLiteral("Bob")));
    const QStringList texts = site.prompter().texts();
    QCOMPARE(texts.size(), 2);
    // The first text is the store's own error, the second the routine's message.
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
      // Each column gets one trace of Bob and one of Ann, so a correct rename leaves one of each
      // name outside the User rows.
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
    // The failure is forced at the first column the rename updates, one between and the last; the
    // User table is quoted because the trigger's SQL needs it quoted.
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
    // One trace of Bob per column, so every count below must still be exactly 1.
    for (const UserColumnRef& ref : AllUserColumns()) SeedTrace(site.main(), ref, "Bob");
    AddTrigger(site, table, column);
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("Bob"), QStringLiteral("Robert")));
    // The error text is the trigger's message.
    QVERIFY2(site.main().ErrorText().startsWith(QStringLiteral("forced failure")),
             qPrintable(site.main().ErrorText()));
    // No column holds Robert and each still holds Bob, so even updates made before the failure
    // were undone.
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
    // A name of blanks only is refused, so it cannot match the empty stamps; an empty new name is
    // refused too.
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("  "), QStringLiteral("Robert")));
    QVERIFY(!ReplaceUserEverywhere(site.main(), QStringLiteral("Bob"), QString()));
    // The empty stamp and the Bob trace are both left as they were.
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("ChangedByUser = ''")), 1);
    QCOMPARE(site.Count(QStringLiteral("Crop"), QStringLiteral("AddedByUser = 'Bob'")), 1);
  }

  void NamesNoOneCanReadAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // Each row gives the one text expected and the field the failure points to.
    const QString control =
        QStringLiteral("The User field can't hold line breaks, tabs or other control characters");
    const QString invisible =
        QStringLiteral("The User field holds no visible character, please change");
    QTest::newRow("line feed") << "Bo\nb"
                               << "Lab" << control << int(Field::kUser);
    QTest::newRow("carriage return") << "Bob\rX"
                                     << "Lab" << control << int(Field::kUser);
    QTest::newRow("tab") << "Bob\tSmith"
                         << "Lab" << control << int(Field::kUser);
    QTest::newRow("escape") << "Bob\x1b[31m"
                            << "Lab" << control << int(Field::kUser);
    // None of these strings shows a visible character: zero-width space, no-break spaces with a
    // joiner, a byte order mark with a soft hyphen, and an accent with no letter.
    QTest::newRow("zero-width space") << "\u200b"
                                      << "Lab" << invisible << int(Field::kUser);
    QTest::newRow("no-break spaces and a joiner") << "\u00a0\u200d\u00a0"
                                                  << "Lab" << invisible << int(Field::kUser);
    QTest::newRow("byte order mark and soft hyphen") << "\ufeff\u00ad"
                                                     << "Lab" << invisible << int(Field::kUser);
    QTest::newRow("a lone accent") << "\u0301"
                                   << "Lab" << invisible << int(Field::kUser);
    QTest::newRow("organization with a line feed")
        << "Bob"
        << "Lab\nX"
        << "The Organization field can't hold line breaks, tabs or other control characters"
        << int(Field::kOrganization);
    QTest::newRow("organization of a zero-width space")
        << "Bob"
        << "\u200b"
        << "The Organization field holds no visible character, please change"
        << int(Field::kOrganization);
  }
  void NamesNoOneCanReadAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, organization);
    QFETCH(QString, message);
    QFETCH(int, focus);
    TestSite site;
    UserAccounts accounts(site.session());
    Field field = Field::kNone;
    // Add fails, shows only the expected text and names the field at fault.
    QVERIFY(!accounts.Add(name, organization, &field));
    QCOMPARE(site.prompter().texts(), QStringList({message}));
    QCOMPARE(int(field), focus);
    // Only Ann's row remains.
    QCOMPARE(site.Count(QStringLiteral("\"User\"")), 1);
    // A rename to such a name is refused the same way.
    const auto ann = FindUser(site.main(), QStringLiteral("Ann"));
    QVERIFY(ann);
    // Texts from the Add are cleared, and a yes is queued in the prompter before the rename.
    site.prompter().TakeTexts();
    site.prompter().Answer({true});
    // Only the field under test carries the bad value; the other keeps Ann's own.
    QVERIFY(!accounts.Update(*ann, focus == int(Field::kUser) ? name : QStringLiteral("Ann"),
                             focus == int(Field::kUser) ? ann->organization : organization,
                             &field));
    QCOMPARE(site.prompter().texts(), QStringList({message}));
    // A refused rename writes no Change row.
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  void VisibleNamesAreAccepted_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("accents") << "Zoë Ødegård";
    // A joiner between letters and an accent after a letter are accepted, unlike the same marks
    // standing alone.
    QTest::newRow("a joiner between letters") << "Ann\u200dA";
    QTest::newRow("a letter with its accent") << "e\u0301";
    QTest::newRow("emoji") << "😀";
  }
  void VisibleNamesAreAccepted() {
    QFETCH(QString, name);
    TestSite site;
    QVERIFY(UserAccounts(site.session()).Add(name, QStringLiteral("Lab")));
    QCOMPARE(site.prompter().texts(), QStringList());
    // The name is passed as a bound value, so its characters reach the query unchanged.
    QCOMPARE(site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = ?"), {name}), 1);
  }

  void OnlyAStoredUserStampsAnAdd_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("creator");
    // A sign-in as "ann" stamps the stored spelling "Ann"; in every other row no stored user is
    // signed in, and the new row is stamped with its own name, Bob.
    QTest::newRow("a stored user") << "ann"
                                   << "Ann";
    QTest::newRow("a user not stored") << "Ghost"
                                       << "Bob";
    QTest::newRow("a name with a line feed") << "Ann\nX"
                                             << "Bob";
    QTest::newRow("nobody") << ""
                            << "Bob";
  }
  void OnlyAStoredUserStampsAnAdd() {
    QFETCH(QString, current);
    QFETCH(QString, creator);
    TestSite site;
    site.session().SignIn({current, {}, {}});
    QVERIFY(UserAccounts(site.session()).Add(QStringLiteral("Bob"), QStringLiteral("Lab")));
    QCOMPARE(site.Count(QStringLiteral("\"User\""),
                        QStringLiteral("\"User\" = 'Bob' AND AddedByUser = ?"), {creator}),
             1);
  }

  void AnAddThatMeetsATakenNameInTheStoreFails() {
    TestSite site;
    // A second row of the name written in the same moment (by a trigger here, as another
    // program would) is stopped by the store itself.
    QVERIFY(
        site.main().Run(QStringLiteral("CREATE TRIGGER rename_new AFTER INSERT ON \"User\" "
                                       "WHEN NEW.\"User\" = 'Bob' BEGIN "
                                       "INSERT INTO \"User\" (\"User\") VALUES ('BOB'); END")));
    QVERIFY(!UserAccounts(site.session()).Add(QStringLiteral("Bob"), QStringLiteral("Lab")));
    // The store's error comes first and the general message second; value() gives an empty string
    // for a missing text.
    QCOMPARE(site.prompter().texts().value(1),
             QStringLiteral("Could not add this user as a new user"));
    QVERIFY2(site.prompter().texts().value(0).contains(QStringLiteral("UNIQUE constraint failed")),
             qPrintable(site.prompter().texts().value(0)));
    // The store's refusal removed Bob's row as well, leaving only Ann.
    QCOMPARE(site.Count(QStringLiteral("\"User\"")), 1);
  }

  void ADeleteRemovesOneRowAndWritesOneRecord() {
    TestSite site;
    site.AddUser(QStringLiteral("Bob"), QStringLiteral("Lab"));
    const auto bob = FindUser(site.main(), QStringLiteral("Bob"));
    QVERIFY(bob);
    // Ann's row remains, and one ReplacedGUID row records Bob's GUID.
    QVERIFY(UserAccounts(site.session()).Delete(*bob, {}));
    QCOMPARE(site.Count(QStringLiteral("\"User\"")), 1);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID"), QStringLiteral("OldGUID = ?"), {bob->guid}),
             1);
    QCOMPARE(site.prompter().texts(), QStringList({"User 'Bob' successfully deleted!"}));
  }

  void ListAndFind() {
    TestSite site;
    site.AddUser(QStringLiteral("bert"), QStringLiteral("Lab"));
    site.AddUser(QStringLiteral("Zoë"), QStringLiteral("Øst"));
    const auto users = ListUsers(site.main());
    QVERIFY(users);
    QStringList names;
    for (const UserRecord& user : *users) names << user.name + u'/' + user.organization;
    // The order ignores letter case: by byte order "Zoë" would come before "bert".
    QCOMPARE(names, QStringList({"Ann/Brask", "bert/Lab", "Zoë/Øst"}));

    // failed starts true so the check shows FindUser clearing it.
    bool failed = true;
    const auto found = FindUser(site.main(), QStringLiteral("BERT"), &failed);
    QVERIFY(found);
    QVERIFY(!failed);
    QCOMPARE(found->name, QStringLiteral("bert"));
    // A GUID is read back as 35 characters.
    QCOMPARE(found->guid.size(), 35);
    // A trailing blank means no match, which is not counted as a failure.
    QVERIFY(!FindUser(site.main(), QStringLiteral("bert "), &failed));
    QVERIFY(!failed);
  }
};

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_user_accounts.moc"
