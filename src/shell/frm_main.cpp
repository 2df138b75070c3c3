#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "core/session.h"
#include "shell/help_window.h"
#include "shell/list_fillers.h"
#include "store/data_sources.h"
#include "ui_frmMain.h"

namespace tolvane::shell {
namespace {}  // namespace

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

FrmMain::FrmMain(core::Session& session, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      ui_(std::make_unique<Ui::frmMain>()),
      fillers_(nullptr) {
  ui_->setupUi(this);
  fillers_ = std::make_unique<ListFillers>(session_);
  connect(ui_->cmdExit, &QPushButton::clicked, this, &QWidget::close);
  ConnectMenus();
}

FrmMain::~FrmMain() = default;

void FrmMain::Load() {
  setWindowTitle(
      QStringLiteral("Tolvane  v.%1.%2")
          .arg(QString::number(TOLVANE_VERSION_MAJOR), QString::number(TOLVANE_VERSION_MINOR)));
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

void FrmMain::SetTabOperations(int tab_index, std::shared_ptr<TabOperations> operations) {
  if (tab_index >= 0 && tab_index < kTabCount) operations_[tab_index] = std::move(operations);
}

TabOperations* FrmMain::OperationsOf(int tab_index) const {
  return tab_index >= 0 && tab_index < kTabCount ? operations_[tab_index].get() : nullptr;
}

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

void FrmMain::ConnectFrame(int tab_index, const FrameButtons& buttons) {
  const auto connect_button = [this, tab_index](QPushButton* button,
                                                void (FrmMain::*operation)(int)) {
    connect(button, &QPushButton::clicked, this,
            [this, operation, tab_index] { (this->*operation)(tab_index); });
  };
  connect_button(buttons.add, &FrmMain::Add);
  connect_button(buttons.update, &FrmMain::Update);
  connect_button(buttons.remove, &FrmMain::Delete);
  connect_button(buttons.clear, &FrmMain::Clear);
  connect_button(buttons.prev, &FrmMain::PrevID);
  connect_button(buttons.next, &FrmMain::NextID);
}

void FrmMain::Add(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) operations->Add();
}

void FrmMain::Update(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) operations->UpdateFrom(tab_index);
}

void FrmMain::Delete(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) operations->Delete();
}

void FrmMain::Clear(int tab_index) {
  if (TabOperations* operations = OperationsOf(tab_index)) operations->Clear();
  if (tab_index == kCountryTab) session_.history(core::RecordKind::kCountry).MoveToEnd();
}

void FrmMain::PrevID(int tab_index) {
  if (tab_index < 0 || tab_index >= kTabCount) return;
  const std::optional<QString> key = session_.history(KindOfTab(tab_index)).Prev();
  if (!key) return;
  SetIdBoxText(tab_index, *key);
  if (TabOperations* operations = OperationsOf(tab_index)) operations->Show();
}

void FrmMain::NextID(int tab_index) {
  if (tab_index < 0 || tab_index >= kTabCount) return;
  const std::optional<QString> key = session_.history(KindOfTab(tab_index)).Next();
  if (!key) return;
  SetIdBoxText(tab_index, *key);
  if (TabOperations* operations = OperationsOf(tab_index)) operations->Show();
}

void FrmMain::RememberVisitedID(int tab_index, const QString& key) {
  session_.history(KindOfTab(tab_index)).Remember(key);
}

void FrmMain::RemoveVisitedID(int tab_index, const QString& key) {
  session_.history(KindOfTab(tab_index)).Remove(key);
}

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

void FrmMain::ShowHelpWindow() { ShowHelp(this); }

void FrmMain::closeEvent(QCloseEvent* event) {
  if (!session_.prompter().AskYesNo(QStringLiteral("Are you sure you want to exit?"),
                                    QStringLiteral("ZEB program"))) {
    event->ignore();
    return;
  }
  event->accept();
  session_.SaveSettings();
  emit Ended();
}

void FrmMain::ConnectMenus() {
  connect(ui_->mnuSession, &QAction::triggered, this, &FrmMain::SessionInformation);
  connect(ui_->mnuHelp, &QAction::triggered, this, &FrmMain::ShowHelpWindow);
  // The import and the deletion list come with their own windows; until then their commands
  // stay visible but cannot be chosen. Export and the reports are connected by their own
  // install functions.
  for (QAction* command : {ui_->mnuImport, ui_->mnuListDeletions}) {
    command->setEnabled(false);
  }
}

}  // namespace tolvane::shell
