/*
 * Creates and drops PostgreSQL databases for tests through an administrator connection to the
 * server that TOLVANE_TEST_SERVER names. The constructor makes a new database with a name unique
 * to this process and call, and the destructor drops it together with its open connections. Each
 * RunAsAdmin call opens a fresh administrator connection for one statement, and BecomeCopyOf uses
 * two such statements to rebuild a database from another as a template.
 */
#include "support/test_database.h"

#include <QCoreApplication>

#include "store/connection.h"

namespace tolvane::test {
namespace {

// Counts the databases this process made, so names never repeat within a run: process 4321's third
// one is tolvane_test_4321_3.
int databases = 0;

// The server's own maintenance database, from which test databases are made and dropped.
bool OpenAdmin(store::Connection& admin, QString* problem) {
  const QString url = qEnvironmentVariable("TOLVANE_TEST_SERVER");
  if (url.isEmpty()) {
    *problem = QStringLiteral(
        "These tests run against a PostgreSQL server, but TOLVANE_TEST_SERVER is not set: run "
        "them through scripts/with-postgres (scripts/test does)");
    return false;
  }
  const auto server = store::ParseServerUrl(url, problem);
  if (!server) return false;
  admin.UseServer(server);
  // The error text is taken from the connection only when the open itself fails; an unset variable
  // or an unparsable URL has already filled in `problem`.
  if (admin.Open({})) return true;
  *problem = admin.ErrorText();
  return false;
}

}  // namespace

bool OnServer() { return qEnvironmentVariable("TOLVANE_TEST_STORE") == u"server"; }

TestDatabase::TestDatabase() {
  store::Connection admin(QStringLiteral("TestServer"));
  // On failure problem_ holds the reason and setting_ stays empty, which is what setting() reports
  // to the caller.
  if (!OpenAdmin(admin, &problem_)) return;
  store::ServerSetting setting = *admin.server();
  setting.database =
      QStringLiteral("tolvane_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databases);
  if (!admin.Run(QStringLiteral("CREATE DATABASE %1").arg(setting.database))) {
    problem_ = admin.ErrorText();
    return;
  }
  // setting_ is set only after CREATE DATABASE succeeded, so the destructor drops only databases
  // this object made.
  setting_ = setting;
}

TestDatabase::~TestDatabase() {
  if (setting_) {
    RunAsAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(setting_->database));
  }
}

bool TestDatabase::BecomeCopyOf(const TestDatabase& other, QString* problem) {
  // Returns false without filling `problem` when either database was never made.
  if (!setting_ || !other.setting_) return false;
  // The && means CREATE runs only after DROP succeeded; a PostgreSQL template copy needs the
  // source free of connections.
  return RunAsAdmin(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(setting_->database),
                    problem) &&
         RunAsAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                        .arg(setting_->database, other.setting_->database),
                    problem);
}

bool TestDatabase::RunAsAdmin(const QString& sql, QString* problem) {
  store::Connection admin(QStringLiteral("TestServer"));
  QString why;
  const bool ran = OpenAdmin(admin, &why) && admin.Run(sql);
  // The reason from OpenAdmin, when there is one, wins over the connection's own error text.
  if (!ran && problem) *problem = why.isEmpty() ? admin.ErrorText() : why;
  return ran;
}

}  // namespace tolvane::test
