#pragma once

#include <QString>
#include <functional>

#include "core/session.h"
#include "exchange/import_plan.h"
#include "store/prompter.h"

namespace tolvane::exchange {

// The report in the program folder (the working files' names are in core/folders.h, since
// the start removes what a killed import left of them).
inline constexpr char kImportReportFileName[] = "ImportReport.txt";

// How the Import command runs: in the window it asks; `tolvane-cli import --yes` answers OK
// itself; a dry run goes as far as the import inside its transaction, reports and rolls back.
struct ImportOptions {
  bool ask = true;
  bool dry_run = false;
};

// The Import command: unpacks ZEB_Import.7z, says when nothing is new, shows the summary
// (with a preview on request), backs the main database up, imports the change set all or
// nothing, and ends with the closing message and the import report. Every message goes
// through the session's prompter; the report goes to `show_report` (a window, or standard
// output) and to ImportReport.txt.
class ImportCommand {
 public:
  // `file` names where the report was written; empty for a summary or a preview.
  using ShowReport = std::function<void(const QString& text, const QString& file)>;
  ImportCommand(core::Session& session, ShowReport show_report);

  // True when the change set was imported (or, for a dry run, previewed); false when the
  // command failed or was cancelled.
  bool Run(const ImportOptions& options = {});

  QString ReportFile() const;

 private:
  // Unpacks ZEB_Import.7z when there is one and lets its member replace ZEB_Import.mdb only
  // when it is a change set; else checks ZEB_Import.mdb as it lies. Then opens it.
  bool TakeChangeSet();
  bool OpenExchange();
  QString ArchiveFile() const;
  QString UnpackedFile() const;
  bool MakeImportBackup();
  // Runs the import on `plan` and rolls it back, showing what it would change.
  bool Preview(const QString& heading, ImportPlan& plan);
  void Failed(const QString& message);

  core::Session& session_;
  ShowReport show_report_;
  store::ProgressFunction progress_;
  bool unpacked_ = false;  // whether this run's change set came from ZEB_Import.7z
};

}  // namespace tolvane::exchange
