/*
 * Works out what importing a change set would do before anything is written. For each ID table and
 * for User and Country it finds which incoming rows are new, already here, duplicated, deleted
 * here or refused, and how the merged ID list renumbers them. It also finds which incoming change
 * records win field by field, which replacement records delete or redirect records here, and which
 * records with equal names become twins. Build reads both stores in a fixed order, because later
 * steps read what earlier ones left. A CommitMark taken at the start lets StillCurrent tell
 * whether either store has committed since.
 */
#include "exchange/import_plan.h"

#include <algorithm>
#include <map>

#include "store/columns.h"
#include "store/helpers.h"
#include "store/received_exchange.h"
#include "store/row_batch.h"

namespace tolvane::exchange {
namespace {

using store::Connection;
using store::Query;
using store::SqlName;

const QString kChange = QStringLiteral("Change");

// Each column name goes through SqlName, so names such as User can be selected.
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
  // Positions are looked up once per query, so the row loops read values by index rather than by
  // name.
  explicit StampColumns(const Query& query)
      : added_user(query.ColumnIndex(store::col::kAddedByUser)),
        added_date(query.ColumnIndex(store::col::kAddedByDate)),
        added_time(query.ColumnIndex(store::col::kAddedByTime)),
        changed_user(query.ColumnIndex(store::col::kChangedByUser)),
        changed_date(query.ColumnIndex(store::col::kChangedByDate)),
        changed_time(query.ColumnIndex(store::col::kChangedByTime)) {}
};

QString TextAt(const Query& query, int index) {
  return store::TrimBlanks(query.ValueAt(index).toString());
}
qint64 NumberAt(const Query& query, int index) { return query.ValueAt(index).toLongLong(); }

// Entries are ordered by creation key, then by the ID on the side that local selects: local_id for
// this site's list, sending_id for the incoming one. Entries equal in both keep their read order.
// The function always returns true.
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

// Empty text means the text fits, and a max_length of 0 sets no limit. For example, a 60-unit text
// that LengthOf counts as 55 characters is refused at a limit of 50.
QString TooLong(const store::Column& column, const QString& text) {
  // No text holds more characters than UTF-16 units: most need no counting.
  if (column.max_length == 0 || text.size() <= column.max_length) return {};
  const qsizetype length = column.LengthOf(text);
  if (length <= column.max_length) return {};
  return QStringLiteral("has %1 characters, more than the %2 a tab takes")
      .arg(length)
      .arg(column.max_length);
}

QString IncomingChange::FieldKey() const {
  // The 0x1f separator joins table, record GUID and field, giving each field of each record one
  // key. PlanChanges builds the same key by hand for local change rows, so the two must stay
  // alike.
  return table->name + QChar(0x1f) + of_guid + QChar(0x1f) + field;
}

// Storing the message and returning false lets callers end with return Fail(...).
bool ImportPlan::Fail(const QString& message) {
  error_ = message;
  return false;
}

// The search is linear over the planned tables; a table that was not planned gives nullptr.
TablePlan* ImportPlan::Table(QStringView name) {
  for (TablePlan& plan : tables_) {
    if (plan.name() == name) return &plan;
  }
  return nullptr;
}

const TablePlan* ImportPlan::Table(QStringView name) const {
  // The const overload reuses the non-const search, which changes nothing.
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
      // Any other driver gives an empty mark, and StillCurrent is always false for an empty mark.
      return {};
    }
    // The separator keeps the two stores' parts of the mark apart.
    mark += u';';
  }
  return mark;
}

// A record is deleted or replaced once: every replacement record of it is the same one, which
// may reach a site by several roads and with a user name that was renamed on one of them.
QString ReplacementKey(const IncomingReplacement& r) {
  // The key is the upper-cased old GUID and the table. User and new GUID are left out, so records
  // that differ only in those count as one.
  return r.old_guid.toUpper() + QChar(0x1f) + r.table->name;
}

// Of two replacement records of one record, every site keeps the earlier.
bool Earlier(const IncomingReplacement& a, const IncomingReplacement& b) {
  // Date, then time, then user, then upper-cased new GUID are compared, so every site that holds
  // the same two records picks the same one.
  return std::make_tuple(a.date, a.time, a.user, a.new_guid.toUpper()) <
         std::make_tuple(b.date, b.time, b.user, b.new_guid.toUpper());
}

// The kinds of record whose names the tabs keep unique.
QString UniqueNameColumn(const store::Table& table) {
  for (const char* kind : {"Crop", "Pathogen", "Country", "User"}) {
    // For other tables the empty result means no name check in RefuseRows and no twin search.
    if (table.name == QLatin1String(kind)) return table.label_column;
  }
  return {};
}

}  // namespace

bool ImportPlan::StillCurrent(Connection& main, Connection& exchange) const {
  // An empty mark never counts as current.
  return !built_at_.isEmpty() && built_at_ == CommitMark(main, exchange);
}

bool ImportPlan::Build(Connection& main, Connection& exchange) {
  error_.clear();
  // The mark is taken before any read, so a commit made during the build changes it and
  // StillCurrent then reports the plan as out of date.
  built_at_ = CommitMark(main, exchange);
  // The schema is checked first. The replacements recorded here are read next, because
  // ReadIncomingRows needs deleted_here_.
  if (!CheckExchangeTables(exchange) || !ReadDeletedHere(main)) return false;

  // The sending site's IDs of parents that did not travel themselves.
  QHash<QString, qint64> lookup_ids;
  {
    Query query(exchange, QStringLiteral("SELECT Table_, ID, GUID_ FROM ID_GUID_lookup"));
    if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
    while (query.Next()) {
      // The key is the lower-cased table name, '|' and the GUID, matching the prefix that
      // ReadLocalRows builds.
      TryInsert(lookup_ids, query.Text(u"Table_").toLower() + u'|' + query.Text(u"GUID_"),
                query.Number(u"ID"));
    }
    if (!exchange.Errors().empty()) return Fail(QStringLiteral("Error in getting Import Summary"));
  }

  // ID tables come first, in IdTables order, then User and Country. PlanTable reads a parent's
  // refused_ids and renumbers through Table(), so in IdTables a parent must come before its
  // children.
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
  // PlanChanges needs the tables' merged lists, and DecideNames needs both the replays and the
  // replacements, hence this order.
  return PlanChanges(main, exchange) && PlanReplacements(main, exchange) && DecideNames(main);
}

bool ImportPlan::CheckExchangeTables(Connection& exchange) {
  // Compared before a single row is read: a foreign schema could run code or take without
  // bound while its rows are read.
  const QString problem = store::ExchangeSchemaProblem(exchange);
  if (problem.isEmpty()) return true;
  return Fail(QStringLiteral("%1 does not hold a change set: it %2. Nothing was imported.")
                  .arg(exchange.location(), problem));
}

bool ImportPlan::ReadDeletedHere(Connection& main) {
  deleted_here_.clear();
  recorded_here_.clear();
  Query query(main, QStringLiteral("SELECT OldGUID, NewGUID, Type, ReplacedUser, ReplacedDate, "
                                   "ReplacedTime FROM ReplacedGUID"));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  while (query.Next()) {
    // Rows whose Type names no known table are passed over.
    if (const store::Table* table = FindRecordTable(query.Text(u"Type"))) {
      IncomingReplacement here;
      here.old_guid = query.Text(u"OldGUID");
      here.new_guid = query.Text(u"NewGUID");
      here.table = table;
      here.user = query.Text(u"ReplacedUser");
      here.date = query.Number(u"ReplacedDate");
      here.time = query.Number(u"ReplacedTime");
      // deleted_here_ holds every old GUID per table, while recorded_here_ keeps one record per
      // key, the earliest by Earlier.
      deleted_here_[table->name].insert(here.old_guid);
      const QString key = ReplacementKey(here);
      const auto held = recorded_here_.constFind(key);
      if (held == recorded_here_.cend() || Earlier(here, *held)) recorded_here_.insert(key, here);
    }
  }
  // Errors gathered on the connection while reading fail the build, even after the loop has ended
  // normally.
  return main.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

bool ImportPlan::PlanTable(Connection& main, Connection& exchange, TablePlan& plan,
                           const QHash<QString, qint64>& lookup_ids) {
  // Incoming rows are read first so that ReadLocalRows can mark those already here as kHere. Only
  // rows still kNew after RefuseRows count as new and join the merge.
  if (!ReadIncomingRows(exchange, plan)) return false;
  std::vector<MergeEntry> local;
  if (!ReadLocalRows(main, plan, lookup_ids, local)) return false;
  RefuseRows(plan);
  std::vector<MergeEntry> incoming;
  for (const IncomingRow& row : plan.incoming) {
    // Incoming entries carry local_id 0 and the sending site's ID.
    if (row.fate == RowFate::kNew) incoming.push_back({row.guid, row.key, 0, row.id});
  }
  plan.new_rows = static_cast<qint64>(incoming.size());
  // User and Country have no ID table: they get a count of new rows and their names, but no merged
  // list.
  if (plan.id_table == nullptr) return true;
  SortByKeyThenId(local, true);
  SortByKeyThenId(incoming, false);
  // A table renumbers only when at least one new row joins its list. Only then are the children of
  // its child tables read below.
  plan.renumbers = !incoming.empty();
  // Both lists are sorted by creation key before MergeList receives them.
  plan.list = MergeList(std::move(local), std::move(incoming));
  return ReadLocalChildren(main, plan);
}

bool ImportPlan::ReadIncomingRows(Connection& exchange, TablePlan& plan) {
  const store::Table& table = *plan.schema;
  plan.name_column = UniqueNameColumn(table);
  QStringList columns = {table.guid_column};
  if (!table.id_column.isEmpty()) columns << table.id_column;
  if (!plan.name_column.isEmpty()) columns << plan.name_column;
  const std::vector<ParentColumn> parents =
      plan.id_table ? plan.id_table->parents : std::vector<ParentColumn>{};
  for (const ParentColumn& parent : parents) columns << parent.column;
  columns << store::kStampColumns;
  Query query(exchange,
              QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(table.name)));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  const int guid = query.ColumnIndex(table.guid_column);
  const int id = table.id_column.isEmpty() ? -1 : query.ColumnIndex(table.id_column);
  const int name = plan.name_column.isEmpty() ? -1 : query.ColumnIndex(plan.name_column);
  const StampColumns stamps(query);
  const QSet<QString> deleted = deleted_here_.value(table.name);
  while (query.Next()) {
    IncomingRow row;
    row.guid = TextAt(query, guid);
    row.id = NumberAt(query, id);
    // The creation key is the added date and time, which places the row in the merge.
    row.key = {NumberAt(query, stamps.added_date), NumberAt(query, stamps.added_time)};
    row.added_by = TextAt(query, stamps.added_user);
    row.changed = {TextAt(query, stamps.changed_user), NumberAt(query, stamps.changed_date),
                   NumberAt(query, stamps.changed_time)};
    if (name >= 0) row.name = TextAt(query, name);
    for (const ParentColumn& parent : parents)
      row.parent_ids.push_back(NumberAt(query, query.ColumnIndex(parent.column)));
    const auto index = static_cast<qsizetype>(plan.incoming.size());
    // An empty GUID, or one already seen in this change set, marks the row kDuplicate, so only the
    // first row of each GUID is indexed. A first row whose GUID this site deleted becomes
    // kDeletedHere; the others keep their default fate.
    if (row.guid.isEmpty() || plan.incoming_by_guid.contains(row.guid)) {
      row.fate = RowFate::kDuplicate;
    } else {
      plan.incoming_by_guid.insert(row.guid, index);
      if (deleted.contains(row.guid)) row.fate = RowFate::kDeletedHere;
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
  if (!plan.name_column.isEmpty()) columns << plan.name_column;
  columns << store::kStampColumns;
  Query query(main, QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(table.name)));
  // A failed read of an ID table gives that table's reassign message with zero IDs appended.
  if (!query.Exec())
    return Fail(plan.id_table ? plan.id_table->reassign_message +
                                    QStringLiteral("' Import ID '0' with ID '0'")
                              : QStringLiteral("Error in getting Import Summary"));
  const int guid = query.ColumnIndex(table.guid_column);
  const int id = table.id_column.isEmpty() ? -1 : query.ColumnIndex(table.id_column);
  const int name = plan.name_column.isEmpty() ? -1 : query.ColumnIndex(plan.name_column);
  const StampColumns stamps(query);
  // This matches the keys built from ID_GUID_lookup in Build.
  const QString lookup_prefix = table.name.toLower() + u'|';
  plan.local_named.clear();
  while (query.Next()) {
    MergeEntry entry;
    entry.guid = TextAt(query, guid);
    entry.local_id = NumberAt(query, id);
    entry.key = {NumberAt(query, stamps.added_date), NumberAt(query, stamps.added_time)};
    const auto incoming = plan.incoming_by_guid.constFind(entry.guid);
    // The indexed incoming row with this GUID becomes kHere, even one marked kDeletedHere, and
    // lends the entry its sending ID. The local changed stamps are kept per GUID.
    if (incoming != plan.incoming_by_guid.cend() && !entry.guid.isEmpty()) {
      IncomingRow& row = plan.incoming[static_cast<size_t>(*incoming)];
      row.fate = RowFate::kHere;
      entry.sending_id = row.id;
      plan.local_changed.insert(
          entry.guid, {TextAt(query, stamps.changed_user), NumberAt(query, stamps.changed_date),
                       NumberAt(query, stamps.changed_time)});
    } else {
      // A row that did not travel takes the sending site's ID from ID_GUID_lookup, or 0 when that
      // site sent none.
      entry.sending_id = lookup_ids.value(lookup_prefix + entry.guid, 0);
    }
    if (name >= 0) {
      plan.local_named.push_back(
          {entry.guid, TextAt(query, name), {entry.key, TextAt(query, stamps.added_user)}});
    }
    // Only ID tables gather merge entries; User and Country rows leave only their names.
    if (plan.id_table != nullptr) local.push_back(std::move(entry));
  }
  return main.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

void ImportPlan::RefuseRows(TablePlan& plan) {
  const store::Column* name =
      plan.name_column.isEmpty() ? nullptr : plan.schema->Find(plan.name_column);
  const std::vector<ParentColumn> parents =
      plan.id_table ? plan.id_table->parents : std::vector<ParentColumn>{};
  for (IncomingRow& row : plan.incoming) {
    // A record here keeps its values; only what would be added is weighed.
    if (row.fate != RowFate::kNew) continue;
    // The name is checked only when the table has a name column; a refusal there skips the parent
    // test below.
    if (const QString problem = name ? TooLong(*name, row.name) : QString(); !problem.isEmpty()) {
      row.refusal = QStringLiteral("its %1 %2; it was not added").arg(name->name, problem);
    }
    // A record under one that was not added would point at nothing here.
    for (size_t p = 0; p < parents.size() && row.refusal.isEmpty(); ++p) {
      // Parents are planned before their children, so each parent's refused_ids is complete here.
      // The test compares the sending site's parent ID.
      if (Table(parents[p].parent)->refused_ids.contains(row.parent_ids[p])) {
        row.refusal = QStringLiteral(
                          "its %1 (ID %2 at the other site) was not added; it is not "
                          "added either")
                          .arg(parents[p].parent)
                          .arg(row.parent_ids[p]);
      }
    }
    if (row.refusal.isEmpty()) continue;
    row.fate = RowFate::kRefused;
    // Only nonzero IDs are recorded, so a child whose parent ID is 0 is never refused through
    // this.
    if (row.id != 0) plan.refused_ids.insert(row.id);
  }
}

bool ImportPlan::ReadLocalChildren(Connection& main, TablePlan& plan) {
  plan.local_children.clear();
  // Children are read only when some parent table renumbers; otherwise local_children stays empty.
  const bool parent_moves =
      std::any_of(plan.id_table->parents.begin(), plan.id_table->parents.end(),
                  [&](const ParentColumn& parent) { return Table(parent.parent)->renumbers; });
  if (!parent_moves) return true;
  QStringList columns = {plan.schema->guid_column};
  for (const ParentColumn& parent : plan.id_table->parents) columns << parent.column;
  Query query(main, QStringLiteral("SELECT %1 FROM %2").arg(Joined(columns), SqlName(plan.name())));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  while (query.Next()) {
    // Column 0 is the GUID; the remaining columns are the parent IDs, in the order of parents.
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
  // The x appended later counts the rows read so far, giving the position of the failing record.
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
      // A change that names an unknown table or column fails the whole plan and adds an error to
      // the exchange connection, rather than being skipped.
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
      change.from = store::TrimBlanks(query.Raw(u"From_"));
      change.to = store::TrimBlanks(query.Raw(u"To_"));
      change.user = query.Text(u"ChangeUser");
      change.key = {query.Number(u"ChangeDate"), query.Number(u"ChangeTime")};
      // Changes with an empty or repeated GUID are kept only in skipped_changes_, so changes_
      // holds each GUID once, from its first row.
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
    // For each field the latest incoming edit wins by date and time, then by the larger GUID. Two
    // edits at the same second with GUIDs "A1" and "B2" keep "B2".
    if (best == incoming_best.cend() ||
        std::tie(best->first, best->second) < std::tie(change.key, change.guid)) {
      incoming_best.insert(field, {change.key, change.guid});
      latest[field].change = i;
    }
  }

  // This site's change records: the list, and the latest local edit of every field that an
  // incoming record edits too.
  std::vector<MergeEntry> local;
  // For every field that some incoming change edits, this holds the latest local edit by the same
  // order, and local_best_user holds who made it.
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
      // The columns are read by position: 1 is the GUID, 7 and 8 the date and time of the key, and
      // 0 the local ID. sending_id starts at 0.
      MergeEntry entry{query.ValueAt(1).toString().trimmed(),
                       {NumberAt(query, 7), NumberAt(query, 8)},
                       NumberAt(query, 0),
                       0};
      const auto incoming = by_guid.constFind(entry.guid);
      // A local change with an incoming GUID marks that change known_here and lends it the sending
      // ID, so the change is merged as one entry and is not replayed.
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
        // Only fields that some incoming change edits are weighed.
        if (latest.contains(field)) {
          const auto best = local_best.constFind(field);
          if (best == local_best.cend() ||
              std::tie(best->first, best->second) < std::tie(entry.key, entry.guid)) {
            local_best.insert(field, {entry.key, entry.guid});
            local_best_user.insert(field, TextAt(query, 6));
          }
        }
        if (const IdTable* id_table = FindIdTable(table->name)) {
          // Changes of records in a renumbering table are followed, so that their ChangeOfID can
          // move to the record's new ID.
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
    // Only changes not already here join the merge, so changes_renumber_ is false when every
    // incoming change is known here.
    if (!change.known_here) incoming.push_back({change.guid, change.key, 0, change.sending_id});
  }
  SortByKeyThenId(local, true);
  SortByKeyThenId(incoming, false);
  changes_renumber_ = !incoming.empty();
  change_list_ = MergeList(std::move(local), std::move(incoming));

  for (const LocalRow& row : rows_to_follow) {
    // A change whose stored ChangeOfID differs from the record's ID in the merged list is queued
    // as the pair of change GUID and new ID.
    const qint64 new_id = Table(row.table)->list.NewIDForGuid(row.of_guid);
    if (new_id != row.of_id) moved_change_rows_.emplace_back(row.guid, new_id);
  }

  // Which field edits win: the latest edit of the field, here or incoming, by date, time
  // and, at the same second, the larger change GUID, which both sites weigh alike.
  for (auto it = latest.begin(); it != latest.end(); ++it) {
    FieldReplay& replay = it.value();
    const IncomingChange& change = changes_[static_cast<size_t>(replay.change)];
    // A field whose latest incoming edit is already here is not replayed.
    if (change.known_here) continue;
    const auto best = local_best.constFind(it.key());
    // The local edit wins when it is strictly later by key, then by GUID. The replay is still
    // listed, marked local_newer and carrying the local key and user.
    if (best != local_best.cend() &&
        std::tie(change.key, change.guid) < std::tie(best->first, best->second)) {
      replay.local_newer = true;
      replay.local_key = best->first;
      replay.local_user = local_best_user.value(it.key());
    }
    replays_.push_back(replay);
  }
  // Replays are ordered oldest first by their incoming change's key and GUID.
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
  // Every failure message names the user, the table and the old GUID; for a failure before any row
  // is read, these are empty.
  const auto failed = [&](const IncomingReplacement& r, const QString& type) {
    return Fail(QStringLiteral("Error in Deleting for user '%1' in Table '%2' with GUID '%3'")
                    .arg(r.user, type, r.old_guid));
  };
  if (!query.Exec()) return failed({}, {});
  QHash<QString, qsizetype> seen;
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
    // Of several replacement records of one record the earliest counts, here and incoming.
    const QString key = ReplacementKey(replacement);
    // recorded_here marks a replacement that is already known here. replaces_held tells whether
    // the incoming one is the earlier of the two.
    if (const auto held = recorded_here_.constFind(key); held != recorded_here_.cend()) {
      replacement.recorded_here = true;
      replacement.replaces_held = Earlier(replacement, *held);
    }
    if (const auto first = seen.constFind(key); first != seen.cend()) {
      IncomingReplacement& earlier = replacements_[static_cast<size_t>(*first)];
      // Duplicates collapse into the first slot, which ends up holding the earliest of them.
      if (Earlier(replacement, earlier)) earlier = std::move(replacement);
      continue;
    }
    seen.insert(key, static_cast<qsizetype>(replacements_.size()));
    replacements_.push_back(std::move(replacement));
  }
  if (!exchange.Errors().empty()) return failed({}, {});

  // Which of the records they delete are here, and who added them: a batch of them at a time.
  std::map<QString, std::vector<IncomingReplacement*>> by_table;
  for (IncomingReplacement& replacement : replacements_) {
    by_table[replacement.table->name].push_back(&replacement);
  }
  // The rows here are read in one batch per table, with tables in name order because of the
  // std::map.
  for (const auto& [name, replacements] : by_table) {
    const store::Table& table = *replacements.front()->table;
    QStringList added_by =
        table.HasStamps() ? QStringList{QStringLiteral("AddedByUser")} : QStringList();
    // Only tables without an ID column also read their key column, as the name of the record here.
    const QString name_column = table.id_column.isEmpty() ? table.key_column : QString();
    if (!name_column.isEmpty()) added_by << name_column;
    QList<QString> guids;
    for (const IncomingReplacement* replacement : replacements) guids << replacement->old_guid;
    QHash<QString, QVariantList> here;
    if (!store::ReadByKeys(main, table.name, table.guid_column, added_by, guids, here)) {
      return failed(*replacements.back(), table.name);
    }
    for (IncomingReplacement* replacement : replacements) {
      // The batch is keyed by lower-cased GUID, hence the lower-cased lookup.
      const auto found = here.constFind(replacement->old_guid.toLower());
      replacement->row_here = found != here.cend();
      if (!replacement->row_here) continue;
      // Column 0 is the first column asked for, AddedByUser on stamped tables.
      replacement->here_added_by = found->value(0).toString().trimmed();
      if (!name_column.isEmpty()) replacement->here_name = found->value(1).toString().trimmed();
    }
  }
  return true;
}

bool ImportPlan::ReadRenames(Connection& main, QHash<QString, std::vector<Rename>>& renames) {
  // A rename of a User or Country is a change record whose Field equals its table's name.
  Query query(main, QStringLiteral("SELECT Table_, ChangeOfGUID, From_, To_, ChangeDate, "
                                   "ChangeTime, ChangeUser FROM Change WHERE Field = Table_ AND "
                                   "(Table_ = 'User' OR Table_ = 'Country')"));
  if (!query.Exec()) return Fail(QStringLiteral("Error in getting Import Summary"));
  while (query.Next()) {
    const store::Table* table = FindRecordTable(TextAt(query, 0));
    if (table == nullptr) continue;
    renames[table->name].push_back({TextAt(query, 1),
                                    TextAt(query, 2),
                                    TextAt(query, 3),
                                    {NumberAt(query, 4), NumberAt(query, 5)},
                                    TextAt(query, 6)});
  }
  return main.Errors().empty() || Fail(QStringLiteral("Error in getting Import Summary"));
}

QHash<QString, QString> ImportPlan::FinalNames(const TablePlan& plan) const {
  QHash<QString, QString> names;
  // The map starts from the names here, keyed by upper-cased GUID. On top of them goes the
  // incoming name of each record here whose incoming name edit wins and fits the tab.
  for (const LocalNamed& local : plan.local_named) names.insert(local.guid.toUpper(), local.name);
  for (const FieldReplay& replay : replays_) {
    const IncomingChange& change = changes_[static_cast<size_t>(replay.change)];
    if (replay.local_newer || change.table != plan.schema || change.field != plan.name_column) {
      continue;
    }
    // A change of a record that did not travel in this change set leaves the name here unchanged.
    const qsizetype index = plan.incoming_by_guid.value(change.of_guid, -1);
    if (index < 0) continue;
    const IncomingRow& row = plan.incoming[static_cast<size_t>(index)];
    if (row.fate == RowFate::kHere &&
        TooLong(*plan.schema->Find(plan.name_column), row.name).isEmpty())
      names.insert(row.guid.toUpper(), row.name);
  }
  return names;
}

void ImportPlan::DecideTwins(TablePlan& plan, const std::vector<Rename>& renames) {
  // When each record came to hold its name: its latest rename, else its creation.
  QHash<QString, Creation> renamed;
  for (const Rename& rename : renames) {
    Creation& latest = renamed[rename.guid.toUpper()];
    // Each rename can only move the record's naming time later, so a record renamed several times
    // keeps its last rename.
    latest = Later(latest, {rename.when, rename.user});
  }
  for (const FieldReplay& replay : replays_) {
    const IncomingChange& change = changes_[static_cast<size_t>(replay.change)];
    if (!replay.local_newer && change.table == plan.schema && change.field == plan.name_column) {
      Creation& latest = renamed[change.of_guid.toUpper()];
      latest = Later(latest, {change.key, change.user});
    }
  }
  // The result is the later of a record's creation and its last rename; a record never renamed
  // counts from its creation.
  const auto since = [&](const QString& guid, const Creation& created) {
    const auto rename = renamed.constFind(guid.toUpper());
    return rename == renamed.cend() ? created : Later(created, *rename);
  };
  QSet<QString> gone;  // records here that incoming replacement records delete
  for (const IncomingReplacement& replacement : replacements_) {
    // Records here that an incoming replacement deletes take no part in the twin search.
    if (replacement.table == plan.schema && replacement.row_here)
      gone.insert(replacement.old_guid.toUpper());
  }
  const QHash<QString, QString> names = FinalNames(plan);
  std::vector<Candidate> candidates;
  QSet<QString> here;
  for (const LocalNamed& local : plan.local_named) {
    const QString guid = local.guid.toUpper();
    here.insert(guid);
    const QString name = names.value(guid);
    // Records here with an empty final name are skipped. The last value of a candidate is whether
    // the name this import leaves differs from the one here.
    if (gone.contains(guid) || name.isEmpty()) continue;
    candidates.push_back(
        {local.guid, fold_(name), since(local.guid, local.created), name != local.name});
  }
  for (const IncomingRow& row : plan.incoming) {
    // Of the incoming rows, only new ones with a name join; the rows already here take part above
    // under their final names.
    if (row.fate == RowFate::kNew && !row.name.isEmpty())
      candidates.push_back(
          {row.guid, fold_(row.name), since(row.guid, {row.key, row.added_by}), true});
  }
  plan.twins = FindTwins(candidates);
  plan.retired_here.clear();
  // Crops and pathogens are merged once they are written, with their children; a country or a
  // user must give way before, since the store keeps their names once.
  if (plan.id_table != nullptr) return;
  const auto incoming_name = [&](const QString& guid) {
    const qsizetype index = plan.incoming_by_guid.value(guid, -1);
    return index < 0 ? QString() : plan.incoming[static_cast<size_t>(index)].name;
  };
  for (TwinMerge& twin : plan.twins) {
    const QString retired = twin.retired.toUpper();
    const QString survivor = twin.survivor.toUpper();
    // The survivor's name is its final name when it is here, or its incoming name when it arrives
    // new.
    twin.survivor_name =
        here.contains(survivor) ? names.value(survivor) : incoming_name(twin.survivor);
    // A retired record here goes into retired_here. An incoming retired row becomes kTwin instead
    // and no longer counts as new.
    if (here.contains(retired)) {
      for (const LocalNamed& local : plan.local_named) {
        if (local.guid.toUpper() == retired) twin.retired_name = local.name;
      }
      plan.retired_here.insert(retired);
      continue;
    }
    twin.retired_name = incoming_name(twin.retired);
    // Twins come only from the candidates above, so a retired record that is not here is a new
    // incoming row and is indexed.
    plan.incoming[static_cast<size_t>(plan.incoming_by_guid.value(twin.retired))].fate =
        RowFate::kTwin;
    --plan.new_rows;
  }
  for (IncomingReplacement& replacement : replacements_) {
    if (replacement.table == plan.schema &&
        plan.retired_here.contains(replacement.old_guid.toUpper())) {
      // A replacement of a record retired here no longer counts as hitting a row here, so MapNames
      // and NothingNew leave it out.
      replacement.row_here = false;
    }
  }
}

NameMap ImportPlan::MapNames(const TablePlan& plan, const std::vector<Rename>& renames) const {
  std::vector<NamedRecord> records;
  std::vector<NamedRecord> retired;
  QHash<QString, QString> redirects;
  QSet<QString> gone;
  // Replacements give the set of records gone from here and the redirects from old GUID to new. A
  // redirect of a row here also adds the old record, under its name here, to the retired list.
  for (const IncomingReplacement& replacement : replacements_) {
    if (replacement.table != plan.schema) continue;
    if (replacement.row_here) gone.insert(replacement.old_guid.toUpper());
    if (!replacement.Redirects()) continue;
    redirects.insert(replacement.old_guid, replacement.new_guid);
    if (replacement.row_here) retired.push_back({replacement.old_guid, replacement.here_name});
  }
  // Redirects recorded here apply as well, so an old GUID this site replaced still leads to its
  // successor.
  for (const IncomingReplacement& held : recorded_here_) {
    if (held.table == plan.schema && held.Redirects())
      redirects.insert(held.old_guid, held.new_guid);
  }
  const QHash<QString, QString> names = FinalNames(plan);
  for (const LocalNamed& local : plan.local_named) {
    const QString guid = local.guid.toUpper();
    // Records here fall into three groups: retired as twins, gone through a replacement, or kept
    // under their final names.
    if (plan.retired_here.contains(guid)) {
      retired.push_back({local.guid, names.value(guid)});
    } else if (!gone.contains(guid)) {
      records.push_back({local.guid, names.value(guid)});
    }
  }
  // A record that this site deleted or merged away may come back in a change set made where
  // that was not known yet: its name leads where the record went.
  for (const IncomingRow& row : plan.incoming) {
    // Incoming rows that are new are named as records; twins and rows deleted here are named as
    // retired, so their names lead to where the record went.
    if (row.fate == RowFate::kNew) records.push_back({row.guid, row.name});
    if (row.fate == RowFate::kTwin || row.fate == RowFate::kDeletedHere)
      retired.push_back({row.guid, row.name});
  }
  // Twin redirects are inserted last, so for the same old GUID they take the place of a redirect
  // from a replacement record.
  for (const TwinMerge& twin : plan.twins) redirects.insert(twin.retired, twin.survivor);
  return NameMap(fold_, records, renames, retired, redirects);
}

bool ImportPlan::DecideNames(Connection& main) {
  // Names are compared only after FoldName has folded them for the main store's dialect.
  fold_ = [dialect = main.dialect()](const QString& name) {
    return store::FoldName(name, dialect);
  };
  QHash<QString, std::vector<Rename>> renames;  // by table: the renames here and incoming
  if (!ReadRenames(main, renames)) return false;
  for (const IncomingChange& change : changes_) {
    // A name longer than a tab takes is not replayed, so it names nothing.
    if (change.table->id_column.isEmpty() && change.field == change.table->key_column &&
        TooLong(*change.table->Find(change.field), change.to).isEmpty()) {
      // Incoming renames of tables without an ID column are added to the renames read from this
      // site's Change table.
      renames[change.table->name].push_back(
          {change.of_guid, change.from, change.to, change.key, change.user});
    }
  }
  for (TablePlan& plan : tables_) {
    // Twins are decided for every table with a name column before the name maps are made, because
    // MapNames reads twins and retired_here.
    if (!plan.name_column.isEmpty()) DecideTwins(plan, renames.value(plan.name()));
  }
  // Build always adds User and Country, so both lookups find a plan.
  user_names_ = MapNames(*Table(u"User"), renames.value(QStringLiteral("User")));
  country_names_ = MapNames(*Table(u"Country"), renames.value(QStringLiteral("Country")));
  return true;
}

qint64 ImportPlan::TwinCount() const {
  qint64 count = 0;
  // The count covers all twins, whether the retired record is here or incoming.
  for (const TablePlan& plan : tables_) count += static_cast<qint64>(plan.twins.size());
  return count;
}

// new_rows is counted after refusals and twins, so a change set whose new rows are all refused or
// twins counts as nothing new when nothing else is new either.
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
