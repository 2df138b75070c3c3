#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/session.h"
#include "core/user_accounts.h"
#include "shell/frm_user.h"

namespace Ui {
class FrmNewUser;
}

namespace tolvane::users {

// What the Replace or Delete User window hands back to a delete.
struct ReplaceAnswer {
  bool cancelled = true;
  QString replacing_user;  // trimmed; empty for a plain delete
};

// Asks which user replaces the one about to be deleted. The window's own asker shows
// FrmRepUser modally; tests put one in its place that drives the real window.
using ReplacementAsker = std::function<ReplaceAnswer(const QString& user_to_delete)>;

// The Manage Users window: adds a user, renames one or changes the organization, and
// deletes one, handing the user's traces to another when asked to.
class FrmNewUser : public QDialog {
  Q_OBJECT

 public:
  // `sign_in` is the sign-in window whose user box this window fills in and refills.
  FrmNewUser(core::Session& session, shell::FrmUser* sign_in, QWidget* parent = nullptr);
  ~FrmNewUser() override;

  // Opens the window over the sign-in window without waiting for it, or brings forward
  // `open`, the one an earlier call opened while it is still shown; it deletes itself when
  // closed.
  static FrmNewUser* ShowFor(core::Session& session, shell::FrmUser& sign_in, FrmNewUser* open);

  // Centres the window on the screen and fills the user list. Runs by itself when the window
  // is first shown without having been loaded.
  void Load();

  void cmbUsers_Click();
  void cmbUsers_KeyUp();
  void cmdAdd_Click();
  void cmdUpdate_Click();
  void cmdDelete_Click();
  void cmdCancel_Click();

  // The user that Update and Delete act on: the one last chosen from the list, added or
  // renamed here.
  const core::UserRecord& selected_user() const { return selected_; }
  void SetReplacementAsker(ReplacementAsker asker) { ask_replacement_ = std::move(asker); }

 protected:
  // Every way out (Cancel, Escape, the close box) refills the sign-in window's list, so
  // that it offers the users added here.
  void reject() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Focus(core::Field field);
  void RefillUserList();

  core::Session& session_;
  QPointer<shell::FrmUser> sign_in_;
  std::unique_ptr<Ui::FrmNewUser> ui_;
  core::UserAccounts accounts_;
  core::UserRecord selected_;
  ReplacementAsker ask_replacement_;
  bool loaded_ = false;
};

}  // namespace tolvane::users
