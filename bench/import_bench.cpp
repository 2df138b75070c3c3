// Times the import of a change set into a site's store against the sqlite3 tool copying the
// same rows with ATTACH and INSERT ... SELECT per table.
//   tolvane-bench-import generate <site> <rows>   makes a receiving store of <rows> records
//                                                 and a change set of about <rows> records
//   tolvane-bench-import run <site> [--server <url>]
//                                                 times both sides and prints the ratio; with
//                                                 a server's maintenance database, also the
//                                                 import into a store on that server
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <functional>

#include "bench_support.h"
#include "core/session.h"
#include "exchange/archive_7z.h"
#include "exchange/change_set_export.h"
#include "exchange/import_command.h"
#include "exchange/import_tables.h"
#include "store/schema.h"
#include "store/server_admin.h"
#include "store/server_setting.h"
#include "store/store_files.h"

namespace {

using tolvane::store::Kind;
using tolvane::store::SqlName;

// Share of the records per table, in thousandths, parents first.
const std::vector<std::pair<QString, int>> kShares = {{"Pathogen", 80},
                                                      {"Crop", 80},
                                                      {"Link", 60},
                                                      {"CropSynonym", 120},
                                                      {"PathogenSynonym", 120},
                                                      {"PathogenLink", 60},
                                                      {"CropLink", 60},
                                                      {"CropCountry", 120},
                                                      {"PathogenCrop", 120},
                                                      {"PathogenCropLink", 60},
                                                      {"CropCountryPathogen", 120}};
// The text field an update changes, per table that gets updates.
const std::vector<std::pair<QString, QString>> kUpdated = {{"Crop", "Description"},
                                                           {"Pathogen", "Description"},
                                                           {"Link", "Description"},
                                                           {"CropSynonym", "Description"},
                                                           {"PathogenSynonym", "Description"},
                                                           {"CropCountry", "ShippingRequirement"},
                                                           {"PathogenCrop", "Symptoms"}};
// The tables whose rows nothing refers to: what the sending site deletes.
const QStringList kLeaves = {"CropSynonym", "PathogenSynonym",  "PathogenLink",
                             "CropLink",    "PathogenCropLink", "CropCountryPathogen"};

constexpr qint32 kCutoff = 20100101;

QString MainFile(const QString& site) { return site + "/Database/Tolvane.mdb"; }

// Writes rows into one store the quick way: prepared inserts in one transaction.
class Writer {
 public:
  Writer(QSqlDatabase db, tolvane::bench::Filler& fill) : db_(std::move(db)), fill_(fill) {
    QSqlQuery countries(db_);
    countries.exec(QStringLiteral("SELECT Country FROM Country"));
    while (countries.next()) countries_ << countries.value(0).toString();
    for (const auto& [table, share] : kShares) {
      QSqlQuery last(db_);
      last.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                    .arg(tolvane::store::FindTable(table)->id_column, table));
      last.next();
      count_[table] = last.value(0).toLongLong();
    }
  }

  // Adds `count` records of `table`, each under a parent that exists. They are made one after
  // the other from `start` over `days`, as a site makes them: IDs in the order of creation.
  bool Add(const QString& table_name, qint64 count, const QDate& start, int days) {
    const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
    const tolvane::exchange::IdTable& id_table = *tolvane::exchange::FindIdTable(table_name);
    QStringList names;
    for (const auto& column : table.columns) names << SqlName(column.name);
    QSqlQuery insert(db_);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(SqlName(table.name), names.join(u','),
                            QStringLiteral("?,").repeated(names.size()).chopped(1)));
    for (qint64 row = 0; row < count; ++row) {
      const qint64 id = ++count_[table_name];
      const QDateTime made =
          QDateTime(start, QTime(0, 0)).addSecs(days * 86400LL * row / std::max<qint64>(count, 1));
      int position = 0;
      for (const auto& column : table.columns) {
        QVariant value;
        switch (column.kind) {
          case Kind::kId: {
            value = id;
            for (const auto& parent : id_table.parents) {
              if (parent.column == column.name) value = fill_.Pick(1, count_[parent.parent]);
            }
            break;
          }
          case Kind::kGuid:
            value = fill_.Guid();
            break;
          case Kind::kUser:
            value = QStringLiteral("User %1").arg(fill_.Pick(1, 20));
            break;
          case Kind::kDate:
            value =
                column.name.startsWith(u"Changed") ? 0 : made.date().toString("yyyyMMdd").toInt();
            break;
          case Kind::kTime:
            value = column.name.startsWith(u"Changed") ? 0 : made.time().toString("hhmmss").toInt();
            break;
          case Kind::kText:
            value = column.name == u"Country" ? countries_.at(fill_.Pick(0, countries_.size() - 1))
                                              : fill_.Words(fill_.Pick(5, 40));
            break;
          case Kind::kLongText:
            value = fill_.Words(fill_.Pick(100, 700));
            break;
        }
        insert.bindValue(position++, value);
      }
      if (!insert.exec()) return Failed(insert);
    }
    return true;
  }

  // Edits one text field of `count` records the way a tab does: the value, the Changed
  // stamps and a change record.
  bool Update(qint64 count, qint32 date) {
    QSqlQuery change(db_);
    change.prepare(QStringLiteral("INSERT INTO Change VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery next(db_);
    next.exec(QStringLiteral("SELECT COALESCE(MAX(ChangeID), 0) FROM Change"));
    next.next();
    qint64 change_id = next.value(0).toLongLong();
    for (qint64 i = 0; i < count; ++i) {
      const auto& [table_name, field] = kUpdated[static_cast<size_t>(i) % kUpdated.size()];
      const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
      const qint64 id = fill_.Pick(1, count_[table_name]);
      const QString value = fill_.Words(fill_.Pick(50, 400));
      const QString user = QStringLiteral("User %1").arg(fill_.Pick(1, 20));
      const qint32 time = QTime(0, 0)
                              .addSecs(int(i * 86399 / std::max<qint64>(count, 1)))
                              .toString("hhmmss")
                              .toInt();
      QSqlQuery guid(db_);
      guid.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(table.guid_column, table.name, table.id_column));
      guid.addBindValue(id);
      if (!guid.exec() || !guid.next()) continue;  // deleted meanwhile
      QSqlQuery update(db_);
      update.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, ChangedByUser = ?, ChangedByDate = ?, "
                                    "ChangedByTime = ? WHERE %3 = ?")
                         .arg(table.name, field, table.id_column));
      for (const QVariant& v : QVariantList{value, user, date, time, id}) update.addBindValue(v);
      if (!update.exec()) return Failed(update);
      for (const QVariant& v : QVariantList{++change_id, fill_.Guid(), table.name, field,
                                            QStringLiteral("(earlier text)"), value, guid.value(0),
                                            id, user, date, time}) {
        change.addBindValue(v);
      }
      if (!change.exec()) return Failed(change);
    }
    return true;
  }

  // Deletes `count` records nothing refers to, each with its replacement record.
  bool Delete(qint64 count, qint32 date) {
    QSqlQuery replaced(db_);
    replaced.prepare(QStringLiteral("INSERT INTO ReplacedGUID VALUES (?, '', ?, ?, ?, ?)"));
    for (qint64 i = 0; i < count; ++i) {
      const QString& table_name = kLeaves[static_cast<qsizetype>(i % kLeaves.size())];
      const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
      QSqlQuery victim(db_);
      victim.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? RETURNING %3")
                         .arg(table.name, table.id_column, table.guid_column));
      victim.addBindValue(fill_.Pick(1, count_[table_name]));
      if (!victim.exec()) return Failed(victim);
      if (!victim.next()) continue;  // deleted already
      for (const QVariant& v : QVariantList{victim.value(0), table.name, QStringLiteral("User 1"),
                                            date, fill_.Pick(0, 235959)}) {
        replaced.addBindValue(v);
      }
      if (!replaced.exec()) return Failed(replaced);
    }
    return true;
  }

 private:
  static bool Failed(const QSqlQuery& query) {
    QTextStream(stderr) << query.lastError().text() << '\n';
    return false;
  }

  QSqlDatabase db_;
  tolvane::bench::Filler& fill_;
  QStringList countries_;
  QHash<QString, qint64> count_;
};

bool OpenFast(tolvane::store::Connection& connection, const QString& file) {
  if (!tolvane::store::OpenStore(connection, file, tolvane::store::StoreRole::kMain)) {
    QTextStream(stderr) << connection.ErrorText();
    return false;
  }
  QSqlQuery(connection.Database()).exec("PRAGMA synchronous = OFF");
  return true;
}

// The receiving site b holds `rows` records made in 2009. The sending site a starts as a copy
// of it, then adds 65% of `rows` new records, updates 30% and deletes 5%, all in 2010, and
// exports them; b keeps a pristine copy of its store and the archive for every run.
int Generate(const QString& site, qint64 rows) {
  const QString a = site + "/a";
  const QString b = site + "/b";
  tolvane::bench::IsolateDataSources(site);
  QDir(site).removeRecursively();
  QDir().mkpath(a + "/Database");
  QDir().mkpath(b + "/Database");
  tolvane::bench::Filler fill;
  {
    tolvane::store::Connection main(QStringLiteral("bench receiving store"));
    if (!OpenFast(main, MainFile(b))) return 1;
    QSqlDatabase db = main.Database();
    db.transaction();
    Writer writer(db, fill);
    for (const auto& [table, share] : kShares) {
      if (!writer.Add(table, std::max<qint64>(1, rows * share / 1000), QDate(2009, 1, 1), 360)) {
        return 1;
      }
    }
    db.commit();
  }
  QFile::copy(MainFile(b), MainFile(a));
  QFile::copy(MainFile(b), MainFile(b) + ".pristine");
  {
    tolvane::store::Connection main(QStringLiteral("bench sending store"));
    if (!OpenFast(main, MainFile(a))) return 1;
    QSqlDatabase db = main.Database();
    db.transaction();
    Writer writer(db, fill);
    for (const auto& [table, share] : kShares) {
      if (!writer.Add(table, std::max<qint64>(1, rows * 65 / 100 * share / 1000), QDate(2010, 2, 1),
                      14)) {
        return 1;
      }
    }
    if (!writer.Update(rows * 30 / 100, 20100215) || !writer.Delete(rows * 5 / 100, 20100216)) {
      return 1;
    }
    db.commit();
  }
  tolvane::bench::StderrPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::core::Session session(prompter, clock, a);
  if (!session.StartUp()) return 1;
  tolvane::exchange::ChangeSetExport change_set(session);
  const tolvane::exchange::ExportResult exported = change_set.Run(kCutoff, true);
  for (const tolvane::exchange::ExportMessage& message : exported.AllMessages()) {
    prompter.Notify(message.kind, message.text);
  }
  if (!exported.ok) return 1;
  QFile::copy(change_set.ArchiveFile(), b + "/ZEB_Import.7z.pristine");
  QFile::copy(change_set.ExchangeFile(), b + "/exchange.mdb");
  QTextStream(stdout) << "Generated " << site << ": a store of " << rows
                      << " records and a change set from a copy of it\n";
  return 0;
}

// Puts the receiving site back as it was before any import.
bool Restore(const QString& b) {
  QFile::remove(MainFile(b));
  QFile::remove(b + "/Database/ZEB_Import.7z");
  QFile::remove(b + "/Database/ZEB_Backup.mdb");
  return QFile::copy(MainFile(b) + ".pristine", MainFile(b)) &&
         QFile::copy(b + "/ZEB_Import.7z.pristine", b + "/Database/ZEB_Import.7z");
}

// The floor: sqlite3 copying the change set's rows into the store, one INSERT ... SELECT per
// table (a row the store has already is replaced), and deleting what the change set deletes.
QString FloorScript(const QString& exchange) {
  QString script = QStringLiteral("ATTACH '%1' AS x;\nBEGIN;\n").arg(exchange);
  for (const tolvane::store::Table& table : tolvane::store::Tables()) {
    if (table.exchange_only || table.name == u"ReplacedGUID") continue;
    script += QStringLiteral("INSERT OR REPLACE INTO main.%1 SELECT * FROM x.%1;\n")
                  .arg(SqlName(table.name));
    if (!table.guid_column.isEmpty()) {
      script += QStringLiteral(
                    "DELETE FROM main.%1 WHERE %2 IN (SELECT OldGUID FROM "
                    "x.ReplacedGUID WHERE Type = '%3');\n")
                    .arg(SqlName(table.name), table.guid_column, table.name);
    }
  }
  return script + QStringLiteral(
                      "INSERT INTO main.ReplacedGUID SELECT * FROM x.ReplacedGUID;\n"
                      "COMMIT;\n");
}

// Times the whole import command on site b, twice (the first round warms the caches), each
// time after `prepare` has put the store back as it was; the second round counts.
bool TimeImport(const QString& b, const std::function<bool()>& prepare, double& ms,
                QString& summary) {
  for (int round = 0; round < 2; ++round) {
    if (!Restore(b) || !prepare()) return false;
    tolvane::bench::StderrPrompter prompter;
    tolvane::store::Clock clock;
    tolvane::core::Session session(prompter, clock, b);
    if (!session.StartUp()) return false;
    QElapsedTimer timer;
    timer.start();
    const bool ok =
        tolvane::exchange::ImportCommand(session, [&](const QString& text, const QString& file) {
          if (file.isEmpty()) summary = text;
        }).Run({false, false});
    ms = timer.nsecsElapsed() / 1e6;
    if (!ok || prompter.messages() != 1) {
      QTextStream(stderr) << "the import failed\n";
      return false;
    }
  }
  return true;
}

// The receiving store on a PostgreSQL server: a pristine copy is migrated there once, and
// every round starts from a new database made from it.
class ServerSite {
 public:
  explicit ServerSite(const QString& admin_url) {
    QString problem;
    if (const auto admin = tolvane::store::ParseServerUrl(admin_url, &problem)) admin_ = *admin;
    if (!problem.isEmpty()) QTextStream(stderr) << problem << '\n';
  }

  bool Load(const QString& file) {
    if (!Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kPristine)) ||
        !Admin(QStringLiteral("CREATE DATABASE %1").arg(kPristine))) {
      return false;
    }
    tolvane::store::Connection server(QStringLiteral("bench server copy"));
    server.UseServer(Named(kPristine));
    for (const auto& outcome :
         {tolvane::store::InitServer(server), tolvane::store::MigrateToServer(file, server)}) {
      if (!outcome.ok) {
        QTextStream(stderr) << outcome.lines.join(u'\n') << '\n';
        return false;
      }
    }
    return true;
  }

  // A new store from the pristine copy, named to the site by TOLVANE_SERVER.
  bool Renew() {
    if (!Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kStore)) ||
        !Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(kStore, kPristine))) {
      return false;
    }
    qputenv(tolvane::store::kServerVariable, Named(kStore).Url().toUtf8());
    return true;
  }

 private:
  static constexpr char kPristine[] = "tolvane_bench_import_pristine";
  static constexpr char kStore[] = "tolvane_bench_import";

  tolvane::store::ServerSetting Named(const char* database) const {
    tolvane::store::ServerSetting setting = admin_;
    setting.database = QString::fromLatin1(database);
    return setting;
  }

  bool Admin(const QString& sql) {
    tolvane::store::Connection admin(QStringLiteral("bench server admin"));
    admin.UseServer(admin_);
    if (admin.Open({}) && admin.Run(sql)) return true;
    QTextStream(stderr) << admin.ErrorText() << '\n';
    return false;
  }

  tolvane::store::ServerSetting admin_;
};

// Times the import into the embedded file against sqlite3's copy of the same rows, and, given
// a server's maintenance database, the same import into a store on that server.
int RunBench(const QString& site, const QString& server_url) {
  const QString b = site + "/b";
  tolvane::bench::IsolateDataSources(site);
  const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
  if (sqlite3.isEmpty()) {
    QTextStream(stderr) << "sqlite3 is not on the PATH\n";
    return 1;
  }
  // Each side runs twice on a fresh copy (the first warms the cache); the second is timed.
  const QString script = FloorScript(b + "/exchange.mdb");
  double floor_ms = 0;
  for (int round = 0; round < 2; ++round) {
    if (!Restore(b) || !tolvane::bench::RunSqlite3(sqlite3, MainFile(b), script, floor_ms)) {
      return 1;
    }
  }
  const double floor_peak = tolvane::bench::PeakMb(RUSAGE_CHILDREN);
  const double before = tolvane::bench::PeakMb(RUSAGE_SELF);

  double ours_ms = 0;
  QString summary;
  qunsetenv(tolvane::store::kServerVariable);
  if (!TimeImport(
          b, [] { return true; }, ours_ms, summary))
    return 1;
  const double ours_peak = tolvane::bench::PeakMb(RUSAGE_SELF);

  double server_ms = 0;
  if (!server_url.isEmpty()) {
    ServerSite server(server_url);
    QString server_summary;
    if (!server.Load(MainFile(b) + ".pristine") ||
        !TimeImport(
            b, [&] { return server.Renew(); }, server_ms, server_summary)) {
      return 1;
    }
    if (server_summary != summary) {
      QTextStream(stderr) << "the server's summary differs from the file's:\n" << server_summary;
      return 1;
    }
  }

  QTextStream out(stdout);
  out << summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out << QStringLiteral("change set  %1 MB packed, %2 MB unpacked\n")
             .arg(QFileInfo(b + "/ZEB_Import.7z.pristine").size() / 1048576.0, 0, 'f', 1)
             .arg(QFileInfo(b + "/exchange.mdb").size() / 1048576.0, 0, 'f', 1);
  out << QStringLiteral(
             "ours        %1 ms  the whole command: unpacking, summary, backup, "
             "import, report\n")
             .arg(ours_ms, 0, 'f', 1);
  out << QStringLiteral(
             "sqlite3     %1 ms  ATTACH + INSERT OR REPLACE ... SELECT and DELETE "
             "per table\n")
             .arg(floor_ms, 0, 'f', 1);
  out << QStringLiteral("ratio       %1x ours / sqlite3 (aim: under 3x)\n")
             .arg(ours_ms / floor_ms, 0, 'f', 2);
  out << QStringLiteral("peak memory ours %1 MB (before the import %2 MB); sqlite3 %3 MB\n")
             .arg(ours_peak, 0, 'f', 1)
             .arg(before, 0, 'f', 1)
             .arg(floor_peak, 0, 'f', 1);
  if (!server_url.isEmpty()) {
    out << QStringLiteral(
               "server      %1 ms  the same command with the store on the PostgreSQL "
               "server (no backup file)\n")
               .arg(server_ms, 0, 'f', 1);
    out << QStringLiteral("ratio       %1x server / file (aim: under 2x)\n")
               .arg(server_ms / ours_ms, 0, 'f', 2);
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() == 3 && arguments[0] == u"generate") {
    bool ok = false;
    const qint64 rows = arguments[2].toLongLong(&ok);
    if (ok && rows > 0) return Generate(arguments[1], rows);
  }
  if (arguments.size() == 2 && arguments[0] == u"run") return RunBench(arguments[1], {});
  if (arguments.size() == 4 && arguments[0] == u"run" && arguments[2] == u"--server") {
    return RunBench(arguments[1], arguments[3]);
  }
  QTextStream(stderr)
      << "Usage: tolvane-bench-import generate SITE ROWS | run SITE [--server ADMIN-URL]\n";
  return 2;
}
