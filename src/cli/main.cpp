#include <QCoreApplication>
#include <QTextStream>

#include "cli/cli_prompter.h"
#include "cli/commands.h"

namespace {

constexpr char kUsage[] =
    "Usage: tolvane-cli COMMAND\n"
    "Commands:\n"
    "  paths   print the program, data and database folders and the settings file\n"
    "  init    create the stores that do not exist yet; an existing store is left as it is\n"
    "The program folder is $TOLVANE_HOME, or ~/.local/share/tolvane when it is not set.\n";

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const QString command = arguments.value(0);

  tolvane::cli::CliPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::shell::Session session(prompter, clock);
  if (command == u"paths") return tolvane::cli::Paths(out);
  if (command == u"init") return tolvane::cli::Init(session, out);
  if (command == u"help" || command == u"--help" || command == u"-h") {
    out << kUsage;
    return 0;
  }
  err << (command.isEmpty() ? QString() : QStringLiteral("Unknown command: %1\n").arg(command))
      << kUsage;
  return 2;
}
