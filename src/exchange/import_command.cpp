/*
 * Runs the import of a received change set into the main database from start to finish. Run takes
 * the site's import lock. TakeChangeSet then either unpacks ZEB_Import.7z under a working name and
 * moves it over the exchange file, or checks that file as it lies. Run builds an ImportPlan and
 * asks, previews or reports as ImportOptions direct. ChangeSetImport runs for real only after a
 * backup of the main database. The archive is removed only after that import has committed, so a
 * failure at any earlier step leaves it there to be imported again.
 */
#include "exchange/import_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "core/folders.h"
#include "core/output_file.h"
#include "exchange/archive_7z.h"
#include "exchange/change_set_export.h"
#include "exchange/change_set_import.h"
#include "exchange/import_summary.h"
#include "store/data_sources.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/received_exchange.h"
#include "store/sqlite_handle.h"
#include "store/store_files.h"

namespace tolvane::exchange {
namespace {

// These are the closing lines of failed and cancelled runs. Failed picks kInDoubt over kUnchanged
// whenever the main connection reports a commit in doubt.
const QString kUnchanged = QStringLiteral(
    "The import failed and was undone: the main database is "
    "unchanged.");
const QString kCancelled =
    QStringLiteral("The import was cancelled: the main database is unchanged.");
const QString kInDoubt = QStringLiteral(
    "Whether the import was saved cannot be told until the database server is back. Import "
    "again then: an import that was saved already changes nothing the second time.");

// This stamp heads the previews and the report and is read from the session's clock, not from the
// system.
QString Now(const store::Clock& clock) {
  return clock.Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

ImportCommand::ImportCommand(core::Session& session, ShowReport show_report)
    : session_(session), show_report_(std::move(show_report)) {}

QString ImportCommand::ArchiveFile() const {
  // The archive is looked for in the exchange folder. The unpacked working file is placed beside
  // the exchange database file, so the rename in TakeChangeSet stays within one folder.
  return QDir(session_.folders().exchange).filePath(QString::fromLatin1(kArchiveFileName));
}

QString ImportCommand::UnpackedFile() const {
  return QDir(QFileInfo(session_.folders().ExchangeDatabaseFile()).absolutePath())
      .filePath(QString::fromLatin1(core::kUnpackedExchangeFileName));
}

QString ImportCommand::ReportFile() const {
  return QDir(session_.folders().program).filePath(QString::fromLatin1(kImportReportFileName));
}

void ImportCommand::Failed(const QString& message) {
  store::Prompter& prompter = session_.prompter();
  prompter.SetBusy(false);
  // Errors gathered on both connections are reported before the message, and the closing line
  // comes last.
  store::ReportBothErrors(prompter, session_.main(), session_.exchange());
  if (!message.isEmpty()) prompter.Notify(store::Prompter::Kind::kError, message);
  prompter.Notify(store::Prompter::Kind::kError,
                  session_.main().commit_in_doubt() ? kInDoubt : kUnchanged);
}

bool ImportCommand::TakeChangeSet() {
  const core::Folders& folders = session_.folders();
  store::Prompter& prompter = session_.prompter();
  const QString archive = ArchiveFile();
  const QString target = folders.ExchangeDatabaseFile();
  // Whether an archive is present decides the path. With one, its member replaces ZEB_Import.mdb
  // and the archive is removed after a committed import. Without one, the file already there is
  // used and the archive is left alone.
  unpacked_ = QFileInfo(archive).isFile();
  const auto refuse = [&prompter](const QString& message) {
    prompter.SetBusy(false);
    prompter.Notify(store::Prompter::Kind::kError, message);
    return false;
  };
  if (unpacked_) {
    // The member is unpacked and checked under a working name: a file that is no change set
    // never takes the place of the previous ZEB_Import.mdb, and the archive stays until an
    // import of it has committed.
    const QString working = UnpackedFile();
    // A working file left by an earlier run is removed, so the unpacker starts from nothing.
    QFile::remove(working);
    const QString kept = QStringLiteral(
        "The previous ZEB_Import.mdb and the archive were kept; nothing was imported.");
    const QString problem = UnpackExchangeDatabase(archive, working, -1, progress_);
    // Cancellation comes back as the ArchiveCancelled text and is told apart from every other
    // problem.
    if (problem == ArchiveCancelled()) {
      QFile::remove(working);
      return refuse(kCancelled + u' ' + kept);
    }
    if (!problem.isEmpty()) {
      QFile::remove(working);
      // The problem names the file it concerns.
      return refuse(
          QStringLiteral("The change set could not be unpacked: %1. %2").arg(problem, kept));
    }
    // The member is checked while it still has its working name, so a file that fails the check
    // leaves the previous exchange file in place.
    if (const QString problem = store::ReceivedFileProblem(working); !problem.isEmpty()) {
      QFile::remove(working);
      return refuse(QStringLiteral("%1 does not hold a change set: its %2 %3. %4")
                        .arg(QString::fromLatin1(kArchiveFileName),
                             QString::fromLatin1(kArchiveMemberName), problem, kept));
    }
    // The exchange store lets go of its file while the file is replaced.
    session_.exchange().Close();
    std::error_code error;
    // rename replaces an existing target. If it fails, the working file is dropped and the store
    // is reopened on the previous file before the refusal.
    std::filesystem::rename(QFile::encodeName(working).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error) {
      QFile::remove(working);
      OpenExchange();
      return refuse(QStringLiteral("The change set unpacked from %1 could not take the place of "
                                   "%2: %3. The previous %2 and the archive were kept; nothing "
                                   "was imported.")
                        .arg(archive, target, QString::fromStdString(error.message())));
    }
    // A journal left beside the previous file by a killed program belongs to that file: the
    // store would play it back into the new one on opening.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      QFile::remove(target + QString::fromLatin1(suffix));
    }
  } else if (!store::FindDataSource(QString::fromLatin1(store::kExchangeDataSource))) {
    if (const QString problem = store::ReceivedFileProblem(target); !problem.isEmpty()) {
      return refuse(QStringLiteral("%1 does not hold a change set: it %2. It was left as it is; "
                                   "nothing was imported.")
                        .arg(target, problem));
    }
  }
  // Every path that did not refuse ends here, opening whatever store now lies at the exchange
  // location.
  return OpenExchange();
}

bool ImportCommand::OpenExchange() {
  QStringList notes;
  if (!store::OpenStore(session_.exchange(), session_.folders().ExchangeDatabaseFile(),
                        store::StoreRole::kExchange, nullptr, &notes)) {
    session_.prompter().SetBusy(false);
    session_.prompter().Notify(store::Prompter::Kind::kError,
                               store::OpenErrorText(session_.exchange()));
    return false;
  }
  // Notes gathered while opening are passed on as plain messages. A failure shows the store's own
  // open error text instead.
  for (const QString& note : notes) session_.prompter().Message(note);
  return true;
}

bool ImportCommand::MakeImportBackup() {
  store::Connection& main = session_.main();
  const core::Folders& folders = session_.folders();
  const QString backup =
      QDir(folders.main_database).filePath(QString::fromLatin1(core::kImportBackupFileName));
  bool copied = false;
  // There are three ways, by how the main store is held: an embedded file is copied through the
  // store, a plain SQLite file is copied as a file, and a server store counts as copied without a
  // copy.
  if (!main.EmbeddedFile().isEmpty()) {
    // A copy through the store itself is consistent even while others write to it; it is
    // made under a working name and takes the backup's name only when it is complete.
    const QString working = QDir(folders.main_database)
                                .filePath(QString::fromLatin1(core::kImportBackupWorkingFileName));
    QFile::remove(working);
    copied = store::CopyEmbeddedStore(main, working).isEmpty();
    if (copied) {
      std::error_code error;
      std::filesystem::rename(QFile::encodeName(working).toStdString(),
                              QFile::encodeName(backup).toStdString(), error);
      // A failed rename counts as no backup, and the working copy is then removed, so a half-made
      // file never takes the backup's name.
      copied = !error;
    }
    if (!copied) QFile::remove(working);
  } else if (main.dialect() == store::Dialect::kSqlite) {
    copied = store::CopyDataFile(folders.MainDatabaseFile(), backup, false);
  } else {
    // A server store keeps its own backups; the import is all or nothing all the same.
    copied = true;
  }
  if (!copied) {
    session_.prompter().SetBusy(false);
    session_.prompter().Notify(
        store::Prompter::Kind::kError,
        QStringLiteral("Error when trying to make a backup copy of the ZEB database"));
  }
  return copied;
}

bool ImportCommand::Preview(const QString& heading, ImportPlan& plan) {
  store::AuditTrail audit(session_.main(), session_.clock(), session_.user().name);
  // The argument true asks for the run that is rolled back afterwards. The audit trail is made
  // exactly as for a real import.
  const ImportResult result =
      ChangeSetImport(session_.main(), session_.exchange(), audit).Run(true, &plan);
  session_.prompter().SetBusy(false);
  if (!result.ok) {
    Failed(result.failure);
    return false;
  }
  // The empty file name tells show_report that the preview was not written anywhere.
  show_report_(result.report.Text(heading), {});
  return true;
}

bool ImportCommand::Run(const ImportOptions& options) {
  store::Prompter& prompter = session_.prompter();
  store::BusyScope busy(prompter);
  // The lock is held for the whole run. A second import into the same site is refused rather than
  // made to wait, and nothing has been touched when that happens.
  const auto importing = core::LockImport(session_.folders());
  if (!importing) {
    prompter.SetBusy(false);
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("Another program is importing a change set into this site "
                                   "just now; nothing was changed. Try again when it has "
                                   "finished."));
    return false;
  }
  const store::ProgressScope progress(prompter);
  // TakeChangeSet and the import report progress and detect cancelling through progress_.
  progress_ = progress.Function();
  if (!TakeChangeSet()) return false;

  // A progress call that returns false means the person cancelled. Nothing has been read yet, so
  // only the message is needed.
  if (!progress_(QStringLiteral("Reading the change set"), 0, 0)) {
    prompter.SetBusy(false);
    prompter.Message(kCancelled);
    return false;
  }
  ImportPlan plan;
  // The plan is built before anything is asked, because the nothing-new question and the summary
  // both come from it.
  if (!plan.Build(session_.main(), session_.exchange())) {
    Failed(plan.error());
    return false;
  }
  if (plan.NothingNew()) {
    prompter.SetBusy(false);
    // Only an interactive run that is not a dry run asks here. With --yes or a dry run, the import
    // goes on even when nothing is new.
    if (options.ask && !options.dry_run &&
        !prompter.AskOkCancel(
            QStringLiteral("There doesn't seem to be any new changes in the import database, do "
                           "you still want to import?"))) {
      return false;
    }
    prompter.SetBusy(true);
  }
  const QString summary = BuildImportSummary(plan);
  prompter.SetBusy(false);
  prompter.EndProgress();
  // Without a dialog, or for a dry run, the summary goes to show_report, since no OK/Cancel box
  // shows it.
  if (!options.ask || options.dry_run) show_report_(summary + u'\n', {});
  if (options.dry_run) {
    return Preview(QStringLiteral("Import preview, %1: what the import would change (nothing "
                                  "has been changed)")
                       .arg(Now(session_.clock())),
                   plan);
  }
  // The summary is offered again and again. Cancel ends the run with nothing changed, and OK
  // leaves the loop. Any other choice shows a preview and asks again, and a failed preview ends
  // the run.
  while (options.ask) {
    const store::Prompter::Choice choice = prompter.AskOkCancelDetails(summary);
    if (choice == store::Prompter::Choice::kCancel) return false;
    if (choice == store::Prompter::Choice::kOk) break;
    if (!Preview(QStringLiteral("Import preview, %1: what OK will change (nothing has been "
                                "changed yet)")
                     .arg(Now(session_.clock())),
                 plan)) {
      return false;
    }
  }
  prompter.SetBusy(true);
  if (!progress_(QStringLiteral("Making a backup copy of the ZEB database"), 0, 0)) {
    prompter.SetBusy(false);
    prompter.Message(kCancelled);
    return false;
  }
  // The backup is made after the last question and before the import, so a cancelled run makes no
  // backup.
  if (!MakeImportBackup()) return false;

  store::AuditTrail audit(session_.main(), session_.clock(), session_.user().name);
  ChangeSetImport import(session_.main(), session_.exchange(), audit);
  import.set_progress(progress_);
  // This is the real import, run on the same plan the person saw summarised.
  const ImportResult result = import.Run(false, &plan);
  prompter.SetBusy(false);
  prompter.EndProgress();
  if (result.cancelled) {
    prompter.Message(kCancelled);
    return false;
  }
  if (!result.ok) {
    Failed(result.failure);
    return false;
  }
  // Committed: the windows show again what they showed, found by GUID, before the person
  // reads that the import is done.
  session_.announcer().Announce(core::EverythingChanged());
  // Only now is the archive done with; a change set imported again changes nothing.
  if (unpacked_ && !QFile::remove(ArchiveFile())) {
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("%1 could not be removed after its import; removing it by "
                                   "hand keeps it from being imported again.")
                        .arg(ArchiveFile()));
  }
  prompter.Message(QStringLiteral("Import finished!"));
  const QString report =
      result.report.Text(QStringLiteral("Import of %1, %2")
                             .arg(QString::fromLatin1(kArchiveFileName), Now(session_.clock())));
  // Never written over one of the site's own files, even through a link left in its place.
  core::OutputFile file(session_.folders(), ReportFile());
  // Open, write and Commit can each fail. The text of the first failure is kept and the later
  // steps are skipped.
  QString problem;
  if (!file.Open()) {
    problem = file.error();
  } else if (file.device().write(report.toUtf8()) < 0) {
    problem = file.WriteError();
  } else if (!file.Commit()) {
    problem = file.error();
  }
  const bool written = problem.isEmpty();
  if (!written) {
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("The import report could not be written: %1").arg(problem));
  }
  // The report is shown even when it could not be written; in that case the file name passed is
  // empty.
  show_report_(report, written ? ReportFile() : QString());
  // The run counts as a success once the import has committed, whatever happened to the archive or
  // the report afterwards.
  return true;
}

}  // namespace tolvane::exchange
