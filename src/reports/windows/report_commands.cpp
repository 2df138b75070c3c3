/*
 * Wires the two Report menu actions to their dialogs. Report Options builds a fresh dialog on each
 * trigger, fills it with Load and destroys it when exec returns. Run Report reuses one launch
 * window parented to the main window, reached through a QPointer so that a deleted window turns
 * the action into nothing. Both actions are enabled only after they are connected.
 */
#include "reports/windows/report_commands.h"

#include <QAction>
#include <QPointer>

#include "reports/windows/frm_launch_report.h"
#include "reports/windows/frm_report_options.h"
#include "shell/frm_main.h"
#include "ui_frmMain.h"

namespace tolvane::reports {

void InstallReportCommands(shell::FrmMain& window) {
  shell::FrmMain* main_window = &window;
  QObject::connect(window.ui().mnuReportOptions, &QAction::triggered, main_window, [main_window] {
    FrmReportOptions options(main_window->session(), main_window);
    options.Load();
    options.exec();
  });
  // The launch window lives as long as the main window, hidden between reports.
  auto launch = QPointer<FrmLaunchReport>(new FrmLaunchReport(window.session(), main_window));
  QObject::connect(window.ui().mnuRunReport, &QAction::triggered, main_window, [launch] {
    if (!launch) return;
    launch->Load();
    launch->exec();
  });
  window.ui().mnuReportOptions->setEnabled(true);
  window.ui().mnuRunReport->setEnabled(true);
}

}  // namespace tolvane::reports
