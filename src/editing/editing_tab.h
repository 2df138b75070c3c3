#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/frm_main.h"
#include "store/audit_trail.h"
#include "store/record_writer.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSplitter;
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

class RecordBrowser;

// What every editing tab stands on: its page of the main window, the session, and the few
// steps each operation starts with (a message with focus, the ID box checks). Each tab owns
// the form it sets up on its page.
// A tab lives as long as its window, which holds it; it has no QObject parent.
//
// The frame also keeps typed work from being lost: it remembers what the record's boxes
// showed after each show, add, update and clear, marks the tab (" *" after its caption)
// while they hold something else, and asks once before anything replaces them. A cleared
// tab counts as showing a new, empty record: what is typed into it is guarded the same way,
// and a save adds it.
//
// It also keeps the record it shows by GUID, since an import may give its ID to another
// record: Update and Delete act on that record, and ask first when it was changed elsewhere
// since it was shown; an announced change shows it again, or clears the tab when it is gone.
class EditingTab : public QObject, public shell::TabOperations {
  Q_OBJECT

 public:
  EditingTab(shell::FrmMain& window, int tab_index);
  ~EditingTab() override;

  bool MayReplaceShown() override { return MayReplaceShownFor(nullptr); }
  void Cleared() override;
  bool MayWriteShown(Write write) override;
  // When a record was changed, as the question about it says: "10:42", or with its date.
  QString ChangeMoment(qint32 date, qint32 time);
  void Written() override;
  void Announced(const QList<core::Announcement>& changes) override;

  // Whether the record's boxes hold changes that are not saved.
  bool Unsaved() const { return UnsavedExcept(nullptr); }

  // Puts the list of this tab's records beside its form.
  void InstallBrowser();
  RecordBrowser* browser() const { return browser_; }
  // Shows the record of a key (an ID, or a country's name) as a search by ID does.
  void ShowKey(const QString& key);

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

  // A form set up on the page of a tab index (this tab's own by default), in a pane of its
  // own so that a list of records can stand beside it.
  template <typename Form>
  std::unique_ptr<Form> MakeForm(int tab_index = -1) {
    auto form = std::make_unique<Form>();
    QWidget* pane = FormPane(tab_index < 0 ? tab_index_ : tab_index);
    form->setupUi(pane);
    KeepTabOrderToForm(pane);
    return form;
  }

  // Enter in a search box (a line edit or an editable combo box) runs its search button.
  static void SearchOnEnter(std::initializer_list<std::pair<QWidget*, QAbstractButton*>> pairs);

  // The pane that holds the form of a tab index, beside its list of records.
  QWidget* FormPaneOf(int tab_index) const;

  // The boxes that hold the shown record's values (not its ID or stamps): what typing
  // in them changes is what an Update would save.
  void TrackBoxes(std::initializer_list<QWidget*> boxes);
  // The boxes that choose which record is shown (a parent's name or ID, a half of a pair):
  // typing in them asks for another record, so it is no change of the shown one, and a save
  // asked for by such a request stores the record with what they showed.
  void TrackSelectors(std::initializer_list<QWidget*> boxes);
  // The tab indexes whose captions carry the unsaved mark (this tab's own by default).
  void SetMarkedTabs(std::initializer_list<int> tab_indexes);
  // What the boxes show now is the shown record as stored (a show, add, update or clear).
  void MarkShown();
  // The boxes now hold a record that is not stored yet (for the record the selectors show):
  // any text in them is unsaved.
  void MarkNewRecord();
  // Asks before the shown record gives way, when it holds typed changes. `request`, when
  // given, is the box whose text asks for the next record (a search's text, a choice in a
  // name list): it is not counted as a change, and a save stores what it showed. The save
  // is the tab's Update, or its Add when no record is stored yet; the way on is open only
  // when the record is stored afterwards.
  bool MayReplaceShownFor(QWidget* request);
  // A handler that runs `operation` once the shown record may give way.
  template <typename Operation>
  auto Guarded(QWidget* request, Operation operation) {
    return [this, request, operation] {
      if (MayReplaceShownFor(request)) operation();
    };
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

  // Every successful show and add ends here, so what the boxes show is the stored record.
  void Remember(const QString& key);
  // How the record shown is named in a note: its name as shown (a country's is its key).
  virtual QString ShownName() const;
  void Forget(const QString& key) { window_.RemoveVisitedID(tab_index_, key); }

 private:
  void SetClickGuard(bool on);
  QWidget* FormPane(int tab_index);
  // Tab walks the boxes of the form: the search buttons (Enter in their box runs them),
  // read-only boxes and read-only lists are left out; a click still reaches them.
  static void KeepTabOrderToForm(QWidget* pane);
  bool UnsavedExcept(const QWidget* except) const;
  void ShowMark();
  // Puts back what the request and the selectors showed; returns what they held instead.
  std::vector<std::pair<QWidget*, QString>> PutBackShown(QWidget* request);
  // Reads which stored row the key box now names, as the boxes show it.
  void KeepShownRow(const QString& key);
  // Puts a stored row's key in the key box and shows the row.
  void ShowStored(const store::RowVersion& row);
  // A record's key as its key box shows it.
  static QString KeyText(const QVariant& key);
  // "crop 'Maize'", or "crop" when the record has no name to show.
  QString ShownRecordText() const;

  shell::FrmMain& window_;
  int tab_index_;
  std::vector<QSplitter*> panes_;     // by tab index, where this tab set up a form
  RecordBrowser* browser_ = nullptr;  // owned by its page
  std::vector<QWidget*> tracked_;
  QStringList shown_;  // what each tracked box showed
  std::vector<QWidget*> selectors_;
  QStringList selected_;  // what each selector showed
  std::vector<int> marked_tabs_;
  std::vector<QString> captions_;  // the captions of the marked tabs without the mark
  const store::Table* table_;      // of the records the tab shows
  QString noun_;
  // The stored row the boxes show, as it was when shown; none for a new or empty record.
  std::optional<store::RowVersion> shown_row_;
  QString shown_name_;
  bool shown_gone_ = false;  // deleted elsewhere while the boxes held typed changes
  // The row an Update or Delete under way must still find as it was.
  std::optional<store::RowVersion> writing_;
};

}  // namespace tolvane::editing
