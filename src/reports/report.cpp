/*
 * Maps each list type to the long name it is kept under and to up to three short aliases, all held
 * in one constant table. Every lookup walks that table in order; name lookups ignore letter case
 * and try the long name before the aliases.
 */
#include "reports/report.h"

#include <array>

namespace tolvane::reports {
namespace {

struct TypeNames {
  ListType type;
  const char16_t* name;
  // Unused alias slots are null and are skipped when matching; the first alias of each entry is
  // the one listed in usage texts.
  std::array<const char16_t*, 3> short_names;
};

constexpr std::array<TypeNames, 6> kTypeNames = {{
    {ListType::kImportRequirements,
     u"ImportRequirementsList",
     {u"imports", u"requirements", u"import"}},
    {ListType::kPathogens, u"PathogenList", {u"pathogens", u"pathogen", nullptr}},
    {ListType::kCountries, u"CountryList", {u"countries", u"country", nullptr}},
    {ListType::kReferences, u"ReferencesList", {u"references", u"reference", u"links"}},
    {ListType::kCrops, u"CropList", {u"crops", u"crop", nullptr}},
    {ListType::kPathogenCrops, u"PathogenCropList", {u"pathogencrops", u"pathogencrop", u"sheets"}},
}};

}  // namespace

QString ListTypeName(ListType type) {
  for (const TypeNames& names : kTypeNames) {
    if (names.type == type) return QString::fromUtf16(names.name);
  }
  return {};
}

std::optional<ListType> ListTypeFromName(QStringView name) {
  for (const TypeNames& names : kTypeNames) {
    // Both "PATHOGENS" and "pathogenlist" give kPathogens, since the comparison ignores case.
    if (name.compare(QStringView(names.name), Qt::CaseInsensitive) == 0) return names.type;
    for (const char16_t* short_name : names.short_names) {
      if (short_name && name.compare(QStringView(short_name), Qt::CaseInsensitive) == 0) {
        return names.type;
      }
    }
  }
  return std::nullopt;
}

QStringList ListTypeShortNames() {
  QStringList names;
  for (const TypeNames& type : kTypeNames) names << QString::fromUtf16(type.short_names[0]);
  return names;
}

}  // namespace tolvane::reports
