#include "editing/frm_image_viewer.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

#include "ui_frmImageViewer.h"

namespace tolvane::editing {

FrmImageViewer::FrmImageViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::frmImageViewer>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
}

FrmImageViewer::~FrmImageViewer() = default;

bool FrmImageViewer::LoadPicture(const QString& path) {
  path_ = path;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    picture_size_ = {};
    ui_->Image1->setPixmap({});
    ui_->Image1->setText(QStringLiteral("This picture could not be shown (%1):\n%2")
                             .arg(reader.errorString(), QDir::toNativeSeparators(path)));
    return false;
  }
  picture_size_ = picture.size();
  ui_->Image1->setText({});
  ui_->Image1->setPixmap(QPixmap::fromImage(picture));

  // As large as the picture, as far as the screen allows.
  QSize wanted = picture_size_ + QSize(4, 4);
  if (const QScreen* screen = this->screen()) {
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
  }
  resize(wanted.expandedTo(QSize(240, 180)));
  return true;
}

QString FrmImageViewer::status_text() const { return ui_->Image1->text(); }

}  // namespace tolvane::editing
