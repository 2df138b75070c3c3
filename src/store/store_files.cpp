#include "store/store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/countries.h"
#include "store/data_sources.h"
#include "store/schema.h"

namespace tolvane::store {
namespace {

bool CreateSchema(Connection& connection, StoreRole role) {
  Transaction transaction(connection);
  if (!transaction.Begun()) return false;
  for (const Table& table : Tables()) {
    if (table.exchange_only && role == StoreRole::kMain) continue;
    for (const QString& statement : CreateStatements(table, connection.dialect())) {
      if (!connection.Run(statement)) return false;
    }
  }
  if (role == StoreRole::kMain && !SeedCountries(connection)) return false;
  return transaction.Commit();
}

}  // namespace

QString CheckStoreFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || (info.isFile() && info.size() == 0)) return {};
  if (!info.isFile()) return QStringLiteral("%1 is not a file").arg(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
  }
  const QByteArray head = file.read(100);
  if (head.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return {};
  if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB") {
    return QStringLiteral(
               "%1 is a Microsoft Access file; this program keeps its data in SQLite files. "
               "Convert it first, or move it away so that a new database is created")
        .arg(path);
  }
  return QStringLiteral("%1 is not a database file (it holds other data); it was left as it is")
      .arg(path);
}

bool OpenStore(Connection& connection, const QString& embedded_file, StoreRole role,
               bool* created) {
  if (created) *created = false;
  connection.ClearErrors();
  if (!FindDataSource(connection.data_source())) {
    if (const QString problem = CheckStoreFile(embedded_file); !problem.isEmpty()) {
      connection.AddError(StoreError::Own(problem));
      return false;
    }
    const QString folder = QFileInfo(embedded_file).absolutePath();
    if (!QDir().mkpath(folder)) {
      connection.AddError(
          StoreError::Own(QStringLiteral("The folder %1 cannot be created").arg(folder)));
      return false;
    }
  }
  if (!connection.Open(embedded_file)) return false;
  const auto tables = connection.TableNames();
  if (!tables) {
    const auto errors = connection.Errors();
    connection.Close();
    connection.AddError(StoreError::Own(
        QStringLiteral("%1 cannot be read as a database").arg(connection.location())));
    for (const StoreError& error : errors) connection.AddError(error);
    return false;
  }
  if (tables->isEmpty()) {
    if (!CreateSchema(connection, role)) {
      const auto errors = connection.Errors();
      connection.Close();
      connection.AddError(StoreError::Own(
          QStringLiteral("The tables of %1 could not be created").arg(connection.location())));
      for (const StoreError& error : errors) connection.AddError(error);
      return false;
    }
    if (created) *created = true;
    return true;
  }
  QStringList missing;
  for (const Table& table : Tables()) {
    if (table.exchange_only && role == StoreRole::kMain) continue;
    if (!tables->contains(table.name, Qt::CaseInsensitive)) missing << table.name;
  }
  if (!missing.isEmpty()) {
    connection.Close();
    connection.AddError(StoreError::Own(
        QStringLiteral("%1 is not a Tolvane database: it lacks the tables %2; it was left as it is")
            .arg(connection.location(), missing.join(QStringLiteral(", ")))));
    return false;
  }
  return true;
}

QString OpenErrorText(const Connection& connection) {
  QString text;
  for (const StoreError& error : connection.Errors()) {
    text += error.description + u'\n' + error.source + u'\n' + error.state + u'\n' +
            QString::number(error.native) + u'\n';
  }
  return text;
}

bool OpenConnections(Connections& connections, const StoreFiles& files, Prompter& prompter,
                     QStringList* created) {
  const std::pair<Connection*, std::pair<QString, StoreRole>> stores[] = {
      {&connections.main, {files.main, StoreRole::kMain}},
      {&connections.exchange, {files.exchange, StoreRole::kExchange}}};
  for (const auto& [connection, where] : stores) {
    bool made = false;
    if (!OpenStore(*connection, where.first, where.second, &made)) {
      prompter.Message(OpenErrorText(*connection));
      return false;
    }
    if (made && created) *created << connection->location();
  }
  return true;
}

void CloseConnections(Connections& connections) {
  connections.main.Close();
  connections.exchange.Close();
}

}  // namespace tolvane::store
