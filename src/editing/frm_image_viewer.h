#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class frmImageViewer;
}

namespace tolvane::editing {

// The picture viewer: one JPG, PNG or GIF file. The window opens as large as the picture
// (within the screen, and never so narrow that its title is cut); a picture larger than the
// screen is fitted to the window. Fit, actual size and zoom are on its bar and keys (F,
// Ctrl+0, Ctrl++ and Ctrl+-); Esc closes it. A file it cannot read is named in the window
// instead of the picture.
class FrmImageViewer : public QWidget {
  Q_OBJECT

 public:
  explicit FrmImageViewer(QWidget* parent = nullptr);
  ~FrmImageViewer() override;

  // Shows the picture in `path` in place of the one shown before; false when the file
  // cannot be read as a picture.
  bool LoadPicture(const QString& path);

  const QString& path() const { return path_; }
  // The size of the picture shown; empty when none is.
  QSize picture_size() const { return picture_.isNull() ? QSize() : picture_.size(); }
  // What the window says instead of a picture, or empty text.
  QString status_text() const;

  // The scale of the picture on screen (1: its own size), the size it takes there, and
  // whether it follows the window's size.
  double zoom() const { return zoom_; }
  QSize shown_size() const;
  bool fits() const { return fit_; }

  void FitToWindow();
  void ShowActualSize();
  void ZoomIn();
  void ZoomOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The room the picture has in the window, without scroll bars.
  QSize Room() const;
  void ShowAtZoom(double zoom);
  // Sizes the window to the picture within the screen; fits the picture when it is larger.
  void SizeToPicture();

  std::unique_ptr<Ui::frmImageViewer> ui_;
  QString path_;
  QImage picture_;
  double zoom_ = 1;
  bool fit_ = false;
};

}  // namespace tolvane::editing
