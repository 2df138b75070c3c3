#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class frmImageViewer;
}

namespace tolvane::editing {

// The picture viewer: one JPG, PNG or GIF file, scrolled when larger than the window. A
// file it cannot read is named in the window instead of the picture.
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
  QSize picture_size() const { return picture_size_; }
  // What the window says instead of a picture, or empty text.
  QString status_text() const;

 private:
  std::unique_ptr<Ui::frmImageViewer> ui_;
  QString path_;
  QSize picture_size_;
};

}  // namespace tolvane::editing
