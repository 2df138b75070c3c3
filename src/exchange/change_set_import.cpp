#include "exchange/change_set_import.h"

#include "records/countries.h"
#include "records/users.h"
#include "store/helpers.h"

namespace tolvane::exchange {
namespace {

using store::Connection;
using store::RowBatch;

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
  here_.clear();
  there_.clear();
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
    replayed_.clear();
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
  const QString& message = plan.id_table->import_message;
  if (plan.renumbers) {
    RowBatch renumber =
        RowBatch::Update(main_, table.name, table.guid_column, {table.id_column}, {true});
    const std::vector<MergeEntry>& entries = plan.list.entries();
    QString failure;
    for (size_t i = 0; i < entries.size(); ++i) {
      const MergeEntry& entry = entries[i];
      const qint64 new_id = plan.list.NewID(i);
      if (entry.local_id == 0 || entry.local_id == new_id) continue;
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
    if (!moved) continue;
    failure = Located(message, plan.list.NewIDForGuid(child.guid), child.guid, 0, 0);
    if (!follow.Add(values)) return Fail(failure);
  }
  return follow.Flush() || Fail(failure);
}

bool ChangeSetImport::InsertNewRows(const TablePlan& plan) {
  if (plan.new_rows == 0) return true;
  const store::Table& table = *plan.schema;
  QStringList columns;
  QStringList names;
  for (const store::Column& column : table.columns) {
    columns << column.name;
    names << store::SqlName(column.name);
  }
  store::Query read(exchange_,
                    QStringLiteral("SELECT %1 FROM %2")
                        .arg(names.join(QStringLiteral(", ")), store::SqlName(table.name)));
  RowBatch insert = RowBatch::Insert(main_, table.name, columns);
  const QString label_column = LabelColumn(table.name);
  // A failed batch is told by its last row.
  QString last_guid;
  QString last_label;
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
    const qint64 sending = index < 0 ? 0 : plan.incoming[static_cast<size_t>(index)].id;
    return Fail(Located(plan.id_table->import_message, position, last_guid, sending, 0));
  };
  if (!read.Exec()) return failed();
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
    last_guid = guid;
    last_label = label;
    if (!insert.Add(values)) return failed();
    ++CountsOf(table.name).added;
  }
  return (exchange_.Errors().empty() && insert.Flush()) || failed();
}

bool ChangeSetImport::ImportChanges() {
  const QString message = QStringLiteral("Error in Importing Change records, currently x=");
  const MergeList& list = plan_.change_list();
  QString failure;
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
  for (const auto& [guid, row_id] : plan_.moved_change_rows()) {
    failure = Located(message, list.NewIDForGuid(guid), guid, 0, row_id);
    if (!follow.Add({guid, row_id})) return Fail(failure);
  }
  if (!follow.Flush()) return Fail(failure);
  RowBatch insert =
      RowBatch::Insert(main_, QStringLiteral("Change"),
                       {"ChangeID", "ChangeGUID", "Table_", "Field", "From_", "To_", "ChangeOfGUID",
                        "ChangeOfID", "ChangeUser", "ChangeDate", "ChangeTime"});
  for (const IncomingChange& change : plan_.changes()) {
    if (change.known_here) continue;
    const TablePlan* row_plan = plan_.Table(change.table->name);
    const qint64 row_id =
        row_plan->id_table == nullptr ? 0 : row_plan->list.NewIDForGuid(change.of_guid);
    const qint64 position = list.NewIDForGuid(change.guid);
    failure = Located(message, position, change.guid, change.sending_id, 0);
    if (!insert.Add({position, change.guid, change.table->name, change.field, change.from,
                     change.to, change.of_guid, row_id, change.user, change.key.date,
                     change.key.time})) {
      return Fail(failure);
    }
    ++result_.report.change_records;
  }
  if (!insert.Flush()) return Fail(failure);
  const auto failed = [&](size_t index) {
    const IncomingChange& change =
        plan_.changes()[static_cast<size_t>(plan_.replays()[index].change)];
    return Fail(
        Located(message, list.NewIDForGuid(change.guid), change.guid, change.sending_id, 0));
  };
  for (size_t index = 0; index < plan_.replays().size(); ++index) {
    if (!Replay(index)) return failed(index);
  }
  return FlushReplays() || plan_.replays().empty() || failed(plan_.replays().size() - 1);
}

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
  fields.sort();
  const QString label_column = LabelColumn(table.name);
  if (!label_column.isEmpty() && !fields.contains(label_column)) fields << label_column;
  fetched.columns = fields;
  return store::ReadByKeys(connection, table.name, table.guid_column, fields, guids.values(),
                           fetched.rows);
}

bool ChangeSetImport::ReadField(Connection& connection, QHash<QString, FetchedRows>& fetched,
                                size_t index, bool& found, QVariant& value, QString& label) {
  const IncomingChange& change =
      plan_.changes()[static_cast<size_t>(plan_.replays()[index].change)];
  const store::Table& table = *change.table;
  if (!fetched.contains(table.name) && !Fetch(connection, table, index, fetched[table.name])) {
    fetched.remove(table.name);
    return false;
  }
  const FetchedRows& rows = fetched[table.name];
  const auto row = rows.rows.constFind(change.of_guid.toLower());
  found = row != rows.rows.cend();
  if (found) {
    const QString label_column = LabelColumn(table.name);
    value = row->at(rows.columns.indexOf(change.field));
    label = row->at(rows.columns.indexOf(label_column.isEmpty() ? change.field : label_column))
                .toString()
                .trimmed();
  }
  return true;
}

bool ChangeSetImport::FlushReplays() {
  for (auto& [field, batch] : replayed_) {
    if (!batch.Flush()) return false;
  }
  return true;
}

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
  if (!ReadField(main_, here_, index, here, local_value, label)) return false;
  bool there = false;
  QVariant incoming_value;
  QString incoming_label;
  if (!ReadField(exchange_, there_, index, there, incoming_value, incoming_label)) return false;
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
  auto batch = replayed_.find({table.name, field});
  if (batch == replayed_.end()) {
    batch = replayed_
                .emplace(std::pair{table.name, field},
                         RowBatch::Update(main_, table.name, table.guid_column, {field},
                                          {IsNumericField(table.name, field)}))
                .first;
  }
  if (!batch->second.Add({change.of_guid, value})) return false;
  // What later replays of this record read (its name among it) is the value now.
  FetchedRows& fetched = here_[table.name];
  fetched.rows[change.of_guid.toLower()][fetched.columns.indexOf(field)] = value;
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

bool ChangeSetImport::ApplyDeletions() {
  RowBatch record = RowBatch::Insert(
      main_, QStringLiteral("ReplacedGUID"),
      {"OldGUID", "NewGUID", "Type", "ReplacedUser", "ReplacedDate", "ReplacedTime"});
  std::map<QString, RowBatch> removals;  // per table
  QHash<QString, QString> failures;      // per table, and for the trail under ""
  for (const IncomingReplacement& replacement : plan_.replacements()) {
    const store::Table& table = *replacement.table;
    const QString failure =
        QStringLiteral("Error in Deleting for user '%1' in Table '%2' with GUID '%3'")
            .arg(replacement.user, table.name, replacement.old_guid);
    if (replacement.row_here) {
      auto remove = removals.find(table.name);
      if (remove == removals.end()) {
        remove =
            removals.emplace(table.name, RowBatch::Delete(main_, table.name, table.guid_column))
                .first;
      }
      failures[table.name] = failure;
      if (!remove->second.Add({replacement.old_guid})) return Fail(failure);
    }
    // Every deletion joins this site's trail, also of a record never had here: the trail is
    // the same at every site, and the record cannot come back from a third one.
    if (!replacement.recorded_here) {
      failures[QString()] = failure;
      if (!record.Add({replacement.old_guid, replacement.new_guid, table.name, replacement.user,
                       replacement.date, replacement.time})) {
        return Fail(failure);
      }
    }
  }
  for (auto& [table, remove] : removals) {
    if (!remove.Flush()) return Fail(failures.value(table));
    CountsOf(table).deleted += remove.rows_affected();
  }
  return record.Flush() || Fail(failures.value(QString()));
}

}  // namespace tolvane::exchange
