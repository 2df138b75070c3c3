#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "editing/editing_tabs.h"

class QWidget;

namespace tolvane::shell {
class FrmMain;
}

namespace tolvane::editing {

class FrmImageViewer;
class FrmPdfWindow;

// True when a link names a web address: its first four characters, letter case aside, are
// "HTTP". Blanks around the link do not count.
bool IsWebAddress(const QString& link);

// The extension of a link: from its last "." to the end, in capitals, "." included. A "." in
// the first or the last place of the trimmed link does not count; without one it is empty.
QString LinkExtension(const QString& link);

// The file a local link names: the data folder, a separator, and the trimmed link, whose
// backslashes (links written at Windows sites) count as separators.
QString LocalFilePath(const QString& data_folder, const QString& link);

// The address a web link stands for, when it makes a proper http or https address.
std::optional<QUrl> WebUrl(const QString& link);

// What Show Link does with a link.
struct LinkPlan {
  enum class Action {
    kEmpty,          // nothing to show
    kImage,          // a picture file in the data folder
    kPdf,            // a PDF file in the data folder
    kWeb,            // a web address
    kMissingFile,    // a picture or PDF that is not there
    kOutsideFolder,  // a local link that leads out of the data folder
    kNothing,        // a local file of another kind: not shown, not mentioned
  };
  Action action = Action::kNothing;
  QString target;  // the file path, or the trimmed web link
};
LinkPlan PlanLink(const QString& link, const QString& data_folder);

// Messages of the link commands.
QString MissingFileMessage(const QString& path);
QString OutsideFolderMessage(const QString& path);

// What the program asks of the desktop; tests put their own in place so that no browser
// ever starts.
struct DesktopHooks {
  // Hands a web address to the desktop's browser; false when that could not be done.
  std::function<bool(const QUrl&)> open_url;
  // False only when the system says that the computer is offline.
  std::function<bool()> online;
};
DesktopHooks SystemDesktop();

// Show Link, Show Reference and Link in web browser, and the viewer windows they open. A
// viewer stays open until closed; showing a link of the same kind again shows the new
// content in it.
class LinkViewers : public QObject {
  Q_OBJECT

 public:
  // Connects cmdShowLink, cmdUrlInWeb and picShow0-2; the window owns the result.
  LinkViewers(shell::FrmMain& window, const TabForms& forms);
  ~LinkViewers() override;

  // cmdShowLink: the link in cmbLink.
  void ShowLink();
  // picShow 0 (crop), 1 (pathogen), 2 (pathogen-crop sheet): the reference chosen in the list.
  void ShowReference(int index);
  // cmdUrlInWeb: the web address in cmbLink, in the desktop's browser.
  void LinkInWebBrowser();

  void SetDesktopHooks(DesktopHooks hooks) { desktop_ = std::move(hooks); }

  // The viewers now open, if any. The web browser window exists only in builds that have one.
  FrmImageViewer* image_viewer() const;
  FrmPdfWindow* pdf_window() const;
  QWidget* web_browser() const;

 private:
  // `focus` takes the focus after the empty-link message.
  void ShowLinkText(const QString& link, QWidget* focus);
  void OpenImage(const QString& path);
  void OpenPdf(const QString& path);
  void OpenWebAddress(const QString& link);
  // Hands a web address to the desktop's browser, saying why when it cannot.
  void OpenInDesktopBrowser(const QString& link);
  // A refusal (with the focus to a box afterwards), and a failure.
  void Warn(const QString& text, QWidget* focus = nullptr);
  void Fail(const QString& text);

  shell::FrmMain& window_;
  TabForms forms_;
  DesktopHooks desktop_;
  QPointer<FrmImageViewer> image_viewer_;
  QPointer<FrmPdfWindow> pdf_window_;
  QPointer<QWidget> web_browser_;
};

}  // namespace tolvane::editing
