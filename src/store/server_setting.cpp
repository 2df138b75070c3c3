#include "store/server_setting.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace tolvane::store {
namespace {

// The ini key that both FindServerSetting and WriteServerSetting use for the address.
constexpr char kServerKey[] = "Server";

}  // namespace

QString ServerSetting::Url() const {
  const auto encoded = [](const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
  };
  QString url = QStringLiteral("postgresql://");
  if (!user.isEmpty()) url += encoded(user) + u'@';
  // A socket folder is no host name: libpq takes it as the query's host.
  const bool socket = host.startsWith(u'/');
  if (!socket) {
    // A host with a colon is an IPv6 address; brackets keep its colons from being read as the port
    // separator.
    url += host.contains(u':') ? u'[' + host + u']' : host;
    if (port > 0) url += u':' + QString::number(port);
  }
  url += u'/' + encoded(database);
  if (socket) {
    url += QStringLiteral("?host=") + host;
    if (port > 0) url += QStringLiteral("&port=") + QString::number(port);
  }
  return url;
}

std::optional<ServerSetting> ParseServerUrl(const QString& text, QString* problem) {
  const auto refuse = [&](const QString& why) -> std::optional<ServerSetting> {
    if (problem) *problem = QStringLiteral("The server setting %1 %2").arg(text, why);
    return std::nullopt;
  };
  const QString trimmed = text.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  // Requiring "://" refuses text such as "postgresql:site", which has a valid scheme but no
  // authority part.
  if (!url.isValid() || (url.scheme() != u"postgresql" && url.scheme() != u"postgres") ||
      !trimmed.contains(QStringLiteral("://"))) {
    return refuse(
        QStringLiteral("is not a server address of the form postgresql://user@host:port/database"));
  }
  if (!url.password().isEmpty() || trimmed.section(u'@', 0, 0).count(u':') > 1) {
    return refuse(QStringLiteral(
        "holds a password; the program never keeps one: put it in ~/.pgpass or PGPASSWORD"));
  }
  ServerSetting server;
  server.user = url.userName();
  server.host = url.host();
  // Port 0 stands for libpq's default when the address gives none.
  server.port = url.port(0);
  // The path "/site" becomes "site"; a path such as "/a/b" leaves "a/b", which is refused below.
  server.database = url.path().mid(1);
  const QUrlQuery query(url);
  // Query options override the authority part, for example ?host=/run/postgresql over an empty
  // host. A key given twice keeps its later value.
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (key == u"host") {
      server.host = value;
    } else if (key == u"port") {
      bool number = false;
      server.port = value.toInt(&number);
      // Only 1 to 65535 is accepted: "0", "70000" and "x" are all refused.
      if (!number || server.port <= 0 || server.port > 65535) {
        return refuse(QStringLiteral("has the port %1, which is no port number").arg(value));
      }
    } else if (key == u"user") {
      server.user = value;
    } else if (key == u"password") {
      return refuse(QStringLiteral(
          "holds a password; the program never keeps one: put it in ~/.pgpass or PGPASSWORD"));
    } else {
      return refuse(QStringLiteral("has the option %1, which this program does not know").arg(key));
    }
  }
  if (server.database.isEmpty() || server.database.contains(u'/')) {
    return refuse(QStringLiteral("names no database (postgresql://user@host:port/database)"));
  }
  return server;
}

// The variable wins even when an ini file exists. No variable and no file give a choice with
// neither server nor problem, meaning the embedded file; `where` names the source in any problem
// text.
ServerChoice FindServerSetting(const QString& program_folder) {
  ServerChoice choice;
  QString url = qEnvironmentVariable(kServerVariable).trimmed();
  QString where = QStringLiteral("$%1").arg(QString::fromLatin1(kServerVariable));
  if (url.isEmpty()) {
    const QString file =
        QDir(program_folder).filePath(QString::fromLatin1(kServerSettingsFileName));
    if (!QFileInfo(file).isFile()) return choice;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
      choice.problem = QStringLiteral("%1 cannot be read").arg(file);
      return choice;
    }
    url = settings.value(QString::fromLatin1(kServerKey)).toString().trimmed();
    where = file;
    if (url.isEmpty()) {
      choice.problem =
          QStringLiteral(
              "%1 names no server: it needs a line Server=postgresql://user@host/database")
              .arg(file);
      return choice;
    }
  }
  QString problem;
  choice.server = ParseServerUrl(url, &problem);
  if (!choice.server) choice.problem = QStringLiteral("%1 (in %2)").arg(problem, where);
  return choice;
}

bool WriteServerSetting(const QString& program_folder, const ServerSetting& server) {
  if (!QDir().mkpath(program_folder)) return false;
  QSettings settings(QDir(program_folder).filePath(QString::fromLatin1(kServerSettingsFileName)),
                     QSettings::IniFormat);
  settings.setValue(QString::fromLatin1(kServerKey), server.Url());
  // Sync flushes the file now, so the status reflects any write error.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace tolvane::store
