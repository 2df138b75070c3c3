#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <map>

#include "exchange/import_plan.h"
#include "exchange/import_report.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/row_batch.h"

namespace tolvane::exchange {

// How an import ended.
struct ImportResult {
  bool ok = false;
  // The failed step's message (the store's own errors stay on the connections).
  QString failure;
  ImportReport report;
};

// Brings a change set from the exchange database into the main database: renumbers every
// table by creation time, inserts the new records, replays the other site's field edits
// where they are the latest of their field, and applies its deletions. All of it runs in one
// write transaction: it is committed whole, or (on a failure, or for a preview) rolled back
// and the main database is as it was.
class ChangeSetImport {
 public:
  ChangeSetImport(store::Connection& main, store::Connection& exchange, store::AuditTrail& audit);
  ~ChangeSetImport();

  // `prepared`, when given, is a plan built before the transaction began (for the summary);
  // it is used again when nothing has been committed to either store since, and built anew
  // otherwise. A real run takes it over; a dry run leaves it as it was.
  ImportResult Run(bool dry_run, ImportPlan* prepared = nullptr);

 private:
  // The present values of the fields the replays read from one table of one store: the
  // fields, then the table's label column; the rows by GUID (in lower case).
  struct FetchedRows {
    QStringList columns;
    QHash<QString, QVariantList> rows;
  };
  bool Fail(const QString& message);
  void ReportPlannedSkips();
  bool RenumberAndFollow(const TablePlan& plan);
  bool InsertNewRows(const TablePlan& plan);
  bool ImportChanges();
  bool Replay(size_t index);
  bool ReplayName(const IncomingChange& change, const QString& old_value, const QString& value,
                  const QString& record);
  bool TakeOverStamps();
  bool ApplyDeletions();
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
  // Fetched values, here and in the change set, per table.
  QHash<QString, FetchedRows> here_;
  QHash<QString, FetchedRows> there_;
  // Replayed values on their way to the store, per table and field.
  std::map<std::pair<QString, QString>, store::RowBatch> replayed_;
  // Rows whose Changed stamps a replayed rename overwrote, per table.
  QHash<QString, QSet<QString>> touched_;
  // Users renamed by this import: old name (case folded) -> new name.
  QHash<QString, QString> renamed_users_;
};

}  // namespace tolvane::exchange
