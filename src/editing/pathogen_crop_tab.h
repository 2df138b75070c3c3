#pragma once

#include <QString>
#include <array>
#include <memory>

#include "editing/editing_tab.h"
#include "records/pathogen_crops.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class tabPathogenCrop;
class tabPathogenCrop2;
class tabPathogenCrop3;
}  // namespace Ui

namespace tolvane::editing {

// The data sheet of one pathogen on one crop, shown over three tabs: "PathogenCrop" (the
// master copy: its ID, pathogen, crop and title are what Add, Update and Delete use),
// "PathogenCrop &2.part" and "PathogenCrop &3.part". One object serves all three tab
// indexes; the operations that differ per tab take the tab index.
class PathogenCropTab : public EditingTab {
  Q_OBJECT

 public:
  explicit PathogenCropTab(shell::FrmMain& window);
  ~PathogenCropTab() override;

  // The sheet's three pages: the first with its texts and references, the second and third
  // with the rest of its long texts.
  Ui::tabPathogenCrop& form() { return *form_; }
  Ui::tabPathogenCrop2& form2() { return *form2_; }
  Ui::tabPathogenCrop3& form3() { return *form3_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowPathogenCrop(); }
  void Add() override { AddPathogenCrop(); }
  void Update() override { UpdatePathogenCrop(); }
  // The update buttons of the second and third tab check their own ID box first.
  void UpdateFrom(int tab_index) override;
  void Delete() override { DeletePathogenCrop(); }

  // Shows the sheet named by the first tab's ID box on all three tabs.
  void ShowPathogenCrop();
  // Shows the sheet named by the ID box of the second or third tab.
  void ShowPathogenCropFromPart(int tab_index);

  // The pathogen and crop selectors of one tab (kPathogenCropTab, kPathogenCrop2Tab or
  // kPathogenCrop3Tab): by ID (the search buttons) and by name (a choice in the lists).
  void ShowSheetPathogen(int tab_index);
  void ShowSheetCrop(int tab_index);
  void ChooseSheetPathogen(int tab_index);
  void ChooseSheetCrop(int tab_index);

  void AddPathogenCrop();
  void UpdatePathogenCrop();
  void UpdateFromPart(int tab_index);
  void DeletePathogenCrop();

 private:
  struct Selector {
    QComboBox* pathogen;
    QLineEdit* pathogen_id;
    QComboBox* crop;
    QLineEdit* crop_id;
  };
  Selector SelectorOf(int tab_index);
  // Gives the other two tabs the pathogen and crop chosen on one.
  void SyncPair(int tab_index);
  // The label on each tab that names the sheet's pathogen and crop, and says so when the
  // sheet is a new one.
  void ShowPairLabels();
  QLineEdit* SheetIdBoxOf(int tab_index);
  // The nine free texts on the three tabs, trimmed; the rest of the values is left empty.
  records::SheetValues ScreenValues();

  // Looks for the sheet of a pathogen and a crop and shows it when there is one.
  enum class Pair { kShown, kNone, kFailed };
  Pair ShowPairSheet(qint32 pathogen_id, qint32 crop_id);
  std::unique_ptr<Ui::tabPathogenCrop> form_;
  std::unique_ptr<Ui::tabPathogenCrop2> form2_;
  std::unique_ptr<Ui::tabPathogenCrop3> form3_;
  std::array<QLabel*, 3> pair_labels_{};
};

}  // namespace tolvane::editing
