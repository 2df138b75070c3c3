#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "core/session.h"

namespace Ui {
class FrmRepUser;
}

namespace tolvane::users {

// Asked during a delete: which user, if any, takes over the traces of the user to delete.
// Hands back the replacing user's name (empty for a plain delete) and whether the delete was
// called off.
class FrmRepUser : public QDialog {
  Q_OBJECT

 public:
  FrmRepUser(core::Session& session, QString user_to_delete, QWidget* parent = nullptr);
  ~FrmRepUser() override;

  // Centres the window over its parent, shows the user to delete and fills the list with
  // every other user.
  void Load();

  void cmdYes_Click();
  void cmdNo_Click();

  // The trimmed name of the user chosen to replace, or empty text for none.
  const QString& replacing_user() const { return replacing_user_; }
  // True unless Yes closed the window: No, Escape and the close box all call the delete off.
  bool cancelled() const { return cancelled_; }

 private:
  core::Session& session_;
  QString user_to_delete_;
  std::unique_ptr<Ui::FrmRepUser> ui_;
  QString replacing_user_;
  bool cancelled_ = true;
};

}  // namespace tolvane::users
