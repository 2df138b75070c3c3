#pragma once

#include <QTextStream>

#include "store/prompter.h"

namespace tolvane::cli {

// Messages go to standard error. An OK/Cancel question is asked at a terminal and answered
// Cancel without one; Yes/No questions are answered no, since the tool runs unattended. A
// record changed elsewhere is asked about at a terminal too, and left alone without one.
class CliPrompter : public store::Prompter {
 public:
  void Message(const QString& text, const QString& title = {}) override;
  bool AskOkCancel(const QString& text, const QString& title = {}) override;
  bool AskYesNo(const QString& text, const QString& title = {}) override;
  ChangedChoice AskReloadOverwriteCancel(const QString& text, const QString& title = {}) override;
  void SetBusy(bool) override {}
  // A line that shows the step and how far it has come, rewritten in place, when standard
  // error is a terminal; nothing otherwise.
  bool Progress(const QString& step, qint64 done, qint64 total) override;
  void EndProgress() override;

 private:
  // A message on a line of its own, after the progress line.
  void Print(const QString& text);
  QString shown_;  // the progress line at the terminal now
};

}  // namespace tolvane::cli
