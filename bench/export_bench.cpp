// Times the change-set export of a generated site against the sqlite3 tool copying the same
// rows with ATTACH and INSERT ... SELECT per table.
//   tolvane-bench-export generate <site> <rows>   makes a site whose change set has <rows>
//   tolvane-bench-export run <site>               times both sides and prints the ratio
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <string_view>

#include "bench_support.h"
#include "core/session.h"
#include "exchange/archive_7z.h"
#include "exchange/change_set_export.h"
#include "exchange/export_steps.h"
#include "store/helpers.h"
#include "store/schema.h"
#include "store/store_files.h"

namespace {

using tolvane::store::Kind;

constexpr qint32 kCutoff = 20090101;
constexpr int kArchiveLevel = tolvane::exchange::kDefaultArchiveLevel;

// Share of the change set per table, in thousandths.
const std::vector<std::pair<QString, int>> kShares = {{"Change", 200},
                                                      {"Country", 10},
                                                      {"Crop", 50},
                                                      {"CropCountry", 100},
                                                      {"CropCountryPathogen", 100},
                                                      {"CropLink", 50},
                                                      {"CropSynonym", 80},
                                                      {"Link", 50},
                                                      {"Pathogen", 50},
                                                      {"PathogenCrop", 80},
                                                      {"PathogenCropLink", 50},
                                                      {"PathogenLink", 50},
                                                      {"PathogenSynonym", 80},
                                                      {"ReplacedGUID", 40},
                                                      {"User", 10}};

int Generate(const QString& site, qint64 rows) {
  tolvane::bench::IsolateDataSources(site);
  QDir().mkpath(site + "/Database");
  tolvane::store::Connection main(QStringLiteral("ZEB"));
  if (!tolvane::store::OpenStore(main, site + "/Database/Tolvane.mdb",
                                 tolvane::store::StoreRole::kMain)) {
    QTextStream(stderr) << main.ErrorText();
    return 1;
  }
  QSqlDatabase db = main.Database();
  QSqlQuery(db).exec("PRAGMA journal_mode = OFF");
  QSqlQuery(db).exec("PRAGMA synchronous = OFF");
  db.transaction();
  tolvane::bench::Filler fill;
  for (const auto& [name, share] : kShares) {
    const tolvane::store::Table& table = *tolvane::store::FindTable(name);
    const qint64 count = std::max<qint64>(1, rows * share / 1000);
    QStringList names;
    for (const auto& column : table.columns) names << tolvane::store::SqlName(column.name);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tolvane::store::SqlName(table.name), names.join(u','),
                            QStringLiteral("?,").repeated(names.size()).chopped(1)));
    for (qint64 row = 1; row <= count; ++row) {
      int position = 0;
      for (const auto& column : table.columns) {
        QVariant value;
        switch (column.kind) {
          case Kind::kId:
            // Its own ID counts up; a parent's ID points into the parent's range, and now and
            // then past it, so the lookup rows have work to do.
            value = column.name == table.id_column ? row : fill.Pick(1, count + count / 10);
            break;
          case Kind::kGuid:
            value = fill.Guid();
            break;
          case Kind::kUser:
            value = QStringLiteral("User %1").arg(fill.Pick(1, 100));
            break;
          case Kind::kDate:
            value = 20090101 + fill.Pick(0, 11) * 100 + fill.Pick(0, 27);
            break;
          case Kind::kTime:
            value = fill.Pick(0, 23) * 10000 + fill.Pick(0, 59) * 100;
            break;
          case Kind::kText:
            // Countries and users are kept once by name, so each row gets a name of its own;
            // the first hundred users are those the stamps name.
            if (table.id_column.isEmpty() && column.name == table.key_column) {
              value =
                  QStringLiteral("%1 %2").arg(table.name == u"User" ? u"User" : u"Land").arg(row);
            } else {
              value = fill.Words(fill.Pick(5, 40));
            }
            break;
          case Kind::kLongText:
            value = fill.Words(fill.Pick(100, 700));
            break;
        }
        insert.bindValue(position++, value);
      }
      if (!insert.exec()) {
        QTextStream(stderr) << insert.lastError().text() << '\n';
        return 1;
      }
    }
  }
  db.commit();
  QTextStream(stdout) << "Generated " << site << " with a change set of about " << rows
                      << " rows\n";
  return 0;
}

// The floor: sqlite3 copying every row of the period with one INSERT ... SELECT per table
// into an empty exchange store. Run in a child forked before the benchmark grows.
QString FloorScript(const QString& target) {
  QString script =
      QStringLiteral("ATTACH %1 AS x;\nBEGIN;\n").arg(tolvane::bench::SqlQuoted(target));
  for (const auto& step : tolvane::exchange::ExportSteps()) {
    QStringList names;
    for (const auto& column : step.columns) names << tolvane::store::SqlName(column.name);
    const QString where =
        step.stamped ? QStringLiteral("AddedByDate >= %1 OR ChangedByDate >= %1").arg(kCutoff)
                     : QStringLiteral("%1 >= %2").arg(step.date_column).arg(kCutoff);
    script += QStringLiteral("INSERT INTO x.%1 (%2) SELECT %2 FROM main.%1 WHERE %3 ORDER BY %4;\n")
                  .arg(tolvane::store::SqlName(step.table), names.join(u','), where, step.sort_key);
  }
  return script + QStringLiteral("COMMIT;\n");
}

int RunBench(tolvane::bench::ToolLauncher& launcher, const QString& site_given) {
  // sqlite3 is given whole paths: the copy's script names the exchange store.
  const QString site = QDir(site_given).absolutePath();
  tolvane::bench::IsolateDataSources(site);
  const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
  const QString sevenzip = QStandardPaths::findExecutable("7zz");
  if (sqlite3.isEmpty() || sevenzip.isEmpty()) {
    QTextStream(stderr) << "sqlite3 and 7zz (package 7zip) must be on the PATH\n";
    return 1;
  }
  const QString empty = site + "/empty-exchange.mdb";
  const QString floor = site + "/floor-exchange.mdb";
  QFile::remove(empty);
  {
    tolvane::store::Connection make(QStringLiteral("bench empty store"));
    if (!tolvane::store::OpenStore(make, empty, tolvane::store::StoreRole::kExchange)) return 1;
  }
  const QString script = FloorScript(floor);
  // The floor runs twice (the first warms the cache); the second is timed.
  tolvane::bench::ToolRun copy;
  for (int round = 0; round < 2; ++round) {
    QFile::remove(floor);
    QFile::copy(empty, floor);
    copy = launcher.Run({sqlite3, "-batch", "-bail", site + "/Database/Tolvane.mdb", script});
    if (!copy.ok) return 1;
  }
  const double before = tolvane::bench::PeakMb(RUSAGE_SELF);

  tolvane::bench::StderrPrompter prompter;
  tolvane::store::Clock clock;
  tolvane::core::Session session(prompter, clock, site);
  if (!session.StartUp()) return 1;
  tolvane::exchange::ChangeSetExport change_set(session);
  // Says what the export has to say on standard error, as the command-line tool does.
  const auto run = [&](bool pack) {
    const tolvane::exchange::ExportResult result = change_set.Run(kCutoff, pack);
    for (const tolvane::exchange::ExportMessage& message : result.AllMessages()) {
      prompter.Notify(message.kind, message.text);
    }
    return result;
  };
  double ours_ms = 0;
  for (int round = 0; round < 2; ++round) {
    QElapsedTimer timer;
    timer.start();
    const bool ok = run(false).ok;
    ours_ms = timer.nsecsElapsed() / 1e6;
    if (!ok) return 1;
  }
  QElapsedTimer pack_timer;
  pack_timer.start();
  const tolvane::exchange::ExportResult packed = run(true);
  if (!packed.ok) return 1;
  const double with_pack_ms = pack_timer.nsecsElapsed() / 1e6;
  const double ours_peak = tolvane::bench::PeakMb(RUSAGE_SELF);
  // The floor packs the file ours packed, at the same level, on one thread as ours does.
  const QString archive = site + "/floor-pack.7z";
  QFile::remove(archive);
  const tolvane::bench::ToolRun pack =
      launcher.Run({sevenzip, "a", "-t7z", "-m0=lzma2", QStringLiteral("-mx=%1").arg(kArchiveLevel),
                    "-mmt=1", archive, change_set.ExchangeFile()});
  if (!pack.ok) return 1;
  const double floor_ms = copy.ms + pack.ms;

  // The rows of the tables that travel, the parents' lookup rows aside.
  qint64 rows = 0;
  for (const auto& [table, count] : packed.rows) {
    if (table != u"ID_GUID_lookup") rows += count;
  }
  QTextStream out(stdout);
  out << QStringLiteral("rows exported %1 (file %2 MB)\n")
             .arg(rows)
             .arg(QFileInfo(change_set.ExchangeFile()).size() / 1048576.0, 0, 'f', 1);
  out << QStringLiteral("ours        %1 ms  export with compaction, no packing\n")
             .arg(ours_ms, 0, 'f', 1);
  out << QStringLiteral("ours+pack   %1 ms  the same and the 7z archive (LZMA2 level %2)\n")
             .arg(with_pack_ms, 0, 'f', 1)
             .arg(kArchiveLevel);
  out << QStringLiteral(
             "floor       %1 ms  = sqlite3 ATTACH + INSERT ... SELECT per table %2 ms + 7zz a "
             "-mx=%3 -mmt=1 of our file %4 ms (%5 MB)\n")
             .arg(floor_ms, 0, 'f', 1)
             .arg(copy.ms, 0, 'f', 1)
             .arg(kArchiveLevel)
             .arg(pack.ms, 0, 'f', 1)
             .arg(QFileInfo(archive).size() / 1048576.0, 0, 'f', 1);
  out << QStringLiteral("ratio       %1x ours+pack / floor, %2x ours / sqlite3 copy\n")
             .arg(with_pack_ms / floor_ms, 0, 'f', 2)
             .arg(ours_ms / copy.ms, 0, 'f', 2);
  out << QStringLiteral(
             "peak memory ours %1 MB (before the export %2 MB); floor: sqlite3 %3 MB, 7zz %4 MB\n")
             .arg(ours_peak, 0, 'f', 1)
             .arg(before, 0, 'f', 1)
             .arg(copy.peak_mb, 0, 'f', 1)
             .arg(pack.peak_mb, 0, 'f', 1);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  tolvane::bench::ToolLauncher launcher;
  if (argc > 1 && std::string_view(argv[1]) == "run") launcher.Start();
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() == 3 && arguments[0] == u"generate") {
    bool ok = false;
    const qint64 rows = arguments[2].toLongLong(&ok);
    if (ok && rows > 0) return Generate(arguments[1], rows);
  }
  if (arguments.size() == 2 && arguments[0] == u"run") return RunBench(launcher, arguments[1]);
  QTextStream(stderr) << "Usage: tolvane-bench-export generate SITE ROWS | run SITE\n";
  return 2;
}
