#pragma once

#include <memory>

#include "editing/editing_tab.h"

class QLineEdit;
namespace Ui {
class tabPathogenSynonym;
}

namespace tolvane::editing {

// The " Pathogen Synonym" tab: the disease names and other names of one pathogen, each with
// a type and comments. The tab follows the pathogen: choosing one shows its first synonym
// and offers all of them in the synonym selector.
class PathogenSynonymTab : public EditingTab {
  Q_OBJECT

 public:
  explicit PathogenSynonymTab(shell::FrmMain& window);
  ~PathogenSynonymTab() override;

  Ui::tabPathogenSynonym& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowPathogenSynonym(); }
  void Add() override { AddPathogenSynonym(); }
  void Update() override { UpdatePathogenSynonym(); }
  void Delete() override { DeletePathogenSynonym(); }

  void ShowPathogenSynonym();
  void ChoosePathogenSynonym();
  void ShowSynonymPathogen();
  void ChooseSynonymPathogen();
  void FindSynonymPathogen();
  void AddPathogenSynonym();
  void UpdatePathogenSynonym();
  void DeletePathogenSynonym();

 private:
  // Shows the Pathogen tab's pathogen again, when it shows one, so its synonyms are current.
  void RefreshPathogenTab();
  // The type checks that the add and the update share; false after a message.
  bool CheckType(const QString& type);
  std::unique_ptr<Ui::tabPathogenSynonym> form_;
};

}  // namespace tolvane::editing
