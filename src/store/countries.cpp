/*
 * Seeds the Country table from a tab-separated list built into the program's resources. Each row
 * gets a record GUID made by UUID version 5 from a fixed name space and the country's two-letter
 * code, so every site derives the same GUID for the same country without asking another site.
 */
#include "store/countries.h"

#include <QFile>
#include <QUuid>

#include "store/connection.h"
#include "store/helpers.h"

namespace tolvane::store {
namespace {

// Name space of the seeded country GUIDs; changing it would split every site's countries.
const QUuid kCountryNamespace{0x6f3a1c52, 0x9d4e, 0x4b17, 0x8a, 0x21, 0x5c,
                              0x0e,       0x7f,   0x93,   0xd4, 0x68};

}  // namespace

QString SeededCountryGuid(const QString& iso2) {
  // Trimming and upper-casing first make " se" and "SE" yield one GUID.
  return RecordGuid(QUuid::createUuidV5(kCountryNamespace, iso2.trimmed().toUpper()));
}

bool SeedCountries(Connection& main) {
  QFile file(QStringLiteral(":/data/countries.tsv"));
  if (!file.open(QIODevice::ReadOnly)) {
    main.AddError(StoreError::Own(QStringLiteral("The built-in country list is missing")));
    return false;
  }
  const QString insert = QStringLiteral(
      "INSERT INTO Country (CountryGUID, Country, ISO_2, ISO_3, Region, AddedByUser, "
      "AddedByDate, AddedByTime, ChangedByUser, ChangedByDate, ChangedByTime) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', 0, 0)");
  // Blank lines are dropped here; fields run country name, ISO_2, ISO_3, region, matching the
  // order bound below.
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    // A line without exactly four tab-separated fields is skipped silently rather than failing the
    // seed.
    if (fields.size() != 4) continue;
    if (!main.Run(insert, {SeededCountryGuid(fields[1]), fields[0], fields[1], fields[2], fields[3],
                           QString::fromLatin1(kSeedUser), kSeedDate})) {
      // The first failed insert stops the loop; rows inserted before it are not undone here.
      return false;
    }
  }
  return true;
}

}  // namespace tolvane::store
