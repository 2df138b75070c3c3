#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "cli_run.h"

using tolvane::test::Cli;
using tolvane::test::CliEnvironment;
using tolvane::test::Run;

namespace {

QString MainFile(const QString& home) { return home + QStringLiteral("/Database/Tolvane.mdb"); }
QString ArchiveFile(const QString& home) {
  return home + QStringLiteral("/Database/ZEB_Import.7z");
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on a store of a site that no program has open.
class Store {
 public:
  explicit Store(const QString& file) : name_(QStringLiteral("store%1").arg(++count_)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    QVERIFY(db.open());
  }
  ~Store() {
    QSqlDatabase::database(name_).close();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlQuery Query() const { return QSqlQuery(QSqlDatabase::database(name_)); }

  // Every row of every table, in order: equal dumps mean equal stores.
  QByteArray Dump() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery tables = Query();
    tables.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
      QSqlQuery rows = Query();
      if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid")
                         .arg(tables.value(0).toString()))) {
        return "unreadable: " + rows.lastError().text().toUtf8();
      }
      hash.addData(tables.value(0).toString().toUtf8());
      while (rows.next()) {
        for (int i = 0; i < rows.record().count(); ++i) {
          hash.addData(rows.value(i).toString().toUtf8() + '\x1f');
        }
        hash.addData("\n");
      }
    }
    return hash.result().toHex();
  }

 private:
  QString name_;
  static inline int count_ = 0;
};

// A site whose store holds `crops` crops, each with one change record, and the change set
// it exported of them.
void MakeSendingSite(const QString& home, int crops) {
  QCOMPARE(Cli(home, {QStringLiteral("init")}).code, 0);
  {
    Store store(MainFile(home));
    QSqlQuery query = store.Query();
    QVERIFY(query.exec(QStringLiteral("BEGIN")));
    for (int i = 1; i <= crops; ++i) {
      const QString guid = QStringLiteral("{crop-%1}").arg(i, 8, 10, QChar(u'0'));
      QVERIFY(query.exec(QStringLiteral("INSERT INTO Crop VALUES (%1, '%2', 'crop %1', '', '', "
                                        "'Grown on the plains of site A, row %1.', '', '', "
                                        "'Ann', 20100210, %3, 'Ann', 20100211, 100)")
                             .arg(i)
                             .arg(guid)
                             .arg(80000 + i % 60)));
      QVERIFY(query.exec(QStringLiteral("INSERT INTO Change VALUES (%1, '{change-%1}', 'Crop', "
                                        "'Description', '', 'Grown on the plains of site A, "
                                        "row %1.', '%2', %1, 'Ann', 20100211, 100)")
                             .arg(i)
                             .arg(guid)));
    }
    QVERIFY(query.exec(QStringLiteral("COMMIT")));
  }
  const Run exported = Cli(
      home, {QStringLiteral("export"), QStringLiteral("--since"), QStringLiteral("2010-01-01")});
  QVERIFY2(exported.code == 0, qPrintable(exported.err));
}

// Gives the receiving site `home` a fresh store and the archive of the sending site.
void MakeReceivingSite(const QString& home, const QString& sender) {
  QDir(home).removeRecursively();
  QCOMPARE(Cli(home, {QStringLiteral("init")}).code, 0);
  QVERIFY(QFile::copy(ArchiveFile(sender), ArchiveFile(home)));
}

}  // namespace

class TestImportCli : public QObject {
  Q_OBJECT

 private slots:
  // A dry run prints the summary and the preview and leaves the store byte for byte; without
  // --yes and without a terminal the question is answered Cancel; --yes imports.
  void ImportAndDeletionsFromTheCommandLine() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    MakeSendingSite(a, 2);
    MakeReceivingSite(b, a);
    const QByteArray before = Bytes(MainFile(b));

    const Run dry = Cli(b, {QStringLiteral("import"), QStringLiteral("--dry-run")});
    QVERIFY2(dry.code == 0, qPrintable(dry.err));
    QVERIFY2(dry.out.contains(QStringLiteral("There are 2 new 0 updated 0 deleted Crop records")),
             qPrintable(dry.out));
    QVERIFY2(dry.out.contains(QStringLiteral("what the import would change (nothing has been "
                                             "changed)")),
             qPrintable(dry.out));
    QCOMPARE(Bytes(MainFile(b)), before);

    const Run asked = Cli(b, {QStringLiteral("import")});
    QCOMPARE(asked.code, 1);
    QVERIFY2(asked.err.contains(QStringLiteral("[answered Cancel]")), qPrintable(asked.err));
    QCOMPARE(Bytes(MainFile(b)), before);

    const Run done = Cli(b, {QStringLiteral("import"), QStringLiteral("--yes")});
    QVERIFY2(done.code == 0, qPrintable(done.err));
    QVERIFY2(done.err.contains(QStringLiteral("Import finished!")), qPrintable(done.err));
    QVERIFY(QFile::exists(b + QStringLiteral("/ImportReport.txt")));
    QCOMPARE(Cli(b, {"show", "crop", "crop 2"}).code, 0);

    const Run deletions = Cli(b, {QStringLiteral("deletions")});
    QCOMPARE(deletions.code, 0);
    QVERIFY2(deletions.out.startsWith(QStringLiteral("List of deletions for import DB, list "
                                                     "generated by ")),
             qPrintable(deletions.out));
    QVERIFY(deletions.out.endsWith(QStringLiteral("\n \n")));

    QCOMPARE(Cli(b, {"import", "--yes", "--yes"}).code, 2);
    QCOMPARE(Cli(b, {"deletions", "extra"}).code, 2);
  }

  // An import killed at any moment leaves the store as it was before, or, once committed,
  // as the whole import made it: never anything in between.
  void AKilledImportLeavesTheStoreWhole() {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    MakeSendingSite(a, 4000);
    MakeReceivingSite(b, a);
    QByteArray before;
    {
      Store store(MainFile(b));
      before = store.Dump();
    }
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Cli(b, {QStringLiteral("import"), QStringLiteral("--yes")}).code, 0);
    const qint64 whole = timer.elapsed();
    QByteArray after;
    {
      Store store(MainFile(b));
      after = store.Dump();
    }
    QVERIFY(after != before);

    QRandomGenerator random(20101213);
    int cut_short = 0;
    for (int round = 0; round < 12; ++round) {
      MakeReceivingSite(b, a);
      QProcess process;
      process.setProcessEnvironment(CliEnvironment(b));
      process.start(QStringLiteral(CLI_PATH), {QStringLiteral("import"), QStringLiteral("--yes")});
      QVERIFY(process.waitForStarted());
      QThread::msleep(random.bounded(static_cast<quint32>(whole) + 1));
      if (process.state() == QProcess::Running) {
        ::kill(pid_t(process.processId()), SIGKILL);
        ++cut_short;
      }
      process.waitForFinished();
      Store store(MainFile(b));
      const QByteArray now = store.Dump();
      QVERIFY2(now == before || now == after, qPrintable(QStringLiteral("round %1").arg(round)));
    }
    QVERIFY2(cut_short > 0, "no import was cut short: the change set is too small");
  }
};

QTEST_GUILESS_MAIN(TestImportCli)
#include "tst_import_cli.moc"
