#include "store/connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>

#include "store/data_sources.h"

namespace tolvane::store {
namespace {

std::atomic_int connection_count{0};

// The oldest server release whose statements and catalogue this program relies on.
constexpr int kOldestServerVersion = 130000;
// The advisory lock that a write transaction on a server holds (an arbitrary number that
// no other program is likely to use in the same database).
constexpr qint64 kWriteLockKey = 0x546f6c76;
// How many tries a write on a server makes for the write lock, sharing the wait between them.
constexpr int kWriteAttempts = 3;
// How long the embedded store looks for the write lock in one go before this program looks
// again: short, so that every waiting writer looks as often as every other.
constexpr int kLockLookMilliseconds = 20;
// How long a lost server is left alone between two tries to reach it again.
constexpr int kReconnectPauseMilliseconds = 250;

// How long a write waits in all for another writer to finish before it gives up:
// TOLVANE_WRITE_WAIT seconds, 30 by default.
int WriteWaitMilliseconds() {
  bool given = false;
  const int seconds = qEnvironmentVariableIntValue("TOLVANE_WRITE_WAIT", &given);
  return (given && seconds >= 0 ? seconds : 30) * 1000;
}

const QString kBusy = QStringLiteral(
    "The database is busy (another user is saving); nothing was changed. Try again.");

// Another writer held the lock for longer than this one waited.
bool Busy(const std::vector<StoreError>& errors) {
  for (const StoreError& error : errors) {
    if (error.description == kBusy) return true;
  }
  return false;
}

bool IsServerDriver(const QSqlDatabase& db) { return db.driverName() == u"QPSQL"; }
bool IsEmbeddedDriver(const QSqlDatabase& db) { return db.driverName() == u"QSQLITE"; }

// The server lost or ended the connection (its state class 08, or an administrator's
// shutdown), or libpq found it gone before a state could be sent.
bool ConnectionLost(const StoreError& error) {
  return error.state.startsWith(u"08") || error.state.startsWith(u"57P") ||
         error.description.contains(QStringLiteral("server closed the connection")) ||
         error.description.contains(QStringLiteral("terminating connection")) ||
         error.description.contains(QStringLiteral("no connection to the server"));
}

// A failure that a new try of the same work can get past: another writer held the lock too
// long, or the server chose this transaction to give way.
bool WorthRetrying(const std::vector<StoreError>& errors) {
  for (const StoreError& error : errors) {
    if (error.state == u"55P03" || error.state == u"40001" || error.state == u"40P01") return true;
  }
  return false;
}

// Why a server could not be opened, in words the user can act on, from libpq's own text.
QString ServerOpenProblem(const QString& where, const QString& user, const QString& text) {
  if (text.contains(QStringLiteral("password authentication failed")) ||
      text.contains(QStringLiteral("no password supplied"))) {
    return QStringLiteral(
               "The database server %1 refused the user %2: the password is wrong or missing "
               "(this program keeps none: give it in ~/.pgpass or PGPASSWORD)")
        .arg(where, user.isEmpty() ? QStringLiteral("of this account") : user);
  }
  if (text.contains(QStringLiteral("does not exist"))) {
    return QStringLiteral("The database server %1 has no such database or user").arg(where);
  }
  if (text.contains(QStringLiteral("authentication failed")) ||
      text.contains(QStringLiteral("no pg_hba.conf entry"))) {
    return QStringLiteral("The database server %1 does not let this user in").arg(where);
  }
  return QStringLiteral(
             "The database server %1 cannot be reached: it is not running, or the "
             "host or port is wrong")
      .arg(where);
}

// A store in write-ahead-log mode is read through the shared-memory file beside it; in a
// folder where that file can be neither found nor made, it is read as a file that does not
// change while it is open (what it shows may then lag behind another account's writes).
bool NeedsImmutableRead(const QString& file) {
  QFile store(file);
  if (!store.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = store.read(20);
  constexpr int kWriteVersionOffset = 18;
  const bool logged = head.size() == 20 && head.at(kWriteVersionOffset) == 2;
  const QFileInfo info(file);
  return logged && !QFileInfo::exists(file + QStringLiteral("-shm")) &&
         !QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

Connection::Connection(QString data_source)
    : data_source_(std::move(data_source)),
      qt_name_(QStringLiteral("%1#%2").arg(data_source_).arg(++connection_count)) {}

Connection::~Connection() {
  Close();
  QSqlDatabase::removeDatabase(qt_name_);
}

void Connection::Locate(const QString& embedded_file) {
  if (server_) {
    location_ = QStringLiteral("server %1").arg(server_->Url());
    return;
  }
  const auto source = FindDataSource(data_source_);
  location_ = source ? QStringLiteral("data source %1").arg(source->name) : embedded_file;
}

bool Connection::Open(const QString& embedded_file, bool read_only) {
  Close();
  QSqlDatabase::removeDatabase(qt_name_);
  errors_.clear();
  read_only_ = false;
  lost_ = false;
  QSqlDatabase db;
  if (server_) {
    return OpenServer(db);
  } else if (const auto source = FindDataSource(data_source_)) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), qt_name_);
    // A bare name, not "DSN=name": unixODBC's wide-character connect fails to find a data
    // source named in a connection string.
    db.setDatabaseName(source->name);
    location_ = QStringLiteral("data source %1").arg(source->name);
  } else {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qt_name_);
    db.setDatabaseName(embedded_file);
    if (read_only && NeedsImmutableRead(embedded_file)) {
      db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(embedded_file).absoluteFilePath())
                             .toString(QUrl::FullyEncoded) +
                         QStringLiteral("?immutable=1"));
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else if (read_only) {
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    read_only_ = read_only;
    location_ = embedded_file;
  }
  if (!db.isValid()) {
    AddError(StoreError::Own(
        QStringLiteral("The database driver %1 is not installed").arg(db.driverName())));
    return false;
  }
  if (!db.open()) {
    AddSqlError(db.lastError());
    return false;
  }
  dialect_ = Dialect::kSqlite;
  if (db.driverName() == u"QODBC") {
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT sqlite_version()"))) dialect_ = Dialect::kPostgres;
  } else {
    // Waits for a lock held by another program (a backup tool, a second site on this
    // machine) instead of failing at once.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(WriteWaitMilliseconds()));
  }
  return true;
}

bool Connection::OpenServer(QSqlDatabase& db) {
  dialect_ = Dialect::kPostgres;
  location_ = QStringLiteral("server %1").arg(server_->Url());
  db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qt_name_);
  if (!db.isValid()) {
    AddError(StoreError::Own(QStringLiteral(
        "The database driver QPSQL is not installed (Debian package libqt6sql6-psql)")));
    return false;
  }
  db.setHostName(server_->host);
  if (server_->port > 0) db.setPort(server_->port);
  db.setDatabaseName(server_->database);
  db.setUserName(server_->user);
  db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Tolvane"));
  if (!db.open()) {
    const QSqlError error = db.lastError();
    AddError(StoreError::Own(ServerOpenProblem(server_->Url(), server_->user,
                                               error.databaseText() + u' ' + error.driverText())));
    AddSqlError(error);
    return false;
  }
  // The driver runs statements of its own while it opens, and only warns when they fail: a
  // connection that the server ended meanwhile is open in name only, and is made again before
  // the first statement.
  lost_ = !db.isOpen();
  const QVariant version =
      Scalar(QStringLiteral("SELECT current_setting('server_version_num') AS Version"));
  if (!version.isValid()) return false;
  if (version.toInt() < kOldestServerVersion) {
    const QString release = Scalar(QStringLiteral("SHOW server_version")).toString();
    db.close();
    AddError(StoreError::Own(QStringLiteral("The database server %1 runs PostgreSQL %2; this "
                                            "program needs PostgreSQL 13 or newer")
                                 .arg(server_->Url(), release)));
    return false;
  }
  serving_ = true;
  return true;
}

bool Connection::Reconnect() {
  // What the loss left behind belongs to the operation that met it, not to this one.
  errors_.clear();
  QSqlDatabase db = Database();
  // A server that restarts, or a network that drops for a moment, is back within seconds:
  // it is waited for as a writer waits for another's lock.
  const int wait = WriteWaitMilliseconds();
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    db.close();
    // As when it was first opened, the driver's own statements may find it ended again.
    if (db.open() && db.isOpen()) {
      lost_ = false;
      serving_ = true;
      return true;
    }
    if (waited.elapsed() >= wait) break;
    QThread::msleep(kReconnectPauseMilliseconds);
  }
  AddError(StoreError::Own(
      QStringLiteral("The connection to the database server %1 was lost, and the server did "
                     "not answer again within %2 seconds; nothing was written. Try again when "
                     "the server is back")
          .arg(server_ ? server_->Url() : location_)
          .arg(wait / 1000)));
  if (db.lastError().isValid()) AddSqlError(db.lastError());
  return false;
}

void Connection::Close() {
  if (!QSqlDatabase::contains(qt_name_)) return;
  QSqlDatabase db = QSqlDatabase::database(qt_name_, false);
  if (db.isOpen()) db.close();
  transaction_depth_ = 0;
  // Closed on purpose: the next statement must not open it again.
  lost_ = false;
  serving_ = false;
}

bool Connection::IsOpen() const {
  return QSqlDatabase::contains(qt_name_) && QSqlDatabase::database(qt_name_, false).isOpen();
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(qt_name_, false); }

QString Connection::EmbeddedFile() const {
  return IsOpen() && IsEmbeddedDriver(Database()) ? location_ : QString();
}

bool Connection::Busy() const { return store::Busy(errors_); }

QString Connection::ErrorText() const {
  QString text;
  for (const StoreError& error : errors_) text += error.description + u'\n';
  return text;
}

void Connection::AddSqlError(const QSqlError& error) {
  StoreError entry;
  entry.description = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
  entry.source = Database().driverName();
  if (!error.driverText().isEmpty() && !error.databaseText().isEmpty()) {
    entry.source += QStringLiteral(": ") + error.driverText();
  }
  if (IsServerDriver(Database())) {
    // The server reports its SQL state alone, and its text with the severity before it and
    // lines of where it happened after it: the description is the message itself.
    entry.state = error.nativeErrorCode();
    for (const QString& severity : {QStringLiteral("ERROR:  "), QStringLiteral("FATAL:  ")}) {
      if (entry.description.startsWith(severity)) entry.description.remove(0, severity.size());
    }
    entry.description = entry.description.section(u'\n', 0, 0).trimmed();
  } else {
    // SQLite reports a number; the ODBC layer reports the SQL state, sometimes with the
    // number behind it.
    for (const QString& part : error.nativeErrorCode().split(u';', Qt::SkipEmptyParts)) {
      bool numeric = false;
      const qint32 number = part.trimmed().toInt(&numeric);
      if (numeric) {
        entry.native = number;
      } else if (entry.state.isEmpty()) {
        entry.state = part.trimmed();
      }
    }
  }
  if (entry.description.isEmpty() && dialect_ == Dialect::kPostgres && !IsOpen()) {
    // The server went away without a word: the driver closed the connection and has
    // nothing to say of why.
    NoteLost();
    return;
  }
  if (entry.description.isEmpty()) {
    entry.description = QStringLiteral("The database %1 failed without saying why").arg(location_);
  }
  // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes: the store's own
  // words ("database is locked") say neither why nor what to do.
  if (dialect_ == Dialect::kSqlite && IsEmbeddedDriver(Database()) &&
      ((entry.native & 0xff) == 5 || (entry.native & 0xff) == 6)) {
    entry = StoreError::Own(kBusy);
  }
  const bool lost = dialect_ == Dialect::kPostgres && ConnectionLost(entry);
  errors_.push_back(std::move(entry));
  if (lost) NoteLost();
}

bool Connection::StillServing() {
  if (!serving_ || IsOpen()) return true;
  NoteLost();
  return false;
}

void Connection::NoteLost() {
  lost_ = true;
  const QString lost = QStringLiteral(
      "The connection to the database server was lost; nothing of this change was kept");
  for (const StoreError& error : errors_) {
    if (error.description == lost) return;
  }
  AddError(StoreError::Own(lost));
}

bool Connection::Run(const QString& sql, const QVariantList& values, qint64* rows_affected) {
  Query query(*this, sql);
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec()) return false;
  if (rows_affected) *rows_affected = query.RowsAffected();
  return true;
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& values) {
  Query query(*this, sql);
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec() || !query.Next()) return {};
  return query.Value({});
}

std::optional<QStringList> Connection::TableNames() {
  if (server_) {
    Query query(*this, QStringLiteral("SELECT table_name AS name FROM information_schema.tables "
                                      "WHERE table_schema = current_schema() "
                                      "AND table_type = 'BASE TABLE'"));
    if (!query.Exec()) return std::nullopt;
    QStringList names;
    while (query.Next()) names << query.Raw(u"name");
    if (!query.Error().isEmpty()) return std::nullopt;
    return names;
  }
  if (dialect_ != Dialect::kSqlite) {
    errors_.clear();
    if (!IsOpen()) return std::nullopt;
    return Database().tables(QSql::Tables);
  }
  // Reading the catalogue by statement, rather than through the driver's table list,
  // reports a damaged or foreign file instead of answering "no tables".
  Query query(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
  if (!query.Exec()) return std::nullopt;
  QStringList names;
  while (query.Next()) names << query.Raw(u"name");
  if (!query.Error().isEmpty()) return std::nullopt;
  return names;
}

Query::Query(Connection& connection, const QString& sql)
    : connection_(connection), sql_(sql), query_(connection.Database()) {
  query_.setForwardOnly(true);
}

Query& Query::Bind(const QVariant& value) {
  values_.push_back(value);
  return *this;
}

bool Query::Exec() {
  connection_.ClearErrors();
  // A server connection that was lost is closed in the driver's eyes: it is made anew before
  // it could pass for one that was never opened.
  const bool alone = connection_.transaction_depth_ == 0;
  connection_.StillServing();
  if (connection_.lost_ && alone) {
    if (!connection_.Reconnect()) return false;
    // Made anew: the loss noted on the way here is behind this statement.
    connection_.ClearErrors();
  }
  if (!connection_.IsOpen()) {
    const QString& where =
        connection_.location().isEmpty() ? connection_.data_source() : connection_.location();
    if (!connection_.lost_) {
      connection_.AddError(
          StoreError::Own(QStringLiteral("The database %1 is not open").arg(where)));
    }
    return false;
  }
  // The server prepares only queries and row changes, not SET or CREATE: a statement
  // without values is sent as it is.
  const bool direct = values_.empty() && connection_.dialect() == Dialect::kPostgres;
  if (!direct && !query_.prepare(sql_)) {
    connection_.AddSqlError(query_.lastError());
    return false;
  }
  // A statement of its own that the server made give way to another is simply run again;
  // inside a transaction the whole transaction would have to be.
  for (int attempt = 1;; ++attempt) {
    for (int i = 0; i < values_.size(); ++i) query_.bindValue(i, values_[i]);
    if (direct ? query_.exec(sql_) : query_.exec()) break;
    connection_.AddSqlError(query_.lastError());
    if (!alone || attempt == kWriteAttempts || !WorthRetrying(connection_.errors_)) break;
    connection_.ClearErrors();
  }
  if (!connection_.errors_.empty()) {
    // The store's own words ("attempt to write a readonly database") name no file.
    if (connection_.read_only()) {
      connection_.AddError(StoreError::Own(
          QStringLiteral("The database %1 is read-only: nothing can be changed in it")
              .arg(connection_.location())));
    }
    return false;
  }
  record_ = query_.record();
  return true;
}

bool Query::Next() {
  if (query_.next()) return true;
  // A row that cannot be read (a damaged page) ends the rows with an error, which must not
  // pass for the plain end of the rows. It is collected once, however often Next is asked.
  if (query_.lastError().isValid() && !fetch_failed_) {
    fetch_failed_ = true;
    connection_.AddSqlError(query_.lastError());
  }
  return false;
}

QString Query::Error() const { return connection_.ErrorText(); }

QVariant Query::Value(QStringView column) const {
  if (column.isEmpty()) return query_.value(0);
  const int index = record_.indexOf(column.toString());
  return index < 0 ? QVariant() : query_.value(index);
}

int Query::ColumnIndex(QStringView column) const { return record_.indexOf(column.toString()); }

QVariant Query::ValueAt(int index) const { return index < 0 ? QVariant() : query_.value(index); }

QString Query::Raw(QStringView column) const {
  const QVariant value = Value(column);
  return value.isNull() ? QString() : value.toString();
}

QString Query::Text(QStringView column) const { return Raw(column).trimmed(); }

qint64 Query::Number(QStringView column) const {
  const QVariant value = Value(column);
  return value.isNull() ? 0 : value.toLongLong();
}

bool Query::IsNull(QStringView column) const { return Value(column).isNull(); }

Transaction::Transaction(Connection& connection, Lock lock) : connection_(connection) {
  depth_ = connection_.transaction_depth_;
  if (depth_ == 0 && connection_.lost_ && !connection_.Reconnect()) return;
  if (depth_ == 0 && lock == Lock::kWrite && IsEmbeddedDriver(connection_.Database())) {
    begun_ = BeginEmbeddedWrite();
  } else if (depth_ == 0 && lock == Lock::kWrite && connection_.dialect() == Dialect::kPostgres) {
    begun_ = BeginServerWrite();
  } else if (depth_ == 0) {
    begun_ = connection_.Database().transaction();
    if (!begun_) connection_.AddSqlError(connection_.Database().lastError());
  } else {
    begun_ = connection_.Run(QStringLiteral("SAVEPOINT tolvane_%1").arg(depth_));
  }
  if (begun_) ++connection_.transaction_depth_;
}

bool Transaction::BeginEmbeddedWrite() {
  // A deferred transaction that turns writer after reading cannot wait for the lock (the
  // store would deadlock), so it fails at once; taking the lock first makes it wait. The
  // store's own wait looks ever less often (every tenth of a second at last), so that of
  // several writers the one that has waited longest would be the least likely to get the
  // lock: this program looks again every few milliseconds instead, giving each the same chance.
  const int wait = WriteWaitMilliseconds();
  QElapsedTimer waited;
  waited.start();
  connection_.Run(QStringLiteral("PRAGMA busy_timeout = %1").arg(kLockLookMilliseconds));
  bool begun = false;
  while (!(begun = connection_.Run(QStringLiteral("BEGIN IMMEDIATE"))) &&
         Busy(connection_.Errors()) && waited.elapsed() < wait) {
    // The store may say busy without waiting at all (while another program recovers it).
    QThread::msleep(1);
  }
  const auto errors = connection_.Errors();
  connection_.Run(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait));
  connection_.ClearErrors();
  for (const StoreError& error : errors) connection_.AddError(error);
  return begun;
}

bool Transaction::BeginServerWrite() {
  QSqlDatabase db = connection_.Database();
  // Never 0, which the server takes for no limit.
  const int attempt_wait = std::max(1, WriteWaitMilliseconds() / kWriteAttempts);
  for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
    connection_.ClearErrors();
    if (!db.transaction()) {
      connection_.AddSqlError(db.lastError());
      return false;
    }
    // Inside the transaction already: a failed statement is not to be run again alone.
    ++connection_.transaction_depth_;
    const bool locked =
        connection_.Run(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                        {QStringLiteral("%1ms").arg(attempt_wait)}) &&
        connection_.Run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kWriteLockKey});
    --connection_.transaction_depth_;
    if (locked) return true;
    const auto errors = connection_.Errors();
    db.rollback();
    if (!WorthRetrying(errors)) {
      connection_.ClearErrors();
      for (const StoreError& error : errors) connection_.AddError(error);
      return false;
    }
  }
  connection_.ClearErrors();
  connection_.AddError(StoreError::Own(kBusy));
  return false;
}

bool Transaction::CommittedAfterAll(const QString& number) {
  const auto errors = connection_.Errors();
  // Asked on a new connection (the statement opens it anew, as after any loss).
  const QString status =
      connection_.Scalar(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"), {number})
          .toString();
  if (status == u"committed") {
    connection_.ClearErrors();
    return true;
  }
  connection_.ClearErrors();
  if (status.isEmpty()) {
    connection_.commit_in_doubt_ = true;
    connection_.AddError(StoreError::Own(
        QStringLiteral("The connection to the database server %1 was lost while this change was "
                       "being saved, and the server cannot be asked whether it was")
            .arg(connection_.server()->Url())));
    return false;
  }
  for (const StoreError& error : errors) connection_.AddError(error);
  return false;
}

Transaction::~Transaction() {
  if (begun_ && !ended_) End(false);
}

bool Transaction::Commit() { return begun_ && !ended_ && End(true); }

bool Transaction::End(bool commit) {
  ended_ = true;
  --connection_.transaction_depth_;
  // A failed statement's errors must outlive the rollback that follows it.
  const auto errors = connection_.Errors();
  bool ok = true;
  if (depth_ == 0) {
    QSqlDatabase db = connection_.Database();
    connection_.commit_in_doubt_ = false;
    // A server is asked for the transaction's number first: should the connection be lost
    // during the commit, the server can tell afterwards whether the commit was made.
    const QString number =
        commit && connection_.server()
            ? connection_
                  .Scalar(QStringLiteral("SELECT CAST(pg_current_xact_id_if_assigned() AS TEXT)"))
                  .toString()
            : QString();
    ok = commit ? db.commit() : db.rollback();
    if (!ok) {
      connection_.AddSqlError(db.lastError());
      if (commit && connection_.lost_ && !number.isEmpty()) return CommittedAfterAll(number);
      if (commit) db.rollback();
      return false;
    }
  } else {
    const QString savepoint = QStringLiteral("tolvane_%1").arg(depth_);
    if (!commit) ok = connection_.Run(QStringLiteral("ROLLBACK TO ") + savepoint);
    ok = connection_.Run(QStringLiteral("RELEASE ") + savepoint) && ok;
    if (!ok) return false;
  }
  if (!commit) {
    connection_.ClearErrors();
    for (const StoreError& error : errors) connection_.AddError(error);
  }
  return ok;
}

Statement::Statement(Connection& connection, const QString& sql)
    : connection_(connection), sql_(sql), query_(connection.Database()) {
  query_.setForwardOnly(true);
}

bool Statement::Run(const QVariantList& values, qint64* rows_affected) {
  connection_.ClearErrors();
  if (!connection_.StillServing()) return false;
  query_.finish();
  if (!prepared_) {
    if (!connection_.IsOpen() || !query_.prepare(sql_)) {
      connection_.AddSqlError(query_.lastError());
      return false;
    }
    prepared_ = true;
  }
  for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values[i]);
  if (!query_.exec()) {
    connection_.AddSqlError(query_.lastError());
    return false;
  }
  if (rows_affected != nullptr) *rows_affected = query_.numRowsAffected();
  return true;
}

bool Statement::Next() {
  if (query_.next()) return true;
  if (query_.lastError().isValid()) connection_.AddSqlError(query_.lastError());
  query_.finish();
  return false;
}

FirstText ReadFirstText(Connection& connection, const QString& sql, const QVariantList& values,
                        QStringView column) {
  Query query(connection, sql);
  for (const QVariant& value : values) query.Bind(value);
  if (!query.Exec()) return {};
  const bool found = query.Next();
  if (!connection.Errors().empty()) return {};
  return {true, found, found ? query.Text(column) : QString()};
}

}  // namespace tolvane::store
