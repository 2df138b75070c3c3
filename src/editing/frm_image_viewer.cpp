/*
 * Displays one image file in a window of its own, scaled by a zoom factor. LoadPicture reads the
 * file and calls SizeToPicture, which sizes the window to the picture plus its surroundings within
 * the screen. It then either fits the picture or shows it at 100 %. Every zoom change goes through
 * ShowAtZoom, which clamps the factor and rebuilds the label's pixmap from the kept original
 * image, so repeated zooms never compound scaling loss. fit_ records whether the picture follows
 * the window: resizeEvent refits while it is set, and any explicit zoom clears it.
 */
#include "editing/frm_image_viewer.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "ui_frmImageViewer.h"

namespace tolvane::editing {
namespace {

constexpr double kZoomStep = 1.25;
// This is the lower bound of the zoom: a 1000-pixel side never shrinks below 20 pixels.
constexpr double kSmallestZoom = 0.02;
// The longest side a zoomed picture may take on screen, which bounds its memory.
constexpr int kLongestShownSide = 16384;
// What the desktop's frame and title bar take around a window, as far as a program can tell.
constexpr int kFrameAllowance = 48;
// The room the title bar's buttons and icon take beside the title.
constexpr int kTitleButtons = 160;

}  // namespace

FrmImageViewer::FrmImageViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::frmImageViewer>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  connect(ui_->cmdFit, &QToolButton::clicked, this, &FrmImageViewer::FitToWindow);
  connect(ui_->cmdActualSize, &QToolButton::clicked, this, &FrmImageViewer::ShowActualSize);
  connect(ui_->cmdZoomIn, &QToolButton::clicked, this, &FrmImageViewer::ZoomIn);
  connect(ui_->cmdZoomOut, &QToolButton::clicked, this, &FrmImageViewer::ZoomOut);
  // This helper binds a key sequence to a member slot through a shortcut the window owns.
  const auto key = [this](const QKeySequence& keys, void (FrmImageViewer::*operation)()) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, operation);
  };
  key(QKeySequence::ZoomIn, &FrmImageViewer::ZoomIn);
  // Ctrl+= zooms in too, so the plus key works without Shift.
  key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &FrmImageViewer::ZoomIn);
  key(QKeySequence::ZoomOut, &FrmImageViewer::ZoomOut);
  key(QKeySequence(Qt::CTRL | Qt::Key_0), &FrmImageViewer::ShowActualSize);
  key(QKeySequence(Qt::Key_F), &FrmImageViewer::FitToWindow);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

FrmImageViewer::~FrmImageViewer() = default;

bool FrmImageViewer::LoadPicture(const QString& path) {
  path_ = path;
  QImageReader reader(path);
  // autoTransform turns the image as its metadata says, so all later sizes are those of the
  // upright picture.
  reader.setAutoTransform(true);
  picture_ = reader.read();
  // A failed read disables the zoom bar and shows the error text in place of the picture; zoom_
  // and fit_ keep their last values.
  ui_->barImage->setEnabled(!picture_.isNull());
  if (picture_.isNull()) {
    ui_->Image1->setPixmap({});
    ui_->Image1->setText(QStringLiteral("This picture could not be shown (%1):\n%2")
                             .arg(reader.errorString(), QDir::toNativeSeparators(path)));
    ui_->lblZoom->clear();
    return false;
  }
  ui_->Image1->setText({});
  SizeToPicture();
  return true;
}

QString FrmImageViewer::status_text() const { return ui_->Image1->text(); }

QSize FrmImageViewer::shown_size() const { return ui_->Image1->pixmap().size(); }

QSize FrmImageViewer::Room() const {
  const int margin = ui_->Image1->margin();
  // The viewport's largest size without scroll bars, less the label's margin on each side.
  return ui_->scrImage->maximumViewportSize() - QSize(2 * margin, 2 * margin);
}

void FrmImageViewer::SizeToPicture() {
  const int margin = ui_->Image1->margin();
  const int frame = ui_->scrImage->frameWidth();
  // The space around the picture: margin and frame on both sides, plus the bar's height.
  const QSize chrome(2 * (margin + frame),
                     2 * (margin + frame) + ui_->barImage->sizeHint().height());
  const int title_width = fontMetrics().horizontalAdvance(windowTitle()) + kTitleButtons;
  // The window is at least as wide as the title with its buttons, the bar, or 240 pixels,
  // whichever is largest, and at least 160 pixels high.
  const QSize least(std::max({title_width, ui_->barImage->sizeHint().width(), 240}), 160);
  QSize wanted = (picture_.size() + chrome).expandedTo(least);
  bool larger_than_screen = false;
  if (const QScreen* screen = this->screen()) {
    // Example: an available area of 1920x1040 leaves 1872x992, so a 3000x2000 picture counts as
    // larger than the screen and gets fitted.
    const QSize room = screen->availableGeometry().size() - QSize(kFrameAllowance, kFrameAllowance);
    larger_than_screen = wanted.width() > room.width() || wanted.height() > room.height();
    wanted = wanted.boundedTo(room);
  }
  resize(wanted);
  // The layout settles the scroll area's size before the picture is measured against it.
  layout()->activate();
  if (larger_than_screen) {
    FitToWindow();
  } else {
    fit_ = false;
    ShowAtZoom(1);
  }
}

void FrmImageViewer::ShowAtZoom(double zoom) {
  if (picture_.isNull()) return;
  const int longest = std::max(picture_.width(), picture_.height());
  // Example: for a picture whose longest side is 2000, the upper bound is 8.192, so asking for
  // zoom 10 gives 8.192.
  zoom_ = std::clamp(zoom, kSmallestZoom, double(kLongestShownSide) / longest);
  // Each side is at least one pixel, so a thin picture zoomed far out never becomes empty.
  const QSize shown(std::max(1, int(std::lround(picture_.width() * zoom_))),
                    std::max(1, int(std::lround(picture_.height() * zoom_))));
  // At exactly the original size the image is used unscaled; otherwise it is smooth-scaled from
  // the original.
  ui_->Image1->setPixmap(QPixmap::fromImage(
      shown == picture_.size()
          ? picture_
          : picture_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  // This keeps the Fit button's checked state in line with fit_, whichever path set the zoom.
  ui_->cmdFit->setChecked(fit_);
  ui_->lblZoom->setText(QStringLiteral("%1 %").arg(std::lround(zoom_ * 100)));
}

void FrmImageViewer::FitToWindow() {
  if (picture_.isNull()) return;
  fit_ = true;
  const QSize room = Room();
  // The smaller ratio keeps the whole picture visible: with room 800x600 and a 1600x900 picture,
  // 0.5 beats 0.667.
  ShowAtZoom(
      std::min(double(room.width()) / picture_.width(), double(room.height()) / picture_.height()));
}

void FrmImageViewer::ShowActualSize() {
  fit_ = false;
  ShowAtZoom(1);
}

void FrmImageViewer::ZoomIn() {
  fit_ = false;
  ShowAtZoom(zoom_ * kZoomStep);
}

void FrmImageViewer::ZoomOut() {
  fit_ = false;
  ShowAtZoom(zoom_ / kZoomStep);
}

void FrmImageViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The picture is refitted on each resize only while fit mode is on; a zoom chosen by hand stays
  // as set.
  if (fit_) FitToWindow();
}

}  // namespace tolvane::editing
