#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

#include "core/announcements.h"
#include "core/visited_history.h"

class QLineEdit;
class QPushButton;
namespace Ui {
class frmMain;
}

namespace tolvane::core {
class Session;
}  // namespace tolvane::core

namespace tolvane::shell {

class ListFillers;

// The index of each editing tab in the button arrays (cmdAdd0 to cmdAdd9 and the rest).
// It is not the tab's position in the window: "Import Req" comes first there.
enum TabIndex : int {
  kCropTab = 0,
  kCropSynonymTab = 1,
  kCountryTab = 2,
  kPathogenTab = 3,
  kPathogenCrop2Tab = 4,
  kPathogenCrop3Tab = 5,
  kPathogenSynonymTab = 6,
  kPathogenCropTab = 7,
  kImportTab = 8,
  kReferenceTab = 9,
};
inline constexpr int kTabCount = 10;

// The record kind, and so the visited-ID history, behind a tab index.
core::RecordKind KindOfTab(int tab_index);

// What one editing tab does with its record. The buttons of a tab index call these; a tab
// that lacks an operation leaves it empty. Show reads the tab's ID box.
class TabOperations {
 public:
  virtual ~TabOperations() = default;
  virtual void Show() {}
  virtual void Add() {}
  virtual void Update() {}
  virtual void Delete() {}
  // Update from one of the tab indexes that share these operations; a tab that edits its
  // record from several tabs tells them apart here.
  virtual void UpdateFrom(int tab_index) {
    Q_UNUSED(tab_index);
    Update();
  }
  // Clear: empties the tab's boxes. The three PathogenCrop indexes clear together.
  virtual void Clear() {}
  // The box that names the tab's record: its ID box, or the country name's.
  virtual QLineEdit* KeyBox() { return nullptr; }
  // Whether what the tab shows may give way to something else. A tab whose shown record
  // holds typed changes asks first whether to save them, let them go, or stay; false when
  // the person stays (or the save did not succeed).
  virtual bool MayReplaceShown() { return true; }
  // After Clear: the empty boxes are what the tab shows.
  virtual void Cleared() {}
  // Before an Update or Delete: whether it may go on, on the record the tab shows. A tab
  // that knows that record checks it is still stored as shown, and asks when it is not.
  enum class Write { kUpdate, kDelete };
  virtual bool MayWriteShown(Write write) {
    Q_UNUSED(write);
    return true;
  }
  // After an add, update or delete of the tab: lists of its records are out of date.
  virtual void Written() {}
  // After a commit elsewhere (an import) said what it changed, once the lookup lists hold
  // what the store now holds.
  virtual void Announced(const QList<core::Announcement>& changes) { Q_UNUSED(changes); }
};

// The six buttons every tab index has, in the order Add, Update, Delete, Clear, Prev ID,
// Next ID.
struct FrameButtons {
  QPushButton* add;
  QPushButton* update;
  QPushButton* remove;
  QPushButton* clear;
  QPushButton* prev;
  QPushButton* next;
};

// The main window: the tab widget whose ten pages the editing tabs fill with their own
// forms, the menus, the lookup lists, and the frame every tab shares (dispatch of the six
// buttons, Clear, Prev ID / Next ID over the visited-ID histories).
class FrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmMain(core::Session& session, QWidget* parent = nullptr);
  ~FrmMain() override;

  // The load: caption, every lookup list, the Yes/No lists, fresh histories, the first tab.
  void Load();

  core::Session& session() { return session_; }
  Ui::frmMain& ui() { return *ui_; }
  ListFillers& fillers() { return *fillers_; }

  // Hands a tab's operations to the frame; the three PathogenCrop indexes may share one.
  void SetTabOperations(int tab_index, std::shared_ptr<TabOperations> operations);

  // The page of the tab widget that shows a tab index; the tab sets its own form up on it.
  QWidget* Page(int tab_index) const;
  // Brings the page of a tab index to the front.
  void ShowTab(int tab_index);
  // The caption of the tab that shows a tab index.
  QString TabCaption(int tab_index) const;
  void SetTabCaption(int tab_index, const QString& caption);
  // Makes a tab index's six buttons run the frame's operations for that index.
  void ConnectFrame(int tab_index, const FrameButtons& buttons);

  // The operations installed for a tab index, so one tab can show a record on another.
  TabOperations* OperationsOf(int tab_index) const;

  // The six buttons of a tab index.
  void Add(int tab_index);
  void Update(int tab_index);
  void Delete(int tab_index);
  void Clear(int tab_index);
  void PrevID(int tab_index);
  void NextID(int tab_index);

  // Records a key just shown or added on a tab, and takes a deleted one out again.
  void RememberVisitedID(int tab_index, const QString& key);
  void RemoveVisitedID(int tab_index, const QString& key);

  // The text of the box that names a tab's record: its ID box, or the country name.
  QString IdBoxText(int tab_index) const;
  void SetIdBoxText(int tab_index, const QString& text);

  // Menu "Session".
  void SessionInformation();
  // The status bar: who is signed in and which store the session works on (the embedded
  // file, or the data source), so neither has to be looked up.
  void ShowSessionInStatusBar();
  // A note in the status bar about what a change made elsewhere did to a tab; the notes of
  // one announcement stand side by side until the next import.
  void AddStatusNote(const QString& note);
  QString StatusNote() const;
  // Menu "Help".
  void ShowHelpWindow();
  // F1: the help, at the part that describes the tab in front.
  void ShowHelpForTab();
  // The tab index of the tab in front (-1 when none).
  int CurrentTabIndex() const;

 signals:
  // The person confirmed the exit and the settings are written.
  void Ended();
  // The load's own steps are done; what other layers add to the load runs on this.
  void Loaded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectMenus();
  QLineEdit* IdBox(int tab_index) const;
  // Brings the lists and the tabs up to what a commit elsewhere changed.
  void Announced(const QList<core::Announcement>& changes);

  core::Session& session_;
  std::unique_ptr<Ui::frmMain> ui_;
  std::unique_ptr<ListFillers> fillers_;
  std::array<std::shared_ptr<TabOperations>, kTabCount> operations_;
  QStringList status_notes_;
};

}  // namespace tolvane::shell
