#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <memory>
#include <vector>

#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "support/test_site.h"

using tolvane::test::TestSite;
namespace store = tolvane::store;

namespace {

struct Run {
  int code = -1;
  QString out;
  QString err;
};

// Starts the writer program with the site's program folder; Wait collects what it said.
class Writer {
 public:
  Writer(const QString& home, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLVANE_HOME"), home);
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(STRESS_WRITER_PATH), arguments);
  }
  Run Wait() {
    if (!process_.waitForFinished(120000)) process_.kill();
    return {process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1,
            QString::fromUtf8(process_.readAllStandardOutput()),
            QString::fromUtf8(process_.readAllStandardError())};
  }

 private:
  QProcess process_;
};

}  // namespace

class TestStress : public QObject {
  Q_OBJECT

 private slots:
  void WritersLoseNothing_data() {
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("count");
    QTest::newRow("two programs") << 2 << 300;
    // Each waiting writer looks for the lock as often as every other, so none of eight starves.
    QTest::newRow("eight programs") << 8 << 60;
  }
  // Several programs add crops, race for the same user names and update one crop, all at
  // once. Every write waits for the others' lock instead of failing, no ID or name is given
  // twice, and every update left its change record.
  void WritersLoseNothing() {
    QFETCH(int, writers);
    QFETCH(int, count);
    TestSite site;
    const QString home = site.Path(QStringLiteral("home"));
    QVERIFY(store::InsertRecord(site.main(), *store::FindTable(u"Crop"),
                                {1, store::NewRecordGuid(), QStringLiteral("Shared crop"),
                                 QString(""), QString(""), QString(""), QString(""), QString(""),
                                 QStringLiteral("Ann"), 20100210, 93005, QString(""), 0, 0}));
    std::vector<std::unique_ptr<Writer>> running;
    for (int i = 0; i < writers; ++i) {
      running.push_back(std::make_unique<Writer>(
          home,
          QStringList{QStringLiteral("write"), QString(QChar(u'A' + i)), QString::number(count)}));
    }
    for (const auto& writer : running) {
      const Run run = writer->Wait();
      QVERIFY2(run.code == 0, qPrintable(run.out + run.err));
      QVERIFY2(run.out.contains(QStringLiteral(", 0 failures")), qPrintable(run.out + run.err));
    }
    const Run check =
        Writer(home, {QStringLiteral("check"), QString::number(writers), QString::number(count)})
            .Wait();
    QCOMPARE(check.out, QStringLiteral("duplicate IDs: 0\nduplicate names: 0\nlost writes: 0\n"));
    QCOMPARE(check.code, 0);
  }
};

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
