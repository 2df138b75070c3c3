#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/connection.h"
#include "store/schema.h"

namespace tolvane::store {

// The rows of a table as a count and a checksum that does not depend on their order or on
// the store they were read from: equal rows give equal digests on SQLite and on a server.
struct TableDigest {
  bool ok = false;
  qint64 rows = 0;
  QByteArray checksum;  // 16 hexadecimal digits
};
TableDigest DigestTable(Connection& connection, const Table& table);

// What a server operation did, line by line, or why it did nothing.
struct AdminOutcome {
  bool ok = false;
  QStringList lines;
};

// The connections below are given their server (Connection::UseServer) and not yet opened.

// Gives an empty database on a server the tables of a main store and the countries. A
// database that holds tables of another program is refused; one that holds this program's
// tables already is left as it is.
AdminOutcome InitServer(Connection& server);

// Copies every row of the embedded store `file` into the server's main store, which must
// hold no records yet (the seeded countries aside, which the file's own replace), in one
// transaction: the copy is kept only when every table's count and checksum match the file's.
AdminOutcome MigrateToServer(const QString& file, Connection& server);

// Connects, and says whether the server is recent enough and its database holds every table
// and column in order, compares text without regard to letter case and keeps user and
// country names unique; with the rows of every table.
AdminOutcome CheckServer(Connection& server);

}  // namespace tolvane::store
