/*
 * A dialog for adding, renaming and deleting users, with the names in an editable combo box and
 * the organization in a text field. Choosing a known name loads its record into selected_, which
 * Update and Delete then act on. All changes go through accounts_, which names the field to focus
 * when it refuses one. After each change the list is refilled, and the sign-in window is kept in
 * step with a user added on a first run or renamed while shown.
 */
#include "users/frm_new_user.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>

#include "ui_frmNewUser.h"
#include "users/frm_rep_user.h"

namespace tolvane::users {

// sign_in may be null; every use of it below checks first.
FrmNewUser::FrmNewUser(core::Session& session, shell::FrmUser* sign_in, QWidget* parent)
    : QDialog(parent),
      session_(session),
      sign_in_(sign_in),
      ui_(std::make_unique<Ui::FrmNewUser>()),
      accounts_(session) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // A typed name is a new name or a rename, never to be completed into another user's.
  ui_->cmbUsers->setCompleter(nullptr);
  // Both the combo and its line edit are watched, so a key release on either reaches
  // cmbUsers_KeyUp.
  ui_->cmbUsers->installEventFilter(this);
  ui_->cmbUsers->lineEdit()->installEventFilter(this);
  // The size is fixed at no less than what the layout asks for.
  setFixedSize(sizeHint().expandedTo(size()));

  // Held as a member so cmdDelete_Click asks through it. It runs FrmRepUser modally and returns
  // whether it was cancelled and which user takes over.
  ask_replacement_ = [this](const QString& user_to_delete) {
    FrmRepUser dialog(session_, user_to_delete, this);
    dialog.Load();
    dialog.exec();
    return ReplaceAnswer{dialog.cancelled(), dialog.replacing_user()};
  };

  connect(ui_->cmbUsers, &QComboBox::activated, this, &FrmNewUser::cmbUsers_Click);
  connect(ui_->cmdAdd, &QPushButton::clicked, this, &FrmNewUser::cmdAdd_Click);
  connect(ui_->cmdUpdate, &QPushButton::clicked, this, &FrmNewUser::cmdUpdate_Click);
  connect(ui_->cmdDelete, &QPushButton::clicked, this, &FrmNewUser::cmdDelete_Click);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmNewUser::cmdCancel_Click);
}

FrmNewUser::~FrmNewUser() = default;

FrmNewUser* FrmNewUser::ShowFor(core::Session& session, shell::FrmUser& sign_in, FrmNewUser* open) {
  // A second press of ADD brings the open window forward rather than opening another.
  if (open && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  // The window is parented to the sign-in window and deletes itself when closed.
  auto* window = new FrmNewUser(session, &sign_in, &sign_in);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Load();
  window->show();
  return window;
}

void FrmNewUser::Load() {
  // Set first, so showEvent does not load a second time.
  loaded_ = true;
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  RefillUserList();
}

void FrmNewUser::RefillUserList() { shell::FillUserList(session_, *ui_->cmbUsers, {}); }

void FrmNewUser::Focus(core::Field field) {
  if (field == core::Field::kUser) ui_->cmbUsers->setFocus();
  if (field == core::Field::kOrganization) ui_->txtOrganization->setFocus();
}

void FrmNewUser::cmbUsers_Click() {
  const std::optional<core::UserRecord> user =
      core::FindUser(session_.main(), ui_->cmbUsers->currentText().trimmed());
  // An unknown name clears the organization, but selected_ keeps the last known user.
  if (!user) {
    ui_->txtOrganization->clear();
    return;
  }
  ui_->txtOrganization->setText(user->organization);
  selected_ = *user;
}

// The organization is filled only when the typed text names a user with one; otherwise what was
// typed stays.
void FrmNewUser::cmbUsers_KeyUp() {
  if (const auto organization =
          shell::FindOrganization(session_, ui_->cmbUsers->currentText().trimmed())) {
    ui_->txtOrganization->setText(*organization);
  }
}

void FrmNewUser::cmdAdd_Click() {
  core::Field focus = core::Field::kNone;
  const std::optional<core::UserRecord> added =
      accounts_.Add(ui_->cmbUsers->currentText(), ui_->txtOrganization->text(), &focus);
  if (!added) {
    Focus(focus);
    return;
  }
  // On a first run nobody has signed in before: the sign-in window offers the new user.
  if (session_.user().name.trimmed().isEmpty() && sign_in_) {
    sign_in_->users_box().setEditText(added->name);
    sign_in_->organization_box().setText(
        shell::FindOrganization(session_, added->name).value_or(QString()));
  }
  selected_ = *added;
  RefillUserList();
}

void FrmNewUser::cmdUpdate_Click() {
  // Kept because selected_ is replaced before the sign-in window is compared against the old name.
  const core::UserRecord before = selected_;
  core::Field focus = core::Field::kNone;
  const std::optional<core::UserRecord> updated = accounts_.Update(
      selected_, ui_->cmbUsers->currentText(), ui_->txtOrganization->text(), &focus);
  if (!updated) {
    Focus(focus);
    return;
  }
  selected_ = *updated;
  // A sign-in window still showing this user shows him as he now stands.
  if (sign_in_ && !before.name.isEmpty() &&
      sign_in_->users_box().currentText().trimmed() == before.name) {
    sign_in_->users_box().setEditText(updated->name);
    sign_in_->organization_box().setText(updated->organization);
  }
  RefillUserList();
}

void FrmNewUser::cmdDelete_Click() {
  core::Field focus = core::Field::kNone;
  if (!accounts_.CheckDelete(selected_, ui_->cmbUsers->currentText(), ui_->txtOrganization->text(),
                             &focus)) {
    Focus(focus);
    return;
  }
  session_.prompter().SetBusy(false);
  const ReplaceAnswer answer = ask_replacement_(selected_.name);
  // A cancelled question or a failed delete leaves the selection and fields as they were.
  if (answer.cancelled) return;
  if (!accounts_.Delete(selected_, answer.replacing_user)) return;
  // The deleted user can no longer be updated or deleted.
  selected_ = {};
  ui_->cmbUsers->setCurrentIndex(-1);
  ui_->cmbUsers->setEditText({});
  ui_->txtOrganization->clear();
  RefillUserList();
}

void FrmNewUser::cmdCancel_Click() { reject(); }

void FrmNewUser::reject() {
  // The sign-in list is refilled whenever the dialog is cancelled or closed, so it shows the
  // changes made here.
  if (sign_in_) sign_in_->RefillUserList();
  QDialog::reject();
}

void FrmNewUser::showEvent(QShowEvent* event) {
  // A dialog shown without ShowFor still loads once.
  if (!loaded_) Load();
  QDialog::showEvent(event);
}

bool FrmNewUser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease &&
      (watched == ui_->cmbUsers || watched == ui_->cmbUsers->lineEdit())) {
    // The key's press has already changed the text by the time its release comes.
    const bool handled = QDialog::eventFilter(watched, event);
    cmbUsers_KeyUp();
    return handled;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tolvane::users
