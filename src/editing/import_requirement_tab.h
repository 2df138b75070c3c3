#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "editing/editing_tab.h"
#include "records/import_requirements.h"

class QLineEdit;
namespace Ui {
class tabImportReq;
}

namespace tolvane::editing {

// The "Import Req" tab: what one country asks before it accepts germplasm of one crop, with
// the pathogens it wants tested for. The tab is driven by the pair crop and country: choosing
// or finding either shows the record of the pair, or, when the pair has none yet, empties the
// record's ID, stamps and pathogen list and keeps what was typed, so it can be added.
class ImportRequirementTab : public EditingTab {
  Q_OBJECT

 public:
  explicit ImportRequirementTab(shell::FrmMain& window);
  ~ImportRequirementTab() override;

  Ui::tabImportReq& form() { return *form_; }
  void Clear() override;
  QLineEdit* KeyBox() override;

  void Show() override { ShowImportRequirement(); }
  void Add() override { AddImportRequirement(); }
  void Update() override { UpdateImportRequirement(); }
  void Delete() override { DeleteImportRequirement(); }

  // Shows the record whose Import ID is in txtCropCountryID, with its flag and pathogens.
  void ShowImportRequirement();
  // A crop chosen in cmbCrop, a country chosen in cmbCountry2.
  void ChooseImportCrop();
  void ChooseImportCountry();
  // Shows the crop whose ID is in txtCrop5ID and, with a country chosen, the pair's record.
  void ShowImportCrop();
  // Searches by part of the crop name, part of the country name.
  void FindImportCrop();
  void FindImportCountry();
  void AddImportRequirement();
  void UpdateImportRequirement();
  void DeleteImportRequirement();

 protected:
  // A requirement is named by its crop and its country.
  QString ShownName() const override;

 signals:
  // Evidence Sheet: the crop and the country the tab shows (trimmed). The program hands
  // them to the report windows, which this library does not know.
  void EvidenceSheetRequested(const QString& crop, const QString& country);

 private:
  // What add and update agree on: the crop and the country as stored.
  struct Pair {
    qint32 crop_id = 0;
    QString crop;     // as typed, trimmed
    QString country;  // as stored
  };

  // Shows the record of the crop and the country in cmbCountry2, or empties the record's ID,
  // stamps and pathogens when the pair has none. False when the store could not be read.
  bool FindRequirementForPair(qint64 crop_id);
  // The checks add and update share, each with its message and focus, then the crop and the
  // country looked up by name (their boxes take the stored values). Nothing after a message;
  // a store failure ends on the failure path with `failure`.
  std::optional<Pair> CheckFields(const QString& failure);
  // What add and update write: the pair, and the other fields as the screen shows them.
  records::ImportRequirementValues ScreenValues(const Pair& pair);
  // Shows the flag of a country of the store by its ISO 2 letter code.
  void ShowCountryFlag(const QString& iso2);
  std::unique_ptr<Ui::tabImportReq> form_;
};

}  // namespace tolvane::editing
