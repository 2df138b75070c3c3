#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
  int code;
  QString out;
  QString err;
};

Run Cli(const QString& home, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TOLVANE_HOME"), home);
  environment.insert(QStringLiteral("ODBCINI"), home + QStringLiteral("/no-odbc.ini"));
  environment.insert(QStringLiteral("ODBCSYSINI"), home);
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(CLI_PATH), arguments);
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

class TestCli : public QObject {
  Q_OBJECT

 private slots:
  void InitCreatesOnceAndPathsNamesTheFiles() {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("site"));
    const Run paths = Cli(home, {QStringLiteral("paths")});
    QCOMPARE(paths.code, 0);
    QCOMPARE(paths.out, QStringLiteral("Program folder:    %1\n"
                                       "Data folder:       %1\n"
                                       "Main database:     %1/Database/Tolvane.mdb\n"
                                       "Exchange database: %1/Database/ZEB_Import.mdb\n"
                                       "Settings file:     %1/ZEB.INI\n")
                            .arg(home));
    QVERIFY(!QFileInfo::exists(home));  // looking changes nothing

    const Run first = Cli(home, {QStringLiteral("init")});
    QCOMPARE(first.code, 0);
    QCOMPARE(first.out, QStringLiteral("Created %1/Database/Tolvane.mdb\n"
                                       "Created %1/Database/ZEB_Import.mdb\n")
                            .arg(home));
    const Run again = Cli(home, {QStringLiteral("init")});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out, QStringLiteral("Both stores exist; nothing was changed.\n"));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/ZEB.INI")));
  }

  void BadStoreAndBadCommandFail() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Database")));
    QFile file(dir.filePath(QStringLiteral("Database/Tolvane.mdb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    const Run bad = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(bad.code, 1);
    QVERIFY2(bad.err.contains(QStringLiteral("is not a database file")), qPrintable(bad.err));

    const Run unknown = Cli(dir.path(), {QStringLiteral("frobnicate")});
    QCOMPARE(unknown.code, 2);
    QVERIFY(unknown.err.startsWith(QStringLiteral("Unknown command: frobnicate\nUsage:")));
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
