/*
 * Tests PackExchangeDatabase and UnpackExchangeDatabase against the 7-Zip console program, which
 * must be installed. Archives we pack must pass 7-Zip's test, list one LZMA2 member named
 * ZEB_Import.mdb and extract to the same bytes. Archives 7-Zip makes must unpack to the target.
 * Both functions return an empty string on success and a message otherwise. On failure the message
 * starts with the named file, the target keeps its old content, and no other file is left beside
 * it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/archive_7z.h"

using tolvane::exchange::PackExchangeDatabase;
using tolvane::exchange::UnpackExchangeDatabase;

namespace {

// 7-Zip's own console program: 7zz (Debian's 7zip), or 7z / 7za (p7zip).
QString SevenZip() {
  // The names are tried in order and the first one found on PATH is used; an empty string means
  // none.
  for (const char* name : {"7zz", "7z", "7za"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty()) return path;
  }
  return {};
}

// Exit code and standard output of one 7-Zip run; `code` stays -1 unless set from the process.
struct Run {
  int code = -1;
  QString out;
};

// Runs 7-Zip in `folder`, so relative archive and member paths resolve there. It waits up to 60000
// ms and reads standard output in the local 8-bit encoding.
Run SevenZipRun(const QStringList& arguments, const QString& folder) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(SevenZip(), arguments);
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// A file big enough to span several chunks, with bytes of every value.
QByteArray Sample() {
  // 300000 bytes from a fixed formula, so every run packs the same content and results compare
  // byte for byte.
  QByteArray bytes;
  for (qint64 i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7919) % 251);
  return bytes;
}

// Fails the current test if the file cannot be opened or written in full.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Read(const QString& path) {
  QFile file(path);
  // Gives an empty array when the file cannot be opened, so a missing file never equals a
  // non-empty expectation.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestArchive7z : public QObject {
  Q_OBJECT

 private slots:
  // Stops the whole run at once if none of the 7-Zip names is found, instead of failing each test.
  void initTestCase() {
    QVERIFY2(!SevenZip().isEmpty(), "7-Zip is missing: scripts/setup installs the 7zip package");
  }

  void SevenZipReadsOurArchive() {
    QTemporaryDir dir;
    const QByteArray bytes = Sample();
    Write(dir.filePath("source file.mdb"), bytes);
    QCOMPARE(PackExchangeDatabase(dir.filePath("source file.mdb"), dir.filePath("ZEB_Import.7z")),
             QString());
    // After a successful pack, no ZEB_Import.7z.part remains beside the archive.
    QVERIFY(!QFile::exists(dir.filePath("ZEB_Import.7z.part")));
    QCOMPARE(SevenZipRun({"t", "ZEB_Import.7z"}, dir.path()).code, 0);
    const Run listing = SevenZipRun({"l", "-slt", "ZEB_Import.7z"}, dir.path());
    QCOMPARE(listing.code, 0);
    // With -slt each entry, the archive itself included, has a "Path = " line, so 2 means exactly
    // one member.
    QCOMPARE(listing.out.count(QStringLiteral("\nPath = ")), 2);  // the archive and one member
    // The member is named ZEB_Import.mdb although the source file was "source file.mdb".
    QVERIFY(listing.out.contains(QStringLiteral("\nPath = ZEB_Import.mdb\n")));
    QVERIFY(listing.out.contains(QStringLiteral("LZMA2")));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    // "e" extracts without folders into out, and -aoa overwrites without asking.
    QCOMPARE(SevenZipRun({"e", "ZEB_Import.7z", "-oout", "-aoa"}, dir.path()).code, 0);
    QCOMPARE(Read(dir.filePath("out/ZEB_Import.mdb")), bytes);
  }

  void WeReadSevenZipsArchive() {
    QTemporaryDir dir;
    const QByteArray bytes = Sample();
    QVERIFY(QDir().mkpath(dir.filePath("in")));
    Write(dir.filePath("in/ZEB_Import.mdb"), bytes);
    Write(dir.filePath("in/other.txt"), "not this one");
    // other.txt is added before ZEB_Import.mdb, so unpacking must pick the member by name, not by
    // position.
    QCOMPARE(
        SevenZipRun({"a", "../made.7z", "other.txt", "ZEB_Import.mdb"}, dir.filePath("in")).code,
        0);
    QCOMPARE(UnpackExchangeDatabase(dir.filePath("made.7z"), dir.filePath("target.mdb")),
             QString());
    QCOMPARE(Read(dir.filePath("target.mdb")), bytes);
  }

  // Each archive is made in a folder that holds ZEB_Import.mdb (the sample) and evil.mdb,
  // by the 7-Zip arguments given, or written as the bytes given.
  void BadArchivesAreNamedAndLeaveTheTarget_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("seven_zip");
    // Room in bytes passed to the unpack; -1 leaves the function's default.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<QString>("problem");
    const QStringList none;
    const QString unreadable = QStringLiteral(
        "%1 cannot be read: it is not a 7-Zip archive, or it is damaged or cut short (it may "
        "not have arrived whole); nothing was unpacked from it");
    QTest::newRow("not an archive") << QByteArray("hello") << none << qint64(-1) << unreadable;
    QTest::newRow("empty file") << QByteArray("") << none << qint64(-1) << unreadable;
    // A null array means no file is written at all, unlike the "empty file" row, whose empty but
    // non-null array writes a zero-byte file.
    QTest::newRow("missing") << QByteArray() << none << qint64(-1)
                             << "%1 cannot be read: there is no such file";
    // "cut" is a marker: the archive is packed by us and then cut to half its size.
    QTest::newRow("cut short") << QByteArray("cut") << none << qint64(-1) << unreadable;
    QTest::newRow("password") << QByteArray()
                              << QStringList{"a", "-psecret", "../a.7z", "ZEB_Import.mdb"}
                              << qint64(-1) << unreadable;
    // A stored path that climbs out of the folder names no member of ours.
    QTest::newRow("path with ../")
        << QByteArray() << QStringList{"a", "-spf2", "../a.7z", "../in/evil.mdb"} << qint64(-1)
        << "%1 holds no ZEB_Import.mdb";
    // A member that unpacks to more than the room there is: refused, not written.
    QTest::newRow("bomb") << QByteArray() << QStringList{"a", "../a.7z", "ZEB_Import.mdb"}
                          << qint64(100000) << "%1 unpacks to more than the 0 MB free beside ";
  }

  void BadArchivesAreNamedAndLeaveTheTarget() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, seven_zip);
    QFETCH(qint64, room);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.7z");
    QVERIFY(QDir().mkpath(dir.filePath("in")));
    Write(dir.filePath("in/ZEB_Import.mdb"), Sample());
    Write(dir.filePath("in/evil.mdb"), "evil");
    // Only one way of making a.7z applies per row: 7-Zip arguments, the "cut" marker, or literal
    // bytes. A null array makes no archive.
    if (!seven_zip.isEmpty()) {
      QCOMPARE(SevenZipRun(seven_zip, dir.filePath("in")).code, 0);
    } else if (content == "cut") {
      QCOMPARE(PackExchangeDatabase(dir.filePath("in/ZEB_Import.mdb"), archive), QString());
      QFile file(archive);
      QVERIFY(file.resize(file.size() / 2));
    } else if (!content.isNull()) {
      Write(archive, content);
    }
    // The target is filled first, so the checks below can prove a failed unpack leaves it
    // untouched.
    Write(dir.filePath("target.mdb"), "previous");
    const QString said = UnpackExchangeDatabase(archive, dir.filePath("target.mdb"), room);
    // %1 becomes the archive path. startsWith is used because some messages go on, e.g. the room
    // message continues with the folder.
    QVERIFY2(said.startsWith(problem.arg(archive)), qPrintable(said));
    // The library's own words, when it has any, come last on a line of their own.
    QVERIFY2(said.count(u'\n') == 0 || said.section(u'\n', 1).startsWith(u"Details: "),
             qPrintable(said));
    QCOMPARE(Read(dir.filePath("target.mdb")), QByteArray("previous"));
    // Only files in the top folder are listed, so the in folder is ignored. Apart from the
    // archive, only target.mdb may remain.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("a.7z"));
    QCOMPARE(left, QStringList{"target.mdb"});  // no half-written member beside it
  }

  // An archive without ZEB_Import.mdb is named in the message, and the target file is not created.
  void ArchiveWithoutTheMemberIsNamed() {
    QTemporaryDir dir;
    Write(dir.filePath("other.txt"), "x");
    QCOMPARE(SevenZipRun({"a", "other.7z", "other.txt"}, dir.path()).code, 0);
    QCOMPARE(UnpackExchangeDatabase(dir.filePath("other.7z"), dir.filePath("t.mdb")),
             dir.filePath("other.7z") + QStringLiteral(" holds no ZEB_Import.mdb"));
    QVERIFY(!QFile::exists(dir.filePath("t.mdb")));
  }

  // Packing a missing source gives a message starting with its path and " cannot be read", and the
  // archive already there keeps its bytes.
  void FailedPackingKeepsTheOldArchive() {
    QTemporaryDir dir;
    Write(dir.filePath("ZEB_Import.7z"), "old archive");
    const QString said =
        PackExchangeDatabase(dir.filePath("missing.mdb"), dir.filePath("ZEB_Import.7z"));
    QVERIFY2(said.startsWith(dir.filePath("missing.mdb") + QStringLiteral(" cannot be read")),
             qPrintable(said));
    QCOMPARE(Read(dir.filePath("ZEB_Import.7z")), QByteArray("old archive"));
  }
};

QTEST_GUILESS_MAIN(TestArchive7z)
#include "tst_archive_7z.moc"
