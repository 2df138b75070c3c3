#pragma once

#include <QString>
#include <memory>

#include "editing/editing_tab.h"

class QLineEdit;
namespace Ui {
class tabReference;
}

namespace tolvane::editing {

// The "Reference" tab: table Link.
class ReferenceTab : public EditingTab {
  Q_OBJECT

 public:
  explicit ReferenceTab(shell::FrmMain& window);
  ~ReferenceTab() override;

  Ui::tabReference& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowReference(); }
  void Add() override { AddReference(); }
  void Update() override { UpdateReference(); }
  void Delete() override { DeleteReference(); }

  void ShowReference();
  // A choice in cmbLink.
  void ChooseReference();
  void AddReference();
  void UpdateReference();
  void DeleteReference();

 private:
  // The screen values, trimmed.
  QString LinkText();
  QString TypeText();
  QString DescriptionText();
  // A refused link: the message, and the focus to cmbLink.
  void RefuseLink(const QString& message);
  std::unique_ptr<Ui::tabReference> form_;
};

}  // namespace tolvane::editing
