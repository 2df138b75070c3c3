/*
 * Drives the pathogen tab of the main window through MainWindowSite, which holds the database, the
 * form widgets and a prompter whose message texts each test takes and compares. Helpers at the top
 * seed Pathogen and PathogenCrop rows, type into the ID box or the name, type and description
 * fields, and read the Change log as pipe-joined rows. Each test builds its own site and seeds
 * rows. It then clicks a command button by object name and checks prompter texts, focus, form
 * fields, stored rows and the session's pathogen history. Data-driven cases pair a *_data method
 * with the test of the same name.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "core/session.h"
#include "editing_fixture.h"
#include "store/helpers.h"
#include "ui_frmMain.h"

using tolvane::core::RecordKind;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
namespace store = tolvane::store;

namespace {

// Fixed GUID for rows whose GUID must show up again in expected Change or ReplacedGUID rows. It
// has 35 characters, the same length the add test expects of a generated record GUID.
const QString kGuid1 = QStringLiteral("00000001-0000-0000-0000000000000001");

// Seeds one Pathogen row with the columns in the order ID, GUID, name, type, description. The
// default GUID argument is evaluated on each call, so every row added without an explicit GUID
// gets a fresh one from NewRecordGuid.
void AddPathogen(MainWindowSite& site, int id, const QString& name,
                 const QString& type = QStringLiteral("Fungus"),
                 const QString& description = QStringLiteral("Wilt"),
                 const QString& guid = store::NewRecordGuid()) {
  // The tests expect rows inserted this way to show the added stamp "Bo, 2009-01-01 08:00:00" and
  // an empty changed stamp.
  site.InsertEarlierRow(QStringLiteral("Pathogen"), {id, guid, name, type, description});
}

// Seeds one PathogenCrop row that ties pathogen_id to crop_id, so the delete check finds the
// pathogen "used with Crop".
void AddSheet(MainWindowSite& site, int id, int pathogen_id, int crop_id) {
  // The first five values are ID, fresh GUID, pathogen, crop and a literal sheet label. The ten
  // empty strings after them fill the remaining columns, giving fifteen values in all.
  QVariantList values = {id, store::NewRecordGuid(), pathogen_id, crop_id, QStringLiteral("Sheet")};
  for (int i = 0; i < 10; ++i) values << QString();
  site.InsertEarlierRow(QStringLiteral("PathogenCrop"), values);
}

// Shows a pathogen the way a user would: it types the ID and clicks the ID search button. Any
// validation message lands in the prompter instead of failing here.
void Show(MainWindowSite& site, const QString& id) {
  site.pathogen_form().txtPathogenID->setText(id);
  site.Click(QStringLiteral("cmdSearchPathogenID"));
}

// Types into the three editable fields without clicking anything. Leaving comments out clears the
// description, which matters for update tests that compare the description against its stored
// value.
void Fill(MainWindowSite& site, const QString& name, const QString& type,
          const QString& comments = {}) {
  site.pathogen_form().cmbPathogenName->setEditText(name);
  site.pathogen_form().cmbPathogenType->setEditText(type);
  site.pathogen_form().txtPathDescription->setPlainText(comments);
}

// The order here fixes the field order of every row returned by Changes(). The expected "tail"
// strings rely on the last five columns: GUID, ID, user, date, time.
const QStringList kChangeColumns = {"Table_",     "Field",        "From_",
                                    "To_",        "ChangeOfGUID", "ChangeOfID",
                                    "ChangeUser", "ChangeDate",   "ChangeTime"};
// Reads the whole Change log ordered by ChangeID, so the expected lists compare changes in the
// order they were written.
QStringList Changes(MainWindowSite& site) {
  return site.Rows(QStringLiteral("SELECT ") + kChangeColumns.join(u',') +
                   QStringLiteral(" FROM Change ORDER BY ChangeID"));
}

}  // namespace

// Each slot is a separate QTest case. The data-driven ones run once per row of their *_data
// method, each on a fresh site.
class TestPathogenTab : public QObject {
  Q_OBJECT

 private slots:
  // Covers rejections and successes of the ID search. A blank box gives the plain "fill out"
  // message. "-3" and "1e3" count as non-digits even though pathogen 1000 exists. An all-digit ID
  // past the stored range, like 99999999999, passes the digits check and is reported as not found.
  void ShowChecksTheId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    const QStringList digits = {"Please fill out the ID field with digits only"};
    QTest::newRow("empty") << "   " << QStringList{"Please fill out the ID field"};
    QTest::newRow("12abc") << "12abc" << digits;
    QTest::newRow("-3") << "-3" << digits;
    QTest::newRow("1e3") << "1e3" << digits;
    QTest::newRow("too large") << "99999999999"
                               << QStringList{"Could not find the Pathogen ID 99999999999"};
    QTest::newRow("missing") << "8" << QStringList{"Could not find the Pathogen ID 8"};
    // Surrounding blanks are trimmed, so " 7 " shows pathogen 7 and the box is rewritten as "7".
    QTest::newRow("blanks around") << " 7 " << QStringList{};
  }
  void ShowChecksTheId() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    MainWindowSite site;
    // Pathogen 1000 exists so that "1e3" would find a record if the text were read as a number;
    // the case expects the digits message instead.
    AddPathogen(site, 7, QStringLiteral("Fusarium oxysporum"));
    AddPathogen(site, 1000, QStringLiteral("Not for 1e3"));
    QVERIFY(site.Activate(site.ui().tabPathogen));
    // Focus starts elsewhere so that a rejection moving focus to txtPathogenID can be observed.
    site.pathogen_form().txtPathDescription->setFocus();
    Show(site, id);
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (messages.isEmpty()) {
      QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("7"));
      QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(),
               QStringLiteral("Fusarium oxysporum"));
      // A successful show records the key in the session's pathogen history; a rejected one leaves
      // the history empty.
      QCOMPARE(site.session().history(RecordKind::kPathogen).KeyAt(1), QStringLiteral("7"));
    } else {
      QCOMPARE(site.FocusName(), QStringLiteral("txtPathogenID"));
      QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(), QString());
      QCOMPARE(site.session().history(RecordKind::kPathogen).count(), 0);
    }
  }

  // Checks that showing a record trims every stored text and fills the synonym and link lists from
  // that pathogen only. A later show of another pathogen replaces both lists and clears the
  // changed stamp.
  void ShowFillsTheRecordAndItsLists() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("  Ralstonia solanacearum "), QStringLiteral(" Bacterium"),
                QStringLiteral(" Brown rot \n"));
    // Gives pathogen 1 a changed stamp, which the form renders as "Cy, 2009-12-31 00:00:05" from
    // date 20091231 and time 5.
    QVERIFY(
        site.main().Run(QStringLiteral("UPDATE Pathogen SET ChangedByUser = 'Cy', "
                                       "ChangedByDate = 20091231, ChangedByTime = 5")));
    AddPathogen(site, 2, QStringLiteral("Other"));
    // Synonyms come in text order; another pathogen's stay out.
    site.PutPathogenSynonym(1, 1, QStringLiteral("Southern wilt"));
    site.PutPathogenSynonym(2, 1, QStringLiteral(" Bacterial wilt"));
    site.PutPathogenSynonym(3, 2, QStringLiteral("Elsewhere"));
    // A web address, a publication stored with an empty link, one with no link at all, and
    // one with neither link nor description.
    const QString citation = u' ' + QString(299, u'c');
    site.PutLink(1, QStringLiteral(" https://example.org/rs "), QStringLiteral("Site"));
    site.PutLink(2, QStringLiteral(""), citation);
    site.PutLink(3, QVariant(), QStringLiteral("  Short citation  "));
    // A link row with neither link nor description; the expected list has no entry for it, so
    // three items show for four attachments.
    site.PutLink(4, QVariant(), QVariant());
    // Attaches links 1 to 4 to pathogen 1.
    for (int i = 1; i <= 4; ++i) site.PutAttachment(QStringLiteral("PathogenLink"), i, 1, i);

    Show(site, QStringLiteral("1"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(),
             QStringLiteral("Ralstonia solanacearum"));
    QCOMPARE(site.pathogen_form().cmbPathogenType->currentText(), QStringLiteral("Bacterium"));
    QCOMPARE(site.pathogen_form().txtPathDescription->toPlainText(), QStringLiteral("Brown rot"));
    QCOMPARE(site.pathogen_form().txtPathogenAdded->text(),
             QStringLiteral("Bo, 2009-01-01 08:00:00"));
    QCOMPARE(site.pathogen_form().txtPathogenChanged->text(),
             QStringLiteral("Cy, 2009-12-31 00:00:05"));
    QCOMPARE(site.Items(site.pathogen_form().lstPathSynonyms),
             (QStringList{"Bacterial wilt", "Southern wilt"}));
    // The test expects a publication entry to be its trimmed description cut to 254 letters plus
    // one trailing blank. The 299 c's become 254 c's and a blank, and "  Short citation  " becomes
    // "Short citation ". The web address is only trimmed.
    QStringList links = {"https://example.org/rs", QString(254, u'c') + u' ',
                         QStringLiteral("Short citation ")};
    // Sorted before comparing, so the check does not depend on the order in which the tab lists
    // links.
    links.sort();
    QCOMPARE(site.Items(site.pathogen_form().lstPathLinks), links);

    // Another pathogen replaces both lists.
    Show(site, QStringLiteral("2"));
    QCOMPARE(site.Items(site.pathogen_form().lstPathSynonyms), QStringList{"Elsewhere"});
    QCOMPARE(site.pathogen_form().lstPathLinks->count(), 0);
    QCOMPARE(site.pathogen_form().txtPathogenChanged->text(), QString());
  }

  // Covers the order of the name search. A case-insensitive exact name comes first, then an exact
  // synonym, then a partial name, then a partial synonym. The characters _, % and backslash match
  // only themselves. A miss is reported with the trimmed text, where each apostrophe appears
  // doubled.
  void FindSearchesNamesThenSynonyms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");  // the pathogen shown, or empty
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("exact, other case") << "FUSARIUM OXYSPORUM"
                                       << "1" << none;
    // "Wilt" is both pathogen 2's name and a synonym of pathogen 1; the name wins.
    QTest::newRow("name before synonym") << "Wilt"
                                         << "2" << none;
    QTest::newRow("exact synonym") << "Panama disease"
                                   << "1" << none;
    // "ilt" is partly in the name "Wilt" (ID 2) and in the synonym "Guilty" (ID 1); the name wins
    // again.
    QTest::newRow("partial name before synonym") << "ilt"
                                                 << "2" << none;
    QTest::newRow("partial synonym") << "nama dis"
                                     << "1" << none;
    QTest::newRow("apostrophe, exact") << "Xanthomonas 'vesicatoria'"
                                       << "3" << none;
    QTest::newRow("apostrophe, partial") << "s 'vesi"
                                         << "3" << none;
    QTest::newRow("underscore is literal") << "n_"
                                           << "5" << none;
    QTest::newRow("percent is literal") << "50%"
                                        << "7" << none;
    QTest::newRow("backslash is literal") << "k\\s"
                                          << "8" << none;
    QTest::newRow("non-ASCII, exact") << "Pseudomonas syringae pv. phaséolicola"
                                      << "9" << none;
    QTest::newRow("non-ASCII, partial") << "phaséoli"
                                        << "9" << none;
    QTest::newRow("non-ASCII synonym, partial") << "eit à B"
                                                << "9" << none;
    QTest::newRow("percents, not found") << "%%"
                                         << "" << QStringList{"Could not find the Pathogen '%%'"};
    QTest::newRow("apostrophes, not found")
        << " O'Brien's "
        << "" << QStringList{"Could not find the Pathogen 'O''Brien''s'"};
    QTest::newRow("empty") << "  "
                           << "" << QStringList{"Please fill out the Pathogen Name field"};
  }
  void FindSearchesNamesThenSynonyms() {
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Fusarium oxysporum"));
    AddPathogen(site, 2, QStringLiteral("Wilt"));
    AddPathogen(site, 3, QStringLiteral("Xanthomonas 'vesicatoria'"));
    // If "n_" were a LIKE pattern, "Strain A1" would match by ID before "Strain_B", so finding ID
    // 5 shows the underscore is literal.
    AddPathogen(site, 4, QStringLiteral("Strain A1"));  // what an unescaped "n_" finds first
    AddPathogen(site, 5, QStringLiteral("Strain_B"));
    // If "50%" were a pattern it would also match "Loss 500 units" first; ID 7 is expected.
    AddPathogen(site, 6, QStringLiteral("Loss 500 units"));  // what an unescaped "50%" finds
    AddPathogen(site, 7, QStringLiteral("Loss 50% units"));
    AddPathogen(site, 8, QStringLiteral("Back\\slash"));
    AddPathogen(site, 9, QStringLiteral("Pseudomonas syringae pv. phaséolicola"));
    site.PutPathogenSynonym(1, 1, QStringLiteral("Wilt"));
    site.PutPathogenSynonym(2, 1, QStringLiteral("Panama disease"));
    site.PutPathogenSynonym(3, 1, QStringLiteral("Guilty"));  // partial "ilt" among synonyms
    // A non-ASCII synonym, searched partially by "eit à B", must still lead to pathogen 9.
    site.PutPathogenSynonym(4, 9, QStringLiteral("Fettfleckenkrankheit à Bohne"));
    QVERIFY(site.Activate(site.ui().tabPathogen));
    site.pathogen_form().txtPathDescription->setFocus();
    site.pathogen_form().cmbPathogenName->setEditText(text);
    site.Click(QStringLiteral("cmdSearchPathogen"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    // A miss or an empty search leaves the ID box empty because nothing was shown before.
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), id);
    if (text.trimmed().isEmpty()) QCOMPARE(site.FocusName(), QStringLiteral("cmbPathogenName"));
  }

  // Picking an entry in the name combo shows that pathogen at once. Activating with a typed name
  // that no pathogen has leaves the shown record and the prompter untouched.
  void ChoosingANameShowsIt() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    AddPathogen(site, 2, QStringLiteral("Botrytis"));
    // Refill loads the stored names into the selectors; without it the combo would have no
    // "Botrytis" entry to pick.
    site.Refill();
    QComboBox* box = site.pathogen_form().cmbPathogenName;
    box->setCurrentIndex(box->findText(QStringLiteral("Botrytis")));
    // Emits the signal directly because setCurrentIndex alone does not raise activated.
    emit box->activated(box->currentIndex());
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("2"));
    QCOMPARE(site.pathogen_form().txtPathDescription->toPlainText(), QStringLiteral("Wilt"));
    // A typed name that no pathogen has does nothing, and says nothing.
    box->setEditText(QStringLiteral("Nothing like it"));
    emit box->activated(-1);
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("2"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
  }

  // Covers add validation. Limits apply after trimming: a name of 255 letters between blanks is
  // accepted and 256 is refused, and a type of 20 is accepted and 21 refused. The duplicate check
  // ignores letter case and surrounding blanks and quotes the trimmed typed text. An empty message
  // means the add is expected to succeed.
  void AddChecksTheFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");  // empty when the pathogen is added
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << "   "
                             << "Virus"
                             << "Please fill out the Pathogen Name field"
                             << "cmbPathogenName";
    QTest::newRow("name of 256") << QString(256, u'n') << "Virus"
                                 << "Pathogen Name can't be longer than 255 letters"
                                 << "cmbPathogenName";
    QTest::newRow("name of 255 between blanks") << "  " + QString(255, u'n') + "  "
                                                << "Virus"
                                                << ""
                                                << "";
    QTest::newRow("no type") << "Potyvirus"
                             << " "
                             << "Please fill out the Pathogen Type field"
                             << "cmbPathogenType";
    QTest::newRow("type of 21") << "Potyvirus" << QString(21, u't')
                                << "Pathogen Type can't be longer than 20 letters"
                                << "cmbPathogenType";
    QTest::newRow("type of 20 between blanks") << "Potyvirus"
                                               << " " + QString(20, u't') + " "
                                               << ""
                                               << "";
    QTest::newRow("twin in other case") << "botrytis CINEREA"
                                        << "Fungus"
                                        << "The Pathogen Name 'botrytis CINEREA' already exists, "
                                           "you can't add it again"
                                        << "cmbPathogenName";
    QTest::newRow("twin between blanks") << "  Botrytis cinerea "
                                         << "Fungus"
                                         << "The Pathogen Name 'Botrytis cinerea' already "
                                            "exists, you can't add it again"
                                         << "cmbPathogenName";
    QTest::newRow("apostrophe") << "Xanthomonas 'campestris'"
                                << "Bacterium"
                                << ""
                                << "";
    QTest::newRow("non-ASCII") << "Ölrettich-Virus"
                               << "Virus"
                               << ""
                               << "";
  }
  // On refusal only the preloaded row remains. On success the new row gets ID 5, one past the
  // highest existing ID 4, with trimmed texts, the description "Seed-borne", the session's added
  // stamp and a zero, empty changed stamp.
  void AddChecksTheFields() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MainWindowSite site;
    AddPathogen(site, 4, QStringLiteral("Botrytis cinerea"));
    QVERIFY(site.Activate(site.ui().tabPathogen));
    site.pathogen_form().txtPathogenID->setFocus();
    Fill(site, name, type, QStringLiteral("  Seed-borne  "));
    site.Click(QStringLiteral("cmdAdd3"));
    if (!message.isEmpty()) {
      QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
      QCOMPARE(site.FocusName(), focus);
      QCOMPARE(site.Count(QStringLiteral("Pathogen")), 1);
      return;
    }
    const QString trimmed = name.trimmed();
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen '" + trimmed + "' succesfully added!"});
    QCOMPARE(
        site.Rows(QStringLiteral("SELECT PathogenID, Pathogen, Type, Description, "
                                 "AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                                 "ChangedByDate, ChangedByTime FROM Pathogen "
                                 "WHERE PathogenID = 5")),
        QStringList{"5|" + trimmed + "|" + type.trimmed() + "|Seed-borne|Ann|20100210|93005||0|0"});
    // Both the preloaded and the new row must have an empty ChangedByUser; an add writes neither a
    // Change nor a ReplacedGUID row.
    QCOMPARE(site.Count(QStringLiteral("Pathogen"), QStringLiteral("ChangedByUser = ''")), 2);
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("5"));
    QCOMPARE(site.pathogen_form().txtPathogenAdded->text(), kAnnStamp);
    QCOMPARE(site.pathogen_form().txtPathogenChanged->text(), QString());
    QCOMPARE(site.session().history(RecordKind::kPathogen).KeyAt(1), QStringLiteral("5"));
    // Every pathogen selector offers the new name.
    for (QComboBox* box :
         {site.pathogen_form().cmbPathogenName, site.pathogen_synonym_form().cmbPathName,
          site.sheet_form().cmbPathogen2, site.sheet3_form().cmbPathogen4}) {
      QVERIFY2(site.Items(box).contains(trimmed), qPrintable(box->objectName()));
    }
    // The stored GUID is a record GUID.
    QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenGUID FROM Pathogen WHERE PathogenID = 5"))
                 .value(0)
                 .size(),
             35);
  }

  // An add into a table with no rows must use ID 1. It must also clear a synonym list left over
  // from earlier, since a new pathogen has no synonyms yet.
  void AddIntoAnEmptyTableGivesOne() {
    MainWindowSite site;
    site.pathogen_form().lstPathSynonyms->addItem(QStringLiteral("left from before"));
    Fill(site, QStringLiteral("Tilletia"), QStringLiteral("Fungus"));
    site.Click(QStringLiteral("cmdAdd3"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen 'Tilletia' succesfully added!"});
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), QStringLiteral("1"));
    QCOMPARE(site.pathogen_form().lstPathSynonyms->count(), 0);
  }

  // Covers update validation in the order ID, name, then type. An all-digit ID that is too large
  // for a record gives two messages and no focus check. The last row trims the ID, name and type
  // and succeeds, and the success message wraps the trimmed name in CRLF pairs.
  void UpdateChecksItsFields_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    const QStringList digits = {"Please fill out the Pathogen ID field with digits only"};
    QTest::newRow("no ID") << ""
                           << ""
                           << "" << QStringList{"Please fill out the Pathogen ID field"}
                           << "txtPathogenID";
    QTest::newRow("12abc") << "12abc"
                           << "A"
                           << "B" << digits << "txtPathogenID";
    QTest::newRow("-3") << "-3"
                        << "A"
                        << "B" << digits << "txtPathogenID";
    QTest::newRow("1e3") << "1e3"
                         << "A"
                         << "B" << digits << "txtPathogenID";
    QTest::newRow("too large") << "99999999999"
                               << "A"
                               << "B"
                               << QStringList{"The ID 99999999999 is too large for a record",
                                              "Could not update this Pathogen"}
                               << "";
    QTest::newRow("no name") << "1"
                             << " "
                             << "B" << QStringList{"Please fill out the Pathogen Name field"}
                             << "cmbPathogenName";
    QTest::newRow("name of 256") << "1" << QString(256, u'n') << "B"
                                 << QStringList{"Pathogen Name can't be longer than 255 letters"}
                                 << "cmbPathogenName";
    QTest::newRow("no type") << "1"
                             << "A"
                             << "" << QStringList{"Please fill out the Pathogen Type field"}
                             << "cmbPathogenType";
    QTest::newRow("type of 21") << "1"
                                << "A" << QString(21, u't')
                                << QStringList{"Pathogen Type can't be longer than 20 letters"}
                                << "cmbPathogenType";
    QTest::newRow("255 and 20 between blanks, blanks around the ID")
        << " 1 "
        << " " + QString(255, u'n') + " "
        << " " + QString(20, u't') + " "
        << QStringList{"Pathogen \r\n'" + QString(255, u'n') + "'\r\nsuccesfully updated"} << "";
  }
  // A successful update here writes exactly two Change rows, for name and type. The description is
  // empty both before and after, so it writes no row for it.
  void UpdateChecksItsFields() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"), QStringLiteral("Fungus"), QString());
    QVERIFY(site.Activate(site.ui().tabPathogen));
    site.pathogen_form().txtPathDescription->setFocus();
    site.pathogen_form().txtPathogenID->setText(id);
    Fill(site, name, type);
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (!focus.isEmpty()) QCOMPARE(site.FocusName(), focus);
    // Every case has at least one message, so last() always has a text to test.
    const bool updated = messages.last().endsWith(u"succesfully updated");
    QCOMPARE(site.Count(QStringLiteral("Change")), updated ? 2 : 0);
    QCOMPARE(site.Count(QStringLiteral("Pathogen"), QStringLiteral("Pathogen = 'Alternaria'")),
             updated ? 0 : 1);
  }

  // Checks that an update writes one Change row per differing column, stamped with the record's
  // GUID and ID and the session user and time. An unchanged save writes nothing and says nothing.
  // A description-only change refills no selector, and a change in letter case alone counts as a
  // difference.
  void UpdateWritesOneChangePerColumn() {
    MainWindowSite site;
    const QString old_text = QString(300, u'a');
    AddPathogen(site, 3, QStringLiteral("Alternaria"), QStringLiteral("Fungus"), old_text, kGuid1);
    Show(site, QStringLiteral("3"));
    QString new_text = old_text;
    // Changes only letter 99 of 300, so the Description change shows an excerpt rather than the
    // whole text.
    new_text[99] = u'B';
    Fill(site, QStringLiteral(" Alternaria 'alternata' "), QStringLiteral("Mould"), new_text);
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Pathogen \r\n'Alternaria 'alternata''\r\nsuccesfully updated"});
    const QString tail = QStringLiteral("|%1|3|Ann|20100210|93005").arg(kGuid1);
    const QString excerpt = QString(16, u'a');
    // The expected excerpt is 32 letters: 16 before the first differing letter, that letter, and
    // 15 after. With the difference at index 99, From_ and To_ cover indexes 83 to 114 and differ
    // only in their 17th letter.
    QCOMPARE(Changes(site),
             (QStringList{"Pathogen|Pathogen|Alternaria|Alternaria 'alternata'" + tail,
                          "Pathogen|Type|Fungus|Mould" + tail,
                          "Pathogen|Description|" + excerpt + "a" + QString(15, u'a') + "|" +
                              excerpt + "B" + QString(15, u'a') + tail}));
    QCOMPARE(site.Rows(QStringLiteral("SELECT Pathogen, Type, ChangedByUser, ChangedByDate, "
                                      "ChangedByTime FROM Pathogen")),
             QStringList{"Alternaria 'alternata'|Mould|Ann|20100210|93005"});
    QCOMPARE(site.pathogen_form().txtPathogenChanged->text(), kAnnStamp);
    QVERIFY(site.Items(site.pathogen_synonym_form().cmbPathName)
                .contains(QStringLiteral("Alternaria 'alternata'")));
    // After the type changes the type combo is refilled and holds only "Mould", the one stored
    // type.
    QCOMPARE(site.Items(site.pathogen_form().cmbPathogenType), QStringList{"Mould"});

    // Nothing different: nothing written, nothing said.
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.Count(QStringLiteral("Change")), 3);

    // Only the comments: one change, no list refilled. A letter-case change counts.
    site.pathogen_form().cmbPathogenType->addItem(QStringLiteral("kept until a refill"));
    site.pathogen_synonym_form().cmbPathName->addItem(QStringLiteral("kept until a refill"));
    site.pathogen_form().txtPathDescription->setPlainText(QStringLiteral("Dark spots"));
    // Re-entering the same type keeps Type unchanged, so only Description differs and the
    // Description count goes from one to two.
    site.pathogen_form().cmbPathogenType->setEditText(QStringLiteral("Mould"));
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts().size(), 1);
    QCOMPARE(site.Count(QStringLiteral("Change"), QStringLiteral("Field = 'Description'")), 2);
    QVERIFY(site.Items(site.pathogen_form().cmbPathogenType)
                .contains(QStringLiteral("kept until a refill")));
    QVERIFY(site.Items(site.pathogen_synonym_form().cmbPathName)
                .contains(QStringLiteral("kept until a refill")));
    site.pathogen_form().cmbPathogenType->setEditText(QStringLiteral("MOULD"));
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(Changes(site).last(), "Pathogen|Type|Mould|MOULD" + tail);
  }

  // Update has no duplicate-name check: renaming pathogen 2 to pathogen 1's name succeeds and
  // leaves two rows with that name.
  void RenamingToAnotherPathogensNameIsAllowed() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    AddPathogen(site, 2, QStringLiteral("Botrytis"));
    Show(site, QStringLiteral("2"));
    site.pathogen_form().cmbPathogenName->setEditText(QStringLiteral("Alternaria"));
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Pathogen \r\n'Alternaria'\r\nsuccesfully updated"});
    QCOMPARE(site.Count(QStringLiteral("Pathogen"), QStringLiteral("Pathogen = 'Alternaria'")), 2);
  }

  // The row vanishes after it is shown. The update must report that the record no longer exists
  // and then that the update failed, writing no Change row.
  void UpdateOfAPathogenDeletedMeanwhileFails() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    Show(site, QStringLiteral("1"));
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM Pathogen")));
    site.pathogen_form().cmbPathogenName->setEditText(QStringLiteral("Renamed"));
    site.Click(QStringLiteral("cmdUpdate3"));
    QCOMPARE(site.prompter().TakeTexts(), (QStringList{"The Pathogen record no longer exists",
                                                       "Could not update this Pathogen"}));
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
  }

  // Covers delete validation of the ID. Each refusal leaves the row in place, writes no
  // ReplacedGUID row and moves focus to the ID box. A too-large ID and " 8 " are both reported as
  // not existing, with the number in its typed, trimmed form.
  void DeleteChecksTheId_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    const QString digits = QStringLiteral("Please fill out the Pathogen ID field with digits only");
    QTest::newRow("empty") << " "
                           << "Please fill out the Pathogen ID field";
    QTest::newRow("12abc") << "12abc" << digits;
    QTest::newRow("-3") << "-3" << digits;
    QTest::newRow("1e3") << "1e3" << digits;
    QTest::newRow("too large") << "99999999999"
                               << "The Pathogen with ID 99999999999 doesn't exist, you can't "
                                  "delete it";
    QTest::newRow("missing") << " 8 "
                             << "The Pathogen with ID 8 doesn't exist, you can't delete it";
  }
  void DeleteChecksTheId() {
    QFETCH(QString, id);
    QFETCH(QString, message);
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    QVERIFY(site.Activate(site.ui().tabPathogen));
    site.pathogen_form().txtPathDescription->setFocus();
    site.pathogen_form().txtPathogenID->setText(id);
    site.Click(QStringLiteral("cmdDelete3"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    QCOMPARE(site.FocusName(), QStringLiteral("txtPathogenID"));
    QCOMPARE(site.Count(QStringLiteral("Pathogen")), 1);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  void DeleteIsRefusedWhileThePathogenIsUsed_data() {
    // Each letter adds one kind of use: s synonym, l link, c pathogen-crop sheet, i import
    // requirement.
    QTest::addColumn<QString>("uses");  // s synonym, l link, c pathogen-crop sheet, i import
    QTest::addColumn<QStringList>("messages");
    // Messages come one per kind of use, in the order synonym, link, sheet, import, then the
    // refusal that names the stored, trimmed pathogen and its ID.
    const QString closing =
        QStringLiteral(" that needs to be deleted first before the Pathogen can be deleted");
    const QString synonym = "Pathogen 'Fusarium' had a Synonym 'Wilt'" + closing;
    const QString link = "Pathogen 'Fusarium' had a Link with ID 7" + closing;
    const QString sheet = "Pathogen 'Fusarium' was used with Crop 'Maize'" + closing;
    const QString import =
        "Pathogen 'Fusarium' is used in an Import Requirements record for Crop 'Wheat' and "
        "Country 'Côte d'Ivoire'" +
        closing + " (it has Import ID 4)";
    const QString refusal = QStringLiteral(
        "The Pathogen 'Fusarium' with Pathogen ID 1 has assigned data, so you can't delete it");
    QTest::newRow("synonym") << "s" << QStringList{synonym, refusal};
    QTest::newRow("link") << "l" << QStringList{link, refusal};
    QTest::newRow("sheet") << "c" << QStringList{sheet, refusal};
    QTest::newRow("import") << "i" << QStringList{import, refusal};
    QTest::newRow("synonym and link") << "sl" << QStringList{synonym, link, refusal};
    QTest::newRow("all four") << "slci" << QStringList{synonym, link, sheet, import, refusal};
  }
  // With two synonyms attached, only "Wilt" is named, so the check reports one synonym rather than
  // all of them. After the refusal the name box shows the stored name "Fusarium" instead of what
  // was typed.
  void DeleteIsRefusedWhileThePathogenIsUsed() {
    QFETCH(QString, uses);
    QFETCH(QStringList, messages);
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral(" Fusarium "));
    site.PutCrop(1, QStringLiteral("Wheat"));
    site.PutCrop(2, QStringLiteral("Maize"));
    if (uses.contains(u's')) {
      site.PutPathogenSynonym(1, 1, QStringLiteral("Wilt"));
      site.PutPathogenSynonym(2, 1, QStringLiteral("Yellows"));
    }
    if (uses.contains(u'l')) {
      site.PutLink(7, QStringLiteral("https://example.org"), QString());
      // Attaches link 7 to pathogen 1; the message quotes the link's ID.
      site.PutAttachment(QStringLiteral("PathogenLink"), 1, 1, 7);
    }
    if (uses.contains(u'c')) AddSheet(site, 1, 1, 2);
    if (uses.contains(u'i')) {
      // Requirement 4 is for crop 1 ("Wheat"); its country is stored with blanks, and the expected
      // message quotes it trimmed.
      site.PutRequirement(4, 1, QStringLiteral(" Côte d'Ivoire "));
      site.PutAttachment(QStringLiteral("CropCountryPathogen"), 1, 4, 1);
    }
    // The messages name the stored pathogen, whatever the name box showed.
    site.pathogen_form().cmbPathogenName->setEditText(QStringLiteral("something typed"));
    site.pathogen_form().txtPathogenID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdDelete3"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(), QStringLiteral("Fusarium"));
    QCOMPARE(site.Count(QStringLiteral("Pathogen")), 1);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  // Dropping PathogenCrop makes the sheet check fail after the synonym check has already run. The
  // expected four texts are the synonym message, the database error naming the table, the routine
  // error and the refusal, and nothing is deleted.
  void AFailingUsageCheckRefusesTheDelete() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Fusarium"));
    site.PutPathogenSynonym(1, 1, QStringLiteral("Wilt"));
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE PathogenCrop")));
    site.pathogen_form().txtPathogenID->setText(QStringLiteral("1"));
    site.Click(QStringLiteral("cmdDelete3"));
    const QStringList texts = site.prompter().TakeTexts();
    QCOMPARE(texts.size(), 4);
    QVERIFY(texts[0].startsWith(u"Pathogen 'Fusarium' had a Synonym 'Wilt'"));
    QVERIFY2(texts[1].contains(u"PathogenCrop"), qPrintable(texts[1]));
    QCOMPARE(texts[2], QStringLiteral("Error in CheckIfPathogenUsed routine for Pathogen "
                                      "'Fusarium' aborting delete functionality"));
    QCOMPARE(texts[3], QStringLiteral("The Pathogen 'Fusarium' with Pathogen ID 1 has assigned "
                                      "data, so you can't delete it"));
    QCOMPARE(site.Count(QStringLiteral("Pathogen")), 1);
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  // Checks a full delete. It writes a ReplacedGUID row whose old and new GUID are both the deleted
  // record's GUID, and no Change row. It also clears every form field, drops the name from the
  // selectors and removes the key from the pathogen history.
  void DeleteWritesAReplacementRecord() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    AddPathogen(site, 2, QStringLiteral("Botrytis"), QStringLiteral("Fungus"), QString(), kGuid1);
    site.Refill();
    // Showing 1 and then 2 puts both keys into the history, so the test can see that only the
    // deleted key is removed.
    Show(site, QStringLiteral("1"));
    Show(site, QStringLiteral("2"));
    // The ID is retyped with blanks to show that delete trims it too.
    site.pathogen_form().txtPathogenID->setText(QStringLiteral(" 2 "));
    site.Click(QStringLiteral("cmdDelete3"));
    QCOMPARE(site.prompter().TakeTexts(), QStringList{"Pathogen 'Botrytis' successfully deleted!"});
    QCOMPARE(site.Rows(QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, "
                                      "ReplacedDate, ReplacedTime FROM ReplacedGUID")),
             QStringList{kGuid1 + "|" + kGuid1 + "|Pathogen|Ann|20100210|93005"});
    QCOMPARE(site.Count(QStringLiteral("Change")), 0);
    QCOMPARE(site.Rows(QStringLiteral("SELECT PathogenID FROM Pathogen")), QStringList{"1"});
    QCOMPARE(site.pathogen_form().txtPathogenID->text(), QString());
    QCOMPARE(site.pathogen_form().cmbPathogenName->currentText(), QString());
    QCOMPARE(site.pathogen_form().cmbPathogenType->currentText(), QString());
    QCOMPARE(site.pathogen_form().txtPathogenAdded->text(), QString());
    QCOMPARE(site.Items(site.pathogen_synonym_form().cmbPathName), QStringList{"Alternaria"});
    const auto& history = site.session().history(RecordKind::kPathogen);
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.KeyAt(1), QStringLiteral("1"));
  }

  // If the row disappears after it is shown, delete reports it as not existing and writes no
  // ReplacedGUID row.
  void DeleteOfAPathogenDeletedMeanwhile() {
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Alternaria"));
    Show(site, QStringLiteral("1"));
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM Pathogen")));
    site.Click(QStringLiteral("cmdDelete3"));
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Pathogen with ID 1 doesn't exist, you can't delete it"});
    QCOMPARE(site.Count(QStringLiteral("ReplacedGUID")), 0);
  }

  // The report names the pathogen as the trimmed text in the name box, "shown name", not its
  // stored name. Each requirement row is crop name, tab, country, CRLF, with a blank line after
  // the heading. A pathogen with none gets a one-line "not used" message.
  void ImportUseListsTheRequirements_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    const QStringList digits = {"Please fill out the ID field with digits only"};
    QTest::newRow("used") << " 1 "
                          << QStringList{
                                 "The Pathogen 'shown name' has been used in the following "
                                 "import requirements:\r\n\r\nWheat\tFrance\r\n"
                                 "Wheat\tKenya\r\nMaize\tChile\r\n\tPeru\r\n"};
    QTest::newRow("unused") << "2"
                            << QStringList{
                                   "The Pathogen 'shown name' has not been used in any "
                                   "import requirements"};
    QTest::newRow("empty") << "" << QStringList{"Please fill out the ID field"};
    QTest::newRow("12abc") << "12abc" << digits;
    QTest::newRow("-3") << "-3" << digits;
    QTest::newRow("1e3") << "1e3" << digits;
    QTest::newRow("too large")
        << "99999999999"
        << QStringList{"Could not find Import Req. Use for the Pathogen ID 99999999999"};
  }
  // Only "Please" messages move focus to the ID box; the report and a too-large ID leave focus
  // where it was.
  void ImportUseListsTheRequirements() {
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    MainWindowSite site;
    AddPathogen(site, 1, QStringLiteral("Fusarium"));
    AddPathogen(site, 2, QStringLiteral("Botrytis"));
    site.PutCrop(1, QStringLiteral("Wheat"));
    site.PutCrop(2, QStringLiteral("Maize"));
    site.Refill();
    // Ordered by crop ID, then country; a crop that is gone has no name.
    site.PutRequirement(1, 2, QStringLiteral("Chile"));
    site.PutRequirement(2, 1, QStringLiteral("Kenya"));
    site.PutRequirement(3, 1, QStringLiteral("France"));
    site.PutRequirement(4, 9, QStringLiteral("Peru"));
    site.PutRequirement(5, 1, QStringLiteral("Spain"));
    // Attaches requirements 1 to 4 to pathogen 1.
    for (int i = 1; i <= 4; ++i) site.PutAttachment(QStringLiteral("CropCountryPathogen"), i, i, 1);
    site.PutAttachment(QStringLiteral("CropCountryPathogen"), 5, 5, 3);  // another pathogen's
    QVERIFY(site.Activate(site.ui().tabPathogen));
    site.pathogen_form().txtPathDescription->setFocus();
    site.pathogen_form().cmbPathogenName->setEditText(QStringLiteral(" shown name "));
    site.pathogen_form().txtPathogenID->setText(id);
    site.Click(QStringLiteral("cmdShowImpReqUse"));
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (messages.first().startsWith(u"Please")) {
      QCOMPARE(site.FocusName(), QStringLiteral("txtPathogenID"));
    }
  }
};

// Creates the application object that the widgets need and runs every private slot of
// TestPathogenTab, each *_data row separately.
QTEST_MAIN(TestPathogenTab)
#include "tst_pathogen_tab.moc"
