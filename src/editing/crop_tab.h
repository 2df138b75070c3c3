#pragma once

#include <QString>
#include <memory>

#include "editing/editing_tab.h"

class QLineEdit;
namespace Ui {
class tabCrop;
}
namespace tolvane::records {
struct CropUsage;
}

namespace tolvane::editing {

// The "Crop" tab: one crop with its synonyms and attached references, found by ID, by a
// choice in the name list, or by a free search over names and synonyms.
class CropTab : public EditingTab {
  Q_OBJECT

 public:
  explicit CropTab(shell::FrmMain& window);
  ~CropTab() override;

  Ui::tabCrop& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowCrop(); }
  void Add() override { AddCrop(); }
  void Update() override { UpdateCrop(); }
  void Delete() override { DeleteCrop(); }

  // Shows the crop whose ID the ID box holds.
  void ShowCrop();
  // A name chosen in the name list: shows that crop.
  void ChooseCropName();
  // The free search: exact name, exact synonym, part of a name, part of a synonym.
  void SearchCrop();
  void AddCrop();
  void UpdateCrop();
  void DeleteCrop();

  // Shows one message for each kind of record found to refer to the crop, then, when the
  // check itself failed, the store errors and that the delete is aborted.
  void CheckIfCropUsed(const records::CropUsage& usage, const QString& crop_name);

 private:
  std::unique_ptr<Ui::tabCrop> form_;
};

}  // namespace tolvane::editing
