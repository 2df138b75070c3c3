/*
 * Exercises the Pathogen Synonym tab of the main window through the MainWindowSite fixture. Each
 * test seeds pathogens and synonyms, drives the tab's widgets and buttons (show by ID, find by
 * name, add, update, delete), and then checks several things: the prompter's message texts, the
 * widget that holds focus, the form's fields and the database rows. Data-driven tests pair a _data
 * function that builds named rows with a body that QFETCHes those columns by name. Every test
 * builds its own site, so nothing carries from one test to the next. Side effects are read back
 * from the session history and from the PathogenSynonym, Change and ReplacedGUID tables.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;

namespace {

// GUID given only to synonym 5, so the Change and ReplacedGUID rows written for that record can be
// compared against a known value.
const QString kGuid5 = QStringLiteral("00000005-0000-0000-0000000000000005");
// Second message that follows the specific reason whenever an update passes its field checks but
// is still refused, as with a too-large ID, a missing pathogen or a record deleted meanwhile.
const QString kUpdateFailure = QStringLiteral("Could not update this Pathogen Synonym");

// The description is derived from the ID, so synonym 5 reads "Seen in 5"; the tests compare
// against that text. The GUID stays empty unless given.
void AddSynonym(MainWindowSite& site, int id, int pathogen_id, const QString& synonym,
                const QString& guid = {}) {
  site.PutPathogenSynonym(id, pathogen_id, synonym, QStringLiteral("Seen in %1").arg(id), guid);
}

// Three pathogens, the third without synonyms; synonyms 1, 2 and 5 belong to the first.
void AddRecords(MainWindowSite& site) {
  site.PutPathogen(1, QStringLiteral("Fusarium oxysporum"));
  site.PutPathogen(2, QStringLiteral("Botrytis cinerea"));
  site.PutPathogen(3, QStringLiteral("Tilletia"));
  AddSynonym(site, 1, 1, QStringLiteral("Wilt"));
  AddSynonym(site, 2, 1, QStringLiteral("Panama disease"));
  AddSynonym(site, 3, 2, QStringLiteral("Grey mould"));
  AddSynonym(site, 5, 1, QStringLiteral("Yellows"), kGuid5);
  // Refill runs once, after all the puts. The selector test adds a synonym after this point and
  // only sees it once a search by ID reloads the tab.
  site.Refill();
}

// Shows a synonym the way a user would, by typing its ID and clicking the ID search. The ID is
// plain text, so callers can pass blanks around it.
void ShowSynonym(MainWindowSite& site, const QString& id) {
  site.pathogen_synonym_form().txtPathSynID->setText(id);
  site.Click(QStringLiteral("cmdSearchPathSynID"));
}

// Sets all four fields as edit text instead of choosing from the combos, so no activated signal
// fires and nothing else gets filled. The pathogen ID and the pathogen name are set independently,
// which lets a test see which of the two decides.
void Fill(MainWindowSite& site, const QString& synonym, const QString& pathogen_id,
          const QString& pathogen, const QString& type) {
  site.pathogen_synonym_form().cmbPathogenSynonym->setEditText(synonym);
  site.pathogen_synonym_form().txtPathogen4ID->setText(pathogen_id);
  site.pathogen_synonym_form().cmbPathName->setEditText(pathogen);
  site.pathogen_synonym_form().cmbPathSynType->setEditText(type);
}

}  // namespace

class TestPathogenSynonymTab : public QObject {
  Q_OBJECT

 private slots:
  // The window must be shown first: every child widget starts out hidden until its window is
  // shown, so without show() the check would pass whatever the load did.
  void LoadHidesTheDescriptionSearchButtons() {
    MainWindowSite site;
    site.window().show();
    // Description search, toggle and advanced search; the button's name doubles as the failure
    // message, so a failure says which button stayed visible.
    for (const char* name : {"cmdSearchPathSynDesc", "cmdTogglePathSyn", "cmdSearchPathSynAdv"}) {
      QVERIFY2(site.window().findChild<QPushButton*>(name)->isHidden(), name);
    }
  }

  // Both shows check their ID box alike: the synonym's ID, and the pathogen's.
  void ShowsCheckTheirId_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("shown");  // the synonym ID a successful show brings
    // Both shows share the digits-only text but not the not-found text: the synonym show quotes
    // the ID, while the pathogen show does not.
    const QStringList digits = {"Please fill out the ID field with digits only"};
    // The two shows under test; each one runs through the same seven cases below.
    const struct {
      const char* button;
      const char* box;
      const char* not_found;
      const char* closing;
      const char* id;     // a record's ID, between blanks
      const char* shown;  // the synonym it shows
    } shows[] = {
        {"cmdSearchPathSynID", "txtPathSynID", "Could not find the Pathogen Synonym ID '", "'",
         " 5 ", "5"},
        {"cmdSearchPathID", "txtPathogen4ID", "Could not find the Pathogen ID ", "", " 1 ", "2"}};
    // Rows are named by box, then case (for example "txtPathSynID empty"), so the two shows get
    // distinct row names.
    for (const auto& show : shows) {
      const auto row = [&](const char* name, const QString& id, const QStringList& messages,
                           const QString& shown) {
        QTest::addRow("%s %s", show.box, name)
            << show.button << show.box << id << messages << shown;
      };
      // Builds the show's own not-found message: for ID "8", the synonym show gives "Could not
      // find the Pathogen Synonym ID '8'" and the pathogen show gives "Could not find the Pathogen
      // ID 8".
      const auto not_found = [&](const QString& id) {
        return QStringList{show.not_found + id + show.closing};
      };
      // Blanks alone count as an empty box, not as a bad number.
      row("empty", "  ", {"Please fill out the ID field"}, "");
      // Letters, a sign and exponent notation all fail the digits check; none of them is parsed as
      // a number.
      row("12abc", "12abc", digits, "");
      row("-3", "-3", digits, "");
      row("1e3", "1e3", digits, "");
      // Eleven digits pass the digits check and are reported as not found, with no separate size
      // message.
      row("too large", "99999999999", not_found("99999999999"), "");
      row("missing", "8", not_found("8"), "");
      // Blanks around the ID are trimmed. " 5 " shows synonym 5. " 1 " on the pathogen show brings
      // synonym 2, "Panama disease", which comes first in pathogen 1's selector.
      row("blanks around", show.id, {}, show.shown);
    }
  }
  void ShowsCheckTheirId() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(QString, shown);
    MainWindowSite site;
    AddRecords(site);
    QVERIFY(site.Activate(site.ui().tabPathogenSynonym));
    // Focus is parked elsewhere so that the focus check on failure proves the show itself moved
    // focus to the ID box.
    site.pathogen_synonym_form().txtPathSynDescription->setFocus();
    site.window().findChild<QLineEdit*>(box)->setText(id);
    site.Click(button);
    QCOMPARE(site.prompter().TakeTexts(), messages);
    // On failure nothing is shown: the synonym selector stays empty, focus lands on the box that
    // was checked, and the history gains no synonym.
    if (!messages.isEmpty()) {
      QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(), QString());
      QCOMPARE(site.FocusName(), box);
      QCOMPARE(site.session().history(RecordKind::kPathogenSynonym).count(), 0);
    } else {
      // On success both shows land on pathogen 1, and the shown synonym's ID becomes the history
      // key read at 1.
      QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), shown);
      QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("1"));
      QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(),
               QStringLiteral("Fusarium oxysporum"));
      QCOMPARE(site.session().history(RecordKind::kPathogenSynonym).KeyAt(1), shown);
    }
  }

  void ShowFillsTheSynonymAndItsSelector() {
    MainWindowSite site;
    AddRecords(site);
    // Writes directly to the database, putting blanks around the type and adding a change stamp,
    // so the show has something to trim and format.
    QVERIFY(site.main().Run(QStringLiteral(
        "UPDATE PathogenSynonym SET Type = ' Common name ', ChangedByUser = 'Cy', "
        "ChangedByDate = 20091231, ChangedByTime = 235959 WHERE PathogenSynonymID = 5")));
    ShowSynonym(site, QStringLiteral("5"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(),
             QStringLiteral("Yellows"));
    // The selector holds only pathogen 1's three synonyms, in alphabetical order; "Grey mould" of
    // pathogen 2 is left out.
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathogenSynonym),
             (QStringList{"Panama disease", "Wilt", "Yellows"}));
    // The type is trimmed on display: " Common name " is shown as "Common name".
    QCOMPARE(site.pathogen_synonym_form().cmbPathSynType->currentText(),
             QStringLiteral("Common name"));
    QCOMPARE(site.pathogen_synonym_form().txtPathSynDescription->toPlainText(),
             QStringLiteral("Seen in 5"));
    QCOMPARE(site.pathogen_synonym_form().txtPathSynAdded->text(),
             QStringLiteral("Bo, 2009-01-01 08:00:00"));
    // The changed stamp joins the user with the date and time integers: 20091231 and 235959 become
    // "2009-12-31 23:59:59".
    QCOMPARE(site.pathogen_synonym_form().txtPathSynChanged->text(),
             QStringLiteral("Cy, 2009-12-31 23:59:59"));
    QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(),
             QStringLiteral("Fusarium oxysporum"));
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("1"));

    // Another pathogen's synonym brings its own selector.
    ShowSynonym(site, QStringLiteral("3"));
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathogenSynonym),
             QStringList{"Grey mould"});
    QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(),
             QStringLiteral("Botrytis cinerea"));
    // Synonym 3 was never changed, so the Changed field is cleared instead of keeping synonym 5's
    // stamp.
    QCOMPARE(site.pathogen_synonym_form().txtPathSynChanged->text(), QString());
  }

  void AChoiceInTheSelectorLeavesItAlone() {
    MainWindowSite site;
    AddRecords(site);
    // Loads pathogen 1's selector before synonym 6 exists.
    ShowSynonym(site, QStringLiteral("1"));
    // Synonym 6 is written after the selector was filled, to show whether a choice reloads the
    // selector.
    AddSynonym(site, 6, 1, QStringLiteral("Added elsewhere"));
    site.Choose(site.pathogen_synonym_form().cmbPathogenSynonym, QStringLiteral("Yellows"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    // Choosing "Yellows" shows synonym 5, with its ID and description, but the selector keeps its
    // three old items and index 2. It does not pick up "Added elsewhere".
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QStringLiteral("5"));
    QCOMPARE(site.pathogen_synonym_form().txtPathSynDescription->toPlainText(),
             QStringLiteral("Seen in 5"));
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathogenSynonym),
             (QStringList{"Panama disease", "Wilt", "Yellows"}));
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentIndex(), 2);
    QVERIFY(site.session().click_guard());
    // A search by ID refills it.
    site.Click(QStringLiteral("cmdSearchPathSynID"));
    // Now "Added elsewhere" appears, sorting first. The shown synonym stays "Yellows" because the
    // ID box still holds 5.
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathogenSynonym),
             (QStringList{"Added elsewhere", "Panama disease", "Wilt", "Yellows"}));
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(),
             QStringLiteral("Yellows"));
    // A typed text that the pathogen has no synonym for does nothing.
    site.pathogen_synonym_form().cmbPathogenSynonym->setEditText(QStringLiteral("Grey mould"));
    // activated(-1) is emitted by hand, as if the typed text had been entered. "Grey mould"
    // belongs to pathogen 2, so the ID stays 5 and no message appears.
    emit site.pathogen_synonym_form().cmbPathogenSynonym->activated(-1);
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QStringLiteral("5"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
  }

  void ChoosingAPathogenShowsItsFirstSynonym() {
    MainWindowSite site;
    AddRecords(site);
    site.Choose(site.pathogen_synonym_form().cmbPathName, QStringLiteral("Fusarium oxysporum"));
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("1"));
    // The pathogen's first synonym in alphabetical order is shown: "Panama disease", ID 2, and not
    // the lowest ID, 1.
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QStringLiteral("2"));
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(),
             QStringLiteral("Panama disease"));
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->count(), 3);

    // A pathogen without synonyms: the fields wait for its first one.
    site.Choose(site.pathogen_synonym_form().cmbPathName, QStringLiteral("Tilletia"));
    // A pathogen without synonyms is not an error, so no message appears.
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("3"));
    // Every synonym field is cleared while the pathogen ID keeps 3, so the add that follows files
    // the new synonym under pathogen 3.
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QString());
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->count(), 0);
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(), QString());
    QCOMPARE(site.pathogen_synonym_form().cmbPathSynType->currentText(), QString());
    QCOMPARE(site.pathogen_synonym_form().txtPathSynDescription->toPlainText(), QString());
    QCOMPARE(site.pathogen_synonym_form().txtPathSynAdded->text(), QString());
    QCOMPARE(site.pathogen_synonym_form().txtPathSynChanged->text(), QString());
    // Only the synonym and type are typed; the pathogen ID and name left by the choice supply the
    // rest.
    site.pathogen_synonym_form().cmbPathogenSynonym->setEditText(QStringLiteral("Bunt"));
    site.pathogen_synonym_form().cmbPathSynType->setEditText(QStringLiteral("Disease"));
    site.Click(QStringLiteral("cmdAdd6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen Synonym 'Bunt' succesfully added!"});
    QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID FROM PathogenSynonym "
                                      "WHERE PathogenSynonym = 'Bunt'")),
             QStringList{"3"});
  }

  void FindSearchesNamesThenSynonyms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pathogen_id");
    QTest::addColumn<QStringList>("messages");
    // Matching ignores case.
    QTest::newRow("name, other case") << "BOTRYTIS CINEREA"
                                      << "2" << QStringList{};
    // A synonym's text finds its pathogen: "wilt" leads to pathogen 1.
    QTest::newRow("synonym") << "wilt"
                             << "1" << QStringList{};
    // Part of a name matches: "illet" lies inside "Tilletia".
    QTest::newRow("partial name") << "illet"
                                  << "3" << QStringList{};
    // Part of a synonym matches: "y mou" lies inside "Grey mould", which belongs to pathogen 2.
    QTest::newRow("partial synonym") << "y mou"
                                     << "2" << QStringList{};
    // Apostrophes in the typed text match literally and break nothing.
    QTest::newRow("apostrophe") << "Pythium 'ultimum'"
                                << "4" << QStringList{};
    // Non-ASCII text matches as part of a synonym: "Ölrett" finds "Ölrettich-Fäule" of pathogen 4.
    QTest::newRow("non-ASCII, partial") << "Ölrett"
                                        << "4" << QStringList{};
    // The underscore is matched as a literal character, not as a single-character wildcard, so it
    // finds nothing even though every name has at least one character.
    QTest::newRow("underscore alone") << "_"
                                      << "" << QStringList{"Could not find the Pathogen '_'"};
    // The not-found message shows the text with its apostrophe doubled: O'Brien appears as
    // 'O''Brien'.
    QTest::newRow("apostrophe, not found")
        << "O'Brien"
        << "" << QStringList{"Could not find the Pathogen 'O''Brien'"};
    // A lone blank counts as empty.
    QTest::newRow("empty") << " "
                           << "" << QStringList{"Please fill out the Pathogen Name field"};
  }
  void FindSearchesNamesThenSynonyms() {
    QFETCH(QString, text);
    QFETCH(QString, pathogen_id);
    QFETCH(QStringList, messages);
    MainWindowSite site;
    AddRecords(site);
    // Pathogen 4 and synonym 7 exist only for this test, to cover apostrophes and non-ASCII text.
    site.PutPathogen(4, QStringLiteral("Pythium 'ultimum'"));
    AddSynonym(site, 7, 4, QStringLiteral("Ölrettich-Fäule"));
    QVERIFY(site.Activate(site.ui().tabPathogenSynonym));
    site.pathogen_synonym_form().txtPathSynDescription->setFocus();
    site.pathogen_synonym_form().cmbPathName->setEditText(text);
    site.Click(QStringLiteral("cmdSearchPath2"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    // On success the ID box holds the found pathogen's ID; on failure it stays empty.
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), pathogen_id);
    // Only the empty case is checked for moving focus to the name box.
    if (text.trimmed().isEmpty()) QCOMPARE(site.FocusName(), QStringLiteral("cmbPathName"));
  }

  void AddChecksTheFields_data() {
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("pathogen_id");
    QTest::addColumn<QString>("pathogen");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");  // empty when the synonym is added
    QTest::addColumn<QString>("focus");
    // Same digits rule as the shows, but here for the pathogen ID box.
    const QString digits = QStringLiteral("Please fill out the Pathogen ID field with digits only");
    // A blank synonym counts as empty. Each failing row names the widget that should take focus.
    QTest::newRow("no synonym") << " "
                                << "2"
                                << "Botrytis cinerea"
                                << "Disease"
                                << "Please fill out the Pathogen Synonym field"
                                << "cmbPathogenSynonym";
    QTest::newRow("no pathogen ID") << "Mould"
                                    << ""
                                    << "Botrytis cinerea"
                                    << "Disease"
                                    << "Please fill out the Pathogen ID field"
                                    << "txtPathogen4ID";
    QTest::newRow("12abc") << "Mould"
                           << "12abc"
                           << "Botrytis cinerea"
                           << "Disease" << digits << "txtPathogen4ID";
    QTest::newRow("-3") << "Mould"
                        << "-3"
                        << "Botrytis cinerea"
                        << "Disease" << digits << "txtPathogen4ID";
    QTest::newRow("1e3") << "Mould"
                         << "1e3"
                         << "Botrytis cinerea"
                         << "Disease" << digits << "txtPathogen4ID";
    QTest::newRow("no pathogen") << "Mould"
                                 << "2"
                                 << "  "
                                 << "Disease"
                                 << "Please fill out the Pathogen Name field"
                                 << "cmbPathName";
    QTest::newRow("no type") << "Mould"
                             << "2"
                             << "Botrytis cinerea"
                             << ""
                             << "Please fill out the Pathogen Synonym Type field"
                             << "cmbPathSynType";
    // One character over the 30-letter limit.
    QTest::newRow("type of 31") << "Mould"
                                << "2"
                                << "Botrytis cinerea" << QString(31, u't')
                                << "Pathogen Synonym Type can't be longer than 30 letters"
                                << "cmbPathSynType";
    // The pathogen name is checked against existing pathogens, so an unknown name is refused.
    QTest::newRow("unknown pathogen") << "Mould"
                                      << "2"
                                      << "Phoma"
                                      << "Disease"
                                      << "The Pathogen Name 'Phoma' does not exist"
                                      << "cmbPathName";
    // The twin check ignores case and surrounding blanks, and the message quotes the trimmed text.
    // The lowercase pathogen name is still accepted as Botrytis cinerea.
    QTest::newRow("twin in other case")
        << " GREY MOULD "
        << "2"
        << "botrytis cinerea"
        << "Disease"
        << "The Pathogen Synonym 'GREY MOULD' already exists, you can't add it again"
        << "cmbPathogenSynonym";
    // The type is trimmed before its length is checked: 32 characters with blanks pass as 30.
    QTest::newRow("type of 30 between blanks") << "Mould"
                                               << "2"
                                               << "Botrytis cinerea"
                                               << " " + QString(30, u't') + " "
                                               << ""
                                               << "";
    // The name decides the pathogen, whatever number the ID box holds.
    QTest::newRow("another pathogen's text, a large ID") << "Wilt"
                                                         << "99999999999"
                                                         << "Botrytis cinerea"
                                                         << "Disease"
                                                         << ""
                                                         << "";
    // A blank-padded ID is ignored in the same way, and apostrophes in the synonym are stored as
    // typed.
    QTest::newRow("blanks around the ID, apostrophe") << "Grey 'mould'"
                                                      << " 7 "
                                                      << "Botrytis cinerea"
                                                      << "Disease"
                                                      << ""
                                                      << "";
  }
  void AddChecksTheFields() {
    QFETCH(QString, synonym);
    QFETCH(QString, pathogen_id);
    QFETCH(QString, pathogen);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MainWindowSite site;
    AddRecords(site);
    QVERIFY(site.Activate(site.ui().tabPathogenSynonym));
    // A description with blanks around it, stored trimmed as "Grey spores".
    site.pathogen_synonym_form().txtPathSynDescription->setPlainText(
        QStringLiteral(" Grey spores "));
    site.pathogen_synonym_form().txtPathSynDescription->setFocus();
    Fill(site, synonym, pathogen_id, pathogen, type);
    site.Click(QStringLiteral("cmdAdd6"));
    // On a refused add the four seeded rows stay the only ones.
    if (!message.isEmpty()) {
      QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
      QCOMPARE(site.FocusName(), focus);
      QCOMPARE(site.Count(QStringLiteral("PathogenSynonym")), 4);
      return;
    }
    const QString trimmed = synonym.trimmed();
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen Synonym '" + trimmed + "' succesfully added!"});
    // The new row gets ID 6, one above the highest existing 5; the free 4 is not reused. Its added
    // stamp is Ann, 20100210, 93005, while the changed fields hold an empty user and zeros.
    QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenSynonymID, PathogenID, PathogenSynonym, "
                                      "Type, Description, AddedByUser, AddedByDate, "
                                      "AddedByTime, ChangedByUser, ChangedByDate, ChangedByTime "
                                      "FROM PathogenSynonym WHERE PathogenSynonymID = 6")),
             QStringList{"6|2|" + trimmed + "|" + type.trimmed() +
                         "|Grey spores|Ann|20100210|93005||0|0"});
    // Adding writes no Change or ReplacedGUID rows.
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    // The form switches to the new record, with pathogen ID 2 taken from the name.
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QStringLiteral("6"));
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QStringLiteral("2"));
    QCOMPARE(site.pathogen_synonym_form().txtPathSynAdded->text(), kAnnStamp);
    QCOMPARE(site.pathogen_synonym_form().txtPathSynChanged->text(), QString());
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->currentText(), trimmed);
    QVERIFY(site.Items(site.pathogen_synonym_form().cmbPathogenSynonym).contains(trimmed));
    // The selector is reloaded with pathogen 2's synonyms: "Grey mould" plus the new one makes 2.
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->count(), 2);
    QCOMPARE(site.session().history(RecordKind::kPathogenSynonym).KeyAt(1), QStringLiteral("6"));
  }

  void AddAndUpdateRefreshThePathogenTab() {
    MainWindowSite site;
    AddRecords(site);
    // Shows pathogen 1 on the Pathogen tab so that its synonym list has something to refresh.
    site.pathogen_form().txtPathogenID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdSearchPathogenID"));
    QCOMPARE(site.Items(site.pathogen_form().lstPathSynonyms),
             (QStringList{"Panama disease", "Wilt", "Yellows"}));

    Fill(site, QStringLiteral("Damping-off"), QStringLiteral("1"),
         QStringLiteral("Fusarium oxysporum"), QStringLiteral("Disease"));
    site.Click(QStringLiteral("cmdAdd6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen Synonym 'Damping-off' succesfully added!"});
    // The add reloads the Pathogen tab's list, in alphabetical order, with the new synonym in it.
    QCOMPARE(site.Items(site.pathogen_form().lstPathSynonyms),
             (QStringList{"Damping-off", "Panama disease", "Wilt", "Yellows"}));

    // The update refreshes it even when nothing changed.
    site.pathogen_form().lstPathSynonyms->clear();
    site.Click(QStringLiteral("cmdUpdate6"));
    // An update with nothing different shows no message, yet the list is refilled to 4.
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.pathogen_form().lstPathSynonyms->count(), 4);

    // Renames the synonym just added, which the form still shows.
    site.pathogen_synonym_form().cmbPathogenSynonym->setEditText(QStringLiteral("Seedling blight"));
    site.Click(QStringLiteral("cmdUpdate6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"PathogenSynonym 'Seedling blight' succesfully updated"});
    QCOMPARE(site.Items(site.pathogen_form().lstPathSynonyms),
             (QStringList{"Panama disease", "Seedling blight", "Wilt", "Yellows"}));

    // The delete does not: the Pathogen tab shows the deleted synonym until shown again.
    site.Click(QStringLiteral("cmdDelete6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Pathogen Synonym 'Seedling blight' successfully deleted!"});
    // After the delete, the list still counts 4, deleted synonym included.
    QCOMPARE(site.pathogen_form().lstPathSynonyms->count(), 4);

    // With no pathogen on the Pathogen tab, there is nothing to refresh.
    site.Click(QStringLiteral("cmdClear3"));
    ShowSynonym(site, QStringLiteral("5"));
    site.pathogen_synonym_form().cmbPathSynType->setEditText(QStringLiteral("Common name"));
    site.Click(QStringLiteral("cmdUpdate6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"PathogenSynonym 'Yellows' succesfully updated"});
    QCOMPARE(site.pathogen_form().lstPathSynonyms->count(), 0);
  }

  void UpdateChecksItsFields_data() {
    QTest::addColumn<QString>("pathogen");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pathogen_id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    const QString name = QStringLiteral("Fusarium oxysporum");
    const QStringList digits = {"Please fill out the Pathogen Synonym ID field with digits only"};
    // Each row fills one more field than the row before, so the first message names the first
    // empty field in the order name, synonym, type, synonym ID, pathogen ID.
    QTest::newRow("no pathogen") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "" << QStringList{"Please fill out the Pathogen Name field"}
                                 << "cmbPathName";
    QTest::newRow("no synonym") << name << " "
                                << ""
                                << ""
                                << "" << QStringList{"Please fill out the Pathogen Synonym field"}
                                << "cmbPathogenSynonym";
    QTest::newRow("no type") << name << "Wilt"
                             << ""
                             << ""
                             << "" << QStringList{"Please fill out the Pathogen Synonym Type field"}
                             << "cmbPathSynType";
    QTest::newRow("type of 31") << name << "Wilt" << QString(31, u't') << "" << ""
                                << QStringList{"Pathogen Synonym Type can't be longer than 30 "
                                               "letters"}
                                << "cmbPathSynType";
    QTest::newRow("no ID") << name << "Wilt"
                           << "Disease"
                           << " "
                           << "" << QStringList{"Please fill out the Pathogen Synonym ID field"}
                           << "txtPathSynID";
    QTest::newRow("12abc") << name << "Wilt"
                           << "Disease"
                           << "12abc"
                           << "" << digits << "txtPathSynID";
    QTest::newRow("-3") << name << "Wilt"
                        << "Disease"
                        << "-3"
                        << "" << digits << "txtPathSynID";
    QTest::newRow("1e3") << name << "Wilt"
                         << "Disease"
                         << "1e3"
                         << "" << digits << "txtPathSynID";
    // Eleven digits pass the digits check but are refused with a size message plus kUpdateFailure,
    // and no focus change is checked.
    QTest::newRow("too large") << name << "Wilt"
                               << "Disease"
                               << "99999999999"
                               << "1"
                               << QStringList{"The ID 99999999999 is too large for a record",
                                              kUpdateFailure}
                               << "";
    QTest::newRow("no pathogen ID")
        << name << "Wilt"
        << "Disease"
        << "1"
        << "" << QStringList{"Please fill out the Pathogen ID field"} << "txtPathogen4ID";
    QTest::newRow("pathogen ID 1e3")
        << name << "Wilt"
        << "Disease"
        << "1"
        << "1e3" << QStringList{"Please fill out the Pathogen ID field with digits only"}
        << "txtPathogen4ID";
    // Unlike add, update takes the pathogen from the ID box: ID 9 is refused even though the name
    // is an existing pathogen.
    QTest::newRow("no such pathogen")
        << name << "Wilt"
        << "Disease"
        << "1"
        << "9" << QStringList{"There is no Pathogen with ID 9", kUpdateFailure} << "";
    QTest::newRow("pathogen ID too large")
        << name << "Wilt"
        << "Disease"
        << "1"
        << "99999999999" << QStringList{"There is no Pathogen with ID 99999999999", kUpdateFailure}
        << "";
    // The type trimmed to 30 letters and both IDs trimmed to 1 give a successful update.
    QTest::newRow("type of 30, blanks around the IDs")
        << name << "Wilt"
        << " " + QString(30, u't') + " "
        << " 1 "
        << " 1 " << QStringList{"PathogenSynonym 'Wilt' succesfully updated"} << "";
  }
  void UpdateChecksItsFields() {
    QFETCH(QString, pathogen);
    QFETCH(QString, synonym);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, pathogen_id);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    MainWindowSite site;
    AddRecords(site);
    QVERIFY(site.Activate(site.ui().tabPathogenSynonym));
    // Matches synonym 1's stored description, so in the success row only Type differs.
    site.pathogen_synonym_form().txtPathSynDescription->setPlainText(QStringLiteral("Seen in 1"));
    site.pathogen_synonym_form().txtPathSynDescription->setFocus();
    Fill(site, synonym, pathogen_id, pathogen, type);
    // The synonym ID is set after Fill, since Fill does not touch that box.
    site.pathogen_synonym_form().txtPathSynID->setText(id);
    site.Click(QStringLiteral("cmdUpdate6"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
    // Success is read from the last message. Every row has at least one message, so last() is
    // never taken on an empty list.
    const bool updated = messages.last().endsWith(u"succesfully updated");
    // A successful update changes only Type, from Disease to thirty t's, so it writes exactly one
    // Change row.
    QCOMPARE(site.Count(QStringLiteral("Change")), updated ? 1 : 0);
    // All four seeded synonyms have type Disease, so a successful update leaves 3 of them.
    QCOMPARE(site.Count(QStringLiteral("PathogenSynonym"), QStringLiteral("Type = 'Disease'")),
             updated ? 3 : 4);
  }

  void UpdateWritesOneChangePerColumn() {
    MainWindowSite site;
    AddRecords(site);
    ShowSynonym(site, QStringLiteral("5"));
    // A blank-padded ID moves synonym 5 to pathogen 2; the name box still says Fusarium oxysporum,
    // but the ID decides.
    site.pathogen_synonym_form().txtPathogen4ID->setText(QStringLiteral(" 2 "));
    site.pathogen_synonym_form().cmbPathogenSynonym->setEditText(
        QStringLiteral(" Yellow 'dwarf' "));
    site.pathogen_synonym_form().cmbPathSynType->setEditText(QStringLiteral("Common name"));
    site.pathogen_synonym_form().txtPathSynDescription->setPlainText(
        QStringLiteral("Leaves turn yellow"));
    site.Click(QStringLiteral("cmdUpdate6"));
    // The message quotes the new name without doubling its apostrophes.
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"PathogenSynonym 'Yellow 'dwarf'' succesfully updated"});
    // Each Change row ends with the record's GUID, its ID 5 and Ann's stamp.
    const QString tail = QStringLiteral("|%1|5|Ann|20100210|93005").arg(kGuid5);
    // One row per changed column, in the order PathogenID, PathogenSynonym, Type, Description.
    // From_ and To_ hold the old and new trimmed text.
    QCOMPARE(site.Rows(QStringLiteral("SELECT Table_, Field, From_, To_, ChangeOfGUID, "
                                      "ChangeOfID, ChangeUser, ChangeDate, ChangeTime "
                                      "FROM Change ORDER BY ChangeID")),
             (QStringList{"PathogenSynonym|PathogenID|1|2" + tail,
                          "PathogenSynonym|PathogenSynonym|Yellows|Yellow 'dwarf'" + tail,
                          "PathogenSynonym|Type|Disease|Common name" + tail,
                          "PathogenSynonym|Description|Seen in 5|Leaves turn yellow" + tail}));
    QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID, PathogenSynonym, Type, Description, "
                                      "ChangedByUser, ChangedByDate, ChangedByTime "
                                      "FROM PathogenSynonym WHERE PathogenSynonymID = 5")),
             QStringList{"2|Yellow 'dwarf'|Common name|Leaves turn yellow|Ann|20100210|93005"});
    // The name follows the new pathogen ID.
    QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(),
             QStringLiteral("Botrytis cinerea"));
    QCOMPARE(site.pathogen_synonym_form().txtPathSynChanged->text(), kAnnStamp);
    // The type selector now lists both known types, sorted.
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathSynType),
             (QStringList{"Common name", "Disease"}));

    // Nothing different: nothing written, nothing said.
    site.Click(QStringLiteral("cmdUpdate6"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    // The second click finds nothing different, so it writes no Change rows.
    QCOMPARE(site.Count(QStringLiteral("Change")), 4);
  }

  void UpdateOfASynonymDeletedMeanwhileFails() {
    MainWindowSite site;
    AddRecords(site);
    ShowSynonym(site, QStringLiteral("5"));
    // Removes every row behind the shown form, so the update meets a record that is gone.
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM PathogenSynonym")));
    site.pathogen_synonym_form().cmbPathSynType->setEditText(QStringLiteral("Common name"));
    site.Click(QStringLiteral("cmdUpdate6"));
    // The missing record is reported before kUpdateFailure, and nothing is written to Change.
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"The PathogenSynonym record no longer exists", kUpdateFailure}));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  void DeleteChecksTheId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    const QString digits =
        QStringLiteral("Please fill out the Pathogen Synonym ID field with digits only");
    QTest::newRow("empty") << ""
                           << "Please fill out the Pathogen Synonym ID field";
    QTest::newRow("12abc") << "12abc" << digits;
    QTest::newRow("-3") << "-3" << digits;
    QTest::newRow("1e3") << "1e3" << digits;
    // Eleven digits are reported as not existing, without a separate size message.
    QTest::newRow("too large")
        << "99999999999"
        << "The PathogenSynonym with ID 99999999999 doesn't exist, you can't delete it";
    // The message shows the trimmed ID: " 8 " appears as 8.
    QTest::newRow("missing") << " 8 "
                             << "The PathogenSynonym with ID 8 doesn't exist, you can't delete it";
  }
  void DeleteChecksTheId() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    MainWindowSite site;
    AddRecords(site);
    QVERIFY(site.Activate(site.ui().tabPathogenSynonym));
    site.pathogen_synonym_form().txtPathSynDescription->setFocus();
    site.pathogen_synonym_form().txtPathSynID->setText(id);
    site.Click(QStringLiteral("cmdDelete6"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    // Every refusal sends focus back to the ID box, removes no synonym and writes no replacement.
    QCOMPARE(site.FocusName(), QStringLiteral("txtPathSynID"));
    QCOMPARE(site.Count(QStringLiteral("PathogenSynonym")), 4);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  void DeleteWritesAReplacementRecord() {
    MainWindowSite site;
    AddRecords(site);
    // Two shows put 1 and 5 into the history.
    ShowSynonym(site, QStringLiteral("1"));
    ShowSynonym(site, QStringLiteral("5"));
    // The ID is typed with blanks around it and is trimmed before the delete.
    site.pathogen_synonym_form().txtPathSynID->setText(QStringLiteral(" 5 "));
    site.Click(QStringLiteral("cmdDelete6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Pathogen Synonym 'Yellows' successfully deleted!"});
    // The ReplacedGUID row names synonym 5's GUID as both the old and the new GUID, stamped by
    // Ann.
    QCOMPARE(site.Rows(QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, "
                                      "ReplacedDate, ReplacedTime FROM ReplacedGUID")),
             QStringList{kGuid5 + "|" + kGuid5 + "|PathogenSynonym|Ann|20100210|93005"});
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("PathogenSynonym"), QStringLiteral("PathogenSynonymID = 5")),
             0);
    // After the delete the whole form is cleared, the pathogen included.
    QCOMPARE(site.pathogen_synonym_form().txtPathSynID->text(), QString());
    QCOMPARE(site.pathogen_synonym_form().txtPathogen4ID->text(), QString());
    QCOMPARE(site.pathogen_synonym_form().cmbPathName->currentText(), QString());
    QCOMPARE(site.pathogen_synonym_form().cmbPathogenSynonym->count(), 0);
    QCOMPARE(site.pathogen_synonym_form().cmbPathSynType->currentText(), QString());
    QCOMPARE(site.pathogen_synonym_form().txtPathSynAdded->text(), QString());
    // The deleted synonym leaves the history, so only 1 remains.
    const auto& history = site.session().history(RecordKind::kPathogenSynonym);
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.KeyAt(1), QStringLiteral("1"));
  }

  void DeleteOfASynonymDeletedMeanwhile() {
    MainWindowSite site;
    AddRecords(site);
    ShowSynonym(site, QStringLiteral("5"));
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM PathogenSynonym")));
    // The delete checks the database rather than the form, so the still-shown ID 5 is refused.
    site.Click(QStringLiteral("cmdDelete6"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The PathogenSynonym with ID 5 doesn't exist, you can't delete it"});
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }
};

// QTEST_MAIN supplies main: it creates the application object the widgets need and runs every
// private slot as a test. The moc include after it builds the meta-object for this Q_OBJECT class
// declared in the .cpp file.
QTEST_MAIN(TestPathogenSynonymTab)
#include "tst_pathogen_synonym_tab.moc"
