/*
 * Builds one operations object per editing tab and registers each with the main window under every
 * tab index it serves. It then gathers all the tabs' forms for the attachment wiring, shares the
 * name lists across tabs, and finally puts a record browser beside each tab's form. Browsers come
 * last, once every tab is registered and the attachments and shared name lists are in place.
 */
#include "editing/editing_tabs.h"

#include <initializer_list>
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
#include "shell/list_fillers.h"

namespace tolvane::editing {

void InstallEditingTabs(shell::FrmMain& window) {
  // The tabs are made as shared pointers because the window holds the tabs, so they outlive these
  // locals.
  auto crop = std::make_shared<CropTab>(window);
  auto crop_synonym = std::make_shared<CropSynonymTab>(window);
  auto country = std::make_shared<CountryTab>(window);
  auto pathogen = std::make_shared<PathogenTab>(window);
  auto pathogen_synonym = std::make_shared<PathogenSynonymTab>(window);
  // The pathogen-crop sheet is one object that serves three pages and owns three forms.
  auto sheet = std::make_shared<PathogenCropTab>(window);
  auto import = std::make_shared<ImportRequirementTab>(window);
  auto reference = std::make_shared<ReferenceTab>(window);
  window.SetTabOperations(shell::kCropTab, crop);
  window.SetTabOperations(shell::kCropSynonymTab, crop_synonym);
  window.SetTabOperations(shell::kCountryTab, country);
  window.SetTabOperations(shell::kPathogenTab, pathogen);
  window.SetTabOperations(shell::kPathogenSynonymTab, pathogen_synonym);
  // One sheet over three tabs: the three indexes share one set of operations.
  for (int index : {shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab, shell::kPathogenCropTab}) {
    window.SetTabOperations(index, sheet);
  }
  window.SetTabOperations(shell::kImportTab, import);
  window.SetTabOperations(shell::kReferenceTab, reference);
  // TabForms holds only references, so it relies on the forms living inside tabs that the window
  // keeps.
  const TabForms forms{crop->form(),     crop_synonym->form(),     country->form(),
                       pathogen->form(), pathogen_synonym->form(), sheet->form(),
                       sheet->form2(),   sheet->form3(),           import->form(),
                       reference->form()};
  InstallAttachments(window, forms);
  window.fillers().ShareNameLists();
  // Each tab object appears once, so the three-page sheet gets a single InstallBrowser call.
  for (EditingTab* tab : std::initializer_list<EditingTab*>{
           crop.get(), crop_synonym.get(), country.get(), pathogen.get(), pathogen_synonym.get(),
           sheet.get(), import.get(), reference.get()}) {
    tab->InstallBrowser();
  }
}

}  // namespace tolvane::editing
