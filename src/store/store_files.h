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

enum class StoreRole { kMain, kExchange };

// Says why an existing file cannot be opened as a store (not SQLite, an old Access file,
// unreadable), or returns empty text when it can. A missing or empty file can.
QString CheckStoreFile(const QString& path);

// Opens a store and gives a store that holds no table yet every table of its role (and the
// main store its countries). A store that already holds tables is never altered; one that
// lacks some of its tables is reported. `created` is set when the schema was written.
bool OpenStore(Connection& connection, const QString& embedded_file, StoreRole role,
               bool* created = nullptr);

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
// main one fails. The store errors of a failed open are shown, four lines each.
bool OpenConnections(Connections& connections, const StoreFiles& files, Prompter& prompter,
                     QStringList* created = nullptr);
void CloseConnections(Connections& connections);

// The text OpenConnections shows: description, source, state and native number of every
// store error, each on a line of its own.
QString OpenErrorText(const Connection& connection);

}  // namespace tolvane::store
