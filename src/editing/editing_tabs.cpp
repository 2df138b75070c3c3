#include "editing/editing_tabs.h"

#include <memory>

#include "editing/attachments.h"
#include "editing/country_tab.h"
#include "editing/crop_synonym_tab.h"
#include "editing/crop_tab.h"
#include "editing/import_requirement_tab.h"
#include "editing/pathogen_crop_tab.h"
#include "editing/pathogen_synonym_tab.h"
#include "editing/pathogen_tab.h"
#include "editing/reference_tab.h"

namespace tolvane::editing {

void InstallEditingTabs(shell::FrmMain& window) {
  window.SetTabOperations(shell::kCropTab, std::make_shared<CropTab>(window));
  window.SetTabOperations(shell::kCropSynonymTab, std::make_shared<CropSynonymTab>(window));
  window.SetTabOperations(shell::kCountryTab, std::make_shared<CountryTab>(window));
  window.SetTabOperations(shell::kPathogenTab, std::make_shared<PathogenTab>(window));
  window.SetTabOperations(shell::kPathogenSynonymTab, std::make_shared<PathogenSynonymTab>(window));
  // One sheet over three tabs: the three indexes share one set of operations.
  auto sheet = std::make_shared<PathogenCropTab>(window);
  for (int index : {shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab, shell::kPathogenCropTab}) {
    window.SetTabOperations(index, sheet);
  }
  window.SetTabOperations(shell::kImportTab, std::make_shared<ImportRequirementTab>(window));
  window.SetTabOperations(shell::kReferenceTab, std::make_shared<ReferenceTab>(window));
  InstallAttachments(window);
}

}  // namespace tolvane::editing
