#pragma once

#include <QString>
#include <optional>

namespace tolvane::store {

// A data source defined in unixODBC's definitions (the user's odbc.ini, then the system's).
struct DataSource {
  QString name;
  QString database_path;  // its Database (or DBQ) key; empty for a server store
};

// Looks a data source up the way unixODBC does: $ODBCINI or ~/.odbc.ini first, then
// $ODBCSYSINI/odbc.ini or /etc/odbc.ini. Section names compare without regard to case.
std::optional<DataSource> FindDataSource(const QString& name);

}  // namespace tolvane::store
