// An import into a site whose main store is on the server, when the server ends the
// import's connection: the store never holds part of it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "cli_run.h"
#include "sending_site.h"
#include "store/connection.h"
#include "support/store_dump.h"
#include "support/test_database.h"

using namespace tolvane;
using test::Cli;
using test::TestDatabase;

namespace {

const QString kLost = QStringLiteral(
    "The connection to the database server was lost; nothing of this change was kept");

QByteArray Dump(const TestDatabase& database) {
  store::Connection connection(QStringLiteral("Dump"));
  connection.UseServer(database.setting());
  if (!connection.Open({})) return "unopened: " + connection.ErrorText().toUtf8();
  return test::LogicalDump(connection);
}

// Ends every other connection to `database`, as a restart of the server or its administrator
// would; how many there were, or -1 when the server could not be asked.
int EndConnections(store::Connection& admin, const TestDatabase& database) {
  const QVariant ended =
      admin.Scalar(QStringLiteral("SELECT COUNT(*) FILTER (WHERE pg_terminate_backend(pid)) FROM "
                                  "pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()"),
                   {database.setting()->database});
  return ended.isValid() ? ended.toInt() : -1;
}

}  // namespace

class TestServerImportCli : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qunsetenv(store::kServerVariable); }

  // The server ends the connection at any moment of the import: the store is as it was
  // before, and the import says that it was cut short; or, when it had committed, the store
  // holds the whole import.
  void ALostConnectionLeavesTheStoreWhole() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    test::MakeSendingSite(a, 4000);
    TestDatabase fresh;
    TestDatabase receiving;
    QVERIFY2(fresh.setting() && receiving.setting(), qPrintable(fresh.problem()));
    const auto made =
        Cli(b, {QStringLiteral("server"), QStringLiteral("init"), fresh.setting()->Url()});
    QVERIFY2(made.code == 0, qPrintable(made.err));
    QVERIFY(store::WriteServerSetting(b, *receiving.setting()));
    QVERIFY(QDir().mkpath(QFileInfo(test::ArchiveFile(b)).absolutePath()));
    // Each round starts from a copy of the new store, with the sending site's archive.
    const auto start_over = [&] {
      QString problem;
      if (!receiving.BecomeCopyOf(fresh, &problem)) qWarning("%s", qPrintable(problem));
      QFile::remove(test::ArchiveFile(b));
      return problem.isEmpty() && QFile::copy(test::ArchiveFile(a), test::ArchiveFile(b));
    };

    QVERIFY(start_over());
    const QByteArray before = Dump(receiving);
    QElapsedTimer timer;
    timer.start();
    const auto whole_import = Cli(b, {QStringLiteral("import"), QStringLiteral("--yes")});
    const qint64 whole = timer.elapsed();
    QVERIFY2(whole_import.code == 0, qPrintable(whole_import.err));
    const QByteArray after = Dump(receiving);
    QVERIFY(!before.startsWith("un") && !after.startsWith("un"));
    QVERIFY(after != before);

    store::Connection admin(QStringLiteral("Admin"));
    store::ServerSetting server = *fresh.setting();
    server.database = QStringLiteral("postgres");
    admin.UseServer(server);
    QVERIFY2(admin.Open({}), qPrintable(admin.ErrorText()));
    QRandomGenerator random(20101214);
    int cut_short = 0;
    for (int round = 0; round < 10; ++round) {
      QVERIFY(start_over());
      QProcess process;
      process.setProcessEnvironment(test::CliEnvironment(b));
      process.start(QStringLiteral(CLI_PATH), {QStringLiteral("import"), QStringLiteral("--yes")});
      QVERIFY(process.waitForStarted());
      QThread::msleep(random.bounded(static_cast<quint32>(whole) + 1));
      const int ended = EndConnections(admin, receiving);
      QVERIFY2(ended >= 0, qPrintable(admin.ErrorText()));
      QVERIFY(process.waitForFinished(120000));
      const QString err = QString::fromUtf8(process.readAllStandardError());
      const QByteArray now = Dump(receiving);
      const QString where = QStringLiteral("round %1, %2 connections ended, exit code %3:\n%4")
                                .arg(round)
                                .arg(ended)
                                .arg(process.exitCode())
                                .arg(err);
      QCOMPARE(process.exitStatus(), QProcess::NormalExit);
      if (process.exitCode() == 0) {
        QVERIFY2(now == after, qPrintable(where));
        continue;
      }
      ++cut_short;
      QVERIFY2(ended > 0, qPrintable(where));
      QVERIFY2(now == before, qPrintable(where));
      QVERIFY2(err.contains(kLost), qPrintable(where));
      // Said in the program's words alone: the driver's own warnings go to the log.
      QVERIFY2(!err.contains(QStringLiteral("Unknown store error")) &&
                   !err.contains(QStringLiteral("QPSQL")) && !err.contains(QStringLiteral("QSql")),
               qPrintable(where));
    }
    QVERIFY2(cut_short > 0, "no import was cut short: the change set is too small");
  }
};

QTEST_GUILESS_MAIN(TestServerImportCli)
#include "tst_server_import_cli.moc"
