#pragma once

#include <QString>

// The names of the columns the record classes read and write, one constant each, so that a
// column is spelled once; the tables themselves (their columns, keys and order) are listed in
// store/schema.h.
namespace tolvane::store::col {

// The six stamps that end every editable table.
inline const QString kAddedByUser = QStringLiteral("AddedByUser");
inline const QString kAddedByDate = QStringLiteral("AddedByDate");
inline const QString kAddedByTime = QStringLiteral("AddedByTime");
inline const QString kChangedByUser = QStringLiteral("ChangedByUser");
inline const QString kChangedByDate = QStringLiteral("ChangedByDate");
inline const QString kChangedByTime = QStringLiteral("ChangedByTime");

// Columns more than one table has.
inline const QString kDescription = QStringLiteral("Description");
inline const QString kType = QStringLiteral("Type");
inline const QString kTreatment = QStringLiteral("Treatment");

// Crop and its synonyms.
inline const QString kCropId = QStringLiteral("CropID");
inline const QString kCropGuid = QStringLiteral("CropGUID");
inline const QString kCropName = QStringLiteral("CropName");
inline const QString kDataProvider = QStringLiteral("DataProvider");
inline const QString kVerifiedBy = QStringLiteral("VerifiedBy");
inline const QString kBestPractices = QStringLiteral("BestPractices");
inline const QString kCropSynonym = QStringLiteral("CropSynonym");

// Pathogen and its synonyms.
inline const QString kPathogenId = QStringLiteral("PathogenID");
inline const QString kPathogenGuid = QStringLiteral("PathogenGUID");
inline const QString kPathogen = QStringLiteral("Pathogen");
inline const QString kPathogenSynonym = QStringLiteral("PathogenSynonym");

// Country.
inline const QString kCountry = QStringLiteral("Country");
inline const QString kCountryGuid = QStringLiteral("CountryGUID");
inline const QString kIso2 = QStringLiteral("ISO_2");
inline const QString kIso3 = QStringLiteral("ISO_3");
inline const QString kRegion = QStringLiteral("Region");

// CropCountry: the import requirements of a crop in a country.
inline const QString kCropCountryId = QStringLiteral("CropCountryID");
inline const QString kCropCountryGuid = QStringLiteral("CropCountryGUID");
inline const QString kImportPermitRequired = QStringLiteral("ImportPermitRequired");
inline const QString kShippingRequirement = QStringLiteral("ShippingRequirement");
inline const QString kChemicalTreatment = QStringLiteral("ChemicalTreatment");
inline const QString kNonGmo = QStringLiteral("NonGMO");

// Link: the references.
inline const QString kLinkId = QStringLiteral("LinkID");
inline const QString kLinkGuid = QStringLiteral("LinkGUID");
inline const QString kLink = QStringLiteral("Link");
inline const QString kOptionalLinkPath = QStringLiteral("OptionalLinkPath");

// PathogenCrop: the data sheets.
inline const QString kPathogenCropId = QStringLiteral("PathogenCropID");
inline const QString kPathogenCropGuid = QStringLiteral("PathogenCropGUID");
inline const QString kTitle = QStringLiteral("Title");
inline const QString kImportance = QStringLiteral("Importance");
inline const QString kSignificance = QStringLiteral("Significance");
inline const QString kSymptoms = QStringLiteral("Symptoms");
inline const QString kBiologyTransmission = QStringLiteral("BiologyTransmission");
inline const QString kDetectionOrIndexing = QStringLiteral("Detection_or_Indexing");
inline const QString kParticleMorphology = QStringLiteral("ParticleMorphology");
inline const QString kCause = QStringLiteral("Cause");
inline const QString kGeographicalDistribution = QStringLiteral("GeographicalDistribution");

// User.
inline const QString kUser = QStringLiteral("User");
inline const QString kUserGuid = QStringLiteral("UserGUID");
inline const QString kOrganization = QStringLiteral("Organization");

// The audit tables' user columns.
inline const QString kChangeUser = QStringLiteral("ChangeUser");
inline const QString kReplacedUser = QStringLiteral("ReplacedUser");

}  // namespace tolvane::store::col
