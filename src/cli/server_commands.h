#pragma once

#include <QStringList>
#include <QTextStream>

namespace tolvane::cli {

// tolvane-cli server init URL | migrate --from FILE | check: sets a site's main database up on
// a PostgreSQL server, copies an embedded store into it, and checks it. What was done goes
// to `out`, why nothing was done to `err`; the result is the exit code.
int Server(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace tolvane::cli
