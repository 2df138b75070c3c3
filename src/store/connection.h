#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "store/schema.h"
#include "store/server_setting.h"

namespace tolvane::store {

// One entry of a connection's error collection.
struct StoreError {
  QString description;
  QString source;
  QString state;
  qint32 native = 0;

  // An error this program found itself (a foreign file, a vanished row).
  static StoreError Own(const QString& description) {
    return {description, QStringLiteral("Tolvane"), {}, 0};
  }
  bool IsOwn() const { return source == u"Tolvane"; }
};

// A long-lived connection to one database, named by its data source (ZEB, ZEB_Import).
// Every statement goes through Query with bound values; the errors of the last failed
// operation stay readable until the next one starts, as the error reports expect.
class Connection {
 public:
  explicit Connection(QString data_source);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The server this connection reaches instead of its data source or file, from then on.
  void UseServer(std::optional<ServerSetting> server) { server_ = std::move(server); }
  const std::optional<ServerSetting>& server() const { return server_; }

  // Opens the database server when one is set, else the data source when unixODBC defines
  // it, otherwise the embedded SQLite file; `read_only` opens that file for reading alone.
  bool Open(const QString& embedded_file, bool read_only = false);
  // Names the store Open would reach, so that messages name it before it is opened (and
  // when it is refused without being opened).
  void Locate(const QString& embedded_file);
  void Close();
  bool IsOpen() const;

  const QString& data_source() const { return data_source_; }
  // The file or data source behind the connection, for messages.
  const QString& location() const { return location_; }
  Dialect dialect() const { return dialect_; }
  // The SQLite file the connection has open, or nothing for a server or a data source.
  QString EmbeddedFile() const;
  // Opened for reading alone: shows and searches work, every write fails and says why.
  bool read_only() const { return read_only_; }
  // The connection to the server was lost while the last transaction was being committed,
  // and the server could not be asked afterwards whether the commit was made.
  bool commit_in_doubt() const { return commit_in_doubt_; }

  const std::vector<StoreError>& Errors() const { return errors_; }
  // The last operation failed because another program held the store's lock for longer than
  // this one waited.
  bool Busy() const;
  // The description of every store error, each followed by a line feed.
  QString ErrorText() const;
  void ClearErrors() { errors_.clear(); }
  void AddError(StoreError error) { errors_.push_back(std::move(error)); }
  void AddSqlError(const QSqlError& error);

  // Runs a statement that returns no rows; `rows_affected` receives how many it touched.
  bool Run(const QString& sql, const QVariantList& values = {}, qint64* rows_affected = nullptr);
  // The first column of the first row, or a null QVariant (also on failure: see Errors()).
  QVariant Scalar(const QString& sql, const QVariantList& values = {});
  // The table names the store holds; nothing when the catalogue cannot be read.
  std::optional<QStringList> TableNames();

  QSqlDatabase Database() const;

 private:
  friend class Query;
  friend class Statement;
  friend class Transaction;
  bool OpenServer(QSqlDatabase& db);
  // After the connection to a server was lost, opens it anew before the next statement (not
  // inside a transaction: that one is gone with the connection).
  bool Reconnect();
  // Marks the connection lost and says so, once in the errors of an operation.
  void NoteLost();
  // The driver also closes a server connection that it found broken on its own (freeing a
  // statement, say): that one was lost as well. Notes it; false when it happened.
  bool StillServing();
  QString data_source_;
  QString qt_name_;
  QString location_;
  Dialect dialect_ = Dialect::kSqlite;
  std::vector<StoreError> errors_;
  int transaction_depth_ = 0;
  bool read_only_ = false;
  bool lost_ = false;
  // Opened on a server and not closed since by this program: closed all the same, it was lost.
  bool serving_ = false;
  bool commit_in_doubt_ = false;
  std::optional<ServerSetting> server_;
};

// A statement with bound values and its rows, read column by column by name.
class Query {
 public:
  Query(Connection& connection, const QString& sql);

  Query& Bind(const QVariant& value);
  bool Exec();
  // False at the end of the rows, and on a failure while reading them (see Error()).
  bool Next();
  QString Error() const;
  qint64 RowsAffected() const { return query_.numRowsAffected(); }

  // Text as the program reads it: trimmed, empty when null.
  QString Text(QStringView column) const;
  // Text as stored, empty when null.
  QString Raw(QStringView column) const;
  // A number, 0 when null.
  qint64 Number(QStringView column) const;
  bool IsNull(QStringView column) const;
  QVariant Value(QStringView column) const;

  // Reading a long result by position: the column's position, or -1 when the rows have no
  // such column, then the value at that position (null for -1). Spares a name lookup per row.
  int ColumnIndex(QStringView column) const;
  QVariant ValueAt(int index) const;

 private:
  Connection& connection_;
  QString sql_;
  QVariantList values_;
  QSqlQuery query_;
  QSqlRecord record_;
  bool fetch_failed_ = false;
};

// One statement prepared once and run many times with new values: the long loops of the
// import write row after row through one of these instead of preparing each statement anew.
class Statement {
 public:
  Statement(Connection& connection, const QString& sql);
  // Runs the statement with `values` bound in order; false on failure (errors on the
  // connection). `rows_affected` receives how many rows it touched.
  bool Run(const QVariantList& values, qint64* rows_affected = nullptr);
  // For a statement that returns rows: the next row of the last Run, and its columns by
  // position.
  bool Next();
  QVariant ValueAt(int index) const { return query_.value(index); }

 private:
  Connection& connection_;
  QString sql_;
  QSqlQuery query_;
  bool prepared_ = false;
};

// The first row of a statement: whether the statement ran, whether there was a row, and
// that row's `column` as the program reads text (trimmed, empty when null).
struct FirstText {
  bool ok = false;
  bool found = false;
  QString value;
};
FirstText ReadFirstText(Connection& connection, const QString& sql, const QVariantList& values,
                        QStringView column);

// Runs a group of statements as one: rolled back unless committed. Nests through
// savepoints, so a piece that guards its own statements can run inside a larger whole.
// A write transaction takes the store's write lock when it begins, waiting (30 seconds, or
// TOLVANE_WRITE_WAIT) for another writer: what it reads before it writes (the next ID, whether a
// name is taken) then still holds when it writes. On a server the write lock is one advisory lock
// of the database, held to the end of the transaction: writers take turns exactly as on SQLite, so
// "largest plus one" never hands out an ID twice and two writers never wait for each other's rows
// (no deadlock, no serialization failure). A writer that does not get the lock within the wait
// gives up, saying the store is busy.
class Transaction {
 public:
  enum class Lock { kDeferred, kWrite };
  explicit Transaction(Connection& connection, Lock lock = Lock::kDeferred);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Begun() const { return begun_; }
  bool Commit();

 private:
  bool End(bool commit);
  bool BeginEmbeddedWrite();
  bool BeginServerWrite();
  // After the connection was lost during the commit of transaction `number`: whether the
  // server made the commit all the same, asked on a new connection.
  bool CommittedAfterAll(const QString& number);
  Connection& connection_;
  int depth_ = 0;
  bool begun_ = false;
  bool ended_ = false;
};

}  // namespace tolvane::store
