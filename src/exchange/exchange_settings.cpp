/*
 * Reads the exchange settings of a program folder from its INI file. Every call opens the file
 * afresh, and an unusable value falls back to empty text or to the default level.
 */
#include "exchange/exchange_settings.h"

#include <QDir>
#include <QSettings>

#include "exchange/archive_7z.h"

namespace tolvane::exchange {
namespace {

// A missing file or key gives an invalid QVariant, which the callers' toString turns into empty
// text.
QVariant Setting(const QString& program_folder, const QString& key) {
  const QSettings settings(
      QDir(program_folder).filePath(QString::fromLatin1(kExchangeSettingsFileName)),
      QSettings::IniFormat);
  return settings.value(key);
}

}  // namespace

QString AdministratorEmail(const QString& program_folder) {
  const QString address =
      Setting(program_folder, QStringLiteral("AdministratorEmail")).toString().trimmed();
  // Handed to the mail program as an argument: it must not pass for an option.
  return address.startsWith(u'-') ? QString() : address;
}

int ArchiveLevel(const QString& program_folder) {
  bool number = false;
  const int level =
      Setting(program_folder, QStringLiteral("ArchiveLevel")).toString().trimmed().toInt(&number);
  // The trimmed text must parse as a whole number from 0 to 9: "7" gives 7, while "10" or "7x"
  // give kDefaultArchiveLevel.
  return number && level >= 0 && level <= 9 ? level : kDefaultArchiveLevel;
}

}  // namespace tolvane::exchange
