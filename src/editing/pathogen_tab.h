#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "editing/editing_tab.h"

class QComboBox;

namespace tolvane::store {
class Connection;
}

class QLineEdit;
namespace Ui {
class tabPathogen;
}

namespace tolvane::editing {

// The PathogenID of the pathogen whose name equals `name` (letter case aside), as text.
// Nothing when there is none, or when the statement failed (the connection then holds the
// errors).
std::optional<QString> PathogenIdForName(store::Connection& main, const QString& name);

// Finds a pathogen by a name or a synonym: the exact pathogen name, the exact synonym, then a
// pathogen name containing the text, then a synonym containing it. The user's %, _ and
// backslash match themselves. Returns the PathogenID (as text, empty when the row holds
// none) of the first row found; nothing when no search finds one or a statement fails.
std::optional<QString> SearchPathogenOrSynonym(store::Connection& main, const QString& name);

// Why a pathogen cannot be deleted: one message per kind of record still using it (its
// synonyms, its references, its pathogen-crop sheets, the import requirements naming it),
// each naming the first such record. `ok` is false when a statement failed; the messages
// found before the failure are kept.
struct PathogenUses {
  QStringList messages;
  bool ok = true;
};
PathogenUses FindPathogenUses(store::Connection& main, qint64 pathogen_id, const QString& name);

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
  // Shows one message per kind of use; true when the pathogen may not be deleted (also
  // when the check itself failed).
  bool CheckIfPathogenUsed(qint64 pathogen_id, const QString& name);
  void ShowPathogenImportUse();

 private:
  // The name and type checks that the add and the update share; false after a message.
  bool CheckNameAndType(const QString& name, const QString& type);
  // Fills both read-only lists of the shown pathogen; false when a statement failed.
  bool FillSynonymsAndReferences(qint64 pathogen_id);
  std::unique_ptr<Ui::tabPathogen> form_;
};

}  // namespace tolvane::editing
