#pragma once

#include <QString>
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

// Reads the settings file; a missing or unreadable file gives the defaults. Lines are
// matched on their exact, case-sensitive key; the last of two equal keys wins.
Settings ReadSettings(const QString& file_path);

// Writes all 75 lines, CR LF ended. The file is replaced as a whole, so a failure midway
// leaves the previous file in place. Returns false when it cannot be written.
bool WriteSettings(const Settings& settings, const QString& file_path);

}  // namespace tolvane::core
