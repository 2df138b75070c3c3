/*
 * Defines the fixed column tables each report list draws on, and picks the ones a given report
 * shows. Each list function builds its vector once, through a Source bound to one table of the
 * store's table list. Source turns a column's part (ID, GUID, label) or its name into the
 * qualified "Table.Column" field, asserting in debug builds that the column exists. The vectors
 * are function-local statics, so the references handed out, and the ColumnSpec pointers
 * VisibleColumns returns into them, stay valid for the rest of the program. VisibleColumns filters
 * a list against the Show switches in the settings and keeps its order.
 */
#include "reports/report_columns.h"

#include <algorithm>

#include "core/settings.h"
#include "store/schema.h"

namespace tolvane::reports {
namespace {

// The columns of one table's list, named as the table list names them: its ID, GUID and label
// columns by their part, every other column by its name, checked against the list.
class Source {
 public:
  // The table must be in the table list, because FindTable's result is dereferenced without a
  // check; Source keeps a reference to that table, not a copy of it.
  explicit Source(QStringView table) : table_(*store::FindTable(table)) {}

  // The ID is the only part typed kNumber, so it is written in decimal; GUID, label and named
  // columns are all kText, trimmed and empty when null.
  ColumnSpec Id(const char* header, const char* show_key, int width) const {
    return {header, Field(table_.id_column), show_key, width, ValueKind::kNumber};
  }
  ColumnSpec Guid(const char* header, const char* show_key, int width) const {
    return {header, Field(table_.guid_column), show_key, width, ValueKind::kText};
  }
  ColumnSpec Label(const char* header, const char* show_key, int width) const {
    return {header, Field(table_.label_column), show_key, width, ValueKind::kText};
  }
  ColumnSpec Text(const char* header, QStringView column, const char* show_key, int width) const {
    return {header, Field(column), show_key, width, ValueKind::kText};
  }
  // The name of the crop whose ID the table's crop column holds.
  ColumnSpec CropName(const char* header, const char* show_key, int width) const {
    // The crop column is found by its parent being Crop, not by its name, so the field takes
    // whatever the table calls that column; the first such column wins.
    const auto column =
        std::ranges::find(table_.columns, QStringLiteral("Crop"), &store::Column::parent);
    // Only tables that carry a crop column may use CropName, as CropCountry does below.
    Q_ASSERT(column != table_.columns.end());
    return {header, Field(column->name), show_key, width, ValueKind::kCropName};
  }
  // The stamp of the row's addition or of its last change.
  ColumnSpec Added(const char* header, const char* show_key, int width) const {
    return Stamp(header, QStringLiteral("AddedBy"), show_key, width);
  }
  ColumnSpec Changed(const char* header, const char* show_key, int width) const {
    return Stamp(header, QStringLiteral("ChangedBy"), show_key, width);
  }

 private:
  // Returns the name the table list stores for the column found, not the text passed in; for
  // example u"NonGMO" on CropCountry gives "CropCountry.NonGMO".
  QString Field(QStringView column) const {
    const store::Column* found = table_.Find(column);
    Q_ASSERT(found != nullptr);
    return table_.name + u'.' + found->name;
  }
  ColumnSpec Stamp(const char* header, const QString& prefix, const char* show_key,
                   int width) const {
    // A stamp spans three columns sharing a prefix; only the User one is asserted. The field is
    // the bare prefix, such as "Crop.AddedBy", as ColumnSpec describes for kStamp.
    Q_ASSERT(table_.Find(prefix + QStringLiteral("User")) != nullptr);
    return {header, table_.name + u'.' + prefix, show_key, width, ValueKind::kStamp};
  }

  const store::Table& table_;
};

}  // namespace

const std::vector<ColumnSpec>& ImportRequirementColumns() {
  // The lambda runs on the first call only; a function-local static is initialised once even with
  // several threads, and every later call returns the same vector.
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"CropCountry");
    // The order below is the order shown. Crop and Country have no Show key, so every
    // import-requirement report has them; widths are twips, where 1440 make an inch.
    return std::vector<ColumnSpec>{
        source.Id("CropCountry ID", "ShowCropCountryID=", 1450),
        source.Guid("CropCountry GUID", "ShowCropCountryGUID=", 2250),
        source.CropName("Crop", nullptr, 1250),
        source.Label("Country", nullptr, 2000),
        source.Text("Import Permit Required", u"ImportPermitRequired",
                    "ShowImportPermitRequired=", 850),
        source.Text("Shipping Requirement", u"ShippingRequirement",
                    "ShowShippingRequirement=", 2850),
        source.Text("Chemical Treatment", u"ChemicalTreatment", "ShowChemicalTreatment=", 2850),
        source.Text("Non-GMO Required", u"NonGMO", "ShowNonGMO=", 850),
        source.Added("Added By", "ShowCropCountryAddedBy=", 3750),
        source.Changed("Changed By", "ShowCropCountryChangedBy=", 3750),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& PathogenColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"Pathogen");
    // Here only the name is always shown, and it leads, unlike the import list where the ID leads.
    return std::vector<ColumnSpec>{
        source.Label("Pathogen Name", nullptr, 4000),
        source.Id("Pathogen ID", "ShowPathogenID=", 1250),
        source.Guid("Pathogen GUID", "ShowPathogenGUID=", 4000),
        source.Text("Pathogen Type", u"Type", "ShowPathogenType=", 1250),
        source.Text("Pathogen Comments", u"Description", "ShowPathogenDescription=", 4000),
        source.Added("Added By", "ShowPathogenAddedBy=", 3500),
        source.Changed("Changed By", "ShowPathogenChangedBy=", 3500),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& CountryColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"Country");
    // The country list has no ID entry: only label, GUID, the two ISO codes, region and the two
    // stamps.
    return std::vector<ColumnSpec>{
        source.Label("Country", nullptr, 2250),
        source.Guid("Country GUID", "ShowCountryGUID=", 4000),
        source.Text("ISO_2", u"ISO_2", "ShowCountryISO_2=", 850),
        source.Text("ISO_3", u"ISO_3", "ShowCountryISO_3=", 850),
        source.Text("Country Region", u"Region", "ShowCountryRegion=", 1750),
        source.Added("Added By", "ShowCountryAddedBy=", 3500),
        source.Changed("Changed By", "ShowCountryChangedBy=", 3500),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& ReferenceColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    // The reference list reads the Link table, so its Show keys use Link names while its headers
    // say Reference.
    const Source source(u"Link");
    return std::vector<ColumnSpec>{
        source.Label("Reference", nullptr, 4000),
        source.Id("Reference ID", "ShowLinkID=", 1250),
        source.Guid("Reference GUID", "ShowLinkGUID=", 4000),
        source.Text("Reference Type", u"Type", "ShowLinkType=", 1250),
        source.Text("Optional Reference Path", u"OptionalLinkPath", "ShowOptionalLinkPath=", 4000),
        source.Text("Reference Comments", u"Description", "ShowLinkDescription=", 2250),
        source.Added("Added By", "ShowLinkAddedBy=", 3500),
        source.Changed("Changed By", "ShowLinkChangedBy=", 3500),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& CropColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"Crop");
    return std::vector<ColumnSpec>{
        source.Label("Crop Name", nullptr, 3000),
        source.Id("Crop ID", "ShowCropID=", 1450),
        source.Guid("Crop GUID", "ShowCropGUID=", 2250),
        source.Text("Data Provider", u"DataProvider", "ShowCropDataProvider=", 2250),
        source.Text("Verified By", u"VerifiedBy", "ShowCropVerifiedBy=", 2250),
        source.Text("Crop Comments", u"Description", "ShowCropDescription=", 2250),
        source.Text("Treatment", u"Treatment", "ShowCropTreatment=", 2250),
        source.Text("Best Practices", u"BestPractices", "ShowCropBestPractices=", 2250),
        source.Added("Added By", "ShowCropAddedBy=", 3750),
        source.Changed("Changed By", "ShowCropChangedBy=", 3750),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& PathogenCropColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"PathogenCrop");
    // Every PathogenCrop column, the title included, has a Show key, so with all these switches
    // off VisibleColumns returns an empty list for it.
    return std::vector<ColumnSpec>{
        source.Label("PathogenCrop Title", "ShowPathogenCropTitle=", 6000),
        source.Id("PathogenCrop ID", "ShowPathogenCropID=", 1250),
        source.Guid("ColPathogenCrop GUID", "ShowPathogenCropGUID=", 4000),
        source.Text("PathogenCrop Comments", u"Description", "ShowPathogenCropDesc=", 4000),
        source.Text("Phytosanitary Importance", u"Importance", "ShowPathCropImportance=", 2250),
        source.Text("Significance", u"Significance", "ShowPathCropSignificance=", 1250),
        source.Text("Symptoms", u"Symptoms", "ShowPathCropSymptoms=", 2250),
        source.Text("Biology or Transmission", u"BiologyTransmission",
                    "ShowBiologyTransmission=", 2250),
        source.Text("Detection or Indexing", u"Detection_or_Indexing",
                    "ShowPathCropDetection=", 2250),
        source.Text("Treatment and control", u"Treatment", "ShowPathCropTreatment=", 2250),
        source.Text("Additional Info for Identification", u"ParticleMorphology",
                    "ShowParticleMorphology=", 1250),
        source.Text("Pathogen Hosts", u"Cause", "ShowPathCropCause=", 1250),
        source.Text("Geographical Distribution", u"GeographicalDistribution",
                    "ShowGeographicalDistribution=", 2250),
        source.Added("Added By", "ShowPathogenCropAddedBy=", 3500),
        source.Changed("Changed By", "ShowPathogenCropChangedBy=", 3500),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& CropSynonymColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    // The synonym lists share one shape: label always shown, then ID, GUID, type, comments and
    // stamps behind Show keys.
    const Source source(u"CropSynonym");
    return std::vector<ColumnSpec>{
        source.Label("Crop Synonym", nullptr, 3000),
        source.Id("Crop Synonym ID", "ShowCropSynonymID=", 1250),
        source.Guid("Crop Synonym GUID", "ShowCropSynonymGUID=", 4000),
        source.Text("Crop Synonym Type", u"Type", "ShowCropSynonymType=", 1250),
        source.Text("Crop Synonym Comments", u"Description", "ShowCropSynonymDesc=", 4000),
        source.Added("Added By", "ShowCropSynonymAddedBy=", 3000),
        source.Changed("Changed By", "ShowCropSynonymChangedBy=", 3000),
    };
  }();
  return columns;
}

const std::vector<ColumnSpec>& PathogenSynonymColumns() {
  static const std::vector<ColumnSpec> columns = [] {
    const Source source(u"PathogenSynonym");
    return std::vector<ColumnSpec>{
        source.Label("Pathogen Synonym", nullptr, 1250),
        source.Id("Pathogen Synonym ID", "ShowPathogenSynonymID=", 1250),
        source.Guid("Pathogen Synonym GUID", "ShowPathogenSynonymGUID=", 4000),
        source.Text("Pathogen Synonym Type", u"Type", "ShowPathogenSynonymType=", 1250),
        source.Text("Pathogen Synonym Comments", u"Description", "ShowPathogenSynonymDesc=", 4000),
        source.Added("Added By", "ShowPathogenSynonymAddedBy=", 3000),
        source.Changed("Changed By", "ShowPathogenSynonymChangedBy=", 3000),
    };
  }();
  return columns;
}

std::vector<const ColumnSpec*> VisibleColumns(const std::vector<ColumnSpec>& columns,
                                              const core::Settings& settings) {
  std::vector<const ColumnSpec*> visible;
  for (const ColumnSpec& column : columns) {
    // A null show_key means the column is always shown. Otherwise the key is looked up as a switch
    // exactly as written, trailing '=' included.
    if (!column.show_key || settings.Switch(QString::fromLatin1(column.show_key))) {
      visible.push_back(&column);
    }
  }
  // The pointers refer into `columns`, so they last only as long as that vector; for the static
  // lists above, that is the rest of the program.
  return visible;
}

}  // namespace tolvane::reports
