#pragma once

namespace tolvane::core {

// The database drivers warn on their own of what this program already says in its own words
// ("QPSQLDriver::rollbackTransaction: Database not open"). From the call on, such warnings
// go to Tolvane.log in the program folder, with the time, instead of the user's terminal;
// every other message goes where it went before.
void SendDriverWarningsToLog();

}  // namespace tolvane::core
