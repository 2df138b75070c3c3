#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;
class QToolButton;

namespace tolvane::shell {

// The user guide is a set of Markdown pages bundled into the program under this folder.
inline constexpr char kHelpFolder[] = ":/help";
inline constexpr char kHelpHomePage[] = "index.md";

// File names of the bundled pages in contents order: the guide's own order first, then any
// other page by name.
QStringList HelpPages();

// The address by which the help browser loads a bundled page.
QUrl HelpPageUrl(const QString& page);

// The text of the page's first heading, or the file name when it has none.
QString HelpPageTitle(const QString& page);

// Where a link on the page at `current` leads when it names another bundled page; an empty
// URL for web links, mail links, anchors within the page and pages that are not bundled.
QUrl ResolveHelpLink(const QUrl& current, const QUrl& link);

// The in-app user guide: a contents list of the pages beside a browser that shows them and
// follows the links between them.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows a bundled page by file name; false when there is no such page.
  bool ShowPage(const QString& page);
  // Shows a bundled page scrolled to the first place that holds `heading`.
  bool ShowSection(const QString& page, const QString& heading);
  // File name of the page shown.
  QString CurrentPage() const;

 private:
  void FollowLink(const QUrl& link);
  void SyncContents(const QUrl& source);
  void ShowContentsRow(int row);

  QListWidget* contents_;
  QTextBrowser* browser_;
  QToolButton* back_;
  QToolButton* forward_;
  QToolButton* home_;
};

// Opens the help window, or brings it to the front when it is already open; does not wait.
// With a page, the window shows it, at the first place that holds `heading` when given.
void ShowHelp(QWidget* parent, const QString& page = {}, const QString& heading = {});

}  // namespace tolvane::shell
