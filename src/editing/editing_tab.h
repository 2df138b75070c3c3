#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <memory>
#include <optional>

#include "shell/frm_main.h"
#include "store/audit_trail.h"
#include "store/record_writer.h"

class QComboBox;
class QLineEdit;
class QWidget;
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

// What every editing tab stands on: its page of the main window, the session, and the few
// steps each operation starts with (a message with focus, the ID box checks). Each tab owns
// the form it sets up on its page.
// A tab lives as long as its window, which holds it; it has no QObject parent.
class EditingTab : public QObject, public shell::TabOperations {
  Q_OBJECT

 public:
  EditingTab(shell::FrmMain& window, int tab_index);

 protected:
  shell::FrmMain& window() { return window_; }
  int tab_index() const { return tab_index_; }
  core::Session& session();
  shell::ListFillers& fillers();
  store::Prompter& prompter();
  store::Connection& main();
  // The audit trail, stamped with the signed-in user.
  store::AuditTrail Audit();
  const QString& UserName();

  // A form set up on the page of a tab index (this tab's own by default).
  template <typename Form>
  std::unique_ptr<Form> MakeForm(int tab_index = -1) {
    auto form = std::make_unique<Form>();
    form->setupUi(window_.Page(tab_index < 0 ? tab_index_ : tab_index));
    return form;
  }

  // What Clear does to a tab's boxes: text boxes, name boxes and lists are emptied; the
  // combo boxes of EmptyLists lose their items as well as their text.
  static void EmptyBoxes(std::initializer_list<QWidget*> boxes);
  static void EmptyLists(std::initializer_list<QComboBox*> boxes);

  // Shows `text`; with a box, the focus goes there afterwards. Say tells of work done, Warn
  // of a refusal (bad or missing input, a record in use), Fail of a failure.
  void Say(const QString& text, QWidget* focus = nullptr);
  void Warn(const QString& text, QWidget* focus = nullptr);
  void Fail(const QString& text);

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
