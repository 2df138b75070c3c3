/*
 * Builds the text shown before an import from the ImportPlan alone. It counts the incoming change
 * records not already known here. It then collects the rows whose fields a replay will overwrite,
 * and walks each table's incoming rows to count the new and updated ones. Each of these passes
 * feeds one user tally and one earliest date. Deletions are counted only once the tally is
 * complete, because they are split by whether their user is the tally's leader.
 */
#include "exchange/import_summary.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace tolvane::exchange {
namespace {

// Every line but the last ends with CRLF. The text itself never ends with a line end.
const QString kLineEnd = QStringLiteral("\r\n");

// Who made how many of the incoming changes; the first name to reach the highest count
// is the summary's user.
class UserTally {
 public:
  // A name's index is fixed at its first appearance, so on a tie Most, which needs a strictly
  // greater count, returns the name seen first.
  void Count(const QString& user) {
    const auto it = index_.constFind(user);
    if (it != index_.cend()) {
      ++counts_[static_cast<size_t>(*it)].second;
      return;
    }
    index_.insert(user, static_cast<qsizetype>(counts_.size()));
    counts_.emplace_back(user, 1);
  }
  std::pair<QString, qint64> Most() const {
    // When nothing was counted, this returns an empty name with a count of 0.
    std::pair<QString, qint64> most;
    for (const auto& entry : counts_) {
      if (entry.second > most.second) most = entry;
    }
    return most;
  }

 private:
  std::vector<std::pair<QString, qint64>> counts_;
  QHash<QString, qsizetype> index_;
};

struct Counts {
  qint64 added = 0;
  qint64 updated = 0;
  qint64 deleted = 0;
  qint64 others = 0;
};

}  // namespace

QString BuildImportSummary(const ImportPlan& plan) {
  UserTally tally;
  // The value starts above any eight-digit date. The date split below reads it as year, month and
  // day.
  qint64 earliest = 99999999;
  const auto saw = [&](qint64 date) { earliest = std::min(earliest, date); };

  qint64 new_changes = 0;
  for (const IncomingChange& change : plan.changes()) {
    if (change.known_here) continue;
    ++new_changes;
    tally.Count(change.user);
    saw(change.key.date);
  }
  // The records whose fields the import will take over.
  QSet<QString> updated_rows;
  for (const FieldReplay& replay : plan.replays()) {
    // A replay whose local value is newer does not take over the field, so it does not make the
    // row count as updated.
    if (replay.local_newer) continue;
    const IncomingChange& change = plan.changes()[static_cast<size_t>(replay.change)];
    // The 0x1f separator keeps the table name and GUID from running together. The lookup on the
    // updated-row check must build the key the same way.
    updated_rows.insert(change.table->name + QChar(0x1f) + change.of_guid);
  }
  QHash<QString, Counts> counts;
  for (const TablePlan& table : plan.tables()) {
    Counts& c = counts[table.name()];
    for (const IncomingRow& row : table.incoming) {
      if (row.fate == RowFate::kNew) {
        ++c.added;
        tally.Count(row.added_by);
        saw(row.key.date);
        // A changed date of 0 means the new row was never changed, so only the user who added it
        // is tallied.
        if (row.changed.date != 0) {
          tally.Count(row.changed.user);
          saw(row.changed.date);
        }
      } else if (row.fate == RowFate::kHere &&
                 updated_rows.contains(table.name() + QChar(0x1f) + row.guid)) {
        ++c.updated;
        tally.Count(row.changed.user);
        saw(row.changed.date);
      }
    }
  }
  const auto [summary_user, most] = tally.Most();

  // Deletions of records that are here, split by who added them (countries: who deleted).
  for (const IncomingReplacement& replacement : plan.replacements()) {
    // A replacement for a row that is not here deletes nothing, so it is not counted.
    if (!replacement.row_here) continue;
    const store::Table& table = *replacement.table;
    Counts& c = counts[table.name];
    // For Country the deleting user decides the split; for the other tables it is the user who
    // added the row here.
    const QString& by = table.name == u"Country" ? replacement.user : replacement.here_added_by;
    // With summary user "ann", deleting a Crop that "ann" added counts as deleted, and one added
    // by "bob" counts under others.
    ++(by == summary_user ? c.deleted : c.others);
  }

  QString text = QStringLiteral(
                     "This is a summary of the import database which you are about to "
                     "import:") +
                 kLineEnd;
  text += QStringLiteral("There are %1 new Change records").arg(new_changes) + kLineEnd;
  for (const SummaryLine& line : SummaryLines()) {
    const Counts c = counts.value(line.table);
    text +=
        QStringLiteral("There are %1 new %2 updated %3").arg(c.added).arg(c.updated).arg(c.deleted);
    // This gives, for example, "There are 3 new 1 updated 2(1) deleted Crop records".
    if (c.others != 0) text += QStringLiteral("(%1)").arg(c.others);
    text += line.closing + kLineEnd;
  }
  text +=
      QStringLiteral("The %1 most common changes were by user '%2'").arg(most).arg(summary_user) +
      kLineEnd;
  const QString date = QString::number(earliest);
  text += QStringLiteral("The earliest change was %1-%2-%3")
              .arg(date.mid(0, 4), date.mid(4, 2), date.mid(6, 2));
  // Records of one name made at two sites become one, the same at every site.
  if (const qint64 twins = plan.TwinCount(); twins > 0) {
    text += kLineEnd + QStringLiteral(
                           "%1 records made at two sites under one name will be merged into "
                           "one; Details lists them")
                           .arg(twins);
  }
  return text;
}

}  // namespace tolvane::exchange
