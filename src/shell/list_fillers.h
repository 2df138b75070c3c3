#pragma once

#include <QString>
#include <array>
#include <memory>

class QAbstractItemModel;
class QComboBox;
class QStringListModel;

namespace tolvane::core {
class Session;
}  // namespace tolvane::core

namespace tolvane::shell {

// The lookup lists of the main window: crops, countries, pathogens, regions, the type lists
// and the references. Every filler keeps the text its boxes show, reports a failing
// statement through the store error report, and leaves what it added so far. The editing
// tabs call them again after each add, rename and delete, naming only the group they touched.
// The values come from the record layer (records/lookup_lists.h); the fillers only fill the
// boxes with them.
//
// List selectors: "All", "Crop", "CropSynonym", "PathogenCrop", "Import", "Country",
// "Pathogen", "PathogenSynonym", "Region"; a filler ignores the ones it does not know.
//
// The crop boxes share one list of names, and so do the pathogen boxes: a store may hold
// hundreds of thousands of them, read once per refill and held once. A selector of the
// kind refills that one list; the boxes of the groups it names take the text of their
// group's first box, every other box keeps its own.
class ListFillers {
 public:
  // The boxes the fillers fill. Each belongs to the tab that shows it, which hands it over
  // here when it sets its form up; a box no tab handed over is left out.
  struct Boxes {
    // Crop names, by the selector of their group.
    QComboBox* crop = nullptr;                       // "Crop"
    QComboBox* crop_synonym_crop = nullptr;          // "CropSynonym"
    std::array<QComboBox*, 3> sheet_crops{};         // "PathogenCrop"
    QComboBox* import_crop = nullptr;                // "Import"
    QComboBox* country = nullptr;                    // "Country"
    QComboBox* import_country = nullptr;             // "Import"
    QComboBox* pathogen = nullptr;                   // "Pathogen"
    QComboBox* pathogen_synonym_pathogen = nullptr;  // "PathogenSynonym"
    std::array<QComboBox*, 3> sheet_pathogens{};     // "PathogenCrop"
    QComboBox* region = nullptr;
    QComboBox* crop_synonym_types = nullptr;
    QComboBox* pathogen_synonym_types = nullptr;
    QComboBox* pathogen_types = nullptr;
    QComboBox* reference_types = nullptr;
    QComboBox* importance = nullptr;
    QComboBox* references = nullptr;
  };

  explicit ListFillers(core::Session& session);
  ~ListFillers();

  Boxes& boxes() { return boxes_; }
  // Gives every crop box and every pathogen box handed over so far the list of its kind.
  void ShareNameLists();
  // The lists of names the crop and pathogen boxes share.
  QAbstractItemModel& crop_names();
  QAbstractItemModel& pathogen_names();

  // Also rebuilds the session's crop name cache from every crop, excluded or not.
  void FillCropLists(const QString& selector, const QString& exclusion = {});
  void FillCountryLists(const QString& selector, const QString& exclusion = {});
  void FillPathogenLists(const QString& selector, const QString& exclusion = {});
  // Empties the region list whatever the selector; only "All" and "Region" fill it again.
  void FillRegionList(const QString& selector, const QString& exclusion = {});
  void FillCropSynonymTypes();
  void FillPathogenSynonymTypes();
  void FillPathogenTypes();
  void FillReferenceTypes();
  void FillImportanceList();
  void FillReferenceList();

  // Every list, in the order the main window's load fills them.
  void FillAll();

 private:
  core::Session& session_;
  Boxes boxes_;
  std::unique_ptr<QStringListModel> crop_names_;
  std::unique_ptr<QStringListModel> pathogen_names_;
};

// The fixed-value boxes of the report window.
void FillFixedCropList(core::Session& session, QComboBox& box, const QString& exclusion = {});
void FillFixedCountryList(core::Session& session, QComboBox& box, const QString& exclusion = {});
void FillFixedPathogenList(core::Session& session, QComboBox& box, const QString& exclusion = {});
void FillFixedRegionList(core::Session& session, QComboBox& box, const QString& exclusion = {});

}  // namespace tolvane::shell
