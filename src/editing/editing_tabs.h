#pragma once

namespace tolvane::shell {
class FrmMain;
}

namespace tolvane::editing {

// Gives the main window the operations of every editing tab.
void InstallEditingTabs(shell::FrmMain& window);

}  // namespace tolvane::editing
