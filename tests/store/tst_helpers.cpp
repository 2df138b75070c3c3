/*
 * Checks the store's small helpers one at a time: quoting text for SQL, plain text replacement,
 * the user-and-time stamp text, the form of record GUIDs, reading stamps from a clock, wildcard
 * file lookup and copying a data file. Each copy test uses its own temporary folder and checks the
 * folder's contents afterwards, so no helper file may be left behind. One test runs a second
 * thread that watches the target while it is copied over again and again.
 */
#include <unistd.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "store/clock.h"
#include "store/helpers.h"
#include "support/test_site.h"

using namespace tolvane::store;

class TestHelpers : public QObject {
  Q_OBJECT

 private slots:
  // QuoteSql wraps the text in apostrophes and doubles each apostrophe inside it; percent and
  // underscore, which are special only to LIKE, pass unchanged.
  void QuoteSqlDoublesApostrophes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("one apostrophe") << "Côte d'Ivoire"
                                    << "'Côte d''Ivoire'";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("only apostrophes") << "''"
                                      << "''''''";
    QTest::newRow("percent and underscore stay") << "50%_x"
                                                 << "'50%_x'";
  }
  void QuoteSqlDoublesApostrophes() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QuoteSql(text), quoted);
  }

  // ReplaceText replaces each occurrence of find in the original text once, left to right and
  // case-sensitively; an empty find returns the text unchanged.
  void ReplaceText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    // Each a becomes aa and the inserted text is not searched again, so three letters become six.
    QTest::newRow("never rescans") << "aaa"
                                   << "a"
                                   << "aa"
                                   << "aaaaaa";
    QTest::newRow("empty find") << "abc"
                                << ""
                                << "x"
                                << "abc";
    QTest::newRow("replacement equals find") << "abc"
                                             << "b"
                                             << "b"
                                             << "abc";
    QTest::newRow("empty text") << ""
                                << "a"
                                << "b"
                                << "";
    QTest::newRow("case-sensitive") << "Aa"
                                    << "a"
                                    << "b"
                                    << "Ab";
    QTest::newRow("longer find") << "x--y--"
                                 << "--"
                                 << "+"
                                 << "x+y+";
    QTest::newRow("to nothing") << "a'b'"
                                << "'"
                                << ""
                                << "ab";
  }
  void ReplaceText() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(tolvane::store::ReplaceText(text, find, replacement), result);
  }

  // MakeStampText writes the user, a comma and a space, then the date as yyyy-MM-dd and the time
  // as HH:mm:ss, taken from yyyymmdd and hhmmss numbers: 93005 becomes 09:30:05.
  void MakeStampText_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << "Ann" << 20100210 << 93005 << "Ann, 2010-02-10 09:30:05";
    QTest::newRow("midnight") << "Ann" << 20100210 << 0 << "Ann, 2010-02-10 00:00:00";
    // A date of 0 writes nothing for the date, which leaves two spaces between the comma and the
    // time.
    QTest::newRow("no date") << "Ann" << 0 << 120000 << "Ann,  12:00:00";
    // An empty or blank user gives an empty stamp, whatever the date and time.
    QTest::newRow("empty user") << "" << 20100210 << 93005 << "";
    QTest::newRow("blank user") << "   " << 20100210 << 93005 << "";
    // The apostrophe stays single, because the stamp text is not quoted for SQL.
    QTest::newRow("user with apostrophe")
        << "O'Neil" << 20261212 << 235959 << "O'Neil, 2026-12-12 23:59:59";
  }
  void MakeStampText() {
    QFETCH(QString, user);
    QFETCH(int, date);
    QFETCH(int, time);
    QFETCH(QString, text);
    QCOMPARE(tolvane::store::MakeStampText(user, date, time), text);
  }

  // NewRecordGuid must give 8, 4, 4 and 16 upper-case hex digits joined by three dashes, 35
  // characters in all, and 1000 calls must give 1000 different values.
  void RecordGuidsHaveTheFixedForm() {
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{16}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
      const QString guid = NewRecordGuid();
      QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
      seen.insert(guid);
    }
    QCOMPARE(seen.size(), 1000);
    // Small fields and bytes keep their leading zeros: 10 is written 0A.
    const QUuid small(0x1, 0x2, 0x3, 0, 10, 0, 0, 0, 0, 0, 0xff);
    QCOMPARE(RecordGuid(small), QStringLiteral("00000001-0002-0003-000A0000000000FF"));
    QCOMPARE(RecordGuid(small).size(), 35);
  }

  // GetStamps turns one reading of the fixed clock, 2010-02-10 09:30:05, into both numbers: date
  // 20100210 and time 93005.
  void StampsComeFromOneReading() {
    const tolvane::test::FixedClock clock({QDate(2010, 2, 10), QTime(9, 30, 5)});
    const Stamps stamps = GetStamps(clock);
    QCOMPARE(stamps.date, 20100210);
    QCOMPARE(stamps.time, 93005);
  }

  // Each pattern is looked up in a folder that holds the file ZEB_Import.7z and the subfolder sub.
  // The characters * and ? act as wildcards, and a folder the pattern names does not count as a
  // file.
  void FileExistsMatchesWildcards_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("exists");
    QTest::newRow("plain") << "ZEB_Import.7z" << true;
    QTest::newRow("star") << "*.7z" << true;
    QTest::newRow("question mark") << "ZEB_Import.?z" << true;
    QTest::newRow("no match") << "*.mdb" << false;
    QTest::newRow("missing") << "Other.7z" << false;
    QTest::newRow("a folder is no file") << "sub" << false;
  }
  void FileExistsMatchesWildcards() {
    QFETCH(QString, pattern);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ZEB_Import.7z")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(FileExists(dir.filePath(pattern)), exists);
  }

  // With fail-if-exists set, the first copy succeeds and the second fails because the target
  // exists. With it cleared, the target is overwritten with the source's new content, and a
  // missing source fails.
  void CopyDataFileHonoursFailIfExists() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    const QString target = dir.filePath(QStringLiteral("b.mdb"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("first");
    file.close();
    QVERIFY(CopyDataFile(source, target, true));
    QVERIFY(!CopyDataFile(source, target, true));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("second");
    file.close();
    QVERIFY(CopyDataFile(source, target, false));
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("second"));
    QVERIFY(!CopyDataFile(dir.filePath(QStringLiteral("missing")), target, false));
  }

  // The source and target start as 64 KiB files of different bytes. A watcher thread checks with
  // access() whether the target exists and counts each miss until all 200 copies are done. No miss
  // may occur, every copy must succeed, and only the two files may remain.
  void CopyDataFileNeverLeavesTheTargetMissing() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    const QString target = dir.filePath(QStringLiteral("b.mdb"));
    for (const QString& path : {source, target}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(64 * 1024, path == source ? 'n' : 'o'));
    }
    // Another program that looks for the target while it is replaced must always find it.
    std::atomic_bool done{false};
    // These are atomic because both the watcher thread and the test thread use them.
    std::atomic_int missing{0};
    std::thread watcher([&] {
      const QByteArray name = QFile::encodeName(target);
      while (!done) {
        if (::access(name.constData(), F_OK) != 0) ++missing;
      }
    });
    bool copied = true;
    // The copy comes before the && so that it runs on every pass even after a failure, while
    // copied remembers any failure.
    for (int i = 0; i < 200; ++i) copied = CopyDataFile(source, target, false) && copied;
    done = true;
    watcher.join();
    QVERIFY(copied);
    QCOMPARE(missing.load(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.mdb", "b.mdb"}));
  }

  // A folder as the source makes the copy fail. The target must still read old, and no other file
  // may be left in the folder.
  void AFailedCopyKeepsTheOldTarget() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("b.mdb"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    // A folder cannot be read as a file: the copy fails with the old target intact.
    QVERIFY(!CopyDataFile(dir.path(), target, false));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"b.mdb"}));
  }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
