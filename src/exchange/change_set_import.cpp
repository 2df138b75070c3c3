#include "exchange/change_set_import.h"

#include <unordered_map>

#include "records/countries.h"
#include "records/users.h"
#include "store/helpers.h"

namespace tolvane::exchange {
namespace {

using store::Connection;
using store::SqlName;
using store::Statement;

QString Placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

QString StampText(const QString& user, const CreationKey& key) {
  return store::MakeStampText(user, static_cast<qint32>(key.date), static_cast<qint32>(key.time));
}

bool IsNumber(const store::Column& column) {
  return column.kind == store::Kind::kId || column.kind == store::Kind::kDate ||
         column.kind == store::Kind::kTime;
}

QString Located(const QString& message, qint64 x, const QString& guid, qint64 sending,
                qint64 local) {
  return message + QStringLiteral("%1 GUID '%2' Import ID '%3' with ID '%4'")
                       .arg(x)
                       .arg(guid)
                       .arg(sending)
                       .arg(local);
}

// A large import touches more pages than the store's usual page cache holds, and spilling
// them to the file halfway through the transaction costs more than the rest of the import.
// For its length the cache may grow to 256 MB (SQLite takes only what it uses).
class LargerPageCache {
 public:
  explicit LargerPageCache(Connection& main) : main_(main) {
    if (main_.Database().driverName() != u"QSQLITE") return;
    before_ = main_.Scalar(QStringLiteral("PRAGMA cache_size"));
    main_.Run(QStringLiteral("PRAGMA cache_size = -262144"));
  }
  ~LargerPageCache() {
    if (before_.isValid())
      main_.Run(QStringLiteral("PRAGMA cache_size = %1").arg(before_.toLongLong()));
  }
  LargerPageCache(const LargerPageCache&) = delete;
  LargerPageCache& operator=(const LargerPageCache&) = delete;

 private:
  Connection& main_;
  QVariant before_;
};

}  // namespace

// The statements the long loops run again and again, each prepared once.
struct ChangeSetImport::Cache {
  std::unordered_map<QString, std::unique_ptr<Statement>> statements;
  Statement& Get(Connection& connection, const QString& sql) {
    std::unique_ptr<Statement>& statement = statements[connection.data_source() + u'\n' + sql];
    if (!statement) statement = std::make_unique<Statement>(connection, sql);
    return *statement;
  }
};

ChangeSetImport::ChangeSetImport(Connection& main, Connection& exchange, store::AuditTrail& audit)
    : main_(main), exchange_(exchange), audit_(audit) {}

ChangeSetImport::~ChangeSetImport() = default;

bool ChangeSetImport::Fail(const QString& message) {
  if (result_.failure.isEmpty()) result_.failure = message;
  return false;
}

ImportResult ChangeSetImport::Run(bool dry_run, ImportPlan* prepared) {
  result_ = {};
  touched_.clear();
  renamed_users_.clear();
  cache_ = std::make_unique<Cache>();
  const LargerPageCache page_cache(main_);
  {
    store::Transaction transaction(main_, store::Transaction::Lock::kWrite);
    const bool done = [&] {
      if (!transaction.Begun()) {
        return Fail(QStringLiteral("The main database could not be locked for the import"));
      }
      if (prepared != nullptr && prepared->StillCurrent(main_, exchange_)) {
        plan_ = dry_run ? *prepared : std::move(*prepared);
      } else if (!plan_.Build(main_, exchange_)) {
        return Fail(plan_.error());
      }
      ReportPlannedSkips();
      for (const TablePlan& plan : plan_.tables()) {
        if (plan.id_table != nullptr && !RenumberAndFollow(plan)) return false;
      }
      // Parents first, then the edits, then the children that may name new parents.
      for (const TablePlan& plan : plan_.tables()) {
        const bool top = plan.id_table == nullptr || plan.id_table->parents.empty();
        if (top && !InsertNewRows(plan)) return false;
      }
      if (!ImportChanges() || !TakeOverStamps()) return false;
      for (const TablePlan& plan : plan_.tables()) {
        const bool child = plan.id_table != nullptr && !plan.id_table->parents.empty();
        if (child && !InsertNewRows(plan)) return false;
      }
      return ApplyDeletions();
    }();
    // Statements must let go of the store before the transaction ends.
    cache_.reset();
    result_.ok = done && (dry_run || transaction.Commit());
    if (done && !result_.ok) Fail(QStringLiteral("The import could not be saved"));
  }
  return std::move(result_);
}

void ChangeSetImport::ReportPlannedSkips() {
  for (const TablePlan& plan : plan_.tables()) {
    for (const IncomingRow& row : plan.incoming) {
      const QString record = RecordName(plan.name(), row.name, row.guid);
      switch (row.fate) {
        case RowFate::kDeletedHere:
          NotApplied(record + QStringLiteral(": deleted here, so it is not added again"));
          break;
        case RowFate::kDuplicate:
          NotApplied(
              row.guid.isEmpty()
                  ? QStringLiteral("%1 without a GUID: it cannot be matched").arg(plan.name())
                  : record + QStringLiteral(": held twice in the change set; the first "
                                            "one counts"));
          break;
        case RowFate::kNameTaken:
          NotApplied(record + QStringLiteral(": the name already belongs to another record here"));
          break;
        case RowFate::kNew:
        case RowFate::kHere:
          break;
      }
    }
  }
  for (const QString& guid : plan_.skipped_changes()) {
    NotApplied(guid.isEmpty()
                   ? QStringLiteral("A change record without a GUID: it cannot be matched")
                   : QStringLiteral("Change record %1: held twice in the change set; the first "
                                    "one counts")
                         .arg(guid));
  }
}

bool ChangeSetImport::RenumberAndFollow(const TablePlan& plan) {
  const store::Table& table = *plan.schema;
  if (plan.renumbers) {
    Statement& renumber =
        cache_->Get(main_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(table.name, table.id_column, table.guid_column));
    const std::vector<MergeEntry>& entries = plan.list.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const MergeEntry& entry = entries[i];
      const qint64 new_id = plan.list.NewID(i);
      if (entry.local_id == 0 || entry.local_id == new_id) continue;
      if (!renumber.Run({new_id, entry.guid})) {
        return Fail(Located(plan.id_table->import_message, new_id, entry.guid, entry.sending_id,
                            entry.local_id));
      }
    }
  }
  if (plan.local_children.empty()) return true;
  const std::vector<ParentColumn>& parents = plan.id_table->parents;
  QStringList sets;
  for (const ParentColumn& parent : parents) sets << parent.column + QStringLiteral(" = ?");
  Statement& follow =
      cache_->Get(main_, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                             .arg(table.name, sets.join(QStringLiteral(", ")), table.guid_column));
  for (const LocalChild& child : plan.local_children) {
    QVariantList values;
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
    if (!moved) continue;
    values << child.guid;
    if (!follow.Run(values)) {
      return Fail(Located(plan.id_table->import_message, plan.list.NewIDForGuid(child.guid),
                          child.guid, 0, 0));
    }
  }
  return true;
}

bool ChangeSetImport::InsertNewRows(const TablePlan& plan) {
  if (plan.new_rows == 0) return true;
  const store::Table& table = *plan.schema;
  QStringList columns;
  for (const store::Column& column : table.columns) columns << SqlName(column.name);
  const QString column_list = columns.join(QStringLiteral(", "));
  store::Query read(exchange_,
                    QStringLiteral("SELECT %1 FROM %2").arg(column_list, SqlName(table.name)));
  Statement& insert =
      cache_->Get(main_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(SqlName(table.name), column_list, Placeholders(columns.size())));
  const QString label_column = LabelColumn(table.name);
  const auto failed = [&](const QString& guid, const QString& name) {
    if (plan.id_table == nullptr) {
      return Fail(
          (table.name == u"User"
               ? QStringLiteral("Error in Importing Users, currently ThisUser is ")
               : QStringLiteral("Error in Importing Countries, currently ThisCountry is ")) +
          name);
    }
    const qint64 position = plan.list.NewIDForGuid(guid);
    const qsizetype index = plan.incoming_by_guid.value(guid, -1);
    const qint64 sending = index < 0 ? 0 : plan.incoming[static_cast<size_t>(index)].id;
    return Fail(Located(plan.id_table->import_message, position, guid, sending, 0));
  };
  if (!read.Exec()) return failed({}, {});
  const int guid_index = read.ColumnIndex(table.guid_column);
  QSet<QString> inserted;
  while (read.Next()) {
    const QString guid = read.ValueAt(guid_index).toString().trimmed();
    const qsizetype index = plan.incoming_by_guid.value(guid, -1);
    if (index < 0 || plan.incoming[static_cast<size_t>(index)].fate != RowFate::kNew ||
        inserted.contains(guid)) {
      continue;
    }
    inserted.insert(guid);
    QVariantList values;
    QString label;
    for (int c = 0; c < static_cast<int>(table.columns.size()); ++c) {
      const store::Column& column = table.columns[static_cast<size_t>(c)];
      const QVariant value = read.ValueAt(c);
      if (column.name == table.id_column) {
        values << plan.list.NewIDForGuid(guid);
      } else if (IsNumber(column)) {
        values << value.toLongLong();
      } else {
        values << value.toString().trimmed();
        if (column.name == label_column) label = values.back().toString();
      }
    }
    if (plan.id_table != nullptr) {
      for (const ParentColumn& parent : plan.id_table->parents) {
        const int c = read.ColumnIndex(parent.column);
        const qint64 sending = values[c].toLongLong();
        const qint64 here = plan_.Table(parent.parent)->list.NewIDForSendingSiteID(sending);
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
    if (!insert.Run(values)) return failed(guid, label);
    ++CountsOf(table.name).added;
  }
  return exchange_.Errors().empty() || failed({}, {});
}

bool ChangeSetImport::ImportChanges() {
  const QString message = QStringLiteral("Error in Importing Change records, currently x=");
  const MergeList& list = plan_.change_list();
  if (plan_.changes_renumber()) {
    Statement& renumber =
        cache_->Get(main_, QStringLiteral("UPDATE Change SET ChangeID = ? WHERE ChangeGUID = ?"));
    const std::vector<MergeEntry>& entries = list.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const MergeEntry& entry = entries[i];
      const qint64 new_id = list.NewID(i);
      if (entry.local_id == 0 || entry.local_id == new_id) continue;
      if (!renumber.Run({new_id, entry.guid})) {
        return Fail(Located(message, new_id, entry.guid, entry.sending_id, entry.local_id));
      }
    }
  }
  Statement& follow =
      cache_->Get(main_, QStringLiteral("UPDATE Change SET ChangeOfID = ? WHERE ChangeGUID = ?"));
  for (const auto& [guid, row_id] : plan_.moved_change_rows()) {
    if (!follow.Run({row_id, guid})) {
      return Fail(Located(message, list.NewIDForGuid(guid), guid, 0, row_id));
    }
  }
  Statement& insert = cache_->Get(
      main_, QStringLiteral("INSERT INTO Change (ChangeID, ChangeGUID, Table_, Field, From_, To_, "
                            "ChangeOfGUID, ChangeOfID, ChangeUser, ChangeDate, ChangeTime) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (const IncomingChange& change : plan_.changes()) {
    if (change.known_here) continue;
    const TablePlan* row_plan = plan_.Table(change.table->name);
    const qint64 row_id =
        row_plan->id_table == nullptr ? 0 : row_plan->list.NewIDForGuid(change.of_guid);
    const qint64 position = list.NewIDForGuid(change.guid);
    if (!insert.Run({position, change.guid, change.table->name, change.field, change.from,
                     change.to, change.of_guid, row_id, change.user, change.key.date,
                     change.key.time})) {
      return Fail(Located(message, position, change.guid, change.sending_id, 0));
    }
    ++result_.report.change_records;
  }
  for (const FieldReplay& replay : plan_.replays()) {
    if (!Replay(replay)) {
      const IncomingChange& change = plan_.changes()[static_cast<size_t>(replay.change)];
      return Fail(
          Located(message, list.NewIDForGuid(change.guid), change.guid, change.sending_id, 0));
    }
  }
  return true;
}

bool ChangeSetImport::ReadField(Connection& connection, const store::Table& table,
                                const QString& field, const QString& guid, bool& found,
                                QVariant& value, QString& label) {
  const QString label_column = LabelColumn(table.name);
  Statement& read = cache_->Get(
      connection, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                      .arg(SqlName(field), SqlName(label_column.isEmpty() ? field : label_column),
                           SqlName(table.name), table.guid_column));
  if (!read.Run({guid})) return false;
  found = read.Next();
  if (found) {
    value = read.ValueAt(0);
    label = read.ValueAt(1).toString().trimmed();
    while (read.Next()) {
    }
  }
  return connection.Errors().empty();
}

bool ChangeSetImport::Replay(const FieldReplay& replay) {
  const IncomingChange& change = plan_.changes()[static_cast<size_t>(replay.change)];
  const store::Table& table = *change.table;
  const QString& field = change.field;
  const TablePlan& row_plan = *plan_.Table(table.name);
  const qsizetype index = row_plan.incoming_by_guid.value(change.of_guid, -1);
  // A record new here arrives with the other site's present values.
  if (index >= 0 && row_plan.incoming[static_cast<size_t>(index)].fate == RowFate::kNew)
    return true;

  bool here = false;
  QVariant local_value;
  QString label;
  if (!ReadField(main_, table, field, change.of_guid, here, local_value, label)) return false;
  bool there = false;
  QVariant incoming_value;
  QString incoming_label;
  if (!ReadField(exchange_, table, field, change.of_guid, there, incoming_value, incoming_label)) {
    return false;
  }
  const QString record =
      RecordName(table.name, here ? label : incoming_label, change.of_guid) + u' ' + field;
  const QString incoming_text = incoming_value.toString().trimmed();
  const QString local_text = local_value.toString().trimmed();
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
  if (IsNumericField(table.name, field)) {
    bool number = false;
    const qint64 sending = incoming_text.toLongLong(&number);
    if (!number) {
      NotApplied(record + QStringLiteral(": %1 is not a number").arg(ShownValue(incoming_text)));
      return true;
    }
    qint64 new_value = sending;
    const IdTable* id_table = FindIdTable(table.name);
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
    if (local_value.toLongLong() == new_value) return true;
    value = new_value;
    shown_new = QString::number(new_value);
  } else if (local_text == incoming_text) {
    return true;
  }
  if ((table.name == u"Country" && field == u"Country") ||
      (table.name == u"User" && field == u"User")) {
    return ReplayName(change, local_text, incoming_text, record);
  }
  Statement& update =
      cache_->Get(main_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                             .arg(SqlName(table.name), SqlName(field), table.guid_column));
  if (!update.Run({value, change.of_guid})) return false;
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
    if (renamed) renamed_users_.insert(old_value.toCaseFolded(), value);
  }
  if (taken) {
    NotApplied(
        record +
        QStringLiteral(": %1 already belongs to another record here").arg(ShownValue(value)));
    main_.ClearErrors();
    return true;
  }
  if (!renamed) return false;
  touched_[change.table->name].insert(change.of_guid);
  result_.report.field_changes << record + QStringLiteral(": %1 -> %2 (%3)")
                                               .arg(ShownValue(old_value), ShownValue(value),
                                                    StampText(change.user, change.key));
  ++CountsOf(change.table->name).fields;
  return true;
}

bool ChangeSetImport::TakeOverStamps() {
  const auto renamed = [this](ChangeStamp stamp) {
    stamp.user = renamed_users_.value(stamp.user.toCaseFolded(), stamp.user);
    return stamp;
  };
  for (const TablePlan& plan : plan_.tables()) {
    const store::Table& table = *plan.schema;
    Statement& update =
        cache_->Get(main_, QStringLiteral("UPDATE %1 SET ChangedByUser = ?, ChangedByDate = ?, "
                                          "ChangedByTime = ? WHERE %2 = ?")
                               .arg(SqlName(table.name), table.guid_column));
    const QSet<QString> touched = touched_.value(table.name);
    for (const IncomingRow& row : plan.incoming) {
      if (row.fate != RowFate::kHere) continue;
      const ChangeStamp local = renamed(plan.local_changed.value(row.guid));
      const ChangeStamp latest = std::max(local, renamed(row.changed));
      if (latest == local && !touched.contains(row.guid)) continue;
      if (!update.Run({latest.user, latest.date, latest.time, row.guid})) {
        return Fail(plan.id_table != nullptr
                        ? Located(plan.id_table->import_message, plan.list.NewIDForGuid(row.guid),
                                  row.guid, row.id, 0)
                        : QStringLiteral("Error in Importing Change records, currently x=0 GUID "
                                         "'%1' Import ID '0' with ID '0'")
                              .arg(row.guid));
      }
    }
  }
  return true;
}

bool ChangeSetImport::ApplyDeletions() {
  Statement& record = cache_->Get(
      main_, QStringLiteral("INSERT INTO ReplacedGUID (OldGUID, NewGUID, Type, ReplacedUser, "
                            "ReplacedDate, ReplacedTime) VALUES (?, ?, ?, ?, ?, ?)"));
  for (const IncomingReplacement& replacement : plan_.replacements()) {
    const store::Table& table = *replacement.table;
    const QString failure =
        QStringLiteral("Error in Deleting for user '%1' in Table '%2' with GUID '%3'")
            .arg(replacement.user, table.name, replacement.old_guid);
    if (replacement.row_here) {
      Statement& remove = cache_->Get(main_, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                 .arg(SqlName(table.name), table.guid_column));
      qint64 deleted = 0;
      if (!remove.Run({replacement.old_guid}, &deleted)) return Fail(failure);
      CountsOf(table.name).deleted += deleted;
    }
    // Every deletion joins this site's trail, also of a record never had here: the trail is
    // the same at every site, and the record cannot come back from a third one.
    if (!replacement.recorded_here &&
        !record.Run({replacement.old_guid, replacement.new_guid, table.name, replacement.user,
                     replacement.date, replacement.time})) {
      return Fail(failure);
    }
  }
  return true;
}

}  // namespace tolvane::exchange
