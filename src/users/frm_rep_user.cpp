/*
 * Runs the replace-user step of a delete as a modal, fixed-size window. The constructor wires Yes
 * and No to their handlers, and Load places the window and fills the list. The two handlers set
 * replacing_user_ and cancelled_ before closing the window, and the caller reads those afterwards.
 * Yes closes the window only when the typed name is empty or names a stored user other than the
 * one to delete; in every other case it warns and leaves the window open with both results
 * untouched.
 */
#include "users/frm_rep_user.h"

#include <QScreen>

#include "core/user_accounts.h"
#include "shell/frm_user.h"
#include "store/error_reports.h"
#include "ui_frmRepUser.h"

namespace tolvane::users {
namespace {

const QString kSameUsers = QStringLiteral("The two users can't be the same");

}  // namespace

FrmRepUser::FrmRepUser(core::Session& session, QString user_to_delete, QWidget* parent)
    : QDialog(parent),
      session_(session),
      user_to_delete_(std::move(user_to_delete)),
      ui_(std::make_unique<Ui::FrmRepUser>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  // Without a completer the combo box does not fill in a matching name during typing, so
  // currentText is exactly what was typed.
  ui_->cmbUsers->setCompleter(nullptr);
  setFixedSize(sizeHint().expandedTo(size()));
  connect(ui_->cmdYes, &QPushButton::clicked, this, &FrmRepUser::cmdYes_Click);
  connect(ui_->cmdNo, &QPushButton::clicked, this, &FrmRepUser::cmdNo_Click);
}

FrmRepUser::~FrmRepUser() = default;

void FrmRepUser::Load() {
  // Reached from the Manage Users window, so centred over it rather than the main window.
  const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area =
      over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - rect().center());
  ui_->txtUserToDelete->setText(user_to_delete_);
  shell::FillUserList(session_, *ui_->cmbUsers, user_to_delete_.trimmed());
}

void FrmRepUser::cmdYes_Click() {
  const QString typed = ui_->cmbUsers->currentText();
  // An exact textual match is refused before any store read; trimmed or differently cased copies
  // reach the lookup below.
  if (typed == ui_->txtUserToDelete->text()) {
    session_.prompter().Notify(store::Prompter::Kind::kWarning, kSameUsers);
    return;
  }
  const QString name = typed.trimmed();
  // An empty or all-blank entry skips the lookup and closes as a plain delete with no replacement.
  if (!name.isEmpty()) {
    bool failed = false;
    const std::optional<core::UserRecord> user = core::FindUser(session_.main(), name, &failed);
    if (failed) {
      store::ReportMainErrors(session_.prompter(), session_.main());
      return;
    }
    if (!user) {
      session_.prompter().Notify(
          store::Prompter::Kind::kWarning,
          QStringLiteral("User '") + name + QStringLiteral("' does not exist, please select"));
      ui_->cmbUsers->setFocus();
      return;
    }
    // Blanks or letter case must not let the user to delete inherit his own traces.
    if (user->name == user_to_delete_.trimmed()) {
      session_.prompter().Notify(store::Prompter::Kind::kWarning, kSameUsers);
      return;
    }
  }
  replacing_user_ = name;
  cancelled_ = false;
  accept();
}

void FrmRepUser::cmdNo_Click() {
  // Resets both results, so a window closed with No hands back no name even if it was used before.
  replacing_user_.clear();
  cancelled_ = true;
  reject();
}

}  // namespace tolvane::users
