/*
 * Tests the reference selection window by showing it for real and driving it with simulated keys.
 * PutReferences seeds crop 1 and three Link rows. OpenWindow builds a FrmSelect over a request,
 * shows it, makes it active and finds the filter box and list by object name. Each test builds its
 * own MainWindowSite, seeds it, opens the window, types or presses keys, then checks the rows
 * Shown and Highlighted report, the dialog result, the selected text and that the prompter
 * received no texts. The last test reaches the window through the Crop tab's add button by
 * replacing the Attachments chooser.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "core/session.h"
#include "editing/attachments.h"
#include "editing/frm_select.h"
#include "editing_fixture.h"
#include "selection_window.h"
#include "ui_frmMain.h"

using tolvane::editing::Attachments;
using tolvane::editing::FrmSelect;
using tolvane::editing::SelectionRequest;
using tolvane::test::Highlighted;
using tolvane::test::MainWindowSite;
using tolvane::test::Shown;
namespace store = tolvane::store;

namespace {

const QString kWeb = QStringLiteral("http://seeds.example/guide");
const QString kPdf = QStringLiteral("docs/Maize rust.pdf");
const QString kCitation = QStringLiteral("Smith 2001. Seed health of maize.");
// The list shows the publication's entry as its citation followed by one blank, so every
// expectation for that row uses this form.
const QString kCitationEntry = kCitation + u' ';
// Default query for OpenWindow: item, type and description of every Link row.
const QString kReferences =
    QStringLiteral("SELECT Link AS Item, Type, Description FROM Link ORDER BY Link");

// Crop 1 Maize and three references: a web page, a file and a publication.
void PutReferences(MainWindowSite& site) {
  site.PutCrop(1, QStringLiteral("Maize"));
  // The description holds a line break so the first test can check that the list flattens it to a
  // blank.
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {1, store::NewRecordGuid(), kWeb, QStringLiteral("web page"), QString(),
                         QStringLiteral("Seed testing guide\nwith pictures")});
  site.InsertEarlierRow(QStringLiteral("Link"), {2, store::NewRecordGuid(), kPdf,
                                                 QStringLiteral("file"), QString(), QString()});
  // The third reference carries no link text, only the citation, and the list shows it with type
  // "publication".
  site.PutLink(3, QString(), kCitation);
}

// The selection window as the person sees it: shown, active, the filter box in focus.
class OpenWindow {
 public:
  // The window is parented to the site's main window, then shown and made active, because the key
  // tests need the filter box to receive focus.
  explicit OpenWindow(MainWindowSite& site,
                      const SelectionRequest& request = {kReferences, {}, "Select Link", "p", {}})
      : window_(site.session(), request, &site.window()) {
    window_.show();
    QApplication::setActiveWindow(&window_);
    // active_ keeps whether the window became active in time; tests QVERIFY it before sending
    // keys, which would otherwise go nowhere.
    active_ = QTest::qWaitForWindowActive(&window_);
  }

  bool active() const { return active_; }
  FrmSelect& window() { return window_; }
  // Both lookups go by object name and return null if no child of that type carries the name.
  QLineEdit* filter() { return window_.findChild<QLineEdit*>(QStringLiteral("txtFilter")); }
  QTreeView* list() { return window_.findChild<QTreeView*>(QStringLiteral("lstSelect")); }

 private:
  FrmSelect window_;
  bool active_ = false;
};

}  // namespace

class TstFrmSelect : public QObject {
  Q_OBJECT

 private slots:
  void typeAndDescriptionBesideEntries();
  void filterNarrowsAsYouType_data();
  void filterNarrowsAsYouType();
  void keys_data();
  void keys();
  void attachThroughFilterAndEnter();
};

void TstFrmSelect::typeAndDescriptionBesideEntries() {
  MainWindowSite site;
  PutReferences(site);
  OpenWindow open(site);
  // One line each: a description's line breaks become blanks.
  QCOMPARE(Shown(open.list(), -1),
           QStringList({kCitationEntry + QStringLiteral("|publication|") + kCitation,
                        kPdf + QStringLiteral("|file|"),
                        kWeb + QStringLiteral("|web page|Seed testing guide with pictures")}));
  // Opening the window must not put any message in front of the person.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // Nothing is highlighted until the person chooses or filters.
  QCOMPARE(Highlighted(open.list()), QString());
  QVERIFY(open.filter()->hasFocus());
}

void TstFrmSelect::filterNarrowsAsYouType_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QString>("highlighted");
  QTest::newRow("nothing typed") << "" << QStringList({kCitationEntry, kPdf, kWeb}) << "";
  // Matching ignores letter case and looks for the typed text anywhere in the entry: "MAIZE R" is
  // found only in "docs/Maize rust.pdf".
  QTest::newRow("part of an entry, other letter case") << "MAIZE R" << QStringList{kPdf} << kPdf;
  QTest::newRow("in two entries, the first highlighted")
      << "maize" << QStringList({kCitationEntry, kPdf}) << kCitationEntry;
  // The type column is searched as well: only the citation's type contains "public".
  QTest::newRow("a type") << "PUBLIC" << QStringList{kCitationEntry} << kCitationEntry;
  // The description column is searched too: "testing" appears only in the web page's description.
  QTest::newRow("a description") << "testing" << QStringList{kWeb} << kWeb;
  // '*' is matched as a plain character, so "ma*e" matches no entry instead of standing for any
  // letters.
  QTest::newRow("wildcards count as letters") << "ma*e" << QStringList() << "";
  QTest::newRow("no match") << "barley" << QStringList() << "";
}

void TstFrmSelect::filterNarrowsAsYouType() {
  QFETCH(QString, typed);
  QFETCH(QStringList, shown);
  QFETCH(QString, highlighted);
  MainWindowSite site;
  PutReferences(site);
  OpenWindow open(site);
  QVERIFY(open.active());
  // keyClicks sends one key per character, so the list is filtered again after each letter.
  QTest::keyClicks(open.filter(), typed);
  QCOMPARE(Shown(open.list()), shown);
  QCOMPARE(Highlighted(open.list()), highlighted);
  // Emptying the box brings every entry back, the highlighted one still highlighted.
  open.filter()->clear();
  QCOMPARE(Shown(open.list()), QStringList({kCitationEntry, kPdf, kWeb}));
  // The highlight chosen under the filter survives when the filter is cleared.
  QCOMPARE(Highlighted(open.list()), highlighted);
}

void TstFrmSelect::keys_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<bool>("in_list");  // the keys go to the list instead of the filter box
  QTest::addColumn<QString>("selected");
  QTest::addColumn<int>("result");
  const int enter = Qt::Key_Return;
  QTest::newRow("Enter in the filter box takes the first match")
      << "maize" << QList<int>{enter} << false << kCitationEntry << int(QDialog::Accepted);
  // Down moves the highlight from the citation to the file; keypad Enter accepts just as Return
  // does.
  QTest::newRow("Down in the filter box moves through the matches")
      << "maize" << QList<int>{Qt::Key_Down, Qt::Key_Enter} << false << kPdf
      << int(QDialog::Accepted);
  // With nothing typed nothing is highlighted, so Enter still accepts the dialog but selects an
  // empty string.
  QTest::newRow("Enter with nothing highlighted takes nothing")
      << "" << QList<int>{enter} << false << "" << int(QDialog::Accepted);
  QTest::newRow("Enter in the list takes the row under the cursor")
      << "" << QList<int>{Qt::Key_Down, enter} << true << kPdf << int(QDialog::Accepted);
  // Tab alone into the list puts the cursor on the first row, the citation, and Enter takes it.
  QTest::newRow("Enter in the list right after moving into it")
      << "" << QList<int>{enter} << true << kCitationEntry << int(QDialog::Accepted);
  // Escape rejects, and the selection stays empty even though "maize" had highlighted the
  // citation.
  QTest::newRow("Esc closes and takes nothing")
      << "maize" << QList<int>{Qt::Key_Escape} << false << "" << int(QDialog::Rejected);
}

void TstFrmSelect::keys() {
  QFETCH(QString, typed);
  QFETCH(QList<int>, keys);
  QFETCH(bool, in_list);
  QFETCH(QString, selected);
  QFETCH(int, result);
  MainWindowSite site;
  PutReferences(site);
  OpenWindow open(site);
  QVERIFY(open.active());
  QTest::keyClicks(open.filter(), typed);
  QWidget* target = open.filter();
  if (in_list) {
    // Tab moves the focus from the filter box into the list.
    QTest::keyClick(open.filter(), Qt::Key_Tab);
    QVERIFY(open.list()->hasFocus());
    target = open.list();
  }
  // The keys are kept as int in the data table, so each one is cast back to Qt::Key before it is
  // sent.
  for (int key : keys) QTest::keyClick(target, Qt::Key(key));
  // Every row ends with the window hidden, whether it was accepted or rejected.
  QVERIFY(!open.window().isVisible());
  QCOMPARE(open.window().result(), result);
  QCOMPARE(open.window().selected(), selected);
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
}

// The whole way: Add Reference on the Crop tab, a few letters and Enter.
void TstFrmSelect::attachThroughFilterAndEnter() {
  MainWindowSite site;
  PutReferences(site);
  site.Refill();
  // Showing crop 1 on the Crop tab gives the add button a crop; the messages this search produces
  // are discarded next.
  site.crop_form().txtCropID->setText(QStringLiteral("1"));
  site.Click(QStringLiteral("cmdSearchCropID"));
  site.prompter().TakeTexts();
  QStringList offered;
  // The chooser Attachments calls is replaced: the lambda opens the window with the request it is
  // given, records the rows offered, types "rust", presses Enter and returns the selected entry.
  site.window().findChild<Attachments*>()->SetChooser(
      [&site, &offered](const SelectionRequest& request) {
        OpenWindow open(site, request);
        offered = Shown(open.list());
        QTest::keyClicks(open.filter(), QStringLiteral("rust"));
        QTest::keyClick(open.filter(), Qt::Key_Return);
        return open.window().selected();
      });
  site.Click(QStringLiteral("picAdd0"));
  QCOMPARE(offered, QStringList({kCitationEntry, kPdf, kWeb}));
  // "rust" matches only the PDF, so it is attached and the tab reports it.
  QCOMPARE(site.prompter().TakeTexts(), QStringList{QStringLiteral("The Link '") + kPdf +
                                                    QStringLiteral("' succesfully added!")});
  QCOMPARE(site.Items(site.crop_form().lstLinks), QStringList{kPdf});
  // The CropLink row joins crop 1 to Link 2, the file.
  QCOMPARE(site.Rows(QStringLiteral("SELECT CropID, LinkID FROM CropLink")), QStringList{"1|2"});
}

QTEST_MAIN(TstFrmSelect)
#include "tst_frm_select.moc"
