/*
 * Entry point of tolvane-cli: picks the kind of Qt application, builds one session over a
 * CliPrompter and a clock, then dispatches on the first argument to a command function whose
 * return value becomes the exit code. The number and shape of each command's arguments are checked
 * here before it runs; a call that does not fit prints a line naming what the command takes, then
 * kUsage, and exits 2. Paths and the server commands do not use the session; the others take it.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>
#include <optional>
#include <utility>

#include "cli/cli_prompter.h"
#include "cli/commands.h"
#include "cli/report_commands.h"
#include "cli/server_commands.h"
#include "core/driver_log.h"

namespace {

// Printed for help, --help and -h, and after every usage error.
constexpr char kUsage[] =
    "Usage: tolvane-cli COMMAND\n"
    "Commands:\n"
    "  paths   print the program, data and database folders, the settings file and FLAG.ZIP\n"
    "  init    create the stores that do not exist yet; an existing store is left as it is\n"
    "  users   list the users: name, a tab, organization, one user a line\n"
    "  add-user NAME --organization ORG\n"
    "          add a user, stamped with the last user signed in (else with NAME itself)\n"
    "  show crop|pathogen|country ID-OR-NAME\n"
    "          print one record with its stamps, synonyms and references\n"
    "  report LIST [--crop NAME] [--country NAME] [--region NAME] [--format csv|xlsx|pdf]\n"
    "          [--output FILE] [--force]\n"
    "          one report list (imports, pathogens, countries, references, crops,\n"
    "          pathogencrops) with the columns ZEB.INI switches on; CSV to standard output\n"
    "          unless a file is named, a spreadsheet to MyOutput.xls in the program folder\n"
    "  evidence --crop NAME --country NAME --output FILE.pdf [--force]\n"
    "          a printable sheet of a country's import requirements for a crop\n"
    "          A file is never written over the site's own stores or settings; --force\n"
    "          writes into an existing FIFO or character device, which is otherwise refused\n"
    "  export --since YYYY-MM-DD [--no-pack]\n"
    "          export every change since that day into ZEB_Import.mdb and pack it into\n"
    "          ZEB_Import.7z (--no-pack leaves the archive as it was); prints where they are\n"
    "  import [--yes] [--dry-run]\n"
    "          import ZEB_Import.7z (else ZEB_Import.mdb) of the exchange folder: prints the\n"
    "          summary and asks first unless --yes; --dry-run prints what the import would\n"
    "          change and leaves the main database as it is\n"
    "  deletions\n"
    "          write DeletionList.txt and print it: the rows here that the change set of the\n"
    "          exchange folder would delete\n"
    "  repair-change-guids\n"
    "          give change records without a GUID one, in both stores\n"
    "  server init postgresql://USER@HOST:PORT/DATABASE\n"
    "          give an empty database on a PostgreSQL server the tables and countries of a\n"
    "          main database, and make it this site's main database (server.ini in the\n"
    "          program folder); the password comes from ~/.pgpass or PGPASSWORD\n"
    "  server migrate --from FILE\n"
    "          copy every row of an embedded main database into the site's server database,\n"
    "          which must hold no records yet; every table's count and checksum are checked\n"
    "  server check\n"
    "          connect to the site's server and check its version and its tables\n"
    "The program folder is $TOLVANE_HOME, or ~/.local/share/tolvane when it is not set.\n";

// NAME and the value of --organization, each at most once and in any order. A missing one is
// left empty, for the add's own checks to name.
std::optional<std::pair<QString, QString>> ParseAddUser(const QStringList& arguments) {
  // Each optional stays empty until its value is seen, which is what lets a second NAME or a
  // second --organization be refused.
  std::optional<QString> name;
  std::optional<QString> organization;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == u"--organization") {
      // --organization as the last argument has no value and fails the parse, as does a repeat.
      if (organization || i + 1 >= arguments.size()) return std::nullopt;
      organization = arguments[++i];
    } else if (argument.startsWith(QStringLiteral("--organization="))) {
      if (organization) return std::nullopt;
      // section(u'=', 1) keeps everything after the first equals sign, e.g. "--organization=A=B"
      // gives "A=B".
      organization = argument.section(u'=', 1);
    } else if (!name) {
      name = argument;
    } else {
      return std::nullopt;
    }
  }
  return std::pair{name.value_or(QString()), organization.value_or(QString())};
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList raw_arguments;
  // The raw arguments are read before any application exists, since NeedsPages must decide which
  // kind to build.
  for (int i = 1; i < argc; ++i) raw_arguments << QString::fromLocal8Bit(argv[i]);
  // Pages need fonts, and fonts a GUI application; it never needs a display.
  std::unique_ptr<QCoreApplication> app;
  if (tolvane::cli::NeedsPages(raw_arguments)) {
    // The platform is set before the QGuiApplication is built, because Qt picks its platform when
    // the application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  tolvane::core::SendDriverWarningsToLog();
  QTextStream out(stdout);
  QTextStream err(stderr);
  // mid(1) drops the program name, so arguments[0] is the command; value(0) gives an empty command
  // when none was given.
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const QString command = arguments.value(0);

  tolvane::cli::CliPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::core::Session session(prompter, clock);
  if (command == u"paths") return tolvane::cli::Paths(out);
  if (command == u"init") return tolvane::cli::Init(session, out);
  if (command == u"users") {
    // A size of 1 means only the command itself.
    if (arguments.size() == 1) return tolvane::cli::Users(session, out);
    err << "users takes no arguments\n" << kUsage;
    return 2;
  }
  if (command == u"add-user") {
    if (const auto parsed = ParseAddUser(arguments.mid(1))) {
      return tolvane::cli::AddUser(session, parsed->first, parsed->second, out);
    }
    err << "add-user takes a name and, after --organization, an organization\n" << kUsage;
    return 2;
  }
  if (command == u"show") {
    // Exactly a kind and a key; a name with spaces must be passed as one quoted argument.
    if (arguments.size() == 3) {
      return tolvane::cli::Show(session, arguments[1], arguments[2], out, err);
    }
    err << "show takes a kind (crop, pathogen or country) and an ID or a name\n" << kUsage;
    return 2;
  }
  if (command == u"report") return tolvane::cli::Report(session, arguments.mid(1), out, err);
  if (command == u"evidence") return tolvane::cli::Evidence(session, arguments.mid(1), out, err);
  if (command == u"export") {
    const QStringList options = arguments.mid(1);
    // The accepted shapes are --since DATE (two options) or those plus one --no-pack (three), in
    // any order; e.g. "--no-pack --since 2020-01-01" gives since 1, size 3, and passes.
    const qsizetype since = options.indexOf(QStringLiteral("--since"));
    const bool no_pack = options.contains(QStringLiteral("--no-pack"));
    if (since >= 0 && since + 1 < options.size() && options.size() == (no_pack ? 3 : 2) &&
        options.count(QStringLiteral("--no-pack")) <= 1) {
      return tolvane::cli::ExportChanges(session, options[since + 1], !no_pack, out, err);
    }
    err << "export takes --since YYYY-MM-DD and, optionally, --no-pack\n" << kUsage;
    return 2;
  }
  if (command == u"import") {
    const QStringList options = arguments.mid(1);
    const bool yes = options.contains(QStringLiteral("--yes"));
    const bool dry_run = options.contains(QStringLiteral("--dry-run"));
    // Each flag counts once, so the size matches only when nothing else was given; "--yes --yes"
    // gives a size of 2 against 1 and is refused.
    if (options.size() == int(yes) + int(dry_run)) {
      return tolvane::cli::ImportChanges(session, yes, dry_run, out);
    }
    err << "import takes --yes and --dry-run, each at most once\n" << kUsage;
    return 2;
  }
  if (command == u"deletions") {
    if (arguments.size() == 1) return tolvane::cli::ListDeletions(session, out);
    err << "deletions takes no arguments\n" << kUsage;
    return 2;
  }
  if (command == u"repair-change-guids") {
    if (arguments.size() == 1) return tolvane::cli::RepairChangeGuids(session);
    err << "repair-change-guids takes no arguments\n" << kUsage;
    return 2;
  }
  if (command == u"server") return tolvane::cli::Server(arguments.mid(1), out, err);
  if (command == u"help" || command == u"--help" || command == u"-h") {
    out << kUsage;
    return 0;
  }
  // With no command at all, only the usage is printed, and the exit code is still 2.
  err << (command.isEmpty() ? QString() : QStringLiteral("Unknown command: %1\n").arg(command))
      << kUsage;
  return 2;
}
