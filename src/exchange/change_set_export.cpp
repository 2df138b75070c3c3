/*
 * Builds a change-set export from the session's main store into a fresh working SQLite file in the
 * exchange folder, then compacts it, can pack it into a 7z archive, and swaps the results in for
 * the previous export files. Run drives the stages in order: folder check, working store,
 * clearing, one copy per export step, lookup rows, compaction, packing and replacement. Each stage
 * that succeeds is recorded through Done, every problem is recorded through Error, and Going lets
 * the progress function cancel between steps. Rows travel either by SQL through the attached site
 * store file or row by row from the main connection; site_attached_, set once per Run by
 * AttachSiteStore, chooses the path for both tables and lookups. Replacement moves the archive
 * first and keeps a copy of the previous one, so the archive can be put back when the database
 * rename fails.
 */
#include "exchange/change_set_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "exchange/archive_7z.h"
#include "exchange/exchange_settings.h"
#include "exchange/export_date.h"
#include "store/helpers.h"
#include "store/row_batch.h"
#include "store/schema.h"
#include "store/store_files.h"

namespace tolvane::exchange {
namespace {

// Progress label shared by every table step, the lookup step and the compaction step.
const QString kWriting = QStringLiteral("Writing ZEB_Import.mdb");

// The working store is always a file of its own, never a data source.
constexpr char kWorkConnectionName[] = "Tolvane export work store";

// Replaces `target` by `source` in one step (the old file stays until the new one is in
// place). Empty text, or why it failed.
QString ReplaceFile(const QString& source, const QString& target) {
  // The error_code overload reports failure instead of throwing, and rename replaces an existing
  // target.
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(source).toStdString(),
                          QFile::encodeName(target).toStdString(), error);
  // An empty QString means success, so callers test the returned text with isEmpty.
  return error ? QString::fromStdString(error.message()) : QString();
}

// Copies `source` to `target`, replacing an older `target`. Empty text, or why it failed.
QString CopyFile(const QString& source, const QString& target) {
  std::error_code error;
  // With overwrite_existing, an existing target is replaced rather than treated as an error.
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
  // The error is added to the connection passed in, so a later StoreErrors on that same connection
  // reports it.
  const store::Table* table = store::FindTable(name);
  if (!table) {
    connection.AddError(store::StoreError::Own(QStringLiteral("Unknown table %1").arg(name)));
  }
  return table;
}

bool HasColumns(store::Connection& connection, const store::Table& table,
                const QStringList& columns) {
  // Stops at the first unknown column, so only that one is reported.
  for (const QString& column : columns) {
    if (!table.Find(column)) {
      connection.AddError(store::StoreError::Own(
          QStringLiteral("Unknown column %1 of table %2").arg(column, table.name)));
      return false;
    }
  }
  return true;
}

bool HoldsNoFreePage(const QSqlDatabase& db) {
  // Counts the unused pages in the store file. A failed query yields no row, which counts as "has
  // free pages" and sends the caller to VACUUM.
  QSqlQuery free(QStringLiteral("PRAGMA freelist_count"), db);
  return free.next() && free.value(0).toLongLong() == 0;
}

}  // namespace

QString CompactExchangeDatabase(const QString& source_file, const QString& destination_file) {
  QString result;
  {
    // The handle lives only in this inner block, so none is left when removeDatabase runs below.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("Tolvane compaction"));
    db.setDatabaseName(source_file);
    // Each engine error is appended as code, bar, text and tab, for example "1|no such table\t".
    // The database text is used when present, otherwise the driver text.
    const auto add_error = [&result](const QSqlError& error) {
      result += error.nativeErrorCode() + u'|' +
                (error.databaseText().isEmpty() ? error.driverText() : error.databaseText()) +
                u'\t';
    };
    // There are three outcomes: the open fails; the store has no free pages and the destination is
    // free, so the file is moved; or VACUUM writes a compacted copy.
    if (!db.open()) {
      add_error(db.lastError());
    } else if (HoldsNoFreePage(db) && !QFileInfo::exists(destination_file)) {
      // A store written in one go and never deleted from is compact as it is, and taking its
      // place spares copying it whole.
      db.close();
      // The connection was closed just above so the file is not held open while it is moved.
      std::error_code error;
      std::filesystem::rename(QFile::encodeName(source_file).toStdString(),
                              QFile::encodeName(destination_file).toStdString(), error);
      // A file system error has no engine code, so the entry starts with the bar, for example
      // "|access denied\t".
      if (error) result += QStringLiteral("|") + QString::fromStdString(error.message()) + u'\t';
    } else {
      QSqlQuery vacuum(db);
      // VACUUM INTO writes a compacted copy to the bound path. SQLite refuses a destination that
      // already exists and is not empty.
      if (!vacuum.prepare(QStringLiteral("VACUUM INTO ?"))) {
        add_error(vacuum.lastError());
      } else {
        vacuum.addBindValue(destination_file);
        if (!vacuum.exec()) add_error(vacuum.lastError());
      }
      db.close();
    }
  }
  // Safe only after the block, once the QSqlDatabase above is destroyed.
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
  // The reason part is added only when a reason is given. With reason "disk full" the text reads
  // "...failed (only changes from D): disk full; the previous...".
  return QStringLiteral(
             "The export to ZEB_Import database failed (only changes from %1)%2; the previous "
             "export files ZEB_Import.mdb and ZEB_Import.7z in %3 are unchanged")
      .arg(date, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason,
           QDir::toNativeSeparators(folder));
}

bool ExportResult::Did(ExportStage stage) const {
  return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

// Returns a copy with the closing message last; the stored messages are left as they are.
std::vector<ExportMessage> ExportResult::AllMessages() const {
  std::vector<ExportMessage> all = messages;
  all.push_back(closing);
  return all;
}

ChangeSetExport::ChangeSetExport(core::Session& session)
    : ChangeSetExport(session, session.folders().exchange) {}

// By default, renames go through ReplaceFile; set_rename can swap in another function.
ChangeSetExport::ChangeSetExport(core::Session& session, QString exchange_folder)
    : session_(session), folder_(std::move(exchange_folder)), rename_(ReplaceFile) {}

// Joins the folder and the name, then uses native separators, giving "C:\x\ZEB_Import.7z" for
// folder "C:/x" on Windows.
QString ChangeSetExport::FilePath(const char* name) const {
  return QDir::toNativeSeparators(QDir(folder_).filePath(QString::fromLatin1(name)));
}

QString ChangeSetExport::ExchangeFile() const { return FilePath(store::kExchangeFileName); }

QString ChangeSetExport::ArchiveFile() const { return FilePath(kArchiveFileName); }

ExportResult ChangeSetExport::Run(qint32 cutoff, bool pack) {
  // Clears everything a previous Run left, so stages, rows and messages describe this run only.
  result_ = {};
  QString closing;
  // If the folder check fails, nothing else runs and no work file is touched or removed.
  bool ok = PrepareFolder();
  if (ok) {
    Done(ExportStage::kFolderReady);
    {
      // The working connection lives only in this block, so it is closed and gone before
      // compaction reads its file.
      store::Connection work(QString::fromLatin1(kWorkConnectionName));
      ok = OpenWorkStore(work);
      if (ok) {
        Done(ExportStage::kWorkStoreOpened);
        // The result is not needed here; the attempt only sets site_attached_, which chooses the
        // copy path.
        AttachSiteStore(work);
        // The working store is new and nobody else reads it: one transaction makes the
        // copy fast, and a failed export throws the whole file away anyway. It also reads
        // the attached site store as it stood when the copy began.
        store::Transaction transaction(work);
        // A failed begin makes the export fail, but the steps below still run and record their own
        // messages.
        ok = transaction.Begun();
        if (!ok) StoreErrors(work);
        const bool cleared = ClearExchangeDatabase(work);
        if (cleared) Done(ExportStage::kExchangeCleared);
        bool tables_ok = true;
        // The total counts each export step plus the lookups plus compaction. With 10 steps the
        // total is 12: tables report 0 to 9, lookups 10, and compaction 11.
        const qint64 steps = static_cast<qint64>(ExportSteps().size()) + 2;
        qint64 step_number = 0;
        for (const ExportStep& step : ExportSteps()) {
          // Going is asked first, so after a cancel no further table is exported. Putting
          // tables_ok last keeps one failed table from skipping the later ones, which still report
          // their errors.
          tables_ok =
              Going(kWriting, step_number++, steps) && ExportTable(work, step, cutoff) && tables_ok;
        }
        if (tables_ok) Done(ExportStage::kTablesWritten);
        // Lookups run even when a table failed, so their errors are reported too; a cancel skips
        // them.
        const bool lookups_ok = Going(kWriting, step_number++, steps) && FillGUID(work);
        if (lookups_ok) Done(ExportStage::kLookupsWritten);
        // The commit is tried only when the transaction began, even after failed steps, because a
        // failed export discards the file anyway.
        if (ok && !transaction.Commit()) {
          StoreErrors(work);
          ok = false;
        }
        ok = ok && cleared && tables_ok && lookups_ok;
      }
      work.Close();
    }
    // Compaction takes the last progress slot, steps+1 of steps+2. A cancel here leaves the work
    // files to be removed.
    ok = ok &&
         Going(kWriting, static_cast<qint64>(ExportSteps().size()) + 1,
               static_cast<qint64>(ExportSteps().size()) + 2) &&
         Compact();
    if (ok) Done(ExportStage::kCompacted);
    // Without pack this passes unchanged, and kPacked is never recorded.
    ok = ok && (!pack || Pack());
    if (ok && pack) Done(ExportStage::kPacked);
    // On failure this may fill `closing` with a message naming the file that could not be
    // replaced.
    ok = ok && ReplaceExportFiles(pack, cutoff, closing);
    if (ok) Done(ExportStage::kFilesReplaced);
    // Removes whatever work files are still present, whether or not the export succeeded. After a
    // successful replacement, the compacted file and the new archive have already been moved away.
    RemoveWorkFiles();
  }
  // A cancel overrides any other closing text and is shown as information, not as an error.
  if (result_.cancelled) {
    closing = QStringLiteral(
                  "The export was cancelled (only changes from %1); the previous export files "
                  "ZEB_Import.mdb and ZEB_Import.7z in %2 are unchanged")
                  .arg(StampDateText(cutoff), QDir::toNativeSeparators(folder_));
  } else if (closing.isEmpty()) {
    closing = ClosingMessage(ok, cutoff, folder_);
  }
  result_.ok = ok;
  result_.closing = {
      ok || result_.cancelled ? store::Prompter::Kind::kInformation : store::Prompter::Kind::kError,
      closing};
  // Hands the result out by move; the next Run resets result_ before using it.
  return std::move(result_);
}

bool ChangeSetExport::Going(const QString& step, qint64 done, qint64 total) {
  // Once cancelled, the progress function is not asked again. Without a progress function, the
  // export is never cancelled.
  if (!result_.cancelled && progress_) result_.cancelled = !progress_(step, done, total);
  return !result_.cancelled;
}

void ChangeSetExport::StoreErrors(const store::Connection& connection) {
  const QString text = connection.ErrorText();
  // An empty error text adds no message.
  if (!text.isEmpty()) Error(text);
}

bool ChangeSetExport::PrepareFolder() {
  const QString shown = QDir::toNativeSeparators(folder_);
  // mkpath also succeeds when the folder already exists.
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
  // Leftovers of an earlier run are removed first; if the work file still exists afterwards, it
  // could not be removed.
  RemoveWorkFiles();
  const QString file = FilePath(kWorkFileName);
  bool ok = !QFileInfo::exists(file);
  if (!ok) {
    work.AddError(
        store::StoreError::Own(QStringLiteral("%1 is in the way and cannot be removed").arg(file)));
  }
  // The store is opened only when the path is clear, so an existing file is never reused.
  ok = ok && store::OpenStore(work, file, store::StoreRole::kExchange);
  if (!ok) {
    StoreErrors(work);
    Error(QStringLiteral("The exchange folder %1 cannot be written to")
              .arg(QDir::toNativeSeparators(folder_)));
  }
  return ok;
}

bool ChangeSetExport::ClearExchangeDatabase(store::Connection& work) {
  // Each name is matched against the schema before it enters the DELETE, and the first failure
  // stops the clearing.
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

bool ChangeSetExport::AttachSiteStore(store::Connection& work) {
  const QString file = session_.main().EmbeddedFile();
  // The path is bound as a parameter. The alias "site" is what CopyTable and FillLookups read
  // from.
  site_attached_ = !file.isEmpty() && work.Run(QStringLiteral("ATTACH ? AS site"), {file});
  // Not attached, the rows travel one by one: slower, and just as right.
  work.ClearErrors();
  return site_attached_;
}

bool ChangeSetExport::ExportTable(store::Connection& work, const ExportStep& step, qint32 cutoff) {
  store::Connection& main = session_.main();
  // Both connections start clean, so the StoreErrors calls below report only this step's errors.
  main.ClearErrors();
  work.ClearErrors();
  const store::Table* table = SchemaTable(main, step.table);
  QStringList names;
  for (const ExportColumn& column : step.columns) names << column.name;
  // The sort key is checked too, since it goes into the ORDER BY.
  if (!table || !HasColumns(main, *table, names + QStringList{step.sort_key})) {
    StoreErrors(main);
    Error(step.failure_message);
    return false;
  }
  // Stamped tables take rows added or changed on or after the cut-off, with two placeholders; the
  // others compare one date column, with one placeholder.
  const QString filter = step.stamped ? QStringLiteral("AddedByDate >= ? OR ChangedByDate >= ?")
                                      : store::SqlName(step.date_column) + QStringLiteral(" >= ?");
  const bool ok = site_attached_ ? CopyTable(work, step, *table, filter, cutoff)
                                 : StreamTable(work, step, *table, filter, cutoff);
  if (!ok) {
    StoreErrors(main);
    StoreErrors(work);
    Error(step.failure_message);
  }
  return ok;
}

namespace {

// The number a value travels as: a missing one is 0, since an empty value would make the row
// unreadable. False when the value is not a number.
bool TravellingNumber(const QVariant& value, qint64& number) {
  // "  42 " gives 42 and true. Null or blanks give 0 and true. "4a" gives false, since toLongLong
  // fails.
  const QString text = value.isNull() ? QString() : store::TrimBlanks(value.toString());
  // An empty text counts as numeric because toLongLong is not called for it.
  bool numeric = text.isEmpty();
  number = text.isEmpty() ? 0 : text.toLongLong(&numeric);
  return numeric;
}

QString NotANumber(const QString& column, const QString& table, const QVariant& value) {
  return QStringLiteral("The column %1 of table %2 holds %3, which is not a number")
      .arg(column, table, store::TrimBlanks(value.toString()));
}

// The value a column travels with, read by SQL from the attached site store: what
// TravellingNumber makes of a number once the odd ones were checked, and texts without their
// outer blanks, never null.
QString TravellingValue(const QString& column, Mark mark) {
  // Only spaces are trimmed, since the second argument of trim names the characters to remove.
  const QString trimmed = QStringLiteral("trim(%1, ' ')").arg(column);
  if (mark == Mark::kQ) return QStringLiteral("COALESCE(%1, '')").arg(trimmed);
  // Integers pass through unchanged, null or blank gives 0, and anything else is cast, so ' 7 '
  // becomes 7.
  return QStringLiteral(
             "CASE WHEN typeof(%1) = 'integer' THEN %1 WHEN COALESCE(%2, '') = '' THEN 0 "
             "ELSE CAST(%2 AS INTEGER) END")
      .arg(column, trimmed);
}

}  // namespace

bool ChangeSetExport::CopyTable(store::Connection& work, const ExportStep& step,
                                const store::Table& table, const QString& filter, qint32 cutoff) {
  const QString source = QStringLiteral("site.") + store::SqlName(table.name);
  // The bound dates match the filter's placeholders: one date, or two for stamped tables.
  QVariantList dates{cutoff};
  if (step.stamped) dates << cutoff;
  // Numbers stored as something else than an integer are few: each is checked as a row read
  // one by one would be, so that a text that is no number stops the export the same way.
  QStringList odd;
  QStringList numbers;
  QStringList number_names;
  for (const ExportColumn& column : step.columns) {
    if (column.mark != Mark::kN) continue;
    number_names << column.name;
    // Find cannot fail here, because ExportTable already checked these columns against the same
    // schema table.
    numbers << store::SqlName(table.Find(column.name)->name);
    odd << QStringLiteral("typeof(%1) NOT IN ('integer', 'null')").arg(numbers.back());
  }
  if (!numbers.isEmpty()) {
    // Reads only the filtered rows in which some number column is neither integer nor null, and
    // checks every number value of those rows.
    store::Statement check(
        work, QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND (%4)")
                  .arg(numbers.join(u','), source, filter, odd.join(QStringLiteral(" OR "))));
    if (!check.Run(dates)) return false;
    while (check.Next()) {
      for (int i = 0; i < numbers.size(); ++i) {
        qint64 number = 0;
        // The first value that is not a number ends the step, and the message names its column and
        // value.
        if (!TravellingNumber(check.ValueAt(i), number)) {
          work.AddError(
              store::StoreError::Own(NotANumber(number_names[i], table.name, check.ValueAt(i))));
          return false;
        }
      }
    }
  }
  QStringList columns;
  QStringList values;
  for (const ExportColumn& column : step.columns) {
    columns << store::SqlName(table.Find(column.name)->name);
    values << TravellingValue(columns.back(), column.mark);
  }
  qint64 written = 0;
  // One INSERT ... SELECT copies the whole step in sort-key order, and `written` receives the
  // number of inserted rows.
  if (!work.Run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 ORDER BY %6")
                    .arg(store::SqlName(table.name), columns.join(u','), values.join(u','), source,
                         filter, store::SqlName(step.sort_key)),
                dates, &written)) {
    return false;
  }
  // Adding 0 still creates the table's entry, so a step with no rows is listed too.
  result_.rows[table.name] += written;
  return true;
}

bool ChangeSetExport::StreamTable(store::Connection& work, const ExportStep& step,
                                  const store::Table& table, const QString& filter, qint32 cutoff) {
  store::Connection& main = session_.main();
  // Selects every column, because the export columns are located by name below.
  store::Query rows(main,
                    QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                        .arg(store::SqlName(table.name), filter, store::SqlName(step.sort_key)));
  // Binds follow the placeholder order of the filter: one date, or two for stamped tables.
  rows.Bind(cutoff);
  if (step.stamped) rows.Bind(cutoff);
  if (!rows.Exec()) return false;

  QStringList names;
  std::vector<int> positions;
  for (const ExportColumn& column : step.columns) {
    names << table.Find(column.name)->name;
    // A negative index means the result has no column under that name.
    positions.push_back(rows.ColumnIndex(column.name));
    if (positions.back() < 0) {
      main.AddError(store::StoreError::Own(
          QStringLiteral("The table %1 has no column %2").arg(table.name, column.name)));
      return false;
    }
  }
  store::RowBatch insert = store::RowBatch::Insert(work, table.name, names);
  qint64 written = 0;
  QVariantList row;
  while (rows.Next()) {
    row.clear();
    for (std::size_t i = 0; i < step.columns.size(); ++i) {
      const QVariant value = rows.ValueAt(positions[i]);
      if (step.columns[i].mark == Mark::kQ) {
        // Text columns are trimmed, and null becomes an empty string.
        row << (value.isNull() ? QStringLiteral("") : store::TrimBlanks(value.toString()));
        continue;
      }
      qint64 number = 0;
      if (!TravellingNumber(value, number)) {
        main.AddError(store::StoreError::Own(NotANumber(step.columns[i].name, table.name, value)));
        return false;
      }
      row << number;
    }
    // The first row the batch refuses ends the step.
    if (!insert.Add(row)) return false;
    ++written;
  }
  // The flush writes what the batch still holds. Errors recorded on main while reading also fail
  // the step, even when every row was added.
  if (!insert.Flush() || !main.Errors().empty()) return false;
  result_.rows[table.name] += written;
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
  // The searches ask, row by row, whether an earlier one wrote the parent already: a table of
  // its own beside the store answers that, so the exchange store holds only what a peer's
  // would and needs no compaction afterwards.
  if (!work.Run(QStringLiteral("CREATE TEMP TABLE lookup_known (Table_ TEXT NOT NULL, ID INTEGER "
                               "NOT NULL, PRIMARY KEY (Table_, ID)) WITHOUT ROWID"))) {
    return fail();
  }
  qint64 written = 0;
  for (const LookupSearch& search : LookupSearches()) {
    const store::Table* child = SchemaTable(work, search.child);
    const store::Table* parent = SchemaTable(work, search.parent);
    // The reference column must exist on the child, and the parent needs both an ID and a GUID
    // column, since both are read.
    if (!child || !parent || !HasColumns(work, *child, {search.reference}) ||
        parent->id_column.isEmpty() || parent->guid_column.isEmpty()) {
      return fail();
    }
    const QString reference = child->name + u'.' + search.reference;
    // Selects each distinct reference value of the child that matches no parent row in the working
    // store. For example, a child referencing 5 where no parent row has ID 5 selects 5.
    QString sql =
        QStringLiteral(
            "SELECT DISTINCT %1 FROM %2 WHERE NOT EXISTS(SELECT * FROM %3 "
            "WHERE %4 = %3.%5)")
            .arg(search.reference, child->name, parent->name, reference, parent->id_column);
    // The placeholder receives the parent's table name, bound in FillLookups.
    if (search.skip_known) {
      sql += QStringLiteral(
                 " AND NOT EXISTS(SELECT * FROM temp.lookup_known WHERE Table_ = ? AND %1 = "
                 "lookup_known.ID)")
                 .arg(reference);
    }
    // The largest rowid before this search. Rows above it are the ones the search adds, and they
    // are copied into lookup_known. For example, with last 120, new rows 121 to 123 are recorded.
    // An invalid value means the query failed.
    const QVariant last =
        work.Scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM ID_GUID_lookup"));
    if (!last.isValid() || !FillLookups(work, search, *parent, sql, written) ||
        !work.Run(QStringLiteral("INSERT OR IGNORE INTO temp.lookup_known SELECT Table_, ID FROM "
                                 "ID_GUID_lookup WHERE rowid > ?"),
                  {last})) {
      return fail();
    }
  }
  // The temporary table is needed only during this step.
  if (!work.Run(QStringLiteral("DROP TABLE temp.lookup_known"))) return fail();
  result_.rows[QStringLiteral("ID_GUID_lookup")] += written;
  return true;
}

bool ChangeSetExport::FillLookups(store::Connection& work, const LookupSearch& search,
                                  const store::Table& parent, const QString& missing_sql,
                                  qint64& written) {
  QVariantList values;
  // Binds the skip_known placeholder of missing_sql.
  if (search.skip_known) values << parent.name;
  if (site_attached_) {
    qint64 added = 0;
    // One statement writes every missing parent from the attached store. The first parameter fills
    // Table_, and the skip_known one follows. GUIDs are trimmed, and null becomes ''.
    const bool ok =
        work.Run(QStringLiteral("INSERT INTO ID_GUID_lookup (Table_,ID,GUID_) SELECT ?, %1, "
                                "COALESCE(trim(%2), '') FROM site.%3 WHERE %1 IN (%4) ORDER BY %1")
                     .arg(parent.id_column, parent.guid_column, parent.name, missing_sql),
                 QVariantList{parent.name} + values, &added);
    written += added;
    return ok;
  }
  // The IDs are read to the end before any lookup row is written, so the writes cannot
  // disturb the reading.
  std::vector<qint64> ids;
  {
    store::Statement missing(work, missing_sql);
    if (!missing.Run(values)) return false;
    while (missing.Next()) ids.push_back(missing.ValueAt(0).toLongLong());
    // Errors recorded while reading also fail the step, even though the loop simply ended.
    if (!work.Errors().empty()) return false;
  }
  store::Connection& main = session_.main();
  // Prepared once and run for each missing ID against the main store.
  store::Statement find(main, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(parent.guid_column, parent.name, parent.id_column));
  store::Statement insert(
      work, QStringLiteral("INSERT INTO ID_GUID_lookup (Table_,ID,GUID_) VALUES (?, ?, ?)"));
  for (const qint64 id : ids) {
    if (!find.Run({id})) return false;
    // An ID with no parent row is skipped, unless the lookup itself failed.
    if (!find.Next()) {
      if (!main.Errors().empty()) return false;
      continue;
    }
    const QString guid = find.ValueAt(0).toString().trimmed();
    if (!insert.Run({parent.name, id, guid})) return false;
    ++written;
  }
  return true;
}

bool ChangeSetExport::Compact() {
  const QString target = FilePath(kCompactedFileName);
  // An empty result is required; any text holds the engine errors, which are shown below the first
  // line.
  const QString result = CompactExchangeDatabase(FilePath(kWorkFileName), target);
  if (!result.isEmpty()) {
    Error(QStringLiteral("ZEB_Import database could not be compacted!") + QStringLiteral("\r\n") +
          result);
    return false;
  }
  // The file must also exist, since compaction can report no error yet leave nothing behind.
  if (!store::FileExists(target)) {
    Error(QStringLiteral("Some error occurred when compacting database"));
    return false;
  }
  return true;
}

bool ChangeSetExport::Pack() {
  const QString problem = PackExchangeDatabase(
      FilePath(kCompactedFileName), FilePath(kNewArchiveFileName),
      ArchiveLevel(session_.folders().program),
      [this](const QString& step, qint64 done, qint64 total) { return Going(step, done, total); });
  // A cancel is checked first and adds no error; Run then writes the cancelled closing message.
  if (result_.cancelled) return false;
  if (problem.isEmpty()) return true;
  Error(QStringLiteral("The file %1 could not be written: %2").arg(ArchiveFile(), problem));
  return false;
}

bool ChangeSetExport::ReplaceExportFiles(bool pack, qint32 cutoff, QString& closing) {
  // The exchange connection lets go of the old store while its file is replaced.
  session_.exchange().Close();
  const QString kept = FilePath(kKeptArchiveFileName);
  // Checked before anything moves, so it tells whether a previous archive existed.
  const bool had_archive = QFileInfo(ArchiveFile()).isFile();
  QString problem;
  bool archive_replaced = false;
  if (pack) {
    if (had_archive) {
      // The previous archive is copied, not moved, so it stays in place if the next rename fails.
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
    // The database is renamed only when the archive step raised no problem, or when nothing was
    // packed.
    const QString why = rename_(FilePath(kCompactedFileName), ExchangeFile());
    if (!why.isEmpty()) problem = CannotReplace(ExchangeFile(), why);
  }
  // A put-back is tried only when the archive was replaced and the database rename then failed. An
  // empty text means no put-back was needed or it worked.
  const QString put_back =
      problem.isEmpty() || !archive_replaced ? QString() : PutBackArchive(had_archive);
  // The copy outlives the export only when the previous archive is nowhere else.
  if (put_back.isEmpty()) QFile::remove(kept);
  // The new archive stays where it went unless it was set back.
  if (archive_replaced && (problem.isEmpty() || !put_back.isEmpty())) {
    result_.archive_file = ArchiveFile();
  }
  // The database path is reported only when every replacement worked.
  if (problem.isEmpty()) result_.exchange_file = ExchangeFile();
  // Reopened whatever happened, since it was closed at the start.
  ReopenExchangeStore();
  if (problem.isEmpty()) return true;
  // With the previous archive back, or never replaced, both files are as before, so the plain
  // failure message fits.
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
  // A previous archive is moved back from its copy. With none, the new archive is deleted, so the
  // folder again has no archive.
  if (had_archive) return rename_(FilePath(kKeptArchiveFileName), ArchiveFile());
  std::error_code error;
  std::filesystem::remove(QFile::encodeName(ArchiveFile()).toStdString(), error);
  return error ? QString::fromStdString(error.message()) : QString();
}

void ChangeSetExport::ReopenExchangeStore() {
  store::Connection& exchange = session_.exchange();
  QStringList notes;
  // Notes from opening are kept as information messages, and a failed open adds its error.
  if (!store::OpenStore(exchange, session_.folders().ExchangeDatabaseFile(),
                        store::StoreRole::kExchange, nullptr, &notes)) {
    Error(store::OpenErrorText(exchange));
  }
  for (const QString& note : notes) Note(store::Prompter::Kind::kInformation, note);
}

void ChangeSetExport::RemoveWorkFiles() {
  // Each file is removed only when it is a regular file.
  for (const char* name : {kWorkFileName, kCompactedFileName, kNewArchiveFileName}) {
    const QString file = FilePath(name);
    if (QFileInfo(file).isFile()) QFile::remove(file);
  }
  // Also removes SQLite's rollback journal for the working store; the removal simply fails when no
  // journal exists.
  QFile::remove(FilePath(kWorkFileName) + QStringLiteral("-journal"));
}

}  // namespace tolvane::exchange
