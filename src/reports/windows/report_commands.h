#pragma once

namespace tolvane::shell {
class FrmMain;
}

namespace tolvane::reports {

// Connects the Report menu of the main window (Report Options, Run Report) and enables it.
void InstallReportCommands(shell::FrmMain& window);

}  // namespace tolvane::reports
