#pragma once

#include <QObject>
#include <QString>

#include "editing/editing_tabs.h"
#include "editing/frm_select.h"

class QWidget;

namespace tolvane::shell {
class FrmMain;
}  // namespace tolvane::shell
namespace tolvane::core {
class Session;
}  // namespace tolvane::core
namespace tolvane::store {
class AuditTrail;
class Connection;
class Prompter;
}  // namespace tolvane::store

namespace tolvane::editing {

// The small buttons beside the attached lists of four tabs: references attached to a crop,
// a pathogen or a pathogen-crop sheet, and the pathogens of an import requirement. Each
// button passes its index; the index alone picks the operation. Attaching and detaching
// write the attachment row and stamp the parent record as changed, together or not at all;
// they never touch the reference or pathogen itself.
class Attachments : public QObject {
  Q_OBJECT

 public:
  // Connects picAdd0-3, picRemove0-3 and picEdit0-5; the window owns the result.
  Attachments(shell::FrmMain& window, const TabForms& forms);

  // picAdd 0 (crop), 1 (pathogen), 2 (pathogen-crop sheet).
  void AttachReference(int index);
  // picAdd 3.
  void AttachImportPathogen();
  // picRemove 0, 1, 2.
  void DetachReference(int index);
  // picRemove 3.
  void DetachImportPathogen();
  // picEdit 1 (crop), 2 (pathogen), 4 (pathogen-crop sheet): the reference on its own tab.
  void EditListedReference(int index);
  // picEdit 5: the pathogen on its own tab.
  void EditImportPathogen();
  // picEdit 0 (crop) and 3 (pathogen): the synonym on its own tab.
  void EditListedSynonym(int index);

  // How the person is asked to choose an entry; the selection window by default.
  void SetChooser(SelectionChooser chooser) { choose_ = std::move(chooser); }

 private:
  core::Session& session();
  store::Prompter& prompter();
  store::Connection& main();
  // Work done, and a refusal.
  void Say(const QString& text, QWidget* focus = nullptr);
  void Warn(const QString& text, QWidget* focus = nullptr);
  // The audit trail, stamped with the signed-in user.
  store::AuditTrail Audit();
  // Shows the record whose ID was just put into a tab's ID box.
  void ShowOn(int tab_index, const QString& id);
  // Puts the entries of a record's attached references or pathogens into its list; says
  // what went wrong when the store cannot be read.
  void RefillReferences(int index, qint64 parent_id);
  void RefillImportPathogens(qint64 import_id);

  shell::FrmMain& window_;
  TabForms forms_;
  SelectionChooser choose_;
};

// Gives the main window its attachment buttons and its link viewers.
void InstallAttachments(shell::FrmMain& window, const TabForms& forms);

}  // namespace tolvane::editing
