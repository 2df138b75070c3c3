#include "export_steps.h"

namespace tolvane::exchange {
namespace {

using enum Mark;

std::vector<ExportColumn> WithStamps(std::vector<ExportColumn> columns) {
  for (const auto& [name, mark] : {std::pair{"AddedByUser", kQ},
                                   {"AddedByDate", kN},
                                   {"AddedByTime", kN},
                                   {"ChangedByUser", kQ},
                                   {"ChangedByDate", kN},
                                   {"ChangedByTime", kN}}) {
    columns.push_back({QString::fromLatin1(name), mark});
  }
  return columns;
}

ExportStep Stamped(const QString& table, const QString& sort_key, std::vector<ExportColumn> columns,
                   const QString& message) {
  return {table, {}, true, sort_key, WithStamps(std::move(columns)), message};
}

ExportStep Attachment(const QString& table, const QString& parent_id, const QString& message) {
  return Stamped(table, table + "ID",
                 {{table + "ID", kN}, {table + "GUID", kQ}, {parent_id, kN}, {"LinkID", kN}},
                 message);
}

std::vector<ExportStep> MakeSteps() {
  return {
      {"Change",
       "ChangeDate",
       false,
       "ChangeID",
       {{"ChangeID", kN},
        {"ChangeGUID", kQ},
        {"Table_", kQ},
        {"Field", kQ},
        {"From_", kQ},
        {"To_", kQ},
        {"ChangeOfGUID", kQ},
        {"ChangeOfID", kN},
        {"ChangeUser", kQ},
        {"ChangeDate", kN},
        {"ChangeTime", kN}},
       "Could not export the Change records"},
      Stamped("Country", "AddedByDate",
              {{"CountryGUID", kQ}, {"Country", kQ}, {"ISO_2", kQ}, {"ISO_3", kQ}, {"Region", kQ}},
              "Could not export the Country records"),
      Stamped("Crop", "CropID",
              {{"CropID", kN},
               {"CropGUID", kQ},
               {"CropName", kQ},
               {"DataProvider", kQ},
               {"VerifiedBy", kQ},
               {"Description", kQ},
               {"Treatment", kQ},
               {"BestPractices", kQ}},
              "Could not export the Crop records"),
      Stamped("CropCountry", "CropCountryID",
              {{"CropCountryID", kN},
               {"CropCountryGUID", kQ},
               {"CropID", kN},
               {"Country", kQ},
               {"ImportPermitRequired", kQ},
               {"ImportPermitExpiration", kQ},
               {"ShippingRequirement", kQ},
               {"ChemicalTreatment", kQ},
               {"NonGMO", kQ}},
              "Could not export the Import records"),
      Stamped("CropCountryPathogen", "CropCountryPathogenID",
              {{"CropCountryPathogenID", kN},
               {"CropCountryPathogenGUID", kQ},
               {"CropCountryID", kN},
               {"PathogenID", kN}},
              "Could not export the ImportPathogen records"),
      Attachment("CropLink", "CropID", "Could not export the CropLink records"),
      Stamped("CropSynonym", "CropSynonymID",
              {{"CropSynonymID", kN},
               {"CropSynonymGUID", kQ},
               {"CropID", kN},
               {"CropSynonym", kQ},
               {"Type", kQ},
               {"Description", kQ}},
              "Could not export the CropSynonym records"),
      Stamped("Link", "LinkID",
              {{"LinkID", kN},
               {"LinkGUID", kQ},
               {"Link", kQ},
               {"Type", kQ},
               {"OptionalLinkPath", kQ},
               {"Description", kQ}},
              "Could not export the Link records"),
      Stamped("Pathogen", "PathogenID",
              {{"PathogenID", kN},
               {"PathogenGUID", kQ},
               {"Pathogen", kQ},
               {"Type", kQ},
               {"Description", kQ}},
              "Could not export the Pathogen records"),
      Stamped("PathogenCrop", "PathogenCropID",
              {{"PathogenCropID", kN},
               {"PathogenCropGUID", kQ},
               {"PathogenID", kN},
               {"CropID", kN},
               {"Title", kQ},
               {"Description", kQ},
               {"Importance", kQ},
               {"Significance", kQ},
               {"Symptoms", kQ},
               {"BiologyTransmission", kQ},
               {"Detection_or_Indexing", kQ},
               {"Treatment", kQ},
               {"ParticleMorphology", kQ},
               {"Cause", kQ},
               {"GeographicalDistribution", kQ}},
              "Could not export the PathogenCrop records"),
      Attachment("PathogenCropLink", "PathogenCropID",
                 "Could not export the PathogenCropLink records"),
      Attachment("PathogenLink", "PathogenID", "Could not export the PathogenLink records"),
      Stamped("PathogenSynonym", "PathogenSynonymID",
              {{"PathogenSynonymID", kN},
               {"PathogenSynonymGUID", kQ},
               {"PathogenID", kN},
               {"PathogenSynonym", kQ},
               {"Type", kQ},
               {"Description", kQ}},
              "Could not export the PathogenSynonym records"),
      {"ReplacedGUID",
       "ReplacedDate",
       false,
       "ReplacedDate",
       {{"OldGUID", kQ},
        {"NewGUID", kQ},
        {"Type", kQ},
        {"ReplacedUser", kQ},
        {"ReplacedDate", kN},
        {"ReplacedTime", kN}},
       "Could not export the ReplacedGUID records"},
      Stamped("User", "AddedByDate", {{"UserGUID", kQ}, {"User", kQ}, {"Organization", kQ}},
              "Could not export the User records"),
  };
}

}  // namespace

const std::vector<ExportStep>& ExportSteps() {
  static const std::vector<ExportStep> steps = MakeSteps();
  return steps;
}

const std::vector<LookupSearch>& LookupSearches() {
  static const std::vector<LookupSearch> searches = {
      {"CropCountry", "CropID", "Crop", false},
      {"CropCountryPathogen", "CropCountryID", "CropCountry", false},
      {"CropCountryPathogen", "PathogenID", "Pathogen", false},
      {"CropSynonym", "CropID", "Crop", true},
      {"CropLink", "CropID", "Crop", true},
      {"CropLink", "LinkID", "Link", false},
      {"PathogenCrop", "PathogenID", "Pathogen", true},
      {"PathogenCrop", "CropID", "Crop", true},
      {"PathogenCropLink", "PathogenCropID", "PathogenCrop", false},
      {"PathogenCropLink", "LinkID", "Link", true},
      {"PathogenLink", "PathogenID", "Pathogen", true},
      {"PathogenLink", "LinkID", "Link", true},
      {"PathogenSynonym", "PathogenID", "Pathogen", true},
  };
  return searches;
}

const QStringList& ClearedTables() {
  static const QStringList tables = {"Change",
                                     "Country",
                                     "Crop",
                                     "CropCountry",
                                     "CropCountryPathogen",
                                     "CropLink",
                                     "CropSynonym",
                                     "Link",
                                     "Pathogen",
                                     "PathogenCrop",
                                     "PathogenCropLink",
                                     "PathogenLink",
                                     "PathogenSynonym",
                                     "ReplacedGUID",
                                     "User",
                                     "ID_GUID_lookup"};
  return tables;
}

}  // namespace tolvane::exchange
