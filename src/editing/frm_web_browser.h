#pragma once

#include <QUrl>
#include <QWidget>

#ifdef TOLVANE_HAVE_WEBENGINE
class QWebEngineView;
#endif

namespace tolvane::editing {

// True when this build has a browser window of its own; without one, web addresses go to
// the desktop's browser.
bool HasOwnWebBrowser();

// Shows `url` in the program's browser window: in `existing` when that window is still
// open, otherwise in a new one owned by `owner`. Returns the window; nullptr in a build
// without one.
QWidget* ShowInOwnWebBrowser(QWidget* existing, QWidget* owner, const QUrl& url);

#ifdef TOLVANE_HAVE_WEBENGINE
// The program's web browser window.
class FrmWebBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit FrmWebBrowser(QWidget* parent = nullptr);
  void Navigate(const QUrl& url);

 private:
  QWebEngineView* view_;
};
#endif

}  // namespace tolvane::editing
