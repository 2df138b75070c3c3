/*
 * Tests how a link typed in the Reference tab, or picked from a links list, is turned into an
 * action and shown. The pure helpers LinkExtension, IsWebAddress, WebUrl and PlanLink are checked
 * row by row against fixed inputs. The window tests build a MainWindowSite and call Viewers to
 * swap the desktop calls for a FakeDesktop. Each then sets the Link combo text, clicks a button,
 * and checks three things: the prompter's messages, which viewer window exists, and what the
 * desktop was asked to open. Viewers must run before the first click so the hooks are in place.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "editing/frm_image_viewer.h"
#include "editing/frm_pdf_window.h"
#include "editing/frm_web_browser.h"
#include "editing/link_viewers.h"
#include "editing_fixture.h"
#include "store/helpers.h"
#include "ui_frmMain.h"
#include "viewer_files.h"

using tolvane::editing::LinkPlan;
using tolvane::editing::LinkViewers;
using tolvane::test::MainWindowSite;
using tolvane::test::WritePdf;
using tolvane::test::WritePicture;
namespace editing = tolvane::editing;
namespace store = tolvane::store;

// Registers LinkPlan::Action with the meta-type system so it can be a QTest column in
// planLink_data and be read back with QFETCH.
Q_DECLARE_METATYPE(LinkPlan::Action)

namespace {

// Makes the parent folders first, then returns true only when the file opened and every byte was
// written, so callers can wrap it in QVERIFY.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the desktop was asked to do; nothing really opens.
struct FakeDesktop {
  // Each URL handed to the open hook, in call order; tests compare them in FullyEncoded form.
  QList<QUrl> opened;
  // Returned by the second hook; linkInWebBrowser sets it false to reach the "No internet
  // connection detected" path.
  bool online = true;
  // Returned by the open hook; false stands for a desktop with no browser, which still records the
  // URL but makes the program say "Could not find an internet browser".
  bool opens = true;
};

// Finds the LinkViewers under the main window and installs two hooks that capture `desktop` by
// reference: the first records the URL and answers `opens`, the second answers `online`. Returns
// nullptr when there is no LinkViewers, which callers check with QVERIFY.
LinkViewers* Viewers(MainWindowSite& site, FakeDesktop& desktop) {
  auto* viewers = site.window().findChild<LinkViewers*>();
  if (!viewers) return nullptr;
  viewers->SetDesktopHooks({[&desktop](const QUrl& url) {
                              desktop.opened << url;
                              return desktop.opens;
                            },
                            [&desktop] { return desktop.online; }});
  return viewers;
}

// The session's data folder, under which every local link is resolved and against which expected
// paths and messages are built.
QString DataFolder(MainWindowSite& site) { return site.session().folders().data; }

}  // namespace

// The first four pairs test free functions with data rows; the rest drive the main window through
// its buttons.
class TstViewers : public QObject {
  Q_OBJECT

 private slots:
  void linkExtension_data();
  void linkExtension();
  void isWebAddress_data();
  void isWebAddress();
  void webUrl_data();
  void webUrl();
  void planLink_data();
  void planLink();

  void showLinkEmpty();
  void showPicture();
  void showDamagedPicture();
  void showPdf();
  void showDamagedPdf();
  void showMissingFile_data();
  void showMissingFile();
  void showOutsideDataFolder();
  void showOtherFileDoesNothing();
  void showWebLink_data();
  void showWebLink();
  void linkInWebBrowser_data();
  void linkInWebBrowser();
  void showReference();
  void showReferenceOfLongLink();
  void showReferenceStoreFailure();
};

// Read together, the rows fix the rule: the link is trimmed, and the dot that counts is the last
// one before the final character. A dot in first place gives no extension, and the result runs
// from that dot to the end, in upper case. For example "a.b." gives ".B." while "abc." gives
// nothing. Folder separators are not considered, so "dir.v2/file" yields ".V2/FILE".
void TstViewers::linkExtension_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<QString>("extension");
  QTest::newRow("plain") << "a.jpg"
                         << ".JPG";
  QTest::newRow("mixed case, trailing blanks") << "photo.JpG   "
                                               << ".JPG";
  QTest::newRow("leading blanks") << "  x.Pdf"
                                  << ".PDF";
  QTest::newRow("last dot counts") << "guide.v2.pdf"
                                   << ".PDF";
  QTest::newRow("dot first") << ".jpg"
                             << "";
  QTest::newRow("dot last") << "abc."
                            << "";
  QTest::newRow("dot last, another before") << "a.b."
                                            << ".B.";
  QTest::newRow("dot in a folder name") << "dir.v2/file"
                                        << ".V2/FILE";
  QTest::newRow("no dot") << "noext"
                          << "";
  QTest::newRow("non-ASCII name") << "Ærø kort.png"
                                  << ".PNG";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("dot alone") << " . "
                             << "";
  QTest::newRow("two letters and a dot") << "a."
                                         << "";
}

void TstViewers::linkExtension() {
  QFETCH(QString, link);
  QFETCH(QString, extension);
  QCOMPARE(editing::LinkExtension(link), extension);
}

// The rows show a case-insensitive http or https prefix after leading blanks, and that "http"
// inside a path does not count.
void TstViewers::isWebAddress_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<bool>("web");
  QTest::newRow("http") << "http://example.com" << true;
  QTest::newRow("mixed case") << "HtTp://example.com" << true;
  QTest::newRow("https") << "HTTPS://example.com" << true;
  QTest::newRow("blanks before") << "   http://example.com" << true;
  QTest::newRow("too short") << "htt" << false;
  QTest::newRow("other protocol") << "ftp://example.com/a.pdf" << false;
  QTest::newRow("http later") << "docs/http.png" << false;
  QTest::newRow("empty") << "" << false;
}

void TstViewers::isWebAddress() {
  QFETCH(QString, link);
  QFETCH(bool, web);
  QCOMPARE(editing::IsWebAddress(link), web);
}

// The expected text is FullyEncoded: the link is trimmed, scheme and host are lowered, and the
// path is percent-encoded. For example "a b/é" becomes "a%20b/%C3%A9".
void TstViewers::webUrl_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<QString>("url");  // empty: no proper address
  QTest::newRow("mixed case, blank, non-ASCII") << "  HtTp://Example.com/a b/é.jpg "
                                                << "http://example.com/a%20b/%C3%A9.jpg";
  QTest::newRow("https") << "https://seed.example.org/x?y=1"
                         << "https://seed.example.org/x?y=1";
  QTest::newRow("no protocol") << "httpd.png"
                               << "";
  QTest::newRow("no host") << "http://"
                           << "";
  QTest::newRow("other protocol") << "httpx://example.com"
                                  << "";
}

void TstViewers::webUrl() {
  QFETCH(QString, link);
  QFETCH(QString, url);
  const std::optional<QUrl> made = editing::WebUrl(link);
  // An empty expected string stands for "no URL", so the optional must be empty; otherwise it must
  // hold exactly the encoded address.
  if (url.isEmpty()) {
    QVERIFY(!made);
  } else {
    QVERIFY(made);
    QCOMPARE(made->toString(QUrl::FullyEncoded), url);
  }
}

// The rows fix the order of checks in PlanLink. "Pic.png" is missing although pic.png exists, so
// the name must match in letter case. A folder called folder.png and the wildcard "*.png" are both
// missing. A .txt or extensionless link gives kNothing even when the file exists. "sub
// dir/../../x.pdf" is kOutsideFolder although x.pdf was never written, so the folder check comes
// before the existence check. Web targets keep the link's own letter case, only trimmed.
void TstViewers::planLink_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<LinkPlan::Action>("action");
  QTest::addColumn<QString>("target");  // relative to the data folder, or a web link
  using Action = LinkPlan::Action;
  QTest::newRow("empty") << "   " << Action::kEmpty << "";
  QTest::newRow("picture") << "pic.png" << Action::kImage << "pic.png";
  QTest::newRow("blanks around") << "  pic.png  " << Action::kImage << "pic.png";
  QTest::newRow("blank and non-ASCII in the name")
      << "sub dir/Ærø kort.PNG" << Action::kImage << "sub dir/Ærø kort.PNG";
  QTest::newRow("backslashes") << "dir\\pic.gif" << Action::kImage << "dir/pic.gif";
  QTest::newRow("leading separator") << "/pic.png" << Action::kImage << "pic.png";
  QTest::newRow("letter case of the name") << "Pic.png" << Action::kMissingFile << "Pic.png";
  QTest::newRow("a folder") << "folder.png" << Action::kMissingFile << "folder.png";
  QTest::newRow("wildcard") << "*.png" << Action::kMissingFile << "*.png";
  QTest::newRow("pdf") << "doc.pdf" << Action::kPdf << "doc.pdf";
  QTest::newRow("missing pdf") << "missing.pdf" << Action::kMissingFile << "missing.pdf";
  QTest::newRow("other kind") << "notes.txt" << Action::kNothing << "";
  QTest::newRow("no extension") << "noext" << Action::kNothing << "";
  QTest::newRow("web picture") << " http://example.com/a.jpg" << Action::kWeb
                               << "http://example.com/a.jpg";
  QTest::newRow("web pdf") << "HtTp://example.com/doc.pdf" << Action::kWeb
                           << "HtTp://example.com/doc.pdf";
  QTest::newRow("web page") << "https://example.com" << Action::kWeb << "https://example.com";
  QTest::newRow("up and out") << "../outside.png" << Action::kOutsideFolder << "../outside.png";
  QTest::newRow("down, up and out")
      << "sub dir/../../x.pdf" << Action::kOutsideFolder << "sub dir/../../x.pdf";
}

void TstViewers::planLink() {
  QFETCH(QString, link);
  QFETCH(LinkPlan::Action, action);
  QFETCH(QString, target);
  // outside.png sits beside the data folder, not in it, so "../outside.png" names a real file that
  // must still be refused.
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  QVERIFY(WritePicture(data + QStringLiteral("/pic.png"), {4, 4}));
  QVERIFY(WritePicture(data + QStringLiteral("/sub dir/Ærø kort.PNG"), {4, 4}, "PNG"));
  // PNG bytes under a .gif name: the plan still says kImage, so only the extension decides the
  // kind.
  QVERIFY(WritePicture(data + QStringLiteral("/dir/pic.gif"), {4, 4}, "PNG"));
  // Only a PDF header is written: PlanLink needs the file to exist, not to be a readable document.
  QVERIFY(WriteBytes(data + QStringLiteral("/doc.pdf"), "%PDF-1.4"));
  QVERIFY(WriteBytes(data + QStringLiteral("/notes.txt"), "notes"));
  QVERIFY(WriteBytes(dir.filePath(QStringLiteral("outside.png")), "x"));
  // A folder whose name ends in .png, to show that a directory does not count as the file.
  QVERIFY(QDir().mkpath(data + QStringLiteral("/folder.png")));

  const LinkPlan plan = editing::PlanLink(link, data);
  QCOMPARE(plan.action, action);
  // Web and empty targets are compared as given. File targets are expected as the absolute path
  // data + '/' + relative part, with ".." left in place, e.g. data + "/../outside.png".
  if (action == LinkPlan::Action::kWeb || target.isEmpty()) {
    QCOMPARE(plan.target, target);
  } else {
    QCOMPARE(plan.target, data + u'/' + target);
  }
}

// A link of blanks only counts as empty. The program shows one message and moves focus to the Link
// combo, and nothing is opened.
void TstViewers::showLinkEmpty() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(viewers);
  // The window is shown and made active so hasFocus can report true; focus checks fail on a hidden
  // or inactive window.
  site.ui().SSTab1->setCurrentWidget(site.ui().tabReference);
  site.window().show();
  QApplication::setActiveWindow(&site.window());
  QVERIFY(QTest::qWaitForWindowActive(&site.window()));
  // Focus is put elsewhere first, so the later hasFocus check proves the click moved it.
  site.reference_form().txtLinkID->setFocus();
  site.reference_form().cmbLink->setEditText(QStringLiteral("   "));

  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("If the Link field is empty you can't show the link")});
  QVERIFY(site.reference_form().cmbLink->hasFocus());
  QVERIFY(!viewers->image_viewer());
  QVERIFY(!viewers->pdf_window());
  QVERIFY(desktop.opened.isEmpty());
}

// Backslashes are turned into slashes and trailing blanks are dropped. A second link reuses the
// open viewer. After the viewer is closed, the next click creates a fresh one.
void TstViewers::showPicture() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  // A name with a blank and non-ASCII letters, to check the path reaches the file unchanged.
  const QString first = DataFolder(site) + QStringLiteral("/Pictures/Ærø kort.png");
  const QString second = DataFolder(site) + QStringLiteral("/Pictures/maize ear.JPG");
  QVERIFY(WritePicture(first, {64, 48}));
  // Saved as JPEG under an upper-case ".JPG" extension, which must still count as a picture.
  QVERIFY(WritePicture(second, {30, 20}, "JPG"));
  site.window().show();

  // Written at a Windows site: backslashes, and blanks after the name.
  site.reference_form().cmbLink->setEditText(QStringLiteral("Pictures\\Ærø kort.png  "));
  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  editing::FrmImageViewer* viewer = viewers->image_viewer();
  QVERIFY(viewer);
  QVERIFY(viewer->isVisible());
  QVERIFY(viewer->isWindow());
  QCOMPARE(viewer->windowTitle(), QStringLiteral("Tolvane Image Viewer"));
  QCOMPARE(viewer->path(), first);
  QCOMPARE(viewer->picture_size(), QSize(64, 48));
  QCOMPARE(viewer->status_text(), QString());
  // The picture widget must keep the object name Image1.
  QCOMPARE(viewer->findChild<QWidget*>(QStringLiteral("Image1"))->objectName(),
           QStringLiteral("Image1"));
  // Opened centred on the main window.
  QVERIFY((viewer->geometry().center() - site.window().geometry().center()).manhattanLength() < 40);

  // The open viewer shows the next picture.
  site.reference_form().cmbLink->setEditText(QStringLiteral("Pictures/maize ear.JPG"));
  site.Click(QStringLiteral("cmdShowLink"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  // The same pointer as before: the open viewer was reused, not recreated.
  QCOMPARE(viewers->image_viewer(), viewer);
  QCOMPARE(viewer->path(), second);
  QCOMPARE(viewer->picture_size(), QSize(30, 20));

  // Once closed, the next picture opens a new viewer.
  viewer->close();
  // Deferred deletions are delivered here, so the closed viewer is gone before image_viewer() is
  // checked to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!viewers->image_viewer());
  // The combo still holds the maize ear link, so this click opens a new viewer for it.
  site.Click(QStringLiteral("cmdShowLink"));
  QVERIFY(viewers->image_viewer());
  QVERIFY(viewers->image_viewer()->isVisible());
  // Local pictures never reach the desktop hook.
  QVERIFY(desktop.opened.isEmpty());
}

// The file has a GIF header and no image data. The viewer still opens and reports the failure in
// its own status text, ending with the full path, and leaves the picture size empty.
void TstViewers::showDamagedPicture() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  const QString path = DataFolder(site) + QStringLiteral("/broken.gif");
  QVERIFY(WriteBytes(path, "GIF89a, then nothing useful"));

  site.reference_form().cmbLink->setEditText(QStringLiteral("broken.gif"));
  site.Click(QStringLiteral("cmdShowLink"));

  // The viewer says so; the program has nothing to add.
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QVERIFY(viewers->image_viewer());
  QVERIFY(viewers->image_viewer()->status_text().startsWith(
      QStringLiteral("This picture could not be shown")));
  QVERIFY(viewers->image_viewer()->status_text().endsWith(path));
  QCOMPARE(viewers->image_viewer()->picture_size(), QSize());
}

// A two-page and a one-page PDF are written. The first click opens a window titled with the file
// name and a Ready two-page document. The second click reuses that window for the ".PDF" file and
// leaves the image viewer unopened.
void TstViewers::showPdf() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(WritePdf(DataFolder(site) + QStringLiteral("/docs/Guide 1.pdf"), 2));
  QVERIFY(WritePdf(DataFolder(site) + QStringLiteral("/docs/Ærø.PDF"), 1));
  site.window().show();

  site.reference_form().cmbLink->setEditText(QStringLiteral("docs/Guide 1.pdf"));
  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  editing::FrmPdfWindow* window = viewers->pdf_window();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane PDF browsing - Guide 1.pdf"));
  QVERIFY(window->findChild<QWidget*>(QStringLiteral("AcroPDF1")));
  QCOMPARE(window->document()->status(), QPdfDocument::Status::Ready);
  QCOMPARE(window->document()->pageCount(), 2);
  QCOMPARE(window->status_text(), QString());

  site.reference_form().cmbLink->setEditText(QStringLiteral("docs/Ærø.PDF"));
  site.Click(QStringLiteral("cmdShowLink"));
  QCOMPARE(viewers->pdf_window(), window);
  QCOMPARE(window->path(), DataFolder(site) + QStringLiteral("/docs/Ærø.PDF"));
  QCOMPARE(window->document()->pageCount(), 1);
  QVERIFY(!viewers->image_viewer());
}

// A file with a PDF header and no document after it. The window opens with zero pages and a status
// text naming the path. The next good document clears that status in the same window.
void TstViewers::showDamagedPdf() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  const QString damaged = DataFolder(site) + QStringLiteral("/damaged.pdf");
  QVERIFY(WriteBytes(damaged, "%PDF-1.4\nthis is no document at all\n"));
  QVERIFY(WritePdf(DataFolder(site) + QStringLiteral("/good.pdf"), 1));

  site.reference_form().cmbLink->setEditText(QStringLiteral("damaged.pdf"));
  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  editing::FrmPdfWindow* window = viewers->pdf_window();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  QCOMPARE(window->status_text(),
           QStringLiteral("This PDF file could not be shown (it is damaged or not a PDF file):\n") +
               damaged);
  QCOMPARE(window->document()->pageCount(), 0);

  // The program goes on: the same window shows a good document next.
  site.reference_form().cmbLink->setEditText(QStringLiteral("good.pdf"));
  site.Click(QStringLiteral("cmdShowLink"));
  QCOMPARE(viewers->pdf_window(), window);
  QCOMPARE(window->status_text(), QString());
  QCOMPARE(window->document()->pageCount(), 1);
}

// `file` is the path expected in the message, relative to the data folder, after trimming and
// backslash conversion.
void TstViewers::showMissingFile_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<QString>("file");
  QTest::newRow("pdf") << "docs/missing.pdf"
                       << "docs/missing.pdf";
  QTest::newRow("picture, blanks after") << "gone.JPG   "
                                         << "gone.JPG";
  QTest::newRow("gif") << "maps\\Ærø kort.gif"
                       << "maps/Ærø kort.gif";
}

// A missing picture or PDF gives one message with the full path, and no viewer is created.
void TstViewers::showMissingFile() {
  QFETCH(QString, link);
  QFETCH(QString, file);
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  site.reference_form().cmbLink->setEditText(link);

  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("This local file could not be found : ") + DataFolder(site) +
                       u'/' + file});
  QVERIFY(!viewers->image_viewer());
  QVERIFY(!viewers->pdf_window());
}

// The picture is written one level above the data folder, so it exists yet is still refused. The
// message keeps "/../" as typed rather than a resolved path.
void TstViewers::showOutsideDataFolder() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(WritePicture(DataFolder(site) + QStringLiteral("/../secret.png"), {4, 4}));
  site.reference_form().cmbLink->setEditText(QStringLiteral("../secret.png"));

  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{
               QStringLiteral("This local file is not in the data folder, so it is not shown : ") +
               DataFolder(site) + QStringLiteral("/../secret.png")});
  QVERIFY(!viewers->image_viewer());
}

// Three links: an existing .txt file, a missing .doc file, and no extension. None gives a message.
// So a missing file of a kind with no viewer is not reported as missing.
void TstViewers::showOtherFileDoesNothing() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(WriteBytes(DataFolder(site) + QStringLiteral("/notes.txt"), "notes"));
  for (const char* link : {"notes.txt", "missing.doc", "no extension"}) {
    site.reference_form().cmbLink->setEditText(QString::fromUtf8(link));
    site.Click(QStringLiteral("cmdShowLink"));
  }
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QVERIFY(!viewers->image_viewer());
  QVERIFY(!viewers->pdf_window());
  QVERIFY(desktop.opened.isEmpty());
}

// `url` is what the open hook received, FullyEncoded. In the "no browser" row the hook was still
// called, so the URL is recorded alongside the message. In "httpd.png" the link is taken as web,
// yet no URL can be built, so nothing is opened.
void TstViewers::showWebLink_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<QString>("url");  // what the desktop was given; empty for nothing
  QTest::addColumn<QString>("message");
  QTest::newRow("picture on the web")
      << "HtTp://Example.com/a b/é.jpg" << true << "http://example.com/a%20b/%C3%A9.jpg"
      << "";
  QTest::newRow("pdf on the web") << "https://example.com/guide.pdf" << true
                                  << "https://example.com/guide.pdf"
                                  << "";
  QTest::newRow("no browser") << "http://example.com" << false << "http://example.com"
                              << "Could not find an internet browser";
  QTest::newRow("not a proper address") << "httpd.png" << true << ""
                                        << "Web page not opened, URL failed";
}

void TstViewers::showWebLink() {
  QFETCH(QString, link);
  QFETCH(bool, opens);
  QFETCH(QString, url);
  QFETCH(QString, message);
  // In a build with its own browser window, web links do not go to the desktop hook, so these rows
  // do not apply.
  if (editing::HasOwnWebBrowser()) QSKIP("this build shows web pages in its own window");
  MainWindowSite site;
  FakeDesktop desktop;
  desktop.opens = opens;
  LinkViewers* viewers = Viewers(site, desktop);
  site.reference_form().cmbLink->setEditText(link);

  site.Click(QStringLiteral("cmdShowLink"));

  QCOMPARE(site.prompter().TakeTexts(), message.isEmpty() ? QStringList() : QStringList{message});
  QStringList opened;
  // The URLs are converted to FullyEncoded text so they compare with the expected strings.
  for (const QUrl& address : desktop.opened) opened << address.toString(QUrl::FullyEncoded);
  QCOMPARE(opened, url.isEmpty() ? QStringList() : QStringList{url});
  QVERIFY(!viewers->image_viewer());
  QVERIFY(!viewers->pdf_window());
}

// cmdUrlInWeb accepts only web links; a local path or an empty field gets a single message. The
// online check comes before opening: offline means a message and nothing handed to the desktop.
// "http:/example" passes the web test yet yields no proper URL.
void TstViewers::linkInWebBrowser_data() {
  QTest::addColumn<QString>("link");
  QTest::addColumn<bool>("online");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("message");
  QTest::newRow("web page") << " HTTPS://Example.com/Frø " << true << true
                            << "https://example.com/Fr%C3%B8"
                            << "";
  QTest::newRow("local file") << "docs/guide.pdf" << true << true << ""
                              << "Please use this button only to show proper web pages";
  QTest::newRow("empty") << "" << true << true << ""
                         << "Please use this button only to show proper web pages";
  QTest::newRow("offline") << "http://example.com" << false << true << ""
                           << "No internet connection detected";
  QTest::newRow("no browser") << "http://example.com" << true << false << "http://example.com"
                              << "Could not find an internet browser";
  QTest::newRow("not a proper address") << "http:/example" << true << true << ""
                                        << "Web page not opened, URL failed";
}

void TstViewers::linkInWebBrowser() {
  QFETCH(QString, link);
  QFETCH(bool, online);
  QFETCH(bool, opens);
  QFETCH(QString, url);
  QFETCH(QString, message);
  MainWindowSite site;
  FakeDesktop desktop;
  desktop.online = online;
  desktop.opens = opens;
  // Only the hooks are needed; the returned pointer is not used.
  Viewers(site, desktop);
  site.reference_form().cmbLink->setEditText(link);

  site.Click(QStringLiteral("cmdUrlInWeb"));

  QCOMPARE(site.prompter().TakeTexts(), message.isEmpty() ? QStringList() : QStringList{message});
  QStringList opened;
  for (const QUrl& address : desktop.opened) opened << address.toString(QUrl::FullyEncoded);
  QCOMPARE(opened, url.isEmpty() ? QStringList() : QStringList{url});
}

// picShow0, picShow1 and picShow2 show the selected entry of the crop, pathogen and sheet links
// lists. An empty list gives its own message. With nothing selected, the entry is taken as an
// empty link. Throughout, the Reference tab's Link combo must keep its text.
void TstViewers::showReference() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(WritePicture(DataFolder(site) + QStringLiteral("/maize.png"), {16, 16}));
  // A stored Link row for maize.png, which picShow2 later finds and shows as a picture.
  site.InsertEarlierRow(QStringLiteral("Link"),
                        {1, store::NewRecordGuid(), QStringLiteral("maize.png"),
                         QStringLiteral("file"), QString(), QString()});
  // Set so the checks below can prove the list buttons leave the combo's text alone.
  site.reference_form().cmbLink->setEditText(QStringLiteral("http://kept.example"));

  site.Click(QStringLiteral("picShow0"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("You can only show links when the Links list is not empty")});

  site.pathogen_form().lstPathLinks->addItems(
      {QStringLiteral("maize.png"), QStringLiteral("Smith 2001. Seed health. ")});
  site.pathogen_form().lstPathLinks->setCurrentRow(0);  // sorted: the citation comes first
  site.Click(QStringLiteral("picShow1"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral(
               "This Link cannot be shown as it is a publication without a file to show")});
  QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("http://kept.example"));

  // With no row selected, picShow1 falls back to the empty-link message.
  site.pathogen_form().lstPathLinks->clearSelection();
  site.Click(QStringLiteral("picShow1"));
  QCOMPARE(site.prompter().TakeTexts(),
           QStringList{QStringLiteral("If the Link field is empty you can't show the link")});

  site.sheet_form().lstPathCropLinks->addItem(QStringLiteral("maize.png"));
  site.sheet_form().lstPathCropLinks->setCurrentRow(0);
  site.Click(QStringLiteral("picShow2"));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QVERIFY(viewers->image_viewer());
  QCOMPARE(viewers->image_viewer()->picture_size(), QSize(16, 16));
  // The Reference tab keeps what it showed.
  QCOMPARE(site.reference_form().cmbLink->currentText(), QStringLiteral("http://kept.example"));
}

// The link is 19 + 300 = 319 characters long. It is stored with the first 255 in one column and
// the remaining 64 in another, and the list shows only the first 255. Clicking must hand the
// desktop the whole 319-character address, so the two parts are joined again.
void TstViewers::showReferenceOfLongLink() {
  MainWindowSite site;
  FakeDesktop desktop;
  Viewers(site, desktop);
  if (editing::HasOwnWebBrowser()) QSKIP("this build shows web pages in its own window");
  const QString link = QStringLiteral("http://example.com/") + QStringLiteral("a").repeated(300);
  site.InsertEarlierRow(QStringLiteral("Link"), {1, store::NewRecordGuid(), link.left(255),
                                                 QStringLiteral("web"), link.mid(255), QString()});
  site.crop_form().lstLinks->addItem(link.left(255));
  site.crop_form().lstLinks->setCurrentRow(0);

  site.Click(QStringLiteral("picShow0"));

  QCOMPARE(site.prompter().TakeTexts(), QStringList());
  QCOMPARE(desktop.opened, QList<QUrl>{QUrl(link)});
}

// Renaming the Link table makes the lookup fail. The prompter gets exactly two texts, the store's
// error ("no such table") and then "Could not show this Link", and no viewer opens.
void TstViewers::showReferenceStoreFailure() {
  MainWindowSite site;
  FakeDesktop desktop;
  LinkViewers* viewers = Viewers(site, desktop);
  QVERIFY(WritePicture(DataFolder(site) + QStringLiteral("/maize.png"), {16, 16}));
  // Runs the statement through the session's main connection, so the lookup made by picShow0 hits
  // the renamed table.
  QVERIFY(site.main().Run(QStringLiteral("ALTER TABLE Link RENAME TO LinkElsewhere")));
  site.crop_form().lstLinks->addItem(QStringLiteral("maize.png"));
  site.crop_form().lstLinks->setCurrentRow(0);

  site.Click(QStringLiteral("picShow0"));

  const QStringList texts = site.prompter().TakeTexts();
  QCOMPARE(texts.size(), 2);
  QVERIFY2(texts[0].contains(QStringLiteral("no such table")), qPrintable(texts[0]));
  QCOMPARE(texts[1], QStringLiteral("Could not show this Link"));
  QVERIFY(!viewers->image_viewer());
}

QTEST_MAIN(TstViewers)
#include "tst_viewers.moc"
