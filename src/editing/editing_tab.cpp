#include "editing/editing_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "core/session.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"

namespace tolvane::editing {

EditingTab::EditingTab(shell::FrmMain& window, int tab_index)
    : window_(window), tab_index_(tab_index) {}

core::Session& EditingTab::session() { return window_.session(); }
shell::ListFillers& EditingTab::fillers() { return window_.fillers(); }
store::Prompter& EditingTab::prompter() { return session().prompter(); }
store::Connection& EditingTab::main() { return session().main(); }
const QString& EditingTab::UserName() { return session().user().name; }

store::AuditTrail EditingTab::Audit() {
  return store::AuditTrail(main(), session().clock(), UserName());
}

void EditingTab::EmptyBoxes(std::initializer_list<QWidget*> boxes) {
  for (QWidget* box : boxes) {
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
      combo->setEditText(QString());
    } else if (auto* list = qobject_cast<QListWidget*>(box)) {
      list->clear();
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
      line->clear();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
      text->clear();
    }
  }
}

void EditingTab::EmptyLists(std::initializer_list<QComboBox*> boxes) {
  for (QComboBox* box : boxes) {
    box->clear();
    box->setEditText(QString());
  }
}

void EditingTab::Say(const QString& text, QWidget* focus) {
  prompter().Message(text);
  if (focus) focus->setFocus();
}

void EditingTab::Warn(const QString& text, QWidget* focus) {
  prompter().Notify(store::Prompter::Kind::kWarning, text);
  if (focus) focus->setFocus();
}

void EditingTab::Fail(const QString& text) {
  prompter().Notify(store::Prompter::Kind::kError, text);
}

std::optional<qint32> EditingTab::ShowId(QLineEdit* box, const QString& not_found) {
  const store::IdText id = store::CheckIdText(box->text());
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(QStringLiteral("Please fill out the ID field"), box);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Warn(QStringLiteral("Please fill out the ID field with digits only"), box);
      return std::nullopt;
    case store::IdText::State::kOutOfRange:
      main().ClearErrors();
      store::ReportShowFailure(prompter(), main(), not_found);
      box->setFocus();
      return std::nullopt;
    case store::IdText::State::kNumber:
      break;
  }
  return id.value;
}

std::optional<qint32> EditingTab::UpdateId(QLineEdit* box, const QString& empty,
                                           const QString& not_digits, const QString& failure) {
  const store::IdText id = store::CheckIdText(box->text());
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(empty, box);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Warn(not_digits, box);
      return std::nullopt;
    case store::IdText::State::kOutOfRange:
      main().ClearErrors();
      main().AddError(store::StoreError::Own(
          QStringLiteral("The ID %1 is too large for a record").arg(box->text().trimmed())));
      store::ReportOperationFailure(prompter(), main(), failure);
      return std::nullopt;
    case store::IdText::State::kNumber:
      break;
  }
  return id.value;
}

void EditingTab::SetClickGuard(bool on) { session().set_click_guard(on); }

}  // namespace tolvane::editing
