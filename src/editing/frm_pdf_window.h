#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QPdfDocument;

namespace Ui {
class frmPDFwindow;
}

namespace tolvane::editing {

// The PDF viewer: one document, page after page, fitted to the window's width. A file that
// is not a readable PDF is named in the window, and the program goes on.
class FrmPdfWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FrmPdfWindow(QWidget* parent = nullptr);
  ~FrmPdfWindow() override;

  // Shows the document in `path` in place of the one shown before; false when it cannot be
  // read.
  bool LoadFile(const QString& path);

  const QString& path() const { return path_; }
  QPdfDocument* document() const { return document_; }
  // What the window says about a document it cannot show, or empty text.
  QString status_text() const;

 private:
  std::unique_ptr<Ui::frmPDFwindow> ui_;
  QPdfDocument* document_;
  QString path_;
};

}  // namespace tolvane::editing
