#pragma once

#include <QString>

#include "store/connection.h"
#include "store/prompter.h"

namespace tolvane::store {

// The failure reports of nearly every operation: the connection's store error text when
// there is one, then the caught failure's own description when it says something else.
void ReportMainErrors(Prompter& prompter, const Connection& main, const QString& caught = {});
void ReportExchangeErrors(Prompter& prompter, const Connection& exchange,
                          const QString& caught = {});
void ReportBothErrors(Prompter& prompter, const Connection& main, const Connection& exchange,
                      const QString& caught = {});

// The failure path of an add, update or delete: the store error text without its final line
// feed, the caught failure's description when it says something else, then `message`.
void ReportOperationFailure(Prompter& prompter, const Connection& main, const QString& message,
                            const QString& caught = {});

// The failure path of a show: the store error text when there is one, then `message`.
void ReportShowFailure(Prompter& prompter, const Connection& main, const QString& message);

}  // namespace tolvane::store
