/*
 * Test prompter that logs every text, title and kind into three parallel lists and answers
 * questions from queued scripts instead of a person. Ask is the common path: it logs the text with
 * a "? " prefix and kind kQuestion, then pops the next bool answer, or gives false when none is
 * left. The choice questions first use their own queue and otherwise fall back to Ask, mapping its
 * bool onto a choice; Reload/Overwrite/Cancel has no fallback and gives Cancel. Progress keeps the
 * distinct steps it saw and latches a cancel.
 */
#include "support/scripted_prompter.h"

namespace tolvane::test {

bool ScriptedPrompter::Progress(const QString& step, qint64, qint64) {
  // A step is added only when it differs from the last one kept, so reports "Copy", "Copy",
  // "Index" give two entries, while "A", "B", "A" gives three.
  if (progress_steps_.isEmpty() || progress_steps_.last() != step) progress_steps_ << step;
  // Once the cancel step has been reported, cancelled_ stays true, so every later report of any
  // step also answers Cancel.
  cancelled_ = cancelled_ || (!cancel_at_.isEmpty() && step == cancel_at_);
  return !cancelled_;
}

void ScriptedPrompter::Message(const QString& text, const QString& title) {
  Notify(Kind::kInformation, text, title);
}

void ScriptedPrompter::Notify(Kind kind, const QString& text, const QString& title) {
  texts_ << text;
  titles_ << title;
  kinds_ << kind;
}

bool ScriptedPrompter::AskOkCancel(const QString& text, const QString& title) {
  return Ask(text, title);
}

bool ScriptedPrompter::AskYesNo(const QString& text, const QString& title) {
  return Ask(text, title);
}

store::Prompter::Choice ScriptedPrompter::AskOkCancelDetails(const QString& text,
                                                             const QString& title) {
  // With no queued choice the question is handed to Ask, which logs it itself; the logging below
  // runs only when a queued choice answers, so a question is never logged twice.
  if (choices_.isEmpty()) return Ask(text, title) ? Choice::kOk : Choice::kCancel;
  texts_ << QStringLiteral("? ") + text;
  titles_ << title;
  kinds_ << Kind::kQuestion;
  return choices_.takeFirst();
}

store::Prompter::SaveChoice ScriptedPrompter::AskSaveDiscardStay(const QString& text,
                                                                 const QString& title) {
  // Falls back like AskOkCancelDetails: a true bool answer becomes Save, a false one or no answer
  // left becomes Stay.
  if (save_choices_.isEmpty()) return Ask(text, title) ? SaveChoice::kSave : SaveChoice::kStay;
  texts_ << QStringLiteral("? ") + text;
  titles_ << title;
  kinds_ << Kind::kQuestion;
  return save_choices_.takeFirst();
}

store::Prompter::ChangedChoice ScriptedPrompter::AskReloadOverwriteCancel(const QString& text,
                                                                          const QString& title) {
  // Logs before answering, so the question shows in texts() whether or not a choice was queued.
  texts_ << QStringLiteral("? ") + text;
  titles_ << title;
  kinds_ << Kind::kQuestion;
  return changed_choices_.isEmpty() ? ChangedChoice::kCancel : changed_choices_.takeFirst();
}

bool ScriptedPrompter::Ask(const QString& text, const QString& title) {
  texts_ << QStringLiteral("? ") + text;
  titles_ << title;
  kinds_ << Kind::kQuestion;
  return answers_.isEmpty() ? false : answers_.takeFirst();
}

// Titles and kinds are cleared with the texts so the three lists keep lining up entry for entry.
QStringList ScriptedPrompter::TakeTexts() {
  titles_.clear();
  kinds_.clear();
  return std::exchange(texts_, {});
}

}  // namespace tolvane::test
