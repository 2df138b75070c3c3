#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "editing/editing_tab.h"

namespace tolvane::store {
class Connection;
}

class QLineEdit;
namespace Ui {
class tabReference;
}

namespace tolvane::editing {

// A link (web address or file path) holds at most this many characters; the Link column
// takes the first part, OptionalLinkPath the rest.
inline constexpr qsizetype kLinkLimit = 510;
inline constexpr qsizetype kLinkPartLength = 255;

// A link as the two columns store it. Characters are counted as code points, so a letter
// outside the basic plane is never cut in two.
struct LinkParts {
  QString link;          // characters 1 to 255
  QString continuation;  // characters 256 to the end, or empty
};
LinkParts SplitLink(const QString& link);
// The number of characters of a text, as the link limit counts them.
qsizetype CharacterCount(const QString& text);
// The first `count` characters of a text.
QString LeftCharacters(const QString& text, qsizetype count);

// The reference that a list entry stands for (the entries of cmbLink and of the reference
// lists of the other tabs): an entry ending in a blank stands for a reference without a link,
// found by the beginning of its description; any other entry is a link. When several
// references fit, the one whose own entry is exactly this one wins, then the oldest.
// Returns its LinkID; nothing when none fits or the lookup failed (then `main` holds the
// store errors).
std::optional<qint32> FindReferenceByEntry(store::Connection& main, const QString& entry);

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

  // True when the reference is attached to a crop, a pathogen or a pathogen-crop sheet, and
  // also when that cannot be found out (after saying so).
  bool CheckIfLinkUsed(const QString& link_id);

 private:
  // The screen values, trimmed.
  QString LinkText();
  QString TypeText();
  QString DescriptionText();
  bool IsPublication();
  // A refused link: the message, and the focus to cmbLink.
  void RefuseLink(const QString& message);
  std::unique_ptr<Ui::tabReference> form_;
};

}  // namespace tolvane::editing
