// What the server store adds to the store tests that run on both: its catalogue, its
// comparison of names, a connection that the server ends, and servers that refuse the site.
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <thread>

#include "records/crops.h"
#include "store/audit_trail.h"
#include "store/schema.h"
#include "support/test_site.h"

using namespace tolvane;
using test::TestSite;

namespace {

// The role the test server lets in with its password alone (see scripts/with-postgres).
const QString kPasswordRole = QStringLiteral("tolvane_password");
const QByteArray kPassword = "Kernel-rot 1987";
const QByteArray kWrongPassword = "Kernel-rot 1988";

const QString kLost = QStringLiteral(
    "The connection to the database server was lost; nothing of this change was kept\n");

// Adds the crop Maize as the crop tab does; whether it was added.
bool AddMaize(TestSite& site) {
  store::AuditTrail audit(site.main(), site.clock(), QStringLiteral("Ann"));
  records::CropFields maize;
  maize.name = QStringLiteral("Maize");
  return records::Crops(site.main()).Add(audit, maize).result ==
         records::CropAddition::Result::kAdded;
}

// The first line of the last text shown, and whether it was an error.
QString LastError(test::ScriptedPrompter& prompter) {
  if (prompter.kinds().isEmpty() || prompter.kinds().last() != store::Prompter::Kind::kError) {
    return QStringLiteral("(no error shown: %1)").arg(prompter.texts().join(u'\n'));
  }
  return prompter.texts().last().section(u'\n', 0, 0);
}

}  // namespace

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
    QVERIFY(!AddMaize(site));
    QVERIFY2(main.ErrorText().endsWith(kLost), qPrintable(main.ErrorText()));
    QVERIFY2(AddMaize(site), qPrintable(main.ErrorText()));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  }

  // The server goes away for a moment (a restart): the next edit waits for it to take
  // connections again, then goes through; a server that stays away is given up on, saying so.
  void AServerThatIsAwayForAMomentIsWaitedFor_data() {
    QTest::addColumn<int>("away_ms");
    QTest::addColumn<bool>("added");
    QTest::newRow("back within the wait") << 1500 << true;
    QTest::newRow("away for longer") << 6000 << false;
  }
  void AServerThatIsAwayForAMomentIsWaitedFor() {
    QFETCH(int, away_ms);
    QFETCH(bool, added);
    TestSite site;
    store::Connection& main = site.main();
    const QVariant pid = main.Scalar(QStringLiteral("SELECT pg_backend_pid()"));
    store::ServerSetting elsewhere = *main.server();
    elsewhere.database = QStringLiteral("postgres");
    const auto allow = [&elsewhere, &main, &pid](bool allowed) {
      store::Connection admin(QStringLiteral("Admin"));
      admin.UseServer(elsewhere);
      return admin.Open({}) &&
             admin.Run(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                           .arg(main.server()->database, allowed ? "true" : "false")) &&
             (!pid.isValid() || allowed ||
              admin.Run(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}));
    };
    QVERIFY(allow(false));
    const auto back = qScopeGuard([&allow] { allow(true); });
    std::thread reopening([&allow, away_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(away_ms));
      allow(true);
    });
    qputenv("TOLVANE_WRITE_WAIT", "4");
    const bool first = AddMaize(site);  // finds the connection gone
    const bool second = AddMaize(site);
    qunsetenv("TOLVANE_WRITE_WAIT");
    reopening.join();
    QVERIFY(!first);
    QCOMPARE(second, added);
    if (!added) {
      // The server's own words on the last try follow.
      QVERIFY2(main.ErrorText().startsWith(
                   QStringLiteral("The connection to the database server %1 was lost, and the "
                                  "server did not answer again within 4 seconds; nothing was "
                                  "written. Try again when the server is back\n")
                       .arg(main.server()->Url())),
               qPrintable(main.ErrorText()));
    }
    QCOMPARE(site.Count(QStringLiteral("Crop")), added ? 1 : 0);
  }

  // The server ends the connection while it commits an edit: the program asks the server,
  // on a new connection, whether that commit was made, and says what it was told.
  void ACommitCutShortIsToldAsItEnded() {
    TestSite site;
    store::Connection& main = site.main();
    // A trigger deferred to the commit ends the connection that commits.
    QVERIFY(main.Run(QStringLiteral(
        "CREATE FUNCTION end_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NULL; END$$")));
    QVERIFY(main.Run(QStringLiteral(
        "CREATE CONSTRAINT TRIGGER end_at_commit AFTER INSERT ON Crop DEFERRABLE INITIALLY "
        "DEFERRED FOR EACH ROW EXECUTE FUNCTION end_at_commit()")));
    QVERIFY(!AddMaize(site));
    QVERIFY2(main.ErrorText().endsWith(kLost), qPrintable(main.ErrorText()));
    QVERIFY(!main.commit_in_doubt());
    QCOMPARE(site.Count(QStringLiteral("Crop")), 0);
    QVERIFY(main.Run(QStringLiteral("DROP TRIGGER end_at_commit ON Crop")));
    QVERIFY2(AddMaize(site), qPrintable(main.ErrorText()));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 1);
  }

  // Another program holds the write lock and keeps it (a long import, a stuck client): a
  // write waits its three turns, then gives up saying so, and nothing of it is kept.
  void AWriterThatNeverGetsTheLockGivesUp() {
    TestSite site;
    store::Connection other(QStringLiteral("Other"));
    other.UseServer(site.main().server());
    QVERIFY(other.Open({}));
    store::Transaction holding(other, store::Transaction::Lock::kWrite);
    QVERIFY(holding.Begun());
    qputenv("TOLVANE_WRITE_WAIT", "3");
    QVERIFY(!AddMaize(site));
    qunsetenv("TOLVANE_WRITE_WAIT");
    QCOMPARE(site.main().ErrorText(),
             QStringLiteral("The database is busy (another user is saving); nothing was changed. "
                            "Try again.\n"));
    QCOMPARE(site.Count(QStringLiteral("Crop")), 0);
  }

  // A site whose server wants a password: libpq finds it in PGPASSWORD, the program keeps
  // none. A wrong or missing one stops the start with a message that names the user and
  // never a password; the right one opens the site.
  void APasswordIsNeededAndNeverShown_data() {
    QTest::addColumn<QByteArray>("password");  // PGPASSWORD; null: unset
    QTest::newRow("wrong") << kWrongPassword;
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("right") << kPassword;
  }
  void APasswordIsNeededAndNeverShown() {
    QFETCH(QByteArray, password);
    TestSite site(TestSite::Start::kNothing);
    store::ServerSetting setting = *site.database()->setting();
    QString problem;
    // The role is the server's, not the database's: it is made once and given the password
    // anew; it owns the site's database, so that it may create the tables there.
    QVERIFY2(site.database()->RunAsAdmin(
                 QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                "'%1') THEN CREATE ROLE %1 LOGIN; END IF; END$$")
                     .arg(kPasswordRole),
                 &problem),
             qPrintable(problem));
    QVERIFY2(site.database()->RunAsAdmin(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                             .arg(kPasswordRole, QString::fromLatin1(kPassword)),
                                         &problem),
             qPrintable(problem));
    QVERIFY2(
        site.database()->RunAsAdmin(
            QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(setting.database, kPasswordRole),
            &problem),
        qPrintable(problem));
    setting.user = kPasswordRole;
    QVERIFY(store::WriteServerSetting(site.Path(QStringLiteral("home")), setting));
    // No password file of this machine may answer in the test's place.
    qputenv("PGPASSFILE", site.Path(QStringLiteral("no-pgpass")).toLocal8Bit());
    if (password.isNull()) {
      qunsetenv("PGPASSWORD");
    } else {
      qputenv("PGPASSWORD", password);
    }
    const auto restore = qScopeGuard([] {
      qunsetenv("PGPASSWORD");
      qunsetenv("PGPASSFILE");
    });

    const bool started = site.session().StartUp();
    for (const QString& text : site.prompter().texts()) {
      for (const QByteArray& secret : {kPassword, kWrongPassword}) {
        QVERIFY2(!text.contains(QString::fromLatin1(secret)), qPrintable(text));
      }
    }
    if (password != kPassword) {
      QVERIFY(!started);
      QCOMPARE(LastError(site.prompter()),
               QStringLiteral("The database server %1 refused the user %2: the password is wrong "
                              "or missing (this program keeps none: give it in ~/.pgpass or "
                              "PGPASSWORD)")
                   .arg(setting.Url(), kPasswordRole));
      QVERIFY(!site.main().IsOpen());
      return;
    }
    QVERIFY2(started, qPrintable(site.prompter().texts().join(u'\n')));
    QCOMPARE(site.main().Scalar(QStringLiteral("SELECT current_user")).toString(), kPasswordRole);
    QVERIFY(site.Count(QStringLiteral("Country")) > 0);
  }

  // A server older than the program supports is refused before anything is written to it.
  // No such server is at hand, so the database is made to answer an old release number to
  // the question the program asks: a function of the same name that its search path puts
  // before the server's own. The release the message names is the server's true one, which
  // no database can change.
  void AServerTooOldIsRefusedAndLeftAlone() {
    TestSite site(TestSite::Start::kNothing);
    const store::ServerSetting setting = *site.database()->setting();
    store::ServerSetting elsewhere = setting;
    elsewhere.database = QStringLiteral("postgres");
    store::Connection admin(QStringLiteral("Admin"));
    admin.UseServer(elsewhere);
    QVERIFY2(admin.Open({}), qPrintable(admin.ErrorText()));
    // Opened before the search path changes, which only new connections take up.
    store::Connection look(QStringLiteral("Look"));
    look.UseServer(setting);
    QVERIFY2(look.Open({}), qPrintable(look.ErrorText()));
    QVERIFY2(look.Run(QStringLiteral("CREATE FUNCTION public.current_setting(text) RETURNS text "
                                     "LANGUAGE sql AS $$SELECT '120000'::text$$")),
             qPrintable(look.ErrorText()));
    QVERIFY2(admin.Run(QStringLiteral("ALTER DATABASE %1 SET search_path = public, pg_catalog")
                           .arg(setting.database)),
             qPrintable(admin.ErrorText()));
    const QString release = admin.Scalar(QStringLiteral("SHOW server_version")).toString();
    QVERIFY(!release.isEmpty());

    QVERIFY(!site.session().StartUp());
    QCOMPARE(LastError(site.prompter()),
             QStringLiteral("The database server %1 runs PostgreSQL %2; this program needs "
                            "PostgreSQL 13 or newer")
                 .arg(setting.Url(), release));
    QVERIFY(!site.main().IsOpen());
    // Not a table, not the collation the tables use.
    QCOMPARE(look.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON "
                                        "n.oid = c.relnamespace WHERE n.nspname = 'public'"))
                 .toInt(),
             0);
    QCOMPARE(look.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_collation WHERE collname = "
                                        "'tolvane_nocase'"))
                 .toInt(),
             0);
  }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
