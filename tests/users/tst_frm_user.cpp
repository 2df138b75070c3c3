/*
 * Tests the user sign-in window FrmUser against a fresh TestSite whose prompter collects every
 * message shown, whose clock stamps new records and whose home folder holds the settings file.
 * Each test builds a window on the site's session and calls Load to fill the user list. It then
 * drives the controls by mouse and keys and checks the SignedIn, Ended and AddUserRequested
 * signals, the session's user, the prompter texts and whether settings were written. TakeTexts
 * empties the prompter, so each later comparison sees only the messages of the step under test.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/settings.h"
#include "shell/frm_user.h"
#include "support/test_site.h"
#include "user_windows.h"
#include "users/frm_new_user.h"

using tolvane::core::Session;
using tolvane::shell::FrmUser;
using tolvane::test::Choose;
using tolvane::test::Click;
using tolvane::test::Find;
using tolvane::test::Items;
using tolvane::test::TestSite;
using tolvane::users::FrmNewUser;

namespace {

// Tests check whether this file exists to tell whether a window wrote the settings.
QString SettingsFile(TestSite& site) {
  return QDir(site.Path(QStringLiteral("home"))).filePath(QStringLiteral("ZEB.INI"));
}

}  // namespace

class TestFrmUser : public QObject {
  Q_OBJECT

 private slots:
  // Checks only the static look, so a site started with nothing and no Load are enough.
  void WindowAndControls() {
    TestSite site(TestSite::Start::kNothing);
    FrmUser window(site.session());
    QCOMPARE(window.objectName(), QStringLiteral("frmUser"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tolvane - Select User"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    const std::pair<const char*, const char*> texts[] = {
        {"lblIntro",
         "Please select your name from the list of users of the Brask Tolvane Database. You can "
         "add yourself as a new user with the ADD button if you are not in the list"},
        {"lblIntro2", "If your name is already selected, just press ENTER"},
        {"lblUser", "User"},
        {"Label1", "Organization"}};
    for (const auto& [name, text] : texts) {
      QCOMPARE(Find<QLabel>(window, name)->text(), QString::fromLatin1(text));
    }
    QVERIFY(Find<QLabel>(window, "lblIntro")->font().bold());
    QVERIFY(Find<QLabel>(window, "lblIntro2")->font().bold());
    QCOMPARE(Find<QPushButton>(window, "cmdAdd")->text(), QStringLiteral("&ADD"));
    QCOMPARE(Find<QPushButton>(window, "cmdOK")->text(), QStringLiteral("&OK"));
    QCOMPARE(Find<QPushButton>(window, "cmdCancel")->text(), QStringLiteral("&Cancel"));
    QVERIFY(Find<QPushButton>(window, "cmdOK")->isDefault());
    QVERIFY(Find<QComboBox>(window, "cmbUsers")->isEditable());
    auto* organization = Find<QLineEdit>(window, "txtOrganization");
    QVERIFY(organization->isReadOnly());
    QCOMPARE(organization->maxLength(), 100);
    auto* picture = Find<QLabel>(window, "Image1");
    QVERIFY(!picture->pixmap().isNull());
    window.show();
    // Geometry is only settled once the window is exposed, so the picture is measured after this
    // wait.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The picture takes the left half.
    QCOMPARE(picture->x(), 0);
    // One pixel of slack covers rounding on odd widths, e.g. a window 401 wide halves to 200 and a
    // picture 201 wide still passes.
    QVERIFY(qAbs(picture->width() - window.width() / 2) <= 1);
  }

  // A first run: no settings file, no users. The person adds himself through the Manage
  // Users window and signs in; the next run offers him at once.
  void FirstRunAddYourselfAndSignIn() {
    TestSite site(TestSite::Start::kNothing);
    FrmUser window(site.session());
    window.Load();
    window.show();
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    auto* users = Find<QComboBox>(window, "cmbUsers");
    auto* organization = Find<QLineEdit>(window, "txtOrganization");
    QCOMPARE(users->currentText(), QString());
    QCOMPARE(users->count(), 0);

    QPointer<FrmNewUser> manage;
    connect(&window, &FrmUser::AddUserRequested, this,
            [&] { manage = FrmNewUser::ShowFor(site.session(), window, manage); });
    Click(window, "cmdAdd");
    QVERIFY(manage);
    QVERIFY(manage->isVisible());
    QVERIFY(!manage->isModal());
    FrmNewUser* first = manage;
    Click(window, "cmdAdd");
    QCOMPARE(manage, first);  // one Manage Users window at a time
    QTest::keyClicks(Find<QComboBox>(*manage, "cmbUsers"), QStringLiteral("Ann"));
    QTest::keyClicks(Find<QLineEdit>(*manage, "txtOrganization"), QStringLiteral("Brask"));
    // Adding while nobody has signed in also fills the sign-in window's combo and organization
    // field.
    Click(*manage, "cmdAdd");
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    // Nobody had signed in before, so the new user is offered in the sign-in window.
    QCOMPARE(users->currentText(), QStringLiteral("Ann"));
    QCOMPARE(organization->text(), QStringLiteral("Brask"));
    // Exactly one row must match: the AddedBy fields come from the site's clock and the ChangedBy
    // fields stay empty or zero.
    QCOMPARE(site.Count(QStringLiteral("\"User\""),
                        QStringLiteral("\"User\" = 'Ann' AND Organization = 'Brask' AND "
                                       "AddedByUser = 'Ann' AND AddedByDate = 20100210 AND "
                                       "AddedByTime = 93005 AND ChangedByUser = '' AND "
                                       "ChangedByDate = 0 AND ChangedByTime = 0")),
             1);
    QPointer<FrmNewUser> closing = manage;
    Click(*manage, "cmdCancel");
    // The closed window is only deleted when deferred-delete events are processed, so without this
    // call the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);  // deleted once closed
    QCOMPARE(Items(*users), QStringList({"Ann"}));

    QSignalSpy signed_in(&window, &FrmUser::SignedIn);
    Click(window, "cmdOK");
    QCOMPARE(signed_in.count(), 1);
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
    QCOMPARE(site.session().user().name, QStringLiteral("Ann"));
    QCOMPARE(site.session().user().organization, QStringLiteral("Brask"));
    // Selecting UserGUID without a filter is valid here only because the table holds a single
    // user.
    QCOMPARE(site.session().user().guid,
             site.main().Scalar(QStringLiteral("SELECT UserGUID FROM \"User\"")).toString());
    // Saving records Ann as the last user, which the next Session reads from the same home folder.
    QVERIFY(site.session().SaveSettings());  // as the end of the session does

    // A new Session on the same home, prompter and clock stands for the next run of the program.
    Session next(site.prompter(), site.clock(), site.Path(QStringLiteral("home")));
    FrmUser again(next);
    again.Load();
    again.show();
    auto* next_users = Find<QComboBox>(again, "cmbUsers");
    QCOMPARE(next_users->currentText(), QStringLiteral("Ann"));
    QCOMPARE(Find<QLineEdit>(again, "txtOrganization")->text(), QStringLiteral("Brask"));
    QSignalSpy signed_in_again(&again, &FrmUser::SignedIn);
    // Return in the combo signs in because cmdOK is the default button.
    QTest::keyClick(next_users, Qt::Key_Return);
    QCOMPARE(signed_in_again.count(), 1);
    QCOMPARE(next.user().name, QStringLiteral("Ann"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList());
  }

  // An empty expected name means the sign-in is refused. The rows show that case is ignored, that
  // apostrophes and non-ASCII letters match, that trailing blanks are kept, and that empty text is
  // rejected.
  void SignInByName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("signed_in");
    QTest::newRow("known") << "O'Hara"
                           << "O'Hara";
    QTest::newRow("other letter case") << "o'hara"
                                       << "O'Hara";
    QTest::newRow("non-ASCII") << "Åse Ødegård"
                               << "Åse Ødegård";
    QTest::newRow("unknown") << "Zed"
                             << "";
    QTest::newRow("trailing blank, looked up as typed") << "Ann "
                                                        << "";
    QTest::newRow("empty") << ""
                           << "";
    // Longer than any listed name, so it is refused like an unknown one.
    QTest::newRow("300 characters") << QString(300, u'x') << "";
  }
  void SignInByName() {
    QFETCH(QString, typed);
    QFETCH(QString, signed_in);
    TestSite site(TestSite::Start::kStartedUp);
    site.AddUser(QStringLiteral("Ann"), QStringLiteral("Brask"));
    site.AddUser(QStringLiteral("O'Hara"), QStringLiteral("Kew"));
    site.AddUser(QStringLiteral("Åse Ødegård"), QStringLiteral("Ås"));
    FrmUser window(site.session());
    window.Load();
    // Drops the messages from startup and Load so that only those caused by OK are compared.
    site.prompter().TakeTexts();
    QCOMPARE(Items(*Find<QComboBox>(window, "cmbUsers")),
             QStringList({"Ann", "O'Hara", "Åse Ødegård"}));
    QSignalSpy spy(&window, &FrmUser::SignedIn);
    Find<QComboBox>(window, "cmbUsers")->setEditText(typed);
    Click(window, "cmdOK");
    // A refusal emits no signal, shows one message quoting the typed text and leaves the session
    // without a user.
    if (signed_in.isEmpty()) {
      QCOMPARE(spy.count(), 0);
      QCOMPARE(site.prompter().TakeTexts(),
               QStringList({"The user name '" + typed + "' is unknown, please change"}));
      QCOMPARE(site.session().user().name, QString());
    } else {
      QCOMPARE(spy.count(), 1);
      QCOMPARE(site.prompter().TakeTexts(), QStringList());
      QCOMPARE(site.session().user().name, signed_in);
    }
  }

  // Ann with Brask comes from the default site. Only Anna is added here.
  void OrganizationFollowsTheTypedText() {
    TestSite site;
    site.AddUser(QStringLiteral("Anna"), QStringLiteral("Lab"));
    FrmUser window(site.session());
    window.Load();
    auto* users = Find<QComboBox>(window, "cmbUsers");
    auto* organization = Find<QLineEdit>(window, "txtOrganization");
    // Clearing first makes the typing start from nothing rather than from the preselected name.
    users->setEditText({});
    const std::pair<QChar, const char*> steps[] = {
        {u'A', ""}, {u'n', ""}, {u'n', "Brask"}, {u'a', "Lab"}, {u'x', ""}};
    for (const auto& [key, shown] : steps) {
      QTest::keyClicks(users, QString(key));
      QCOMPARE(organization->text(), QString::fromLatin1(shown));
    }
    QTest::keyClick(users, Qt::Key_Backspace);
    QCOMPARE(users->currentText(), QStringLiteral("Anna"));
    QCOMPARE(organization->text(), QStringLiteral("Lab"));

    Choose(users, QStringLiteral("Ann"));
    QCOMPARE(organization->text(), QStringLiteral("Brask"));
    users->setEditText(QStringLiteral("Nobody"));
    // Emitting activated by hand with text that is not in the list clears the organization instead
    // of keeping Brask.
    emit users->activated(users->currentIndex());
    QCOMPARE(organization->text(), QString());
    // texts() does not clear the prompter, so this proves nothing was shown during the whole test,
    // Load included.
    QCOMPARE(site.prompter().texts(), QStringList());
  }

  void CancelWritesTheSettingsTheCloseBoxDoesNot() {
    // The inner block destroys the first window before the second one is built on the same
    // session.
    TestSite site(TestSite::Start::kNothing);
    {
      FrmUser window(site.session());
      window.Load();
      window.show();
      QSignalSpy ended(&window, &FrmUser::Ended);
      // close() acts as the title-bar close box: it emits no Ended and writes no settings.
      window.close();
      QVERIFY(!QFile::exists(SettingsFile(site)));
      QCOMPARE(ended.count(), 0);
    }
    FrmUser window(site.session());
    window.Load();
    window.show();
    QSignalSpy ended(&window, &FrmUser::Ended);
    // Cancel hides the window, emits Ended once and writes the settings file.
    Click(window, "cmdCancel");
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.isVisible());
    QVERIFY(QFile::exists(SettingsFile(site)));
  }

  // A main store that cannot be opened: its errors are shown, the list stays empty, OK says
  // why it cannot sign in, and Cancel still writes the settings.
  void MainStoreThatCannotBeOpened() {
    TestSite site(TestSite::Start::kNothing);
    // Plain text is written where the main store is expected, so opening it fails.
    const QString store = site.Path(QStringLiteral("home/Database/Tolvane.mdb"));
    QDir().mkpath(QFileInfo(store).absolutePath());
    QFile file(store);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();

    FrmUser window(site.session());
    window.Load();
    window.show();
    // Load shows two messages: the first names the file and says it was left alone, the second
    // says the store is not open.
    const QStringList shown = site.prompter().TakeTexts();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], store +
                           " is not a database file (it holds other data); it was left as "
                           "it is\n");
    QVERIFY2(shown[1].contains(QStringLiteral("is not open")), qPrintable(shown[1]));
    auto* users = Find<QComboBox>(window, "cmbUsers");
    QCOMPARE(users->count(), 0);

    QSignalSpy signed_in(&window, &FrmUser::SignedIn);
    // Typing into the empty list looks nothing up, so it shows nothing.
    QTest::keyClicks(users, QStringLiteral("Ann"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList());  // typing stays quiet
    Click(window, "cmdOK");
    QCOMPARE(signed_in.count(), 0);
    // OK repeats the "not open" message and the window stays up for another try.
    QCOMPARE(site.prompter().TakeTexts(), QStringList({shown[1]}));
    QVERIFY(window.isVisible());

    QSignalSpy ended(&window, &FrmUser::Ended);
    Click(window, "cmdCancel");
    QCOMPARE(ended.count(), 1);
    QVERIFY(QFile::exists(SettingsFile(site)));
    // The failed open and the settings write both leave the bad store's bytes unchanged.
    QFile untouched(store);
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("not a database"));
  }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestFrmUser)
#include "tst_frm_user.moc"
