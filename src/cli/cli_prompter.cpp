#include "cli/cli_prompter.h"

namespace tolvane::cli {
namespace {

void Print(const QString& text) {
  QTextStream err(stderr);
  err << text.trimmed() << Qt::endl;
}

}  // namespace

void CliPrompter::Message(const QString& text, const QString&) { Print(text); }

bool CliPrompter::AskOkCancel(const QString& text, const QString&) {
  Print(text + QStringLiteral(" [answered Cancel]"));
  return false;
}

bool CliPrompter::AskYesNo(const QString& text, const QString&) {
  Print(text + QStringLiteral(" [answered No]"));
  return false;
}

}  // namespace tolvane::cli
