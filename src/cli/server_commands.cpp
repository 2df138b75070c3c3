/*
 * Parses the server subcommands and runs each against a connection on the main data source that is
 * pointed at a PostgreSQL server. Server chooses the action by its words and its argument count.
 * Init takes the server from the URL it is given and, once the store layer has set it up, writes
 * it as the site's setting. Migrate and check instead read that setting through SiteServer. Each
 * store call returns an AdminOutcome, whose lines Print sends to out or err and whose ok flag
 * becomes the exit code: 0 for done, 1 for failed, 2 for misused.
 */
#include "cli/server_commands.h"

#include <QDir>

#include "core/folders.h"
#include "store/server_admin.h"
#include "store/server_setting.h"
#include "store/store_files.h"

namespace tolvane::cli {
namespace {

constexpr char kServerUsage[] =
    "server takes one of:\n"
    "  server init postgresql://USER@HOST:PORT/DATABASE\n"
    "  server migrate --from FILE\n"
    "  server check\n";

// What was done goes to `out`, why nothing was done to `err`; a check's findings are its
// report either way.
int Print(const store::AdminOutcome& outcome, QTextStream& out, QTextStream& err,
          bool report = false) {
  // A check's lines go to out even when it fails, so its findings read as the command's output;
  // every other failure goes to err.
  for (const QString& line : outcome.lines) (outcome.ok || report ? out : err) << line << '\n';
  return outcome.ok ? 0 : 1;
}

// The server the program folder's setting names; says why there is none.
std::optional<store::ServerSetting> SiteServer(const QString& program, QTextStream& err) {
  const store::ServerChoice choice = store::FindServerSetting(program);
  if (!choice.problem.isEmpty()) {
    err << choice.problem << '\n';
    return std::nullopt;
  }
  // With no problem and no server, the hint is printed and the empty optional is still returned
  // below, so the caller exits with 1.
  if (!choice.server) {
    err << "No database server is set: run tolvane-cli server init URL first, or name it in "
        << QDir(program).filePath(QString::fromLatin1(store::kServerSettingsFileName))
        << " (Server=postgresql://user@host:port/database) or in $" << store::kServerVariable
        << '\n';
  }
  return choice.server;
}

int Init(const QString& url, const QString& program, QTextStream& out, QTextStream& err) {
  QString problem;
  const auto server = store::ParseServerUrl(url, &problem);
  if (!server) {
    err << problem << '\n';
    return 2;
  }
  store::Connection main(QString::fromLatin1(store::kMainDataSource));
  main.UseServer(server);
  const store::AdminOutcome outcome = store::InitServer(main);
  // On failure the outcome is printed and the setting is left untouched, so a failed init never
  // makes the folder name that server.
  if (!outcome.ok) return Print(outcome, out, err);
  Print(outcome, out, err);
  // The setting is written only after the server was set up, and the outcome above is already
  // printed, so the person still sees what the server did if this write fails.
  if (!store::WriteServerSetting(program, *server)) {
    err << "The server setting could not be written to "
        << QDir(program).filePath(QString::fromLatin1(store::kServerSettingsFileName)) << '\n';
    return 1;
  }
  out << "This site now keeps its main database there ("
      << QDir(program).filePath(QString::fromLatin1(store::kServerSettingsFileName)) << ")\n";
  // A non-empty variable is only pointed out here; nothing in this command changes or clears it.
  if (!qEnvironmentVariable(store::kServerVariable).isEmpty()) {
    out << "$" << store::kServerVariable << " is set and names the server while it is\n";
  }
  return 0;
}

}  // namespace

int Server(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  const QString program = core::ProgramFolder();
  const QString action = arguments.value(0);
  // Init needs exactly the URL; any other count falls through to the usage text and exit code 2.
  if (action == u"init" && arguments.size() == 2) return Init(arguments[1], program, out, err);
  if ((action == u"migrate" && arguments.size() == 3 && arguments[1] == u"--from") ||
      (action == u"check" && arguments.size() == 1)) {
    const auto server = SiteServer(program, err);
    if (!server) return 1;
    store::Connection main(QString::fromLatin1(store::kMainDataSource));
    main.UseServer(server);
    // Check passes report as true, so all of its findings go to out whatever its result.
    if (action == u"check") return Print(store::CheckServer(main), out, err, true);
    return Print(store::MigrateToServer(arguments[2], main), out, err);
  }
  err << kServerUsage;
  return 2;
}

}  // namespace tolvane::cli
