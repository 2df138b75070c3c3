/*
 * Wires the import and export menu commands of the main window to the exchange work and to the
 * windows it needs. Export shows the cut-off date window, runs the export when a date was given,
 * and then always offers to mail the archive unless the export was cancelled. The mail launcher
 * and report viewer are replaceable function members, so the commands go through them and not
 * straight to xdg-email or a dialog. One EditorProcess is kept across calls, so each new deletion
 * list first ends the editor that the previous one opened.
 */
#include "exchange/windows/exchange_commands.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include "core/session.h"
#include "exchange/change_guid_repair.h"
#include "exchange/change_set_export.h"
#include "exchange/deletion_list.h"
#include "exchange/exchange_settings.h"
#include "exchange/import_command.h"
#include "exchange/send_offer.h"
#include "exchange/windows/frm_get_export_date.h"
#include "exchange/windows/frm_import_report.h"
#include "shell/frm_main.h"
#include "store/error_reports.h"
#include "ui_frmMain.h"

namespace tolvane::exchange {

// The window is the QObject parent, so the window's lifetime bounds these commands.
ExchangeCommands::ExchangeCommands(shell::FrmMain& window)
    : QObject(&window),
      window_(window),
      launch_mail_([](const QString& program, const QStringList& arguments) {
        // An empty result means success; any text is the reason, which OfferToSend shows in place
        // of the closing.
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) return QStringLiteral("%1 was not found on the PATH").arg(program);
        // The launch is detached, so the mail program is not waited for and keeps running on its
        // own.
        return QProcess::startDetached(found, arguments)
                   ? QString()
                   : QStringLiteral("%1 could not be started").arg(program);
      }),
      show_report_([this](const QString& text, const QString& file) {
        // The report dialog is modal; exec returns only after the user closes it.
        FrmImportReport report(text, file, &window_);
        report.exec();
      }) {}

void ExchangeCommands::Import() { ImportCommand(window_.session(), show_report_).Run(); }

void ExchangeCommands::ListImportDeletions() {
  core::Session& session = window_.session();
  // The old editor is ended before the list file is rewritten, so it is never left showing a file
  // that is about to change.
  editor_.End();
  if (!WriteDeletionList(session)) return;
  QString problem;
  if (!editor_.Start(session.settings().editor, DeletionListFile(session), problem)) {
    // Both connections' errors are cleared first, so the report holds only the editor problem and
    // not errors left over from earlier work.
    session.main().ClearErrors();
    session.exchange().ClearErrors();
    session.main().AddError(store::StoreError::Own(problem));
    store::ReportBothErrors(session.prompter(), session.main(), session.exchange());
    session.prompter().Notify(store::Prompter::Kind::kError, kDeletionListFailed);
  }
}

void ExchangeCommands::Export() {
  qint32 cutoff = 0;
  {
    // The dialog lives in its own block, so it is destroyed before the export starts; only the
    // cut-off date is kept.
    FrmGetExportDate dialog(window_.session().prompter(), &window_);
    dialog.exec();
    cutoff = dialog.export_date();
  }
  // A cut-off of 0 (Cancel, or no date reached) skips the export but still leads on to the send
  // offer.
  ExportFrom(cutoff);
}

void ExchangeCommands::ExportFrom(qint32 cutoff) {
  if (cutoff != 0) {
    store::Prompter& prompter = window_.session().prompter();
    ExportResult result;
    {
      // Busy and progress end with this block, so the export's messages are shown after the busy
      // state is gone.
      store::BusyScope busy(prompter);
      const store::ProgressScope progress(prompter);
      ChangeSetExport exporter(window_.session());
      exporter.set_progress(progress.Function());
      result = exporter.Run(cutoff);
    }
    for (const ExportMessage& message : result.AllMessages()) {
      prompter.Notify(message.kind, message.text);
    }
    // Stopped halfway, the previous files stand: there is nothing new to send.
    if (result.cancelled) return;
  }
  // Reached both after a finished export and when no export ran, so the archive from an earlier
  // export can still be offered.
  OfferToSend();
}

void ExchangeCommands::OfferToSend() {
  core::Session& session = window_.session();
  store::Prompter& prompter = session.prompter();
  // Busy is switched off before the question, which waits for the user.
  prompter.SetBusy(false);
  const SendOffer offer =
      MakeSendOffer(session.folders().exchange, session.user().name, session.clock().Now(),
                    AdministratorEmail(session.folders().program), TOLVANE_VERSION_MAJOR,
                    TOLVANE_VERSION_REVISION);
  if (!prompter.AskOkCancel(offer.question)) return;
  QString problem;
  {
    store::BusyScope busy(prompter);
    // Only the launch runs under the busy state; the clipboard and the closing message come after
    // it.
    problem = launch_mail_(QStringLiteral("xdg-email"), MailArguments(offer));
  }
  // Without a mail program the file is sent by hand: its name is wanted all the more.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    // The clipboard is filled whether or not the launch worked, with the trimmed archive path
    // ready to paste.
    clipboard->clear();
    clipboard->setText(offer.archive_file.trimmed());
  }
  if (problem.isEmpty()) {
    prompter.Message(offer.closing);
  } else {
    prompter.Notify(store::Prompter::Kind::kWarning, MailNotStartedMessage(offer, problem));
  }
}

void ExchangeCommands::RepairChangeGuids() {
  core::Session& session = window_.session();
  exchange::RepairChangeGuids(session.main(), session.exchange(), session.prompter());
}

ExchangeCommands& InstallExchangeCommands(shell::FrmMain& window) {
  // No ownership is taken here; the window as QObject parent deletes the object.
  auto* commands = new ExchangeCommands(window);  // owned by the window
  QAction* import_entry = window.ui().mnuImport;
  import_entry->setEnabled(true);
  QObject::connect(import_entry, &QAction::triggered, commands, &ExchangeCommands::Import);
  QAction* deletions_entry = window.ui().mnuListDeletions;
  deletions_entry->setEnabled(true);
  QObject::connect(deletions_entry, &QAction::triggered, commands,
                   &ExchangeCommands::ListImportDeletions);
  QAction* export_entry = window.ui().mnuExport;
  export_entry->setEnabled(true);
  QObject::connect(export_entry, &QAction::triggered, commands, &ExchangeCommands::Export);
  // The GUID repair runs each time the window emits Loaded.
  QObject::connect(&window, &shell::FrmMain::Loaded, commands,
                   &ExchangeCommands::RepairChangeGuids);
  return *commands;
}

}  // namespace tolvane::exchange
