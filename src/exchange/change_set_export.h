#pragma once

#include <QString>

#include "core/session.h"
#include "exchange/export_steps.h"
#include "store/connection.h"

namespace tolvane::exchange {

// Fixed names in the exchange folder. The export builds its store under a working name,
// compacts it into ZEB_Import_New.mdb and packs that into ZEB_Import_New.7z; only when all
// of it succeeded do the two take the places of ZEB_Import.mdb and ZEB_Import.7z.
inline constexpr char kArchiveFileName[] = "ZEB_Import.7z";
inline constexpr char kWorkFileName[] = "ZEB_Import_Work.mdb";
inline constexpr char kCompactedFileName[] = "ZEB_Import_New.mdb";
inline constexpr char kNewArchiveFileName[] = "ZEB_Import_New.7z";

// Compacts one store file into a new one that must not exist yet. Empty text when it
// worked, else every engine error as number "|" description TAB.
QString CompactExchangeDatabase(const QString& source_file, const QString& destination_file);

// The change-set export: every row added or changed on or after a cut-off date, the audit
// rows of that period and the lookup rows of the parents that did not travel, written into
// a fresh exchange store in the exchange folder. Shows every message through the session's
// prompter; the previous export files stay as they were unless the whole export succeeded.
class ChangeSetExport {
 public:
  explicit ChangeSetExport(core::Session& session);
  // Exports into another folder than the session's exchange folder.
  ChangeSetExport(core::Session& session, QString exchange_folder);

  // Runs the whole export for `cutoff` (yyyymmdd); with `pack` the archive is made too.
  // Ends with the closing message and returns whether every step succeeded.
  bool ExportChanges(qint32 cutoff, bool pack = true);

  QString ExchangeFile() const;
  QString ArchiveFile() const;

 private:
  QString FilePath(const char* name) const;
  bool PrepareFolder();
  bool OpenWorkStore(store::Connection& work);
  bool ClearExchangeDatabase(store::Connection& work);
  bool ExportTable(store::Connection& work, const ExportStep& step, qint32 cutoff);
  bool FillGUID(store::Connection& work);
  bool Compact();
  bool Pack();
  bool ReplaceExportFiles(bool pack);
  void RemoveWorkFiles();

  core::Session& session_;
  QString folder_;
};

// The message that ends an export.
QString ClosingMessage(bool succeeded, qint32 cutoff, const QString& folder);

}  // namespace tolvane::exchange
