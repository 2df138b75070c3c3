#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

#include "exchange/windows/editor_process.h"

namespace tolvane::shell {
class FrmMain;
}  // namespace tolvane::shell

namespace tolvane::exchange {

// The exchange's commands on the main window: Import, List import deletions and Export under
// Import/Export, and the change GUID repair that ends the window's load. Owned by the window.
class ExchangeCommands : public QObject {
  Q_OBJECT

 public:
  // Starts the mail program with its arguments; empty text, or why it cannot be started.
  using MailLauncher = std::function<QString(const QString& program, const QStringList& arguments)>;

  explicit ExchangeCommands(shell::FrmMain& window);

  // The Export command: the cut-off date window, the export when a date was given, then
  // the send offer in any case.
  void Export();
  // What follows the cut-off date window; 0 means that no export runs.
  void ExportFrom(qint32 cutoff);
  // Offers to hand the archive to the mail program and puts its path on the clipboard, also
  // when the mail program cannot be started.
  void OfferToSend();
  // The Import command; its report opens in a window once the import has run (a preview
  // opens while the summary's question waits).
  void Import();
  // Writes the deletion list and opens it in the text editor, after ending the editor that the
  // previous list opened.
  void ListImportDeletions();
  // The editor the last deletion list was opened in.
  const EditorProcess& editor() const { return editor_; }
  // The load's last step.
  void RepairChangeGuids();

  // Tests put a recorder in place of xdg-email.
  void set_mail_launcher(MailLauncher launcher) { launch_mail_ = std::move(launcher); }
  // Tests read the report instead of a window showing it.
  using ReportViewer = std::function<void(const QString& text, const QString& file)>;
  void set_report_viewer(ReportViewer viewer) { show_report_ = std::move(viewer); }

 private:
  shell::FrmMain& window_;
  MailLauncher launch_mail_;
  ReportViewer show_report_;
  EditorProcess editor_;
};

// Connects the Import/Export menu entries and the repair after the load.
ExchangeCommands& InstallExchangeCommands(shell::FrmMain& window);

}  // namespace tolvane::exchange
