#include "reports/report_columns.h"

#include "core/settings.h"

namespace tolvane::reports {

const std::vector<ColumnSpec>& ImportRequirementColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"CropCountry ID", "CropCountry.CropCountryID", "ShowCropCountryID=", 1450,
       ValueKind::kNumber},
      {"CropCountry GUID", "CropCountry.CropCountryGUID", "ShowCropCountryGUID=", 2250,
       ValueKind::kText},
      {"Crop", "CropCountry.CropID", nullptr, 1250, ValueKind::kCropName},
      {"Country", "CropCountry.Country", nullptr, 2000, ValueKind::kText},
      {"Import Permit Required", "CropCountry.ImportPermitRequired",
       "ShowImportPermitRequired=", 850, ValueKind::kText},
      {"Shipping Requirement", "CropCountry.ShippingRequirement", "ShowShippingRequirement=", 2850,
       ValueKind::kText},
      {"Chemical Treatment", "CropCountry.ChemicalTreatment", "ShowChemicalTreatment=", 2850,
       ValueKind::kText},
      {"Non-GMO Required", "CropCountry.NonGMO", "ShowNonGMO=", 850, ValueKind::kText},
      {"Added By", "CropCountry.AddedBy", "ShowCropCountryAddedBy=", 3750, ValueKind::kStamp},
      {"Changed By", "CropCountry.ChangedBy", "ShowCropCountryChangedBy=", 3750, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& PathogenColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Pathogen Name", "Pathogen.Pathogen", nullptr, 4000, ValueKind::kText},
      {"Pathogen ID", "Pathogen.PathogenID", "ShowPathogenID=", 1250, ValueKind::kNumber},
      {"Pathogen GUID", "Pathogen.PathogenGUID", "ShowPathogenGUID=", 4000, ValueKind::kText},
      {"Pathogen Type", "Pathogen.Type", "ShowPathogenType=", 1250, ValueKind::kText},
      {"Pathogen Comments", "Pathogen.Description", "ShowPathogenDescription=", 4000,
       ValueKind::kText},
      {"Added By", "Pathogen.AddedBy", "ShowPathogenAddedBy=", 3500, ValueKind::kStamp},
      {"Changed By", "Pathogen.ChangedBy", "ShowPathogenChangedBy=", 3500, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& CountryColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Country", "Country.Country", nullptr, 2250, ValueKind::kText},
      {"Country GUID", "Country.CountryGUID", "ShowCountryGUID=", 4000, ValueKind::kText},
      {"ISO_2", "Country.ISO_2", "ShowCountryISO_2=", 850, ValueKind::kText},
      {"ISO_3", "Country.ISO_3", "ShowCountryISO_3=", 850, ValueKind::kText},
      {"Country Region", "Country.Region", "ShowCountryRegion=", 1750, ValueKind::kText},
      {"Added By", "Country.AddedBy", "ShowCountryAddedBy=", 3500, ValueKind::kStamp},
      {"Changed By", "Country.ChangedBy", "ShowCountryChangedBy=", 3500, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& ReferenceColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Reference", "Link.Link", nullptr, 4000, ValueKind::kText},
      {"Reference ID", "Link.LinkID", "ShowLinkID=", 1250, ValueKind::kNumber},
      {"Reference GUID", "Link.LinkGUID", "ShowLinkGUID=", 4000, ValueKind::kText},
      {"Reference Type", "Link.Type", "ShowLinkType=", 1250, ValueKind::kText},
      {"Optional Reference Path", "Link.OptionalLinkPath", "ShowOptionalLinkPath=", 4000,
       ValueKind::kText},
      {"Reference Comments", "Link.Description", "ShowLinkDescription=", 2250, ValueKind::kText},
      {"Added By", "Link.AddedBy", "ShowLinkAddedBy=", 3500, ValueKind::kStamp},
      {"Changed By", "Link.ChangedBy", "ShowLinkChangedBy=", 3500, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& CropColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Crop Name", "Crop.CropName", nullptr, 3000, ValueKind::kText},
      {"Crop ID", "Crop.CropID", "ShowCropID=", 1450, ValueKind::kNumber},
      {"Crop GUID", "Crop.CropGUID", "ShowCropGUID=", 2250, ValueKind::kText},
      {"Data Provider", "Crop.DataProvider", "ShowCropDataProvider=", 2250, ValueKind::kText},
      {"Verified By", "Crop.VerifiedBy", "ShowCropVerifiedBy=", 2250, ValueKind::kText},
      {"Crop Comments", "Crop.Description", "ShowCropDescription=", 2250, ValueKind::kText},
      {"Treatment", "Crop.Treatment", "ShowCropTreatment=", 2250, ValueKind::kText},
      {"Best Practices", "Crop.BestPractices", "ShowCropBestPractices=", 2250, ValueKind::kText},
      {"Added By", "Crop.AddedBy", "ShowCropAddedBy=", 3750, ValueKind::kStamp},
      {"Changed By", "Crop.ChangedBy", "ShowCropChangedBy=", 3750, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& PathogenCropColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"PathogenCrop Title", "PathogenCrop.Title", "ShowPathogenCropTitle=", 6000,
       ValueKind::kText},
      {"PathogenCrop ID", "PathogenCrop.PathogenCropID", "ShowPathogenCropID=", 1250,
       ValueKind::kNumber},
      {"ColPathogenCrop GUID", "PathogenCrop.PathogenCropGUID", "ShowPathogenCropGUID=", 4000,
       ValueKind::kText},
      {"PathogenCrop Comments", "PathogenCrop.Description", "ShowPathogenCropDesc=", 4000,
       ValueKind::kText},
      {"Phytosanitary Importance", "PathogenCrop.Importance", "ShowPathCropImportance=", 2250,
       ValueKind::kText},
      {"Significance", "PathogenCrop.Significance", "ShowPathCropSignificance=", 1250,
       ValueKind::kText},
      {"Symptoms", "PathogenCrop.Symptoms", "ShowPathCropSymptoms=", 2250, ValueKind::kText},
      {"Biology or Transmission", "PathogenCrop.BiologyTransmission",
       "ShowBiologyTransmission=", 2250, ValueKind::kText},
      {"Detection or Indexing", "PathogenCrop.Detection_or_Indexing",
       "ShowPathCropDetection=", 2250, ValueKind::kText},
      {"Treatment and control", "PathogenCrop.Treatment", "ShowPathCropTreatment=", 2250,
       ValueKind::kText},
      {"Additional Info for Identification", "PathogenCrop.ParticleMorphology",
       "ShowParticleMorphology=", 1250, ValueKind::kText},
      {"Pathogen Hosts", "PathogenCrop.Cause", "ShowPathCropCause=", 1250, ValueKind::kText},
      {"Geographical Distribution", "PathogenCrop.GeographicalDistribution",
       "ShowGeographicalDistribution=", 2250, ValueKind::kText},
      {"Added By", "PathogenCrop.AddedBy", "ShowPathogenCropAddedBy=", 3500, ValueKind::kStamp},
      {"Changed By", "PathogenCrop.ChangedBy", "ShowPathogenCropChangedBy=", 3500,
       ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& CropSynonymColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Crop Synonym", "CropSynonym.CropSynonym", nullptr, 3000, ValueKind::kText},
      {"Crop Synonym ID", "CropSynonym.CropSynonymID", "ShowCropSynonymID=", 1250,
       ValueKind::kNumber},
      {"Crop Synonym GUID", "CropSynonym.CropSynonymGUID", "ShowCropSynonymGUID=", 4000,
       ValueKind::kText},
      {"Crop Synonym Type", "CropSynonym.Type", "ShowCropSynonymType=", 1250, ValueKind::kText},
      {"Crop Synonym Comments", "CropSynonym.Description", "ShowCropSynonymDesc=", 4000,
       ValueKind::kText},
      {"Added By", "CropSynonym.AddedBy", "ShowCropSynonymAddedBy=", 3000, ValueKind::kStamp},
      {"Changed By", "CropSynonym.ChangedBy", "ShowCropSynonymChangedBy=", 3000, ValueKind::kStamp},
  };
  return columns;
}

const std::vector<ColumnSpec>& PathogenSynonymColumns() {
  static const std::vector<ColumnSpec> columns = {
      {"Pathogen Synonym", "PathogenSynonym.PathogenSynonym", nullptr, 1250, ValueKind::kText},
      {"Pathogen Synonym ID", "PathogenSynonym.PathogenSynonymID", "ShowPathogenSynonymID=", 1250,
       ValueKind::kNumber},
      {"Pathogen Synonym GUID", "PathogenSynonym.PathogenSynonymGUID",
       "ShowPathogenSynonymGUID=", 4000, ValueKind::kText},
      {"Pathogen Synonym Type", "PathogenSynonym.Type", "ShowPathogenSynonymType=", 1250,
       ValueKind::kText},
      {"Pathogen Synonym Comments", "PathogenSynonym.Description", "ShowPathogenSynonymDesc=", 4000,
       ValueKind::kText},
      {"Added By", "PathogenSynonym.AddedBy", "ShowPathogenSynonymAddedBy=", 3000,
       ValueKind::kStamp},
      {"Changed By", "PathogenSynonym.ChangedBy", "ShowPathogenSynonymChangedBy=", 3000,
       ValueKind::kStamp},
  };
  return columns;
}

std::vector<const ColumnSpec*> VisibleColumns(const std::vector<ColumnSpec>& columns,
                                              const core::Settings& settings) {
  std::vector<const ColumnSpec*> visible;
  for (const ColumnSpec& column : columns) {
    if (!column.show_key || settings.Switch(QString::fromLatin1(column.show_key))) {
      visible.push_back(&column);
    }
  }
  return visible;
}

}  // namespace tolvane::reports
