#include "editing/frm_pdf_window.h"

#include <QDir>
#include <QPdfDocument>
#include <QPdfView>

#include "ui_frmPDFwindow.h"

namespace tolvane::editing {
namespace {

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
  document_ = new QPdfDocument(this);
  ui_->AcroPDF1->setDocument(document_);
  ui_->AcroPDF1->setPageMode(QPdfView::PageMode::MultiPage);
  ui_->AcroPDF1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  ui_->lblPdfStatus->hide();
}

FrmPdfWindow::~FrmPdfWindow() = default;

bool FrmPdfWindow::LoadFile(const QString& path) {
  path_ = path;
  document_->close();
  const QPdfDocument::Error error = document_->load(path);
  if (error != QPdfDocument::Error::None) {
    document_->close();
    ui_->lblPdfStatus->setText(QStringLiteral("This PDF file could not be shown (%1):\n%2")
                                   .arg(Reason(error), QDir::toNativeSeparators(path)));
    ui_->lblPdfStatus->show();
    return false;
  }
  ui_->lblPdfStatus->clear();
  ui_->lblPdfStatus->hide();
  return true;
}

QString FrmPdfWindow::status_text() const { return ui_->lblPdfStatus->text(); }

}  // namespace tolvane::editing
