#pragma once

#include <QStringList>
#include <QTextStream>

#include "shell/session.h"

namespace tolvane::cli {

// Each command prints its result to `out` and returns the process exit code.
int Paths(QTextStream& out);
int Init(shell::Session& session, QTextStream& out);
// One line per user, in name order: the name, a tab, the organization.
int Users(shell::Session& session, QTextStream& out);
// Adds a user as the Manage Users window does, with the same checks and messages.
int AddUser(shell::Session& session, const QString& name, const QString& organization,
            QTextStream& out);

}  // namespace tolvane::cli
