#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/session.h"
#include "support/scripted_prompter.h"
#include "support/test_database.h"

namespace tolvane::test {

// A clock that stands still until a test moves it.
class FixedClock : public store::Clock {
 public:
  explicit FixedClock(QDateTime now = {QDate(2010, 2, 10), QTime(9, 30, 5)}) : now_(now) {}
  QDateTime Now() const override { return now_; }
  void Set(QDateTime now) { now_ = now; }

 private:
  QDateTime now_;
};

// Keeps the machine's own ODBC data sources out of a test: unixODBC is pointed at an
// odbc.ini inside `folder` (absent until a test writes it).
void IsolateDataSources(const QString& folder);

// One site: a fresh program folder with both stores, a scripted prompter, a fixed clock and,
// unless asked otherwise, a signed-in user "Ann" of organization "Brask". On a server its
// main store is a new database, named in the program folder's server.ini and dropped at the
// end.
class TestSite {
 public:
  enum class Start { kSignedIn, kStartedUp, kNothing };
  explicit TestSite(Start start = Start::kSignedIn);

  QString Path(const QString& relative = {}) const;
  core::Session& session() { return *session_; }
  store::Connection& main() { return session_->main(); }
  ScriptedPrompter& prompter() { return prompter_; }
  FixedClock& clock() { return clock_; }

  // Adds a user row as the user window would.
  void AddUser(const QString& name, const QString& organization);
  // The site's server database; null on SQLite.
  TestDatabase* database() { return database_.get(); }
  // Makes the main store refuse a kind of write with `message`, as a failing disk or a
  // colleague's constraint would: `when` is e.g. "BEFORE UPDATE OF Treatment ON Crop".
  bool RefuseWrites(const QString& when, const QString& message);
  // The main store's own words for a statement that names a table it does not hold (a test
  // drops one to make a read fail), as they stand in its error description.
  QString NoSuchTable(const QString& table);
  // The number of rows of a table of the main store, or of rows matching `where`.
  qint64 Count(const QString& table, const QString& where = {}, const QVariantList& values = {});

 private:
  QTemporaryDir dir_;
  // Before the session, so that the session's connections end before it is dropped.
  std::unique_ptr<TestDatabase> database_;
  int refusals_ = 0;
  ScriptedPrompter prompter_;
  FixedClock clock_;
  std::unique_ptr<core::Session> session_;
};

}  // namespace tolvane::test
