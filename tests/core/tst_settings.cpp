/*
 * Tests ReadSettings and WriteSettings on the settings file of "Key=value" lines, which hold four
 * text values and a set of switches that are read and set through keys that end in "=". ReadFrom
 * writes given bytes to a temporary file and reads them back, so most tests are just the bytes on
 * disk and the Settings that result. The tests cover the fixed layout a write produces, how a
 * switch value is read, text values kept as they stand with the last line winning, bytes that are
 * no setting at all, a cap on line length that skips a line and adds a note, and refusing anything
 * but a regular file. sys/stat.h supplies mkfifo for the pipe test.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings.h"

using tolvane::core::ReadSettings;
using tolvane::core::Settings;
using tolvane::core::WriteSettings;

namespace {

// The temporary folder is removed on return, after ReadSettings has read the file; if the file
// cannot be written the defaults are returned.
Settings ReadFrom(const QByteArray& content) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ZEB.INI"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(content);
  file.close();
  return ReadSettings(path);
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

 private slots:
  void OnlyAUserLineGivesDefaultsAndIsWrittenWhole() {
    Settings settings = ReadFrom("User=Ann\r\n");
    QCOMPARE(settings.user, QStringLiteral("Ann"));
    QVERIFY(settings.organization.isEmpty() && settings.editor.isEmpty() &&
            settings.data_path.isEmpty());
    // With only a User line every switch keeps its default of off.
    QVERIFY(std::ranges::none_of(settings.switches, [](bool on) { return on; }));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZEB.INI"));
    settings.data_path = QStringLiteral("/srv/tolvane");
    // Switch keys are given with their trailing "=".
    settings.SetSwitch(u"ShowCropCountryChangedBy=", true);
    QVERIFY(WriteSettings(settings, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.endsWith("\r\n"));
    // chopped(1) drops the last '\n' so split leaves no empty last element; 75 lines are the 4
    // text values plus the 71 switches counted at the end of this file.
    const QList<QByteArray> lines = written.chopped(1).split('\n');
    QCOMPARE(lines.size(), 75);
    QVERIFY(std::ranges::all_of(lines, [](const QByteArray& line) { return line.endsWith('\r'); }));
    // The text values come first in a fixed order, and an empty one is still written as "Key=".
    QCOMPARE(lines[0], QByteArray("User=Ann\r"));
    QCOMPARE(lines[1], QByteArray("Organization=\r"));
    QCOMPARE(lines[2], QByteArray("Editor=\r"));
    QCOMPARE(lines[3], QByteArray("ZEB_FilePath=/srv/tolvane\r"));
    // Switches follow from index 4 and are written as 0 or 1.
    QCOMPARE(lines[4], QByteArray("ShowPathogenID=0\r"));
    // The import requirement's Changed By switch stands after the import links, not
    // beside its Added By twin.
    QCOMPARE(lines[4 + 50], QByteArray("ShowCropCountryAddedBy=0\r"));
    // Index 4 + 53 is the 54th switch; the next one, set above, is the only switch written as 1.
    QCOMPARE(lines[4 + 53], QByteArray("ShowImportLinks=0\r"));
    QCOMPARE(lines[4 + 54], QByteArray("ShowCropCountryChangedBy=1\r"));
    QCOMPARE(lines[74], QByteArray("ShowPathogenCropLinks=0\r"));
    // Reading the written file gives back the same switches.
    QCOMPARE(ReadSettings(path).switches, settings.switches);
  }

  void SwitchValues_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("on");
    // The rows show that a value is on when it begins with the digit 1: "1 " and "10" are on,
    // while " 1", "2", "yes" and an empty value are off.
    QTest::newRow("one") << QByteArray("ShowCropID=1") << true;
    QTest::newRow("one and a blank") << QByteArray("ShowCropID=1 ") << true;
    QTest::newRow("ten") << QByteArray("ShowCropID=10") << true;
    QTest::newRow("zero") << QByteArray("ShowCropID=0") << false;
    QTest::newRow("two") << QByteArray("ShowCropID=2") << false;
    QTest::newRow("yes") << QByteArray("ShowCropID=yes") << false;
    QTest::newRow("empty") << QByteArray("ShowCropID=") << false;
    QTest::newRow("blank before") << QByteArray("ShowCropID= 1") << false;
    // The key must match exactly, letter case and length included.
    QTest::newRow("lower-case key") << QByteArray("showcropid=1") << false;
    QTest::newRow("longer key") << QByteArray("ShowCropIDs=1") << false;
  }
  void SwitchValues() {
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    QCOMPARE(ReadFrom(line + "\r\n").Switch(u"ShowCropID="), on);
    // The last line of a file is read even without a line end.
    QCOMPARE(ReadFrom(line).Switch(u"ShowCropID="), on);  // no line end at the end
  }

  void TextValuesAreTakenAsTheyStand() {
    // The second User line wins, blanks around a value are kept, a lower-case key is ignored, a
    // line may end in a bare line feed, and a value is taken after the first "=", so "/data/a=b"
    // is kept whole.
    const Settings settings = ReadFrom(
        "User=Ann\r\nOrganization=  Brask Seeds  \r\nUser=Zoë O'Neil\r\n"
        "Editor=\r\norganization=lower\r\nZEB_FilePath=/data/a=b\n");
    QCOMPARE(settings.user, QStringLiteral("Zoë O'Neil"));  // the last of two wins
    QCOMPARE(settings.organization, QStringLiteral("  Brask Seeds  "));
    QCOMPARE(settings.editor, QString());
    QCOMPARE(settings.data_path, QStringLiteral("/data/a=b"));
  }

  void GarbageLoadsWhatItCan() {
    QByteArray garbage;
    // i * 37 modulo 256 runs through every byte value once in each 256 steps, line ends and "="
    // among them, so the garbage breaks into many unreadable lines.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 37) % 256);
    // The Organization line is 200013 bytes long, well past the cap.
    const QByteArray long_line = "Organization=" + QByteArray(200000, 'o') + "\r\n";
    // The length 16 keeps the two leading NUL bytes; with them the line no longer begins with the
    // key, so ShowCropID stays off, while ShowLinkID at the very end has no line end and is still
    // read.
    const Settings settings = ReadFrom(garbage + "\r\nUser=Ann\r\n" + long_line +
                                       QByteArray("\0\0ShowCropID=1\r\n", 16) + "ShowLinkID=1");
    QCOMPARE(settings.user, QStringLiteral("Ann"));
    // A line beyond the cap is skipped, not read.
    QCOMPARE(settings.organization, QString());
    QVERIFY(settings.Switch(u"ShowLinkID="));
    QVERIFY(!settings.Switch(u"ShowCropID="));
  }

  void LinesBeyondTheCapAreSkippedWithANote_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<bool>("skipped");
    // The note expected below gives the cap as 65536 characters.
    const int cap = int(tolvane::core::kMaxSettingsLine);
    QTest::newRow("at the cap") << cap << QByteArray("\r\n") << false;
    QTest::newRow("at the cap, last line") << cap << QByteArray() << false;
    QTest::newRow("one over") << cap + 1 << QByteArray("\r\n") << true;
    QTest::newRow("one over, line feed only") << cap + 1 << QByteArray("\n") << true;
    QTest::newRow("one over, last line") << cap + 1 << QByteArray() << true;
    QTest::newRow("sixteen times over") << 16 * cap << QByteArray("\r\n") << true;
  }
  void LinesBeyondTheCapAreSkippedWithANote() {
    QFETCH(int, length);
    QFETCH(QByteArray, ending);
    QFETCH(bool, skipped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZEB.INI"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "User=" is 5 bytes, so the whole line is exactly length long; at a cap of 65536 it holds
    // 65531 'u's.
    const QByteArray user = "User=" + QByteArray(length - 5, 'u');
    file.write("ShowCropID=1\r\n" + user + ending);
    // When the long line is the last one, nothing follows it.
    if (!ending.isEmpty()) file.write("Organization=Brask\r\n");
    file.close();
    QStringList notes;
    const Settings settings = ReadSettings(path, &notes);
    // A skipped line leaves the user empty, while the lines before and after it are still read.
    QCOMPARE(settings.user, skipped ? QString() : QString::fromLatin1(user.mid(5)));
    QVERIFY(settings.Switch(u"ShowCropID="));
    QCOMPARE(settings.organization, ending.isEmpty() ? QString() : QStringLiteral("Brask"));
    QCOMPARE(notes, skipped ? QStringList({QStringLiteral("Line 2 of %1 is longer than 65536 "
                                                          "characters; it was skipped")
                                               .arg(path)})
                            : QStringList());
  }

  void OnlyARegularFileIsRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZEB.INI"));
    // A pipe that no one writes to would block a reader for good.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    QStringList notes;
    const Settings settings = ReadSettings(path, &notes);
    QVERIFY(settings.user.isEmpty());
    QCOMPARE(notes,
             QStringList({path + QStringLiteral(" is not a regular file; it was not read")}));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    notes.clear();
    // A folder in place of the file is refused with one note as well.
    ReadSettings(dir.filePath(QStringLiteral("folder")), &notes);
    QCOMPARE(notes.size(), 1);
  }

  void MissingFileGivesDefaults() {
    const Settings settings = ReadSettings(QStringLiteral("/nonexistent/ZEB.INI"));
    QVERIFY(settings.user.isEmpty());
    // The 71 switch keys and the 4 text values make up the 75 written lines checked above.
    QCOMPARE(Settings::SwitchKeys().size(), std::size_t{71});
  }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
