#pragma once

#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tolvane::test {

// What a run of the command-line tool gave.
struct Run {
  int code;
  QString out;
  QString err;
};

// The environment of a run for the site in `home`, kept from the machine's data sources and
// server setting.
inline QProcessEnvironment CliEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TOLVANE_HOME"), home);
  environment.insert(QStringLiteral("ODBCINI"), home + QStringLiteral("/no-odbc.ini"));
  environment.insert(QStringLiteral("ODBCSYSINI"), home);
  environment.remove(QStringLiteral("TOLVANE_SERVER"));
  return environment;
}

// Runs the tool; `as_nobody` runs it as a user who may read the site but not write to it.
inline Run Cli(const QString& home, const QStringList& arguments, bool as_nobody = false) {
  QProcess process;
  if (as_nobody && ::geteuid() == 0) {
    process.setChildProcessModifier([] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(127);
    });
  }
  process.setProcessEnvironment(CliEnvironment(home));
  process.start(QStringLiteral(CLI_PATH), arguments);
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace tolvane::test
