#pragma once

namespace Ui {
class tabCrop;
class tabCropSynonym;
class tabCountry;
class tabPathogen;
class tabPathogenSynonym;
class tabPathogenCrop;
class tabPathogenCrop2;
class tabPathogenCrop3;
class tabImportReq;
class tabReference;
}  // namespace Ui
namespace tolvane::shell {
class FrmMain;
}

namespace tolvane::editing {

// Every tab's form, for the pieces that act across tabs: the attachment buttons and the link
// viewers. The tabs own the forms; this only points at them.
struct TabForms {
  Ui::tabCrop& crop;
  Ui::tabCropSynonym& crop_synonym;
  Ui::tabCountry& country;
  Ui::tabPathogen& pathogen;
  Ui::tabPathogenSynonym& pathogen_synonym;
  Ui::tabPathogenCrop& sheet;
  Ui::tabPathogenCrop2& sheet2;
  Ui::tabPathogenCrop3& sheet3;
  Ui::tabImportReq& import;
  Ui::tabReference& reference;
};

// Gives the main window the operations of every editing tab.
void InstallEditingTabs(shell::FrmMain& window);

}  // namespace tolvane::editing
