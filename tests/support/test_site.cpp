/*
 * Builds one test site in a temporary folder: ODBC sources and the machine's server setting are
 * shut out, a server run gets a new database named in the program folder, then a session is made
 * and, unless asked otherwise, started and signed in as Ann. The remaining helpers run SQL on the
 * site's main store for tests. AddUser, RefuseWrites, NoSuchTable and Count all need a started
 * session, since they go through main().
 */
#include "support/test_site.h"

#include <QDir>
#include <QTest>

#include "store/helpers.h"

namespace tolvane::test {

void IsolateDataSources(const QString& folder) {
  // unixODBC reads ODBCINI for the user's data sources and ODBCSYSINI for the folder of the system
  // ones, so both point inside the site folder.
  qputenv("ODBCINI", QDir(folder).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
  qputenv("ODBCSYSINI", folder.toLocal8Bit());
}

TestSite::TestSite(Start start) {
  IsolateDataSources(dir_.path());
  // The machine's own server setting must not reach a test.
  qunsetenv(store::kServerVariable);
  if (OnServer()) {
    // The server setting must be written into the home folder before the session below is made, so
    // that the session finds the new database.
    database_ = std::make_unique<TestDatabase>();
    if (!database_->setting() ||
        !store::WriteServerSetting(Path(QStringLiteral("home")), *database_->setting())) {
      // Without its server no test of this run can say anything: stop with the reason.
      qFatal("%s", qPrintable(database_->problem()));
    }
  }
  session_ = std::make_unique<core::Session>(prompter_, clock_, Path(QStringLiteral("home")));
  // kNothing leaves the session made but not started, for tests that drive StartUp themselves.
  if (start == Start::kNothing) return;
  if (!session_->StartUp()) {
    // StartUp explains a failure through the prompter, so its texts become the failure message.
    QTest::qFail(qPrintable(prompter_.texts().join(u'\n')), __FILE__, __LINE__);
    return;
  }
  if (start == Start::kSignedIn) {
    // Ann adds herself (AddedByUser "Ann") before signing in, so she exists as a user row of
    // organization Brask.
    AddUser(QStringLiteral("Ann"), QStringLiteral("Brask"));
    session_->SignIn({QStringLiteral("Ann"), {}, QStringLiteral("Brask")});
  }
}

QString TestSite::Path(const QString& relative) const {
  return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
}

void TestSite::AddUser(const QString& name, const QString& organization) {
  const store::Stamps stamps = store::GetStamps(clock_);
  // The changed stamps '', 0, 0 mark a row never changed; the added stamps take the clock's date
  // and time.
  if (!main().Run(
          QStringLiteral("INSERT INTO \"User\" (UserGUID, \"User\", Organization, "
                         "AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                         "ChangedByDate, ChangedByTime) VALUES (?, ?, ?, ?, ?, ?, '', 0, 0)"),
          {store::NewRecordGuid(), name, organization, name, stamps.date, stamps.time})) {
    QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  }
}

bool TestSite::RefuseWrites(const QString& when, const QString& message) {
  // A counter gives each refusal its own trigger name, refuse_1, refuse_2 and so on, so several
  // can stand at once.
  const QString name = QStringLiteral("refuse_%1").arg(++refusals_);
  if (main().dialect() == store::Dialect::kSqlite) {
    return main().Run(QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                          .arg(name, when, message));
  }
  // PostgreSQL triggers call a function, so a plpgsql function raising `message` is made first and
  // the trigger then runs it for each row.
  return main().Run(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION '%2'; END$$")
                        .arg(name, message)) &&
         main().Run(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                        .arg(name, when));
}

QString TestSite::NoSuchTable(const QString& table) {
  // PostgreSQL folds unquoted names to lower case, so table "Crop" gives relation "crop" does not
  // exist.
  return main().dialect() == store::Dialect::kSqlite
             ? QStringLiteral("no such table: ") + table
             : QStringLiteral("relation \"%1\" does not exist").arg(table.toLower());
}

qint64 TestSite::Count(const QString& table, const QString& where, const QVariantList& values) {
  QString sql = QStringLiteral("SELECT COUNT(*) AS xCount FROM ") + table;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  const QVariant count = main().Scalar(sql, values);
  // An invalid result fails the test, yet the call still returns 0 so callers go on.
  if (!count.isValid()) QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  return count.toLongLong();
}

}  // namespace tolvane::test
