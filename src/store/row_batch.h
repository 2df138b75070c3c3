#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "store/connection.h"

namespace tolvane::store {

// Writes or reads many rows with one statement per batch instead of one per row. On a
// database server every statement is a round trip, and an import of many thousand rows
// would spend most of its time waiting for them. On SQLite a batch is one row. The statement is
// `head`, the marks of each row in the batch separated by commas, then `tail`. A batch goes out
// when it is full and on Flush: whoever adds rows flushes them before anything reads what they
// write.
class RowBatch {
 public:
  RowBatch(Connection& connection, QString head, QString row_marks, int width, QString tail = {});
  ~RowBatch();
  RowBatch(RowBatch&&) noexcept;
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // INSERT INTO table (columns) VALUES (...), (...)
  static RowBatch Insert(Connection& connection, const QString& table, const QStringList& columns);
  // Sets `columns` of the rows whose `key` matches: each row is the key, then the values in
  // the order of `columns` (`numeric` says which of them are numbers).
  static RowBatch Update(Connection& connection, const QString& table, const QString& key,
                         const QStringList& columns, const QList<bool>& numeric);
  // Deletes the rows whose `key` matches: each row is one key.
  static RowBatch Delete(Connection& connection, const QString& table, const QString& key);

  // Adds a row of `width` values and sends the batch when it is full; false, with the errors
  // on the connection, when that failed.
  bool Add(const QVariantList& row);
  // Sends what is left.
  bool Flush();
  // How many rows the statements sent so far touched.
  qint64 rows_affected() const { return affected_; }

 private:
  bool Send(Statement& statement);
  QString Sql(int rows) const;
  friend bool ReadByKeys(Connection&, const QString&, const QString&, const QStringList&,
                         const QList<QString>&, QHash<QString, QVariantList>&);

  Connection& connection_;
  QString head_;
  QString row_marks_;
  QString tail_;
  int rows_per_batch_;
  QVariantList pending_;
  int pending_rows_ = 0;
  std::unique_ptr<Statement> full_;
  qint64 affected_ = 0;
  // For a batch that reads (ReadByKeys): called with each row read.
  std::function<void(const Statement&)> read_;
  bool key_last_ = false;  // an update's key is bound after its values
};

// Reads `columns` of the rows whose `key` is one of `keys`, a batch of keys at a time, into
// `rows` by key in lower case (the store compares keys letter case aside; the first row of a
// key counts). False when a statement failed (the errors are on the connection).
bool ReadByKeys(Connection& connection, const QString& table, const QString& key,
                const QStringList& columns, const QList<QString>& keys,
                QHash<QString, QVariantList>& rows);

}  // namespace tolvane::store
