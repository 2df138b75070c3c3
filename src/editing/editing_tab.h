#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "shell/frm_main.h"
#include "store/audit_trail.h"
#include "store/record_writer.h"

class QLineEdit;
class QWidget;
namespace Ui {
class frmMain;
}
namespace tolvane::shell {
class ListFillers;
}  // namespace tolvane::shell
namespace tolvane::core {
class Session;
}  // namespace tolvane::core
namespace tolvane::store {
class Connection;
class Prompter;
}  // namespace tolvane::store

namespace tolvane::editing {

// What every editing tab stands on: the main window's controls, the session, and the few
// steps each operation starts with (a message with focus, the ID box checks).
// A tab lives as long as its window, which holds it; it has no QObject parent.
class EditingTab : public QObject, public shell::TabOperations {
  Q_OBJECT

 public:
  EditingTab(shell::FrmMain& window, int tab_index);

 protected:
  shell::FrmMain& window() { return window_; }
  int tab_index() const { return tab_index_; }
  core::Session& session();
  Ui::frmMain& ui();
  shell::ListFillers& fillers();
  store::Prompter& prompter();
  store::Connection& main();
  // The audit trail, stamped with the signed-in user.
  store::AuditTrail Audit();
  const QString& UserName();

  // Shows `text`; with a box, the focus goes there afterwards.
  void Say(const QString& text, QWidget* focus = nullptr);

  // The ID checks of a show: empty gives "Please fill out the ID field", anything but digits
  // "Please fill out the ID field with digits only". Returns the ID, or nothing after the
  // message. A number too large for an ID gives `not_found` through the failure path.
  std::optional<qint32> ShowId(QLineEdit* box, const QString& not_found);

  // The ID checks of an update: `empty` and `not_digits` are the tab's own messages.
  std::optional<qint32> UpdateId(QLineEdit* box, const QString& empty, const QString& not_digits,
                                 const QString& failure);

  // Runs a show with the click guard down, as a list's choice does.
  template <typename Show>
  void WithClickGuardDown(Show show) {
    SetClickGuard(false);
    show();
    SetClickGuard(true);
  }

  void Remember(const QString& key) { window_.RememberVisitedID(tab_index_, key); }
  void Forget(const QString& key) { window_.RemoveVisitedID(tab_index_, key); }

 private:
  void SetClickGuard(bool on);
  shell::FrmMain& window_;
  int tab_index_;
};

}  // namespace tolvane::editing
