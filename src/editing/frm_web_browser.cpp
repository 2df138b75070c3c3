/*
 * Provides the program's own browser window when TOLVANE_HAVE_WEBENGINE is defined. Otherwise,
 * HasOwnWebBrowser reports false and ShowInOwnWebBrowser returns nullptr.
 */
#include "editing/frm_web_browser.h"

#ifdef TOLVANE_HAVE_WEBENGINE
#include <QVBoxLayout>
#include <QWebEngineView>
#endif

namespace tolvane::editing {

#ifdef TOLVANE_HAVE_WEBENGINE

bool HasOwnWebBrowser() { return true; }

FrmWebBrowser::FrmWebBrowser(QWidget* parent) : QWidget(parent, Qt::Window), view_(nullptr) {
  setObjectName(QStringLiteral("frmWebBrowser"));
  setWindowTitle(QStringLiteral("Tolvane Web browser"));
  // Closing the window deletes it, so a caller keeping the returned pointer must not use it after
  // the close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new QWebEngineView(this);
  view_->setObjectName(QStringLiteral("WebBrowser1"));
  layout->addWidget(view_);
  resize(1000, 760);
}

void FrmWebBrowser::Navigate(const QUrl& url) { view_->setUrl(url); }

QWidget* ShowInOwnWebBrowser(QWidget* existing, QWidget* owner, const QUrl& url) {
  // qobject_cast yields null for a null pointer or for any widget that is not this browser, and a
  // new window is then made.
  auto* browser = qobject_cast<FrmWebBrowser*>(existing);
  if (!browser) browser = new FrmWebBrowser(owner);
  browser->Navigate(url);
  return browser;
}

#else

bool HasOwnWebBrowser() { return false; }

QWidget* ShowInOwnWebBrowser(QWidget*, QWidget*, const QUrl&) { return nullptr; }

#endif

}  // namespace tolvane::editing
