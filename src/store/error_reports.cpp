/*
 * Shows a failed operation's errors to the user through a Prompter: each report first clears the
 * busy state, then shows the store error text of the connections, then the caught description
 * unless it repeats a text already shown. The operation and show reports always end with their own
 * message.
 */
#include "store/error_reports.h"

namespace tolvane::store {

void ReportMainErrors(Prompter& prompter, const Connection& main, const QString& caught) {
  // The main connection is reported exactly like an exchange one.
  ReportExchangeErrors(prompter, main, caught);
}

void ReportExchangeErrors(Prompter& prompter, const Connection& exchange, const QString& caught) {
  prompter.SetBusy(false);
  const QString text = exchange.ErrorText();
  if (!text.isEmpty()) prompter.Notify(Prompter::Kind::kError, text);
  // The comparison is against the full text with its final line feed, so a caught "x" never
  // matches a store text "x\n".
  if (!caught.isEmpty() && caught != text) prompter.Notify(Prompter::Kind::kError, caught);
}

void ReportBothErrors(Prompter& prompter, const Connection& main, const Connection& exchange,
                      const QString& caught) {
  prompter.SetBusy(false);
  const QString main_text = main.ErrorText();
  const QString exchange_text = exchange.ErrorText();
  if (!main_text.isEmpty()) prompter.Notify(Prompter::Kind::kError, main_text);
  if (!exchange_text.isEmpty()) prompter.Notify(Prompter::Kind::kError, exchange_text);
  // Caught text shown once at most, and only when it matches neither connection's text.
  if (!caught.isEmpty() && caught != main_text && caught != exchange_text) {
    prompter.Notify(Prompter::Kind::kError, caught);
  }
}

void ReportOperationFailure(Prompter& prompter, const Connection& main, const QString& message,
                            const QString& caught) {
  prompter.SetBusy(false);
  QString text = main.ErrorText();
  if (!text.isEmpty()) {
    // Drops the line feed that ends the last error; the comparison below uses this shortened text.
    text.chop(1);
    prompter.Notify(Prompter::Kind::kError, text);
  }
  if (!caught.isEmpty() && caught != text) prompter.Notify(Prompter::Kind::kError, caught);
  // The operation's own message comes last, even when there were no store errors.
  prompter.Notify(Prompter::Kind::kError, message);
}

void ReportShowFailure(Prompter& prompter, const Connection& main, const QString& message) {
  prompter.SetBusy(false);
  const QString text = main.ErrorText();
  if (!text.isEmpty()) prompter.Notify(Prompter::Kind::kError, text);
  prompter.Notify(Prompter::Kind::kError, message);
}

}  // namespace tolvane::store
