#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace tolvane::core {

// The per-installation settings kept in ZEB.INI: the last user and organization, the text
// editor, the data folder and the report column switches.
struct Settings {
  static constexpr std::size_t kSwitchCount = 71;
  // The switch keys ("ShowPathogenID=", ...) in the order the file is written.
  static const std::array<QString, kSwitchCount>& SwitchKeys();

  QString user;
  QString organization;
  QString editor;
  QString data_path;
  std::array<bool, kSwitchCount> switches{};

  // The switch of a key such as "ShowCropID=" (its "=" included); false for an unknown key.
  bool Switch(QStringView key) const;
  void SetSwitch(QStringView key, bool on);
};

inline constexpr char kSettingsFileName[] = "ZEB.INI";

// Longest line of the settings file that is read; a longer one is no setting this program
// wrote, and reading it whole could take any amount of memory.
inline constexpr qint64 kMaxSettingsLine = 64 * 1024;

// Reads the settings file; a missing or unreadable file gives the defaults. Lines are
// matched on their exact, case-sensitive key; the last of two equal keys wins. Only a
// regular file is read (a pipe or device in its place would never end); lines longer than
// kMaxSettingsLine are skipped. `notes` receives one text for each thing skipped.
Settings ReadSettings(const QString& file_path, QStringList* notes = nullptr);

// Writes all 75 lines, CR LF ended. The file is replaced as a whole, so a failure midway
// leaves the previous file in place. Returns false when it cannot be written.
bool WriteSettings(const Settings& settings, const QString& file_path);

}  // namespace tolvane::core
