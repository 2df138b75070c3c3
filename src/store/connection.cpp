#include "store/connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <atomic>

#include "store/data_sources.h"

namespace tolvane::store {
namespace {

std::atomic_int connection_count{0};

}  // namespace

Connection::Connection(QString data_source)
    : data_source_(std::move(data_source)),
      qt_name_(QStringLiteral("%1#%2").arg(data_source_).arg(++connection_count)) {}

Connection::~Connection() {
  Close();
  QSqlDatabase::removeDatabase(qt_name_);
}

void Connection::Locate(const QString& embedded_file) {
  const auto source = FindDataSource(data_source_);
  location_ = source ? QStringLiteral("data source %1").arg(source->name) : embedded_file;
}

bool Connection::Open(const QString& embedded_file, bool read_only) {
  Close();
  QSqlDatabase::removeDatabase(qt_name_);
  errors_.clear();
  read_only_ = false;
  QSqlDatabase db;
  if (const auto source = FindDataSource(data_source_)) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), qt_name_);
    // A bare name, not "DSN=name": unixODBC's wide-character connect fails to find a data
    // source named in a connection string.
    db.setDatabaseName(source->name);
    location_ = QStringLiteral("data source %1").arg(source->name);
  } else {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qt_name_);
    db.setDatabaseName(embedded_file);
    if (read_only) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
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
    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 10000"));
  }
  return true;
}

void Connection::Close() {
  if (!QSqlDatabase::contains(qt_name_)) return;
  QSqlDatabase db = QSqlDatabase::database(qt_name_, false);
  if (db.isOpen()) db.close();
  transaction_depth_ = 0;
}

bool Connection::IsOpen() const {
  return QSqlDatabase::contains(qt_name_) && QSqlDatabase::database(qt_name_, false).isOpen();
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(qt_name_, false); }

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
  if (entry.description.isEmpty()) entry.description = QStringLiteral("Unknown store error");
  errors_.push_back(std::move(entry));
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
  if (!connection_.IsOpen()) {
    const QString& where =
        connection_.location().isEmpty() ? connection_.data_source() : connection_.location();
    connection_.AddError(StoreError::Own(QStringLiteral("The database %1 is not open").arg(where)));
    return false;
  }
  if (!query_.prepare(sql_)) {
    connection_.AddSqlError(query_.lastError());
    return false;
  }
  for (const QVariant& value : values_) query_.addBindValue(value);
  if (!query_.exec()) {
    connection_.AddSqlError(query_.lastError());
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
  if (depth_ == 0 && lock == Lock::kWrite && connection_.Database().driverName() == u"QSQLITE") {
    // A deferred transaction that turns writer after reading cannot wait for the lock (the
    // store would deadlock), so it fails at once; taking the lock first makes it wait.
    begun_ = connection_.Run(QStringLiteral("BEGIN IMMEDIATE"));
  } else if (depth_ == 0) {
    begun_ = connection_.Database().transaction();
    if (!begun_) connection_.AddSqlError(connection_.Database().lastError());
  } else {
    begun_ = connection_.Run(QStringLiteral("SAVEPOINT tolvane_%1").arg(depth_));
  }
  if (begun_) ++connection_.transaction_depth_;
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
    ok = commit ? db.commit() : db.rollback();
    if (!ok) {
      connection_.AddSqlError(db.lastError());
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
