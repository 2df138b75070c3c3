#pragma once

#include <QStringList>
#include <QTextStream>

#include "shell/session.h"

namespace tolvane::cli {

// Each command prints its result to `out` and returns the process exit code.
int Paths(QTextStream& out);
int Init(shell::Session& session, QTextStream& out);

}  // namespace tolvane::cli
