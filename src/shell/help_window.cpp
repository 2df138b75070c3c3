/*
 * A help browser over Markdown pages bundled as resources under kHelpFolder. HelpPages puts the
 * pages in reading order, and HelpPageTitle takes each page's first heading for the contents list.
 * ResolveHelpLink is the gate for every navigation inside the guide: only existing files in the
 * help folder under the qrc scheme pass. HelpWindow keeps its contents list and browser in step in
 * both directions, blocking signals so neither change triggers the other. ShowHelp reuses the one
 * top-level help window it finds.
 */
#include "shell/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>

// The pages live in a static library, whose resources are registered only when asked for;
// the registration macro must be used outside any namespace.
static void InitHelpResources() {
  // A function-local static is initialised once, and thread-safely, so Q_INIT_RESOURCE runs at
  // most once however many callers come first.
  static const bool registered = [] {
    Q_INIT_RESOURCE(help);
    return true;
  }();
  Q_UNUSED(registered);
}

namespace tolvane::shell {
namespace {

// The guide's reading order; pages added later and not named here follow by file name.
constexpr const char* kPageOrder[] = {"index.md",    "signing-in.md", "editing.md", "records.md",
                                      "exchange.md", "reports.md",    "files.md"};

// Joins the folder and the page name with a slash; HelpPageUrl later puts "qrc" in front of this
// resource path.
QString PagePath(const QString& page) { return QString::fromLatin1(kHelpFolder) + u'/' + page; }

bool IsExternal(const QUrl& link) {
  // Compared in lower case, so "HTTPS:" links count as external too.
  const QString scheme = link.scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// The Markdown reader draws every table cell in a double frame; thin single rules with a
// little room around the text read better.
void TidyTables(QTextFrame* frame, const QBrush& rule) {
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) {
      QTextTableFormat format = table->format();
      format.setBorderCollapse(true);
      format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      format.setBorder(1);
      format.setBorderBrush(rule);
      format.setCellPadding(4);
      format.setCellSpacing(0);
      table->setFormat(format);
    }
    TidyTables(child, rule);
  }
}

}  // namespace

QStringList HelpPages() {
  InitHelpResources();
  // entryList returns the bundled pages in name order.
  QStringList bundled = QDir(QString::fromLatin1(kHelpFolder))
                            .entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  QStringList pages;
  for (const char* page : kPageOrder) {
    // removeAll returns how many it removed, so a name in kPageOrder that is not bundled is
    // skipped. For example, bundled a.md, index.md and records.md come out as index.md,
    // records.md, a.md.
    if (bundled.removeAll(QString::fromLatin1(page)) > 0) pages << QString::fromLatin1(page);
  }
  return pages + bundled;
}

QUrl HelpPageUrl(const QString& page) { return QUrl(QStringLiteral("qrc") + PagePath(page)); }

// Takes the first line that starts with '#' and has text after its hashes, whatever its level, so
// "## Crops" gives "Crops" and a bare "###" is skipped. With no such line, or an unreadable file,
// the page name itself is the title.
QString HelpPageTitle(const QString& page) {
  InitHelpResources();
  QFile file(PagePath(page));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      if (!line.startsWith(u'#')) continue;
      qsizetype level = 0;
      while (level < line.size() && line.at(level) == u'#') ++level;
      const QString title = line.mid(level).trimmed();
      if (!title.isEmpty()) return title;
    }
  }
  return page;
}

// An empty QUrl means refused; callers test isValid. A pure anchor is refused here because
// FollowLink scrolls to it instead. For example, "records.md#x" from the index page resolves to
// the same folder's records.md with the fragment kept, and passes only if that resource file
// exists.
QUrl ResolveHelpLink(const QUrl& current, const QUrl& link) {
  if (link.isEmpty() || IsExternal(link)) return {};
  if (link.scheme().isEmpty() && link.path().isEmpty()) return {};  // an anchor on this page
  const QUrl target = current.resolved(link);
  if (target.scheme() != u"qrc") return {};
  const QString folder = QString::fromLatin1(kHelpFolder).mid(1) + u'/';  // "/help/"
  const QString path = target.path();
  if (!path.startsWith(folder) || !QFileInfo(QLatin1Char(':') + path).isFile()) return {};
  return target;
}

// The page is shown only after every connection is made, so sourceChanged already selects the home
// page's row.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent),
      contents_(new QListWidget(this)),
      browser_(new QTextBrowser(this)),
      back_(new QToolButton(this)),
      forward_(new QToolButton(this)),
      home_(new QToolButton(this)) {
  InitHelpResources();
  setWindowFlag(Qt::Window);
  setWindowTitle(tr("Tolvane Help"));
  setObjectName(QStringLiteral("HelpWindow"));

  const auto set_up_button = [this](QToolButton* button, const char* name, const QString& text,
                                    QStyle::StandardPixmap icon) {
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
  };
  set_up_button(back_, "cmdBack", tr("Back"), QStyle::SP_ArrowBack);
  set_up_button(forward_, "cmdForward", tr("Forward"), QStyle::SP_ArrowForward);
  set_up_button(home_, "cmdHome", tr("Home"), QStyle::SP_DirHomeIcon);
  // Both start disabled; the browser's availability signals switch them on once there is history.
  back_->setEnabled(false);
  forward_->setEnabled(false);

  contents_->setObjectName(QStringLiteral("helpContents"));
  contents_->setSpacing(2);
  for (const QString& page : HelpPages()) {
    auto* item = new QListWidgetItem(HelpPageTitle(page), contents_);
    item->setData(Qt::UserRole, page);
  }

  browser_->setObjectName(QStringLiteral("helpBrowser"));
  // Links are followed here: pages inside the guide, the web through the desktop.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->document()->setDocumentMargin(12);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(contents_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({230, 670});
  splitter->setChildrenCollapsible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addWidget(home_);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(splitter, 1);

  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(home_, &QToolButton::clicked, this,
          [this] { ShowPage(QString::fromLatin1(kHelpHomePage)); });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::SyncContents);
  connect(browser_, &QTextBrowser::textChanged, this, [this] {
    // Without the blocker, reformatting the tables would emit textChanged again and re-enter this
    // handler.
    const QSignalBlocker blocker(browser_);  // restyling the tables changes the text again
    TidyTables(browser_->document()->rootFrame(), palette().brush(QPalette::Mid));
  });
  connect(contents_, &QListWidget::currentRowChanged, this, &HelpWindow::ShowContentsRow);

  resize(900, 640);
  ShowPage(QString::fromLatin1(kHelpHomePage));
}

// A bare page name is resolved against the home page's URL, so it lands in the help folder. A name
// that does not resolve to a bundled file returns false and leaves the current page showing.
bool HelpWindow::ShowPage(const QString& page) {
  const QUrl url = ResolveHelpLink(HelpPageUrl(QString::fromLatin1(kHelpHomePage)), QUrl(page));
  if (!url.isValid()) return false;
  browser_->setSource(url, QTextDocument::MarkdownResource);
  return true;
}

// Only the file name, so a fragment or folder in the source does not stop it from matching a
// contents row.
QString HelpWindow::CurrentPage() const { return browser_->source().fileName(); }

// External links go to the desktop, same-page anchors scroll, and anything else is resolved
// against the current page; a link the resolver refuses is ignored.
void HelpWindow::FollowLink(const QUrl& link) {
  if (IsExternal(link)) {
    QDesktopServices::openUrl(link);
    return;
  }
  if (link.scheme().isEmpty() && link.path().isEmpty()) {
    browser_->scrollToAnchor(link.fragment());
    return;
  }
  const QUrl target = ResolveHelpLink(browser_->source(), link);
  if (target.isValid()) browser_->setSource(target, QTextDocument::MarkdownResource);
}

void HelpWindow::SyncContents(const QUrl& source) {
  // The browser tells the new page before source() reports it.
  const QString page = source.fileName();
  // Blocking the list keeps setCurrentRow from firing ShowContentsRow and loading the page again.
  // A page with no row only clears the selection.
  const QSignalBlocker blocker(contents_);
  for (int row = 0; row < contents_->count(); ++row) {
    if (contents_->item(row)->data(Qt::UserRole).toString() == page) {
      contents_->setCurrentRow(row);
      return;
    }
  }
  contents_->clearSelection();
}

void HelpWindow::ShowContentsRow(int row) {
  const QListWidgetItem* item = contents_->item(row);
  // row is -1 when the list has no current row, and item() then gives nullptr.
  if (item == nullptr) return;
  const QString page = item->data(Qt::UserRole).toString();
  // Choosing the row of the page already shown does nothing, so its scroll position and history
  // stay as they were.
  if (page != CurrentPage()) ShowPage(page);
}

bool HelpWindow::ShowSection(const QString& page, const QString& heading) {
  if (!ShowPage(page)) return false;
  // find searches forward from the cursor, so starting at the top makes the heading's first
  // occurrence win; when the heading is not found the page stays at its top.
  browser_->moveCursor(QTextCursor::Start);
  if (!heading.isEmpty()) browser_->find(heading);
  return true;
}

void ShowHelp(QWidget* parent, const QString& page, const QString& heading) {
  HelpWindow* window = nullptr;
  // A help window with a parent is still a window, so it is found here too, and every call reuses
  // the same one.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if ((window = qobject_cast<HelpWindow*>(widget)) != nullptr) break;
  }
  if (window == nullptr) {
    window = new HelpWindow(parent);
    // Closing only hides the window, so it opens again where the reader left it; one
    // without an owner goes when the program ends.
    if (parent == nullptr) {
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
  }
  // With no page named, the window only comes to the front, showing whatever it showed last.
  if (!page.isEmpty()) window->ShowSection(page, heading);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace tolvane::shell
