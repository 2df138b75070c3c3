#pragma once

#include <QStringList>
#include <QTextStream>

#include "core/session.h"

namespace tolvane::cli {

// Each command prints its result to `out` and returns the process exit code.
int Paths(QTextStream& out);
int Init(core::Session& session, QTextStream& out);
// One line per user, in name order: the name, a tab, the organization.
int Users(core::Session& session, QTextStream& out);
// Adds a user as the Manage Users window does, with the same checks and messages.
int AddUser(core::Session& session, const QString& name, const QString& organization,
            QTextStream& out);

// Prints one crop, pathogen or country, found by ID or name.
int Show(core::Session& session, const QString& kind, const QString& key, QTextStream& out,
         QTextStream& err);

// Exports every change since `since` (YYYY-MM-DD) into the exchange store and, with `pack`,
// into ZEB_Import.7z. Succeeds only when every step did.
int ExportChanges(core::Session& session, const QString& since, bool pack, QTextStream& out,
                  QTextStream& err);
// Imports the change set of the exchange folder. The summary (and, for a dry run, what the
// import would change) goes to `out`. Without `yes` the summary's question is asked.
int ImportChanges(core::Session& session, bool yes, bool dry_run, QTextStream& out);
// Fills the crop name cache, as the main window's crop lists would have left it.
bool LoadCropNames(core::Session& session);
// Writes DeletionList.txt and prints it: the rows here that the change set would delete.
int ListDeletions(core::Session& session, QTextStream& out);
// Gives change records without a GUID one, in both stores.
int RepairChangeGuids(core::Session& session);

}  // namespace tolvane::cli
