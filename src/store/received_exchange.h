#pragma once

#include <QString>

#include "store/connection.h"

namespace tolvane::store {

// Why an exchange database is not a change set this program may read, as words that end
// "ZEB_Import.mdb ..." ("is not a database", "is empty", "holds no tables", "holds what a
// change set never holds: the trigger t"); empty text when it is one. A change set holds
// plain tables with exactly the format's columns, and at most plain indexes on their ID and
// GUID columns; anything else (generated columns, triggers, views, virtual tables, other
// tables or indexes) could run code or cost without bound while it is read, so the schema is
// compared before a single row is. Reads only the catalogue of an SQLite store; another
// store is only checked for the tables and columns the import reads.
QString ExchangeSchemaProblem(Connection& exchange);

// The same for a file another site sent, before it takes the place of ZEB_Import.mdb: it is
// opened for reading alone, on a connection of its own, and nothing is written to it or
// beside it.
QString ReceivedFileProblem(const QString& file);

}  // namespace tolvane::store
