#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QPdfDocument;

namespace Ui {
class frmPDFwindow;
}

namespace tolvane::editing {

// The PDF viewer: one document, page after page, fitted to the window's width at first. Its
// bar moves between pages and zooms (also Ctrl++ and Ctrl+-); the title names the file; Esc
// closes it. A file that is not a readable PDF is named in the window, and the program goes
// on.
class FrmPdfWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FrmPdfWindow(QWidget* parent = nullptr);
  ~FrmPdfWindow() override;

  // Shows the document in `path` in place of the one shown before, from its first page;
  // false when it cannot be read.
  bool LoadFile(const QString& path);

  const QString& path() const { return path_; }
  QPdfDocument* document() const { return document_; }
  // What the window says about a document it cannot show, or empty text.
  QString status_text() const;

  // The page in view, 0 for the first.
  int current_page() const;
  // Brings page `page` (0 for the first) into view; a page beyond the document is ignored.
  void GoToPage(int page);
  void NextPage();
  void PreviousPage();

  // The scale of the pages: their printed size is 1.
  double zoom() const;
  void ZoomIn();
  void ZoomOut();
  void FitWidth();
  void FitPage();

 private:
  // The scale the view shows the pages at, also when it fits them to the window.
  double ShownZoom() const;
  void SetZoom(double zoom);
  // Puts the page and zoom into the bar.
  void ShowPlace();

  std::unique_ptr<Ui::frmPDFwindow> ui_;
  QPdfDocument* document_;
  QString path_;
};

}  // namespace tolvane::editing
