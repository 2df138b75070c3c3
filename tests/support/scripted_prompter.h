#pragma once

#include <QList>
#include <QStringList>

#include "store/prompter.h"

namespace tolvane::test {

// Records every text shown and answers questions from a script, so tests can assert the
// exact sequence of messages a person would see.
class ScriptedPrompter : public store::Prompter {
 public:
  void Message(const QString& text, const QString& title = {}) override;
  void Notify(Kind kind, const QString& text, const QString& title = {}) override;
  bool AskOkCancel(const QString& text, const QString& title = {}) override;
  bool AskYesNo(const QString& text, const QString& title = {}) override;
  Choice AskOkCancelDetails(const QString& text, const QString& title = {}) override;
  SaveChoice AskSaveDiscardStay(const QString& text, const QString& title = {}) override;
  ChangedChoice AskReloadOverwriteCancel(const QString& text, const QString& title = {}) override;
  void SetBusy(bool busy) override { busy_ = busy; }
  // Notes each step of progress once, in order, and answers Cancel from the first report of
  // the step set by CancelProgressAt on.
  bool Progress(const QString& step, qint64 done, qint64 total) override;
  void CancelProgressAt(const QString& step) { cancel_at_ = step; }
  const QStringList& progress_steps() const { return progress_steps_; }

  // Answers for the next questions, in order; a question with no answer left gets false.
  void Answer(std::initializer_list<bool> answers) { answers_ << answers; }
  // Answers for the next OK/Cancel/Details questions; without one left, the bool answers
  // above serve (true for OK).
  void Choose(std::initializer_list<Choice> choices) { choices_ << choices; }
  // Answers for the next Save/Discard/Stay questions; without one left, the bool answers
  // above serve (true for Save, false for Stay).
  void ChooseSave(std::initializer_list<SaveChoice> choices) { save_choices_ << choices; }
  // Answers for the next Reload/Overwrite/Cancel questions; without one left, Cancel.
  void ChooseChanged(std::initializer_list<ChangedChoice> choices) { changed_choices_ << choices; }

  // Every text shown or asked, in order; questions are prefixed with "? ".
  const QStringList& texts() const { return texts_; }
  QStringList TakeTexts();
  // The titles of the boxes, in the same order.
  const QStringList& titles() const { return titles_; }
  // The kinds of the boxes, in the same order; every question is of kind kQuestion.
  const QList<Kind>& kinds() const { return kinds_; }
  bool busy() const { return busy_; }

 private:
  bool Ask(const QString& text, const QString& title);
  QStringList texts_;
  QStringList titles_;
  QList<Kind> kinds_;
  QList<bool> answers_;
  QList<Choice> choices_;
  QList<SaveChoice> save_choices_;
  QList<ChangedChoice> changed_choices_;
  bool busy_ = false;
  QStringList progress_steps_;
  QString cancel_at_;
  bool cancelled_ = false;
};

}  // namespace tolvane::test
