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

  void AddUser_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("exists") << QStringList{"add-user", " o'hara", "--organization", "Lab"} << 1
                            << ""
                            << "The user 'o'hara' already exists, you can't add it again\n";
    QTest::newRow("no organization") << QStringList{"add-user", "Bob"} << 1 << ""
                                     << "Please fill out the Organization field\n";
    QTest::newRow("no name") << QStringList{"add-user", "--organization", "Lab"} << 1 << ""
                             << "Please fill out the User field\n";
    QTest::newRow("name too long")
        << QStringList{"add-user", QString(256, u'n'), "--organization", "Lab"} << 1 << ""
        << "The User field can't hold more than 255 characters\n";
    QTest::newRow("organization too long")
        << QStringList{"add-user", "Bob", "--organization=" + QString(101, u'o')} << 1 << ""
        << "The Organization field can't hold more than 100 characters\n";
    QTest::newRow("added") << QStringList{"add-user", "--organization=Université", "  Åse "} << 0
                           << "Added user Åse\n"
                           << "";
  }
  void AddUser() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {"add-user", "O'Hara", "--organization", " Kew's "}).code, 0);
    const Run run = Cli(dir.path(), arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.code, code);
    const Run users = Cli(dir.path(), {QStringLiteral("users")});
    QCOMPARE(users.code, 0);
    QCOMPARE(users.out, code == 0 ? QStringLiteral("O'Hara\tKew's\nÅse\tUniversité\n")
                                  : QStringLiteral("O'Hara\tKew's\n"));
  }

  void UsersOfAnEmptyStoreAndBadArguments() {
    QTemporaryDir dir;
    const Run users = Cli(dir.path(), {QStringLiteral("users")});
    QCOMPARE(users.code, 0);
    QCOMPARE(users.out, QString());
    QCOMPARE(Cli(dir.path(), {"users", "extra"}).code, 2);
    QCOMPARE(Cli(dir.path(), {"add-user", "Bob", "Carl", "--organization", "Lab"}).code, 2);
    QCOMPARE(Cli(dir.path(), {"add-user", "Bob", "--organization"}).code, 2);
    QCOMPARE(Cli(dir.path(), {QStringLiteral("users")}).out, QString());
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
