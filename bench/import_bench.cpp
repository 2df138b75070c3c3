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
#include <QSqlRecord>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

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

// Writes rows into one store the quick way: prepared inserts in one transaction. The rows
// are ones the tabs could have saved: no text longer than its tab takes, and no two records
// that the import would take for one made at two sites (a name, or a parent and what it
// attaches, held twice).
class Writer {
 public:
  Writer(QSqlDatabase db, tolvane::bench::Filler& fill) : db_(std::move(db)), fill_(fill) {
    QSqlQuery countries(db_);
    countries.exec(QStringLiteral("SELECT Country FROM Country"));
    while (countries.next()) countries_ << countries.value(0).toString();
    for (const auto& [table_name, share] : kShares) {
      const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
      QSqlQuery last(db_);
      last.exec(
          QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(table.id_column, table_name));
      last.next();
      count_[table_name] = last.value(0).toLongLong();
      if (!DrawsPairs(table)) continue;
      QSqlQuery pairs(db_);
      pairs.exec(QStringLiteral("SELECT %1 FROM %2").arg(table.twin_key.join(u','), table_name));
      while (pairs.next()) pairs_[table_name].insert(PairOf(pairs.value(0), pairs.value(1)));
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
      // The parents (and the country) are drawn again until the pair they make is a new one.
      QHash<QString, QVariant> drawn;
      do {
        for (const auto& parent : id_table.parents)
          drawn[parent.column] = fill_.Pick(1, count_[parent.parent]);
        if (table.Find(u"Country") != nullptr)
          drawn[QStringLiteral("Country")] = countries_.at(fill_.Pick(0, countries_.size() - 1));
      } while (DrawsPairs(table) &&
               !pairs_[table_name]
                    .insert(PairOf(drawn[table.twin_key[0]], drawn[table.twin_key[1]]))
                    .second);
      int position = 0;
      for (const auto& column : table.columns) {
        QVariant value;
        switch (column.kind) {
          case Kind::kId:
            value = drawn.value(column.name, id);
            break;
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
            if (drawn.contains(column.name)) {
              value = drawn[column.name];
            } else if (table.twin_key.contains(column.name)) {
              // A name ends in the record's ID, which no other record at either site has.
              value = QStringLiteral("%1 %2").arg(fill_.Words(fill_.Pick(5, 25))).arg(id);
            } else {
              value = fill_.Words(fill_.Pick(5, 40)).left(column.max_length).trimmed();
            }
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
    // Per table: the field's new value and stamps, returning the record's GUID.
    std::map<QString, QSqlQuery> updates;
    for (const auto& [table_name, field] : kUpdated) {
      const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
      QSqlQuery& update = updates.emplace(table_name, QSqlQuery(db_)).first->second;
      update.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, ChangedByUser = ?, ChangedByDate = ?, "
                                    "ChangedByTime = ? WHERE %3 = ? RETURNING %4")
                         .arg(table.name, field, table.id_column, table.guid_column));
    }
    for (qint64 i = 0; i < count; ++i) {
      const auto& [table_name, field] = kUpdated[static_cast<size_t>(i) % kUpdated.size()];
      const qint64 id = fill_.Pick(1, count_[table_name]);
      const QString value = fill_.Words(fill_.Pick(50, 400));
      const QString user = QStringLiteral("User %1").arg(fill_.Pick(1, 20));
      const qint32 time = QTime(0, 0)
                              .addSecs(int(i * 86399 / std::max<qint64>(count, 1)))
                              .toString("hhmmss")
                              .toInt();
      QSqlQuery& update = updates.at(table_name);
      for (const QVariant& v : QVariantList{value, user, date, time, id}) update.addBindValue(v);
      if (!update.exec()) return Failed(update);
      if (!update.next()) continue;  // deleted meanwhile
      const QVariant guid = update.value(0);
      update.finish();
      for (const QVariant& v :
           QVariantList{++change_id, fill_.Guid(), table_name, field,
                        QStringLiteral("(earlier text)"), value, guid, id, user, date, time}) {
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
    std::map<QString, QSqlQuery> victims;  // per table, returning the record's GUID
    for (const QString& table_name : kLeaves) {
      const tolvane::store::Table& table = *tolvane::store::FindTable(table_name);
      QSqlQuery& victim = victims.emplace(table_name, QSqlQuery(db_)).first->second;
      victim.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? RETURNING %3")
                         .arg(table.name, table.id_column, table.guid_column));
    }
    for (qint64 i = 0; i < count; ++i) {
      const QString& table_name = kLeaves[static_cast<qsizetype>(i % kLeaves.size())];
      QSqlQuery& victim = victims.at(table_name);
      victim.addBindValue(fill_.Pick(1, count_[table_name]));
      if (!victim.exec()) return Failed(victim);
      if (!victim.next()) continue;  // deleted already
      const QVariant guid = victim.value(0);
      victim.finish();
      for (const QVariant& v :
           QVariantList{guid, table_name, QStringLiteral("User 1"), date, fill_.Pick(0, 235959)}) {
        replaced.addBindValue(v);
      }
      if (!replaced.exec()) return Failed(replaced);
    }
    return true;
  }

 private:
  // Whether the table's records are told apart by a pair of parents (or a parent and a
  // country), which Add draws until the pair is new; the other tables' names end in their ID.
  static bool DrawsPairs(const tolvane::store::Table& table) {
    return table.twin_key.size() == 2 &&
           std::ranges::all_of(table.twin_key, [&](const QString& column) {
             return column == u"Country" || !table.Find(column)->parent.isEmpty();
           });
  }
  static QString PairOf(const QVariant& first, const QVariant& second) {
    return first.toString().toLower() + u'|' + second.toString().toLower();
  }
  static bool Failed(const QSqlQuery& query) {
    QTextStream(stderr) << query.lastError().text() << '\n';
    return false;
  }

  QSqlDatabase db_;
  tolvane::bench::Filler& fill_;
  QStringList countries_;
  QHash<QString, qint64> count_;
  QHash<QString, std::set<QString>> pairs_;  // per table drawing pairs: the pairs it holds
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

// The plain copy: sqlite3 copying the change set's rows into the store, one INSERT ... SELECT
// per table (a row the store has already is replaced), and deleting what the change set
// deletes. It renumbers nothing and weighs no edit.
QString PlainCopyScript(const QString& exchange) {
  QString script =
      QStringLiteral("ATTACH %1 AS x;\nBEGIN;\n").arg(tolvane::bench::SqlQuoted(exchange));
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

// A text as the import stores it: without blanks at either end, never null, and empty when
// it is longer than its tab takes (SQLite counts characters, as the reference tab does).
QString KeptText(const QString& value, const tolvane::store::Column& column) {
  const QString kept = QStringLiteral("COALESCE(TRIM(%1, ' '), '')").arg(value);
  if (column.max_length == 0) return kept;
  return QStringLiteral("CASE WHEN length(%1) > %2 THEN '' ELSE %1 END")
      .arg(kept)
      .arg(column.max_length);
}

// The ID here of the record that the sending site numbered `sending` in `parent`, or 0.
QString ParentHere(const QString& parent, const QString& sending) {
  return QStringLiteral("COALESCE((SELECT MIN(new_id) FROM temp.n_%1 WHERE sending_id = %2), 0)")
      .arg(parent, sending);
}

// Inserts the new records of `table` from the change set e, under their IDs here.
QString InsertNew(const tolvane::store::Table& table) {
  const tolvane::exchange::IdTable* id_table = tolvane::exchange::FindIdTable(table.name);
  QStringList names;
  QStringList values;
  for (const tolvane::store::Column& column : table.columns) {
    names << SqlName(column.name);
    const QString value = QStringLiteral("e.") + SqlName(column.name);
    if (column.name == table.id_column) {
      values << QStringLiteral("n.new_id");
    } else if (!column.parent.isEmpty()) {
      values << ParentHere(column.parent, value);
    } else if (column.kind == Kind::kId || column.kind == Kind::kDate ||
               column.kind == Kind::kTime) {
      values << QStringLiteral("COALESCE(%1, 0)").arg(value);
    } else {
      values << KeptText(value, column);
    }
  }
  // A record is new when it is neither here nor deleted here. The list of new records is
  // read first and each finds its row in the change set by GUID.
  const QString from =
      id_table != nullptr
          ? QStringLiteral(
                "temp.n_%1 n CROSS JOIN x.%1 e ON e.%2 = n.guid WHERE n.local_id IS NULL")
                .arg(table.name, table.guid_column)
          : QStringLiteral(
                "x.%1 e WHERE NOT EXISTS (SELECT 1 FROM main.%1 m WHERE m.%2 = e.%2) AND NOT "
                "EXISTS (SELECT 1 FROM main.ReplacedGUID r WHERE r.OldGUID = e.%2 AND r.Type = "
                "'%3')")
                .arg(SqlName(table.name), table.guid_column, table.name);
  return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4;\n")
      .arg(SqlName(table.name), names.join(u','), values.join(u','), from);
}

// The floor's merge, run by sqlite3 on the receiving store with the change set attached as x:
// what the import writes for a change set of new records, field edits and deletions, done
// set by set in one transaction. Records made at two sites under one name, renames of users
// and countries and replacement records that hand a record's children to another are left
// out: the generated change sets hold none.
QString FloorMergeScript(const QString& exchange) {
  using tolvane::exchange::IdTables;
  QString script = QStringLiteral("PRAGMA cache_size = -262144;\nATTACH %1 AS x;\nBEGIN;\n")
                       .arg(tolvane::bench::SqlQuoted(exchange));
  // Every record's ID after the import: this site's and the new ones in the order in which
  // they were made, this site's first among equals; without new ones, every ID stays. The
  // lists' columns compare as the store's do (GUIDs without regard to case, IDs as numbers),
  // so that lookups in them can use their indexes.
  const auto number = [&](const QString& list, const QString& table, const QString& id,
                          const QString& guid, const QString& date, const QString& time,
                          const QString& sending, const QString& fresh) {
    script += QStringLiteral(
                  "CREATE TEMP TABLE %1 (new_id INTEGER, guid TEXT COLLATE NOCASE, local_id "
                  "INTEGER, sending_id INTEGER);\n"
                  "INSERT INTO temp.%1 SELECT ROW_NUMBER() OVER (ORDER BY d, t, side, id), guid, "
                  "local_id, sending_id FROM (SELECT COALESCE(m.%5, 0) AS d, "
                  "COALESCE(m.%6, 0) AS t, 0 AS side, m.%3 AS id, m.%4 AS guid, m.%3 AS "
                  "local_id, %7 AS sending_id FROM main.%2 m UNION ALL SELECT COALESCE(e.%5, 0), "
                  "COALESCE(e.%6, 0), 1, e.%3, e.%4, NULL, e.%3 FROM x.%2 e WHERE NOT EXISTS "
                  "(SELECT 1 FROM main.%2 m WHERE m.%4 = e.%4)%8);\n"
                  "UPDATE temp.%1 SET new_id = local_id WHERE NOT EXISTS (SELECT 1 FROM temp.%1 "
                  "WHERE local_id IS NULL);\n"
                  "CREATE INDEX temp.%1_guid ON %1 (guid);\n"
                  "CREATE INDEX temp.%1_local ON %1 (local_id);\n"
                  "CREATE INDEX temp.%1_sending ON %1 (sending_id, new_id);\n")
                  .arg(list, table, id, guid, date, time, sending, fresh);
  };
  for (const auto& id_table : IdTables()) {
    const tolvane::store::Table& table = *id_table.schema;
    number(QStringLiteral("n_") + table.name, table.name, table.id_column, table.guid_column,
           QStringLiteral("AddedByDate"), QStringLiteral("AddedByTime"),
           QStringLiteral("COALESCE((SELECT e.%1 FROM x.%2 e WHERE e.%3 = m.%3), (SELECT l.ID "
                          "FROM x.ID_GUID_lookup l WHERE l.Table_ = '%2' AND l.GUID_ = m.%3))")
               .arg(table.id_column, table.name, table.guid_column),
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM main.ReplacedGUID r WHERE r.OldGUID = "
                          "e.%1 AND r.Type = '%2')")
               .arg(table.guid_column, table.name));
  }
  number(QStringLiteral("nc"), QStringLiteral("Change"), QStringLiteral("ChangeID"),
         QStringLiteral("ChangeGUID"), QStringLiteral("ChangeDate"), QStringLiteral("ChangeTime"),
         QStringLiteral("NULL"), {});
  // The field edits that win: per field the latest incoming change record by date, time and
  // change GUID, unless this site has it already or holds a later edit of its own.
  script += QStringLiteral(
      "CREATE TEMP TABLE r (tbl TEXT COLLATE NOCASE, guid TEXT COLLATE NOCASE, field TEXT "
      "COLLATE NOCASE);\n"
      "INSERT INTO temp.r SELECT tbl, guid, field FROM (SELECT Table_ AS tbl, ChangeOfGUID "
      "AS guid, Field AS field, ChangeDate AS d, ChangeTime AS t, ChangeGUID AS g, "
      "ROW_NUMBER() OVER (PARTITION BY Table_, ChangeOfGUID, Field ORDER BY ChangeDate DESC, "
      "ChangeTime DESC, ChangeGUID COLLATE BINARY DESC) AS rank FROM x.Change) w WHERE rank = 1 "
      "AND NOT EXISTS (SELECT 1 FROM main.Change m WHERE m.ChangeGUID = w.g) AND NOT EXISTS "
      "(SELECT 1 FROM main.Change m WHERE m.ChangeOfGUID = w.guid AND m.Table_ = w.tbl AND "
      "m.Field = w.field AND (m.ChangeDate, m.ChangeTime, m.ChangeGUID COLLATE BINARY) > (w.d, "
      "w.t, w.g));\n"
      "CREATE INDEX temp.r_key ON r (tbl, field, guid);\n");

  // This site's records take their new IDs, and what refers to them follows.
  for (const auto& id_table : IdTables()) {
    const tolvane::store::Table& table = *id_table.schema;
    script += QStringLiteral(
                  "UPDATE main.%1 SET %2 = n.new_id FROM temp.n_%1 n WHERE main.%1.%3 = n.guid "
                  "AND n.new_id <> n.local_id;\n")
                  .arg(table.name, table.id_column, table.guid_column);
    for (const auto& parent : id_table.parents) {
      script += QStringLiteral(
                    "UPDATE main.%1 SET %2 = n.new_id FROM temp.n_%3 n WHERE main.%1.%2 = "
                    "n.local_id AND n.new_id <> n.local_id;\n")
                    .arg(table.name, parent.column, parent.parent);
    }
  }
  for (const auto& id_table : IdTables()) {
    if (id_table.parents.empty()) script += InsertNew(*id_table.schema);
  }

  // The change records: this site's renumbered and following their records, the new ones
  // added under the IDs here.
  script += QStringLiteral(
      "UPDATE main.Change SET ChangeID = n.new_id FROM temp.nc n WHERE "
      "main.Change.ChangeGUID = n.guid AND n.new_id <> n.local_id;\n");
  QString record_id = QStringLiteral("CASE e.Table_");
  for (const auto& id_table : IdTables()) {
    const QString& name = id_table.name();
    script += QStringLiteral(
                  "UPDATE main.Change SET ChangeOfID = n.new_id FROM temp.n_%1 n WHERE "
                  "main.Change.Table_ = '%1' AND n.guid = main.Change.ChangeOfGUID AND "
                  "main.Change.ChangeOfID <> n.new_id;\n")
                  .arg(name);
    record_id += QStringLiteral(
                     " WHEN '%1' THEN COALESCE((SELECT new_id FROM temp.n_%1 WHERE guid = "
                     "e.ChangeOfGUID), 0)")
                     .arg(name);
  }
  script +=
      QStringLiteral(
          "INSERT INTO main.Change SELECT n.new_id, e.ChangeGUID, e.Table_, e.Field, "
          "COALESCE(TRIM(e.From_, ' '), ''), COALESCE(TRIM(e.To_, ' '), ''), "
          "e.ChangeOfGUID, %1 ELSE 0 END, e.ChangeUser, e.ChangeDate, e.ChangeTime FROM "
          "temp.nc n CROSS JOIN x.Change e ON e.ChangeGUID = n.guid WHERE n.local_id IS NULL;\n")
          .arg(record_id);

  // The winning edits take the record's present value at the other site; then every record
  // both sites hold takes the later of the two Changed stamps.
  for (const tolvane::store::Table& table : tolvane::store::Tables()) {
    if (tolvane::exchange::FindRecordTable(table.name) == nullptr) continue;
    for (const tolvane::store::Column& column : table.columns) {
      const bool text = column.kind == Kind::kText || column.kind == Kind::kLongText;
      if ((!text && column.parent.isEmpty()) || column.name == table.key_column) continue;
      const QString value = text ? KeptText(QStringLiteral("e.") + column.name, column)
                                 : ParentHere(column.parent, QStringLiteral("e.") + column.name);
      // A text too long for its tab, or a parent that is not here, is not taken over.
      const QString taken = text ? QStringLiteral("length(COALESCE(TRIM(e.%1, ' '), '')) <= %2")
                                       .arg(column.name)
                                       .arg(column.max_length)
                                 : value + QStringLiteral(" <> 0");
      script +=
          QStringLiteral(
              "UPDATE main.%1 SET %2 = %3 FROM x.%1 e, temp.r r WHERE r.tbl = '%4' AND "
              "r.field = '%2' AND e.%5 = r.guid AND main.%1.%5 = e.%5 AND %6;\n")
              .arg(SqlName(table.name), column.name, value, table.name, table.guid_column, taken);
    }
    if (table.HasStamps()) {
      script += QStringLiteral(
                    "UPDATE main.%1 SET ChangedByUser = COALESCE(TRIM(e.ChangedByUser, ' '), ''), "
                    "ChangedByDate = COALESCE(e.ChangedByDate, 0), ChangedByTime = "
                    "COALESCE(e.ChangedByTime, 0) FROM x.%1 e WHERE main.%1.%2 = e.%2 AND "
                    "(COALESCE(e.ChangedByDate, 0), COALESCE(e.ChangedByTime, 0), "
                    "COALESCE(TRIM(e.ChangedByUser, ' '), '') COLLATE BINARY) > "
                    "(COALESCE(main.%1.ChangedByDate, 0), COALESCE(main.%1.ChangedByTime, 0), "
                    "COALESCE(TRIM(main.%1.ChangedByUser, ' '), ''));\n")
                    .arg(SqlName(table.name), table.guid_column);
    }
  }

  // The new records under parents, users and countries; then the deletions, each joining
  // this site's trail, and children left without their parent point at none.
  for (const auto& id_table : IdTables()) {
    if (!id_table.parents.empty()) script += InsertNew(*id_table.schema);
  }
  for (const char* name : {"User", "Country"})
    script += InsertNew(*tolvane::store::FindTable(QString::fromLatin1(name)));
  for (const tolvane::store::Table& table : tolvane::store::Tables()) {
    if (tolvane::exchange::FindRecordTable(table.name) == nullptr) continue;
    script += QStringLiteral(
                  "DELETE FROM main.%1 WHERE %2 IN (SELECT OldGUID FROM x.ReplacedGUID WHERE "
                  "Type = '%3');\n")
                  .arg(SqlName(table.name), table.guid_column, table.name);
  }
  script += QStringLiteral(
      "INSERT INTO main.ReplacedGUID SELECT e.OldGUID, COALESCE(e.NewGUID, ''), e.Type, "
      "e.ReplacedUser, e.ReplacedDate, e.ReplacedTime FROM x.ReplacedGUID e WHERE NOT EXISTS "
      "(SELECT 1 FROM main.ReplacedGUID m WHERE m.OldGUID = e.OldGUID AND m.Type = e.Type);\n");
  for (const auto& id_table : IdTables()) {
    for (const auto& parent : id_table.parents) {
      const tolvane::store::Table& schema = *tolvane::store::FindTable(parent.parent);
      script += QStringLiteral(
                    "UPDATE main.%1 SET %2 = 0 WHERE %2 <> 0 AND %2 NOT IN (SELECT %3 FROM "
                    "main.%4);\n")
                    .arg(id_table.name(), parent.column, schema.id_column, schema.name);
    }
  }
  return script + QStringLiteral("COMMIT;\n");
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

// The row `query` stands on, each value clipped, for a message.
QString RowText(QSqlQuery& query) {
  QStringList values;
  for (int c = 0; c < query.record().count(); ++c) {
    const QVariant value = query.value(c);
    values << (value.isNull() ? QStringLiteral("NULL") : value.toString().left(40));
  }
  return values.join(QStringLiteral(" | "));
}

// Compares every table of the store `ours` with the same table of `floor`, row by row in every
// column (texts letter by letter, numbers and texts never equal), SQLite's own tables
// (sqlite_*) aside. Empty when they are the same, else the first difference found.
QString StoreDifference(const QString& ours, const QString& floor) {
  QString difference;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench comparison");
    db.setDatabaseName(ours);
    if (!db.open()) return QStringLiteral("our store cannot be opened");
    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH ? AS floor"));
    attach.addBindValue(floor);
    if (!attach.exec()) return QStringLiteral("the floor's store cannot be attached");
    const auto tables = [&](const QString& schema) {
      QStringList names;
      QSqlQuery list(db);
      list.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name "
                               "NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY name")
                    .arg(schema));
      while (list.next()) names << list.value(0).toString();
      return names;
    };
    const QStringList names = tables(QStringLiteral("main"));
    if (names != tables(QStringLiteral("floor"))) {
      return QStringLiteral("the stores hold different tables: %1 and %2")
          .arg(names.join(u','), tables(QStringLiteral("floor")).join(u','));
    }
    for (const QString& table : names) {
      QStringList columns;
      QSqlQuery info(db);
      info.exec(QStringLiteral("PRAGMA main.table_info(\"%1\")").arg(table));
      while (info.next())
        columns << u'"' + info.value(1).toString() + QStringLiteral("\" COLLATE BINARY");
      const QString select = QStringLiteral("SELECT %1 FROM %2.\"%3\"").arg(columns.join(u','));
      for (const auto& [from, other, side] : {std::tuple{"main", "floor", "only in ours"},
                                              {"floor", "main", "only in the floor's"}}) {
        QSqlQuery except(db);
        if (!except.exec(select.arg(from, table) + QStringLiteral(" EXCEPT ") +
                         select.arg(other, table) + QStringLiteral(" LIMIT 1"))) {
          return table + QStringLiteral(": ") + except.lastError().text();
        }
        if (except.next()) {
          return QStringLiteral("%1: a row %2: %3").arg(table, side, RowText(except));
        }
      }
      QSqlQuery counts(db);
      counts.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM main.\"%1\"), (SELECT COUNT(*) "
                                 "FROM floor.\"%1\")")
                      .arg(table));
      if (counts.next() && counts.value(0) != counts.value(1)) {
        difference = QStringLiteral("%1: %2 rows in ours, %3 in the floor's (some held twice)")
                         .arg(table, counts.value(0).toString(), counts.value(1).toString());
        break;
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench comparison"));
  return difference;
}

// Times the import into the embedded file against the floor (7zz unpacking the archive, cp
// making the backup, sqlite3 merging set by set) and sqlite3's plain copy of the same rows,
// checks that the floor made the store ours made, and, given a server's maintenance
// database, times the same import into a store on that server.
int RunBench(tolvane::bench::ToolLauncher& launcher, const QString& site_given,
             const QString& server_url) {
  // sqlite3 and 7zz are given whole paths: the merge script names the change set.
  const QString site = QDir(site_given).absolutePath();
  const QString b = site + "/b";
  tolvane::bench::IsolateDataSources(site);
  const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
  const QString sevenzip = QStandardPaths::findExecutable("7zz");
  const QString cp = QStandardPaths::findExecutable("cp");
  if (sqlite3.isEmpty() || sevenzip.isEmpty() || cp.isEmpty()) {
    QTextStream(stderr) << "sqlite3, 7zz (package 7zip) and cp must be on the PATH\n";
    return 1;
  }
  // Each side runs twice on a fresh copy (the first warms the cache); the second is timed.
  const QString plain_script = PlainCopyScript(b + "/exchange.mdb");
  tolvane::bench::ToolRun plain;
  for (int round = 0; round < 2; ++round) {
    if (!Restore(b)) return 1;
    plain = launcher.Run({sqlite3, "-batch", "-bail", MainFile(b), plain_script});
    if (!plain.ok) return 1;
  }
  const QString unpacked = b + "/floor";
  const QString merge_script = FloorMergeScript(unpacked + "/ZEB_Import.mdb");
  QFile kept(b + "/floor-merge.sql");  // for reading: what the merge runs
  if (!kept.open(QIODevice::WriteOnly) || kept.write(merge_script.toUtf8()) < 0) return 1;
  kept.close();
  tolvane::bench::ToolRun unpack;
  tolvane::bench::ToolRun backup;
  tolvane::bench::ToolRun merge;
  for (int round = 0; round < 2; ++round) {
    QDir(unpacked).removeRecursively();
    QFile::remove(b + "/Database/floor-backup.mdb");
    if (!Restore(b)) return 1;
    unpack = launcher.Run({sevenzip, "x", "-y", "-o" + unpacked, b + "/Database/ZEB_Import.7z"});
    backup = launcher.Run({cp, MainFile(b), b + "/Database/floor-backup.mdb"});
    merge = launcher.Run({sqlite3, "-batch", "-bail", MainFile(b), merge_script});
    if (!unpack.ok || !backup.ok || !merge.ok) return 1;
  }
  const QString floor_store = site + "/floor-result.mdb";
  QFile::remove(floor_store);
  if (!QFile::copy(MainFile(b), floor_store)) return 1;
  const double floor_ms = unpack.ms + backup.ms + merge.ms;
  const double before = tolvane::bench::PeakMb(RUSAGE_SELF);

  double ours_ms = 0;
  QString summary;
  qunsetenv(tolvane::store::kServerVariable);
  if (!TimeImport(
          b, [] { return true; }, ours_ms, summary))
    return 1;
  const double ours_peak = tolvane::bench::PeakMb(RUSAGE_SELF);
  const QString difference = StoreDifference(MainFile(b), floor_store);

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
             "floor       %1 ms  = 7zz x %2 ms + cp (backup) %3 ms + sqlite3 set-based merge "
             "%4 ms\n")
             .arg(floor_ms, 0, 'f', 1)
             .arg(unpack.ms, 0, 'f', 1)
             .arg(backup.ms, 0, 'f', 1)
             .arg(merge.ms, 0, 'f', 1);
  out << QStringLiteral(
             "plain copy  %1 ms  sqlite3: ATTACH + INSERT OR REPLACE ... SELECT and DELETE "
             "per table\n")
             .arg(plain.ms, 0, 'f', 1);
  out << QStringLiteral("ratio       %1x ours / floor, %2x ours / plain copy\n")
             .arg(ours_ms / floor_ms, 0, 'f', 2)
             .arg(ours_ms / plain.ms, 0, 'f', 2);
  out << QStringLiteral(
             "peak memory ours %1 MB (before the import %2 MB); floor: 7zz %3 MB, cp %4 MB, "
             "sqlite3 %5 MB; plain copy %6 MB\n")
             .arg(ours_peak, 0, 'f', 1)
             .arg(before, 0, 'f', 1)
             .arg(unpack.peak_mb, 0, 'f', 1)
             .arg(backup.peak_mb, 0, 'f', 1)
             .arg(merge.peak_mb, 0, 'f', 1)
             .arg(plain.peak_mb, 0, 'f', 1);
  if (!server_url.isEmpty()) {
    out << QStringLiteral(
               "server      %1 ms  the same command with the store on the PostgreSQL "
               "server (no backup file)\n")
               .arg(server_ms, 0, 'f', 1);
    out << QStringLiteral("ratio       %1x server / file (aim: under 2x)\n")
               .arg(server_ms / ours_ms, 0, 'f', 2);
  }
  if (!difference.isEmpty()) {
    out << QStringLiteral("CHECK FAILED: the floor's store differs from ours. %1\n")
               .arg(difference);
    return 1;
  }
  out << QStringLiteral("check       the floor's store equals ours in every table and column\n");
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
  if (arguments.size() == 2 && arguments[0] == u"run") return RunBench(launcher, arguments[1], {});
  if (arguments.size() == 4 && arguments[0] == u"run" && arguments[2] == u"--server") {
    return RunBench(launcher, arguments[1], arguments[3]);
  }
  QTextStream(stderr)
      << "Usage: tolvane-bench-import generate SITE ROWS | run SITE [--server ADMIN-URL]\n";
  return 2;
}
