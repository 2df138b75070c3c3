#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/import_rules.h"
#include "exchange/import_tables.h"
#include "exchange/merge_list.h"
#include "store/connection.h"

namespace tolvane::exchange {

// Who changed a row last, and when (its Changed stamps). Later wins; at the same second the
// larger user name, so that two sites that weigh the same pair pick the same one.
struct ChangeStamp {
  QString user;
  qint64 date = 0;
  qint64 time = 0;
  auto Rank() const { return std::tie(date, time, user); }
  bool operator<(const ChangeStamp& other) const { return Rank() < other.Rank(); }
  bool operator==(const ChangeStamp& other) const { return Rank() == other.Rank(); }
};

// What becomes of an incoming row.
enum class RowFate {
  kNew,          // inserted here
  kHere,         // the record is here already: only its ID, parents and stamps may change
  kDeletedHere,  // this site deleted it: it does not come back
  kDuplicate,    // the change set holds the record twice: the first one counts
  kTwin,         // a country or user of a name another record keeps: it gives way to that one
  kRefused,      // a name longer than a tab takes, or under a parent so refused: not added
};

// Why `text` is longer than a tab lets one type into `column`: "has N characters, more than
// the M a tab takes"; empty when a tab would take it.
QString TooLong(const store::Column& column, const QString& text);

// The keys of one incoming row.
struct IncomingRow {
  QString guid;
  qint64 id = 0;
  CreationKey key;
  QString added_by;
  ChangeStamp changed;
  QString name;  // crops, pathogens, countries and users: the name the tabs keep unique
  std::vector<qint64> parent_ids;  // the sending site's, in the order of the parent columns
  RowFate fate = RowFate::kNew;
  QString refusal;  // why a refused row is not added
};

// A record here of a kind whose names are kept unique.
struct LocalNamed {
  QString guid;
  QString name;
  Creation created;
};

// A row of this site whose parents the import translates.
struct LocalChild {
  QString guid;
  std::vector<qint64> parent_ids;  // in the order of the table's parent columns
};

// One table as the import will treat it.
struct TablePlan {
  const store::Table* schema = nullptr;
  const IdTable* id_table = nullptr;  // null for Country and User
  MergeList list;                     // tables with an ID only
  bool renumbers = false;             // whether new rows arrive, so that IDs move
  std::vector<IncomingRow> incoming;  // in the exchange database's order
  QHash<QString, qsizetype> incoming_by_guid;
  // The Changed stamps here of the rows that are here and in the change set.
  QHash<QString, ChangeStamp> local_changed;
  std::vector<LocalChild> local_children;  // only when a parent's IDs move
  qint64 new_rows = 0;
  QSet<qint64> refused_ids;  // the sending site's IDs of the refused rows
  // Crops, pathogens, countries and users: the name column, every record here, and the
  // twins the import will merge (for crops and pathogens, those it can foresee).
  QString name_column;
  std::vector<LocalNamed> local_named;
  std::vector<TwinMerge> twins;
  QSet<QString> retired_here;  // records here that give way to a twin (upper-case GUIDs)
  const QString& name() const { return schema->name; }
};

// An incoming change record.
struct IncomingChange {
  QString guid;
  const store::Table* table = nullptr;  // the schema's table it names
  QString field;                        // the schema's column it names
  QString of_guid;
  QString from;
  QString to;
  QString user;
  CreationKey key;
  bool known_here = false;  // already in this site's audit trail
  qint64 sending_id = 0;
  // The three parts that identify the field a change is about.
  QString FieldKey() const;
};

// The decision about the latest incoming edit of one field of one record.
struct FieldReplay {
  qsizetype change = 0;  // the winning incoming change record
  bool local_newer = false;
  // The latest change here, when it wins.
  QString local_user;
  CreationKey local_key;
};

// An incoming replacement record.
struct IncomingReplacement {
  QString old_guid;
  QString new_guid;
  const store::Table* table = nullptr;
  QString user;
  qint64 date = 0;
  qint64 time = 0;
  bool row_here = false;       // the record it deletes is here
  QString here_added_by;       // and who added it (nobody for a country)
  QString here_name;           // and, for a country or a user, its name
  bool recorded_here = false;  // a replacement record of that record is here already
  bool replaces_held = false;  // and this one, made earlier, takes its place
  bool Redirects() const { return old_guid.compare(new_guid, Qt::CaseInsensitive) != 0; }
};

// Everything the import will do, read from both stores before anything is written: the
// merge lists, the fate of every incoming row, which incoming field edits win, and which
// deletions apply. The same plan makes the summary, the preview and the import itself.
class ImportPlan {
 public:
  // Reads both stores. False when a store cannot be read or the change set is not one;
  // `error` then says why (the step's message), with the store errors on the connection.
  bool Build(store::Connection& main, store::Connection& exchange);
  const QString& error() const { return error_; }

  std::vector<TablePlan>& tables() { return tables_; }
  const std::vector<TablePlan>& tables() const { return tables_; }
  TablePlan* Table(QStringView name);
  const TablePlan* Table(QStringView name) const;

  const MergeList& change_list() const { return change_list_; }
  bool changes_renumber() const { return changes_renumber_; }
  const std::vector<IncomingChange>& changes() const { return changes_; }
  // The winning or losing latest incoming edit per field, in the order of the changes.
  const std::vector<FieldReplay>& replays() const { return replays_; }
  const std::vector<IncomingReplacement>& replacements() const { return replacements_; }
  // Change records of the change set without a GUID or held twice; they are left out.
  const QStringList& skipped_changes() const { return skipped_changes_; }

  // Whether this site deleted (or replaced) the record of `guid` in `table`.
  bool DeletedHere(const QString& table, const QString& guid) const {
    return deleted_here_.value(table).contains(guid);
  }

  // Whether nothing has been committed to either store since the plan was built, so that it
  // still holds. Only SQLite tells; for another store the answer is no.
  bool StillCurrent(store::Connection& main, store::Connection& exchange) const;

  // Whether the import would change anything: a new row, a new change record, a deletion.
  bool NothingNew() const;

  // Where the names of users and of countries lead once the import is done.
  const NameMap& user_names() const { return user_names_; }
  const NameMap& country_names() const { return country_names_; }
  // How the store compares names.
  const NameFold& fold() const { return fold_; }
  // The twins the import will merge, as far as they can be foreseen.
  qint64 TwinCount() const;
  // Whether this site holds a replacement record of the record `guid` of `table`.
  bool ReplacementHeld(const QString& guid, const QString& table) const {
    return recorded_here_.contains(guid.toUpper() + QChar(0x1f) + table);
  }

  // This site's change records whose ChangeOfID follows their row's new ID: change GUID,
  // new ChangeOfID.
  const std::vector<std::pair<QString, qint64>>& moved_change_rows() const {
    return moved_change_rows_;
  }

 private:
  bool Fail(const QString& message);
  bool CheckExchangeTables(store::Connection& exchange);
  bool ReadDeletedHere(store::Connection& main);
  bool PlanTable(store::Connection& main, store::Connection& exchange, TablePlan& plan,
                 const QHash<QString, qint64>& lookup_ids);
  bool ReadIncomingRows(store::Connection& exchange, TablePlan& plan);
  bool ReadLocalRows(store::Connection& main, TablePlan& plan,
                     const QHash<QString, qint64>& lookup_ids, std::vector<MergeEntry>& local);
  // New rows the tabs would not take, and the rows under them.
  void RefuseRows(TablePlan& plan);
  bool ReadLocalChildren(store::Connection& main, TablePlan& plan);
  bool PlanChanges(store::Connection& main, store::Connection& exchange);
  bool PlanReplacements(store::Connection& main, store::Connection& exchange);
  // The names of users and countries once the import is done, and the twins it merges.
  bool DecideNames(store::Connection& main);
  bool ReadRenames(store::Connection& main, QHash<QString, std::vector<Rename>>& renames);
  // The name of each record here of a named kind once the winning renames are replayed, by
  // upper-case GUID.
  QHash<QString, QString> FinalNames(const TablePlan& plan) const;
  void DecideTwins(TablePlan& plan, const std::vector<Rename>& renames);
  NameMap MapNames(const TablePlan& plan, const std::vector<Rename>& renames) const;

  std::vector<TablePlan> tables_;
  MergeList change_list_;
  bool changes_renumber_ = false;
  std::vector<IncomingChange> changes_;
  std::vector<FieldReplay> replays_;
  std::vector<IncomingReplacement> replacements_;
  std::vector<std::pair<QString, qint64>> moved_change_rows_;
  QStringList skipped_changes_;
  // The GUIDs this site deleted or replaced, per table.
  QHash<QString, QSet<QString>> deleted_here_;
  // Every replacement record here, by ReplacementKey.
  QHash<QString, IncomingReplacement> recorded_here_;
  NameMap user_names_;
  NameMap country_names_;
  NameFold fold_;
  QString error_;
  // What the stores said of their commits when the plan was begun; empty when they cannot tell.
  QString built_at_;
};

}  // namespace tolvane::exchange
