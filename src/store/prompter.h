#pragma once

#include <QString>
#include <functional>

namespace tolvane::store {

// The one way any part of the program talks to the person at the screen: a message with
// an OK button, an OK/Cancel or Yes/No question, and the busy pointer. The desktop shows
// message boxes, the command-line tool prints, tests script the answers.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // What a message brings, so the person sees at a glance whether something went wrong.
  enum class Kind { kInformation, kWarning, kError, kQuestion };
  virtual void Message(const QString& text, const QString& title = {}) = 0;
  // A message of a kind: a refusal is a warning, a failure an error. Where kinds look alike
  // (printed text), it is a plain message.
  virtual void Notify(Kind /*kind*/, const QString& text, const QString& title = {}) {
    Message(text, title);
  }
  virtual bool AskOkCancel(const QString& text, const QString& title = {}) = 0;
  virtual bool AskYesNo(const QString& text, const QString& title = {}) = 0;
  // An OK/Cancel question that offers a look at the details first (the import's summary):
  // Details answers nothing yet, the caller shows them and asks again. Where no details can
  // be shown, it is a plain OK/Cancel question.
  enum class Choice { kOk, kCancel, kDetails };
  virtual Choice AskOkCancelDetails(const QString& text, const QString& title = {}) {
    return AskOkCancel(text, title) ? Choice::kOk : Choice::kCancel;
  }
  // Before typed changes would be lost: save them first, let them go, or stay with them.
  // Where only OK/Cancel can be asked, OK saves and Cancel stays.
  enum class SaveChoice { kSave, kDiscard, kStay };
  virtual SaveChoice AskSaveDiscardStay(const QString& text, const QString& title = {}) {
    return AskOkCancel(text, title) ? SaveChoice::kSave : SaveChoice::kStay;
  }
  // When the record on screen was changed elsewhere since it was shown: show the stored
  // record instead (what was typed is let go), save over it all the same, or do nothing.
  // Where only OK/Cancel can be asked, OK shows the stored record and Cancel does nothing,
  // so nothing is written over another's change unasked.
  enum class ChangedChoice { kReload, kOverwrite, kCancel };
  virtual ChangedChoice AskReloadOverwriteCancel(const QString& text, const QString& title = {}) {
    return AskOkCancel(text, title) ? ChangedChoice::kReload : ChangedChoice::kCancel;
  }
  virtual void SetBusy(bool busy) = 0;
  // How far a long piece of work has come: `done` of `total` (0 when the end cannot be
  // told) in its `step` ("Packing ZEB_Import.7z"). The desktop shows a progress bar with
  // Cancel, the command-line tool a progress line at a terminal. False once the person asked
  // to stop: the work then ends without having changed anything.
  virtual bool Progress(const QString& /*step*/, qint64 /*done*/, qint64 /*total*/) { return true; }
  // The work that showed progress has ended.
  virtual void EndProgress() {}
};

// What a long piece of work calls as it goes (see Prompter::Progress); it may be empty.
using ProgressFunction = std::function<bool(const QString& step, qint64 done, qint64 total)>;

// Ends the progress shown on `prompter` when the scope ends, and hands the work a function
// that reports to it.
class ProgressScope {
 public:
  explicit ProgressScope(Prompter& prompter) : prompter_(prompter) {}
  ~ProgressScope() { prompter_.EndProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  ProgressFunction Function() const {
    return [prompter = &prompter_](const QString& step, qint64 done, qint64 total) {
      return prompter->Progress(step, done, total);
    };
  }

 private:
  Prompter& prompter_;
};

// Shows the busy pointer for the lifetime of the scope.
class BusyScope {
 public:
  explicit BusyScope(Prompter& prompter) : prompter_(prompter) { prompter_.SetBusy(true); }
  ~BusyScope() { prompter_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Prompter& prompter_;
};

}  // namespace tolvane::store
