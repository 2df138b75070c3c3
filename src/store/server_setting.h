#pragma once

#include <QString>
#include <optional>

namespace tolvane::store {

// The file in the program folder that names a site's database server, and the environment
// variable that, when set, names it instead.
inline constexpr char kServerSettingsFileName[] = "server.ini";
inline constexpr char kServerVariable[] = "TOLVANE_SERVER";

// Where a site's main database lives when it is kept on a PostgreSQL server. A password is
// never part of it: libpq finds one in ~/.pgpass or PGPASSWORD, or the server trusts the
// system user (peer authentication).
struct ServerSetting {
  QString host;  // a host name, or the folder of the server's Unix socket; empty: libpq's default
  int port = 0;  // 0: libpq's default
  QString database;
  QString user;  // empty: libpq's default (the system user)

  // postgresql://user@host:port/database, as the user wrote it (a socket folder as ?host=).
  QString Url() const;
};

// Reads postgresql://[user@][host][:port]/database[?host=SOCKET-FOLDER&port=N]. Says in
// `problem` what is wrong with any other text, a password included.
std::optional<ServerSetting> ParseServerUrl(const QString& url, QString* problem);

// The server a site uses: $TOLVANE_SERVER when set, else the Server key of server.ini in the
// program folder, else none (the embedded file). A setting that cannot be read leaves
// `problem` saying why, so the program stops rather than silently using a local file.
struct ServerChoice {
  std::optional<ServerSetting> server;
  QString problem;
};
ServerChoice FindServerSetting(const QString& program_folder);

// Writes server.ini in the program folder so that the site uses `server` from now on.
bool WriteServerSetting(const QString& program_folder, const ServerSetting& server);

}  // namespace tolvane::store
