#include "exchange/import_plan.h"

#include <algorithm>
#include <map>

#include "store/row_batch.h"

namespace tolvane::exchange {
namespace {

using store::Connection;
using store::Query;
using store::SqlName;

const QString kChange = QStringLiteral("Change");

QString Joined(const QStringList& columns) {
  QStringList names;
  for (const QString& column : columns) names << SqlName(column);
  return names.join(QStringLiteral(", "));
}

// The stamps read at the columns given by position.
struct StampColumns {
  int added_user = -1;
  int added_date = -1;
  int added_time = -1;
  int changed_user = -1;
  int changed_date = -1;
  int changed_time = -1;
  explicit StampColumns(const Query& query)
      : added_user(query.ColumnIndex(u"AddedByUser")),
        added_date(query.ColumnIndex(u"AddedByDate")),
        added_time(query.ColumnIndex(u"AddedByTime")),
        changed_user(query.ColumnIndex(u"ChangedByUser")),
        changed_date(query.ColumnIndex(u"ChangedByDate")),
        changed_time(query.ColumnIndex(u"ChangedByTime")) {}
};

QString TextAt(const Query& query, int index) { return query.ValueAt(index).toString().trimmed(); }
qint64 NumberAt(const Query& query, int index) { return query.ValueAt(index).toLongLong(); }

const QStringList kStampReads = {"AddedByUser",   "AddedByDate",   "AddedByTime",
                                 "ChangedByUser", "ChangedByDate", "ChangedByTime"};

bool SortByKeyThenId(std::vector<MergeEntry>& entries, bool local) {
  std::stable_sort(entries.begin(), entries.end(),
                   [local](const MergeEntry& a, const MergeEntry& b) {
                     const qint64 a_id = local ? a.local_id : a.sending_id;
                     const qint64 b_id = local ? b.local_id : b.sending_id;
                     return std::tie(a.key, a_id) < std::tie(b.key, b_id);
                   });
  return true;
}

}  // namespace

QString IncomingChange::FieldKey() const {
  return table->name + QChar(0x1f) + of_guid + QChar(0x1f) + field;
}

bool ImportPlan::Fail(const QString& message) {
  error_ = message;
  return false;
}

TablePlan* ImportPlan::Table(QStringView name) {
  for (TablePlan& plan : tables_) {
    if (plan.name() == name) return &plan;
  }
  return nullptr;
}

const TablePlan* ImportPlan::Table(QStringView name) const {
  return const_cast<ImportPlan*>(this)->Table(name);
}

namespace {

// A mark that changes whenever anything is committed to either store. On SQLite: by this
// connection (total_changes) or by any other (data_version). On a server: its snapshot, which
// names the transactions that have committed, so an equal one means nothing committed since
// (to any of its databases: a commit elsewhere only makes the plan be built again).
QString CommitMark(Connection& main, Connection& exchange) {
  QString mark;
  for (Connection* connection : {&main, &exchange}) {
    if (connection->dialect() == store::Dialect::kPostgres) {
      mark += connection->Scalar(QStringLiteral("SELECT CAST(pg_current_snapshot() AS TEXT)"))
                  .toString();
    } else if (connection->Database().driverName() == u"QSQLITE") {
      mark += connection->Scalar(QStringLiteral("PRAGMA data_version")).toString() + u'/' +
              connection->Scalar(QStringLiteral("SELECT total_changes()")).toString();
    } else {
      return {};
    }
    mark += u';';
  }
  return mark;
}

// What makes a replacement record the same as another: the store compares texts letter case
// aside.
QString ReplacementKey(const IncomingReplacement& r) {
  return QStringList{r.old_guid.toCaseFolded(), r.new_guid.toCaseFolded(), r.table->name,
                     r.user.toCaseFolded(),     QString::number(r.date),   QString::number(r.time)}
      .join(QChar(0x1f));
}

}  // namespace

bool ImportPlan::StillCurrent(Connection& main, Connection& exchange) const {
  return !built_at_.isEmpty() && built_at_ == CommitMark(main, exchange);
}

bool ImportPlan::Build(Connection& main, Connection& exchange) {
  error_.clear();
  built_at_ = CommitMark(main, exchange);
  if (!CheckExchangeTables(exchange) || !ReadDeletedHere(main)) return false;

  // The sending site's IDs of parents that did not travel themselves.
  QHash<QString, qint64> lookup_ids;
  {
    Query query(exchange, QStringLiteral("SELECT Table_, ID, GUID_ FROM ID_GUID_lookup"));
    if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
    while (query.Next()) {
      TryInsert(lookup_ids, query.Text(u"Table_").toLower() + u'|' + query.Text(u"GUID_"),
                query.Number(u"ID"));
    }
    if (!exchange.Errors().empty()) return Fail(QStringLiteral("Error in getting Import Summary"));
  }

  tables_.clear();
  for (const IdTable& id_table : IdTables()) {
    tables_.push_back({});
    tables_.back().schema = id_table.schema;
    tables_.back().id_table = &id_table;
  }
  for (const char* name : {"User", "Country"}) {
    tables_.push_back({});
    tables_.back().schema = store::FindTable(QString::fromLatin1(name));
  }
  for (TablePlan& plan : tables_) {
    if (!PlanTable(main, exchange, plan, lookup_ids)) return false;
  }
  return PlanChanges(main, exchange) && PlanReplacements(main, exchange);
}

bool ImportPlan::CheckExchangeTables(Connection& exchange) {
  for (const store::Table& table : store::Tables()) {
    QStringList columns;
    for (const store::Column& column : table.columns) columns << column.name;
    Query query(
        exchange,
        QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(Joined(columns), SqlName(table.name)));
    if (!query.Exec()) {
      return Fail(QStringLiteral("ZEB_Import.mdb cannot be imported: it is not a database, or "
                                 "it lacks the table %1 or one of its columns")
                      .arg(table.name));
    }
  }
  return true;
}

bool ImportPlan::ReadDeletedHere(Connection& main) {
  deleted_here_.clear();
  recorded_here_.clear();
  Query query(main, QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, ReplacedDate, "
                                   "ReplacedTime FROM ReplacedGUID"));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  while (query.Next()) {
    if (const store::Table* table = FindRecordTable(query.Text(u"Type"))) {
      IncomingReplacement here;
      here.old_guid = query.Text(u"OldGUID");
      here.new_guid = query.Text(u"NewGUID");
      here.table = table;
      here.user = query.Text(u"ReplacedUser");
      here.date = query.Number(u"ReplacedDate");
      here.time = query.Number(u"ReplacedTime");
      deleted_here_[table->name].insert(here.old_guid);
      recorded_here_.insert(ReplacementKey(here));
    }
  }
  return main.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

bool ImportPlan::PlanTable(Connection& main, Connection& exchange, TablePlan& plan,
                           const QHash<QString, qint64>& lookup_ids) {
  if (!ReadIncomingRows(exchange, plan)) return false;
  std::vector<MergeEntry> local;
  if (!ReadLocalRows(main, plan, lookup_ids, local)) return false;
  std::vector<MergeEntry> incoming;
  for (const IncomingRow& row : plan.incoming) {
    if (row.fate == RowFate::kNew) incoming.push_back({row.guid, row.key, 0, row.id});
  }
  plan.new_rows = static_cast<qint64>(incoming.size());
  if (plan.id_table == nullptr) return true;
  SortByKeyThenId(local, true);
  SortByKeyThenId(incoming, false);
  plan.renumbers = !incoming.empty();
  plan.list = MergeList(std::move(local), std::move(incoming));
  return ReadLocalChildren(main, plan);
}

bool ImportPlan::ReadIncomingRows(Connection& exchange, TablePlan& plan) {
  const store::Table& table = *plan.schema;
  QStringList columns = {table.guid_column};
  if (!table.id_column.isEmpty()) columns << table.id_column;
  if (plan.id_table == nullptr) columns << table.key_column;
  columns << kStampReads;
  Query query(exchange,
              QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(table.name)));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  const int guid = query.ColumnIndex(table.guid_column);
  const int id = table.id_column.isEmpty() ? -1 : query.ColumnIndex(table.id_column);
  const int name = plan.id_table == nullptr ? query.ColumnIndex(table.key_column) : -1;
  const StampColumns stamps(query);
  const QSet<QString> deleted = deleted_here_.value(table.name);
  QHash<QString, qsizetype> names;  // the names of incoming new countries or users
  while (query.Next()) {
    IncomingRow row;
    row.guid = TextAt(query, guid);
    row.id = NumberAt(query, id);
    row.key = {NumberAt(query, stamps.added_date), NumberAt(query, stamps.added_time)};
    row.added_by = TextAt(query, stamps.added_user);
    row.changed = {TextAt(query, stamps.changed_user), NumberAt(query, stamps.changed_date),
                   NumberAt(query, stamps.changed_time)};
    if (name >= 0) row.name = TextAt(query, name);
    const auto index = static_cast<qsizetype>(plan.incoming.size());
    if (row.guid.isEmpty() || plan.incoming_by_guid.contains(row.guid)) {
      row.fate = RowFate::kDuplicate;
    } else {
      plan.incoming_by_guid.insert(row.guid, index);
      if (deleted.contains(row.guid)) row.fate = RowFate::kDeletedHere;
    }
    if (name >= 0 && row.fate == RowFate::kNew) {
      // Two new records of one name: the first one is the one that comes.
      if (names.contains(row.name.toCaseFolded())) row.fate = RowFate::kNameTaken;
      names.insert(row.name.toCaseFolded(), index);
    }
    plan.incoming.push_back(std::move(row));
  }
  return exchange.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

bool ImportPlan::ReadLocalRows(Connection& main, TablePlan& plan,
                               const QHash<QString, qint64>& lookup_ids,
                               std::vector<MergeEntry>& local) {
  const store::Table& table = *plan.schema;
  QStringList columns = {table.guid_column};
  if (!table.id_column.isEmpty()) columns << table.id_column;
  if (plan.id_table == nullptr) columns << table.key_column;
  columns << kStampReads;
  Query query(main, QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(table.name)));
  if (!query.Exec())
    return Fail(plan.id_table ? plan.id_table->reassign_message +
                                    QStringLiteral("' Import ID '0' with ID '0'")
                              : QStringLiteral("Error in getting Import Summary"));
  const int guid = query.ColumnIndex(table.guid_column);
  const int id = table.id_column.isEmpty() ? -1 : query.ColumnIndex(table.id_column);
  const int name = plan.id_table == nullptr ? query.ColumnIndex(table.key_column) : -1;
  const StampColumns stamps(query);
  const QString lookup_prefix = table.name.toLower() + u'|';
  QHash<QString, QString> names;  // folded name -> GUID, for countries and users
  while (query.Next()) {
    MergeEntry entry;
    entry.guid = TextAt(query, guid);
    entry.local_id = NumberAt(query, id);
    entry.key = {NumberAt(query, stamps.added_date), NumberAt(query, stamps.added_time)};
    const auto incoming = plan.incoming_by_guid.constFind(entry.guid);
    if (incoming != plan.incoming_by_guid.cend() && !entry.guid.isEmpty()) {
      IncomingRow& row = plan.incoming[static_cast<size_t>(*incoming)];
      row.fate = RowFate::kHere;
      entry.sending_id = row.id;
      plan.local_changed.insert(
          entry.guid, {TextAt(query, stamps.changed_user), NumberAt(query, stamps.changed_date),
                       NumberAt(query, stamps.changed_time)});
    } else {
      entry.sending_id = lookup_ids.value(lookup_prefix + entry.guid, 0);
    }
    if (name >= 0) names.insert(TextAt(query, name).toCaseFolded(), entry.guid);
    if (plan.id_table != nullptr) local.push_back(std::move(entry));
  }
  if (!main.Errors().empty()) return Fail(QStringLiteral("Error in getting Import Summary"));
  // A country or user keeps its name here: a new one of a name another record holds stays out.
  for (IncomingRow& row : plan.incoming) {
    if (name >= 0 && row.fate == RowFate::kNew && names.contains(row.name.toCaseFolded())) {
      row.fate = RowFate::kNameTaken;
    }
  }
  return true;
}

bool ImportPlan::ReadLocalChildren(Connection& main, TablePlan& plan) {
  plan.local_children.clear();
  const bool parent_moves =
      std::any_of(plan.id_table->parents.begin(), plan.id_table->parents.end(),
                  [&](const ParentColumn& parent) { return Table(parent.parent)->renumbers; });
  if (!parent_moves) return true;
  QStringList columns = {plan.schema->guid_column};
  for (const ParentColumn& parent : plan.id_table->parents) columns << parent.column;
  Query query(main, QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(plan.name())));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  while (query.Next()) {
    LocalChild child{query.ValueAt(0).toString().trimmed(), {}};
    for (int i = 1; i < columns.size(); ++i) child.parent_ids.push_back(NumberAt(query, i));
    plan.local_children.push_back(std::move(child));
  }
  return main.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

bool ImportPlan::PlanChanges(Connection& main, Connection& exchange) {
  changes_.clear();
  replays_.clear();
  skipped_changes_.clear();
  moved_change_rows_.clear();
  const QString message = QStringLiteral("Error in Importing Change records, currently x=");

  // The incoming change records, each naming a table and a column of this program.
  QHash<QString, qsizetype> by_guid;
  QHash<QString, FieldReplay> latest;  // per field: the latest incoming edit
  {
    Query query(exchange, QStringLiteral("SELECT * FROM Change"));
    if (!query.Exec()) return Fail(message + QStringLiteral("0 GUID '' Import ID '0' with ID '0'"));
    qint64 x = 0;
    while (query.Next()) {
      ++x;
      IncomingChange change;
      change.guid = query.Text(u"ChangeGUID");
      change.sending_id = query.Number(u"ChangeID");
      const QString table_name = query.Text(u"Table_");
      const QString field_name = query.Text(u"Field");
      change.table = FindRecordTable(table_name);
      const store::Column* column = change.table ? change.table->Find(field_name) : nullptr;
      if (column == nullptr) {
        exchange.AddError(store::StoreError::Own(
            QStringLiteral("The change record names the table '%1' and the field '%2', which "
                           "this program does not have")
                .arg(table_name, field_name)));
        return Fail(message + QStringLiteral("%1 GUID '%2' Import ID '%3' with ID '0'")
                                  .arg(x)
                                  .arg(change.guid)
                                  .arg(change.sending_id));
      }
      change.field = column->name;
      change.of_guid = query.Text(u"ChangeOfGUID");
      change.from = query.Text(u"From_");
      change.to = query.Text(u"To_");
      change.user = query.Text(u"ChangeUser");
      change.key = {query.Number(u"ChangeDate"), query.Number(u"ChangeTime")};
      if (change.guid.isEmpty() || by_guid.contains(change.guid)) {
        skipped_changes_ << change.guid;
        continue;
      }
      by_guid.insert(change.guid, static_cast<qsizetype>(changes_.size()));
      changes_.push_back(std::move(change));
    }
    if (!exchange.Errors().empty())
      return Fail(message + QStringLiteral("0 GUID '' Import ID '0' with ID '0'"));
  }
  QHash<QString, std::pair<CreationKey, QString>> incoming_best;  // field -> (key, GUID)
  for (qsizetype i = 0; i < static_cast<qsizetype>(changes_.size()); ++i) {
    const IncomingChange& change = changes_[static_cast<size_t>(i)];
    const QString field = change.FieldKey();
    const auto best = incoming_best.constFind(field);
    if (best == incoming_best.cend() ||
        std::tie(best->first, best->second) < std::tie(change.key, change.guid)) {
      incoming_best.insert(field, {change.key, change.guid});
      latest[field].change = i;
    }
  }

  // This site's change records: the list, and the latest local edit of every field that an
  // incoming record edits too.
  std::vector<MergeEntry> local;
  QHash<QString, std::pair<CreationKey, QString>> local_best;
  QHash<QString, QString> local_best_user;
  struct LocalRow {
    QString guid;
    QString table;
    QString of_guid;
    qint64 of_id;
  };
  std::vector<LocalRow> rows_to_follow;
  {
    Query query(main, QStringLiteral("SELECT ChangeID, ChangeGUID, Table_, Field, ChangeOfGUID, "
                                     "ChangeOfID, ChangeUser, ChangeDate, ChangeTime FROM Change"));
    if (!query.Exec()) {
      return Fail(
          QStringLiteral("Error in Reassigning Changes, currently GUID '' Import ID '0' "
                         "with ID '0'"));
    }
    while (query.Next()) {
      MergeEntry entry{query.ValueAt(1).toString().trimmed(),
                       {NumberAt(query, 7), NumberAt(query, 8)},
                       NumberAt(query, 0),
                       0};
      const auto incoming = by_guid.constFind(entry.guid);
      if (!entry.guid.isEmpty() && incoming != by_guid.cend()) {
        IncomingChange& change = changes_[static_cast<size_t>(*incoming)];
        change.known_here = true;
        entry.sending_id = change.sending_id;
      }
      const store::Table* table = FindRecordTable(TextAt(query, 2));
      const store::Column* column = table ? table->Find(TextAt(query, 3)) : nullptr;
      if (column != nullptr) {
        const QString of_guid = TextAt(query, 4);
        const QString field = table->name + QChar(0x1f) + of_guid + QChar(0x1f) + column->name;
        if (latest.contains(field)) {
          const auto best = local_best.constFind(field);
          if (best == local_best.cend() ||
              std::tie(best->first, best->second) < std::tie(entry.key, entry.guid)) {
            local_best.insert(field, {entry.key, entry.guid});
            local_best_user.insert(field, TextAt(query, 6));
          }
        }
        if (const IdTable* id_table = FindIdTable(table->name)) {
          if (Table(id_table->name())->renumbers) {
            rows_to_follow.push_back({entry.guid, id_table->name(), of_guid, NumberAt(query, 5)});
          }
        }
      }
      local.push_back(std::move(entry));
    }
    if (!main.Errors().empty()) {
      return Fail(
          QStringLiteral("Error in Reassigning Changes, currently GUID '' Import ID '0' "
                         "with ID '0'"));
    }
  }
  std::vector<MergeEntry> incoming;
  for (const IncomingChange& change : changes_) {
    if (!change.known_here) incoming.push_back({change.guid, change.key, 0, change.sending_id});
  }
  SortByKeyThenId(local, true);
  SortByKeyThenId(incoming, false);
  changes_renumber_ = !incoming.empty();
  change_list_ = MergeList(std::move(local), std::move(incoming));

  for (const LocalRow& row : rows_to_follow) {
    const qint64 new_id = Table(row.table)->list.NewIDForGuid(row.of_guid);
    if (new_id != row.of_id) moved_change_rows_.emplace_back(row.guid, new_id);
  }

  // Which field edits win: the latest edit of the field, here or incoming, by date, time
  // and, at the same second, the larger change GUID, which both sites weigh alike.
  for (auto it = latest.begin(); it != latest.end(); ++it) {
    FieldReplay& replay = it.value();
    const IncomingChange& change = changes_[static_cast<size_t>(replay.change)];
    if (change.known_here) continue;
    const auto best = local_best.constFind(it.key());
    if (best != local_best.cend() &&
        std::tie(change.key, change.guid) < std::tie(best->first, best->second)) {
      replay.local_newer = true;
      replay.local_key = best->first;
      replay.local_user = local_best_user.value(it.key());
    }
    replays_.push_back(replay);
  }
  std::sort(replays_.begin(), replays_.end(), [this](const FieldReplay& a, const FieldReplay& b) {
    const IncomingChange& ca = changes_[static_cast<size_t>(a.change)];
    const IncomingChange& cb = changes_[static_cast<size_t>(b.change)];
    return std::tie(ca.key, ca.guid) < std::tie(cb.key, cb.guid);
  });
  return true;
}

bool ImportPlan::PlanReplacements(Connection& main, Connection& exchange) {
  replacements_.clear();
  Query query(exchange, QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, ReplacedDate, "
                                       "ReplacedTime FROM ReplacedGUID"));
  const auto failed = [&](const IncomingReplacement& r, const QString& type) {
    return Fail(QStringLiteral("Error in Deleting for user '%1' in Table '%2' with GUID '%3'")
                    .arg(r.user, type, r.old_guid));
  };
  if (!query.Exec()) return failed({}, {});
  QSet<QString> seen;
  while (query.Next()) {
    IncomingReplacement replacement;
    replacement.old_guid = query.Text(u"OldGUID");
    replacement.new_guid = query.Text(u"NewGUID");
    replacement.user = query.Text(u"ReplacedUser");
    replacement.date = query.Number(u"ReplacedDate");
    replacement.time = query.Number(u"ReplacedTime");
    const QString type = query.Text(u"Type");
    replacement.table = FindRecordTable(type);
    if (replacement.table == nullptr) {
      exchange.AddError(store::StoreError::Own(
          QStringLiteral("The replacement record names the table '%1', which this program "
                         "does not have")
              .arg(type)));
      return failed(replacement, type);
    }
    const QString key = ReplacementKey(replacement);
    if (seen.contains(key)) continue;
    seen.insert(key);
    replacement.recorded_here = recorded_here_.contains(key);
    replacements_.push_back(std::move(replacement));
  }
  if (!exchange.Errors().empty()) return failed({}, {});

  // Which of the records they delete are here, and who added them: a batch of them at a time.
  std::map<QString, std::vector<IncomingReplacement*>> by_table;
  for (IncomingReplacement& replacement : replacements_) {
    by_table[replacement.table->name].push_back(&replacement);
  }
  for (const auto& [name, replacements] : by_table) {
    const store::Table& table = *replacements.front()->table;
    const QStringList added_by =
        table.HasStamps() ? QStringList{QStringLiteral("AddedByUser")} : QStringList();
    QList<QString> guids;
    for (const IncomingReplacement* replacement : replacements) guids << replacement->old_guid;
    QHash<QString, QVariantList> here;
    if (!store::ReadByKeys(main, table.name, table.guid_column, added_by, guids, here)) {
      return failed(*replacements.back(), table.name);
    }
    for (IncomingReplacement* replacement : replacements) {
      const auto found = here.constFind(replacement->old_guid.toLower());
      replacement->row_here = found != here.cend();
      if (replacement->row_here) replacement->here_added_by = found->value(0).toString().trimmed();
    }
  }
  return true;
}

bool ImportPlan::NothingNew() const {
  for (const TablePlan& plan : tables_) {
    if (plan.new_rows > 0) return false;
  }
  for (const IncomingChange& change : changes_) {
    if (!change.known_here) return false;
  }
  return std::none_of(replacements_.begin(), replacements_.end(),
                      [](const IncomingReplacement& r) { return r.row_here; });
}

}  // namespace tolvane::exchange
