/*
 * Carries out the command-line tool's store commands, each returning the process exit code: 0 on
 * success, 1 when a step fails, 2 for a --since date that cannot be read. Every command but Paths
 * calls session.StartUp() first and stops with 1 when it fails. Store errors are reported through
 * the session's prompter, while results are written to out. Paths only reads the settings file and
 * settles the folders itself.
 */
#include "cli/commands.h"

#include <QDir>
#include <QFile>

#include "cli/show_record.h"
#include "core/flag_archive.h"
#include "core/settings.h"
#include "core/user_accounts.h"
#include "exchange/change_guid_repair.h"
#include "exchange/change_set_export.h"
#include "exchange/deletion_list.h"
#include "exchange/export_date.h"
#include "exchange/import_command.h"
#include "records/lookup_lists.h"
#include "store/data_sources.h"
#include "store/error_reports.h"
#include "store/server_setting.h"

namespace tolvane::cli {
namespace {

// Where a store lives: the site's server for the main store when one is set, its data
// source when unixODBC defines one, else its file.
QString StoreLocation(const char* data_source, const QString& file) {
  // Only the main store is looked for on a server; the exchange store goes straight to the data
  // source check. A server setting that names a problem shows that problem in place of a location.
  if (QLatin1String(data_source) == QLatin1String(store::kMainDataSource)) {
    const store::ServerChoice choice = store::FindServerSetting(core::ProgramFolder());
    if (choice.server) return QStringLiteral("server %1").arg(choice.server->Url());
    if (!choice.problem.isEmpty()) return choice.problem;
  }
  if (const auto source = store::FindDataSource(QString::fromLatin1(data_source))) {
    return QStringLiteral("data source %1 (%2)").arg(source->name, source->database_path);
  }
  return file;
}

}  // namespace

int Paths(QTextStream& out) {
  const QString program = core::ProgramFolder();
  const core::Settings settings =
      core::ReadSettings(QDir(program).filePath(QString::fromLatin1(core::kSettingsFileName)));
  const core::Folders folders = core::SettleFolders(program, settings.data_path);
  out << "Program folder:    " << folders.program << '\n'
      << "Data folder:       " << folders.data << '\n'
      << "Main database:     " << StoreLocation(store::kMainDataSource, folders.MainDatabaseFile())
      << '\n'
      << "Exchange database: "
      << StoreLocation(store::kExchangeDataSource, folders.ExchangeDatabaseFile()) << '\n'
      << "Settings file:     " << folders.SettingsFile() << '\n';
  const QString flags = core::FindFlagArchive(folders.program);
  out << "Flag pictures:     " << (flags.isEmpty() ? QStringLiteral("not found") : flags) << '\n';
  return 0;
}

int Init(core::Session& session, QTextStream& out) {
  if (!session.StartUp()) return 1;
  // created_stores lists the stores StartUp made; when it is empty, both were already there.
  if (session.created_stores().isEmpty()) {
    out << "Both stores exist; nothing was changed.\n";
  }
  for (const QString& store : session.created_stores()) out << "Created " << store << '\n';
  return 0;
}

int Users(core::Session& session, QTextStream& out) {
  if (!session.StartUp()) return 1;
  // An empty optional means the read failed; a store with no users prints nothing and still
  // returns 0.
  const auto users = core::ListUsers(session.main());
  if (!users) {
    store::ReportMainErrors(session.prompter(), session.main());
    return 1;
  }
  for (const core::UserRecord& user : *users) out << user.name << '\t' << user.organization << '\n';
  return 0;
}

int AddUser(core::Session& session, const QString& name, const QString& organization,
            QTextStream& out) {
  if (!session.StartUp()) return 1;
  // A failed add prints nothing here and only gives exit code 1.
  const auto added = core::UserAccounts(session).Add(name, organization);
  if (!added) return 1;
  out << "Added user " << added->name << '\n';
  return 0;
}

int Show(core::Session& session, const QString& kind, const QString& key, QTextStream& out,
         QTextStream& err) {
  if (!session.StartUp()) return 1;
  QString problem;
  if (ShowRecord(session.main(), kind, key, out, problem)) return 0;
  err << problem << '\n';
  return 1;
}

}  // namespace tolvane::cli

namespace tolvane::cli {

int ExportChanges(core::Session& session, const QString& since, bool pack, QTextStream& out,
                  QTextStream& err) {
  QString problem;
  // The date is checked before StartUp, so a bad --since gives exit 2 without opening any store.
  const auto cutoff = exchange::ExportDateFromText(since, problem);
  if (!cutoff) {
    err << problem << '\n';
    return 2;
  }
  if (!session.StartUp()) return 1;
  exchange::ExportResult result;
  {
    // The braces end the progress scope before the messages below are sent.
    const store::ProgressScope progress(session.prompter());
    exchange::ChangeSetExport exporter(session);
    exporter.set_progress(progress.Function());
    result = exporter.Run(*cutoff, pack);
  }
  // The messages go where every other message of the tool goes: standard error.
  for (const exchange::ExportMessage& message : result.AllMessages()) {
    session.prompter().Notify(message.kind, message.text);
  }
  if (!result.ok) return 1;
  out << "Exchange database: " << result.exchange_file << '\n';
  if (pack) out << "Archive to send:   " << result.archive_file << '\n';
  return 0;
}

int ImportChanges(core::Session& session, bool yes, bool dry_run, QTextStream& out) {
  if (!session.StartUp()) return 1;
  // The import's text goes to out, not to the prompter; a newline is added only where the text
  // lacks one, so text that already ends in one is not followed by a blank line.
  const auto print = [&out](const QString& text, const QString&) {
    out << text << (text.endsWith(u'\n') ? "" : "\n");
  };
  exchange::ImportCommand command(session, print);
  // The first field is !yes, so it is true when the summary's question must be asked.
  const bool done = command.Run({!yes, dry_run});
  out.flush();
  return done ? 0 : 1;
}

bool LoadCropNames(core::Session& session) {
  records::CropNames names = records::ReadCropNamesAndIds(session.main());
  if (!names.ok) {
    store::ReportMainErrors(session.prompter(), session.main());
    return false;
  }
  // ListDeletions here, and the report command, call this after StartUp so the session holds crop
  // names before they use it.
  session.SetCropNames(std::move(names.crops));
  return true;
}

int ListDeletions(core::Session& session, QTextStream& out) {
  if (!session.StartUp() || !LoadCropNames(session)) return 1;
  if (!exchange::WriteDeletionList(session)) return 1;
  QFile file(exchange::DeletionListFile(session));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  // Carriage returns are removed so the file's line ends print as plain newlines.
  out << QString::fromUtf8(file.readAll()).remove(u'\r');
  out.flush();
  return 0;
}

int RepairChangeGuids(core::Session& session) {
  if (!session.StartUp()) return 1;
  // The repair reports through the prompter itself; only its result picks the exit code.
  return exchange::RepairChangeGuids(session.main(), session.exchange(), session.prompter()) ? 0
                                                                                             : 1;
}

}  // namespace tolvane::cli
