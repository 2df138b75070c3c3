#pragma once

#include <QString>

namespace tolvane::store {

class Connection;

// Stamps of the seeded countries: one fixed old date, so that a site's own later edit of a
// country is always newer and the seed itself never counts as work to send.
inline constexpr char kSeedUser[] = "ISO 3166";
inline constexpr qint32 kSeedDate = 20000101;

// The record GUID of a seeded country, the same at every site: derived from its ISO code.
QString SeededCountryGuid(const QString& iso2);

// Fills an empty Country table with the real list of countries.
bool SeedCountries(Connection& main);

}  // namespace tolvane::store
