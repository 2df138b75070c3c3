/*
 * Imports a change set from the exchange connection into the main store inside one write
 * transaction, then reports what was added, changed, merged or left out. Run builds or reuses an
 * ImportPlan and walks a fixed order of phases: renumber local records, insert new parent rows,
 * apply deletions of tables without an ID column, retire named twins, replay changes, take over
 * stamps, insert the remaining rows, apply the other deletions, merge and record twins, zero
 * references to gone parents and rewrite names. The phases share result_ and several member sets
 * and caches (touched_, in_play_, twins_, replaced_, here_, there_, replayed_); Run clears them
 * first, so an earlier run leaves nothing behind. Each step returns false on failure, Fail keeps
 * only the first message, and the first false stops the chain. Commit is called only when every
 * step succeeded and the run is not a dry run.
 */
#include "exchange/change_set_import.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <QUuid>

#include "records/countries.h"
#include "records/users.h"
#include "store/helpers.h"
#include "store/record_writer.h"

namespace tolvane::exchange {
namespace {

using store::Connection;
using store::RowBatch;

// Passes the user and the key's date and time, narrowed to 32-bit integers, to
// store::MakeStampText; used for the "(user date time)" part of report lines.
QString StampText(const QString& user, const CreationKey& key) {
  return store::MakeStampText(user, static_cast<qint32>(key.date), static_cast<qint32>(key.time));
}

// Columns of these three kinds are read as 64-bit numbers on insert and checked with
// NumberProblem; any other kind goes through the text path.
bool IsNumber(const store::Column& column) {
  return column.kind == store::Kind::kId || column.kind == store::Kind::kDate ||
         column.kind == store::Kind::kTime;
}

// Why an incoming number, date or time is not one a tab would take (the tabs take only
// dates and times that exist; 0 is a stamp never set); empty when it is one.
QString NumberProblem(store::Kind kind, const QString& text) {
  // toLongLong fails on an empty or padded string, so a non-null empty value is reported as not a
  // number rather than taken as 0.
  bool number = false;
  const qint64 value = text.toLongLong(&number);
  if (!number) return QStringLiteral("%1 is not a number").arg(ShownValue(text));
  // Returns before the split, since zero would make QDate(0, 0, 0) and QTime(0, 0, 0)-style checks
  // disagree; a 0 stamp means never set.
  if (value == 0) return {};
  // The value is split as digits HHMMSS or YYYYMMDD: for 123045, high is 12, middle 30 and low 45,
  // a time that exists. For 235960, low is 60, QTime rejects it and the text is refused.
  const int high = static_cast<int>(value / 10000);
  const int middle = static_cast<int>(value / 100 % 100);
  const int low = static_cast<int>(value % 100);
  // The upper bound keeps the year to four digits, since QDate alone would accept larger years.
  if (kind == store::Kind::kDate && (value > 99991231 || !QDate(high, middle, low).isValid())) {
    return QStringLiteral("%1 is not a date that exists").arg(text);
  }
  // The bound stops values with more than two digits in the hour part before QTime is asked.
  if (kind == store::Kind::kTime && (value > 235959 || !QTime(high, middle, low).isValid())) {
    return QStringLiteral("%1 is not a time that exists").arg(text);
  }
  return {};
}

// A text too long to show whole in a report line: its first 40 characters; the line gives
// its length.
QString Clipped(const QString& text) {
  // A 100-character text shows as its first 40 characters plus an ellipsis; a text of exactly 40
  // is shown whole.
  constexpr qsizetype kShown = 40;
  return text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text;
}

// The change record that moves a record under a retired twin to the survivor: the same at
// every site that merges the pair, so that it is one record of the audit trail.
QString MoveChangeGuid(const QString& child, const QString& column, const QString& retired) {
  // The namespace UUID is fixed, so the version-5 UUID depends only on the hashed text. Both GUIDs
  // are upper-cased so their letter case does not change the result; the column name is hashed as
  // given.
  static const QUuid kMoves(QStringLiteral("{6b1f3c2e-9a47-4d0b-8c55-2e7f1a90d3b4}"));
  return store::RecordGuid(QUuid::createUuidV5(
      kMoves, (child.toUpper() + u'|' + column + u'|' + retired.toUpper()).toUtf8()));
}

// What a failed deletion or merge says.
QString DeletionFailed(const QString& user, const QString& table, const QString& guid) {
  // Used for failures in ApplyDeletions, RetireNamedTwins, Retire and RecordTwins; the user is the
  // one named on the replacement or twin, not the resolved name.
  return QStringLiteral("Error in Deleting for user '%1' in Table '%2' with GUID '%3'")
      .arg(user, table, guid);
}

// RecordTwins skips these columns when it lists how a retired twin differed from its survivor,
// since they always differ between two records.
bool IsStampOrKey(const store::Table& table, const store::Column& column) {
  return column.name == table.id_column || column.name == table.guid_column ||
         store::kStampColumns.contains(column.name);
}

// Appends a position, a GUID, the sending-site ID and the local ID to a fixed prefix such as an
// IdTable's import_message; callers pass 0 or an empty GUID for what they do not know.
QString Located(const QString& message, qint64 x, const QString& guid, qint64 sending,
                qint64 local) {
  return message + QStringLiteral("%1 GUID '%2' Import ID '%3' with ID '%4'")
                       .arg(x)
                       .arg(guid)
                       .arg(sending)
                       .arg(local);
}

// A large import touches more pages than the store's usual page cache holds. For its length
// the cache may hold a quarter of the store, at least 32 MB and at most 256 MB (SQLite takes
// only what it uses). Beyond that, pages spill to the write-ahead log halfway through the
// transaction: cheap while the store is small (a 100,000-record import into a 115 MB store
// took no longer with 32 MB than with 256 MB, and peaked 140 MB lower), ruinous when the
// indexes of a large store no longer fit (a 1,000,000-record import with 32 MB wrote over 10 GB).
class LargerPageCache {
 public:
  // Only a SQLite store is tuned; for any other driver before_ stays invalid and the destructor
  // does nothing.
  explicit LargerPageCache(Connection& main) : main_(main) {
    if (main_.Database().driverName() != u"QSQLITE") return;
    // The current setting is kept as read, pages or negative KiB, so the destructor can put it
    // back exactly.
    before_ = main_.Scalar(QStringLiteral("PRAGMA cache_size"));
    constexpr qint64 kMinimumKiB = 32 << 10;
    constexpr qint64 kMaximumKiB = 256 << 10;
    // A negative cache_size is read by SQLite as KiB. A 400 MB store (409,600 KiB) gives 102,400
    // KiB; a 2 GB store gives 524,288 KiB, clamped to 262,144; a 40 MB store is raised to 32,768.
    const qint64 store_kib = QFileInfo(main_.EmbeddedFile()).size() >> 10;
    main_.Run(QStringLiteral("PRAGMA cache_size = -%1")
                  .arg(std::clamp(store_kib / 4, kMinimumKiB, kMaximumKiB)));
  }
  // Restores the saved setting. Run declares the object outside the transaction's block, so this
  // runs only after the transaction has ended.
  ~LargerPageCache() {
    if (before_.isValid())
      main_.Run(QStringLiteral("PRAGMA cache_size = %1").arg(before_.toLongLong()));
  }
  // Copying is deleted because each copy's destructor would restore the setting again.
  LargerPageCache(const LargerPageCache&) = delete;
  LargerPageCache& operator=(const LargerPageCache&) = delete;

 private:
  // The connection is borrowed and must outlive this object; before_ is valid only when the
  // setting was read.
  Connection& main_;
  QVariant before_;
};

}  // namespace

// Holds references only: both connections and the audit trail must outlive the import, and all
// three are used again on every Run.
ChangeSetImport::ChangeSetImport(Connection& main, Connection& exchange, store::AuditTrail& audit)
    : main_(main), exchange_(exchange), audit_(audit) {}

ChangeSetImport::~ChangeSetImport() = default;

// The first message wins, so a generic failure raised by an outer step never hides the specific
// one. It always returns false, so callers can write return Fail(...).
bool ChangeSetImport::Fail(const QString& message) {
  if (result_.failure.isEmpty()) result_.failure = message;
  return false;
}

// With dry_run every phase still writes into the open transaction, so the counts and report are
// those of a real import, but Commit is never called. A prepared plan is used only if StillCurrent
// confirms it.
ImportResult ChangeSetImport::Run(bool dry_run, ImportPlan* prepared) {
  // Resetting everything lets one object run several imports; stale in_play_ or replaced_ entries
  // would otherwise steer MergeTwins and RecordTwins.
  result_ = {};
  touched_.clear();
  in_play_.clear();
  twins_.clear();
  replaced_.clear();
  here_.clear();
  there_.clear();
  // Declared before the transaction's block so the larger cache is in force for the whole
  // transaction and is restored after it ends.
  const LargerPageCache page_cache(main_);
  {
    // The write lock is taken before the plan is built, so the plan describes the store as it is
    // locked.
    store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
    const bool done = [&] {
      if (!transaction.Begun()) {
        return Fail(QStringLiteral("The main database could not be locked for the import"));
      }
      // A dry run copies the prepared plan so the caller can still use it for the real run;
      // otherwise it is moved in to save the copy.
      if (prepared != nullptr && prepared->StillCurrent(main_, exchange_)) {
        plan_ = dry_run ? *prepared : std::move(*prepared);
      } else if (!plan_.Build(main_, exchange_)) {
        return Fail(plan_.error());
      }
      // Skips the plan already decided on are reported first, before any write, so they come first
      // in the report.
      ReportPlannedSkips();
      if (!Going(0)) return false;
      // Renumbering frees the IDs that the merge list assigns to incoming rows, so it must come
      // before any insert.
      for (const TablePlan& plan : plan_.tables()) {
        if (plan.id_table != nullptr && !RenumberAndFollow(plan)) return false;
      }
      // Parents first, then the edits, then the children that may name new parents. Users
      // and countries come after their renames, which may free the names they take.
      if (!Going(1)) return false;
      for (const TablePlan& plan : plan_.tables()) {
        // Tables without an ID table, users and countries, never count as top, so they are
        // inserted in the second pass after their renames.
        const bool top = plan.id_table != nullptr && plan.id_table->parents.empty();
        if (top && !InsertNewRows(plan)) return false;
      }
      // Countries and users that go make way first: their names may come back on others.
      if (!Going(2) || !ApplyDeletions(true) || !RetireNamedTwins() || !ImportChanges() ||
          !TakeOverStamps())
        return false;
      if (!Going(3)) return false;
      // This pass inserts child tables and the named tables; parent IDs in these rows map through
      // merge lists already applied in the first pass.
      for (const TablePlan& plan : plan_.tables()) {
        const bool top = plan.id_table != nullptr && plan.id_table->parents.empty();
        if (!top && !InsertNewRows(plan)) return false;
      }
      // The remaining deletions come after all inserts, and twins are merged only once every new
      // row is in place. Names are followed last so every rename and retired twin is already
      // known.
      return Going(4) && ApplyDeletions(false) && MergeTwins() && RecordTwins() &&
             LetGoOfGoneParents() && FollowNames() && Going(5);
    }();
    // Statements must let go of the store before the transaction ends.
    replayed_.clear();
    // A dry run counts as ok once every phase succeeded, without calling Commit.
    result_.ok = done && (dry_run || transaction.Commit());
    // Being done but not ok can only mean that Commit failed.
    if (done && !result_.ok) Fail(QStringLiteral("The import could not be saved"));
  }
  return std::move(result_);
}

// Phase runs from 0 to 5 and indexes kPhases. Without a callback the import always goes on. A
// callback returning false sets cancelled and stops the chain without calling Fail, so a cancelled
// result carries no failure message.
bool ChangeSetImport::Going(int phase) {
  static const QStringList kPhases = {
      QStringLiteral("Importing: numbering the records"),
      QStringLiteral("Importing: new records"),
      QStringLiteral("Importing: changes and deletions"),
      QStringLiteral("Importing: new records under others"),
      QStringLiteral("Importing: deletions, twins and names"),
      QStringLiteral("Importing: saving"),
  };
  if (!progress_ || progress_(kPhases[phase], phase, kPhases.size())) return true;
  result_.cancelled = true;
  return false;
}

// Reports only the fates the plan already settled. Twins, new rows and rows held here are handled
// by later phases.
void ChangeSetImport::ReportPlannedSkips() {
  for (const TablePlan& plan : plan_.tables()) {
    for (const IncomingRow& row : plan.incoming) {
      const QString record = RecordName(plan.name(), row.name, row.guid);
      switch (row.fate) {
        case RowFate::kDeletedHere:
          NotApplied(record + QStringLiteral(": deleted here, so it is not added again"));
          break;
        case RowFate::kDuplicate:
          // A duplicate with no GUID gets its own message, since there is no GUID to name the
          // record by.
          NotApplied(
              row.guid.isEmpty()
                  ? QStringLiteral("%1 without a GUID: it cannot be matched").arg(plan.name())
                  : record + QStringLiteral(": held twice in the change set; the first "
                                            "one counts"));
          break;
        case RowFate::kRefused:
          // The name is clipped, since a refused row's name may itself be the over-long value.
          NotApplied(RecordName(plan.name(), Clipped(row.name), row.guid) + QStringLiteral(": ") +
                     row.refusal);
          break;
        case RowFate::kTwin:
        case RowFate::kNew:
        case RowFate::kHere:
          break;
      }
    }
  }
  // Change records the plan left out are only reported; ImportChanges never sees them.
  for (const QString& guid : plan_.skipped_changes()) {
    NotApplied(guid.isEmpty()
                   ? QStringLiteral("A change record without a GUID: it cannot be matched")
                   : QStringLiteral("Change record %1: held twice in the change set; the first "
                                    "one counts")
                         .arg(guid));
  }
}

// Works in two passes. It first moves local rows to the IDs the merge list gives them, keyed by
// GUID, then rewrites the parent columns of local children whose parents moved. Both passes batch
// their updates, and a batch failure is blamed on the last row added.
bool ChangeSetImport::RenumberAndFollow(const TablePlan& plan) {
  const store::Table& table = *plan.schema;
  const QString& message = plan.id_table->import_message;
  if (plan.renumbers) {
    RowBatch renumber =
        RowBatch::Update(main_, table.name, table.guid_column, {table.id_column}, {true});
    const std::vector<MergeEntry>& entries = plan.list.entries();
    QString failure;
    for (size_t i = 0; i < entries.size(); ++i) {
      const MergeEntry& entry = entries[i];
      const qint64 new_id = plan.list.NewID(i);
      // Entries not held here (local ID 0) and rows whose number does not change are left alone.
      if (entry.local_id == 0 || entry.local_id == new_id) continue;
      // The message is built before Add, so if Add or Flush fails it names the last row handed to
      // the batch.
      failure = Located(message, new_id, entry.guid, entry.sending_id, entry.local_id);
      if (!renumber.Add({entry.guid, new_id})) return Fail(failure);
    }
    if (!renumber.Flush()) return Fail(failure);
  }
  if (plan.local_children.empty()) return true;
  const std::vector<ParentColumn>& parents = plan.id_table->parents;
  QStringList columns;
  for (const ParentColumn& parent : parents) columns << parent.column;
  RowBatch follow = RowBatch::Update(main_, table.name, table.guid_column, columns,
                                     QList<bool>(columns.size(), true));
  QString failure;
  for (const LocalChild& child : plan.local_children) {
    // Values start with the GUID as the key, then one new parent ID for each parent column in the
    // order of parents.
    QVariantList values = {child.guid};
    bool moved = false;
    for (size_t p = 0; p < parents.size(); ++p) {
      const TablePlan& parent = *plan_.Table(parents[p].parent);
      const qint64 old_id = child.parent_ids[p];
      // A parent that is gone leaves its child pointing at nothing, not at whichever record
      // takes its old number.
      const qint64 new_id = parent.renumbers ? parent.list.NewIDForLocalID(old_id) : old_id;
      moved = moved || new_id != old_id;
      values << new_id;
    }
    // A child whose parents all keep their numbers is not written.
    if (!moved) continue;
    // Sending and local IDs are unknown for a local child, so 0 is passed for both.
    failure = Located(message, plan.list.NewIDForGuid(child.guid), child.guid, 0, 0);
    if (!follow.Add(values)) return Fail(failure);
  }
  // Flush failing falls through to Fail, which returns false.
  return follow.Flush() || Fail(failure);
}

// Reads every row of the table from the exchange connection and inserts only those the plan marked
// new, the first time each GUID is seen. It maps the ID to the merge list's new ID and parent
// columns to local IDs. Values that will not fit are emptied and reported.
bool ChangeSetImport::InsertNewRows(const TablePlan& plan) {
  if (plan.new_rows == 0) return true;
  const store::Table& table = *plan.schema;
  QStringList columns;
  QStringList names;
  for (const store::Column& column : table.columns) {
    columns << column.name;
    names << store::SqlName(column.name);
  }
  // Columns are read in schema order, so column index c in the result matches table.columns[c]
  // below.
  store::Query read(exchange_,
                    QStringLiteral("SELECT %1 FROM %2")
                        .arg(names.join(QStringLiteral(", ")), store::SqlName(table.name)));
  RowBatch insert = RowBatch::Insert(main_, table.name, columns);
  const QString label_column = table.label_column;
  // A failed batch is told by its last row.
  QString last_guid;
  QString last_label;
  // Users and countries have no ID table, so their failure message names the last label; other
  // tables are located by merge position, GUID and sending-site ID.
  const auto failed = [&] {
    if (plan.id_table == nullptr) {
      return Fail(
          (table.name == u"User"
               ? QStringLiteral("Error in Importing Users, currently ThisUser is ")
               : QStringLiteral("Error in Importing Countries, currently ThisCountry is ")) +
          last_label);
    }
    const qint64 position = plan.list.NewIDForGuid(last_guid);
    const qsizetype index = plan.incoming_by_guid.value(last_guid, -1);
    // A GUID the plan does not hold gets sending ID 0.
    const qint64 sending = index < 0 ? 0 : plan.incoming[static_cast<size_t>(index)].id;
    return Fail(Located(plan.id_table->import_message, position, last_guid, sending, 0));
  };
  if (!read.Exec()) return failed();
  const int guid_index = read.ColumnIndex(table.guid_column);
  QSet<QString> inserted;
  while (read.Next()) {
    // The GUID is trimmed before lookup, since the plan's index is keyed by the trimmed value.
    const QString guid = read.ValueAt(guid_index).toString().trimmed();
    const qsizetype index = plan.incoming_by_guid.value(guid, -1);
    // Rows the plan does not hold, rows not marked new, and repeats of a GUID already inserted are
    // passed over.
    if (index < 0 || plan.incoming[static_cast<size_t>(index)].fate != RowFate::kNew ||
        inserted.contains(guid)) {
      continue;
    }
    inserted.insert(guid);
    // Marks the record as touched by this import (upper-cased), so MergeTwins looks at its table
    // and FindTwins can tell it apart.
    in_play_[table.name].insert(guid.toUpper());
    QVariantList values;
    QString label;
    QStringList refused;
    for (int c = 0; c < static_cast<int>(table.columns.size()); ++c) {
      const store::Column& column = table.columns[static_cast<size_t>(c)];
      const QVariant value = read.ValueAt(c);
      // The ID always comes from the merge list, never from the exchange row.
      if (column.name == table.id_column) {
        values << plan.list.NewIDForGuid(guid);
      } else if (IsNumber(column)) {
        // A value that is no number (or no date or time that exists) would be stored as 0
        // without a word: the field is left empty instead, and the report says why.
        const QString problem =
            value.isNull() ? QString() : NumberProblem(column.kind, value.toString().trimmed());
        if (!problem.isEmpty()) {
          refused << QStringLiteral("its %1 %2").arg(column.name, problem);
          // A typed null stays null in the batch, where a plain QVariant might not bind as an
          // integer column.
          values << QVariant(QMetaType(QMetaType::LongLong));
        } else {
          values << value.toLongLong();
        }
      } else {
        // A text longer than a tab takes is left empty, as a tab would not have saved it.
        QString text = Translated(table, column.name, store::TrimBlanks(value.toString()));
        if (const QString problem = TooLong(column, text); !problem.isEmpty()) {
          refused << QStringLiteral("its %1 %2").arg(column.name, problem);
          text = store::EmptyIfNull({});
        }
        // The label is the translated text, or empty if the text was refused.
        if (column.name == label_column) label = text;
        values << text;
      }
    }
    for (const QString& why : refused) {
      NotApplied(RecordName(table.name, label, guid) +
                 QStringLiteral(": %1; it is added without it").arg(why));
    }
    // Parent columns hold the other site's IDs and are replaced with local ones; values[c] lines
    // up with the read because both follow table.columns.
    if (plan.id_table != nullptr) {
      for (const ParentColumn& parent : plan.id_table->parents) {
        const int c = read.ColumnIndex(parent.column);
        // A null parent stays null.
        if (values[c].isNull()) continue;
        const qint64 sending = values[c].toLongLong();
        const qint64 here = plan_.Table(parent.parent)->list.NewIDForSendingSiteID(sending);
        // Mapping gives 0 for a parent unknown here. A sending value of 0 meant no parent, so it
        // is not reported; either way the stored value becomes the mapped one.
        if (here == 0 && sending != 0) {
          NotApplied(RecordName(table.name, label, guid) +
                     QStringLiteral(": its %1 (ID %2 at the other site) does not exist here; "
                                    "it is added without it")
                         .arg(parent.parent)
                         .arg(sending));
        }
        values[c] = here;
      }
    }
    // Kept for the failed lambda, since a batch failure is told by its last row.
    last_guid = guid;
    last_label = label;
    if (!insert.Add(values)) return failed();
    // Counted when the row joins the batch; a later failed Flush ends the import anyway.
    ++CountsOf(table.name).added;
  }
  // Errors from reading the exchange store fail the step even when every insert succeeded.
  return (exchange_.Errors().empty() && insert.Flush()) || failed();
}

// Brings the Change table in line with the change set. It renumbers local change records, repoints
// ChangeOfID for records whose rows moved, and inserts the change records not known here. It then
// replays each planned field change onto the store. Every batch failure names the record last
// handed to it.
bool ChangeSetImport::ImportChanges() {
  const QString message = QStringLiteral("Error in Importing Change records, currently x=");
  const MergeList& list = plan_.change_list();
  QString failure;
  // Same pattern as the record renumbering: local change records move to the IDs the change merge
  // list gives them.
  if (plan_.changes_renumber()) {
    RowBatch renumber = RowBatch::Update(main_, QStringLiteral("Change"),
                                         QStringLiteral("ChangeGUID"), {"ChangeID"}, {true});
    const std::vector<MergeEntry>& entries = list.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const MergeEntry& entry = entries[i];
      const qint64 new_id = list.NewID(i);
      if (entry.local_id == 0 || entry.local_id == new_id) continue;
      failure = Located(message, new_id, entry.guid, entry.sending_id, entry.local_id);
      if (!renumber.Add({entry.guid, new_id})) return Fail(failure);
    }
    if (!renumber.Flush()) return Fail(failure);
  }
  RowBatch follow = RowBatch::Update(main_, QStringLiteral("Change"), QStringLiteral("ChangeGUID"),
                                     {"ChangeOfID"}, {true});
  // Each pair gives a change record's GUID and the row ID its ChangeOfID must now hold.
  for (const auto& [guid, row_id] : plan_.moved_change_rows()) {
    failure = Located(message, list.NewIDForGuid(guid), guid, 0, row_id);
    if (!follow.Add({guid, row_id})) return Fail(failure);
  }
  if (!follow.Flush()) return Fail(failure);
  RowBatch insert =
      RowBatch::Insert(main_, QStringLiteral("Change"), store::FindTable(u"Change")->ColumnNames());
  // Change records already held here are neither inserted nor counted.
  for (const IncomingChange& change : plan_.changes()) {
    if (change.known_here) continue;
    const TablePlan* row_plan = plan_.Table(change.table->name);
    // Rows of tables without an ID table get ChangeOfID 0.
    const qint64 row_id =
        row_plan->id_table == nullptr ? 0 : row_plan->list.NewIDForGuid(change.of_guid);
    const qint64 position = list.NewIDForGuid(change.guid);
    failure = Located(message, position, change.guid, change.sending_id, 0);
    // Values follow the Change table's columns as ColumnNames lists them; the user is mapped to
    // the name it has here.
    if (!insert.Add({position, change.guid, change.table->name, change.field, change.from,
                     change.to, change.of_guid, row_id, plan_.user_names().Resolve(change.user),
                     change.key.date, change.key.time})) {
      return Fail(failure);
    }
    ++result_.report.change_records;
  }
  if (!insert.Flush()) return Fail(failure);
  // Blames the change behind the replay at the given index.
  const auto failed = [&](size_t index) {
    const IncomingChange& change =
        plan_.changes()[static_cast<size_t>(plan_.replays()[index].change)];
    return Fail(
        Located(message, list.NewIDForGuid(change.guid), change.guid, change.sending_id, 0));
  };
  // Replays run in plan order; here_ and replayed_ carry values between them, so a later replay of
  // a record sees an earlier one's value.
  for (size_t index = 0; index < plan_.replays().size(); ++index) {
    if (!Replay(index)) return failed(index);
  }
  // The change set's values are done with; the site's serve the stamps still.
  there_.clear();
  // Flushes the field batches still waiting. With no replays the result is true whatever the flush
  // gave; otherwise a failed flush is blamed on the last replay.
  return FlushReplays() || plan_.replays().empty() || failed(plan_.replays().size() - 1);
}

// Collects, from replay `from` onward, the GUIDs and fields of changes to this table, leaving out
// records that arrive new, and reads them in one ReadByKeys call. The label column is added last
// when missing, so ReadField can always name the record.
bool ChangeSetImport::Fetch(Connection& connection, const store::Table& table, size_t from,
                            FetchedRows& fetched) {
  QSet<QString> guids;
  QStringList fields;
  const TablePlan& row_plan = *plan_.Table(table.name);
  for (size_t i = from; i < plan_.replays().size(); ++i) {
    const IncomingChange& change = plan_.changes()[static_cast<size_t>(plan_.replays()[i].change)];
    if (change.table != &table) continue;
    const qsizetype index = row_plan.incoming_by_guid.value(change.of_guid, -1);
    if (index >= 0 && row_plan.incoming[static_cast<size_t>(index)].fate == RowFate::kNew) continue;
    guids.insert(change.of_guid);
    if (!fields.contains(change.field)) fields << change.field;
  }
  // Sorted so the column order depends only on which fields are changed, not on the order of the
  // changes.
  fields.sort();
  const QString label_column = table.label_column;
  if (!label_column.isEmpty() && !fields.contains(label_column)) fields << label_column;
  fetched.columns = fields;
  return store::ReadByKeys(connection, table.name, table.guid_column, fields, guids.values(),
                           fetched.rows);
}

// Fetches a table's rows on the first replay that touches it. Since Fetch reads from that index to
// the end, every later replay of the same table finds its record already in the cache. found is
// false when the record is not held on that side.
bool ChangeSetImport::ReadField(Connection& connection, QHash<QString, FetchedRows>& fetched,
                                size_t index, bool& found, QVariant& value, QString& label) {
  const IncomingChange& change =
      plan_.changes()[static_cast<size_t>(plan_.replays()[index].change)];
  const store::Table& table = *change.table;
  if (!fetched.contains(table.name) && !Fetch(connection, table, index, fetched[table.name])) {
    // operator[] already made an entry; removing it keeps a failed fetch from looking like a table
    // with no rows.
    fetched.remove(table.name);
    return false;
  }
  const FetchedRows& rows = fetched[table.name];
  // The cache is keyed by lower-cased GUID, as ReadByKeys returns it.
  const auto row = rows.rows.constFind(change.of_guid.toLower());
  found = row != rows.rows.cend();
  if (found) {
    const QString label_column = table.label_column;
    value = row->at(rows.columns.indexOf(change.field));
    // With no label column, the field's own value serves as the label.
    label = row->at(rows.columns.indexOf(label_column.isEmpty() ? change.field : label_column))
                .toString()
                .trimmed();
  }
  return true;
}

// Flushes each pending (table, field) batch; the first failure stops and returns false.
bool ChangeSetImport::FlushReplays() {
  for (auto& [field, batch] : replayed_) {
    if (!batch.Flush()) return false;
  }
  return true;
}

// Decides for one planned field change whether and how to apply it. It returns true, with or
// without a report line, when the change is left out for a reason, and false only when reading or
// writing fails. Checks run in order: a record new here, a record missing here, a newer local
// edit, an own ID or GUID, a missing incoming value, bad numbers or parent IDs, an over-long text,
// and no difference. Only then is the value queued or a rename carried out.
bool ChangeSetImport::Replay(size_t index) {
  const FieldReplay& replay = plan_.replays()[index];
  const IncomingChange& change = plan_.changes()[static_cast<size_t>(replay.change)];
  const store::Table& table = *change.table;
  const QString& field = change.field;
  const TablePlan& row_plan = *plan_.Table(table.name);
  const qsizetype incoming = row_plan.incoming_by_guid.value(change.of_guid, -1);
  // A record new here arrives with the other site's present values.
  if (incoming >= 0 && row_plan.incoming[static_cast<size_t>(incoming)].fate == RowFate::kNew)
    return true;

  bool here = false;
  QVariant local_value;
  QString label;
  // Reads the local value from here_, which earlier replays have already updated.
  if (!ReadField(main_, here_, index, here, local_value, label)) return false;
  bool there = false;
  QVariant incoming_value;
  QString incoming_label;
  if (!ReadField(exchange_, there_, index, there, incoming_value, incoming_label)) return false;
  const QString record =
      RecordName(table.name, here ? label : incoming_label, change.of_guid) + u' ' + field;
  const QString incoming_text =
      Translated(table, field, store::TrimBlanks(incoming_value.toString()));
  const QString local_text = store::TrimBlanks(local_value.toString());
  // A record missing here is reported only when it was deleted here; otherwise the change is
  // passed over without a word.
  if (!here) {
    if (plan_.DeletedHere(table.name, change.of_guid)) {
      NotApplied(record + QStringLiteral(": the record was deleted here"));
    }
    return true;
  }
  if (replay.local_newer) {
    NotApplied(record + QStringLiteral(": the edit made here (%1) is newer; kept %2, not %3 (%4)")
                            .arg(StampText(replay.local_user, replay.local_key),
                                 ShownValue(local_text), ShownValue(incoming_text),
                                 StampText(change.user, change.key)));
    return true;
  }
  if (field == table.id_column || field == table.guid_column) {
    NotApplied(record + QStringLiteral(": a record's own ID or GUID is not taken over"));
    return true;
  }
  if (!there) {
    NotApplied(record + QStringLiteral(": the change set does not hold the record's present "
                                       "value"));
    return true;
  }
  QVariant value = incoming_text;
  QString shown_new = ShownValue(incoming_text);
  // Numeric fields are checked like inserted numbers. Parent columns are mapped from the other
  // site's ID to the local one, and a value equal to the local one after mapping needs no write.
  if (IsNumericField(table.name, field)) {
    const store::Column* column = table.Find(field);
    if (const QString problem =
            NumberProblem(column ? column->kind : store::Kind::kId, incoming_text);
        !problem.isEmpty()) {
      NotApplied(record + QStringLiteral(": ") + problem);
      return true;
    }
    const qint64 sending = incoming_text.toLongLong();
    qint64 new_value = sending;
    const IdTable* id_table = FindIdTable(table.name);
    // Only the parent column that matches this field is mapped; other numeric fields keep the
    // sending value.
    for (const ParentColumn& parent : id_table ? id_table->parents : std::vector<ParentColumn>{}) {
      if (parent.column != field) continue;
      new_value = plan_.Table(parent.parent)->list.NewIDForSendingSiteID(sending);
      if (new_value == 0) {
        NotApplied(record + QStringLiteral(": its new %1 (ID %2 at the other site) does not "
                                           "exist here")
                                .arg(parent.parent)
                                .arg(sending));
        return true;
      }
    }
    // Compared after mapping, so a parent that only changed its number between sites is not
    // written.
    if (local_value.toLongLong() == new_value) return true;
    value = new_value;
    shown_new = QString::number(new_value);
  } else if (const QString problem = TooLong(*table.Find(field), incoming_text);
             !problem.isEmpty()) {
    NotApplied(record + QStringLiteral(": %1 %2").arg(ShownValue(Clipped(incoming_text)), problem));
    return true;
  } else if (local_text == incoming_text) {
    return true;
  }
  // Country names and user names are used as keys elsewhere, so these two fields go through the
  // record layer instead of a plain update.
  if ((table.name == u"Country" && field == u"Country") ||
      (table.name == u"User" && field == u"User")) {
    return ReplayName(change, local_text, incoming_text, record);
  }
  // One update batch per (table, field), kept in replayed_ until FlushReplays or a rename flushes
  // it.
  auto batch = replayed_.find({table.name, field});
  if (batch == replayed_.end()) {
    batch = replayed_
                .emplace(std::pair{table.name, field},
                         RowBatch::Update(main_, table.name, table.guid_column, {field},
                                          {IsNumericField(table.name, field)}))
                .first;
  }
  if (!batch->second.Add({change.of_guid, value})) return false;
  // A replayed record counts as in play for MergeTwins.
  in_play_[table.name].insert(change.of_guid.toUpper());
  // What later replays of this record read (its name among it) is the value now.
  FetchedRows& fetched = here_[table.name];
  // The field is in the cached columns, because Fetch gathered every field changed for this table.
  fetched.rows[change.of_guid.toLower()][fetched.columns.indexOf(field)] = value;
  // Numeric values are shown bare and text through ShownValue; the stamp is that of the incoming
  // change.
  result_.report.field_changes << record + QStringLiteral(": %1 -> %2 (%3)")
                                               .arg(IsNumericField(table.name, field)
                                                        ? local_text
                                                        : ShownValue(local_text),
                                                    shown_new, StampText(change.user, change.key));
  ++CountsOf(table.name).fields;
  return true;
}

bool ChangeSetImport::ReplayName(const IncomingChange& change, const QString& old_value,
                                 const QString& value, const QString& record) {
  // A rename goes through the record layer, which reads the store and rewrites the name
  // wherever it is used: the values waiting go first, and what was fetched is read again.
  if (!FlushReplays()) return false;
  // Clearing here_ makes the next ReadField fetch from the store again, since the rename may have
  // rewritten values it held.
  here_.clear();
  bool renamed = false;
  bool taken = false;
  if (change.table->name == u"Country") {
    const records::CountryUpdate::Status status = records::Countries(main_).Rename(
        audit_, old_value, value, records::RenameRecord::kChangeArrived);
    renamed = status == records::CountryUpdate::Status::kUpdated;
    taken = status == records::CountryUpdate::Status::kNameTaken;
  } else {
    const records::UserOutcome outcome =
        records::Users(main_).RenameArrived(change.of_guid, value, audit_);
    renamed = outcome == records::UserOutcome::kDone;
    taken = outcome == records::UserOutcome::kNameTaken;
  }
  // A taken name is left out and reported. The connection's errors are cleared so they do not fail
  // later checks of Errors().
  if (taken) {
    NotApplied(
        record +
        QStringLiteral(": %1 already belongs to another record here").arg(ShownValue(value)));
    main_.ClearErrors();
    return true;
  }
  // Any other outcome stops the import; ImportChanges then blames this replay's change.
  if (!renamed) return false;
  // touched_ makes TakeOverStamps rewrite the change stamp even when the local one is the later.
  touched_[change.table->name].insert(change.of_guid);
  result_.report.field_changes << record + QStringLiteral(": %1 -> %2 (%3)")
                                               .arg(ShownValue(old_value), ShownValue(value),
                                                    StampText(change.user, change.key));
  ++CountsOf(change.table->name).fields;
  return true;
}

// For each record held on both sides, it sets the Changed stamp to the greater of the local and
// incoming stamps, with users mapped to local names. A record is written only when the incoming
// stamp wins or ReplayName renamed it. std::max returns the local stamp on a tie, so ties are
// skipped unless touched.
bool ChangeSetImport::TakeOverStamps() {
  const auto renamed = [this](ChangeStamp stamp) {
    stamp.user = plan_.user_names().Resolve(stamp.user);
    return stamp;
  };
  for (const TablePlan& plan : plan_.tables()) {
    const store::Table& table = *plan.schema;
    RowBatch update =
        RowBatch::Update(main_, table.name, table.guid_column,
                         {"ChangedByUser", "ChangedByDate", "ChangedByTime"}, {false, true, true});
    const QSet<QString> touched = touched_.value(table.name);
    QString failure;
    for (const IncomingRow& row : plan.incoming) {
      if (row.fate != RowFate::kHere) continue;
      const ChangeStamp local = renamed(plan.local_changed.value(row.guid));
      const ChangeStamp latest = std::max(local, renamed(row.changed));
      if (latest == local && !touched.contains(row.guid)) continue;
      // Tables without an ID table get a fixed message naming only the GUID.
      failure = plan.id_table != nullptr
                    ? Located(plan.id_table->import_message, plan.list.NewIDForGuid(row.guid),
                              row.guid, row.id, 0)
                    : QStringLiteral(
                          "Error in Importing Change records, currently x=0 GUID "
                          "'%1' Import ID '0' with ID '0'")
                          .arg(row.guid);
      if (!update.Add({row.guid, latest.user, latest.date, latest.time})) return Fail(failure);
    }
    if (!update.Flush()) return Fail(failure);
  }
  return true;
}

// Handles the plan's replacements for one group: named_kinds picks tables without an ID column
// (users, countries), otherwise the rest. A replaced record held here first hands over what refers
// to it, then is deleted in a per-table batch. Each replacement is also recorded in ReplacedGUID,
// either by updating a held record or by inserting a new one.
bool ChangeSetImport::ApplyDeletions(bool named_kinds) {
  RowBatch record = RowBatch::Insert(main_, QStringLiteral("ReplacedGUID"),
                                     store::FindTable(u"ReplacedGUID")->ColumnNames());
  std::map<QString, RowBatch> removals;  // per table
  QHash<QString, QString> failures;      // per table, and for the trail under ""
  for (const IncomingReplacement& replacement : plan_.replacements()) {
    const store::Table& table = *replacement.table;
    // Replacements of the other group are left for the other call.
    if (table.id_column.isEmpty() != named_kinds) continue;
    const QString failure = DeletionFailed(replacement.user, table.name, replacement.old_guid);
    const QString user = plan_.user_names().Resolve(replacement.user);
    // Noted so RecordTwins does not write a second trail record for the same retired GUID and
    // table.
    replaced_.insert(replacement.old_guid.toUpper() + u'|' + table.name);
    if (replacement.row_here) {
      // A record replaced by another hands over what refers to it first, as where it was
      // replaced.
      if (replacement.Redirects()) {
        // For users and countries the heir is the replacement's name resolved through the name
        // map. When it folds to the same name under the store's dialect, nothing needs rewriting.
        const bool handed = [&] {
          if (table.name == u"User" || table.name == u"Country") {
            const QString heir =
                (table.name == u"User" ? plan_.user_names() : plan_.country_names())
                    .Resolve(replacement.here_name);
            return store::FoldName(heir, main_.dialect()) ==
                       store::FoldName(replacement.here_name, main_.dialect()) ||
                   RewriteName(table, replacement.here_name, heir);
          }
          // A table without an ID table has no children to move.
          const IdTable* id_table = FindIdTable(table.name);
          return id_table == nullptr ||
                 MoveChildren(*id_table, replacement.old_guid, replacement.new_guid,
                              {{replacement.date, replacement.time}, user});
        }();
        if (!handed) return Fail(failure);
      }
      auto remove = removals.find(table.name);
      if (remove == removals.end()) {
        remove =
            removals.emplace(table.name, RowBatch::Delete(main_, table.name, table.guid_column))
                .first;
      }
      // The last failure message of each table is kept, to blame its delete batch if the flush
      // fails.
      failures[table.name] = failure;
      if (!remove->second.Add({replacement.old_guid})) return Fail(failure);
    }
    // Every deletion joins this site's trail, also of a record never had here: the trail is
    // the same at every site, and the record cannot come back from a third one. Of two
    // replacement records of one record, the earlier stays.
    if (replacement.replaces_held) {
      if (!main_.Run(QStringLiteral("UPDATE ReplacedGUID SET NewGUID = ?, ReplacedUser = ?, "
                                    "ReplacedDate = ?, ReplacedTime = ? WHERE OldGUID = ? AND "
                                    "Type = ?"),
                     {replacement.new_guid, user, replacement.date, replacement.time,
                      replacement.old_guid, table.name})) {
        return Fail(failure);
      }
    } else if (!replacement.recorded_here) {
      failures[QString()] = failure;
      if (!record.Add({replacement.old_guid, replacement.new_guid, table.name, user,
                       replacement.date, replacement.time})) {
        return Fail(failure);
      }
    }
  }
  // Deletions are counted by rows the store reports as affected, not by replacements queued.
  for (auto& [table, remove] : removals) {
    if (!remove.Flush()) return Fail(failures.value(table));
    CountsOf(table).deleted += remove.rows_affected();
  }
  return record.Flush() || Fail(failures.value(QString()));
}

// Maps values of user-kind columns through the user name map and CropCountry.Country through the
// country name map; any other value is returned as given.
QString ChangeSetImport::Translated(const store::Table& table, const QString& column,
                                    const QString& value) const {
  const store::Column* schema = table.Find(column);
  if (schema != nullptr && schema->kind == store::Kind::kUser)
    return plan_.user_names().Resolve(value);
  if (table.name == u"CropCountry" && column == u"Country")
    return plan_.country_names().Resolve(value);
  return value;
}

// Sets each non-zero parent reference that names an ID no longer in its parent table to 0. It runs
// after all deletions and merges, so records whose parents were deleted or retired point at
// nothing.
bool ChangeSetImport::LetGoOfGoneParents() {
  for (const IdTable& child : IdTables()) {
    for (const ParentColumn& parent : child.parents) {
      const store::Table& schema = *store::FindTable(parent.parent);
      if (!main_.Run(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 <> 0 AND %2 NOT IN (SELECT "
                                    "%3 FROM %4)")
                         .arg(store::SqlName(child.name()), parent.column, schema.id_column,
                              store::SqlName(schema.name)))) {
        return Fail(Located(child.import_message, 0, QString(), 0, 0));
      }
    }
  }
  return true;
}

// For each table not marked exchange_only, it reads the distinct values of every user column and
// of CropCountry.Country, and rewrites each value the name map resolves to another name. Values
// are read in a scoped query before any update, so the statement has let go of the table before it
// is written.
bool ChangeSetImport::FollowNames() {
  const QString failure = QStringLiteral("Error in Importing Users, currently ThisUser is ");
  for (const store::Table& table : store::Tables()) {
    if (table.exchange_only) continue;
    for (const store::Column& column : table.columns) {
      const bool country = table.name == u"CropCountry" && column.name == u"Country";
      if (column.kind != store::Kind::kUser && !country) continue;
      const NameMap& names = country ? plan_.country_names() : plan_.user_names();
      QStringList held;
      {
        store::Query query(main_,
                           QStringLiteral("SELECT DISTINCT %1 FROM %2")
                               .arg(store::SqlName(column.name), store::SqlName(table.name)));
        if (!query.Exec()) return Fail(failure);
        while (query.Next()) held << query.ValueAt(0).toString();
        // Errors raised while stepping through the rows fail the step even when Exec succeeded.
        if (!main_.Errors().empty()) return Fail(failure);
      }
      for (const QString& name : held) {
        const QString to = names.Resolve(name);
        if (to == name) continue;
        if (!main_.Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                           .arg(store::SqlName(table.name), store::SqlName(column.name)),
                       {to, name})) {
          return Fail(failure + name);
        }
      }
    }
  }
  return true;
}

// An empty name on either side is a no-op that succeeds. Users are rewritten through the record
// layer; any other table means the country column of CropCountry, matched with the dialect's text
// comparison.
bool ChangeSetImport::RewriteName(const store::Table& table, const QString& from,
                                  const QString& to) {
  if (from.isEmpty() || to.isEmpty()) return true;
  if (table.name == u"User") return records::Users(main_).ReplaceEverywhere(from, to);
  return main_.Run(QStringLiteral("UPDATE CropCountry SET Country = ? WHERE ") +
                       store::EqualsText(QStringLiteral("Country"), main_.dialect()),
                   {to, from});
}

// For user and country twins, the retired record's row is noted from the main store when it is
// retired here and from the exchange otherwise. Only twins retired here are renamed wherever used
// and removed; the rest are noted for RecordTwins alone.
bool ChangeSetImport::RetireNamedTwins() {
  for (const char* name : {"User", "Country"}) {
    const TablePlan& plan = *plan_.Table(QString::fromLatin1(name));
    const store::Table& table = *plan.schema;
    for (const TwinMerge& twin : plan.twins) {
      const bool here = plan.retired_here.contains(twin.retired.toUpper());
      const QString failure = DeletionFailed(twin.stamp.user, table.name, twin.retired);
      if (!NoteTwin(table, twin, here ? main_ : exchange_)) return Fail(failure);
      if (!here) continue;
      if (!RewriteName(table, twin.retired_name, twin.survivor_name) ||
          !RemoveRecord(table, twin.retired)) {
        return Fail(failure);
      }
      ++CountsOf(table.name).deleted;
    }
  }
  return true;
}

// Deletes one record by GUID through a one-row batch.
bool ChangeSetImport::RemoveRecord(const store::Table& table, const QString& guid) {
  RowBatch remove = RowBatch::Delete(main_, table.name, table.guid_column);
  return remove.Add({guid}) && remove.Flush();
}

// Reads the retired record's full row from holder before it is removed, so RecordTwins can compare
// it with the survivor. When the record is not found, an empty row is kept.
bool ChangeSetImport::NoteTwin(const store::Table& table, const TwinMerge& twin,
                               Connection& holder) {
  QHash<QString, QVariantList> rows;
  const QStringList columns = table.ColumnNames();
  if (!store::ReadByKeys(holder, table.name, table.guid_column, columns, {twin.retired}, rows))
    return false;
  twins_.push_back({&table, twin, rows.value(twin.retired.toLower())});
  return true;
}

// Only tables with a twin key and with at least one record marked in play by this import are
// searched.
bool ChangeSetImport::MergeTwins() {
  for (const IdTable& id_table : IdTables()) {
    if (id_table.schema->twin_key.isEmpty() || !in_play_.contains(id_table.name())) continue;
    if (!MergeTwinsOf(id_table)) return false;
  }
  return true;
}

// Finds key values held by more than one record, gathers each group's records with their Added
// stamps, and moves each one's `since` to the latest change of a key column. FindTwins then picks
// which to retire, and Retire merges each into its survivor.
bool ChangeSetImport::MergeTwinsOf(const IdTable& id_table) {
  const store::Table& table = *id_table.schema;
  const QStringList& key = table.twin_key;
  const QString failure = Located(id_table.import_message, 0, QString(), 0, 0);
  QStringList names;
  QStringList conditions;
  for (const QString& column : key) {
    names << store::SqlName(column);
    // ID-kind key columns compare with plain equality; text columns use the dialect's text
    // comparison, as the store compares them.
    conditions << (table.Find(column)->kind == store::Kind::kId
                       ? store::SqlName(column) + QStringLiteral(" = ?")
                       : store::EqualsText(column, main_.dialect()));
  }
  // The keys held more than once, as the store compares them.
  std::vector<QVariantList> doubles;
  {
    store::Query groups(main_,
                        QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1")
                            .arg(names.join(QStringLiteral(", ")), store::SqlName(table.name)));
    if (!groups.Exec()) return Fail(failure);
    while (groups.Next()) {
      QVariantList values;
      // A group with any blank key part is skipped, so empty keys never make twins.
      bool blank = false;
      for (int i = 0; i < key.size(); ++i) {
        values << groups.ValueAt(i);
        blank = blank || store::TrimBlanks(groups.ValueAt(i).toString()).isEmpty();
      }
      if (!blank) doubles.push_back(values);
    }
    if (!main_.Errors().empty()) return Fail(failure);
  }
  const QSet<QString> in_play = in_play_.value(table.name);
  for (const QVariantList& values : doubles) {
    std::vector<Candidate> candidates;
    store::Query members(
        main_, QStringLiteral("SELECT %1, AddedByUser, AddedByDate, AddedByTime FROM %2 WHERE %3")
                   .arg(table.guid_column, store::SqlName(table.name),
                        conditions.join(QStringLiteral(" AND "))));
    // Binds the group's key values in key order, matching the order of conditions.
    for (const QVariant& value : values) members.Bind(value);
    if (!members.Exec()) return Fail(failure);
    while (members.Next()) {
      const QString guid = store::TrimBlanks(members.ValueAt(0).toString());
      // Each candidate starts with its Added stamp and whether this import put it in play.
      candidates.push_back({guid,
                            QString(),
                            {{members.ValueAt(2).toLongLong(), members.ValueAt(3).toLongLong()},
                             store::TrimBlanks(members.ValueAt(1).toString())},
                            in_play.contains(guid.toUpper())});
    }
    if (!main_.Errors().empty()) return Fail(failure);
    // Each came to hold the key when it was made or when its key last changed.
    for (Candidate& candidate : candidates) {
      QStringList fields;
      for (const QString& column : key) fields << u'\'' + column + u'\'';
      store::Query changes(main_, QStringLiteral("SELECT ChangeUser, ChangeDate, ChangeTime FROM "
                                                 "Change WHERE ChangeOfGUID = ? AND Table_ = ? "
                                                 "AND Field IN (%1)")
                                      .arg(fields.join(QStringLiteral(", "))));
      changes.Bind(candidate.guid);
      changes.Bind(table.name);
      if (!changes.Exec()) return Fail(failure);
      while (changes.Next()) {
        // Starting from the Added stamp, each change record of a key column is folded in with
        // Later.
        candidate.since = Later(candidate.since,
                                {{changes.ValueAt(1).toLongLong(), changes.ValueAt(2).toLongLong()},
                                 store::TrimBlanks(changes.ValueAt(0).toString())});
      }
      if (!main_.Errors().empty()) return Fail(failure);
    }
    for (const TwinMerge& twin : FindTwins(candidates)) {
      if (!Retire(id_table, twin)) return false;
    }
  }
  return true;
}

// The retired row is noted before removal. Children are moved to the survivor before the record is
// deleted, so nothing is left pointing at a removed ID.
bool ChangeSetImport::Retire(const IdTable& id_table, const TwinMerge& twin) {
  const store::Table& table = *id_table.schema;
  const QString failure = DeletionFailed(twin.stamp.user, table.name, twin.retired);
  if (!NoteTwin(table, twin, main_) ||
      !MoveChildren(id_table, twin.retired, twin.survivor, twin.stamp) ||
      !RemoveRecord(table, twin.retired)) {
    return Fail(failure);
  }
  ++CountsOf(table.name).deleted;
  return true;
}

// Repoints each child whose parent column holds the retired record's ID to the survivor's ID, and
// writes one change record per move. The change GUID is fixed by child, column and retired GUID,
// so a move already recorded here is not recorded again.
bool ChangeSetImport::MoveChildren(const IdTable& id_table, const QString& retired,
                                   const QString& survivor, const Creation& stamp) {
  const store::Table& table = *id_table.schema;
  const auto id_of = [&](const QString& guid) {
    return main_
        .Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(table.id_column, store::SqlName(table.name), table.guid_column),
                {guid})
        .toLongLong();
  };
  const qint64 old_id = id_of(retired);
  const qint64 new_id = id_of(survivor);
  if (!main_.Errors().empty()) return false;
  // A survivor that is not here takes nothing over: the records stay where they are.
  if (old_id == 0 || new_id == 0) return true;
  const store::Table& changes = *store::FindTable(u"Change");
  for (const IdTable& child : IdTables()) {
    for (const ParentColumn& parent : child.parents) {
      if (parent.parent != table.name) continue;
      const store::Table& schema = *child.schema;
      // Children are gathered before any update, so the query has let go of the table before it is
      // written.
      std::vector<std::pair<QString, qint64>> moved;
      {
        store::Query query(main_, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                      .arg(schema.guid_column, schema.id_column,
                                           store::SqlName(schema.name), parent.column));
        query.Bind(old_id);
        if (!query.Exec()) return false;
        while (query.Next()) {
          moved.emplace_back(store::TrimBlanks(query.ValueAt(0).toString()),
                             query.ValueAt(1).toLongLong());
        }
        if (!main_.Errors().empty()) return false;
      }
      for (const auto& [guid, id] : moved) {
        if (!main_.Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                           .arg(store::SqlName(schema.name), parent.column, schema.guid_column),
                       {new_id, guid})) {
          return false;
        }
        // Moved children count as in play, so their own tables' twins are looked at too.
        in_play_[schema.name].insert(guid.toUpper());
        const QString change = MoveChangeGuid(guid, parent.column, retired);
        const QVariant known = main_.Scalar(
            QStringLiteral("SELECT COUNT(*) FROM Change WHERE ChangeGUID = ?"), {change});
        if (!main_.Errors().empty()) return false;
        if (known.toLongLong() > 0) continue;
        // No next ID fails the move, as does a failed insert.
        const std::optional<qint32> change_id = store::NextRecordId(main_, changes);
        if (!change_id ||
            !main_.Run(QStringLiteral("INSERT INTO Change (ChangeID, ChangeGUID, Table_, Field, "
                                      "From_, To_, ChangeOfGUID, ChangeOfID, ChangeUser, "
                                      "ChangeDate, ChangeTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?)"),
                       {*change_id, change, schema.name, parent.column, QString::number(old_id),
                        QString::number(new_id), guid, id, plan_.user_names().Resolve(stamp.user),
                        stamp.key.date, stamp.key.time})) {
          return false;
        }
        ++result_.report.change_records;
      }
    }
  }
  return true;
}

// For each twin noted this run, compares the retired row with the survivor as it is now and adds a
// report line listing the differing values. Stamps and keys are skipped, and so are numeric fields
// of tables with an ID table. A ReplacedGUID record is written unless this run already wrote one
// or the plan says one is held.
bool ChangeSetImport::RecordTwins() {
  for (const MergedTwin& merged : twins_) {
    const store::Table& table = *merged.table;
    const TwinMerge& twin = merged.twin;
    const QString failure = DeletionFailed(twin.stamp.user, table.name, twin.retired);
    const QStringList columns = table.ColumnNames();
    QHash<QString, QVariantList> rows;
    if (!store::ReadByKeys(main_, table.name, table.guid_column, columns, {twin.survivor}, rows))
      return Fail(failure);
    const QVariantList survivor = rows.value(twin.survivor.toLower());
    const QString label_column = table.label_column;
    const int label = static_cast<int>(columns.indexOf(label_column));
    // Gives an empty label when the table has no label column or the row is shorter than its
    // index, as an empty retired row is.
    const auto label_of = [&](const QVariantList& row) {
      return label < 0 || label >= row.size() ? QString() : row[label].toString().trimmed();
    };
    QStringList differences;
    // Bounded by the shortest of the three lists, so a retired row that was not found yields no
    // differences.
    for (int c = 0; c < columns.size() && c < merged.retired_row.size() && c < survivor.size();
         ++c) {
      const store::Column& column = table.columns[static_cast<size_t>(c)];
      if (IsStampOrKey(table, column) ||
          (FindIdTable(table.name) != nullptr && IsNumericField(table.name, column.name))) {
        continue;
      }
      const QString retired_value = store::TrimBlanks(merged.retired_row[c].toString());
      const QString kept = store::TrimBlanks(survivor[c].toString());
      if (retired_value != kept) {
        differences << QStringLiteral("%1 %2 (kept %3)")
                           .arg(column.name, ShownValue(retired_value), ShownValue(kept));
      }
    }
    result_.report.twins << RecordName(table.name, label_of(merged.retired_row), twin.retired) +
                                QStringLiteral(" merged into ") +
                                RecordName(table.name, label_of(survivor), twin.survivor) +
                                (differences.isEmpty()
                                     ? QString()
                                     : QStringLiteral(": ") +
                                           differences.join(QStringLiteral("; ")));
    // Same key form as in ApplyDeletions, so a retired GUID already recorded there is not recorded
    // twice.
    const QString key = twin.retired.toUpper() + u'|' + table.name;
    if (replaced_.contains(key)) continue;
    replaced_.insert(key);
    if (plan_.ReplacementHeld(twin.retired, table.name)) continue;
    if (!main_.Run(
            QStringLiteral("INSERT INTO ReplacedGUID (OldGUID, NewGUID, Type, "
                           "ReplacedUser, ReplacedDate, ReplacedTime) VALUES (?, ?, ?, "
                           "?, ?, ?)"),
            {twin.retired, twin.survivor, table.name, plan_.user_names().Resolve(twin.stamp.user),
             twin.stamp.key.date, twin.stamp.key.time})) {
      return Fail(failure);
    }
  }
  return true;
}

}  // namespace tolvane::exchange
