/*
 * Carries the store's messages and questions to a terminal, all of them on standard error.
 * Progress keeps the line it last drew in shown_, so Print and EndProgress can tell whether a
 * progress line is still open and end it with a newline before anything else is printed. A
 * question reads one line from standard input and compares it trimmed and lowercased.
 */
#include "cli/cli_prompter.h"

#include <unistd.h>

#include <cstdio>

namespace tolvane::cli {

void CliPrompter::Print(const QString& text) {
  EndProgress();
  QTextStream err(stderr);
  err << text.trimmed() << Qt::endl;
}

void CliPrompter::Message(const QString& text, const QString&) { Print(text); }

bool CliPrompter::Progress(const QString& step, qint64 done, qint64 total) {
  if (isatty(fileno(stderr)) == 0) return true;
  // With a total of 0 or less the line is the step followed by "..."; otherwise it is a whole
  // percent, e.g. done 3 of total 8 gives 300 / 8 = 37, shown as "STEP 37%".
  const QString line = total > 0 ? QStringLiteral("%1 %2%").arg(step).arg(done * 100 / total)
                                 : step + QStringLiteral("...");
  // Only a changed line is written, so repeated calls at the same percent leave the terminal
  // alone.
  if (line != shown_) {
    QTextStream err(stderr);
    // Written over the previous line; the blanks clear what a longer one left.
    err << '\r' << line.leftJustified(shown_.size()) << Qt::flush;
    shown_ = line;
  }
  return true;
}

void CliPrompter::EndProgress() {
  if (shown_.isEmpty()) return;
  QTextStream err(stderr);
  err << '\n' << Qt::flush;
  shown_.clear();
}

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
  // Any other answer, an empty line included, counts as Cancel.
  return answer == u"ok" || answer == u"o" || answer == u"y" || answer == u"yes";
}

store::Prompter::ChangedChoice CliPrompter::AskReloadOverwriteCancel(const QString& text,
                                                                     const QString&) {
  if (isatty(fileno(stdin)) == 0) {
    Print(text + QStringLiteral(" [answered Cancel]"));
    return ChangedChoice::kCancel;
  }
  Print(text);
  QTextStream err(stderr);
  err << "Reload, Overwrite or Cancel? " << Qt::flush;
  const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
  if (answer == u"reload" || answer == u"r") return ChangedChoice::kReload;
  if (answer == u"overwrite" || answer == u"o") return ChangedChoice::kOverwrite;
  return ChangedChoice::kCancel;
}

bool CliPrompter::AskYesNo(const QString& text, const QString&) {
  Print(text + QStringLiteral(" [answered No]"));
  return false;
}

}  // namespace tolvane::cli
