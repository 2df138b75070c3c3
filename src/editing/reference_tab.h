#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "editing/editing_tab.h"

class QLineEdit;
namespace Ui {
class tabReference;
}

namespace tolvane::editing {

// Asks the person for a file, in a dialog that opens on `folder`. Empty text: none chosen.
using FilePicker = std::function<QString(QWidget* parent, const QString& folder)>;

// The "Reference" tab: table Link. A file for a reference is brought in with "Browse…" or by
// dropping it onto the tab.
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

  // "Browse…": the file chosen becomes the link, as TakeFile does.
  void BrowseForFile();
  // Copies a file into the data folder (asking first when a file of that name is there) and
  // puts its path relative to that folder into cmbLink. A file inside the data folder is
  // named where it is.
  void TakeFile(const QString& path);
  // How the person is asked for a file; a file dialog by default.
  void SetFilePicker(FilePicker picker) { pick_file_ = std::move(picker); }

 protected:
  // Files dropped onto the tab.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The screen values, trimmed.
  QString LinkText();
  QString TypeText();
  QString DescriptionText();
  // A refused link: the message, and the focus to cmbLink.
  void RefuseLink(const QString& message);
  std::unique_ptr<Ui::tabReference> form_;
  FilePicker pick_file_;
};

}  // namespace tolvane::editing
