/*
 * Qt Test cases that drive the picture and PDF viewers the main window opens through Show Link on
 * the Reference tab. Each case builds a fresh MainWindowSite, writes a file into the session's
 * data folder with WritePicture or WritePdf, opens it by link, and checks the viewer's size, zoom
 * label, fit state and page controls through child widgets found by object name. The helpers share
 * one path: DataFile names the file, ShowLink opens it and returns the LinkViewers child, and
 * Press clicks a named button or records a failure.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "core/session.h"
#include "editing/frm_image_viewer.h"
#include "editing/frm_pdf_window.h"
#include "editing/link_viewers.h"
#include "editing_fixture.h"
#include "ui_frmMain.h"
#include "viewer_files.h"

using tolvane::editing::FrmImageViewer;
using tolvane::editing::FrmPdfWindow;
using tolvane::editing::LinkViewers;
using tolvane::test::MainWindowSite;
using tolvane::test::WritePdf;
using tolvane::test::WritePicture;

namespace {

// Opens a file of the data folder through Show Link on the Reference tab.
LinkViewers* ShowLink(MainWindowSite& site, const QString& link) {
  site.window().show();
  site.reference_form().cmbLink->setEditText(link);
  site.Click(QStringLiteral("cmdShowLink"));
  // findChild returns the first LinkViewers under the main window, or null if there is none;
  // escClosesViewers relies on a second call reaching the same object, since it reads both viewers
  // from the first result.
  return site.window().findChild<LinkViewers*>();
}

// The name is joined with a forward slash, so a name such as "docs/Seed guide.pdf" lands in a
// subfolder of the data folder.
QString DataFile(MainWindowSite& site, const QString& name) {
  return site.session().folders().data + u'/' + name;
}

// The button is looked up by object name anywhere under the window; when none matches, a failure
// is recorded with qFail and nothing is clicked.
void Press(QWidget* window, const QString& button) {
  auto* found = window->findChild<QAbstractButton*>(button);
  if (!found) {
    QTest::qFail(qPrintable(QStringLiteral("no button ") + button), __FILE__, __LINE__);
    return;
  }
  found->click();
}

}  // namespace

// Each private slot runs as one test; the slot ending in _data supplies the rows for the test of
// the same name.
class TstViewerWindows : public QObject {
  Q_OBJECT

 private slots:
  void pictureWindowFitsThePicture_data();
  void pictureWindowFitsThePicture();
  void pictureZoom();
  void escClosesViewers();
  void pdfPageNavigation();
  void pdfZoom();
};

// Each row gives a picture size and whether the viewer should switch to fit; only the 4000×2500
// picture exceeds the screen, so only that row expects fit, while the 16×12 row checks the window
// still shows its whole title.
void TstViewerWindows::pictureWindowFitsThePicture_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<bool>("fits");
  QTest::newRow("smaller than the screen") << QSize(420, 300) << false;
  QTest::newRow("tiny: the title still shows whole") << QSize(16, 12) << false;
  QTest::newRow("larger than the screen") << QSize(4000, 2500) << true;
}

void TstViewerWindows::pictureWindowFitsThePicture() {
  QFETCH(QSize, picture);
  QFETCH(bool, fits);
  MainWindowSite site;
  QVERIFY(WritePicture(DataFile(site, QStringLiteral("seed.png")), picture));
  LinkViewers* viewers = ShowLink(site, QStringLiteral("seed.png"));
  FrmImageViewer* viewer = viewers->image_viewer();
  QVERIFY(viewer);
  QVERIFY(QTest::qWaitForWindowExposed(viewer));
  QCOMPARE(site.prompter().TakeTexts(), QStringList());

  QCOMPARE(viewer->windowTitle(), QStringLiteral("Tolvane Image Viewer"));
  // Even for a 16×12 picture, the window must be wider than its title measured in the window's
  // font.
  QVERIFY(viewer->width() > viewer->fontMetrics().horizontalAdvance(viewer->windowTitle()));
  const QRect screen = viewer->screen()->availableGeometry();
  QVERIFY(viewer->frameGeometry().width() <= screen.width());
  QVERIFY(viewer->frameGeometry().height() <= screen.height());
  // The frame must lie within the screen's available area, both in size and in where its top-left
  // corner sits.
  QVERIFY(screen.contains(viewer->frameGeometry().topLeft()));
  QCOMPARE(viewer->fits(), fits);

  auto* area = viewer->findChild<QScrollArea*>(QStringLiteral("scrImage"));
  // Either way the whole picture is in view: no scroll bar.
  QVERIFY(!area->horizontalScrollBar()->isVisible());
  QVERIFY(!area->verticalScrollBar()->isVisible());
  if (fits) {
    QVERIFY(viewer->zoom() < 1);
    // The picture keeps its shape and fills the window one way.
    const QSize shown = viewer->shown_size();
    // For a 4000×2500 picture the ratio is 1.6, so the shown size must keep that shape to within
    // 0.01.
    QVERIFY(qAbs(double(shown.width()) / shown.height() - 1.6) < 0.01);
    const QSize room = area->viewport()->size();
    // Filling the window one way means one side comes within 20 pixels of the viewport.
    QVERIFY(shown.width() >= room.width() - 20 || shown.height() >= room.height() - 20);
  } else {
    QCOMPARE(viewer->zoom(), 1.0);
    QCOMPARE(viewer->shown_size(), picture);
  }
}

void TstViewerWindows::pictureZoom() {
  MainWindowSite site;
  QVERIFY(WritePicture(DataFile(site, QStringLiteral("seed.png")), {400, 200}));
  FrmImageViewer* viewer = ShowLink(site, QStringLiteral("seed.png"))->image_viewer();
  QVERIFY(viewer);
  auto* zoom_text = viewer->findChild<QLabel*>(QStringLiteral("lblZoom"));
  QCOMPARE(zoom_text->text(), QStringLiteral("100 %"));

  // Zoom steps by a factor of 1.25: 400×200 becomes 500×250 at 125 %, and two steps out go 1.25 →
  // 1.0 → 0.8, giving 320×160 at 80 %.
  Press(viewer, QStringLiteral("cmdZoomIn"));
  QCOMPARE(viewer->shown_size(), QSize(500, 250));
  QCOMPARE(zoom_text->text(), QStringLiteral("125 %"));
  Press(viewer, QStringLiteral("cmdZoomOut"));
  Press(viewer, QStringLiteral("cmdZoomOut"));
  QCOMPARE(viewer->shown_size(), QSize(320, 160));
  QCOMPARE(zoom_text->text(), QStringLiteral("80 %"));

  // Fit follows the window as it is resized; zooming leaves fit.
  viewer->resize(viewer->width() + 300, viewer->height() + 300);
  // Zooming left fit mode earlier, so enlarging the window by 300 pixels leaves the viewer out of
  // fit.
  QVERIFY(!viewer->fits());
  Press(viewer, QStringLiteral("cmdFit"));
  QVERIFY(viewer->fits());
  QVERIFY(viewer->findChild<QAbstractButton*>(QStringLiteral("cmdFit"))->isChecked());
  const QSize fitted = viewer->shown_size();
  QVERIFY(fitted.width() > 400);
  // Shrinking the width by 200 while fit is on must shrink the shown picture, proving fit is
  // recomputed on resize.
  viewer->resize(viewer->width() - 200, viewer->height());
  QVERIFY(viewer->shown_size().width() < fitted.width());
  Press(viewer, QStringLiteral("cmdActualSize"));
  QVERIFY(!viewer->fits());
  QCOMPARE(viewer->shown_size(), QSize(400, 200));
}

void TstViewerWindows::escClosesViewers() {
  MainWindowSite site;
  QVERIFY(WritePicture(DataFile(site, QStringLiteral("seed.png")), {40, 20}));
  QVERIFY(WritePdf(DataFile(site, QStringLiteral("guide.pdf")), 1));
  LinkViewers* viewers = ShowLink(site, QStringLiteral("seed.png"));
  ShowLink(site, QStringLiteral("guide.pdf"));
  for (QWidget* viewer : {static_cast<QWidget*>(viewers->image_viewer()),
                          static_cast<QWidget*>(viewers->pdf_window())}) {
    QVERIFY(viewer);
    // Each viewer is made active and waited on before Escape is sent, so the key reaches a window
    // that has focus.
    QApplication::setActiveWindow(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(viewer, Qt::Key_Escape);
    QVERIFY(!viewer->isVisible());
  }
}

void TstViewerWindows::pdfPageNavigation() {
  MainWindowSite site;
  QVERIFY(WritePdf(DataFile(site, QStringLiteral("docs/Seed guide.pdf")), 3));
  FrmPdfWindow* window = ShowLink(site, QStringLiteral("docs/Seed guide.pdf"))->pdf_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane PDF browsing - Seed guide.pdf"));
  auto* page = window->findChild<QSpinBox*>(QStringLiteral("spnPage"));
  auto* count = window->findChild<QLabel*>(QStringLiteral("lblPageCount"));
  auto* previous = window->findChild<QAbstractButton*>(QStringLiteral("cmdPrevPage"));
  auto* next = window->findChild<QAbstractButton*>(QStringLiteral("cmdNextPage"));
  auto* view = window->findChild<QPdfView*>(QStringLiteral("AcroPDF1"));
  // current_page counts from zero while the spin box counts from one, so page 0 shows as 1 and the
  // maximum equals the page count, 3.
  QCOMPARE(window->current_page(), 0);
  QCOMPARE(page->value(), 1);
  QCOMPARE(page->maximum(), 3);
  QCOMPARE(count->text(), QStringLiteral("of 3"));
  QVERIFY(!previous->isEnabled());
  QVERIFY(next->isEnabled());

  // The scroll offset is recorded so the next-page click can be shown to move the view down.
  const int top = view->verticalScrollBar()->value();
  next->click();
  QCOMPARE(window->current_page(), 1);
  QCOMPARE(page->value(), 2);
  QVERIFY(previous->isEnabled());
  // The view moved down to the page.
  QVERIFY(view->verticalScrollBar()->value() > top);

  // Setting the spin box to 3 selects zero-based page 2, the last one; next is then disabled and
  // clicking it keeps page 2.
  page->setValue(3);
  QCOMPARE(window->current_page(), 2);
  QVERIFY(!next->isEnabled());
  next->click();
  QCOMPARE(window->current_page(), 2);
  previous->click();
  QCOMPARE(window->current_page(), 1);

  // The next document opens on its first page, its name in the title.
  QVERIFY(WritePdf(DataFile(site, QStringLiteral("Rust.pdf")), 2));
  // The returned pointer is ignored because the same window, already held, must take the new
  // document.
  ShowLink(site, QStringLiteral("Rust.pdf"));
  QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane PDF browsing - Rust.pdf"));
  QCOMPARE(window->current_page(), 0);
  QCOMPARE(page->value(), 1);
  QCOMPARE(count->text(), QStringLiteral("of 2"));
}

void TstViewerWindows::pdfZoom() {
  MainWindowSite site;
  QVERIFY(WritePdf(DataFile(site, QStringLiteral("guide.pdf")), 2));
  FrmPdfWindow* window = ShowLink(site, QStringLiteral("guide.pdf"))->pdf_window();
  QVERIFY(window);
  QVERIFY(QTest::qWaitForWindowExposed(window));
  auto* view = window->findChild<QPdfView*>(QStringLiteral("AcroPDF1"));
  // The window opens in fit-to-width; zoom() reports the scale the fitted pages actually have.
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
  const double fitted = window->zoom();
  QVERIFY(fitted > 0);

  // Zooming starts from the scale the fitted pages had.
  Press(window, QStringLiteral("cmdZoomIn"));
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::Custom);
  // Zoom in switches to a custom mode at 1.25 times the fitted scale; the label rounds the
  // percent, so a fitted scale of 0.9 shows "113 %".
  QVERIFY(qAbs(window->zoom() - fitted * 1.25) < 1e-9);
  auto* zoom_text = window->findChild<QLabel*>(QStringLiteral("lblZoom"));
  QCOMPARE(zoom_text->text(), QStringLiteral("%1 %").arg(std::lround(fitted * 125)));
  Press(window, QStringLiteral("cmdZoomOut"));
  QVERIFY(qAbs(window->zoom() - fitted) < 1e-9);

  Press(window, QStringLiteral("cmdFitPage"));
  // Fitting the whole page can only be as large as fitting the width, and the zoom label is left
  // empty in this mode.
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitInView);
  QVERIFY(window->zoom() <= fitted);
  QCOMPARE(zoom_text->text(), QString());
  Press(window, QStringLiteral("cmdFitWidth"));
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
}

// QTEST_MAIN supplies main, which runs every private slot, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstViewerWindows)
#include "tst_viewer_windows.moc"
