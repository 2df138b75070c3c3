/*
 * Decides what a reference link opens and opens it: a picture or PDF file under the data folder in
 * a viewer window of the program, or a web address in the program's own browser window when the
 * build has one and otherwise in the desktop's browser. PlanLink turns the trimmed link into an
 * action and a target using the helpers above it, and ShowLinkText switches on that action, so
 * Show Link and the three picShow buttons share one path. Each viewer is held in a QPointer, made
 * once, and then reused and brought to the front. Desktop calls go through DesktopHooks, which
 * SystemDesktop fills and SetDesktopHooks can replace.
 */
#include "editing/link_viewers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QNetworkInformation>
#include <QScreen>
#include <algorithm>

#include "core/session.h"
#include "editing/frm_image_viewer.h"
#include "editing/frm_pdf_window.h"
#include "editing/frm_select.h"
#include "editing/frm_web_browser.h"
#include "records/references.h"
#include "shell/frm_main.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "ui_tabCrop.h"
#include "ui_tabPathogen.h"
#include "ui_tabPathogenCrop.h"
#include "ui_tabReference.h"

namespace tolvane::editing {
namespace {

const QString kUrlFailed = QStringLiteral("Web page not opened, URL failed");

// Compared against LinkExtension's result, which is already in capitals, so "leaf.jpg" and
// "leaf.JPG" both match, while ".JPEG" does not.
bool IsPictureExtension(const QString& extension) {
  return extension == u".JPG" || extension == u".PNG" || extension == u".GIF";
}

// True when `path`, with its "." and ".." resolved, lies inside `folder`.
bool IsInside(const QString& path, const QString& folder) {
  // The folder gets a trailing "/" before the prefix test, so a data folder "/data" does not count
  // "/database/a.pdf" as inside it. Example: folder "/data" and path "/data/../etc/a.pdf" give
  // "/etc/a.pdf" after cleaning, which does not start with "/data/", so the path is outside.
  QString root = QDir::cleanPath(folder);
  if (!root.endsWith(u'/')) root += u'/';
  return QDir::cleanPath(path).startsWith(root);
}

// Brings a viewer to the front; a new one first opens centred on the main window, moved
// as far as needed to be whole on the screen.
void Present(QWidget* viewer, const QWidget& main_window, bool fresh) {
  if (fresh) {
    QRect place = viewer->rect();
    place.moveCenter(main_window.frameGeometry().center());
    if (const QScreen* screen = main_window.screen()) {
      const QRect room = screen->availableGeometry();
      // std::clamp needs its lower bound not above its upper one, and the std::max keeps that true
      // for a viewer wider or taller than the free screen, which then lines up with the screen's
      // left or top edge. Example: room 0..1919 wide and a viewer 800 wide centred at left 1500 is
      // moved back to left 1119.
      place.moveLeft(std::clamp(place.left(), room.left(),
                                std::max(room.left(), room.right() - place.width())));
      place.moveTop(std::clamp(place.top(), room.top(),
                               std::max(room.top(), room.bottom() - place.height())));
    }
    viewer->move(place.topLeft());
  }
  if (viewer->isMinimized()) viewer->showNormal();
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

}  // namespace

bool IsWebAddress(const QString& link) {
  return link.trimmed().left(4).compare(u"HTTP", Qt::CaseInsensitive) == 0;
}

QString LinkExtension(const QString& link) {
  const QString text = link.trimmed();
  // A "." in the first or the last place does not start an extension.
  for (qsizetype i = text.size() - 2; i >= 1; --i) {
    if (text[i] == u'.') return text.mid(i).toUpper();
  }
  return {};
}

QString LocalFilePath(const QString& data_folder, const QString& link) {
  // Leading separators are removed so the link joins below the folder instead of starting at the
  // root. Example: data folder "C:/data/" and link "\pics\leaf.png" give "C:/data/pics/leaf.png".
  QString relative = link.trimmed();
  relative.replace(u'\\', u'/');
  while (relative.startsWith(u'/')) relative.remove(0, 1);
  QString folder = data_folder;
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder + u'/' + relative;
}

std::optional<QUrl> WebUrl(const QString& link) {
  // TolerantMode accepts common slips in a typed address. A result without a host, such as
  // "http:/x", is refused, and so is any scheme other than http and https.
  const QUrl url(link.trimmed(), QUrl::TolerantMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != u"http" && url.scheme() != u"https") return std::nullopt;
  return url;
}

LinkPlan PlanLink(const QString& link, const QString& data_folder) {
  using Action = LinkPlan::Action;
  const QString text = link.trimmed();
  if (text.isEmpty()) return {Action::kEmpty, {}};
  const QString extension = LinkExtension(text);
  const bool web = IsWebAddress(text);
  const auto local_file = [&](Action found) -> LinkPlan {
    const QString path = LocalFilePath(data_folder, text);
    if (!IsInside(path, data_folder)) return {Action::kOutsideFolder, path};
    return {QFileInfo(path).isFile() ? found : Action::kMissingFile, path};
  };
  // The order of these tests settles overlaps. A picture extension counts only for a local link,
  // and a link starting with "http" is a web address before its extension is looked at, so a web
  // link ending in ".pdf" goes to a browser and not to the PDF viewer. Any other local link, for
  // example a ".DOC" file, ends as kNothing with no message.
  if (IsPictureExtension(extension) && !web) return local_file(Action::kImage);
  if (web) return {Action::kWeb, text};
  if (extension == u".PDF") return local_file(Action::kPdf);
  return {Action::kNothing, {}};
}

QString MissingFileMessage(const QString& path) {
  return QStringLiteral("This local file could not be found : ") + QDir::toNativeSeparators(path);
}

QString OutsideFolderMessage(const QString& path) {
  return QStringLiteral("This local file is not in the data folder, so it is not shown : ") +
         QDir::toNativeSeparators(path);
}

DesktopHooks SystemDesktop() {
  return {
      [](const QUrl& url) { return QDesktopServices::openUrl(url); },
      [] {
        // Without a way to ask, the computer counts as online: the browser will tell.
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
          return true;
        }
        // Unknown or partial reachability counts as online; only Disconnected stops Link in web
        // browser.
        return QNetworkInformation::instance()->reachability() !=
               QNetworkInformation::Reachability::Disconnected;
      },
  };
}

LinkViewers::LinkViewers(shell::FrmMain& window, const TabForms& forms)
    : QObject(&window), window_(window), forms_(forms), desktop_(SystemDesktop()) {
  setObjectName(QStringLiteral("linkViewers"));
  connect(forms_.reference.cmdShowLink, &QAbstractButton::clicked, this, &LinkViewers::ShowLink);
  connect(forms_.reference.cmdUrlInWeb, &QAbstractButton::clicked, this,
          &LinkViewers::LinkInWebBrowser);
  // Button i here must match list i in ShowReference: crop, pathogen, then pathogen-crop sheet.
  // Each lambda captures its own index by value.
  QAbstractButton* const show[] = {forms_.crop.picShow0, forms_.pathogen.picShow1,
                                   forms_.sheet.picShow2};
  for (int index = 0; index < 3; ++index) {
    connect(show[index], &QAbstractButton::clicked, this, [this, index] { ShowReference(index); });
  }
}

LinkViewers::~LinkViewers() = default;

FrmImageViewer* LinkViewers::image_viewer() const { return image_viewer_; }
FrmPdfWindow* LinkViewers::pdf_window() const { return pdf_window_; }
QWidget* LinkViewers::web_browser() const { return web_browser_; }

void LinkViewers::Warn(const QString& text, QWidget* focus) {
  window_.session().prompter().Notify(store::Prompter::Kind::kWarning, text);
  if (focus) focus->setFocus();
}

void LinkViewers::Fail(const QString& text) {
  window_.session().prompter().Notify(store::Prompter::Kind::kError, text);
}

void LinkViewers::ShowLink() {
  ShowLinkText(forms_.reference.cmbLink->currentText(), forms_.reference.cmbLink);
}

void LinkViewers::ShowReference(int index) {
  QListWidget* const lists[] = {forms_.crop.lstLinks, forms_.pathogen.lstPathLinks,
                                forms_.sheet.lstPathCropLinks};
  if (index < 0 || index > 2) return;
  QListWidget* list = lists[index];
  if (list->count() == 0) {
    return Warn(QStringLiteral("You can only show links when the Links list is not empty"));
  }
  const QString entry = SelectedEntry(list);
  // The blank test looks at the untrimmed entry, so it has to come before the trim below.
  if (entry.endsWith(u' ')) {
    return Warn(
        QStringLiteral("This Link cannot be shown as it is a publication without a file to show"));
  }
  // The list holds a long link's first part only; the reference itself holds all of it.
  QString link = entry.trimmed();
  if (!link.isEmpty()) {
    store::Connection& main = window_.session().main();
    const auto failed = [&] {
      store::ReportShowFailure(window_.session().prompter(), main,
                               QStringLiteral("Could not show this Link"));
    };
    const records::Lookup<qint32> link_id = records::FindReferenceByEntry(main, entry);
    // A store failure ends here with the failure report. An entry that names no reference, or a
    // reference whose link is empty, falls back to the entry's own text.
    if (link_id.failed()) return failed();
    if (link_id.found()) {
      const records::Lookup<records::Reference> reference =
          records::References(main).Find(*link_id);
      if (reference.failed()) return failed();
      if (reference.found() && !reference->link.trimmed().isEmpty()) {
        link = reference->link.trimmed();
      }
    }
  }
  // The reference is shown without being put into the Reference tab: that tab may be
  // holding another reference, which an Update there would then overwrite.
  ShowLinkText(link, nullptr);
}

void LinkViewers::LinkInWebBrowser() {
  const QString link = forms_.reference.cmbLink->currentText();
  if (!IsWebAddress(link)) {
    return Warn(QStringLiteral("Please use this button only to show proper web pages"));
  }
  if (desktop_.online && !desktop_.online()) {
    return Warn(QStringLiteral("No internet connection detected"));
  }
  OpenInDesktopBrowser(link);
}

void LinkViewers::ShowLinkText(const QString& link, QWidget* focus) {
  const LinkPlan plan = PlanLink(link, window_.session().folders().data);
  switch (plan.action) {
    case LinkPlan::Action::kEmpty:
      return Warn(QStringLiteral("If the Link field is empty you can't show the link"), focus);
    case LinkPlan::Action::kImage:
      return OpenImage(plan.target);
    case LinkPlan::Action::kPdf:
      return OpenPdf(plan.target);
    case LinkPlan::Action::kWeb:
      return OpenWebAddress(plan.target);
    case LinkPlan::Action::kMissingFile:
      return Warn(MissingFileMessage(plan.target));
    case LinkPlan::Action::kOutsideFolder:
      return Warn(OutsideFolderMessage(plan.target));
    case LinkPlan::Action::kNothing:
      return;
  }
}

void LinkViewers::OpenImage(const QString& path) {
  // QPointer turns null once the viewer object is destroyed, so the next image makes a fresh
  // viewer and places it.
  const bool fresh = !image_viewer_;
  if (fresh) image_viewer_ = new FrmImageViewer(&window_);
  image_viewer_->LoadPicture(path);
  Present(image_viewer_, window_, fresh);
}

void LinkViewers::OpenPdf(const QString& path) {
  const bool fresh = !pdf_window_;
  if (fresh) pdf_window_ = new FrmPdfWindow(&window_);
  pdf_window_->LoadFile(path);
  Present(pdf_window_, window_, fresh);
}

void LinkViewers::OpenWebAddress(const QString& link) {
  // A build without its own browser window hands every web link to the desktop's browser.
  if (!HasOwnWebBrowser()) return OpenInDesktopBrowser(link);
  const std::optional<QUrl> url = WebUrl(link);
  if (!url) return Fail(kUrlFailed);
  // fresh is read before the call replaces web_browser_, so only a window made by this call is
  // centred. A null result shows nothing.
  const bool fresh = !web_browser_;
  web_browser_ = ShowInOwnWebBrowser(web_browser_, &window_, *url);
  if (web_browser_) Present(web_browser_, window_, fresh);
}

void LinkViewers::OpenInDesktopBrowser(const QString& link) {
  const std::optional<QUrl> url = WebUrl(link);
  if (!url) return Fail(kUrlFailed);
  if (!desktop_.open_url || !desktop_.open_url(*url)) {
    Fail(QStringLiteral("Could not find an internet browser"));
  }
}

}  // namespace tolvane::editing
