/*
 * Tests the Reference tab's record handling end to end: ID checks for show, update and delete;
 * adding, with its 510-character limit, its duplicate rules and the split of a long link across
 * Link and OptionalLinkPath; the lookup behind selector entries; updates that write one Change row
 * per changed column; and deletes that log a ReplacedGUID row and are refused while the link is in
 * use. Helpers write Link rows straight into the store and refill the window's lists, fill the
 * form, and build links and citations of exact lengths. Every test reads back the prompter's
 * recorded texts, form fields, focus and store rows. A reference without a link is listed in the
 * selector by its description and a trailing blank.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "core/session.h"
#include "editing/reference_tab.h"
#include "editing_fixture.h"
#include "records/references.h"
#include "shell/list_fillers.h"
#include "ui_frmMain.h"

using tolvane::records::FindReferenceByEntry;
using tolvane::test::kAnnStamp;
using tolvane::test::MainWindowSite;
namespace shell = tolvane::shell;
namespace core = tolvane::core;

namespace {

// A reference written straight into the store (as another site's import would), with the
// lists refilled as the window's load would have them.
void InsertLink(MainWindowSite& site, int id, const QString& link, const QString& type,
                const QVariant& description,
                const QString& continuation = QString::fromLatin1("", 0)) {
  // The values are positional: ID, a GUID of the form "GUID-n", the link's first part, type, the
  // continuation that goes into OptionalLinkPath, and the description.
  site.InsertEarlierRow(QStringLiteral("Link"), {id, QStringLiteral("GUID-%1").arg(id), link, type,
                                                 continuation, description});
  site.window().fillers().FillReferenceList();
  site.window().fillers().FillReferenceTypes();
}

// Attaches a reference to record 4 of the table's parent.
void Attach(MainWindowSite& site, const QString& table, int link_id) {
  // Attaches reference link_id to parent record 4 of the given table; values are positional, with
  // a fixed ID 1 and row GUID.
  site.InsertRow(table, {1, QStringLiteral("A-1"), 4, link_id, QStringLiteral("Bo"), 0, 0,
                         QStringLiteral(""), 0, 0});
}

void Fill(MainWindowSite& site, const QString& link, const QString& type,
          const QString& description) {
  // Sets the link and type as edit text and the description as plain text, as typing into the form
  // would.
  site.reference_form().cmbLink->setEditText(link);
  site.reference_form().cmbLinkType->setEditText(type);
  site.reference_form().txtLinkDescription->setPlainText(description);
}

// A link of `length` characters with blanks at positions 255 and 256 and letters beyond
// ASCII after them, so the split at 255 must keep every character where it was.
QString BoundaryLink(int length) {
  // Pads with "path/" until at least 254 characters, then cuts to exactly 254, so the two blanks
  // added next sit at positions 255 and 256, indices 254 and 255.
  QString link = QStringLiteral("https://seed.example/");
  while (link.size() < 254) link += QStringLiteral("path/");
  // From here the link is padded with a tail holding letters beyond ASCII, then cut to the length
  // asked for.
  link.truncate(254);
  link += QStringLiteral("  ");
  const QString tail = QStringLiteral("Ärger-ü ");
  while (link.size() < length) link += tail;
  link.truncate(length);
  // A trailing blank would be trimmed when the link is added, so it becomes 'z' to keep the
  // length: BoundaryLink(256) ends in "z" where the second blank would be, and its continuation is
  // that single character.
  if (link.endsWith(u' ')) link[length - 1] = u'z';
  return link;
}

// The store folds ASCII letters only; the case tests stay within them.
QString AsciiUpper(QString text) {
  for (QChar& c : text) {
    // 32 is the distance from 'a' to 'A' in ASCII; only a to z change, so "Ärger-ü" keeps its Ä
    // and ü while the other letters turn upper case.
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  }
  return text;
}

QString Citation(int length, const QString& start = QStringLiteral("Smith J. 2001. ")) {
  QString text = start;
  while (text.size() < length) text += QStringLiteral("Seed-borne fungi of maize, vol 3. ");
  text.truncate(length);
  // As in BoundaryLink, a trailing blank would be trimmed away, so it becomes 'x' and the citation
  // keeps its exact length.
  if (text.endsWith(u' ')) text[length - 1] = u'x';
  return text;
}

}  // namespace

class TestReferenceTab : public QObject {
  Q_OBJECT

 private slots:
  // The ID checks of show, update and delete, and what each does with a sound ID.
  void IdTexts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("focus_on_id");
    // Show uses "with only digits" while update and delete say "with digits only", so the two
    // wordings are kept apart.
    const QString fill = QStringLiteral("Please fill out the Link ID field");
    const QString show_digits =
        QStringLiteral("Please fill out the Link ID field with only digits");
    const QString digits = QStringLiteral("Please fill out the Link ID field with digits only");
    // A delete of an unknown ID names the link typed on the form, not the ID.
    const QString missing =
        QStringLiteral("The link 'http://seed.example/7' doesn't exist, you can't delete it");
    QTest::addRow("show empty") << "cmdSearchLinkID"
                                << "  " << QStringList{fill} << true;
    // A letter, a minus sign and an exponent are each refused by all three buttons, and focus
    // moves to the ID box.
    for (const char* text : {"12abc", "-3", "1e3"}) {
      QTest::addRow("show %s", text)
          << "cmdSearchLinkID" << text << QStringList{show_digits} << true;
      QTest::addRow("update %s", text) << "cmdUpdate9" << text << QStringList{digits} << true;
      QTest::addRow("delete %s", text) << "cmdDelete9" << text << QStringList{digits} << true;
    }
    // Blanks around the ID are trimmed, so " 7 " finds record 7 and draws no message.
    QTest::addRow("show blanks around") << "cmdSearchLinkID"
                                        << " 7 " << QStringList{} << false;
    QTest::addRow("show missing") << "cmdSearchLinkID"
                                  << "8" << QStringList{"Could not find Link with ID 8"} << true;
    // An ID past the record range is reported as not found by show, as too large by update, and as
    // a missing link by delete.
    QTest::addRow("show too large")
        << "cmdSearchLinkID"
        << "99999999999" << QStringList{"Could not find Link with ID 99999999999"} << true;
    QTest::addRow("update empty") << "cmdUpdate9"
                                  << "" << QStringList{fill} << true;
    QTest::addRow("update blanks around")
        << "cmdUpdate9"
        << " 7 " << QStringList{"Link \r\n'http://seed.example/7'\r\nsuccesfully updated"} << false;
    // Update of an ID with no record gives two messages: the record is gone, then the update
    // failed.
    QTest::addRow("update missing")
        << "cmdUpdate9"
        << "8" << QStringList{"The Link record no longer exists", "Could not update this link"}
        << false;
    QTest::addRow("update too large")
        << "cmdUpdate9"
        << "99999999999"
        << QStringList{"The ID 99999999999 is too large for a record", "Could not update this link"}
        << false;
    QTest::addRow("delete empty") << "cmdDelete9"
                                  << "" << QStringList{fill} << true;
    QTest::addRow("delete blanks around")
        << "cmdDelete9"
        << " 7 " << QStringList{"Link 'http://seed.example/7' successfully deleted!"} << false;
    QTest::addRow("delete missing") << "cmdDelete9"
                                    << "8" << QStringList{missing} << false;
    QTest::addRow("delete too large") << "cmdDelete9"
                                      << "99999999999" << QStringList{missing} << false;
  }
  void IdTexts() {
    QFETCH(QString, button);
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    QFETCH(bool, focus_on_id);
    MainWindowSite site;
    InsertLink(site, 7, QStringLiteral("http://seed.example/7"), QStringLiteral("Web"),
               QStringLiteral("Seed lab"));
    // Focus starts on the description, so a refusal can be seen moving it to the ID box.
    QVERIFY(site.Activate(site.ui().tabReference, site.reference_form().txtLinkDescription));
    // The screen as an update would find it: the type edited.
    Fill(site, QStringLiteral("http://seed.example/7"), QStringLiteral("Journal"),
         QStringLiteral("Seed lab"));
    site.reference_form().txtLinkID->setText(id);
    // With no reference shown what is typed is a new one's: a show asks before it goes.
    if (button.startsWith(u"cmdSearch")) {
      // With no reference shown, the typed fields count as unsaved; Discard lets the show go on,
      // and the question text is put in front of the expected messages.
      site.prompter().ChooseSave({tolvane::store::Prompter::SaveChoice::kDiscard});
      messages.prepend(QStringLiteral(
          "? The changes on the Reference tab are not saved.\r\nSave them before going on?"));
    }
    // Clicking the button the row names; every other step of the test is the same for show, update
    // and delete.
    site.Click(button);
    QCOMPARE(site.prompter().TakeTexts(), messages);
    if (focus_on_id) QCOMPARE(site.FocusName(), QStringLiteral("txtLinkID"));

    // Only " 7 " names the stored record; every other ID is refused or finds nothing.
    const bool sound = id == u" 7 ";
    // Worked through for " 7 ": delete removes the row and writes one ReplacedGUID; update writes
    // one Change, since only the type went from Web to Journal.
    QCOMPARE(site.Count("Link"), sound && button == u"cmdDelete9" ? 0 : 1);
    QCOMPARE(site.Count("Change"), sound && button == u"cmdUpdate9" ? 1 : 0);
    QCOMPARE(site.Count("ReplacedGUID"), sound && button == u"cmdDelete9" ? 1 : 0);
    // A show replaces the typed type with the stored Web, shows the insert's added stamp and no
    // change stamp, and puts record 7 at history position 1.
    if (sound && button == u"cmdSearchLinkID") {
      QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("7"));
      QCOMPARE(site.reference_form().cmbLinkType->currentText(), QStringLiteral("Web"));
      QCOMPARE(site.reference_form().txtLinkAdded->text(),
               QStringLiteral("Bo, 2009-01-01 08:00:00"));
      QCOMPARE(site.reference_form().txtLinkChanged->text(), QString());
      QCOMPARE(site.session().history(core::RecordKind::kLink).KeyAt(1), QStringLiteral("7"));
    }
  }

  void ShowFillsEveryBoxAsStored() {
    MainWindowSite site;
    // Blanks around the link, the type and the two-line description are stored as given and must
    // be shown as they are, untrimmed.
    InsertLink(site, 3, QStringLiteral("http://seed.example/x "), QStringLiteral(" Web"),
               QStringLiteral("  Two\nlines "));
    site.main().Run(
        QStringLiteral("UPDATE Link SET ChangedByUser = 'Cy', ChangedByDate = "
                       "20100102, ChangedByTime = 5 WHERE LinkID = 3"));
    site.reference_form().txtLinkID->setText(QStringLiteral("3"));
    site.Click("cmdSearchLinkID");
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.reference_form().cmbLink->currentText(),
             QStringLiteral("http://seed.example/x "));
    QCOMPARE(site.reference_form().cmbLinkType->currentText(), QStringLiteral(" Web"));
    QCOMPARE(site.reference_form().txtLinkDescription->toPlainText(),
             QStringLiteral("  Two\nlines "));
    // Date 20100102 with time 5 shows as "2010-01-02 00:00:05": the time is padded to six digits,
    // hours, minutes and seconds.
    QCOMPARE(site.reference_form().txtLinkChanged->text(),
             QStringLiteral("Cy, 2010-01-02 00:00:05"));
  }

  void AddChecks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("stored");  // Link and OptionalLinkPath joined, when added
    // 510 characters is the limit, checked before the link is split across two columns.
    const QString too_long = QStringLiteral("Link can't be longer than 510 letters");
    const QString fill = QStringLiteral("Please fill out the Link field");
    const auto added = [](const QString& what) {
      return QStringList{QStringLiteral("The link '%1' succesfully added!").arg(what)};
    };
    // 511 characters is refused even for a publication, whose link could otherwise be left empty.
    QTest::addRow("511 characters") << BoundaryLink(511) << "Web"
                                    << "" << QStringList{too_long} << "cmbLink"
                                    << "";
    QTest::addRow("511 characters, publication") << BoundaryLink(511) << "publication"
                                                 << "Cited" << QStringList{too_long} << "cmbLink"
                                                 << "";
    // 510 and 509 characters are accepted and stored whole across Link and OptionalLinkPath.
    QTest::addRow("510 characters") << BoundaryLink(510) << "Web"
                                    << "" << added(BoundaryLink(510)) << "" << BoundaryLink(510);
    QTest::addRow("509 characters") << BoundaryLink(509) << "Web"
                                    << "" << added(BoundaryLink(509)) << "" << BoundaryLink(509);
    // Blanks around the link are trimmed before storing, while the blank inside is kept.
    QTest::addRow("blanks around") << "  http://seed.example/a b  "
                                   << "Web"
                                   << "" << added("http://seed.example/a b") << ""
                                   << "http://seed.example/a b";
    QTest::addRow("letters beyond ASCII") << "http://bücher.example/Ärger/Ωmega"
                                          << "Web"
                                          << "" << added("http://bücher.example/Ärger/Ωmega") << ""
                                          << "http://bücher.example/Ärger/Ωmega";
    QTest::addRow("mixed-case scheme kept as typed") << "HtTp://seed.example/A"
                                                     << "Web"
                                                     << "" << added("HtTp://seed.example/A") << ""
                                                     << "HtTp://seed.example/A";
    // A blank link is refused unless the type is publication, and the refusal puts focus on the
    // link box.
    QTest::addRow("empty link, other type") << "  "
                                            << "Web"
                                            << "Cited" << QStringList{fill} << "cmbLink"
                                            << "";
    QTest::addRow("empty link, no type") << ""
                                         << ""
                                         << "Cited" << QStringList{fill} << "cmbLink"
                                         << "";
    // "  PubLication " counts as publication regardless of case and blanks; the added message
    // names the citation and the stored link is empty.
    QTest::addRow("publication in any case") << ""
                                             << "  PubLication "
                                             << "Smith 2001" << added("Smith 2001") << ""
                                             << "";
    // 510 characters of which the 255th takes two UTF-16 units: still 510 characters, and
    // that character stays whole in Link.
    const QString wide =
        QString(254, u'a') + QString::fromUtf8("\xF0\x9F\x8C\xBD") + QString(255, u'b');
    QTest::addRow("a character beyond the basic plane at 255") << wide << "Web"
                                                               << "" << added(wide) << "" << wide;
  }
  void AddChecks() {
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    MainWindowSite site;
    QVERIFY(site.Activate(site.ui().tabReference, site.reference_form().txtLinkDescription));
    Fill(site, link, type, description);
    site.Click("cmdAdd9");
    QCOMPARE(site.prompter().TakeTexts(), messages);
    // A refusal stores no row and leaves no ID on the form.
    if (!focus.isEmpty()) {
      QCOMPARE(site.FocusName(), focus);
      QCOMPARE(site.Count("Link"), 0);
      QCOMPARE(site.reference_form().txtLinkID->text(), QString());
      return;
    }
    // Expected row: ID 1, the link joined from both columns, the trimmed type, the description,
    // the site's add stamp, and an empty change stamp.
    const QStringList row = {
        "1", stored, type.trimmed(), description, "Ann", "20100210", "93005", "", "0", "0"};
    QCOMPARE(site.Rows("SELECT LinkID, Link || OptionalLinkPath, Type, Description, AddedByUser, "
                       "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, ChangedByTime "
                       "FROM Link"),
             QStringList(row.join(u'|')));
    // Each underscore in LIKE matches one character, so the GUID must have the 8-4-4-16 layout of
    // groups.
    QCOMPARE(site.Count("Link", "LinkGUID LIKE '________-____-____-________________'"), 1);
    // An add writes no Change row and no ReplacedGUID row.
    QCOMPARE(site.Count("Change") + site.Count("ReplacedGUID"), 0);
    QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("1"));
    QCOMPARE(site.reference_form().txtLinkAdded->text(), kAnnStamp);
    QCOMPARE(site.reference_form().txtLinkChanged->text(), QString());
    QCOMPARE(site.session().history(core::RecordKind::kLink).KeyAt(1), QStringLiteral("1"));
    // A new type joins the type list, unless it was blank.
    QVERIFY(site.Items(site.reference_form().cmbLinkType).contains(type.trimmed()) ||
            type.trimmed().isEmpty());
  }

  // The first 255 characters go into Link, the rest into OptionalLinkPath, each character
  // where it was (blanks at the seam included); the show puts the link together again.
  void LinkSplitsAt255_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("continued");
    // Continued is the length less 255, never below 0: 300 gives 45, and 510 gives 255.
    QTest::newRow("254") << 254 << 0;
    QTest::newRow("255") << 255 << 0;
    QTest::newRow("256") << 256 << 1;
    QTest::newRow("300") << 300 << 45;
    QTest::newRow("510") << 510 << 255;
  }
  void LinkSplitsAt255() {
    QFETCH(int, length);
    QFETCH(int, continued);
    MainWindowSite site;
    const QString link = BoundaryLink(length);
    Fill(site, link, QStringLiteral("Web"), {});
    site.Click("cmdAdd9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{QStringLiteral("The link '%1' succesfully added!").arg(link)});
    // The link is cut at character 255 exactly: the first 255 into Link, the rest into
    // OptionalLinkPath, with nothing trimmed at the seam.
    QCOMPARE(site.Rows("SELECT Link FROM Link"), QStringList{link.left(255)});
    QCOMPARE(site.Rows("SELECT OptionalLinkPath FROM Link"), QStringList{link.mid(255)});
    // length() counts the stored characters, proving the continuation kept its blanks and letters
    // beyond ASCII: 256 gives 1.
    QCOMPARE(site.Rows("SELECT length(OptionalLinkPath) FROM Link"),
             QStringList{QString::number(continued)});
    // The selector lists the reference by its Link column.
    QCOMPARE(site.Items(site.reference_form().cmbLink), QStringList{link.left(255).trimmed()});

    // Clearing and showing by ID makes the link come back from the store, joined from both
    // columns.
    site.window().Clear(shell::kReferenceTab);
    site.reference_form().txtLinkID->setText(QStringLiteral("1"));
    site.Click("cmdSearchLinkID");
    QCOMPARE(site.reference_form().cmbLink->currentText(), link);
    // Shown whole, the link is unchanged: an update writes nothing.
    site.Click("cmdUpdate9");
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.Count("Change"), 0);
  }

  void DuplicateTests_data() {
    QTest::addColumn<QString>("stored_link");
    QTest::addColumn<QString>("stored_continuation");
    QTest::addColumn<QString>("stored_description");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("refused");  // the quoted text of the message, or empty: added
    const QString long_link = BoundaryLink(300);
    const QString citation = Citation(400);
    // An identical link is refused, and so is one differing only in case; the message quotes the
    // typed link.
    QTest::addRow("same link") << "http://seed.example/a"
                               << ""
                               << ""
                               << "http://seed.example/a"
                               << "Web"
                               << ""
                               << "'http://seed.example/a'";
    QTest::addRow("link in other case") << "http://seed.example/a"
                                        << ""
                                        << ""
                                        << "HtTp://SEED.example/A"
                                        << "Web"
                                        << ""
                                        << "'HtTp://SEED.example/A'";
    // The apostrophe is doubled in the quoted text: "o'brien" appears as "o''brien" in the
    // refusal.
    QTest::addRow("link with apostrophe") << "http://seed.example/o'brien"
                                          << ""
                                          << ""
                                          << "http://seed.example/o'brien"
                                          << "Web"
                                          << ""
                                          << "'http://seed.example/o''brien'";
    QTest::addRow("other link") << "http://seed.example/a"
                                << ""
                                << ""
                                << "http://seed.example/ab"
                                << "Web"
                                << ""
                                << "";
    // A long link is compared across both columns, so a stored link split at 255 is still matched
    // whole.
    QTest::addRow("long link") << long_link.left(255) << long_link.mid(255) << "" << long_link
                               << "Web"
                               << ""
                               << "'" + long_link + "'";
    QTest::addRow("long link in other case")
        << long_link.left(255) << long_link.mid(255) << "" << AsciiUpper(long_link) << "Web"
        << ""
        << "'" + AsciiUpper(long_link) + "'";
    // A long link equal up to its last character is accepted: a different continuation makes a
    // different link.
    QTest::addRow("long link, other continuation")
        << long_link.left(255) << long_link.mid(255) << "" << long_link.left(299) + "q"
        << "Web"
        << ""
        << "";
    // In these rows a citation is refused when its first 255 characters, case aside, begin a
    // stored description; the message quotes those 255 characters.
    QTest::addRow("publication, same citation")
        << ""
        << "" << citation << ""
        << "publication" << citation << "'" + citation.left(255) + "'";
    QTest::addRow("publication, same first 255 characters in other case")
        << ""
        << "" << citation << ""
        << "Publication" << citation.left(255).toUpper() + " and more"
        << "'" + citation.left(255).toUpper() + "'";
    // A citation whose 255th character differs from the stored one is accepted.
    QTest::addRow("publication, citation differing at 255")
        << ""
        << "" << citation << ""
        << "publication" << citation.left(254) + "#"
        << "";
    // A stored reference that has a link still counts when its description matches a new citation.
    QTest::addRow("publication, citation of a reference with a link") << "http://seed.example/a"
                                                                      << ""
                                                                      << "Smith 2001"
                                                                      << ""
                                                                      << "publication"
                                                                      << "Smith 2001"
                                                                      << "'Smith 2001'";
    // % and _ are matched as plain letters, not as LIKE wildcards, so these two citations differ.
    QTest::addRow("publication, wildcards taken literally") << ""
                                                            << ""
                                                            << "100% germination_test"
                                                            << ""
                                                            << "publication"
                                                            << "100_ germination%test"
                                                            << "";
    // A backslash is a plain letter too: "Seed\Lab" begins the stored "Seed\Lab notes" and is
    // refused.
    QTest::addRow("publication, backslash taken literally") << ""
                                                            << ""
                                                            << "Seed\\Lab notes"
                                                            << ""
                                                            << "publication"
                                                            << "Seed\\Lab"
                                                            << "'Seed\\Lab'";
    // A link equal to another reference's citation is accepted: links are compared only with
    // links.
    QTest::addRow("link equal to another's citation") << ""
                                                      << ""
                                                      << "http://seed.example/a"
                                                      << "http://seed.example/a"
                                                      << "Web"
                                                      << ""
                                                      << "";
  }
  void DuplicateTests() {
    QFETCH(QString, stored_link);
    QFETCH(QString, stored_continuation);
    QFETCH(QString, stored_description);
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QString, refused);
    MainWindowSite site;
    // The stored row is always typed publication, so the outcome depends only on its link,
    // continuation and description.
    InsertLink(site, 4, stored_link, QStringLiteral("publication"), stored_description,
               stored_continuation);
    Fill(site, link, type, description);
    site.Click("cmdAdd9");
    // The added message names the link, or the description when no link was typed.
    const QStringList expected =
        refused.isEmpty()
            ? QStringList{QStringLiteral("The link '%1' succesfully added!")
                              .arg(link.isEmpty() ? description : link)}
            : QStringList{QStringLiteral("The link %1 already exists, you can't add it again")
                              .arg(refused)};
    QCOMPARE(site.prompter().TakeTexts(), expected);
    // A refused add leaves one row and no ID; an accepted one takes ID 5, after the stored ID 4.
    QCOMPARE(site.Count("Link"), refused.isEmpty() ? 2 : 1);
    QCOMPARE(site.reference_form().txtLinkID->text(),
             refused.isEmpty() ? QStringLiteral("5") : QString());
  }

  // A citation of 400 characters stands in the selector by its first 255 and a blank, and
  // choosing that entry shows the whole reference.
  void PublicationOf400Characters() {
    MainWindowSite site;
    const QString citation = Citation(400);
    Fill(site, {}, QStringLiteral("Publication"), citation);
    site.Click("cmdAdd9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{QStringLiteral("The link '%1' succesfully added!").arg(citation)});
    QCOMPARE(site.Rows("SELECT Link, OptionalLinkPath, Description FROM Link"),
             QStringList{"||" + citation});
    // The selector entry is the citation's first 255 characters and a blank, not the whole 400.
    const QString entry = citation.left(255) + u' ';
    QCOMPARE(site.Items(site.reference_form().cmbLink), QStringList{entry});

    site.window().Clear(shell::kReferenceTab);
    // Choosing that entry shows reference 1 with its whole citation and an empty link box.
    site.Choose(site.reference_form().cmbLink, entry);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("1"));
    QCOMPARE(site.reference_form().txtLinkDescription->toPlainText(), citation);
    QCOMPARE(site.reference_form().cmbLink->currentText(), QString());
    QCOMPARE(site.reference_form().cmbLinkType->currentText(), QStringLiteral("Publication"));
    QVERIFY(site.session().click_guard());
  }

  // Entries ending in a blank stand for references without a link; when several descriptions
  // begin alike, the reference whose own entry it is wins, then the oldest.
  void EntriesEndingInABlank_data() {
    QTest::addColumn<QStringList>("links");  // per reference, LinkID 1, 2, ...
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("found");  // 0: none
    const QString shared = Citation(255);
    // Reference 1 has a link and is skipped although it is older; reference 2 is found by its
    // description.
    QTest::addRow("shares 255 characters with a reference with a link")
        << QStringList{"http://seed.example/a", ""}
        << QStringList{shared + " online", shared + " print"} << shared + " " << 2;
    // Both references lack a link and share the first 255 characters, so the lower ID wins.
    QTest::addRow("two without a link sharing 255 characters: the oldest")
        << QStringList{"", ""} << QStringList{shared + " second", shared + " first"} << shared + " "
        << 1;
    // "Smith 2001 " is reference 2's own entry, so it wins over reference 1, whose description
    // only begins with it.
    QTest::addRow("a shorter citation that begins a longer one")
        << QStringList{"", ""} << QStringList{"Smith 2001, Seed pathology", "Smith 2001"}
        << "Smith 2001 " << 2;
    QTest::addRow("a longer citation beginning with a shorter one")
        << QStringList{"", ""} << QStringList{"Smith 2001", "Smith 2001, Seed pathology"}
        << "Smith 2001, Seed pathology " << 2;
    // The % in the entry is a plain letter, so it finds reference 2 rather than the one whose
    // description lacks it.
    QTest::addRow("wildcards in the entry are letters")
        << QStringList{"", ""} << QStringList{"100 germination", "100% germination"}
        << "100% germination " << 2;
    QTest::addRow("no such citation")
        << QStringList{""} << QStringList{"Smith 2001"} << "Jones 1999 " << 0;
    // A reference with a link is never found through its description.
    QTest::addRow("a link does not stand by its description")
        << QStringList{"http://seed.example/a"} << QStringList{"Smith 2001"} << "Smith 2001 " << 0;
    // An entry of one blank finds reference 2, whose description is empty.
    QTest::addRow("an empty citation")
        << QStringList{"", ""} << QStringList{"Smith 2001", ""} << " " << 2;
    // Link entries carry no trailing blank; among links differing only in case the exact case
    // wins.
    QTest::addRow("link entry, exact case first")
        << QStringList{"http://seed.example/A", "http://seed.example/a"} << QStringList{"", ""}
        << "http://seed.example/a" << 2;
    QTest::addRow("link entry in other case")
        << QStringList{"http://seed.example/A"} << QStringList{""} << "HTTP://seed.example/a" << 1;
    // An empty entry finds nothing and is not a failure.
    QTest::addRow("empty entry") << QStringList{""} << QStringList{"Smith"} << "" << 0;
  }
  void EntriesEndingInABlank() {
    QFETCH(QStringList, links);
    QFETCH(QStringList, descriptions);
    QFETCH(QString, entry);
    QFETCH(int, found);
    MainWindowSite site;
    for (int i = 0; i < links.size(); ++i) {
      InsertLink(site, i + 1, links[i], links[i].isEmpty() ? "publication" : "Web",
                 descriptions[i]);
    }
    // Lookup tells a failed query apart from a search that found nothing; failed(), found() and
    // *id read these apart.
    const tolvane::records::Lookup<qint32> id = FindReferenceByEntry(site.main(), entry);
    QVERIFY(!id.failed());
    QCOMPARE(id.found() ? *id : 0, found);
    QVERIFY(site.main().Errors().empty());

    // The same through the selector, when the entry is one of its items.
    // (A blank entry is no choice: the selector ignores it.)
    if (found == 0 || entry.trimmed().isEmpty() ||
        site.reference_form().cmbLink->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive) <
            0) {
      return;
    }
    // Choosing the entry in the selector must show the same reference the lookup found, with no
    // message.
    site.Choose(site.reference_form().cmbLink, entry);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.reference_form().txtLinkID->text(), QString::number(found));
    QCOMPARE(site.reference_form().txtLinkDescription->toPlainText(), descriptions[found - 1]);
  }

  void ChoosingNothingDoesNothing() {
    MainWindowSite site;
    InsertLink(site, 1, QStringLiteral("http://seed.example/a"), QStringLiteral("Web"), {});
    site.reference_form().cmbLink->setEditText(QStringLiteral("http://elsewhere.example"));
    // activated(-1) is what the box signals when no item is chosen; neither an unlisted link nor
    // blanks shows anything or raises a message.
    emit site.reference_form().cmbLink->activated(-1);
    site.reference_form().cmbLink->setEditText(QStringLiteral("   "));
    emit site.reference_form().cmbLink->activated(-1);
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
    QCOMPARE(site.reference_form().txtLinkID->text(), QString());
  }

  // Update: one change record and one update per changed column, in order.
  void UpdateWritesChangedColumns_data() {
    QTest::addColumn<QString>("stored_link");
    QTest::addColumn<QString>("stored_continuation");
    QTest::addColumn<QString>("stored_type");
    QTest::addColumn<QString>("stored_description");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("changes");  // Field|From_|To_
    QTest::addColumn<QString>("named");        // the text the message names, empty: no message
    const QString long_link = BoundaryLink(300);
    const QString longer = BoundaryLink(320);
    // 300 'd' characters, then a copy with index 99 changed, to show how a long description is cut
    // in a Change row.
    const QString description(300, u'd');
    QString edited = description;
    edited[99] = u'E';
    // The typed link differs from the stored one only by blanks around it, which are trimmed, so
    // nothing changes and no message appears.
    QTest::addRow("nothing changed") << "http://a.example"
                                     << ""
                                     << "Web"
                                     << "Lab"
                                     << " http://a.example "
                                     << "Web"
                                     << "Lab" << QStringList{} << "";
    QTest::addRow("only the link")
        << "http://a.example"
        << ""
        << "Web"
        << "Lab"
        << "http://b.example"
        << "Web"
        << "Lab" << QStringList{"Link|http://a.example|http://b.example"} << "http://b.example";
    // A change of letter case alone counts as a change and is written.
    QTest::addRow("letter case only")
        << "http://a.example"
        << ""
        << "Web"
        << "Lab"
        << "HTTP://a.example"
        << "Web"
        << "Lab" << QStringList{"Link|http://a.example|HTTP://a.example"} << "HTTP://a.example";
    QTest::addRow("only the type")
        << "http://a.example"
        << ""
        << "Web"
        << "Lab"
        << "http://a.example"
        << "Journal"
        << "Lab" << QStringList{"Type|Web|Journal"} << "http://a.example";
    QTest::addRow("all three") << "http://a.example"
                               << ""
                               << "Web"
                               << "Lab"
                               << "http://b.example"
                               << "Journal"
                               << "Lab 2"
                               << QStringList{"Link|http://a.example|http://b.example",
                                              "Type|Web|Journal", "Description|Lab|Lab 2"}
                               << "http://b.example";
    // Both sides of the Change row keep 32 characters from index 83, which takes in the changed
    // index 99: 99 - 83 = 16, the excerpt's 17th character.
    QTest::addRow("long description, excerpt")
        << "http://a.example"
        << ""
        << "Web" << description << "http://a.example"
        << "Web" << edited
        << QStringList{"Description|" + description.mid(83, 32) + "|" + edited.mid(83, 32)}
        << "http://a.example";
    // BoundaryLink(300) and BoundaryLink(320) share their first 255 characters, so only
    // OptionalLinkPath changes.
    QTest::addRow("long link, continuation changed")
        << long_link.left(255) << long_link.mid(255) << "Web"
        << "" << longer << "Web"
        << "" << QStringList{"OptionalLinkPath|" + long_link.mid(255) + "|" + longer.mid(255)}
        << longer;
    // Shortening a long link changes Link and empties OptionalLinkPath: two Change rows, in column
    // order.
    QTest::addRow("long link made short")
        << long_link.left(255) << long_link.mid(255) << "Web"
        << ""
        << "http://a.example"
        << "Web"
        << ""
        << QStringList{"Link|" + long_link.left(255) + "|http://a.example",
                       "OptionalLinkPath|" + long_link.mid(255) + "|"}
        << "http://a.example";
    // Lengthening a short link changes Link and fills OptionalLinkPath from empty.
    QTest::addRow("short link made long")
        << "http://a.example"
        << ""
        << "Web"
        << "" << long_link << "Web"
        << ""
        << QStringList{"Link|http://a.example|" + long_link.left(255),
                       "OptionalLinkPath||" + long_link.mid(255)}
        << long_link;
    // The type changing only in case is written, as is the citation; the message names the new
    // citation.
    QTest::addRow("publication, citation changed")
        << ""
        << ""
        << "publication"
        << "Smith 2001"
        << ""
        << "Publication"
        << "Smith 2002"
        << QStringList{"Type|publication|Publication", "Description|Smith 2001|Smith 2002"}
        << "Smith 2002";
  }
  void UpdateWritesChangedColumns() {
    QFETCH(QString, stored_link);
    QFETCH(QString, stored_continuation);
    QFETCH(QString, stored_type);
    QFETCH(QString, stored_description);
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QStringList, changes);
    QFETCH(QString, named);
    MainWindowSite site;
    // The stored record has ID 6 and GUID "GUID-6", which every Change row must name.
    InsertLink(site, 6, stored_link, stored_type, stored_description, stored_continuation);
    site.reference_form().txtLinkID->setText(QStringLiteral("6"));
    Fill(site, link, type, description);
    site.Click("cmdUpdate9");
    QCOMPARE(site.prompter().TakeTexts(),
             named.isEmpty() ? QStringList{}
                             : QStringList{"Link \r\n'" + named + "'\r\nsuccesfully updated"});
    QCOMPARE(site.Rows("SELECT Field, From_, To_ FROM Change ORDER BY ChangeID"), changes);
    if (changes.isEmpty()) {
      QCOMPARE(site.reference_form().txtLinkChanged->text(), QString());
      QCOMPARE(site.Rows("SELECT ChangedByUser FROM Link"), QStringList{""});
      return;
    }
    // Every Change row carries the table, the record's GUID and ID, and the site's user, date and
    // time.
    QCOMPARE(site.Count("Change",
                        "Table_ = 'Link' AND ChangeOfGUID = 'GUID-6' AND ChangeOfID = 6 "
                        "AND ChangeUser = 'Ann' AND ChangeDate = 20100210 AND "
                        "ChangeTime = 93005"),
             changes.size());
    // The stored row holds the trimmed link joined from both columns, the type and description as
    // typed, and the site's change stamp.
    const QStringList row = {link.trimmed(), type, description, "Ann", "20100210", "93005"};
    QCOMPARE(site.Rows("SELECT Link || OptionalLinkPath, Type, Description, ChangedByUser, "
                       "ChangedByDate, ChangedByTime FROM Link"),
             QStringList(row.join(u'|')));
    QCOMPARE(site.reference_form().txtLinkChanged->text(), kAnnStamp);
    // The lists follow what changed.
    const QString entry = link.isEmpty() ? description + u' ' : SplitLinkEntry(link.trimmed());
    // The selector holds the entry for the updated reference only: its description and a blank
    // without a link, else its link's first 255 characters trimmed.
    QCOMPARE(site.Items(site.reference_form().cmbLink), QStringList{entry});
    // The type list holds only the new type, since no stored reference uses the old one.
    QCOMPARE(site.Items(site.reference_form().cmbLinkType), QStringList{type});
  }

  void UpdateChecks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty link") << " "
                                << "Web"
                                << "Please fill out the Link field";
    QTest::newRow("511 characters") << BoundaryLink(511) << "Web"
                                    << "Link can't be longer than 510 letters";
  }
  void UpdateChecks() {
    QFETCH(QString, link);
    QFETCH(QString, type);
    QFETCH(QString, message);
    MainWindowSite site;
    InsertLink(site, 2, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    QVERIFY(site.Activate(site.ui().tabReference, site.reference_form().txtLinkDescription));
    site.reference_form().txtLinkID->setText(QStringLiteral("2"));
    Fill(site, link, type, QStringLiteral("changed"));
    site.Click("cmdUpdate9");
    QCOMPARE(site.prompter().TakeTexts(), QStringList{message});
    // Both refusals put focus on the link box and write no Change row.
    QCOMPARE(site.FocusName(), QStringLiteral("cmbLink"));
    QCOMPARE(site.Count("Change"), 0);
  }

  void DeleteWritesOneReplacement() {
    MainWindowSite site;
    InsertLink(site, 2, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    InsertLink(site, 3, QStringLiteral("http://b.example"), QStringLiteral("Journal"), {});
    // Showing 2 and then 3 puts both records in the Link history, so the delete must drop 3 from
    // it.
    for (const char* id : {"2", "3"}) {
      site.reference_form().txtLinkID->setText(id);
      site.Click("cmdSearchLinkID");
    }
    // The screen names another link: the messages name the record the ID stands for.
    site.reference_form().cmbLink->setEditText(QStringLiteral("http://a.example"));
    // The delete acts on ID 3 from the ID box, whatever the link box names.
    site.Click("cmdDelete9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Link 'http://b.example' successfully deleted!"});
    // A delete writes one ReplacedGUID row whose old and new GUIDs are both the deleted record's
    // own.
    QCOMPARE(site.Rows("SELECT OldGUID, NewGUID, Type, ReplacedUser, ReplacedDate, ReplacedTime "
                       "FROM ReplacedGUID"),
             QStringList{"GUID-3|GUID-3|Link|Ann|20100210|93005"});
    QCOMPARE(site.Count("Change"), 0);
    // Record 2 remains, and the lists drop the deleted link and its type Journal, which no other
    // reference uses.
    QCOMPARE(site.Rows("SELECT LinkID FROM Link"), QStringList{"2"});
    QCOMPARE(site.Items(site.reference_form().cmbLink), QStringList{"http://a.example"});
    QCOMPARE(site.Items(site.reference_form().cmbLinkType), QStringList{"Web"});
    QCOMPARE(site.reference_form().txtLinkID->text(), QString());
    QCOMPARE(site.reference_form().txtLinkAdded->text(), QString());
    QCOMPARE(site.reference_form().cmbLink->currentText(), QString());
    // The history now holds only record 2, at position 1.
    const core::VisitedHistory& history = site.session().history(core::RecordKind::kLink);
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.KeyAt(1), QStringLiteral("2"));
  }

  void DeleteRefusedWhileUsed_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("crop") << "CropLink";
    QTest::newRow("pathogen") << "PathogenLink";
    QTest::newRow("pathogen-crop sheet") << "PathogenCropLink";
  }
  void DeleteRefusedWhileUsed() {
    QFETCH(QString, table);
    MainWindowSite site;
    InsertLink(site, 3, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    Attach(site, table, 3);
    // The leading blank is trimmed: the message quotes the ID as '3'.
    site.reference_form().txtLinkID->setText(QStringLiteral(" 3"));
    site.Click("cmdDelete9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The Link ID '3' was used by other data, so you can't delete it"});
    QCOMPARE(site.Count("Link"), 1);
    QCOMPARE(site.Count("ReplacedGUID"), 0);

    // Once detached, it goes.
    site.main().Run(QStringLiteral("DELETE FROM ") + table);
    // With the attaching rows gone, the same click deletes the link and writes its ReplacedGUID
    // row.
    site.Click("cmdDelete9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"Link 'http://a.example' successfully deleted!"});
    QCOMPARE(site.Count("Link"), 0);
    QCOMPARE(site.Count("ReplacedGUID", "Type = 'Link'"), 1);
  }

  void DeleteStopsWhenTheUseCannotBeChecked() {
    MainWindowSite site;
    InsertLink(site, 3, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    // Without PathogenLink the use check's query fails, so whether the link is used cannot be
    // told.
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE PathogenLink")));
    site.reference_form().txtLinkID->setText(QStringLiteral("3"));
    site.Click("cmdDelete9");
    const QStringList texts = site.prompter().TakeTexts();
    QCOMPARE(texts.size(), 3);
    // The store's error names the missing table and ends in a line feed, then the routine's error
    // and the refusal follow.
    QVERIFY2(texts[0].contains(u"PathogenLink") && texts[0].endsWith(u'\n'), qPrintable(texts[0]));
    QCOMPARE(texts.mid(1),
             (QStringList{"Error in CheckIfLinkUsed routine for Link ID 3 aborting delete "
                          "functionality",
                          "The Link ID '3' was used by other data, so you can't delete it"}));
    QCOMPARE(site.Count("Link"), 1);
    QCOMPARE(site.Count("ReplacedGUID"), 0);
  }

  // Another path deleted the record after it was shown.
  void DeletedMeanwhile() {
    MainWindowSite site;
    InsertLink(site, 3, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    site.reference_form().txtLinkID->setText(QStringLiteral("3"));
    site.Click("cmdSearchLinkID");
    // The row is deleted straight in the store after the show, so the form still holds the old
    // record.
    QVERIFY(site.main().Run(QStringLiteral("DELETE FROM Link")));
    site.reference_form().cmbLinkType->setEditText(QStringLiteral("Journal"));
    site.Click("cmdUpdate9");
    // The update finds no record to change and reports both messages.
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"The Link record no longer exists", "Could not update this link"}));
    // The delete names the link the form still shows.
    site.Click("cmdDelete9");
    QCOMPARE(site.prompter().TakeTexts(),
             QStringList{"The link 'http://a.example' doesn't exist, you can't delete it"});
    QCOMPARE(site.Count("Change") + site.Count("ReplacedGUID") + site.Count("Link"), 0);
  }

  // A failing statement: the store's error text without its last line feed, then the message.
  void AddFailurePath() {
    MainWindowSite site;
    // With the Link table gone, the insert fails.
    QVERIFY(site.main().Run(QStringLiteral("DROP TABLE Link")));
    Fill(site, QStringLiteral("http://a.example"), QStringLiteral("Web"), {});
    site.Click("cmdAdd9");
    // The store's error text comes first, then the add's own failure message.
    QCOMPARE(site.prompter().TakeTexts(),
             (QStringList{"no such table: Link", "Could not add this link"}));
  }

  void PrevNextAndClear() {
    MainWindowSite site;
    // Two adds store IDs 1 and 2, each one entering the history as it is added.
    for (const char* link : {"http://a.example", "http://b.example"}) {
      Fill(site, link, QStringLiteral("Web"), {});
      site.Click("cmdAdd9");
    }
    site.prompter().TakeTexts();
    // Prev goes back to record 1, and Next returns to record 2.
    site.Click("cmdPrev9");
    QCOMPARE(site.reference_form().txtLinkID->text(), QStringLiteral("1"));
    QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("http://a.example"));
    site.Click("cmdNext9");
    QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("http://b.example"));
    // Clear empties every box and raises no message.
    site.Click("cmdClear9");
    QCOMPARE(site.reference_form().txtLinkID->text(), QString());
    QCOMPARE(site.reference_form().cmbLink->currentText(), QString());
    QCOMPARE(site.reference_form().cmbLinkType->currentText(), QString());
    QCOMPARE(site.reference_form().txtLinkAdded->text(), QString());
    QCOMPARE(site.prompter().TakeTexts(), QStringList{});
  }

 private:
  // The selector's entry for a reference with a link: its first 255 characters, blanks around them
  // trimmed.
  static QString SplitLinkEntry(const QString& link) { return link.left(255).trimmed(); }
};

QTEST_MAIN(TestReferenceTab)
#include "tst_reference_tab.moc"
