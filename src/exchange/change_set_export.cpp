#include "exchange/change_set_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "exchange/archive_7z.h"
#include "exchange/export_date.h"
#include "store/helpers.h"
#include "store/schema.h"
#include "store/store_files.h"

namespace tolvane::exchange {
namespace {

// The working store is always a file of its own, never a data source.
constexpr char kWorkConnectionName[] = "Tolvane export work store";

// Replaces `target` by `source` in one step (the old file stays until the new one is in
// place). Empty text, or why it failed.
QString ReplaceFile(const QString& source, const QString& target) {
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(source).toStdString(),
                          QFile::encodeName(target).toStdString(), error);
  return error ? QString::fromStdString(error.message()) : QString();
}

// Copies `source` to `target`, replacing an older `target`. Empty text, or why it failed.
QString CopyFile(const QString& source, const QString& target) {
  std::error_code error;
  std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
                             QFile::encodeName(target).toStdString(),
                             std::filesystem::copy_options::overwrite_existing, error);
  return error ? QString::fromStdString(error.message()) : QString();
}

QString CannotReplace(const QString& file, const QString& why) {
  return QStringLiteral("%1 could not be replaced (%2)").arg(file, why);
}

// The schema's own spelling of a table, or nothing: no name reaches a statement unless the
// schema lists it.
const store::Table* SchemaTable(store::Connection& connection, const QString& name) {
  const store::Table* table = store::FindTable(name);
  if (!table) {
    connection.AddError(store::StoreError::Own(QStringLiteral("Unknown table %1").arg(name)));
  }
  return table;
}

bool HasColumns(store::Connection& connection, const store::Table& table,
                const QStringList& columns) {
  for (const QString& column : columns) {
    if (!table.Find(column)) {
      connection.AddError(store::StoreError::Own(
          QStringLiteral("Unknown column %1 of table %2").arg(column, table.name)));
      return false;
    }
  }
  return true;
}

}  // namespace

QString CompactExchangeDatabase(const QString& source_file, const QString& destination_file) {
  QString result;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("Tolvane compaction"));
    db.setDatabaseName(source_file);
    const auto add_error = [&result](const QSqlError& error) {
      result += error.nativeErrorCode() + u'|' +
                (error.databaseText().isEmpty() ? error.driverText() : error.databaseText()) +
                u'\t';
    };
    if (!db.open()) {
      add_error(db.lastError());
    } else {
      QSqlQuery vacuum(db);
      if (!vacuum.prepare(QStringLiteral("VACUUM INTO ?"))) {
        add_error(vacuum.lastError());
      } else {
        vacuum.addBindValue(destination_file);
        if (!vacuum.exec()) add_error(vacuum.lastError());
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("Tolvane compaction"));
  return result;
}

QString ClosingMessage(bool succeeded, qint32 cutoff, const QString& folder,
                       const QString& reason) {
  const QString date = StampDateText(cutoff);
  if (succeeded) {
    return QStringLiteral(
               "The database was successfully exported to ZEB_Import database (only changes "
               "from ") +
           date + u')';
  }
  return QStringLiteral(
             "The export to ZEB_Import database failed (only changes from %1)%2; the previous "
             "export files ZEB_Import.mdb and ZEB_Import.7z in %3 are unchanged")
      .arg(date, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason,
           QDir::toNativeSeparators(folder));
}

bool ExportResult::Did(ExportStage stage) const {
  return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

std::vector<ExportMessage> ExportResult::AllMessages() const {
  std::vector<ExportMessage> all = messages;
  all.push_back(closing);
  return all;
}

ChangeSetExport::ChangeSetExport(core::Session& session)
    : ChangeSetExport(session, session.folders().exchange) {}

ChangeSetExport::ChangeSetExport(core::Session& session, QString exchange_folder)
    : session_(session), folder_(std::move(exchange_folder)), rename_(ReplaceFile) {}

QString ChangeSetExport::FilePath(const char* name) const {
  return QDir::toNativeSeparators(QDir(folder_).filePath(QString::fromLatin1(name)));
}

QString ChangeSetExport::ExchangeFile() const { return FilePath(store::kExchangeFileName); }

QString ChangeSetExport::ArchiveFile() const { return FilePath(kArchiveFileName); }

ExportResult ChangeSetExport::Run(qint32 cutoff, bool pack) {
  result_ = {};
  QString closing;
  bool ok = PrepareFolder();
  if (ok) {
    Done(ExportStage::kFolderReady);
    {
      store::Connection work(QString::fromLatin1(kWorkConnectionName));
      ok = OpenWorkStore(work);
      if (ok) {
        Done(ExportStage::kWorkStoreOpened);
        // The working store is new and nobody else reads it: one transaction makes the
        // copy fast, and a failed export throws the whole file away anyway.
        store::Transaction transaction(work);
        ok = transaction.Begun();
        if (!ok) StoreErrors(work);
        const bool cleared = ClearExchangeDatabase(work);
        if (cleared) Done(ExportStage::kExchangeCleared);
        bool tables_ok = true;
        for (const ExportStep& step : ExportSteps()) {
          tables_ok = ExportTable(work, step, cutoff) && tables_ok;
        }
        if (tables_ok) Done(ExportStage::kTablesWritten);
        const bool lookups_ok = FillGUID(work);
        if (lookups_ok) Done(ExportStage::kLookupsWritten);
        if (ok && !transaction.Commit()) {
          StoreErrors(work);
          ok = false;
        }
        ok = ok && cleared && tables_ok && lookups_ok;
      }
      work.Close();
    }
    ok = ok && Compact();
    if (ok) Done(ExportStage::kCompacted);
    ok = ok && (!pack || Pack());
    if (ok && pack) Done(ExportStage::kPacked);
    ok = ok && ReplaceExportFiles(pack, cutoff, closing);
    if (ok) Done(ExportStage::kFilesReplaced);
    RemoveWorkFiles();
  }
  if (closing.isEmpty()) closing = ClosingMessage(ok, cutoff, folder_);
  result_.ok = ok;
  result_.closing = {ok ? store::Prompter::Kind::kInformation : store::Prompter::Kind::kError,
                     closing};
  return std::move(result_);
}

void ChangeSetExport::StoreErrors(const store::Connection& connection) {
  const QString text = connection.ErrorText();
  if (!text.isEmpty()) Error(text);
}

bool ChangeSetExport::PrepareFolder() {
  const QString shown = QDir::toNativeSeparators(folder_);
  if (!QDir().mkpath(folder_)) {
    Error(QStringLiteral("The exchange folder %1 cannot be created").arg(shown));
    return false;
  }
  const QFileInfo info(folder_);
  if (!info.isDir() || !info.isWritable()) {
    Error(QStringLiteral("The exchange folder %1 cannot be written to").arg(shown));
    return false;
  }
  // A file under the exchange name that is not a store is someone's data: it is named and
  // left alone, never replaced.
  const QString problem = store::CheckStoreFile(ExchangeFile());
  if (!problem.isEmpty()) {
    Error(problem);
    return false;
  }
  return true;
}

bool ChangeSetExport::OpenWorkStore(store::Connection& work) {
  RemoveWorkFiles();
  const QString file = FilePath(kWorkFileName);
  bool ok = !QFileInfo::exists(file);
  if (!ok) {
    work.AddError(
        store::StoreError::Own(QStringLiteral("%1 is in the way and cannot be removed").arg(file)));
  }
  ok = ok && store::OpenStore(work, file, store::StoreRole::kExchange);
  if (!ok) {
    StoreErrors(work);
    Error(QStringLiteral("The exchange folder %1 cannot be written to")
              .arg(QDir::toNativeSeparators(folder_)));
  }
  return ok;
}

bool ChangeSetExport::ClearExchangeDatabase(store::Connection& work) {
  for (const QString& name : ClearedTables()) {
    const store::Table* table = SchemaTable(work, name);
    if (!table || !work.Run(QStringLiteral("DELETE FROM ") + store::SqlName(table->name))) {
      StoreErrors(work);
      Error(QStringLiteral("Error when trying to delete all records in Import/Export database"));
      return false;
    }
  }
  return true;
}

bool ChangeSetExport::ExportTable(store::Connection& work, const ExportStep& step, qint32 cutoff) {
  store::Connection& main = session_.main();
  const auto fail = [&] {
    StoreErrors(main);
    StoreErrors(work);
    Error(step.failure_message);
    return false;
  };
  main.ClearErrors();
  work.ClearErrors();
  const store::Table* table = SchemaTable(main, step.table);
  QStringList names;
  for (const ExportColumn& column : step.columns) names << column.name;
  if (!table || !HasColumns(main, *table, names + QStringList{step.sort_key})) return fail();
  QStringList sql_names;
  for (const QString& name : names) sql_names << store::SqlName(table->Find(name)->name);

  const QString from = QStringLiteral("SELECT * FROM %1 WHERE ").arg(store::SqlName(table->name));
  QString sql = step.stamped ? from + QStringLiteral("AddedByDate >= ? OR ChangedByDate >= ?")
                             : from + store::SqlName(step.date_column) + QStringLiteral(" >= ?");
  sql += QStringLiteral(" ORDER BY ") + store::SqlName(step.sort_key);
  store::Query rows(main, sql);
  rows.Bind(cutoff);
  if (step.stamped) rows.Bind(cutoff);
  if (!rows.Exec()) return fail();

  QSqlQuery insert(work.Database());
  const QString placeholders = QStringLiteral("?,").repeated(names.size()).chopped(1);
  if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(store::SqlName(table->name), sql_names.join(u','), placeholders))) {
    work.AddSqlError(insert.lastError());
    return fail();
  }
  std::vector<int> positions;
  for (const QString& name : names) {
    positions.push_back(rows.ColumnIndex(name));
    if (positions.back() < 0) {
      main.AddError(store::StoreError::Own(
          QStringLiteral("The table %1 has no column %2").arg(table->name, name)));
      return fail();
    }
  }
  qint64 written = 0;
  while (rows.Next()) {
    for (std::size_t i = 0; i < step.columns.size(); ++i) {
      const QVariant value = rows.ValueAt(positions[i]);
      const QString text =
          value.isNull() ? QStringLiteral("") : store::TrimBlanks(value.toString());
      if (step.columns[i].mark == Mark::kQ) {
        insert.bindValue(static_cast<int>(i), text);
        continue;
      }
      // A missing number is written as 0: an empty value would make the row unreadable.
      bool numeric = text.isEmpty();
      const qint64 number = text.isEmpty() ? 0 : text.toLongLong(&numeric);
      if (!numeric) {
        main.AddError(store::StoreError::Own(
            QStringLiteral("The column %1 of table %2 holds %3, which is not a number")
                .arg(names[static_cast<qsizetype>(i)], table->name, text)));
        return fail();
      }
      insert.bindValue(static_cast<int>(i), number);
    }
    if (!insert.exec()) {
      work.AddSqlError(insert.lastError());
      return fail();
    }
    ++written;
  }
  if (!main.Errors().empty()) return fail();
  result_.rows[table->name] += written;
  return true;
}

bool ChangeSetExport::FillGUID(store::Connection& work) {
  store::Connection& main = session_.main();
  const auto fail = [&] {
    StoreErrors(main);
    StoreErrors(work);
    Error(QStringLiteral("Error in FillGUID routine"));
    return false;
  };
  main.ClearErrors();
  work.ClearErrors();
  qint64 written = 0;
  for (const LookupSearch& search : LookupSearches()) {
    const store::Table* child = SchemaTable(work, search.child);
    const store::Table* parent = SchemaTable(work, search.parent);
    if (!child || !parent || !HasColumns(work, *child, {search.reference}) ||
        parent->id_column.isEmpty() || parent->guid_column.isEmpty()) {
      return fail();
    }
    const QString reference = child->name + u'.' + search.reference;
    QString sql =
        QStringLiteral(
            "SELECT DISTINCT %1 FROM %2 WHERE NOT EXISTS(SELECT * FROM %3 "
            "WHERE %4 = %3.%5)")
            .arg(search.reference, child->name, parent->name, reference, parent->id_column);
    if (search.skip_known) {
      sql += QStringLiteral(
                 " AND NOT EXISTS(SELECT * FROM ID_GUID_lookup WHERE Table_ = ? AND %1 = "
                 "ID_GUID_lookup.ID)")
                 .arg(reference);
    }
    // The IDs are read to the end before any lookup row is written, so the writes cannot
    // disturb the reading.
    std::vector<qint64> ids;
    {
      store::Query missing(work, sql);
      if (search.skip_known) missing.Bind(parent->name);
      if (!missing.Exec()) return fail();
      while (missing.Next()) ids.push_back(missing.Number(search.reference));
      if (!work.Errors().empty()) return fail();
    }
    const QString find = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(parent->guid_column, parent->name, parent->id_column);
    for (const qint64 id : ids) {
      const store::FirstText guid = store::ReadFirstText(main, find, {id}, parent->guid_column);
      if (!guid.ok) return fail();
      if (!guid.found) continue;
      if (!work.Run(QStringLiteral("INSERT INTO ID_GUID_lookup (Table_,ID,GUID_) VALUES (?, ?, ?)"),
                    {parent->name, id, guid.value})) {
        return fail();
      }
      ++written;
    }
  }
  result_.rows[QStringLiteral("ID_GUID_lookup")] += written;
  return true;
}

bool ChangeSetExport::Compact() {
  const QString target = FilePath(kCompactedFileName);
  const QString result = CompactExchangeDatabase(FilePath(kWorkFileName), target);
  if (!result.isEmpty()) {
    Error(QStringLiteral("ZEB_Import database could not be compacted!") + QStringLiteral("\r\n") +
          result);
    return false;
  }
  if (!store::FileExists(target)) {
    Error(QStringLiteral("Some error occurred when compacting database"));
    return false;
  }
  return true;
}

bool ChangeSetExport::Pack() {
  const QString problem =
      PackExchangeDatabase(FilePath(kCompactedFileName), FilePath(kNewArchiveFileName));
  if (problem.isEmpty()) return true;
  Error(QStringLiteral("The file %1 could not be written: %2").arg(ArchiveFile(), problem));
  return false;
}

bool ChangeSetExport::ReplaceExportFiles(bool pack, qint32 cutoff, QString& closing) {
  // The exchange connection lets go of the old store while its file is replaced.
  session_.exchange().Close();
  const QString kept = FilePath(kKeptArchiveFileName);
  const bool had_archive = QFileInfo(ArchiveFile()).isFile();
  QString problem;
  bool archive_replaced = false;
  if (pack) {
    if (had_archive) {
      if (const QString why = CopyFile(ArchiveFile(), kept); !why.isEmpty()) {
        problem = QStringLiteral("a copy of %1 could not be kept (%2)").arg(ArchiveFile(), why);
      }
    }
    if (problem.isEmpty()) {
      const QString why = rename_(FilePath(kNewArchiveFileName), ArchiveFile());
      archive_replaced = why.isEmpty();
      if (!archive_replaced) problem = CannotReplace(ArchiveFile(), why);
    }
  }
  if (problem.isEmpty()) {
    const QString why = rename_(FilePath(kCompactedFileName), ExchangeFile());
    if (!why.isEmpty()) problem = CannotReplace(ExchangeFile(), why);
  }
  const QString put_back =
      problem.isEmpty() || !archive_replaced ? QString() : PutBackArchive(had_archive);
  // The copy outlives the export only when the previous archive is nowhere else.
  if (put_back.isEmpty()) QFile::remove(kept);
  // The new archive stays where it went unless it was set back.
  if (archive_replaced && (problem.isEmpty() || !put_back.isEmpty())) {
    result_.archive_file = ArchiveFile();
  }
  if (problem.isEmpty()) result_.exchange_file = ExchangeFile();
  ReopenExchangeStore();
  if (problem.isEmpty()) return true;
  if (put_back.isEmpty()) {
    closing = ClosingMessage(false, cutoff, folder_, problem);
    return false;
  }
  closing = QStringLiteral(
                "The export to ZEB_Import database failed (only changes from %1): %2, and "
                "ZEB_Import.7z could not be set back as it was (%3). In %4, ZEB_Import.7z now "
                "holds the new export while ZEB_Import.mdb is the previous one%5; export again "
                "before sending the archive")
                .arg(StampDateText(cutoff), problem, put_back, QDir::toNativeSeparators(folder_),
                     had_archive ? QStringLiteral("; the previous archive is kept as %1")
                                       .arg(QString::fromLatin1(kKeptArchiveFileName))
                                 : QString());
  return false;
}

QString ChangeSetExport::PutBackArchive(bool had_archive) {
  if (had_archive) return rename_(FilePath(kKeptArchiveFileName), ArchiveFile());
  std::error_code error;
  std::filesystem::remove(QFile::encodeName(ArchiveFile()).toStdString(), error);
  return error ? QString::fromStdString(error.message()) : QString();
}

void ChangeSetExport::ReopenExchangeStore() {
  store::Connection& exchange = session_.exchange();
  QStringList notes;
  if (!store::OpenStore(exchange, session_.folders().ExchangeDatabaseFile(),
                        store::StoreRole::kExchange, nullptr, &notes)) {
    Error(store::OpenErrorText(exchange));
  }
  for (const QString& note : notes) Note(store::Prompter::Kind::kInformation, note);
}

void ChangeSetExport::RemoveWorkFiles() {
  for (const char* name : {kWorkFileName, kCompactedFileName, kNewArchiveFileName}) {
    const QString file = FilePath(name);
    if (QFileInfo(file).isFile()) QFile::remove(file);
  }
  QFile::remove(FilePath(kWorkFileName) + QStringLiteral("-journal"));
}

}  // namespace tolvane::exchange
