#pragma once

#include <QString>
#include <QStringList>

#include "store/clock.h"
#include "store/connection.h"
#include "store/prompter.h"

namespace tolvane::store {

// File names of the embedded stores; their content is SQLite whatever the extension says.
inline constexpr char kMainFileName[] = "Tolvane.mdb";
inline constexpr char kExchangeFileName[] = "ZEB_Import.mdb";
inline constexpr char kMainDataSource[] = "ZEB";
inline constexpr char kExchangeDataSource[] = "ZEB_Import";

// Says why an existing file cannot be opened as a store (not SQLite, an old Access file,
// unreadable), or returns empty text when it can. A missing or empty file can.
QString CheckStoreFile(const QString& path);

// Opens a store. A missing file, an empty main file (or an empty data source) is given every
// table of its role (and the main store its countries); an empty exchange file is refused,
// untouched, since it holds no change set; any other store without this program's
// tables is refused, untouched. A main store with its tables gets only what it lacks of the
// unique name indexes; an exchange store with its tables is only read while it opens, since
// it may be a file another site sent. A file that cannot be written to (or whose folder
// cannot) is opened for reading alone. `created` is set when the schema was written; `notes`
// receives what the user should know of a store that did open (read-only, names held twice).
bool OpenStore(Connection& connection, const QString& embedded_file, StoreRole role,
               bool* created = nullptr, QStringList* notes = nullptr);

// The two process-wide connections.
struct Connections {
  Connection main{kMainDataSource};
  Connection exchange{kExchangeDataSource};
};

struct StoreFiles {
  QString main;
  QString exchange;
};

// Opens the main store, then the exchange store; the exchange store is not tried when the
// main one fails. The store errors of a main store that failed to open are shown once (see
// OpenErrorText), and the result is false; an exchange store that fails keeps its errors on its
// connection, unshown, for the commands that need it. The notes of a store that opened are
// shown one by one.
bool OpenConnections(Connections& connections, const StoreFiles& files, Prompter& prompter,
                     QStringList* created = nullptr);
void CloseConnections(Connections& connections);

// The text OpenConnections shows: what this program found, in a sentence a line (or, when it
// found nothing itself, that the store could not be opened), then the store's own words on
// one "Details:" line. Its source, state code and number go to no user: they tell nothing
// that the words do not.
QString OpenErrorText(const Connection& connection);

}  // namespace tolvane::store
