// The server commands of the command-line tool, against databases of the test server.
#include <QTemporaryDir>
#include <QTest>

#include "cli_run.h"
#include "core/session.h"
#include "records/crops.h"
#include "store/audit_trail.h"
#include "store/server_admin.h"
#include "support/scripted_prompter.h"
#include "support/test_database.h"
#include "support/test_site.h"

using namespace tolvane;
using test::Cli;
using test::TestDatabase;

namespace {

QString Url(const TestDatabase& database) { return database.setting()->Url(); }

// The count and checksum of every table of a main store, one line each.
QStringList Digests(store::Connection& connection) {
  QStringList lines;
  for (const store::Table& table : store::Tables()) {
    if (table.exchange_only) continue;
    const store::TableDigest digest = store::DigestTable(connection, table);
    lines << QStringLiteral("%1: %2 rows, checksum %3")
                 .arg(table.name)
                 .arg(digest.rows)
                 .arg(QString::fromLatin1(digest.checksum));
  }
  return lines;
}

}  // namespace

class TestServerCli : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qunsetenv(store::kServerVariable); }

  void InitMakesTheSiteUseTheServer() {
    QTemporaryDir home;
    TestDatabase database;
    QVERIFY2(database.setting(), qPrintable(database.problem()));
    const auto made =
        Cli(home.path(), {QStringLiteral("server"), QStringLiteral("init"), Url(database)});
    QCOMPARE(made.err, QString());
    QCOMPARE(made.out, QStringLiteral("Created the tables and the countries of a main database "
                                      "in %1\nThis site now keeps its main database there "
                                      "(%2/server.ini)\n")
                           .arg(Url(database), home.path()));
    QCOMPARE(made.code, 0);
    const auto again =
        Cli(home.path(), {QStringLiteral("server"), QStringLiteral("init"), Url(database)});
    QVERIFY2(again.out.startsWith(QStringLiteral("The database %1 holds Tolvane's tables "
                                                 "already; nothing was changed\n")
                                      .arg(Url(database))),
             qPrintable(again.out));
    // The site's own commands now reach the server.
    QCOMPARE(Cli(home.path(), {QStringLiteral("add-user"), QStringLiteral("Bea"),
                               QStringLiteral("--organization"), QStringLiteral("Kew")})
                 .code,
             0);
    const auto check = Cli(home.path(), {QStringLiteral("server"), QStringLiteral("check")});
    QVERIFY2(check.out.contains(QStringLiteral("\nUser: 1 rows, checksum ")),
             qPrintable(check.out));
    QVERIFY2(check.out.endsWith(QStringLiteral("The database %1 is sound\n").arg(Url(database))),
             qPrintable(check.out + check.err));
    QCOMPARE(check.code, 0);
  }

  void BadSettingsAndForeignDatabasesAreRefused_data() {
    QTest::addColumn<QString>("url");      // %1: the test database's URL without the database
    QTest::addColumn<QString>("setup");    // run in the test database first
    QTest::addColumn<QString>("message");  // the first line said, %1: the URL
    QTest::newRow("a password") << "postgresql://ann:secret@localhost/tolvane"
                                << ""
                                << "The server setting %1 holds a password; the program never "
                                   "keeps one: put it in ~/.pgpass or PGPASSWORD";
    QTest::newRow("not a server address") << "tolvane.example.org/tolvane"
                                          << ""
                                          << "The server setting %1 is not a server address of "
                                             "the form postgresql://user@host:port/database";
    QTest::newRow("no database") << "postgresql://ann@localhost/"
                                 << ""
                                 << "The server setting %1 names no database "
                                    "(postgresql://user@host:port/database)";
    QTest::newRow("server down") << "postgresql://ann@localhost:1/tolvane"
                                 << ""
                                 << "The database server %1 cannot be reached: it is not "
                                    "running, or the host or port is wrong";
    QTest::newRow("another program's database")
        << ""
        << "CREATE TABLE invoices (number integer)"
        << "The database %1 holds tables of another program (public.invoices); Tolvane keeps "
           "its records in a database of its own. Nothing was changed";
  }
  void BadSettingsAndForeignDatabasesAreRefused() {
    QFETCH(QString, url);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QTemporaryDir home;
    TestDatabase database;
    QVERIFY2(database.setting(), qPrintable(database.problem()));
    if (url.isEmpty()) url = Url(database);
    if (!setup.isEmpty()) {
      store::Connection connection(QStringLiteral("Setup"));
      connection.UseServer(database.setting());
      QVERIFY2(connection.Open({}) && connection.Run(setup), qPrintable(connection.ErrorText()));
    }
    const auto run = Cli(home.path(), {QStringLiteral("server"), QStringLiteral("init"), url});
    QCOMPARE(run.err.section(u'\n', 0, 0), message.arg(url));
    QVERIFY(run.code != 0);
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("server.ini"))));
  }

  // A site's embedded store moves to the server row for row; a database with records of
  // its own is never written to.
  void MigrateCopiesEveryRowOnce() {
    QTemporaryDir source_home;
    test::IsolateDataSources(source_home.path());
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    QString source_file;
    QStringList source_digests;
    {
      core::Session source(prompter, clock, source_home.path());
      QVERIFY(source.StartUp());
      store::AuditTrail audit(source.main(), clock, QStringLiteral("Ann"));
      records::Crops crops(source.main());
      for (const char* name : {"Maize", "O'Brien's oat", "wheat", "Wheat bis"}) {
        records::CropFields fields;
        fields.name = QString::fromUtf8(name);
        fields.description = QStringLiteral("  kept as typed \n");
        QVERIFY(crops.Add(audit, fields).result == records::CropAddition::Result::kAdded);
      }
      records::CropFields changed;
      changed.name = QStringLiteral("Maize");
      changed.treatment = QStringLiteral("Hot water");
      QVERIFY(crops.Update(audit, 1, changed).ok);
      QVERIFY(
          source.main().Run(QStringLiteral("UPDATE Country SET Region = 'Europa', "
                                           "ChangedByDate = 20100210 WHERE ISO_2 = 'FR'")));
      source_digests = Digests(source.main());
      source_file = source.main().location();
    }
    TestDatabase database;
    QVERIFY2(database.setting(), qPrintable(database.problem()));
    QTemporaryDir home;
    QVERIFY(store::WriteServerSetting(home.path(), *database.setting()));
    const QStringList migrate = {QStringLiteral("server"), QStringLiteral("migrate"),
                                 QStringLiteral("--from"), source_file};
    const auto run = Cli(home.path(), migrate);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, source_digests.join(u'\n') +
                          QStringLiteral("\nCopied %1 into %2; every table matches\n")
                              .arg(source_file, Url(database)));
    QCOMPARE(run.code, 0);
    store::Connection server(QStringLiteral("Server"));
    server.UseServer(database.setting());
    QVERIFY(server.Open({}));
    QCOMPARE(Digests(server), source_digests);

    const auto twice = Cli(home.path(), migrate);
    // The seeded countries count as no records; the one the site changed does. The update
    // changed two columns (the description was stored as typed).
    QCOMPARE(twice.err, QStringLiteral("The database %1 holds records already (4 Crop, 1 "
                                       "Country, 2 Change); a store is copied only into a new "
                                       "database. Nothing was changed\n")
                            .arg(Url(database)));
    QCOMPARE(twice.code, 1);
    QCOMPARE(Digests(server), source_digests);
  }

  void CheckNamesWhatIsWrong() {
    test::TestSite site(test::TestSite::Start::kStartedUp);
    QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE Crop DROP COLUMN Treatment")));
    QVERIFY(site.main().Run(QStringLiteral("DROP INDEX ux_Country_Country")));
    const auto run =
        Cli(site.Path(QStringLiteral("home")), {QStringLiteral("server"), QStringLiteral("check")});
    QVERIFY2(run.out.contains(QStringLiteral("The table Crop has the columns cropid, cropguid, "
                                             "cropname, dataprovider, verifiedby, description, "
                                             "bestpractices, ")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("Country names are not kept unique (the index "
                                             "ux_Country_Country is missing)\n")),
             qPrintable(run.out));
    QVERIFY2(run.out.endsWith(QStringLiteral("has 2 problems\n")), qPrintable(run.out));
    QCOMPARE(run.code, 1);
  }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_server_cli.moc"
