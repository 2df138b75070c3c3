#pragma once

#include <QString>
#include <optional>

#include "store/server_setting.h"

namespace tolvane::test {

// Whether the tests run against a PostgreSQL server (TOLVANE_TEST_STORE=server) rather than
// the embedded SQLite file. The server is the one TOLVANE_TEST_SERVER names (scripts/with-
// postgres starts one); every site gets a new database of its own on it.
bool OnServer();

// A new, empty database on the test server, dropped (with whatever still uses it) at the end.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Where it is; nothing when it could not be made (problem() says why).
  const std::optional<store::ServerSetting>& setting() const { return setting_; }
  const QString& problem() const { return problem_; }
  // Makes this database a copy of `other`, which nothing may be connected to meanwhile.
  bool BecomeCopyOf(const TestDatabase& other, QString* problem);
  // Runs a statement as the server's administrator, outside this database's connections.
  bool RunAsAdmin(const QString& sql, QString* problem = nullptr);

 private:
  std::optional<store::ServerSetting> setting_;
  QString problem_;
};

}  // namespace tolvane::test
