#pragma once

#include <QString>
#include <functional>

#include "core/session.h"
#include "exchange/export_steps.h"
#include "store/connection.h"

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

// Compacts one store file into a new one that must not exist yet. Empty text when it
// worked, else every engine error as number "|" description TAB.
QString CompactExchangeDatabase(const QString& source_file, const QString& destination_file);

// The change-set export: every row added or changed on or after a cut-off date, the audit
// rows of that period and the lookup rows of the parents that did not travel, written into
// a fresh exchange store in the exchange folder. Shows every message through the session's
// prompter; the previous export files stay as they were unless the whole export succeeded.
class ChangeSetExport {
 public:
  // Puts `source` in the place of `target` in one step; empty text, or why it failed.
  using Rename = std::function<QString(const QString& source, const QString& target)>;

  explicit ChangeSetExport(core::Session& session);
  // Exports into another folder than the session's exchange folder.
  ChangeSetExport(core::Session& session, QString exchange_folder);

  // Runs the whole export for `cutoff` (yyyymmdd); with `pack` the archive is made too.
  // Ends with the closing message and returns whether every step succeeded.
  bool ExportChanges(qint32 cutoff, bool pack = true);

  QString ExchangeFile() const;
  QString ArchiveFile() const;

  // Tests make a rename fail where no file system fault can be staged.
  void set_rename(Rename rename) { rename_ = std::move(rename); }

 private:
  QString FilePath(const char* name) const;
  bool PrepareFolder();
  bool OpenWorkStore(store::Connection& work);
  bool ClearExchangeDatabase(store::Connection& work);
  bool ExportTable(store::Connection& work, const ExportStep& step, qint32 cutoff);
  bool FillGUID(store::Connection& work);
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
};

// The message that ends an export. A failure names its `reason` when the closing message is
// the only one that tells it.
QString ClosingMessage(bool succeeded, qint32 cutoff, const QString& folder,
                       const QString& reason = {});

}  // namespace tolvane::exchange
