#include "cli/cli_prompter.h"

#include <unistd.h>

#include <cstdio>

namespace tolvane::cli {
namespace {

void Print(const QString& text) {
  QTextStream err(stderr);
  err << text.trimmed() << Qt::endl;
}

}  // namespace

void CliPrompter::Message(const QString& text, const QString&) { Print(text); }

bool CliPrompter::AskOkCancel(const QString& text, const QString&) {
  // Someone at a terminal is asked; a script without one gets Cancel.
  if (isatty(fileno(stdin)) == 0) {
    Print(text + QStringLiteral(" [answered Cancel]"));
    return false;
  }
  Print(text);
  QTextStream err(stderr);
  err << "OK or Cancel? " << Qt::flush;
  const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
  return answer == u"ok" || answer == u"o" || answer == u"y" || answer == u"yes";
}

bool CliPrompter::AskYesNo(const QString& text, const QString&) {
  Print(text + QStringLiteral(" [answered No]"));
  return false;
}

}  // namespace tolvane::cli
