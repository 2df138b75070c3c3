#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

#include "exchange/import_plan.h"
#include "exchange/import_report.h"
#include "store/audit_trail.h"
#include "store/connection.h"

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
  struct Cache;
  bool Fail(const QString& message);
  void ReportPlannedSkips();
  bool RenumberAndFollow(const TablePlan& plan);
  bool InsertNewRows(const TablePlan& plan);
  bool ImportChanges();
  bool Replay(const FieldReplay& replay);
  bool ReplayName(const IncomingChange& change, const QString& old_value, const QString& value,
                  const QString& record);
  bool TakeOverStamps();
  bool ApplyDeletions();
  // The name and the present value of a record's field, here or in the change set; false
  // when the statement fails, `found` says whether the record is there.
  bool ReadField(store::Connection& connection, const store::Table& table, const QString& field,
                 const QString& guid, bool& found, QVariant& value, QString& label);
  void NotApplied(const QString& text) { result_.report.not_applied << text; }
  ImportReport::Counts& CountsOf(const QString& table) { return result_.report.counts[table]; }

  store::Connection& main_;
  store::Connection& exchange_;
  store::AuditTrail& audit_;
  ImportPlan plan_;
  ImportResult result_;
  std::unique_ptr<Cache> cache_;
  // Rows whose Changed stamps a replayed rename overwrote, per table.
  QHash<QString, QSet<QString>> touched_;
  // Users renamed by this import: old name (case folded) -> new name.
  QHash<QString, QString> renamed_users_;
};

}  // namespace tolvane::exchange
