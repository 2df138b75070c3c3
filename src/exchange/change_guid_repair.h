#pragma once

#include "store/connection.h"
#include "store/prompter.h"

namespace tolvane::exchange {

// Gives change records without a ChangeGUID one: in the main store a new GUID per group of
// matching records (only the leading run without GUID, in the store's order), in the
// exchange store the GUID of the matching main record. The notice is shown at most once,
// before the first repair. Returns false after a failure, which it has reported.
bool RepairChangeGuids(store::Connection& main, store::Connection& exchange,
                       store::Prompter& prompter);

}  // namespace tolvane::exchange
