#pragma once

#include <QByteArray>

#include "store/connection.h"

namespace tolvane::test {

// Every row of every table of a main store, the columns in the schema's order, each table's
// rows sorted, hashed into one line: equal dumps mean stores that hold the same records,
// whichever order the rows were written in. Starts with "unreadable: " when a table cannot be
// read.
QByteArray LogicalDump(store::Connection& connection);

}  // namespace tolvane::test
