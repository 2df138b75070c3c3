#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <map>

#include "exchange/import_plan.h"
#include "exchange/import_report.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/prompter.h"
#include "store/row_batch.h"

namespace tolvane::exchange {

// How an import ended.
struct ImportResult {
  bool ok = false;
  // The person stopped it: it was rolled back.
  bool cancelled = false;
  // The failed step's message (the store's own errors stay on the connections).
  QString failure;
  ImportReport report;
};

// Brings a change set from the exchange database into the main database: renumbers every
// table by creation time, inserts the new records, replays the other site's field edits
// where they are the latest of their field, applies its deletions, merges twins and writes
// every user and country name as it stands once the import is done, so that every site
// ends alike whatever the order in which change sets arrive. All of it runs in one write
// transaction: it is committed whole, or (on a failure, or for a preview) rolled back and
// the main database is as it was.
class ChangeSetImport {
 public:
  ChangeSetImport(store::Connection& main, store::Connection& exchange, store::AuditTrail& audit);
  ~ChangeSetImport();

  // `prepared`, when given, is a plan built before the transaction began (for the summary);
  // it is used again when nothing has been committed to either store since, and built anew
  // otherwise. A real run takes it over; a dry run leaves it as it was.
  ImportResult Run(bool dry_run, ImportPlan* prepared = nullptr);

  // Hears how far the import has come, phase by phase; when it answers false the import
  // stops and is rolled back.
  void set_progress(store::ProgressFunction progress) { progress_ = std::move(progress); }

 private:
  // The present values of the fields the replays read from one table of one store: the
  // fields, then the table's label column; the rows by GUID (in lower case).
  struct FetchedRows {
    QStringList columns;
    QHash<QString, QVariantList> rows;
  };
  bool Fail(const QString& message);
  // Tells the progress function that `phase` of the import's phases begins; false once the
  // person asked to stop.
  bool Going(int phase);
  void ReportPlannedSkips();
  bool RenumberAndFollow(const TablePlan& plan);
  bool InsertNewRows(const TablePlan& plan);
  bool ImportChanges();
  bool Replay(size_t index);
  bool ReplayName(const IncomingChange& change, const QString& old_value, const QString& value,
                  const QString& record);
  bool TakeOverStamps();
  // Applies the replacement records of countries and users (`named_kinds`), or of the rest.
  bool ApplyDeletions(bool named_kinds);
  // Countries and users that give way to a twin: what names them follows the survivor's name,
  // before the renames and the new rows that take the name.
  bool RetireNamedTwins();
  // Crops, pathogens and the records under them that turned out to be twins once written.
  bool MergeTwins();
  bool MergeTwinsOf(const IdTable& id_table);
  // Moves what refers to `retired` to `survivor` and removes `retired`; records the twin.
  bool Retire(const IdTable& id_table, const TwinMerge& twin);
  // Hands the records under `retired` to `survivor`, each with its change record.
  bool MoveChildren(const IdTable& id_table, const QString& retired, const QString& survivor,
                    const Creation& stamp);
  // Records whose parent is gone point at no parent (0), not at a number that the next new
  // record here would take.
  bool LetGoOfGoneParents();
  // Every user and country name this site holds, as it stands once the import is done: a
  // name given up since, by a rename or a record that gave way, becomes the name it leads to.
  bool FollowNames();
  // Rewrites every reference to the user or country named `from` to `to`.
  bool RewriteName(const store::Table& table, const QString& from, const QString& to);
  // Deletes the record of `guid` from `table`, nothing else.
  bool RemoveRecord(const store::Table& table, const QString& guid);
  // Remembers a twin merged, with the retired record's row as it was.
  bool NoteTwin(const store::Table& table, const TwinMerge& twin, store::Connection& holder);
  // Reports every twin merged, with the values of the retired one that differ from the
  // survivor's, and writes their replacement records unless one of the record is there.
  bool RecordTwins();
  // The value a column of an incoming row takes here: user and country names as they stand
  // once the import is done.
  QString Translated(const store::Table& table, const QString& column, const QString& value) const;
  // Reads, a batch of records at a time, the fields that the replays from `from` on read in
  // `table`; false when a statement fails.
  bool Fetch(store::Connection& connection, const store::Table& table, size_t from,
             FetchedRows& fetched);
  // The name and the present value of a record's field, here or in the change set, read by
  // Fetch when first asked for; false when that failed. `found` says whether the record is
  // there.
  bool ReadField(store::Connection& connection, QHash<QString, FetchedRows>& fetched, size_t index,
                 bool& found, QVariant& value, QString& label);
  // Sends the replayed values that wait in batches.
  bool FlushReplays();
  void NotApplied(const QString& text) { result_.report.not_applied << text; }
  ImportReport::Counts& CountsOf(const QString& table) { return result_.report.counts[table]; }

  store::Connection& main_;
  store::Connection& exchange_;
  store::AuditTrail& audit_;
  ImportPlan plan_;
  ImportResult result_;
  store::ProgressFunction progress_;
  // Fetched values, here and in the change set, per table.
  QHash<QString, FetchedRows> here_;
  QHash<QString, FetchedRows> there_;
  // Replayed values on their way to the store, per table and field.
  std::map<std::pair<QString, QString>, store::RowBatch> replayed_;
  // Rows whose Changed stamps a replayed rename overwrote, per table.
  QHash<QString, QSet<QString>> touched_;
  // Records the import wrote or changed, per table (upper-case GUIDs): where twins may arise.
  QHash<QString, QSet<QString>> in_play_;
  // The twins merged, to report and record once the deletions are applied.
  struct MergedTwin {
    const store::Table* table = nullptr;
    TwinMerge twin;
    QVariantList retired_row;
  };
  std::vector<MergedTwin> twins_;
  // The replacement records written or found here, by record.
  QSet<QString> replaced_;
};

}  // namespace tolvane::exchange
