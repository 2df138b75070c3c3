#pragma once

#include <QString>
#include <memory>

#include "editing/editing_tab.h"

class QComboBox;
class QLineEdit;
namespace Ui {
class tabPathogen;
}

namespace tolvane::records {
struct PathogenUsage;
}  // namespace tolvane::records

namespace tolvane::editing {

// Shows `text` in a combo box, selecting the item that matches it exactly, if any.
void ShowComboText(QComboBox* box, const QString& text);

// The "Pathogen" tab: a pathogen or pest with its type and comments, and, read only, its
// synonyms and attached references.
class PathogenTab : public EditingTab {
  Q_OBJECT

 public:
  explicit PathogenTab(shell::FrmMain& window);
  ~PathogenTab() override;

  Ui::tabPathogen& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowPathogen(); }
  void Add() override { AddPathogen(); }
  void Update() override { UpdatePathogen(); }
  void Delete() override { DeletePathogen(); }

  void ShowPathogen();
  void ChoosePathogenName();
  void FindPathogen();
  void AddPathogen();
  void UpdatePathogen();
  void DeletePathogen();
  // Shows why a pathogen may not be deleted: one message per kind of use found, then, when
  // the check could not finish, its store errors and its own failure message.
  void CheckIfPathogenUsed(const records::PathogenUsage& uses, const QString& name);
  void ShowPathogenImportUse();

 private:
  // The name and type checks that the add and the update share; false after a message.
  bool CheckNameAndType(const QString& name, const QString& type);
  // Fills both read-only lists of the shown pathogen; false when a statement failed.
  bool FillSynonymsAndReferences(qint32 pathogen_id);
  std::unique_ptr<Ui::tabPathogen> form_;
};

}  // namespace tolvane::editing
