#pragma once

#include <QString>
#include <memory>

#include "editing/editing_tab.h"

class QLineEdit;
namespace Ui {
class tabCropSynonym;
}
namespace tolvane::records {
struct SynonymFields;
}

namespace tolvane::editing {

// The "Crop Synonym" tab: the other names of a crop, reached from a synonym's ID or from a
// crop, whose synonyms then fill the synonym list to pick from.
class CropSynonymTab : public EditingTab {
  Q_OBJECT

 public:
  explicit CropSynonymTab(shell::FrmMain& window);
  ~CropSynonymTab() override;

  Ui::tabCropSynonym& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowCropSynonym(); }
  void Add() override { AddCropSynonym(); }
  void Update() override { UpdateCropSynonym(); }
  void Delete() override { DeleteCropSynonym(); }

  // Shows the synonym whose ID is in txtCropSynID, with its crop and that crop's synonyms
  // (the list is left alone while a choice in it runs the show).
  void ShowCropSynonym();
  // Shows the crop whose ID is in txtCropID2 and its first synonym.
  void ShowCropByID();
  // A crop chosen in cmbCrop2.
  void ChooseCrop();
  // Finds a crop by the text of cmbCrop2: its name, a synonym, or part of either.
  void SearchCrop();
  // A synonym chosen in cmbCropSynonym.
  void ChooseCropSynonym();

  void AddCropSynonym();
  void UpdateCropSynonym();
  void DeleteCropSynonym();

 private:
  // The checks Add and Update share: crop name, synonym and type, in that order.
  bool CheckFields();
  // What the boxes hold of the synonym, as typed.
  records::SynonymFields Fields();
  // Empties the synonym boxes when the crop shown has no synonym.
  void EmptySynonymBoxes();
  std::unique_ptr<Ui::tabCropSynonym> form_;
};

}  // namespace tolvane::editing
