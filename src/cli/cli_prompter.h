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
};

}  // namespace tolvane::cli
