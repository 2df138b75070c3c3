#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/session.h"
#include "exchange/export_steps.h"
#include "store/connection.h"
#include "store/prompter.h"

namespace tolvane::exchange {

// Fixed names in the exchange folder. The export builds its store under a working name,
// compacts it into ZEB_Import_New.mdb and packs that into ZEB_Import_New.7z; only when all
// of it succeeded do the two take the places of ZEB_Import.mdb and ZEB_Import.7z, the archive
// first. Until the database is in place too, a copy of the previous archive is kept as
// ZEB_Import_Old.7z, so that the two can be left as they were when the database's turn fails.
inline constexpr char kArchiveFileName[] = "ZEB_Import.7z";
inline constexpr char kWorkFileName[] = "ZEB_Import_Work.mdb";
inline constexpr char kCompactedFileName[] = "ZEB_Import_New.mdb";
inline constexpr char kNewArchiveFileName[] = "ZEB_Import_New.7z";
inline constexpr char kKeptArchiveFileName[] = "ZEB_Import_Old.7z";

// Compacts one store file into a new one that must not exist yet; a store without free pages
// is compact already and is moved there. Empty text when it worked, else every engine error
// as number "|" description TAB.
QString CompactExchangeDatabase(const QString& source_file, const QString& destination_file);

// One message of an export, of the kind it is shown as.
struct ExportMessage {
  store::Prompter::Kind kind = store::Prompter::Kind::kError;
  QString text;

  bool operator==(const ExportMessage&) const = default;
};

// The export's stages, in the order they run.
enum class ExportStage {
  kFolderReady,      // the exchange folder exists, can be written to, holds no foreign file
  kWorkStoreOpened,  // a fresh working store
  kExchangeCleared,  // the working store emptied of every table
  kTablesWritten,    // every per-table step wrote its rows
  kLookupsWritten,   // the lookup rows of the parents that did not travel
  kCompacted,        // ZEB_Import_New.mdb
  kPacked,           // ZEB_Import_New.7z
  kFilesReplaced,    // the new files took the places of the previous ones
};

// What an export did and what it has to say, for the caller to show.
struct ExportResult {
  bool ok = false;
  // The person stopped it: nothing was replaced.
  bool cancelled = false;
  // The stages that succeeded, in order.
  std::vector<ExportStage> stages;
  // The rows each table received in the working store, ID_GUID_lookup among them; a table
  // is listed once its step succeeded, also with no rows.
  std::map<QString, qint64> rows;
  // Every message before the closing one, in order.
  std::vector<ExportMessage> messages;
  // The message that ends the export: information when it succeeded, else an error.
  ExportMessage closing;
  // The files the export put in place: the exchange database, and the archive when it was
  // packed. Empty when the file was not replaced (the archive may be, alone, when the
  // previous one could not be set back: the closing message says so).
  QString exchange_file;
  QString archive_file;

  bool Did(ExportStage stage) const;
  // The messages and then the closing one: everything to show, in order.
  std::vector<ExportMessage> AllMessages() const;
};

// The change-set export: every row added or changed on or after a cut-off date, the audit
// rows of that period and the lookup rows of the parents that did not travel, written into
// a fresh exchange store in the exchange folder. It shows nothing: its messages come back in
// its result, in the order they arose. The previous export files stay as they were unless
// the whole export succeeded.
class ChangeSetExport {
 public:
  // Puts `source` in the place of `target` in one step; empty text, or why it failed.
  using Rename = std::function<QString(const QString& source, const QString& target)>;

  explicit ChangeSetExport(core::Session& session);
  // Exports into another folder than the session's exchange folder.
  ChangeSetExport(core::Session& session, QString exchange_folder);

  // Runs the whole export for `cutoff` (yyyymmdd); with `pack` the archive is made too.
  // The result succeeded only when every step did. It may take a while: a caller with a
  // person waiting shows the busy pointer meanwhile.
  ExportResult Run(qint32 cutoff, bool pack = true);

  QString ExchangeFile() const;
  QString ArchiveFile() const;

  // Hears how far the export has come (table by table, then the bytes packed); when it
  // answers false the export stops and replaces nothing.
  void set_progress(store::ProgressFunction progress) { progress_ = std::move(progress); }

  // Tests make a rename fail where no file system fault can be staged.
  void set_rename(Rename rename) { rename_ = std::move(rename); }

 private:
  QString FilePath(const char* name) const;
  void Done(ExportStage stage) { result_.stages.push_back(stage); }
  void Note(store::Prompter::Kind kind, const QString& text) {
    result_.messages.push_back({kind, text});
  }
  void Error(const QString& text) { Note(store::Prompter::Kind::kError, text); }
  // Tells the progress function; false once the person asked to stop.
  bool Going(const QString& step, qint64 done, qint64 total);
  // The connection's store error text, when it has one.
  void StoreErrors(const store::Connection& connection);
  bool PrepareFolder();
  bool OpenWorkStore(store::Connection& work);
  bool ClearExchangeDatabase(store::Connection& work);
  // Reads the site's store from the working store's connection when the site keeps it in a
  // file: the rows then travel by SQL alone. False when it cannot (a server, a data source).
  bool AttachSiteStore(store::Connection& work);
  bool ExportTable(store::Connection& work, const ExportStep& step, qint32 cutoff);
  // The rows of one step copied from the attached site store, or read and written row by
  // row from any other store.
  bool CopyTable(store::Connection& work, const ExportStep& step, const store::Table& table,
                 const QString& filter, qint32 cutoff);
  bool StreamTable(store::Connection& work, const ExportStep& step, const store::Table& table,
                   const QString& filter, qint32 cutoff);
  bool FillGUID(store::Connection& work);
  bool FillLookups(store::Connection& work, const LookupSearch& search, const store::Table& parent,
                   const QString& missing_sql, qint64& written);
  bool Compact();
  bool Pack();
  // Puts the new files in place, both or neither; on failure `closing` receives the message
  // that ends the export, saying which file could not be replaced and why.
  bool ReplaceExportFiles(bool pack, qint32 cutoff, QString& closing);
  // Sets ZEB_Import.7z back as it was before the new archive took its place.
  QString PutBackArchive(bool had_archive);
  void ReopenExchangeStore();
  void RemoveWorkFiles();

  core::Session& session_;
  QString folder_;
  Rename rename_;
  ExportResult result_;
  store::ProgressFunction progress_;
  bool site_attached_ = false;
};

// The message that ends an export. A failure names its `reason` when the closing message is
// the only one that tells it.
QString ClosingMessage(bool succeeded, qint32 cutoff, const QString& folder,
                       const QString& reason = {});

}  // namespace tolvane::exchange
