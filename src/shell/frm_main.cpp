/*
 * The main window's shared frame: it gives each of the ten tab indexes a page, a record kind and
 * an installed TabOperations object, and routes that index's six frame buttons to the object. Prev
 * ID and Next ID walk the session's visited-ID history for the index's record kind, write the key
 * into the tab's key box, and only then call Show, which reads it from there. An announcement from
 * the session refills the lookup lists first, and also resets the histories when a whole table
 * changed; only then does each distinct operations object hear it. Closing asks each distinct
 * object once before the final Yes/No.
 */
#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

#include "core/session.h"
#include "shell/help_window.h"
#include "shell/list_fillers.h"
#include "store/data_sources.h"
#include "ui_frmMain.h"

namespace tolvane::shell {
namespace {}  // namespace

// All three pathogen-crop indexes fall to the default, so they share one record kind and one
// visited history; so does any index out of range, such as -1.
core::RecordKind KindOfTab(int tab_index) {
  switch (tab_index) {
    case kCropTab:
      return core::RecordKind::kCrop;
    case kCropSynonymTab:
      return core::RecordKind::kCropSynonym;
    case kCountryTab:
      return core::RecordKind::kCountry;
    case kPathogenTab:
      return core::RecordKind::kPathogen;
    case kPathogenSynonymTab:
      return core::RecordKind::kPathogenSynonym;
    case kImportTab:
      return core::RecordKind::kCropCountry;
    case kReferenceTab:
      return core::RecordKind::kLink;
    default:
      return core::RecordKind::kPathogenCrop;
  }
}

// ui_ must be set up before any of its widgets are connected. The announcer connection lasts as
// long as the window, so every announcement in that time reaches Announced.
FrmMain::FrmMain(core::Session& session, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      ui_(std::make_unique<Ui::frmMain>()),
      fillers_(nullptr) {
  ui_->setupUi(this);
  fillers_ = std::make_unique<ListFillers>(session_);
  connect(ui_->cmdExit, &QPushButton::clicked, this, &QWidget::close);
  connect(&session_.announcer(), &core::Announcer::Announced, this, &FrmMain::Announced);
  ConnectMenus();
}

FrmMain::~FrmMain() = default;

// The lookup lists are filled before the histories are reset and the first tab is brought forward.
// Loaded is emitted last, so whatever other layers do on it runs after all of these steps.
void FrmMain::Load() {
  setWindowTitle(
      QStringLiteral("Tolvane  v.%1.%2")
          .arg(QString::number(TOLVANE_VERSION_MAJOR), QString::number(TOLVANE_VERSION_MINOR)));
  // The window keeps its current size and is centred in the screen's available area; without a
  // screen it keeps its geometry.
  if (const QScreen* screen = this->screen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
  fillers_->FillAll();
  session_.ResetHistories();
  session_.set_click_guard(true);
  ui_->SSTab1->setCurrentIndex(0);
  ShowSessionInStatusBar();
  emit Loaded();
}

// Indexes outside 0 to kTabCount - 1 are ignored. Passing one shared_ptr for several indexes makes
// them share a single object, which Announced and closeEvent then visit only once.
void FrmMain::SetTabOperations(int tab_index, std::shared_ptr<TabOperations> operations) {
  if (tab_index >= 0 && tab_index < kTabCount) operations_[tab_index] = std::move(operations);
}

// nullptr for an index out of range or one with no operations installed; every caller below checks
// for it.
TabOperations* FrmMain::OperationsOf(int tab_index) const {
  return tab_index >= 0 && tab_index < kTabCount ? operations_[tab_index].get() : nullptr;
}

// Unlike KindOfTab, every index here has a page of its own; any other index gives nullptr.
QWidget* FrmMain::Page(int tab_index) const {
  switch (tab_index) {
    case kCropTab:
      return ui_->tabCrop;
    case kCropSynonymTab:
      return ui_->tabCropSynonym;
    case kCountryTab:
      return ui_->tabCountry;
    case kPathogenTab:
      return ui_->tabPathogen;
    case kPathogenCrop2Tab:
      return ui_->tabPathogenCrop2;
    case kPathogenCrop3Tab:
      return ui_->tabPathogenCrop3;
    case kPathogenSynonymTab:
      return ui_->tabPathogenSynonym;
    case kPathogenCropTab:
      return ui_->tabPathogenCrop;
    case kImportTab:
      return ui_->tabImportReq;
    case kReferenceTab:
      return ui_->tabReference;
    default:
      return nullptr;
  }
}

void FrmMain::ShowTab(int tab_index) {
  if (QWidget* page = Page(tab_index)) ui_->SSTab1->setCurrentWidget(page);
}

QString FrmMain::TabCaption(int tab_index) const {
  // For an unknown index Page is null, indexOf gives -1 and tabText(-1) gives an empty string.
  return ui_->SSTab1->tabText(ui_->SSTab1->indexOf(Page(tab_index)));
}

void FrmMain::SetTabCaption(int tab_index, const QString& caption) {
  const int position = ui_->SSTab1->indexOf(Page(tab_index));
  // The -1 check makes an unknown index a no-op instead of writing to a nonexistent tab.
  if (position >= 0) ui_->SSTab1->setTabText(position, caption);
}

// Each button gets a lambda that captures the index, so one set of member functions serves all ten
// indexes; for example, index 2's Add button calls Add(2).
void FrmMain::ConnectFrame(int tab_index, const FrameButtons& buttons) {
  const auto connect_button = [this, tab_index](QPushButton* button,
                                                void (FrmMain::*operation)(int)) {
    connect(button, &QPushButton::clicked, this,
            [this, operation, tab_index] { (this->*operation)(tab_index); });
  };
  connect_button(buttons.add, &FrmMain::Add);
  connect_button(buttons.update, &FrmMain::Update);
  connect_button(buttons.remove, &FrmMain::Delete);
  // A click on Clear asks before it empties typed changes; the Clear that ends a delete
  // does not.
  connect(buttons.clear, &QPushButton::clicked, this, [this, tab_index] {
    TabOperations* operations = OperationsOf(tab_index);
    // With no operations installed the click still runs Clear, which for the country index still
    // moves its history.
    if (!operations || operations->MayReplaceShown()) Clear(tab_index);
  });
  connect_button(buttons.prev, &FrmMain::PrevID);
  connect_button(buttons.next, &FrmMain::NextID);
}

// Unlike Update and Delete, Add runs without a MayWriteShown check, and Written follows whatever
// Add did.
void FrmMain::Add(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) {
    operations->Add();
    operations->Written();
  }
}

// Goes through UpdateFrom with the index, so a shared object can tell which pathogen-crop page
// asked. A refusal from MayWriteShown stops before any write and before Written.
void FrmMain::Update(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) {
    if (!operations->MayWriteShown(TabOperations::Write::kUpdate)) return;
    operations->UpdateFrom(tab_index);
    operations->Written();
  }
}

// The same guard as Update but with kDelete, so the tab can ask about a record that changed since
// it was shown.
void FrmMain::Delete(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) {
    if (!operations->MayWriteShown(TabOperations::Write::kDelete)) return;
    operations->Delete();
    operations->Written();
  }
}

// Clear runs before Cleared, so Cleared sees the emptied boxes. Only the country index also moves
// its visited history to the end; the other histories keep their position.
void FrmMain::Clear(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) {
    operations->Clear();
    operations->Cleared();
  }
  if (tab_index == kCountryTab) session_.history(core::RecordKind::kCountry).MoveToEnd();
}

// The position check comes before MayReplaceShown, so no save prompt appears when there is nothing
// to go back to. If Prev then yields nothing, the key box and the shown record stay as they were.
void FrmMain::PrevID(int tab_index) {
  if (tab_index < 0 || tab_index >= kTabCount) return;
  core::VisitedHistory& history = session_.history(KindOfTab(tab_index));
  // Prev ID with no current entry does nothing, so it has nothing to ask either.
  if (history.position() == 0) return;
  TabOperations* operations = OperationsOf(tab_index);
  if (operations && !operations->MayReplaceShown()) return;
  const std::optional<QString> key = history.Prev();
  if (!key) return;
  SetIdBoxText(tab_index, *key);
  if (operations) operations->Show();
}

// Unlike PrevID there is no position check, so the tab may ask about typed changes even when Next
// then yields nothing.
void FrmMain::NextID(int tab_index) {
  if (tab_index < 0 || tab_index >= kTabCount) return;
  TabOperations* operations = OperationsOf(tab_index);
  if (operations && !operations->MayReplaceShown()) return;
  const std::optional<QString> key = session_.history(KindOfTab(tab_index)).Next();
  if (!key) return;
  SetIdBoxText(tab_index, *key);
  if (operations) operations->Show();
}

// Through KindOfTab, a key remembered on any of the three pathogen-crop indexes lands in their one
// shared history.
void FrmMain::RememberVisitedID(int tab_index, const QString& key) {
  session_.history(KindOfTab(tab_index)).Remember(key);
}

void FrmMain::RemoveVisitedID(int tab_index, const QString& key) {
  session_.history(KindOfTab(tab_index)).Remove(key);
}

// The key box comes from the installed operations, not the form. With no operations, or with a tab
// that keeps the default KeyBox, this is nullptr; IdBoxText then returns an empty string and
// SetIdBoxText does nothing.
QLineEdit* FrmMain::IdBox(int tab_index) const {
  TabOperations* operations = OperationsOf(tab_index);
  return operations ? operations->KeyBox() : nullptr;
}

QString FrmMain::IdBoxText(int tab_index) const {
  const QLineEdit* box = IdBox(tab_index);
  return box ? box->text() : QString();
}

void FrmMain::SetIdBoxText(int tab_index, const QString& text) {
  if (QLineEdit* box = IdBox(tab_index)) box->setText(text);
}

// All the lines go into one message, joined by CR LF. Each store line shows the data source's
// database path when FindDataSource finds the connection's data source, and otherwise the embedded
// file from the session's folders.
void FrmMain::SessionInformation() {
  // The stores' files: a data source's own file when one is defined, else the embedded one.
  const auto store_file = [](const QString& data_source, const QString& embedded) {
    const auto source = store::FindDataSource(data_source);
    return source ? source->database_path : embedded;
  };
  const core::Folders& folders = session_.folders();
  const QStringList lines = {
      QStringLiteral("This is the current session information: "),
      QStringLiteral("User : ") + session_.user().name.trimmed(),
      QStringLiteral("Global Path : ") + folders.data.trimmed(),
      QStringLiteral("ZEB database : ") +
          store_file(session_.main().data_source(), folders.MainDatabaseFile()),
      QStringLiteral("ZEB Import database : ") +
          store_file(session_.exchange().data_source(), folders.ExchangeDatabaseFile()),
      QStringLiteral("ZEB program v.%1.%2").arg(TOLVANE_VERSION_MAJOR).arg(TOLVANE_VERSION_MINOR),
  };
  session_.prompter().Message(lines.join(QStringLiteral("\r\n")));
}

void FrmMain::ShowSessionInStatusBar() {
  // The label is looked up by object name and created only the first time, so later calls rewrite
  // the same two labels instead of adding more.
  const auto label = [this](const QString& name) {
    auto* found = ui_->statusbar->findChild<QLabel*>(name);
    if (!found) {
      found = new QLabel(ui_->statusbar);
      found->setObjectName(name);
      found->setTextInteractionFlags(Qt::TextSelectableByMouse);
      ui_->statusbar->addWidget(found);
    }
    return found;
  };
  const core::SignedInUser& user = session_.user();
  // A user "X" of organization "Y" reads "User: X (Y)"; with a blank organization the brackets are
  // left out.
  QString signed_in = QStringLiteral("User: ") + user.name.trimmed();
  if (!user.organization.trimmed().isEmpty()) {
    signed_in += QStringLiteral(" (%1)").arg(user.organization.trimmed());
  }
  label(QStringLiteral("lblStatusUser"))->setText(signed_in);
  const store::Connection& main = session_.main();
  QString store = QStringLiteral("Store: ") + QDir::toNativeSeparators(main.location());
  if (main.read_only()) store += QStringLiteral(" (read only)");
  label(QStringLiteral("lblStatusStore"))->setText(store);
}

// If any change covers a whole table, the notes are dropped, the lists refilled and the histories
// reset before any tab hears of it, so tabs react against the new lists. Otherwise notes from
// earlier announcements stay.
void FrmMain::Announced(const QList<core::Announcement>& changes) {
  const bool everywhere =
      std::any_of(changes.begin(), changes.end(), [](const auto& c) { return c.whole_table; });
  if (everywhere) {
    status_notes_.clear();
    // An empty note adds nothing; the call only makes the label show the emptied list.
    AddStatusNote({});
    fillers_->FillAll();
    // The visited IDs may name other records now; what the tabs show again is remembered anew.
    session_.ResetHistories();
  }
  for (int tab_index = 0; tab_index < kTabCount; ++tab_index) {
    TabOperations* operations = OperationsOf(tab_index);
    // seen_before looks for the same pointer at a lower index, so one object installed at 4, 5 and
    // 7 hears only at index 4.
    const bool seen_before =
        std::any_of(operations_.begin(), operations_.begin() + tab_index,
                    [&](const auto& other) { return other.get() == operations; });
    if (operations && !seen_before) operations->Announced(changes);
  }
}

// The note label is created once, with stretch 1, so it takes the status bar's leftover width.
void FrmMain::AddStatusNote(const QString& note) {
  auto* label = ui_->statusbar->findChild<QLabel*>(QStringLiteral("lblStatusNote"));
  if (!label) {
    label = new QLabel(ui_->statusbar);
    label->setObjectName(QStringLiteral("lblStatusNote"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui_->statusbar->addWidget(label, 1);
  }
  if (!note.isEmpty()) status_notes_ << note;
  // Notes accumulate, so "a" and then "b" show "a; b".
  label->setText(status_notes_.join(QStringLiteral("; ")));
}

QString FrmMain::StatusNote() const { return status_notes_.join(QStringLiteral("; ")); }

void FrmMain::ShowHelpWindow() { ShowHelp(this); }

// Checks the indexes in order against the page in front; -1 when that page is none of the ten.
int FrmMain::CurrentTabIndex() const {
  for (int tab_index = 0; tab_index < kTabCount; ++tab_index) {
    if (Page(tab_index) == ui_->SSTab1->currentWidget()) return tab_index;
  }
  return -1;
}

// Each heading is only the start of a section title. ShowSection searches the page for it from the
// top, so its first occurrence is where the help opens.
void FrmMain::ShowHelpForTab() {
  // The headings of the help's page on the records, one per kind.
  QString heading;
  switch (CurrentTabIndex()) {
    case kCropTab:
      heading = QStringLiteral("Crops (tab");
      break;
    case kCropSynonymTab:
      heading = QStringLiteral("Crop synonyms (tab");
      break;
    case kCountryTab:
      heading = QStringLiteral("Countries and flags (tab");
      break;
    case kPathogenTab:
      heading = QStringLiteral("Pathogens (tab");
      break;
    case kPathogenSynonymTab:
      heading = QStringLiteral("Pathogen synonyms (tab");
      break;
    case kReferenceTab:
      heading = QStringLiteral("References (tab");
      break;
    case kImportTab:
      heading = QStringLiteral("Import requirements (tab");
      break;
    case kPathogenCropTab:
    case kPathogenCrop2Tab:
    case kPathogenCrop3Tab:
      heading = QStringLiteral("Pathogen-crop data sheets (tabs");
      break;
    default:
      // Any other tab, or none in front, opens the help without naming a section.
      return ShowHelp(this);
  }
  ShowHelp(this, QStringLiteral("records.md"), heading);
}

void FrmMain::closeEvent(QCloseEvent* event) {
  // Typed changes first: each tab with some asks once (the sheet's three tabs are one).
  for (int tab_index = 0; tab_index < kTabCount; ++tab_index) {
    TabOperations* operations = OperationsOf(tab_index);
    const bool seen_before =
        std::any_of(operations_.begin(), operations_.begin() + tab_index,
                    [&](const auto& other) { return other.get() == operations; });
    if (operations && !seen_before && !operations->MayReplaceShown()) {
      event->ignore();
      return;
    }
  }
  // The Yes/No comes only after every tab agreed; No keeps the window open, and whatever the tabs
  // did on their prompts stands.
  if (!session_.prompter().AskYesNo(QStringLiteral("Are you sure you want to exit?"),
                                    QStringLiteral("ZEB program"))) {
    event->ignore();
    return;
  }
  event->accept();
  // Settings are written only on an accepted close, before Ended tells the rest of the program.
  session_.SaveSettings();
  emit Ended();
}

void FrmMain::ConnectMenus() {
  connect(ui_->mnuSession, &QAction::triggered, this, &FrmMain::SessionInformation);
  connect(ui_->mnuHelp, &QAction::triggered, this, &FrmMain::ShowHelpWindow);
  // The shortcut belongs to the window, so F1 (or the platform's help key) reaches ShowHelpForTab
  // while the window is active.
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  help->setObjectName(QStringLiteral("keyHelp"));
  connect(help, &QShortcut::activated, this, &FrmMain::ShowHelpForTab);
  // The exchange and the reports connect (and enable) their own entries through their install
  // functions.
}

}  // namespace tolvane::shell
