#pragma once

#include <QString>

namespace tolvane::exchange {

// The file in the program folder that holds the settings of the exchange: the database
// administrator's e-mail address (key AdministratorEmail) and the level change sets are packed
// at (key ArchiveLevel, 0 to 9). It is kept apart from ZEB.INI, whose lines other sites' tools
// read.
inline constexpr char kExchangeSettingsFileName[] = "exchange.ini";

// The administrator's address from the program folder's exchange.ini, or empty text.
QString AdministratorEmail(const QString& program_folder);

// The LZMA2 level from the program folder's exchange.ini; kDefaultArchiveLevel when it names
// none, or no level from 0 to 9.
int ArchiveLevel(const QString& program_folder);

}  // namespace tolvane::exchange
