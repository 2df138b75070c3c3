/*
 * Reads and writes the program's settings file, a list of key=value lines. Four text keys and the
 * switch keys are matched as line prefixes that include their "=". SwitchKeys fixes both the index
 * of each flag in switches and the order in which WriteSettings puts the switch lines.
 * ReadSettings answers a missing, unreadable or oddly shaped file with what it could read plus
 * notes, not with failure. WriteSettings writes every key each time, with CRLF ends, through a
 * save file, so a failed write leaves the earlier file.
 */
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace tolvane::core {
namespace {

// Each key carries its "=", so a prefix match cannot take a longer key for it: a line "UserX=1"
// does not set the user.
const QString kUserKey = QStringLiteral("User=");
const QString kOrganizationKey = QStringLiteral("Organization=");
const QString kEditorKey = QStringLiteral("Editor=");
const QString kDataPathKey = QStringLiteral("ZEB_FilePath=");

}  // namespace

// A key's position is the index of its flag in switches. A key inserted other than at the end
// moves every later flag to another index, while the file, being matched by name, still reads back
// right.
const std::array<QString, Settings::kSwitchCount>& Settings::SwitchKeys() {
  // Built once, on the first call, and shared by every later call.
  static const std::array<QString, kSwitchCount> keys = {"ShowPathogenID=",
                                                         "ShowPathogenGUID=",
                                                         "ShowPathogenType=",
                                                         "ShowPathogenDescription=",
                                                         "ShowPathogenAddedBy=",
                                                         "ShowPathogenChangedBy=",
                                                         "ShowPathogenSynonyms=",
                                                         "ShowPathogenLinks=",
                                                         "ShowCropID=",
                                                         "ShowCropGUID=",
                                                         "ShowCropDataProvider=",
                                                         "ShowCropVerifiedBy=",
                                                         "ShowCropDescription=",
                                                         "ShowCropTreatment=",
                                                         "ShowCropBestPractices=",
                                                         "ShowCropAddedBy=",
                                                         "ShowCropChangedBy=",
                                                         "ShowCropSynonyms=",
                                                         "ShowCropLinks=",
                                                         "ShowLinkID=",
                                                         "ShowLinkGUID=",
                                                         "ShowLinkType=",
                                                         "ShowOptionalLinkPath=",
                                                         "ShowLinkDescription=",
                                                         "ShowLinkAddedBy=",
                                                         "ShowLinkChangedBy=",
                                                         "ShowCountryGUID=",
                                                         "ShowCountryISO_2=",
                                                         "ShowCountryISO_3=",
                                                         "ShowCountryRegion=",
                                                         "ShowCountryAddedBy=",
                                                         "ShowCountryChangedBy=",
                                                         "ShowCropSynonymID=",
                                                         "ShowCropSynonymGUID=",
                                                         "ShowCropSynonymType=",
                                                         "ShowCropSynonymDesc=",
                                                         "ShowCropSynonymAddedBy=",
                                                         "ShowCropSynonymChangedBy=",
                                                         "ShowPathogenSynonymID=",
                                                         "ShowPathogenSynonymGUID=",
                                                         "ShowPathogenSynonymType=",
                                                         "ShowPathogenSynonymDesc=",
                                                         "ShowPathogenSynonymAddedBy=",
                                                         "ShowPathogenSynonymChangedBy=",
                                                         "ShowCropCountryID=",
                                                         "ShowCropCountryGUID=",
                                                         "ShowImportPermitRequired=",
                                                         "ShowShippingRequirement=",
                                                         "ShowChemicalTreatment=",
                                                         "ShowNonGMO=",
                                                         "ShowCropCountryAddedBy=",
                                                         "ShowImportPathogens=",
                                                         "ShowImportPathogenSynonyms=",
                                                         "ShowImportLinks=",
                                                         "ShowCropCountryChangedBy=",
                                                         "ShowPathogenCropID=",
                                                         "ShowPathogenCropGUID=",
                                                         "ShowPathogenCropTitle=",
                                                         "ShowPathogenCropDesc=",
                                                         "ShowPathCropImportance=",
                                                         "ShowPathCropSignificance=",
                                                         "ShowPathCropSymptoms=",
                                                         "ShowBiologyTransmission=",
                                                         "ShowPathCropDetection=",
                                                         "ShowPathCropTreatment=",
                                                         "ShowParticleMorphology=",
                                                         "ShowPathCropCause=",
                                                         "ShowGeographicalDistribution=",
                                                         "ShowPathogenCropAddedBy=",
                                                         "ShowPathogenCropChangedBy=",
                                                         "ShowPathogenCropLinks="};
  return keys;
}

// A linear search over the keys. A key not in the list reads as off, and the key has to include
// its "=": "ShowCropID" without it matches nothing.
bool Settings::Switch(QStringView key) const {
  const auto& keys = SwitchKeys();
  const auto it = std::ranges::find(keys, key);
  return it != keys.end() && switches[it - keys.begin()];
}

// An unknown key changes nothing.
void Settings::SetSwitch(QStringView key, bool on) {
  const auto& keys = SwitchKeys();
  if (const auto it = std::ranges::find(keys, key); it != keys.end()) {
    switches[it - keys.begin()] = on;
  }
}

Settings ReadSettings(const QString& file_path, QStringList* notes) {
  Settings settings;
  const QFileInfo info(file_path);
  // A missing file is no problem, as on a first run: the defaults come back with no note.
  if (!info.exists()) return settings;
  // notes may be null; the notes are then dropped.
  const auto note = [notes](const QString& text) {
    if (notes) *notes << text;
  };
  if (!info.isFile()) {
    note(QStringLiteral("%1 is not a regular file; it was not read").arg(file_path));
    return settings;
  }
  QFile file(file_path);
  if (!file.open(QIODevice::ReadOnly)) {
    note(QStringLiteral("%1 cannot be read: %2").arg(file_path, file.errorString()));
    return settings;
  }
  // Each text key with the field it fills. A key that appears twice leaves the value of its last
  // line.
  const std::pair<const QString*, QString*> texts[] = {{&kUserKey, &settings.user},
                                                       {&kOrganizationKey, &settings.organization},
                                                       {&kEditorKey, &settings.editor},
                                                       {&kDataPathKey, &settings.data_path}};
  const auto& keys = Settings::SwitchKeys();
  // Counts lines as the file has them, from 1, for the notes; a long line skipped in pieces counts
  // once.
  qint64 line_number = 0;
  while (!file.atEnd()) {
    ++line_number;
    // At most the cap and its line feed; a line that goes on is read past in pieces of the
    // same size and skipped.
    QByteArray bytes = file.readLine(kMaxSettingsLine + 3);
    // An empty read with an error stops reading, and the settings read so far are kept.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) break;
    // readLine takes at most one byte less than it is given, so cap + 3 leaves room for the cap
    // plus CR and LF. With a cap of 10, up to 12 bytes come back; a piece that has no LF and is
    // not at the end was cut short.
    if (!bytes.endsWith('\n') && !file.atEnd()) {
      // Reads on until a piece ends with LF, the file ends or a read comes back empty, so the next
      // loop starts on a fresh line.
      while (!file.atEnd()) {
        const QByteArray rest = file.readLine(kMaxSettingsLine + 3);
        if (rest.isEmpty() || rest.endsWith('\n')) break;
      }
      note(QStringLiteral("Line %1 of %2 is longer than %3 characters; it was skipped")
               .arg(line_number)
               .arg(file_path)
               .arg(kMaxSettingsLine));
      continue;
    }
    // The last line may have no line end; both LF and CRLF ends are removed.
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    // The cap is counted in bytes. With a cap of 10, eleven bytes and an LF fit the read (12
    // bytes) but are still too long once the LF is removed, so they are skipped here.
    if (bytes.size() > kMaxSettingsLine) {
      note(QStringLiteral("Line %1 of %2 is longer than %3 characters; it was skipped")
               .arg(line_number)
               .arg(file_path)
               .arg(kMaxSettingsLine));
      continue;
    }
    // Bytes that are not valid UTF-8 become replacement characters rather than stopping the read.
    const QString line = QString::fromUtf8(bytes);
    for (const auto& [key, value] : texts) {
      if (line.startsWith(*key)) *value = line.mid(key->size());
    }
    // A switch is on only when the character right after "=" is 1: "ShowCropID=1" is on, while
    // "ShowCropID=", "ShowCropID=0" and "ShowCropID=true" are off. A switch absent from the file
    // keeps the value Settings starts with.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (line.startsWith(keys[i])) {
        settings.switches[i] = line.size() > keys[i].size() && line[keys[i].size()] == u'1';
      }
    }
  }
  return settings;
}

// Lines of the earlier file with keys not in these lists are not kept, since the whole file is
// written from settings.
bool WriteSettings(const Settings& settings, const QString& file_path) {
  QString text;
  const auto line = [&text](const QString& key, const QString& value) {
    text += key + value + QStringLiteral("\r\n");
  };
  line(kUserKey, settings.user);
  line(kOrganizationKey, settings.organization);
  line(kEditorKey, settings.editor);
  line(kDataPathKey, settings.data_path);
  const auto& keys = Settings::SwitchKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Written as 1 or 0, which ReadSettings reads back as on and off.
    line(keys[i], settings.switches[i] ? QStringLiteral("1") : QStringLiteral("0"));
  }
  // The save file writes under a working name and renames only on commit. A write that fails makes
  // commit fail, so the earlier file stays as it was.
  QSaveFile file(file_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

}  // namespace tolvane::core
