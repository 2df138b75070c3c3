/*
 * Tests start-up: SettleFolders choosing the data, main database and exchange folders from the
 * data setting and an odbc.ini, FindTextEditor choosing an editor from the setting and the VISUAL
 * and EDITOR variables, and Session::StartUp on a TestSite. A session reports through the site's
 * prompter, whose collected texts are the checks for failures: a folder that cannot be made, a
 * program folder whose name is not UTF-8, a last user name that no user could have, and a settings
 * file that cannot be written. Saving writes the signed-in user, and a later session on the same
 * folder reads them back.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/folders.h"
#include "core/settings.h"
#include "support/test_site.h"

using namespace tolvane::core;
using tolvane::test::TestSite;

namespace {

// Parent folders are made first; a failed QVERIFY returns from this helper and marks the test
// failed, while the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class TestStartUp : public QObject {
  Q_OBJECT

 private slots:
  void FolderRules_data() {
    QTest::addColumn<QString>("data_setting");
    QTest::addColumn<QString>("odbc_ini");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("main_database");
    QTest::addColumn<QString>("exchange");
    // "P" stands for the program folder and is filled in by the test body.
    QTest::newRow("defaults") << ""
                              << ""
                              << "P"
                              << "P/Database"
                              << "P/Database";
    // A data folder moves the data and main database folders, while the exchange folder stays
    // under the program folder.
    QTest::newRow("data folder set") << "/srv/data"
                                     << ""
                                     << "/srv/data"
                                     << "/srv/data/Database"
                                     << "P/Database";
    // The folder of each named file is taken, so "/d/Data/tolvane.MDB" gives "/d/Data"; the
    // section and file names here match regardless of letter case, and both DBQ and Database keys
    // are read.
    QTest::newRow("data sources name the files")
        << "/srv/data"
        << "[zeb]\nDBQ=/d/Data/tolvane.MDB\n[ZEB_Import]\nDatabase=/x/ZEB_IMPORT.mdb\n"
        << "/srv/data"
        << "/d/Data"
        << "/x";
    // Sections naming other files leave the defaults.
    QTest::newRow("data sources name other files")
        << ""
        << "[ZEB]\nDatabase=/d/Data/Other.mdb\n[ZEB_Import]\nDatabase=/x/Other.mdb\n"
        << "P"
        << "P/Database"
        << "P/Database";
    // Only the exact sections count, so [ZEB2] is ignored.
    QTest::newRow("other sections do not count") << ""
                                                 << "[ZEB2]\nDatabase=/d/Tolvane.mdb\n"
                                                 << "P"
                                                 << "P/Database"
                                                 << "P/Database";
  }
  void FolderRules() {
    QFETCH(QString, data_setting);
    QFETCH(QString, odbc_ini);
    QFETCH(QString, data);
    QFETCH(QString, main_database);
    QFETCH(QString, exchange);
    TestSite site(TestSite::Start::kNothing);
    // An odbc.ini is written into the site's folder only for rows that give one.
    if (!odbc_ini.isEmpty()) WriteFile(site.Path(QStringLiteral("odbc.ini")), odbc_ini.toUtf8());
    const QString program = site.Path(QStringLiteral("home"));
    const Folders folders = SettleFolders(program, data_setting);
    // Only the expected strings contain "P", so "P/Database" becomes the program folder followed
    // by "/Database".
    const auto expand = [&](QString path) { return path.replace(u'P', program); };
    QCOMPARE(folders.program, program);
    QCOMPARE(folders.data, data == u"P" ? program : data);
    QCOMPARE(folders.main_database,
             main_database.startsWith(u'P') ? expand(main_database) : main_database);
    QCOMPARE(folders.exchange, exchange.startsWith(u'P') ? expand(exchange) : exchange);
  }

  void TextEditor_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("visual");
    QTest::addColumn<QByteArray>("editor");
    QTest::addColumn<QString>("settled");
    // A setting naming an existing program is kept even with VISUAL set.
    QTest::newRow("existing program kept")
        << "/bin/sh" << QByteArray("vi") << QByteArray() << "/bin/sh";
    QTest::newRow("the word Notepad kept")
        << "Notepad" << QByteArray() << QByteArray() << "Notepad";
    // A setting naming no existing file gives way to VISUAL.
    QTest::newRow("missing program replaced by VISUAL")
        << "/no/such/editor" << QByteArray("/bin/cat") << QByteArray("/bin/ls") << "/bin/cat";
    // With no setting and VISUAL naming no existing file, EDITOR is used, here a bare command
    // name.
    QTest::newRow("EDITOR when VISUAL is not installed")
        << "" << QByteArray("/no/such/editor") << QByteArray("sh") << "sh";
  }
  void TextEditor() {
    QFETCH(QString, setting);
    QFETCH(QByteArray, visual);
    QFETCH(QByteArray, editor);
    QFETCH(QString, settled);
    // Each row sets both variables, empty ones included, so no row sees values left by the row
    // before.
    qputenv("VISUAL", visual);
    qputenv("EDITOR", editor);
    QCOMPARE(FindTextEditor(setting), settled);
  }

  void FirstStartCreatesFoldersAndStores() {
    TestSite site(TestSite::Start::kNothing);
    QVERIFY(site.session().StartUp());
    // A first start on an empty site makes everything without showing a single text.
    QVERIFY(site.prompter().texts().isEmpty());
    const Folders& folders = site.session().folders();
    QVERIFY(QFileInfo(folders.MainDatabaseFile()).isFile());
    QVERIFY(QFileInfo(folders.ExchangeDatabaseFile()).isFile());
    // The main store is listed as created before the exchange store.
    QCOMPARE(site.session().created_stores(),
             QStringList({folders.MainDatabaseFile(), folders.ExchangeDatabaseFile()}));
  }

  void AFolderThatCannotBeMadeIsNamed() {
    TestSite site(TestSite::Start::kNothing);
    // A file named blocker makes any folder below it impossible to create.
    WriteFile(site.Path(QStringLiteral("blocker")), "a file where a folder should be");
    const QString data = site.Path(QStringLiteral("blocker/data"));
    // The settings file in the program folder points the data folder below that file.
    WriteFile(site.Path(QStringLiteral("home/ZEB.INI")), ("ZEB_FilePath=" + data).toUtf8());
    QVERIFY(!site.session().StartUp());
    const QStringList texts = site.prompter().texts();
    // At least one further text follows the one naming the folder.
    QVERIFY(texts.size() >= 2);
    QCOMPARE(texts[0], QStringLiteral("The folder %1 cannot be created").arg(data));
  }

  void SettingsAreWrittenWithTheSignedInUser() {
    // The default start leaves Ann of Brask signed in, as the checks below require.
    TestSite site;
    site.session().settings().SetSwitch(u"ShowCropID=", true);
    QVERIFY(site.session().SaveSettings());
    const Settings saved = ReadSettings(site.session().folders().SettingsFile());
    QCOMPARE(saved.user, QStringLiteral("Ann"));
    QCOMPARE(saved.organization, QStringLiteral("Brask"));
    // The data folder saved is the program folder, home.
    QCOMPARE(saved.data_path, site.Path(QStringLiteral("home")));
    QVERIFY(saved.Switch(u"ShowCropID="));

    // The next start shows the last user again.
    Session next(site.prompter(), site.clock(), site.Path(QStringLiteral("home")));
    QVERIFY(next.StartUp());
    QCOMPARE(next.user().name, QStringLiteral("Ann"));
    QVERIFY(next.settings().Switch(u"ShowCropID="));
  }

  void AProgramFolderNotInUtf8IsRefused() {
    TestSite site(TestSite::Start::kNothing);
    // The variable is saved so it can be put back once the folder has been read.
    const QByteArray saved = qgetenv("TOLVANE_HOME");
    // Latin-1 "Zoë": the byte 0xEB alone is no UTF-8.
    qputenv("TOLVANE_HOME", QFile::encodeName(site.Path()) + "/Zo\xeb");
    // ProgramFolder reads TOLVANE_HOME, and the byte that is not UTF-8 decodes to the replacement
    // character.
    const QString folder = ProgramFolder();
    // Put back before any check can end the test early.
    qputenv("TOLVANE_HOME", saved);
    QVERIFY(folder.contains(QChar::ReplacementCharacter));
    Session session(site.prompter(), site.clock(), folder);
    QVERIFY(!session.StartUp());
    // StartUp refuses the folder with this single text.
    QCOMPARE(site.prompter().texts(),
             QStringList({QStringLiteral("The program folder %1 has a name that is not valid "
                                         "UTF-8; set TOLVANE_HOME to a folder whose name is")
                              .arg(folder)}));
    // Nothing was made in a folder of another name.
    QCOMPARE(QDir(site.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
  }

  void ALastUserNoUserCouldHaveIsLeftOut_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("noted");
    // Blanks around a name are trimmed; an empty name is no fault and adds no note.
    QTest::newRow("a name") << QByteArray("User= Ann ") << "Ann" << false;
    QTest::newRow("none") << QByteArray("User=") << "" << false;
    // 256 letters are past what a user name may hold.
    QTest::newRow("longer than a name") << "User=" + QByteArray(256, 'a') << "" << true;
    QTest::newRow("a tab inside") << QByteArray("User=A\tnn") << "" << true;
    QTest::newRow("only a zero-width space") << QByteArray("User=\xe2\x80\x8b") << "" << true;
  }
  void ALastUserNoUserCouldHaveIsLeftOut() {
    QFETCH(QByteArray, line);
    QFETCH(QString, user);
    QFETCH(bool, noted);
    TestSite site(TestSite::Start::kNothing);
    const QString file = site.Path(QStringLiteral("home/ZEB.INI"));
    // The Organization line shows that the rest of the file is still read after a user name is
    // left out.
    WriteFile(file, line + "\r\nOrganization=Brask\r\n");
    QVERIFY(site.session().StartUp());
    QCOMPARE(site.session().user().name, user);
    QCOMPARE(site.prompter().texts(),
             noted ? QStringList({QStringLiteral("The last user named in %1 is not a valid user "
                                                 "name; it was left out")
                                      .arg(file)})
                   : QStringList());
  }

  void UnwritableSettingsFileIsReported() {
    TestSite site;
    // A folder made at the settings file's path makes the write fail.
    QVERIFY(QDir().mkpath(site.session().folders().SettingsFile()));  // a folder in its place
    QVERIFY(!site.session().SaveSettings());
    // The failure is the last text shown.
    QCOMPARE(site.prompter().texts().last(), QStringLiteral("The settings could not be saved to %1")
                                                 .arg(site.session().folders().SettingsFile()));
  }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_start_up.moc"
