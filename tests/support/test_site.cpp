#include "support/test_site.h"

#include <QDir>
#include <QTest>

#include "store/helpers.h"

namespace tolvane::test {

void IsolateDataSources(const QString& folder) {
  qputenv("ODBCINI", QDir(folder).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
  qputenv("ODBCSYSINI", folder.toLocal8Bit());
}

TestSite::TestSite(Start start) {
  IsolateDataSources(dir_.path());
  session_ = std::make_unique<core::Session>(prompter_, clock_, Path(QStringLiteral("home")));
  if (start == Start::kNothing) return;
  if (!session_->StartUp()) {
    QTest::qFail(qPrintable(prompter_.texts().join(u'\n')), __FILE__, __LINE__);
    return;
  }
  if (start == Start::kSignedIn) {
    AddUser(QStringLiteral("Ann"), QStringLiteral("Brask"));
    session_->SignIn({QStringLiteral("Ann"), {}, QStringLiteral("Brask")});
  }
}

QString TestSite::Path(const QString& relative) const {
  return relative.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(relative);
}

void TestSite::AddUser(const QString& name, const QString& organization) {
  const store::Stamps stamps = store::GetStamps(clock_);
  if (!main().Run(
          QStringLiteral("INSERT INTO \"User\" (UserGUID, \"User\", Organization, "
                         "AddedByUser, AddedByDate, AddedByTime, ChangedByUser, "
                         "ChangedByDate, ChangedByTime) VALUES (?, ?, ?, ?, ?, ?, '', 0, 0)"),
          {store::NewRecordGuid(), name, organization, name, stamps.date, stamps.time})) {
    QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  }
}

qint64 TestSite::Count(const QString& table, const QString& where, const QVariantList& values) {
  QString sql = QStringLiteral("SELECT COUNT(*) AS xCount FROM ") + table;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  const QVariant count = main().Scalar(sql, values);
  if (!count.isValid()) QTest::qFail(qPrintable(main().ErrorText()), __FILE__, __LINE__);
  return count.toLongLong();
}

}  // namespace tolvane::test
