/*
 * Tests the Manage Users window (FrmNewUser) and its Replace or Delete User dialog (FrmRepUser)
 * against a real site. Fixture gives each test a site where Ann is signed in and Bob and Carl
 * exist, with the window loaded and shown. Tests drive its controls, queue answers on the scripted
 * prompter, then compare the prompter's texts, the stored rows and the window's selection.
 * UserRow, NewChanges and Replacements turn rows into strings so a whole result compares in one
 * step. The failure tests put SQLite triggers in the way mid-operation to show that nothing is
 * kept.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "shell/frm_user.h"
#include "store/connection.h"
#include "support/test_site.h"
#include "support/user_traces.h"
#include "user_windows.h"
#include "users/frm_new_user.h"
#include "users/frm_rep_user.h"

using tolvane::shell::FrmUser;
using tolvane::store::Query;
using tolvane::test::AllUserColumns;
using tolvane::test::Choose;
using tolvane::test::Click;
using tolvane::test::CountExactly;
using tolvane::test::Find;
using tolvane::test::Items;
using tolvane::test::SeedTrace;
using tolvane::test::TestSite;
using tolvane::test::UserColumnRef;
using tolvane::users::FrmNewUser;
using tolvane::users::FrmRepUser;
using tolvane::users::ReplaceAnswer;

namespace {

// The rename question must appear under this title, as RenameYourself and RenameRewritesEveryTable
// check.
const QString kRenameTitle = QStringLiteral("Confirm user name change");

QString RenameQuestion(const QString& from, const QString& to) {
  // The "? " prefix is the one the scripted prompter puts before every question it logs, so the
  // result compares directly with texts().
  return "? This will change the User name from '" + from + "' to '" + to +
         "', please confirm if you want to do that:";
}

// One user row: name, organization, the six stamps.
QStringList UserRow(TestSite& site, const QString& guid) {
  // A user added by TestSite::AddUser under the fixed clock reads back as name, organization,
  // "Ann", "20100210", "93005", "", "0", "0" when Ann added it.
  Query query(site.main(), QStringLiteral("SELECT * FROM \"User\" WHERE UserGUID = ?"));
  query.Bind(guid);
  // No row for the GUID gives an empty list, which then differs from any expected row.
  if (!query.Exec() || !query.Next()) return {};
  QStringList row = {query.Raw(u"User"), query.Raw(u"Organization")};
  for (const char* column : {"AddedByUser", "AddedByDate", "AddedByTime", "ChangedByUser",
                             "ChangedByDate", "ChangedByTime"}) {
    row << query.Raw(QString::fromLatin1(column));
  }
  return row;
}

// The change records of users (the seeded ones are all of crops).
QStringList NewChanges(TestSite& site) {
  // Filtering on Table_ = 'User' leaves out the Crop change rows that SeedTrace writes, so only
  // the window's records remain.
  Query query(site.main(),
              QStringLiteral("SELECT * FROM Change WHERE Table_ = 'User' ORDER BY ChangeID"));
  // A failed query becomes a one-item list holding the error, so the comparison shows why it
  // failed.
  if (!query.Exec()) return {site.main().ErrorText()};
  QStringList rows;
  while (query.Next()) {
    QStringList row;
    for (const char* column : {"ChangeID", "Table_", "Field", "From_", "To_", "ChangeOfGUID",
                               "ChangeOfID", "ChangeUser", "ChangeDate", "ChangeTime"}) {
      row << query.Raw(QString::fromLatin1(column));
    }
    // Each record becomes ID|table|field|from|to|GUID|ID of record|user|date|time, the shape the
    // expected strings below use.
    rows << row.join(u'|');
  }
  return rows;
}

QStringList Replacements(TestSite& site) {
  // Type = 'User' leaves out the Crop replacement rows that SeedTrace writes.
  Query query(site.main(), QStringLiteral("SELECT * FROM ReplacedGUID WHERE Type = 'User'"));
  if (!query.Exec()) return {site.main().ErrorText()};
  QStringList rows;
  while (query.Next()) {
    QStringList row;
    for (const char* column :
         {"OldGUID", "NewGUID", "Type", "ReplacedUser", "ReplacedDate", "ReplacedTime"}) {
      row << query.Raw(QString::fromLatin1(column));
    }
    rows << row.join(u'|');
  }
  return rows;
}

void AddTrigger(TestSite& site, const QString& table, const QString& column) {
  // The RAISE(ABORT) syntax is SQLite's, and the error text "forced failure" comes back in the
  // prompter's texts as "forced failure\n"; ("Pathogen", "AddedByUser") gives BEFORE UPDATE OF
  // AddedByUser ON Pathogen. The fixed trigger name allows one such trigger per site.
  QVERIFY2(site.main().Run(QStringLiteral("CREATE TRIGGER forced_failure BEFORE UPDATE OF %2 ON %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                               .arg(table, column)),
           qPrintable(site.main().ErrorText()));
}

// A site where Ann is signed in, Bob and Carl exist (each added himself, organization
// Brask), and the Manage Users window is open.
struct Fixture {
  // Together with Ann from the signed-in site, Load lists Ann, Bob and Carl in that order, as
  // WindowsAndControls checks.
  Fixture() {
    site.AddUser(QStringLiteral("Bob"), QStringLiteral("Brask"));
    site.AddUser(QStringLiteral("Carl"), QStringLiteral("Brask"));
    window.Load();
    window.show();
    users = Find<QComboBox>(window, "cmbUsers");
    organization = Find<QLineEdit>(window, "txtOrganization");
  }

  QString Guid(const QString& name) {
    // Exact-name lookup; an unknown name gives an empty text.
    return site.main()
        .Scalar(QStringLiteral("SELECT UserGUID FROM \"User\" WHERE \"User\" = ?"), {name})
        .toString();
  }

  // Only sets the texts, without activating the list, so the window's selected user stays whatever
  // was chosen before.
  void Type(const QString& name, const QString& organization_text) {
    users->setEditText(name);
    organization->setText(organization_text);
  }

  // Answers the Replace or Delete User window by driving it: `script` sets its controls and
  // clicks; what the window then hands back is the answer.
  void AnswerReplacement(std::function<void(FrmRepUser&)> script) {
    // The asker runs when the window wants a replacing user; it opens a real dialog, records which
    // user it asked about and which names it offered, and lets `script` answer.
    window.SetReplacementAsker([this, script](const QString& user_to_delete) {
      FrmRepUser dialog(site.session(), user_to_delete, &window);
      dialog.Load();
      dialog.show();
      asked_about = Find<QLineEdit>(dialog, "txtUserToDelete")->text();
      offered = Items(*Find<QComboBox>(dialog, "cmbUsers"));
      script(dialog);
      // A dialog closed without Yes reports cancelled, which the window takes as calling the
      // delete off.
      return ReplaceAnswer{dialog.cancelled(), dialog.replacing_user()};
    });
  }

  void ReplaceWith(const QString& name) {
    // An empty name answers Yes without a replacing user, that is, a plain delete.
    AnswerReplacement([name](FrmRepUser& dialog) {
      Find<QComboBox>(dialog, "cmbUsers")->setEditText(name);
      Click(dialog, "cmdYes");
    });
  }

  TestSite site;
  // Members are built in declaration order, so `site` and its session exist before the window that
  // takes them.
  FrmNewUser window{site.session(), nullptr};
  QComboBox* users = nullptr;
  QLineEdit* organization = nullptr;
  QString asked_about;
  QStringList offered;
};

// Tests compare the focus with the combo box itself, not its inner line edit.
QWidget* Focused(QWidget& window) {
  QWidget* focus = window.focusWidget();
  // An editable combo box takes the focus for its line edit.
  if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) return focus->parentWidget();
  return focus;
}

}  // namespace

class TestFrmNewUser : public QObject {
  Q_OBJECT

 private slots:
  void WindowsAndControls() {
    Fixture f;
    QCOMPARE(f.window.objectName(), QStringLiteral("frmNewUser"));
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Manage Users"));
    QVERIFY(!f.window.isModal());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(f.window.minimumSize(), f.window.maximumSize());
    QVERIFY(
        !(f.window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Find<QLabel>(f.window, "lblUser")->text(), QStringLiteral("User"));
    QCOMPARE(Find<QLabel>(f.window, "lblOrganization")->text(), QStringLiteral("Organization"));
    const std::pair<const char*, const char*> buttons[] = {{"cmdAdd", "&Add"},
                                                           {"cmdUpdate", "&Update"},
                                                           {"cmdDelete", "&Delete"},
                                                           {"cmdCancel", "&Cancel"}};
    for (const auto& [name, text] : buttons) {
      QCOMPARE(Find<QPushButton>(f.window, name)->text(), QString::fromLatin1(text));
    }
    QVERIFY(f.users->isEditable());
    QCOMPARE(Items(*f.users), QStringList({"Ann", "Bob", "Carl"}));

    FrmRepUser dialog(f.site.session(), QStringLiteral("Bob"), &f.window);
    dialog.Load();
    QCOMPARE(dialog.objectName(), QStringLiteral("frmRepUser"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Replace or Delete User"));
    QVERIFY(dialog.isModal());
    auto* intro = Find<QLabel>(dialog, "lblReplaceUser");
    QCOMPARE(intro->text(),
             QStringLiteral("You have asked to delete a User. If you want to replace it with "
                            "another User (recommended) select first that User below and click "
                            "Yes. If you want to delete normally leave that field blank and "
                            "click Yes. If you want to abort deleting or replacing click No."));
    QVERIFY(intro->font().bold());
    QVERIFY(intro->wordWrap());
    QCOMPARE(Find<QLabel>(dialog, "Label1")->text(), QStringLiteral("User that replaces"));
    QCOMPARE(Find<QLabel>(dialog, "lblUserOut")->text(),
             QStringLiteral("User to be replaced or deleted"));
    QCOMPARE(Find<QPushButton>(dialog, "cmdYes")->text(), QStringLiteral("Yes"));
    QCOMPARE(Find<QPushButton>(dialog, "cmdNo")->text(), QStringLiteral("No"));
    auto* to_delete = Find<QLineEdit>(dialog, "txtUserToDelete");
    QVERIFY(to_delete->isReadOnly());
    QCOMPARE(to_delete->text(), QStringLiteral("Bob"));
    // The dialog offers every user but the one to be deleted: Bob is left out of Ann, Bob, Carl.
    QCOMPARE(Items(*Find<QComboBox>(dialog, "cmbUsers")), QStringList({"Ann", "Carl"}));
    // Before any button is pressed the dialog counts as cancelled, so closing it without an answer
    // calls the delete off.
    QVERIFY(dialog.cancelled());
  }

  void Add_data() {
    QTest::addColumn<QString>("name");
    // An empty focus means the focus is not checked; an empty stored_name means nothing may be
    // stored.
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("stored_name");
    QTest::addColumn<QString>("stored_organization");
    const QString long_name_message =
        QStringLiteral("The User field can't hold more than 255 characters");
    const QString long_organization_message =
        QStringLiteral("The Organization field can't hold more than 100 characters");
    QTest::newRow("no user") << ""
                             << "Kew" << QStringList{"Please fill out the User field"} << "cmbUsers"
                             << ""
                             << "";
    // Blanks alone count as no name, so "   " gets the same message as "".
    QTest::newRow("blank user") << "   "
                                << "Kew" << QStringList{"Please fill out the User field"}
                                << "cmbUsers"
                                << ""
                                << "";
    QTest::newRow("no organization")
        << "Dora"
        << " " << QStringList{"Please fill out the Organization field"} << "txtOrganization"
        << ""
        << "";
    // With both fields empty only the first check speaks: one message per click, the User field
    // first.
    QTest::newRow("both missing") << ""
                                  << "" << QStringList{"Please fill out the User field"}
                                  << "cmbUsers"
                                  << ""
                                  << "";
    QTest::newRow("exists") << "Bob"
                            << "Kew"
                            << QStringList{"The user 'Bob' already exists, you can't add it again"}
                            << ""
                            << ""
                            << "";
    // Existing names are matched after trimming and regardless of letter case, and the message
    // quotes the trimmed typed text ("bob"), not the stored "Bob".
    QTest::newRow("exists in other letters, with blanks")
        << " bob  "
        << "Kew" << QStringList{"The user 'bob' already exists, you can't add it again"} << ""
        << ""
        << "";
    // Apostrophes must reach the store as typed, in both fields.
    QTest::newRow("apostrophes") << "O'Hara"
                                 << "Kew's Lab" << QStringList() << ""
                                 << "O'Hara"
                                 << "Kew's Lab";
    // Blanks around both texts are trimmed before storing.
    QTest::newRow("blanks around") << "  Dora Lee  "
                                   << "  Kew " << QStringList() << ""
                                   << "Dora Lee"
                                   << "Kew";
    QTest::newRow("non-ASCII letters") << "Åse Ødegård"
                                       << "Université de Liège" << QStringList() << ""
                                       << "Åse Ødegård"
                                       << "Université de Liège";
    // The limits are inclusive: 255 name characters and 100 organization characters are stored,
    // 256 and 101 are refused.
    QTest::newRow("longest texts") << QString(255, u'n') << QString(100, u'o') << QStringList()
                                   << "" << QString(255, u'n') << QString(100, u'o');
    QTest::newRow("name of 256") << QString(256, u'n') << "Kew" << QStringList{long_name_message}
                                 << "cmbUsers"
                                 << ""
                                 << "";
    // Both fields too long still gives only the name message, as the User field is checked first.
    QTest::newRow("name of 300") << QString(300, u'n') << QString(300, u'o')
                                 << QStringList{long_name_message} << "cmbUsers"
                                 << ""
                                 << "";
    QTest::newRow("organization of 101")
        << "Dora" << QString(101, u'o') << QStringList{long_organization_message}
        << "txtOrganization"
        << ""
        << "";
    // 304 characters with the blanks, 300 without: over the limit either way.
    QTest::newRow("organization of 300, blanks around")
        << "Dora"
        << "  " + QString(300, u'o') + "  " << QStringList{long_organization_message}
        << "txtOrganization"
        << ""
        << "";
  }
  void Add() {
    QFETCH(QString, name);
    QFETCH(QString, organization);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, stored_name);
    QFETCH(QString, stored_organization);
    Fixture f;
    f.Type(name, organization);
    // Focus is put on Cancel first, so the focus check afterwards shows that the window itself
    // moved it to the faulty field.
    Find<QPushButton>(f.window, "cmdCancel")->setFocus();
    Click(f.window, "cmdAdd");
    QCOMPARE(f.site.prompter().texts(), messages);
    if (!focus.isEmpty()) QCOMPARE(Focused(f.window)->objectName(), focus);
    if (stored_name.isEmpty()) {
      // A refused add leaves the three users of the fixture and no selected user.
      QCOMPARE(f.site.Count(QStringLiteral("\"User\"")), 3);
      QCOMPARE(f.window.selected_user().guid, QString());
      return;
    }
    QCOMPARE(f.site.Count(QStringLiteral("\"User\"")), 4);
    const QString guid = f.Guid(stored_name);
    // The stored GUID must have 35 characters.
    QCOMPARE(guid.size(), 35);
    // The fixed clock's 2010-02-10 09:30:05 is stored as date 20100210 and time 93005; the changed
    // stamps stay "", 0, 0 because the row is new.
    QCOMPARE(UserRow(f.site, guid), QStringList({stored_name, stored_organization, "Ann",
                                                 "20100210", "93005", "", "0", "0"}));
    QCOMPARE(f.window.selected_user().name, stored_name);
    QCOMPARE(f.window.selected_user().guid, guid);
    QCOMPARE(f.window.selected_user().organization, stored_organization);
    QVERIFY(Items(*f.users).contains(stored_name));
    QCOMPARE(NewChanges(f.site), QStringList());  // an add writes no audit rows
  }

  // While this window is open the sign-in window's list is emptied (count 0) but keeps its typed
  // text; closing this window refills the list, new user included.
  void AddLeavesTheSignInWindowAloneOnceSomeoneSignedIn() {
    Fixture f;
    FrmUser sign_in(f.site.session());
    // Made with the sign-in window as parent, which is what ties the two windows together here.
    FrmNewUser window(f.site.session(), &sign_in);
    window.show();  // loads the window when nobody did
    QCOMPARE(Items(*Find<QComboBox>(window, "cmbUsers")), QStringList({"Ann", "Bob", "Carl"}));
    sign_in.users_box().setEditText(QStringLiteral("Ann"));
    Find<QComboBox>(window, "cmbUsers")->setEditText(QStringLiteral("Dora"));
    Find<QLineEdit>(window, "txtOrganization")->setText(QStringLiteral("Kew"));
    Click(window, "cmdAdd");
    QCOMPARE(sign_in.users_box().currentText(), QStringLiteral("Ann"));
    QCOMPARE(sign_in.users_box().count(), 0);
    // Leaving the window refills the sign-in window's list, the close box too.
    window.close();
    QCOMPARE(Items(sign_in.users_box()), QStringList({"Ann", "Bob", "Carl", "Dora"}));
    QCOMPARE(sign_in.users_box().currentText(), QStringLiteral("Ann"));
  }

  // Bobby is added and Load called again so the list holds it; typing then shows an organization
  // only for an exact name.
  void ChoosingAndTyping() {
    Fixture f;
    f.site.AddUser(QStringLiteral("Bobby"), QStringLiteral("Kew"));
    f.window.Load();
    Choose(f.users, QStringLiteral("Carl"));
    QCOMPARE(f.organization->text(), QStringLiteral("Brask"));
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Carl"));
    QCOMPARE(f.window.selected_user().guid, f.Guid(QStringLiteral("Carl")));
    // Typing shows the organization of an exact name and empties nothing otherwise.
    f.users->setEditText({});
    f.organization->setText(QStringLiteral("typed"));
    // "Bo" matches no user exactly, so the typed organization stays.
    QTest::keyClicks(f.users, QStringLiteral("Bo"));
    QCOMPARE(f.organization->text(), QStringLiteral("typed"));
    QTest::keyClicks(f.users, QStringLiteral("b"));
    // "Bob" matches exactly and shows Brask; "Bobby" then shows Kew.
    QCOMPARE(f.organization->text(), QStringLiteral("Brask"));
    QTest::keyClicks(f.users, QStringLiteral("by"));
    QCOMPARE(f.organization->text(), QStringLiteral("Kew"));
    // "Bobbyx" matches nobody, and the last shown organization (Kew) stays.
    QTest::keyClicks(f.users, QStringLiteral("x"));
    QCOMPARE(f.organization->text(), QStringLiteral("Kew"));
    // Typing is not choosing.
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Carl"));
    f.users->setEditText(QStringLiteral("Nobody"));
    // Activating the list while its text names nobody clears the organization but keeps Carl as
    // the chosen user.
    emit f.users->activated(f.users->currentIndex());
    QCOMPARE(f.organization->text(), QString());
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Carl"));
    QCOMPARE(f.site.prompter().texts(), QStringList());
  }

  // Renaming rewrites the name in every user column of every table, keeps the GUID and
  // writes one change record.
  void RenameRewritesEveryTable() {
    Fixture f;
    // Bob and Carl get one seeded row in each of the 28 user columns, so each column holds one of
    // each before the rename.
    for (const UserColumnRef& ref : AllUserColumns()) {
      SeedTrace(f.site.main(), ref, QStringLiteral("Bob"));
      SeedTrace(f.site.main(), ref, QStringLiteral("Carl"));
    }
    const QString guid = f.Guid(QStringLiteral("Bob"));
    // Seeded change rows use IDs from 1000 up by a serial shared across tests, so the expected ID
    // of the new record is read from the store, not fixed.
    const qint64 next_change =
        f.site.main().Scalar(QStringLiteral("SELECT MAX(ChangeID) FROM Change")).toLongLong() + 1;
    f.window.Load();
    Choose(f.users, QStringLiteral("Bob"));
    // The blanks around the typed name are trimmed, so the stored name is "Rob O'Brien".
    f.users->setEditText(QStringLiteral(" Rob O'Brien "));
    // A true answer confirms the rename question.
    f.site.prompter().Answer({true});
    Click(f.window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(),
             QStringList({RenameQuestion(QStringLiteral("Bob"), QStringLiteral("Rob O'Brien"))}));
    QCOMPARE(f.site.prompter().titles(), QStringList({kRenameTitle}));
    for (const UserColumnRef& ref : AllUserColumns()) {
      const QByteArray where = (ref.table + u'.' + ref.column).toUtf8();
      // Bob had added his own row, so that stamp moves with the rest.
      const qint64 own = ref.table == u"User" && ref.column == u"AddedByUser" ? 1 : 0;
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Bob")) == 0, where);
      // Per column: Rob O'Brien holds Bob's one seeded row, plus Bob's own User row in
      // User.AddedByUser (2 there); Carl stays at 1, or 2 with his own row.
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Rob O'Brien")) == 1 + own, where);
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Carl")) == 1 + own, where);
    }
    // The row keeps its GUID; name and own AddedByUser are renamed, and the ChangedBy stamps
    // become Ann's with the fixed clock.
    QCOMPARE(UserRow(f.site, guid), QStringList({"Rob O'Brien", "Brask", "Rob O'Brien", "20100210",
                                                 "93005", "Ann", "20100210", "93005"}));
    // Exactly one change record, field User from Bob to Rob O'Brien, with ChangeOfID 0 and Ann as
    // the changing user; rewriting the other tables adds none.
    QCOMPARE(NewChanges(f.site),
             QStringList({QStringLiteral("%1|User|User|Bob|Rob O'Brien|%2|0|Ann|20100210|93005")
                              .arg(next_change)
                              .arg(guid)}));
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Rob O'Brien"));
    QCOMPARE(f.window.selected_user().guid, guid);
    QVERIFY(Items(*f.users).contains(QStringLiteral("Rob O'Brien")));
    QVERIFY(!Items(*f.users).contains(QStringLiteral("Bob")));
  }

  void RenameDeclinedOrRefused_data() {
    QTest::addColumn<QString>("new_name");
    QTest::addColumn<QStringList>("messages");
    // Declined: the prompter answers false to the rename question.
    QTest::newRow("declined") << "Robert" << QStringList{RenameQuestion("Bob", "Robert")};
    // "carl " is trimmed and matched regardless of case, and the message names the stored "Carl";
    // no question is asked.
    QTest::newRow("another user's name")
        << "carl "
        << QStringList{"The user 'Carl' already exists, you can't give that name to another user"};
    QTest::newRow("name of 256") << QString(256, u'r')
                                 << QStringList{
                                        "The User field can't hold more than 255 characters"};
  }
  void RenameDeclinedOrRefused() {
    QFETCH(QString, new_name);
    QFETCH(QStringList, messages);
    Fixture f;
    // One seeded Crop row shows that no table is rewritten when the rename stops.
    SeedTrace(f.site.main(), {QStringLiteral("Crop"), QStringLiteral("AddedByUser")}, "Bob");
    const QStringList before = UserRow(f.site, f.Guid(QStringLiteral("Bob")));
    Choose(f.users, QStringLiteral("Bob"));
    f.users->setEditText(new_name);
    // Only the "declined" row asks the question and uses this false; the others stop before
    // asking.
    f.site.prompter().Answer({false});
    Click(f.window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(), messages);
    QCOMPARE(UserRow(f.site, f.Guid(QStringLiteral("Bob"))), before);
    QCOMPARE(f.site.Count(QStringLiteral("Crop"), QStringLiteral("AddedByUser = 'Bob'")), 1);
    QCOMPARE(NewChanges(f.site), QStringList());
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Bob"));
    // Whatever way the update ends, the busy state set on the prompter is turned off again.
    QVERIFY(!f.site.prompter().busy());
  }

  // An organization change alone asks nothing and writes one change record; the ID is 1 because
  // this fixture seeded no change rows.
  void OrganizationChange() {
    Fixture f;
    const QString guid = f.Guid(QStringLiteral("Bob"));
    Choose(f.users, QStringLiteral("Bob"));
    // " Kew's " is stored trimmed as "Kew's".
    f.organization->setText(QStringLiteral(" Kew's "));
    Click(f.window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(), QStringList());  // no question, no message
    QCOMPARE(UserRow(f.site, guid),
             QStringList({"Bob", "Kew's", "Bob", "20100210", "93005", "Ann", "20100210", "93005"}));
    const QStringList changes = {
        QStringLiteral("1|User|Organization|Brask|Kew's|%1|0|Ann|20100210|93005").arg(guid)};
    QCOMPARE(NewChanges(f.site), changes);
    // Pressing again changes nothing more.
    Click(f.window, "cmdUpdate");
    QCOMPARE(NewChanges(f.site), changes);
    f.organization->setText(QString(101, u'o'));
    // 101 characters are refused before any write, and the focus goes to the organization field.
    Click(f.window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(),
             QStringList({"The Organization field can't hold more than 100 characters"}));
    QCOMPARE(Focused(f.window), f.organization);
    QCOMPARE(NewChanges(f.site), changes);
  }

  void RenameAndOrganizationTogether() {
    Fixture f;
    const QString guid = f.Guid(QStringLiteral("Bob"));
    Choose(f.users, QStringLiteral("Bob"));
    f.Type(QStringLiteral("Robert"), QStringLiteral("Kew"));
    f.site.prompter().Answer({true});
    // With both changed there are two records, the name first (ID 1) and then the organization (ID
    // 2), under one confirmation.
    Click(f.window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(), QStringList({RenameQuestion("Bob", "Robert")}));
    QCOMPARE(
        NewChanges(f.site),
        QStringList(
            {QStringLiteral("1|User|User|Bob|Robert|%1|0|Ann|20100210|93005").arg(guid),
             QStringLiteral("2|User|Organization|Brask|Kew|%1|0|Ann|20100210|93005").arg(guid)}));
    QCOMPARE(UserRow(f.site, guid), QStringList({"Robert", "Kew", "Robert", "20100210", "93005",
                                                 "Ann", "20100210", "93005"}));
  }

  // Whoever renames himself goes on under the new name: the session, his stamps and the
  // sign-in window follow.
  void RenameYourself() {
    // Uses its own window with a sign-in window as parent, so the sign-in fields can be checked to
    // follow the rename.
    Fixture f;
    FrmUser sign_in(f.site.session());
    FrmNewUser window(f.site.session(), &sign_in);
    window.Load();
    sign_in.users_box().setEditText(QStringLiteral("Ann"));
    const QString guid = f.Guid(QStringLiteral("Ann"));
    const int index = Find<QComboBox>(window, "cmbUsers")->findText(QStringLiteral("Ann"));
    // Choosing Ann takes both setting the index and emitting activated, as a person's pick from
    // the list would.
    Find<QComboBox>(window, "cmbUsers")->setCurrentIndex(index);
    emit Find<QComboBox>(window, "cmbUsers")->activated(index);
    Find<QComboBox>(window, "cmbUsers")->setEditText(QStringLiteral("Anna"));
    f.site.prompter().Answer({true});
    Click(window, "cmdUpdate");
    QCOMPARE(f.site.prompter().texts(), QStringList({RenameQuestion("Ann", "Anna")}));
    QCOMPARE(f.site.session().user().name, QStringLiteral("Anna"));
    // The session already knows Ann as Anna when the stamps are written, so ChangedByUser is
    // "Anna", as is ChangeUser in the record below.
    QCOMPARE(UserRow(f.site, guid), QStringList({"Anna", "Brask", "Anna", "20100210", "93005",
                                                 "Anna", "20100210", "93005"}));
    QCOMPARE(
        NewChanges(f.site),
        QStringList({QStringLiteral("1|User|User|Ann|Anna|%1|0|Anna|20100210|93005").arg(guid)}));
    QCOMPARE(sign_in.users_box().currentText(), QStringLiteral("Anna"));
    QCOMPARE(sign_in.organization_box().text(), QStringLiteral("Brask"));
  }

  // A failure anywhere in a rename leaves every table as it was.
  void FailedRenameChangesNothing_data() {
    // Each row puts a failing trigger at another step: rewriting stamps in another table, renaming
    // the User row, or changing the organization after the rename; all three must leave everything
    // as it was.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("messages");
    const QString failed = QStringLiteral("Could not update this user information");
    // A failure while rewriting stamps adds the "Could not Replace" message between the store's
    // error and the final one.
    QTest::newRow("rewriting the stamps")
        << "Pathogen"
        << "AddedByUser"
        << QStringList{"forced failure\n",
                       "Could not Replace user 'Bob' with 'Robert' in all tables", failed};
    QTest::newRow("renaming the row") << "\"User\""
                                      << "\"User\"" << QStringList{"forced failure\n", failed};
    QTest::newRow("changing the organization after the rename")
        << "\"User\""
        << "Organization" << QStringList{"forced failure\n", failed};
  }
  void FailedRenameChangesNothing() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, messages);
    Fixture f;
    // Bob gets one seeded row per user column, so the counts after a failure can be checked column
    // by column.
    for (const UserColumnRef& ref : AllUserColumns()) SeedTrace(f.site.main(), ref, "Bob");
    const QString guid = f.Guid(QStringLiteral("Bob"));
    const QStringList before = UserRow(f.site, guid);
    // The trigger fires only on UPDATE, so it is added after the seeding inserts and hits only the
    // window's writes.
    AddTrigger(f.site, table, column);
    f.window.Load();
    Choose(f.users, QStringLiteral("Bob"));
    f.Type(QStringLiteral("Robert"), QStringLiteral("Kew"));
    f.site.prompter().Answer({true});
    Click(f.window, "cmdUpdate");
    // The question is answered true, then the store's error and the window's messages follow it in
    // order.
    QCOMPARE(f.site.prompter().texts(), QStringList{RenameQuestion("Bob", "Robert")} + messages);
    for (const UserColumnRef& ref : AllUserColumns()) {
      const QByteArray where = (ref.table + u'.' + ref.column).toUtf8();
      const qint64 own = ref.table == u"User" && ref.column == u"AddedByUser" ? 1 : 0;
      // Every column still holds Bob once (twice in User.AddedByUser with his own row) and Robert
      // nowhere: the whole rename was rolled back.
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Bob")) == 1 + own, where);
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Robert")) == 0, where);
    }
    QCOMPARE(UserRow(f.site, guid), before);
    QCOMPARE(NewChanges(f.site), QStringList());
    // The window keeps the old name and organization as its selection after the failure.
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Bob"));
    QCOMPARE(f.window.selected_user().organization, QStringLiteral("Brask"));
    QVERIFY(!f.site.prompter().busy());
  }

  // Update and Delete act on a user chosen from the list; a typed name alone is not one.
  void NothingChosen_data() {
    // Both Update and Delete must stop with the same message when nothing was chosen from the
    // list.
    QTest::addColumn<QString>("button");
    QTest::newRow("update") << "cmdUpdate";
    QTest::newRow("delete") << "cmdDelete";
  }
  void NothingChosen() {
    QFETCH(QString, button);
    Fixture f;
    SeedTrace(f.site.main(), {QStringLiteral("Crop"), QStringLiteral("AddedByUser")}, "Ann");
    // The seeded Crop row's ChangedByUser is emptied; still finding one such row afterwards shows
    // that it was not rewritten.
    QVERIFY(f.site.main().Run(QStringLiteral("UPDATE Crop SET ChangedByUser = ''")));
    f.Type(QStringLiteral("Bob"), QStringLiteral("Brask"));
    Find<QPushButton>(f.window, "cmdCancel")->setFocus();
    bool asked = false;
    // The asker would answer a replacement with Bob if called; `asked` staying false shows the
    // dialog never opened.
    f.window.SetReplacementAsker([&](const QString&) {
      asked = true;
      return ReplaceAnswer{false, QStringLiteral("Bob")};
    });
    Click(f.window, qPrintable(button));
    QCOMPARE(f.site.prompter().texts(),
             QStringList({"Please choose the user from the list of users first"}));
    // The focus moves from Cancel to the user list, where the person must choose.
    QCOMPARE(Focused(f.window), f.users);
    QVERIFY(!asked);
    QCOMPARE(f.site.Count(QStringLiteral("\"User\"")), 3);
    QCOMPARE(f.site.Count(QStringLiteral("Crop"), QStringLiteral("ChangedByUser = ''")), 1);
  }

  // Bob is chosen first, so these rows show that the typed fields are checked even with a chosen
  // user.
  void DeleteChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no user") << " "
                             << "Brask" << QStringList{"Please fill out the User field"}
                             << "cmbUsers";
    QTest::newRow("no organization")
        << "Bob"
        << "" << QStringList{"Please fill out the Organization field"} << "txtOrganization";
    // "Zed " is trimmed to "Zed" in the message, and no focus is checked for it.
    QTest::newRow("unknown") << "Zed "
                             << "Brask"
                             << QStringList{"The user 'Zed' doesn't exist, you can't delete it"}
                             << "";
  }
  void DeleteChecks() {
    QFETCH(QString, name);
    QFETCH(QString, organization);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    Fixture f;
    Choose(f.users, QStringLiteral("Bob"));
    f.Type(name, organization);
    Find<QPushButton>(f.window, "cmdCancel")->setFocus();
    bool asked = false;
    f.window.SetReplacementAsker([&](const QString&) {
      asked = true;
      return ReplaceAnswer{false, {}};
    });
    Click(f.window, "cmdDelete");
    QCOMPARE(f.site.prompter().texts(), messages);
    if (!focus.isEmpty()) QCOMPARE(Focused(f.window)->objectName(), focus);
    QVERIFY(!asked);
    QCOMPARE(f.site.Count(QStringLiteral("\"User\"")), 3);
  }

  // A user who never acted, or only added himself, is deleted without a replacing user;
  // one replacement record keeps his own GUID.
  void DeleteWithoutReplacing_data() {
    // Dora has no traces at all; Carl's only trace is his own User row, which goes with him, so
    // neither needs a replacing user.
    QTest::addColumn<QString>("name");
    QTest::newRow("added by another user") << "Dora";
    QTest::newRow("added himself") << "Carl";
  }
  void DeleteWithoutReplacing() {
    QFETCH(QString, name);
    Fixture f;
    f.site.AddUser(QStringLiteral("Dora"), QStringLiteral("Kew"));
    // Making Ann Dora's adder means Dora's own row holds no trace of her.
    QVERIFY(f.site.main().Run(
        QStringLiteral("UPDATE \"User\" SET AddedByUser = 'Ann' WHERE \"User\" = 'Dora'")));
    f.window.Load();
    const QString guid = f.Guid(name);
    Choose(f.users, name);
    // An empty name in the dialog means a plain delete.
    f.ReplaceWith(QString());
    Click(f.window, "cmdDelete");
    QCOMPARE(f.asked_about, name);
    // The dialog never offers the user being deleted as his own replacement.
    QVERIFY(!f.offered.contains(name));
    QCOMPARE(f.site.prompter().texts(), QStringList({"User '" + name + "' successfully deleted!"}));
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("UserGUID = ?"), {guid}), 0);
    // Without a replacing user the record's OldGUID and NewGUID are both the deleted user's GUID,
    // and Ann is stamped as the replacing person.
    QCOMPARE(Replacements(f.site), QStringList({guid + "|" + guid + "|User|Ann|20100210|93005"}));
    QCOMPARE(NewChanges(f.site), QStringList());
    // After the delete both fields are empty and no user is selected.
    QCOMPARE(f.users->currentText(), QString());
    QCOMPARE(f.organization->text(), QString());
    QVERIFY(!Items(*f.users).contains(name));
    QCOMPARE(f.window.selected_user().guid, QString());
  }

  void DeleteRefusedWhenAssigned() {
    Fixture f;
    // A single trace in PathogenCropLink.ChangedByUser is enough to make Bob's data assigned.
    SeedTrace(f.site.main(), {QStringLiteral("PathogenCropLink"), QStringLiteral("ChangedByUser")},
              "Bob");
    Choose(f.users, QStringLiteral("Bob"));
    // Blanks only count as no replacing user, so the delete is refused and nothing is written.
    f.ReplaceWith(QStringLiteral("  "));
    Click(f.window, "cmdDelete");
    QCOMPARE(f.site.prompter().texts(),
             QStringList({"The user 'Bob' has assigned data, so you can't delete without "
                          "replacing with another User"}));
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = 'Bob'")), 1);
    QCOMPARE(Replacements(f.site), QStringList());
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Bob"));
  }

  // With a replacing user every trace moves to him, and the replacement record points to
  // his GUID.
  void DeleteWithReplacingUser() {
    Fixture f;
    // Bob and Carl each get one seeded row per user column, so every trace of Bob has somewhere to
    // go.
    for (const UserColumnRef& ref : AllUserColumns()) {
      SeedTrace(f.site.main(), ref, QStringLiteral("Bob"));
      SeedTrace(f.site.main(), ref, QStringLiteral("Carl"));
    }
    const QString bob = f.Guid(QStringLiteral("Bob"));
    const QString carl = f.Guid(QStringLiteral("Carl"));
    f.window.Load();
    Choose(f.users, QStringLiteral("Bob"));
    f.AnswerReplacement([](FrmRepUser& dialog) {
      // Carl is picked through the index and activated, as a person's choice from the list would
      // be.
      auto* box = Find<QComboBox>(dialog, "cmbUsers");
      const int index = box->findText(QStringLiteral("Carl"));
      box->setCurrentIndex(index);
      emit box->activated(index);
      Click(dialog, "cmdYes");
    });
    Click(f.window, "cmdDelete");
    QVERIFY(f.offered.contains(QStringLiteral("Carl")));
    QVERIFY(!f.offered.contains(QStringLiteral("Bob")));
    QCOMPARE(f.site.prompter().texts(), QStringList({"User 'Bob' successfully deleted!"}));
    for (const UserColumnRef& ref : AllUserColumns()) {
      const QByteArray where = (ref.table + u'.' + ref.column).toUtf8();
      // Both had added their own rows; Bob's went with him.
      const qint64 own = ref.table == u"User" && ref.column == u"AddedByUser" ? 1 : 0;
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Bob")) == 0, where);
      // Each column ends with Carl twice, his own seeded row and Bob's moved one; User.AddedByUser
      // has one more, Carl's own row, while Bob's own row was deleted.
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Carl")) == 2 + own, where);
    }
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("UserGUID = ?"), {bob}), 0);
    // With a replacing user the record points from Bob's GUID to Carl's.
    QCOMPARE(Replacements(f.site), QStringList({bob + "|" + carl + "|User|Ann|20100210|93005"}));
  }

  // The Replace or Delete User window keeps a person from naming the user to delete, or a
  // user who does not exist, and No calls the delete off.
  void ReplacingUserChecks() {
    // Three tries stay in the open dialog: "Bob" and " bob" are the user being deleted, regardless
    // of blanks and case, and "Zed O'Neil " names nobody.
    Fixture f;
    SeedTrace(f.site.main(), {QStringLiteral("Crop"), QStringLiteral("AddedByUser")}, "Bob");
    Choose(f.users, QStringLiteral("Bob"));
    QStringList seen;
    f.AnswerReplacement([&](FrmRepUser& dialog) {
      auto* box = Find<QComboBox>(dialog, "cmbUsers");
      for (const QString& typed :
           {QStringLiteral("Bob"), QStringLiteral(" bob"), QStringLiteral("Zed O'Neil ")}) {
        box->setEditText(typed);
        Find<QPushButton>(dialog, "cmdNo")->setFocus();
        Click(dialog, "cmdYes");
        // After each refused Yes the dialog stays open and still counts as cancelled.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.cancelled());
      }
      QCOMPARE(Focused(dialog), box);
      // TakeTexts empties the prompter's log, so the check after the delete shows that No itself
      // adds no message.
      seen = f.site.prompter().TakeTexts();
      Click(dialog, "cmdNo");
      QVERIFY(!dialog.isVisible());
    });
    Click(f.window, "cmdDelete");
    QCOMPARE(seen,
             QStringList({"The two users can't be the same", "The two users can't be the same",
                          "User 'Zed O'Neil' does not exist, please select"}));
    QCOMPARE(f.site.prompter().texts(), QStringList());
    // No calls the whole delete off: Bob, his Crop trace and the missing replacement record are
    // all as before.
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = 'Bob'")), 1);
    QCOMPARE(f.site.Count(QStringLiteral("Crop"), QStringLiteral("AddedByUser = 'Bob'")), 1);
    QCOMPARE(Replacements(f.site), QStringList());
  }

  // Closing the dialog by its close box leaves it cancelled, so Carl stays and no message appears.
  void ClosingTheReplaceWindowCallsTheDeleteOff() {
    Fixture f;
    Choose(f.users, QStringLiteral("Carl"));
    f.AnswerReplacement([](FrmRepUser& dialog) { dialog.close(); });
    Click(f.window, "cmdDelete");
    QCOMPARE(f.site.prompter().texts(), QStringList());
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = 'Carl'")), 1);
  }

  // A typed name must exist, but the user deleted is the one chosen from the list.
  void DeleteActsOnTheChosenUser() {
    // The typed "Bob" exists and passes the check, yet the dialog asks about Carl, the chosen
    // user, and Carl is the one deleted.
    Fixture f;
    Choose(f.users, QStringLiteral("Carl"));
    f.users->setEditText(QStringLiteral("Bob"));
    f.ReplaceWith({});
    Click(f.window, "cmdDelete");
    QCOMPARE(f.asked_about, QStringLiteral("Carl"));
    QCOMPARE(f.site.prompter().texts(), QStringList({"User 'Carl' successfully deleted!"}));
    QCOMPARE(Items(*f.users), QStringList({"Ann", "Bob"}));
  }

  void FailedDeleteChangesNothing() {
    Fixture f;
    for (const UserColumnRef& ref : AllUserColumns()) SeedTrace(f.site.main(), ref, "Bob");
    // The trigger fails the step that moves Bob's ChangedByUser stamps in CropSynonym to Carl.
    AddTrigger(f.site, QStringLiteral("CropSynonym"), QStringLiteral("ChangedByUser"));
    f.window.Load();
    Choose(f.users, QStringLiteral("Bob"));
    f.ReplaceWith(QStringLiteral("Carl"));
    Click(f.window, "cmdDelete");
    // Three messages: the store's error, the failed replacement, then the failed delete.
    QCOMPARE(
        f.site.prompter().texts(),
        QStringList({"forced failure\n", "Could not Replace user 'Bob' with 'Carl' in all tables",
                     "Could not delete this user"}));
    for (const UserColumnRef& ref : AllUserColumns()) {
      const QByteArray where = (ref.table + u'.' + ref.column).toUtf8();
      const qint64 own = ref.table == u"User" && ref.column == u"AddedByUser" ? 1 : 0;
      // Every column still holds Bob (twice in User.AddedByUser with his own row): all moves made
      // before the failing table were undone too.
      QVERIFY2(CountExactly(f.site.main(), ref, QStringLiteral("Bob")) == 1 + own, where);
    }
    QCOMPARE(f.site.Count(QStringLiteral("\"User\""), QStringLiteral("\"User\" = 'Bob'")), 1);
    QCOMPARE(Replacements(f.site), QStringList());
    // Bob stays the chosen user, so a person can try again straight away.
    QCOMPARE(f.window.selected_user().name, QStringLiteral("Bob"));
  }
};

QTEST_MAIN(TestFrmNewUser)
#include "tst_frm_new_user.moc"
