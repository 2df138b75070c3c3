#pragma once

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTest>

#include "cli_run.h"

// A site that sends a change set of many records, made through the command-line tool, and
// the plain look at a site's embedded store that the import tests compare before and after.
namespace tolvane::test {

inline QString MainFile(const QString& home) {
  return home + QStringLiteral("/Database/Tolvane.mdb");
}
inline QString ArchiveFile(const QString& home) {
  return home + QStringLiteral("/Database/ZEB_Import.7z");
}

// Runs statements on a store of a site that no program has open.
class Store {
 public:
  explicit Store(const QString& file) : name_(QStringLiteral("store%1").arg(++count_)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    QVERIFY(db.open());
  }
  ~Store() {
    QSqlDatabase::database(name_).close();
    QSqlDatabase::removeDatabase(name_);
  }
  QSqlQuery Query() const { return QSqlQuery(QSqlDatabase::database(name_)); }

  // Every row of every table, in order: equal dumps mean equal stores.
  QByteArray Dump() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QSqlQuery tables = Query();
    tables.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
      QSqlQuery rows = Query();
      if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid")
                         .arg(tables.value(0).toString()))) {
        return "unreadable: " + rows.lastError().text().toUtf8();
      }
      hash.addData(tables.value(0).toString().toUtf8());
      while (rows.next()) {
        for (int i = 0; i < rows.record().count(); ++i) {
          hash.addData(rows.value(i).toString().toUtf8() + '\x1f');
        }
        hash.addData("\n");
      }
    }
    return hash.result().toHex();
  }

 private:
  QString name_;
  static inline int count_ = 0;
};

// A site whose store holds `crops` crops, each with one change record, and the change set
// it exported of them.
inline void MakeSendingSite(const QString& home, int crops) {
  QCOMPARE(Cli(home, {QStringLiteral("init")}).code, 0);
  {
    Store store(MainFile(home));
    QSqlQuery query = store.Query();
    QVERIFY(query.exec(QStringLiteral("BEGIN")));
    for (int i = 1; i <= crops; ++i) {
      const QString guid = QStringLiteral("{crop-%1}").arg(i, 8, 10, QChar(u'0'));
      QVERIFY(query.exec(QStringLiteral("INSERT INTO Crop VALUES (%1, '%2', 'crop %1', '', '', "
                                        "'Grown on the plains of site A, row %1.', '', '', "
                                        "'Ann', 20100210, %3, 'Ann', 20100211, 100)")
                             .arg(i)
                             .arg(guid)
                             .arg(80000 + i % 60)));
      QVERIFY(query.exec(QStringLiteral("INSERT INTO Change VALUES (%1, '{change-%1}', 'Crop', "
                                        "'Description', '', 'Grown on the plains of site A, "
                                        "row %1.', '%2', %1, 'Ann', 20100211, 100)")
                             .arg(i)
                             .arg(guid)));
    }
    QVERIFY(query.exec(QStringLiteral("COMMIT")));
  }
  const Run exported = Cli(
      home, {QStringLiteral("export"), QStringLiteral("--since"), QStringLiteral("2010-01-01")});
  QVERIFY2(exported.code == 0, qPrintable(exported.err));
}

}  // namespace tolvane::test
