/*
 * Groups many rows into one multi-row statement per batch. The factories build the head, row marks
 * and tail of INSERT, UPDATE and DELETE statements. Add queues a row's values and sends them when
 * the batch is full, and Flush sends the remainder with a statement sized to it. A full batch's
 * statement is prepared once and reused. ReadByKeys uses the same machinery, with a callback that
 * collects the rows each batch returns.
 */
#include "store/row_batch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "store/schema.h"

namespace tolvane::store {
namespace {

// A server takes up to 65,535 values in one statement; long texts make a batch a large
// statement, so a batch stays well below that. SQLite has no round trips to save: there a
// statement per row, prepared once, is quickest.
constexpr int kValuesPerBatch = 4000;
constexpr int kRowsPerBatch = 250;

// Repeats one row's marks: Marks(2, "(?, ?)") gives (?, ?), (?, ?).
QString Marks(int count, const QString& mark) {
  QStringList marks;
  for (int i = 0; i < count; ++i) marks << mark;
  return marks.join(QStringLiteral(", "));
}

}  // namespace

// On a server, width 10 gives 4000 / 10 = 400 rows, clamped to 250; width 30 gives 133. A width of
// 0 counts as 1.
RowBatch::RowBatch(Connection& connection, QString head, QString row_marks, int width, QString tail)
    : connection_(connection),
      head_(std::move(head)),
      row_marks_(std::move(row_marks)),
      tail_(std::move(tail)),
      rows_per_batch_(connection.dialect() == Dialect::kSqlite
                          ? 1
                          : std::clamp(kValuesPerBatch / std::max(width, 1), 1, kRowsPerBatch)) {}

RowBatch::~RowBatch() = default;
RowBatch::RowBatch(RowBatch&&) noexcept = default;

RowBatch RowBatch::Insert(Connection& connection, const QString& table,
                          const QStringList& columns) {
  QStringList names;
  for (const QString& column : columns) names << SqlName(column);
  const auto width = static_cast<int>(columns.size());
  return {connection,
          QStringLiteral("INSERT INTO %1 (%2) VALUES ")
              .arg(SqlName(table), names.join(QStringLiteral(", "))),
          u'(' + Marks(width, QStringLiteral("?")) + u')', width};
}

RowBatch RowBatch::Update(Connection& connection, const QString& table, const QString& key,
                          const QStringList& columns, const QList<bool>& numeric) {
  // One more than the columns, because each row also carries its key.
  const auto width = static_cast<int>(columns.size()) + 1;
  QStringList sets;
  if (connection.dialect() == Dialect::kSqlite) {
    // One row per statement in its plain form, the key bound last.
    for (const QString& column : columns) sets << SqlName(column) + QStringLiteral(" = ?");
    RowBatch batch(connection,
                   QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ")
                       .arg(SqlName(table), sets.join(QStringLiteral(", ")), SqlName(key)),
                   QStringLiteral("?"), width);
    // Callers give the key first in every row; Add moves it to the end to match this statement's
    // WHERE mark.
    batch.key_last_ = true;
    return batch;
  }
  // A server gives a value list's marks no type of their own: numbers say theirs.
  QStringList marks = {QStringLiteral("?")};
  for (int i = 0; i < columns.size(); ++i) {
    // The value list's columns are named column1, column2 and so on, with column1 the key, so the
    // i-th set column reads column i+2.
    sets << QStringLiteral("%1 = v.column%2").arg(SqlName(columns[i])).arg(i + 2);
    // With columns a and b, where only b is numeric, each row's marks are (?, ?, CAST(? AS
    // INTEGER)).
    marks << (numeric.value(i) ? QStringLiteral("CAST(? AS INTEGER)") : QStringLiteral("?"));
  }
  return {connection,
          QStringLiteral("UPDATE %1 SET %2 FROM (VALUES ")
              .arg(SqlName(table), sets.join(QStringLiteral(", "))),
          u'(' + marks.join(QStringLiteral(", ")) + u')', width,
          QStringLiteral(") AS v WHERE %1.%2 = v.column1").arg(SqlName(table), SqlName(key))};
}

RowBatch RowBatch::Delete(Connection& connection, const QString& table, const QString& key) {
  return {connection,
          QStringLiteral("DELETE FROM %1 WHERE %2 IN (").arg(SqlName(table), SqlName(key)),
          QStringLiteral("?"), 1, QStringLiteral(")")};
}

bool ReadByKeys(Connection& connection, const QString& table, const QString& key,
                const QStringList& columns, const QList<QString>& keys,
                QHash<QString, QVariantList>& rows) {
  QStringList names = {SqlName(key)};
  for (const QString& column : columns) names << SqlName(column);
  const auto keep = [&](const Statement& row) {
    const QString found = row.ValueAt(0).toString().trimmed().toLower();
    if (rows.contains(found)) return;
    QVariantList values;
    for (int c = 1; c <= columns.size(); ++c) values << row.ValueAt(c);
    rows.insert(found, values);
  };
  if (!connection.EmbeddedFile().isEmpty()) {
    // The embedded store reads every key in one statement: the keys travel as one JSON array.
    QJsonArray list;
    for (const QString& value : keys) list.append(value);
    Statement select(
        connection, QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT value FROM json_each(?))")
                        .arg(names.join(QStringLiteral(", ")), SqlName(table), SqlName(key)));
    // The whole key list is bound as one JSON text, so the statement does not grow with the number
    // of keys.
    if (!select.Run({QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))})) {
      return false;
    }
    while (select.Next()) keep(select);
    return connection.Errors().empty();
  }
  RowBatch select(connection,
                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (")
                      .arg(names.join(QStringLiteral(", ")), SqlName(table), SqlName(key)),
                  QStringLiteral("?"), 1, QStringLiteral(")"));
  // Send calls this for every row each batch returns.
  select.read_ = keep;
  for (const QString& value : keys) {
    if (!select.Add({value})) return false;
  }
  return select.Flush();
}

QString RowBatch::Sql(int rows) const { return head_ + Marks(rows, row_marks_) + tail_; }

bool RowBatch::Add(const QVariantList& row) {
  pending_ << row;
  // Moves the new row's first value, its key, behind the row's other values: k, a, b becomes a, b,
  // k.
  if (key_last_) pending_.move(pending_.size() - row.size(), pending_.size() - 1);
  if (++pending_rows_ < rows_per_batch_) return true;
  // The full-size statement is made on the first full batch and reused for every later one.
  if (!full_) full_ = std::make_unique<Statement>(connection_, Sql(rows_per_batch_));
  return Send(*full_);
}

bool RowBatch::Flush() {
  if (pending_rows_ == 0) return true;
  // The remainder needs a statement with fewer rows, so one is built for this single send.
  Statement rest(connection_, Sql(pending_rows_));
  return Send(rest);
}

bool RowBatch::Send(Statement& statement) {
  qint64 affected = 0;
  const bool sent = statement.Run(pending_, &affected);
  // The queue is emptied even when the run failed, so the failed batch's rows are not sent again.
  pending_.clear();
  pending_rows_ = 0;
  if (!sent) return false;
  affected_ += affected;
  if (read_) {
    while (statement.Next()) read_(statement);
  }
  // Errors raised while reading the returned rows also make the send fail.
  return connection_.Errors().empty();
}

}  // namespace tolvane::store
