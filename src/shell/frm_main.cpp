#include "shell/frm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "core/session.h"
#include "shell/help_window.h"
#include "shell/list_fillers.h"
#include "store/data_sources.h"
#include "ui_frmMain.h"

namespace tolvane::shell {
namespace {

// What Clear empties on each tab index. "list:" empties a box's list as well as its text,
// "pic:" hides a picture; any other name is a box whose text is emptied.
const QStringList& ClearedBoxes(int tab_index) {
  static const std::array<QStringList, kTabCount> boxes = {{
      {"txtCropID", "cmbCropName", "txtDataProvider", "txtVerifiedBy", "list:lstSynonyms",
       "list:lstLinks", "txtCropDescription", "txtCropTreatment", "txtCropBestPractices",
       "txtCropAdded", "txtCropChanged"},
      {"txtCropSynID", "txtCropID2", "cmbCrop2", "list:cmbCropSynonym", "cmbCropSynType",
       "txtCropSynDescription", "txtCropSynAdded", "txtCropSynChanged"},
      {"cmbCountry", "txtISO2", "txtISO3", "cmbRegion", "pic:picFlag0", "txtCountryAdded",
       "txtCountryChanged"},
      {"txtPathogenID", "cmbPathogenName", "cmbPathogenType", "list:lstPathSynonyms",
       "list:lstPathLinks", "txtPathDescription", "txtPathogenAdded", "txtPathogenChanged"},
      {},  // the three PathogenCrop tabs clear together
      {},
      {"txtPathSynID", "txtPathogen4ID", "cmbPathName", "list:cmbPathogenSynonym", "cmbPathSynType",
       "txtPathSynDescription", "txtPathSynAdded", "txtPathSynChanged"},
      {"txtPathCropID",
       "txtPathCrop2ID",
       "txtPathCrop3ID",
       "txtPathCropTitle",
       "txtPathCropTitle2",
       "txtPathCropTitle3",
       "cmbPathogen2",
       "cmbPathogen3",
       "cmbPathogen4",
       "txtPathogen5ID",
       "txtPathogen6ID",
       "txtPathogen7ID",
       "cmbCrop4",
       "cmbCrop5",
       "cmbCrop6",
       "txtCrop4ID",
       "txtCrop6ID",
       "txtCrop7ID",
       "cmbPathCropImportance",
       "list:lstPathCropLinks",
       "txtPathCropDescription",
       "txtPathSignificance",
       "txtSymptoms",
       "txtBiology",
       "txtDetection",
       "txtPathTreatment",
       "txtParticleMorphology",
       "txtCause",
       "txtGeographical",
       "txtPathCropAdded",
       "txtPathCropChanged",
       "txtPathCrop2Added",
       "txtPathCrop2Changed",
       "txtPathCrop3Added",
       "txtPathCrop3Changed"},
      {"txtCropCountryID", "cmbCountry2", "cmbNonGMO", "cmbImportPermitReq",
       "txtShippingRequirement", "txtChemicalTreatment", "txtImportAdded", "txtImportChanged",
       "pic:picFlag1", "list:lstImportPathogens"},
      {"txtLinkID", "cmbLink", "cmbLinkType", "txtLinkDescription", "txtLinkAdded",
       "txtLinkChanged"},
  }};
  const bool shared = tab_index == kPathogenCrop2Tab || tab_index == kPathogenCrop3Tab;
  return boxes.at(shared ? kPathogenCropTab : tab_index);
}

void EmptyBox(QWidget* window, const QString& entry) {
  const QString name = entry.section(u':', -1);
  QWidget* box = window->findChild<QWidget*>(name);
  if (!box) return;
  if (entry.startsWith(u"pic:")) {
    box->hide();
  } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
    if (entry.startsWith(u"list:")) combo->clear();
    combo->setEditText(QString());
  } else if (auto* list = qobject_cast<QListWidget*>(box)) {
    list->clear();
  } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->clear();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
    text->clear();
  }
}

}  // namespace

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
  fillers_ = std::make_unique<ListFillers>(session_, *ui_);
  ConnectButtons();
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
  for (QComboBox* box : {ui_->cmbImportPermitReq, ui_->cmbNonGMO}) {
    box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    // Nothing is chosen until the person chooses.
    box->setCurrentIndex(-1);
  }
  session_.ResetHistories();
  session_.set_click_guard(true);
  ui_->picFlag0->hide();
  ui_->SSTab1->setCurrentIndex(0);
  ui_->cmdSearchPathSynDesc->hide();
  ui_->cmdTogglePathSyn->hide();
  ui_->cmdSearchPathSynAdv->hide();
  emit Loaded();
}

void FrmMain::SetTabOperations(int tab_index, std::shared_ptr<TabOperations> operations) {
  if (tab_index >= 0 && tab_index < kTabCount) operations_[tab_index] = std::move(operations);
}

TabOperations* FrmMain::OperationsOf(int tab_index) const {
  return tab_index >= 0 && tab_index < kTabCount ? operations_[tab_index].get() : nullptr;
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
  if (tab_index < 0 || tab_index >= kTabCount) return;
  for (const QString& entry : ClearedBoxes(tab_index)) EmptyBox(this, entry);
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
  switch (tab_index) {
    case kCropTab:
      return ui_->txtCropID;
    case kCropSynonymTab:
      return ui_->txtCropSynID;
    case kCountryTab:
      return ui_->cmbCountry->lineEdit();
    case kPathogenTab:
      return ui_->txtPathogenID;
    case kPathogenSynonymTab:
      return ui_->txtPathSynID;
    case kImportTab:
      return ui_->txtCropCountryID;
    case kReferenceTab:
      return ui_->txtLinkID;
    default:
      return ui_->txtPathCropID;
  }
}

QString FrmMain::IdBoxText(int tab_index) const {
  const QLineEdit* box = IdBox(tab_index);
  return box ? box->text() : QString();
}

void FrmMain::SetIdBoxText(int tab_index, const QString& text) {
  if (tab_index == kCountryTab) {
    ui_->cmbCountry->setEditText(text);
  } else if (QLineEdit* box = IdBox(tab_index)) {
    box->setText(text);
  }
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

void FrmMain::ConnectButtons() {
  const auto connect_array = [this](const QString& prefix, void (FrmMain::*operation)(int)) {
    for (int index = 0; index < kTabCount; ++index) {
      auto* button = findChild<QPushButton*>(prefix + QString::number(index));
      if (!button) continue;
      connect(button, &QPushButton::clicked, this,
              [this, operation, index] { (this->*operation)(index); });
    }
  };
  connect_array(QStringLiteral("cmdAdd"), &FrmMain::Add);
  connect_array(QStringLiteral("cmdUpdate"), &FrmMain::Update);
  connect_array(QStringLiteral("cmdDelete"), &FrmMain::Delete);
  connect_array(QStringLiteral("cmdClear"), &FrmMain::Clear);
  connect_array(QStringLiteral("cmdPrev"), &FrmMain::PrevID);
  connect_array(QStringLiteral("cmdNext"), &FrmMain::NextID);
  connect(ui_->cmdExit, &QPushButton::clicked, this, &QWidget::close);
}

void FrmMain::ConnectMenus() {
  connect(ui_->mnuSession, &QAction::triggered, this, &FrmMain::SessionInformation);
  connect(ui_->mnuHelp, &QAction::triggered, this, &FrmMain::ShowHelpWindow);
  // The exchange and the reports come with their own windows; until then their commands
  // stay visible but cannot be chosen.
  for (QAction* command :
       {ui_->mnuImport, ui_->mnuListDeletions, ui_->mnuReportOptions, ui_->mnuRunReport}) {
    command->setEnabled(false);
  }
}

}  // namespace tolvane::shell
