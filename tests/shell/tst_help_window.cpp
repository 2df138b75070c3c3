/*
 * Qt Test cases check the bundled help guide. HelpPages lists the Markdown pages held under the
 * ":/help/" resource folder, HelpPageTitle gives the contents entry for a page, and
 * ResolveHelpLink turns a link into a qrc URL only when it names a bundled page. HelpWindow shows
 * pages in a text browser beside a contents list, with back, forward and home buttons. The link
 * tests read every page's anchors straight from its Markdown and check that each relative link
 * both resolves and navigates. ShowHelp is checked to reuse a single top-level window across calls
 * and to keep its page.
 */
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "shell/help_window.h"

using tolvane::shell::HelpPages;
using tolvane::shell::HelpPageTitle;
using tolvane::shell::HelpPageUrl;
using tolvane::shell::HelpWindow;
using tolvane::shell::ResolveHelpLink;
using tolvane::shell::ShowHelp;

namespace {

// Every link target on a page, as the Markdown reader of the help browser sees it.
QStringList LinksOf(const QString& page) {
  // Pages are read from the resources; a page that cannot be opened yields no links, so it adds no
  // data rows.
  QFile file(QStringLiteral(":/help/") + page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QTextDocument document;
  // The text is parsed as Markdown, as the browser does, so the hrefs match what a click would
  // emit.
  document.setMarkdown(QString::fromUtf8(file.readAll()));
  QStringList links;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      // Anchors with an empty href are skipped because they lead nowhere.
      if (format.isAnchor() && !format.anchorHref().isEmpty()) links << format.anchorHref();
    }
  }
  // A target linked twice on one page gives only one data row.
  links.removeDuplicates();
  return links;
}

// ShowHelp returns no handle, so its window is found among the application's top-level widgets.
QList<HelpWindow*> OpenHelpWindows() {
  QList<HelpWindow*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<HelpWindow*>(widget)) windows << window;
  }
  return windows;
}

// Clicks the centre of the row's rectangle in the viewport, as a person would. This needs the list
// to be shown so that the rectangle is real.
void ClickRow(QListWidget* list, int row) {
  const QRect rect = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class TestHelpWindow : public QObject {
  Q_OBJECT

 private slots:
  void guideHasItsPagesInReadingOrder();
  void everyPageLoads_data();
  void everyPageLoads();
  void everyLinkReachesABundledPage_data();
  void everyLinkReachesABundledPage();
  void resolvesLinks_data();
  void resolvesLinks();
  void clickingAContentsEntryShowsThatPage();
  void followsLinksWithBackForwardAndHome();
  void showHelpTwiceGivesOneWindow();
};

void TestHelpWindow::guideHasItsPagesInReadingOrder() {
  const QStringList pages = HelpPages();
  // Only the first seven pages are fixed in reading order; any further pages may follow them.
  QCOMPARE(pages.mid(0, 7), (QStringList{"index.md", "signing-in.md", "editing.md", "records.md",
                                         "exchange.md", "reports.md", "files.md"}));
  HelpWindow window;
  QCOMPARE(window.windowTitle(), QStringLiteral("Tolvane Help"));
  QVERIFY(window.isWindow());
  QCOMPARE(window.size(), QSize(900, 640));
  const auto* contents = window.findChild<QListWidget*>(QStringLiteral("helpContents"));
  QVERIFY(contents != nullptr);
  // There is one contents row per page, in the same order, each titled by HelpPageTitle.
  QCOMPARE(contents->count(), pages.size());
  for (int row = 0; row < pages.size(); ++row) {
    QCOMPARE(contents->item(row)->text(), HelpPageTitle(pages.at(row)));
  }
  // A new window opens on the index page with the first contents row selected.
  QCOMPARE(window.CurrentPage(), QStringLiteral("index.md"));
  QCOMPARE(contents->currentRow(), 0);
}

void TestHelpWindow::everyPageLoads_data() {
  QTest::addColumn<QString>("page");
  for (const QString& page : HelpPages()) QTest::newRow(qPrintable(page)) << page;
}

void TestHelpWindow::everyPageLoads() {
  QFETCH(QString, page);
  HelpWindow window;
  QVERIFY(window.ShowPage(page));
  QCOMPARE(window.CurrentPage(), page);
  const auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  QVERIFY(browser != nullptr);
  const QString title = HelpPageTitle(page);
  // The check treats a title equal to the file name as a page without a heading.
  QVERIFY2(title != page, "the page has no heading");
  // The Markdown was read as such: the heading's hashes are gone, its text leads the page.
  QVERIFY(browser->toPlainText().trimmed().startsWith(title));
  // More than 200 characters guards against a page that loads empty or nearly empty.
  QVERIFY(browser->toPlainText().size() > 200);
  // No "# " left in the plain text shows that every heading was rendered, not shown raw.
  QVERIFY(!browser->toPlainText().contains(QStringLiteral("# ")));
}

void TestHelpWindow::everyLinkReachesABundledPage_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("link");
  int relative_links = 0;
  for (const QString& page : HelpPages()) {
    for (const QString& link : LinksOf(page)) {
      // Web and mail links cannot be bundled pages, so they are left out.
      if (link.startsWith(u"http") || link.startsWith(u"mailto:")) continue;
      QTest::addRow("%s -> %s", qPrintable(page), qPrintable(link)) << page << link;
      ++relative_links;
    }
  }
  // Fewer than ten relative links across the whole guide fails the data function itself.
  QVERIFY2(relative_links >= 10, "the pages should link to each other");
}

void TestHelpWindow::everyLinkReachesABundledPage() {
  QFETCH(QString, page);
  QFETCH(QString, link);
  // The link is resolved against the URL of the page that holds it, as a click in the browser
  // would be.
  const QUrl target = ResolveHelpLink(HelpPageUrl(page), QUrl(link));
  QVERIFY2(target.isValid(), qPrintable(page + " links to a page that is not bundled: " + link));
  QVERIFY(HelpPages().contains(target.fileName()));

  HelpWindow window;
  QVERIFY(window.ShowPage(page));
  auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  // Emitting the browser's signal stands in for a click without locating the link on screen.
  emit browser->anchorClicked(QUrl(link));
  QCOMPARE(window.CurrentPage(), target.fileName());
}

void TestHelpWindow::resolvesLinks_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<QString>("expected");
  // Bundled pages map to qrc:/help/ URLs. Web and mail links, in-page anchors, unknown pages and
  // paths that leave the help folder give an invalid URL, whose text is empty.
  QTest::newRow("page") << "editing.md"
                        << "qrc:/help/editing.md";
  QTest::newRow("same folder") << "./files.md"
                               << "qrc:/help/files.md";
  QTest::newRow("web") << "https://example.org/help.md"
                       << "";
  QTest::newRow("mail") << "mailto:someone@example.org"
                        << "";
  QTest::newRow("anchor on the page") << "#where-to-start"
                                      << "";
  QTest::newRow("not bundled") << "missing.md"
                               << "";
  QTest::newRow("outside the guide") << "../help_other/index.md"
                                     << "";
}

void TestHelpWindow::resolvesLinks() {
  QFETCH(QString, link);
  QFETCH(QString, expected);
  QCOMPARE(ResolveHelpLink(HelpPageUrl(QStringLiteral("index.md")), QUrl(link)).toString(),
           expected);
}

void TestHelpWindow::clickingAContentsEntryShowsThatPage() {
  HelpWindow window;
  window.show();
  // The window must be exposed before item rectangles and mouse clicks mean anything.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto* contents = window.findChild<QListWidget*>(QStringLiteral("helpContents"));
  const QStringList pages = HelpPages();
  for (const QString& page : {QStringLiteral("reports.md"), QStringLiteral("signing-in.md"),
                              QStringLiteral("index.md")}) {
    // indexOf returns qsizetype; the cast matches the int that currentRow returns.
    const int row = static_cast<int>(pages.indexOf(page));
    ClickRow(contents, row);
    QCOMPARE(window.CurrentPage(), page);
    QCOMPARE(contents->currentRow(), row);
  }
}

void TestHelpWindow::followsLinksWithBackForwardAndHome() {
  HelpWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  auto* contents = window.findChild<QListWidget*>(QStringLiteral("helpContents"));
  auto* back = window.findChild<QToolButton*>(QStringLiteral("cmdBack"));
  auto* forward = window.findChild<QToolButton*>(QStringLiteral("cmdForward"));
  auto* home = window.findChild<QToolButton*>(QStringLiteral("cmdHome"));
  QVERIFY(back && forward && home);
  // With no history yet, Back starts disabled.
  QVERIFY(!back->isEnabled());

  emit browser->anchorClicked(QUrl(QStringLiteral("editing.md")));
  QCOMPARE(window.CurrentPage(), QStringLiteral("editing.md"));
  // The contents selection follows the link, and each item keeps its page file name under
  // Qt::UserRole.
  QCOMPARE(contents->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("editing.md"));
  emit browser->anchorClicked(QUrl(QStringLiteral("records.md")));
  // A link to a page that is not bundled leaves the reader where he is.
  emit browser->anchorClicked(QUrl(QStringLiteral("missing.md")));
  QCOMPARE(window.CurrentPage(), QStringLiteral("records.md"));

  // The history is now index, editing, records. Back returns to editing, Forward to records, and
  // Home to index with the first row selected.
  QVERIFY(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  QCOMPARE(window.CurrentPage(), QStringLiteral("editing.md"));
  QVERIFY(forward->isEnabled());
  QTest::mouseClick(forward, Qt::LeftButton);
  QCOMPARE(window.CurrentPage(), QStringLiteral("records.md"));
  QTest::mouseClick(home, Qt::LeftButton);
  QCOMPARE(window.CurrentPage(), QStringLiteral("index.md"));
  QCOMPARE(contents->currentRow(), 0);
}

void TestHelpWindow::showHelpTwiceGivesOneWindow() {
  // The owner is passed to ShowHelp, yet the help window must still be a top-level window.
  QWidget owner;
  QVERIFY(OpenHelpWindows().isEmpty());
  ShowHelp(&owner);
  const QList<HelpWindow*> first = OpenHelpWindows();
  QCOMPARE(first.size(), 1);
  QPointer<HelpWindow> window = first.first();
  QVERIFY(window->isVisible());
  QVERIFY(window->isWindow());

  window->ShowPage(QStringLiteral("files.md"));
  // Closing only hides the window; the same object is shown again below, still on its last page.
  window->close();
  ShowHelp(&owner);
  QCOMPARE(OpenHelpWindows(), first);
  QVERIFY(window->isVisible());
  // Opened again where the reader left it.
  QCOMPARE(window->CurrentPage(), QStringLiteral("files.md"));

  // A third call still leaves exactly one help window.
  ShowHelp(&owner);
  QCOMPARE(OpenHelpWindows().size(), 1);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
