#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "core/session.h"

class QComboBox;
class QLineEdit;

namespace Ui {
class FrmUser;
}

namespace tolvane::shell {

// Fills a window's user box with every user name in name order, leaving out `exclusion`
// (empty for none); the text in the box stays as it was. A store failure is reported and
// the box keeps the names added so far.
void FillUserList(core::Session& session, QComboBox& users, const QString& exclusion);

// The organization of the user stored under `name`, compared as the store compares names;
// nothing when there is no such user or the store cannot be read (a lookup while typing
// stays quiet).
std::optional<QString> FindOrganization(core::Session& session, const QString& name);

// The first window: runs the start-up sequence, then lets a person pick or type a user name
// and signs that user in.
class FrmUser : public QDialog {
  Q_OBJECT

 public:
  explicit FrmUser(core::Session& session, QWidget* parent = nullptr);
  ~FrmUser() override;

  // Centres the window, starts the session (settings, folders, both stores), puts the last
  // user and organization into the boxes and fills the user list.
  void Load();

  void cmbUsers_Click();
  void cmbUsers_KeyUp();
  void cmdAdd_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

  // The user box and organization box, which the Manage Users window writes into.
  QComboBox& users_box();
  QLineEdit& organization_box();
  void RefillUserList();

 signals:
  // The ADD button: the Manage Users window is to be shown, without waiting for it.
  void AddUserRequested();
  // A known user is now the session's signed-in user; the main window is to open.
  void SignedIn();
  // Cancel: the settings are written and the program is to end.
  void Ended();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  core::Session& session_;
  std::unique_ptr<Ui::FrmUser> ui_;
};

}  // namespace tolvane::shell
