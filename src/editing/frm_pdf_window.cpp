/*
 * Shows one PDF file through QPdfView in a tool window, with page and zoom controls. The view
 * holds the page and zoom state. ShowPlace reads that state back into the page box, the page
 * count, the button states and the zoom label, and it is connected to the navigator's page changes
 * and the view's zoom changes so the bar follows the view. LoadFile replaces the document and
 * reports a failure in a status label. In its fitting modes the view keeps its factor to itself,
 * so ShownZoom works it out, and ZoomIn and ZoomOut start from that value.
 */
#include "editing/frm_pdf_window.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "ui_frmPDFwindow.h"

namespace tolvane::editing {
namespace {

const QString kCaption = QStringLiteral("Tolvane PDF browsing");
constexpr double kZoomStep = 1.25;
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 8;

// Maps a load error to the phrase put into the status text; any other code gets a general phrase.
QString Reason(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("the file is not there");
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("it is damaged or not a PDF file");
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("it is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("its protection is not supported");
    default:
      return QStringLiteral("it could not be read");
  }
}

}  // namespace

FrmPdfWindow::FrmPdfWindow(QWidget* parent)
    // A window of its own that stays out of the task bar.
    : QWidget(parent, Qt::Window | Qt::Tool),
      ui_(std::make_unique<Ui::frmPDFwindow>()),
      document_(nullptr) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  // The document is parented to the window, so Qt deletes it along with the window.
  document_ = new QPdfDocument(this);
  QPdfView* view = ui_->AcroPDF1;
  view->setDocument(document_);
  view->setPageMode(QPdfView::PageMode::MultiPage);
  // The view starts in fit-to-width mode, so the first ShowPlace shows no zoom percent.
  view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  ui_->lblPdfStatus->hide();

  connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          &FrmPdfWindow::ShowPlace);
  connect(view, &QPdfView::zoomModeChanged, this, &FrmPdfWindow::ShowPlace);
  connect(view, &QPdfView::zoomFactorChanged, this, &FrmPdfWindow::ShowPlace);
  // The spin box counts pages from 1 and the navigator from 0. ShowPlace blocks the box's signals
  // while setting it, so only typed values reach GoToPage.
  connect(ui_->spnPage, &QSpinBox::valueChanged, this,
          [this](int number) { GoToPage(number - 1); });
  connect(ui_->cmdPrevPage, &QToolButton::clicked, this, &FrmPdfWindow::PreviousPage);
  connect(ui_->cmdNextPage, &QToolButton::clicked, this, &FrmPdfWindow::NextPage);
  connect(ui_->cmdZoomIn, &QToolButton::clicked, this, &FrmPdfWindow::ZoomIn);
  connect(ui_->cmdZoomOut, &QToolButton::clicked, this, &FrmPdfWindow::ZoomOut);
  connect(ui_->cmdFitWidth, &QToolButton::clicked, this, &FrmPdfWindow::FitWidth);
  connect(ui_->cmdFitPage, &QToolButton::clicked, this, &FrmPdfWindow::FitPage);
  const auto key = [this](const QKeySequence& keys, void (FrmPdfWindow::*operation)()) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, operation);
  };
  key(QKeySequence::ZoomIn, &FrmPdfWindow::ZoomIn);
  key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &FrmPdfWindow::ZoomIn);
  key(QKeySequence::ZoomOut, &FrmPdfWindow::ZoomOut);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
  // With no document yet there are no pages, so the bar starts disabled and the page box range is
  // 0..0.
  ShowPlace();
}

FrmPdfWindow::~FrmPdfWindow() = default;

bool FrmPdfWindow::LoadFile(const QString& path) {
  path_ = path;
  setWindowTitle(kCaption + QStringLiteral(" - ") + QFileInfo(path).fileName());
  // After a failed load the document is closed once more and left with no pages, so ShowPlace
  // disables the bar. The navigator is cleared in either case.
  document_->close();
  const QPdfDocument::Error error = document_->load(path);
  ui_->AcroPDF1->pageNavigator()->clear();
  if (error != QPdfDocument::Error::None) {
    document_->close();
    ui_->lblPdfStatus->setText(QStringLiteral("This PDF file could not be shown (%1):\n%2")
                                   .arg(Reason(error), QDir::toNativeSeparators(path)));
    ui_->lblPdfStatus->show();
    ShowPlace();
    return false;
  }
  ui_->lblPdfStatus->clear();
  ui_->lblPdfStatus->hide();
  // GoToPage returns early when the navigator is already at page 0; the ShowPlace that follows
  // still refreshes the bar.
  GoToPage(0);
  ShowPlace();
  return true;
}

QString FrmPdfWindow::status_text() const { return ui_->lblPdfStatus->text(); }

int FrmPdfWindow::current_page() const { return ui_->AcroPDF1->pageNavigator()->currentPage(); }

void FrmPdfWindow::GoToPage(int page) {
  // Pages out of range and the current page are ignored, so NextPage on the last page and
  // PreviousPage on the first do nothing.
  if (page < 0 || page >= document_->pageCount() || page == current_page()) return;
  QPdfPageNavigator* navigator = ui_->AcroPDF1->pageNavigator();
  // The jump keeps the navigator's current zoom and lands on the page's top-left point.
  navigator->jump(page, QPointF(), navigator->currentZoom());
}

void FrmPdfWindow::NextPage() { GoToPage(current_page() + 1); }
void FrmPdfWindow::PreviousPage() { GoToPage(current_page() - 1); }

double FrmPdfWindow::zoom() const { return ShownZoom(); }

double FrmPdfWindow::ShownZoom() const {
  const QPdfView* view = ui_->AcroPDF1;
  // In Custom mode the view's own factor is the right one; with no pages there is nothing to
  // measure.
  if (view->zoomMode() == QPdfView::ZoomMode::Custom || document_->pageCount() == 0) {
    return view->zoomFactor();
  }
  // The view fits the pages itself and keeps its factor to itself: worked out as it does,
  // from the widest page and the room beside the margins.
  QSizeF widest;
  for (int page = 0; page < document_->pageCount(); ++page) {
    widest = widest.expandedTo(document_->pagePointSize(page));
  }
  // Page sizes are in points (1/72 inch); at 96 DPI one point is about 1.333 pixels.
  const double pixels_per_point = logicalDpiX() / 72.0;
  const QMargins margins = view->documentMargins();
  const QSize room = view->viewport()->size() -
                     QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  // Example: an 800-pixel-wide room and a widest page of 612 points at 96 DPI (816 pixels) give
  // 0.98.
  const double across = room.width() / (widest.width() * pixels_per_point);
  if (view->zoomMode() == QPdfView::ZoomMode::FitToWidth) return across;
  // FitInView takes the smaller of the width and height ratios.
  return std::min(across, room.height() / (widest.height() * pixels_per_point));
}

void FrmPdfWindow::SetZoom(double zoom) {
  QPdfView* view = ui_->AcroPDF1;
  // Example: zooming in from 7 asks for 8.75, which the clamp limits to 8.
  view->setZoomFactor(std::clamp(zoom, kSmallestZoom, kLargestZoom));
  // Switching to Custom makes the view use this factor instead of fitting the pages itself.
  view->setZoomMode(QPdfView::ZoomMode::Custom);
  ShowPlace();
}

// Zooming starts from the size now on screen, so leaving a fit mode steps from what is shown
// rather than from a stale factor.
void FrmPdfWindow::ZoomIn() { SetZoom(ShownZoom() * kZoomStep); }
void FrmPdfWindow::ZoomOut() { SetZoom(ShownZoom() / kZoomStep); }
void FrmPdfWindow::FitWidth() { ui_->AcroPDF1->setZoomMode(QPdfView::ZoomMode::FitToWidth); }
void FrmPdfWindow::FitPage() { ui_->AcroPDF1->setZoomMode(QPdfView::ZoomMode::FitInView); }

void FrmPdfWindow::ShowPlace() {
  const int pages = document_->pageCount();
  const int page = current_page();
  ui_->barPdf->setEnabled(pages > 0);
  // The blocker keeps setRange and setValue from firing valueChanged back into GoToPage.
  const QSignalBlocker quiet(ui_->spnPage);
  // An empty document gets range 0..0 and value 0, matching the "of 0" label.
  ui_->spnPage->setRange(pages > 0 ? 1 : 0, pages);
  ui_->spnPage->setValue(pages > 0 ? page + 1 : 0);
  ui_->lblPageCount->setText(QStringLiteral("of %1").arg(pages));
  ui_->cmdPrevPage->setEnabled(page > 0);
  ui_->cmdNextPage->setEnabled(page + 1 < pages);
  const QPdfView::ZoomMode mode = ui_->AcroPDF1->zoomMode();
  // Only the button of the active fit mode is disabled; in Custom mode both are enabled.
  ui_->cmdFitWidth->setEnabled(mode != QPdfView::ZoomMode::FitToWidth);
  ui_->cmdFitPage->setEnabled(mode != QPdfView::ZoomMode::FitInView);
  // A percentage is shown only for a factor chosen by hand; the fit modes leave the label empty.
  ui_->lblZoom->setText(mode == QPdfView::ZoomMode::Custom
                            ? QStringLiteral("%1 %").arg(std::lround(ShownZoom() * 100))
                            : QString());
}

}  // namespace tolvane::editing
