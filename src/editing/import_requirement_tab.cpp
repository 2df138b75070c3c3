/*
 * Edits import requirement records, each tying one crop to one country. ShowImportRequirement
 * fills the tab from a record ID with the stamps, the country flag, the crop name and the pathogen
 * list. Choosing or searching a crop or a country ends in FindRequirementForPair. That call shows
 * the stored record for the pair or leaves the typed values as a new, unsaved record. Add, Update
 * and Delete first validate with CheckFields or the ID text, then write through
 * records::ImportRequirements with an audit trail and report through the prompter. The frame
 * buttons are handed to the main window with ConnectFrame.
 */
#include "editing/import_requirement_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/flag_zip.h"
#include "records/countries.h"
#include "records/crops.h"
#include "records/import_requirements.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "ui_tabImportReq.h"

namespace tolvane::editing {
namespace {

// These texts are passed to CheckFields as its failure message, so a store error during validation
// reports the same text as a failed write.
const QString kAddFailure = QStringLiteral("Could not add this Import requirements record");
const QString kUpdateFailure = QStringLiteral("Could not update this Import (CropCountry) record");
const QString kDeleteFailure = QStringLiteral("Could not delete this Import requirements record");

// For crop "Maize" and country "Kenya" this gives "Import requirements record for Crop 'Maize' and
// Country 'Kenya'"; callers add "The " or the outcome around it.
QString PairText(const QString& crop, const QString& country) {
  return QStringLiteral("Import requirements record for Crop '") + crop +
         QStringLiteral("' and Country '") + country + u'\'';
}

}  // namespace

ImportRequirementTab::ImportRequirementTab(shell::FrmMain& window)
    : EditingTab(window, shell::kImportTab), form_(MakeForm<Ui::tabImportReq>()) {
  Ui::tabImportReq& form = this->form();
  window.ConnectFrame(shell::kImportTab, {form.cmdAdd8, form.cmdUpdate8, form.cmdDelete8,
                                          form.cmdClear8, form.cmdPrev8, form.cmdNext8});
  fillers().boxes().import_crop = form.cmbCrop;
  fillers().boxes().import_country = form.cmbCountry2;
  // No country yet, so no flag.
  form.picFlag1->hide();
  // Both Yes/No boxes start on index -1, so CheckFields rejects them until Yes or No is chosen.
  for (QComboBox* box : {form.cmbImportPermitReq, form.cmbNonGMO}) {
    box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    // Nothing is chosen until the person chooses.
    box->setCurrentIndex(-1);
  }
  // The trimmed crop and country text is sent as shown, even when empty or not a stored name.
  connect(form.cmdEvidenceSheet, &QPushButton::clicked, this, [this] {
    emit EvidenceSheetRequested(this->form().cmbCrop->currentText().trimmed(),
                                this->form().cmbCountry2->currentText().trimmed());
  });
  SearchOnEnter({{form.txtCropCountryID, form.cmdSearchImportID},
                 {form.cmbCrop, form.cmdSearchCrop5},
                 {form.txtCrop5ID, form.cmdSearchCrop5ID},
                 {form.cmbCountry2, form.cmdSearchCountry2}});
  TrackBoxes({form.cmbNonGMO, form.cmbImportPermitReq, form.txtShippingRequirement,
              form.txtChemicalTreatment});
  connect(form.cmdSearchImportID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowImportRequirement(); }));
  // The crop and the country choose the record shown, as its ID does.
  TrackSelectors({form.cmbCrop, form.txtCrop5ID, form.cmbCountry2});
  connect(form.cmdSearchCrop5, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { FindImportCrop(); }));
  connect(form.cmdSearchCrop5ID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowImportCrop(); }));
  connect(form.cmdSearchCountry2, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { FindImportCountry(); }));
  // activated fires only on the person's choice, not on setEditText, so showing a record does not
  // re-enter these handlers.
  connect(form.cmbCrop, &QComboBox::activated, this,
          Guarded(nullptr, [this] { ChooseImportCrop(); }));
  connect(form.cmbCountry2, &QComboBox::activated, this,
          Guarded(nullptr, [this] { ChooseImportCountry(); }));
}

ImportRequirementTab::~ImportRequirementTab() = default;

// The crop name and crop ID are not emptied, so they stay for the next record.
void ImportRequirementTab::Clear() {
  Ui::tabImportReq& form = this->form();
  EmptyBoxes({form.txtCropCountryID, form.cmbCountry2, form.cmbNonGMO, form.cmbImportPermitReq,
              form.txtShippingRequirement, form.txtChemicalTreatment, form.txtImportAdded,
              form.txtImportChanged, form.lstImportPathogens});
  form.picFlag1->hide();
}

QLineEdit* ImportRequirementTab::KeyBox() { return form().txtCropCountryID; }

// Example: "Maize in Kenya". It is empty when either box is empty.
QString ImportRequirementTab::ShownName() const {
  const QString crop = form_->cmbCrop->currentText().trimmed();
  const QString country = form_->cmbCountry2->currentText().trimmed();
  return crop.isEmpty() || country.isEmpty() ? QString() : crop + QStringLiteral(" in ") + country;
}

// When ShowId yields no ID, nothing more happens. Fields are filled before the country, crop and
// pathogen lookups, so a later failure leaves this record's earlier fields showing.
void ImportRequirementTab::ShowImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Import ID ") + form.txtCropCountryID->text().trimmed();
  const std::optional<qint32> id = ShowId(form.txtCropCountryID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCropCountryID->setFocus();
  };

  records::ImportRequirements requirements(main());
  const records::Lookup<records::ImportRequirement> record = requirements.Find(*id);
  // A missing record and a failed lookup both stop here, before any field is written.
  if (!record.found()) return fail();
  form.txtCropCountryID->setText(QString::number(record->id));
  form.txtCrop5ID->setText(QString::number(record->crop_id));
  // setEditText shows the stored text even when it is not an item of the box.
  form.cmbCountry2->setEditText(record->country);
  form.cmbNonGMO->setEditText(record->non_gmo);
  form.cmbImportPermitReq->setEditText(record->import_permit_required);
  form.txtShippingRequirement->setPlainText(record->shipping_requirement);
  form.txtChemicalTreatment->setPlainText(record->chemical_treatment);
  const records::RowStamps& stamps = record->stamps;
  form.txtImportAdded->setText(
      store::MakeStampText(stamps.added_user, stamps.added_date, stamps.added_time));
  form.txtImportChanged->setText(
      store::MakeStampText(stamps.changed_user, stamps.changed_date, stamps.changed_time));

  const records::Lookup<records::Country> country =
      records::Countries(main()).Find(record->country);
  if (country.failed()) return fail();
  // A record whose country is not in the store has no flag: the previous record's flag must
  // not stay beside it.
  if (country.found()) {
    ShowCountryFlag(country->iso2);
  } else {
    form.picFlag1->clear();
    form.picFlag1->hide();
  }

  // An ID with no stored crop leaves the crop box as it was.
  const records::Lookup<QString> crop = records::Crops(main()).FindNameById(record->crop_id);
  if (crop.failed()) return fail();
  if (crop.found()) form.cmbCrop->setEditText(*crop);

  // Every import pathogen is listed, however many.
  const std::optional<QStringList> pathogens = requirements.PathogenNames(*id);
  if (!pathogens) return fail();
  // The list is cleared first, so it holds only this record's pathogens.
  form.lstImportPathogens->clear();
  form.lstImportPathogens->addItems(*pathogens);

  Remember(form.txtCropCountryID->text().trimmed());
}

// Returns false only when the store lookup fails. The found case shows the record and the unfound
// case keeps the typed values as a new one; both return true. ShowImportRequirement reports its
// own failures and does not change the result.
bool ImportRequirementTab::FindRequirementForPair(qint64 crop_id) {
  Ui::tabImportReq& form = this->form();
  const records::Lookup<qint32> found = records::ImportRequirements(main()).IdOfPair(
      crop_id, form.cmbCountry2->currentText().trimmed());
  if (found.failed()) return false;
  if (!found.found()) {
    // What was typed for the record stays, ready to be added for this pair: unsaved until
    // Add stores it.
    form.lstImportPathogens->clear();
    form.txtCropCountryID->clear();
    form.txtImportAdded->clear();
    form.txtImportChanged->clear();
    MarkNewRecord();
    return true;
  }
  form.txtCropCountryID->setText(QString::number(*found));
  ShowImportRequirement();
  return true;
}

// An exact name lookup. A store failure is reported; an unknown name does nothing. A match sets
// the ID box, and ShowImportCrop then looks up the pair.
void ImportRequirementTab::ChooseImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty()) return;
  const records::Lookup<qint32> crop_id = records::Crops(main()).FindByName(crop);
  if (crop_id.failed()) return store::ReportMainErrors(prompter(), main());
  if (!crop_id.found()) return;
  form.txtCrop5ID->setText(QString::number(*crop_id));
  ShowImportCrop();
}

// A stored country replaces the typed text with its stored name and shows its flag. An unknown one
// leaves the box and flag as they were. The pair lookup still runs with the text as typed whenever
// the crop is stored.
void ImportRequirementTab::ChooseImportCountry() {
  Ui::tabImportReq& form = this->form();
  const QString country = form.cmbCountry2->currentText().trimmed();
  if (country.isEmpty()) return;
  const records::Lookup<records::Country> stored = records::Countries(main()).Find(country);
  if (stored.failed()) return store::ReportMainErrors(prompter(), main());
  if (stored.found()) {
    form.cmbCountry2->setEditText(stored->name);
    ShowCountryFlag(stored->iso2);
  }

  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty()) return;
  const records::Lookup<qint32> crop_id = records::Crops(main()).FindByName(crop);
  if (crop_id.failed()) return store::ReportMainErrors(prompter(), main());
  if (crop_id.found() && !FindRequirementForPair(*crop_id)) {
    store::ReportMainErrors(prompter(), main());
  }
}

// found() is false both for a missing crop and for a failed lookup, so each ends in the same
// not-found report. With no country, only the crop name is shown.
void ImportRequirementTab::ShowImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Crop ID ") + form.txtCrop5ID->text().trimmed();
  const std::optional<qint32> crop_id = ShowId(form.txtCrop5ID, not_found);
  if (!crop_id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCrop5ID->setFocus();
  };
  const records::Lookup<QString> crop = records::Crops(main()).FindNameById(*crop_id);
  if (!crop.found()) return fail();
  form.cmbCrop->setEditText(*crop);
  if (form.cmbCountry2->currentText().trimmed().isEmpty()) return;
  if (!FindRequirementForPair(*crop_id)) fail();
}

void ImportRequirementTab::FindImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty())
    return Warn(QStringLiteral("Please fill out the Crop name field"), form.cmbCrop);
  // A partial-name lookup; no match and a store failure both take the same report below.
  const records::Lookup<qint32> crop_id = records::Crops(main()).FindIdByPartOfName(crop);
  if (!crop_id.found()) {
    return store::ReportShowFailure(
        prompter(), main(), QStringLiteral("Could not find the crop string '") + crop + u'\'');
  }
  form.txtCrop5ID->setText(QString::number(*crop_id));
  ShowImportCrop();
}

// Takes the first country whose name holds the text, then repeats the exact lookup through
// ChooseImportCountry to show the flag and the pair.
void ImportRequirementTab::FindImportCountry() {
  Ui::tabImportReq& form = this->form();
  const QString country = form.cmbCountry2->currentText().trimmed();
  if (country.isEmpty()) {
    return Warn(QStringLiteral("Please fill out the Country name field"), form.cmbCountry2);
  }
  const records::Lookup<records::Country> found =
      records::Countries(main()).FindFirstByPartialName(country);
  if (found.failed()) {
    return store::ReportShowFailure(
        prompter(), main(),
        QStringLiteral("Could not find the country string '") + country + u'\'');
  }
  // A text that names no country does nothing.
  if (!found.found()) return;
  form.cmbCountry2->setEditText(found->name);
  ChooseImportCountry();
}

// The checks run in this order: country text, crop text, crop ID text, the two Yes/No boxes, then
// the store lookups. Each first failure warns and returns nullopt. On success both boxes hold
// stored values. For example, crop "Maize" stored as 12 with 99 typed leaves 12 in the ID box.
std::optional<ImportRequirementTab::Pair> ImportRequirementTab::CheckFields(
    const QString& failure) {
  Ui::tabImportReq& form = this->form();
  Pair pair;
  const QString country = form.cmbCountry2->currentText().trimmed();
  pair.crop = form.cmbCrop->currentText().trimmed();
  if (country.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Country field"), form.cmbCountry2);
    return std::nullopt;
  }
  if (pair.crop.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop Name field"), form.cmbCrop);
    return std::nullopt;
  }
  // The crop ID typed must look like one, though the crop named is what the record takes.
  switch (store::CheckIdText(form.txtCrop5ID->text()).state) {
    case store::IdText::State::kEmpty:
      Warn(QStringLiteral("Please fill out the Crop ID field"), form.txtCrop5ID);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Warn(QStringLiteral("Please fill out the Crop ID field with digits only"), form.txtCrop5ID);
      return std::nullopt;
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  // The match is exact and case-sensitive: "yes" or " Yes" is rejected.
  const auto yes_or_no = [](const QString& text) { return text == u"Yes" || text == u"No"; };
  if (!yes_or_no(form.cmbNonGMO->currentText())) {
    Warn(QStringLiteral("Please fill out NonGMO field with Yes or No"), form.cmbNonGMO);
    return std::nullopt;
  }
  if (!yes_or_no(form.cmbImportPermitReq->currentText())) {
    Warn(QStringLiteral("Please fill out Import Permit required field with Yes or No"),
         form.cmbImportPermitReq);
    return std::nullopt;
  }

  const records::Lookup<qint32> crop_id = records::Crops(main()).FindByName(pair.crop);
  if (crop_id.failed()) {
    store::ReportOperationFailure(prompter(), main(), failure);
    return std::nullopt;
  }
  if (!crop_id.found()) {
    Warn(QStringLiteral("The Crop Name '") + pair.crop + QStringLiteral("' does not exist"),
         form.cmbCrop);
    return std::nullopt;
  }
  pair.crop_id = *crop_id;
  form.txtCrop5ID->setText(QString::number(pair.crop_id));

  const records::Lookup<records::Country> stored = records::Countries(main()).Find(country);
  if (stored.failed()) {
    store::ReportOperationFailure(prompter(), main(), failure);
    return std::nullopt;
  }
  if (!stored.found()) {
    Warn(QStringLiteral("The Country '") + country + QStringLiteral("' does not exist"),
         form.cmbCountry2);
    return std::nullopt;
  }
  // The stored name replaces the typed country in both the result and the box.
  pair.country = stored->name;
  form.cmbCountry2->setEditText(pair.country);
  return pair;
}

// Brace initialization fills ImportRequirementValues in its declaration order: crop ID, country,
// permit, shipping, chemical treatment, then non-GMO.
records::ImportRequirementValues ImportRequirementTab::ScreenValues(const Pair& pair) {
  Ui::tabImportReq& form = this->form();
  return {pair.crop_id,
          pair.country,
          form.cmbImportPermitReq->currentText(),
          form.txtShippingRequirement->toPlainText(),
          form.txtChemicalTreatment->toPlainText(),
          form.cmbNonGMO->currentText()};
}

void ImportRequirementTab::AddImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const std::optional<Pair> pair = CheckFields(kAddFailure);
  if (!pair) return;
  store::AuditTrail audit = Audit();
  const records::ImportRequirementAddition added =
      records::ImportRequirements(main()).Add(audit, ScreenValues(*pair));
  switch (added.status) {
    case records::ImportRequirementAddition::Status::kFailed:
      return store::ReportOperationFailure(prompter(), main(), kAddFailure);
    case records::ImportRequirementAddition::Status::kExists:
      return Warn(QStringLiteral("The ") + PairText(pair->crop, pair->country) +
                  QStringLiteral(" already exists, you can't add it again"));
    case records::ImportRequirementAddition::Status::kAdded:
      break;
  }
  // The added stamp uses this user with the store's date and time. A new record has no change
  // stamp and no pathogens yet.
  form.txtImportAdded->setText(
      store::MakeStampText(UserName(), added.stamps.date, added.stamps.time));
  form.txtImportChanged->clear();
  form.txtCropCountryID->setText(QString::number(added.id));
  Remember(QString::number(added.id));
  form.lstImportPathogens->clear();
  Say(QStringLiteral("The ") + PairText(pair->crop, pair->country) +
      QStringLiteral(" succesfully added!"));
}

void ImportRequirementTab::UpdateImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const std::optional<Pair> pair = CheckFields(kUpdateFailure);
  if (!pair) return;

  // The ID is not checked with messages of its own: one that names no record ends the update
  // on its failure path, and nothing is written.
  const QString id_text = form.txtCropCountryID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  if (!id.IsNumber()) {
    // Earlier errors are cleared, so the failure report shows only this message.
    main().ClearErrors();
    main().AddError(store::StoreError::Own(
        id.state == store::IdText::State::kEmpty
            ? QStringLiteral("No Import ID is given")
            : QStringLiteral("The Import ID '%1' names no record").arg(id_text)));
    store::ReportOperationFailure(prompter(), main(), kUpdateFailure);
    form.txtCropCountryID->setFocus();
    return;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome =
      records::ImportRequirements(main()).Update(audit, id.value, ScreenValues(*pair));
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main(), kUpdateFailure);
  // The record counts as shown once the update succeeds, even when nothing changed.
  MarkShown();
  // With no changed field, no message or stamp change follows.
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  // After a crop change the crop box takes the stored name for the crop ID that was written.
  if (outcome.changed.contains(u"CropID")) {
    const records::Lookup<QString> crop = records::Crops(main()).FindNameById(pair->crop_id);
    if (crop.found()) form.cmbCrop->setEditText(*crop);
  }
  form.txtImportChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("The ") +
      PairText(form.cmbCrop->currentText().trimmed(), form.cmbCountry2->currentText().trimmed()) +
      QStringLiteral(" succesfully updated!"));
}

void ImportRequirementTab::DeleteImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const QString id_text = form.txtCropCountryID->text().trimmed();
  if (id_text.isEmpty()) {
    return Warn(QStringLiteral("Please fill out the Import ID field"), form.txtCropCountryID);
  }
  const QString record = QStringLiteral("The Import requirements record with ID ") + id_text;
  const QString missing = record + QStringLiteral(" doesn't exist, you can't delete it");
  // A text that is no ID names no record; it is never handed to the store, which might read
  // "1e3" as a number.
  const store::IdText id = store::CheckIdText(id_text);
  // Example: "12a" or "1e3" gets the does-not-exist warning without any store call.
  if (!id.IsNumber()) return Warn(missing);

  store::AuditTrail audit = Audit();
  const records::ImportRequirementDeletion deleted =
      records::ImportRequirements(main()).Delete(audit, id.value);
  switch (deleted.status) {
    case records::ImportRequirementDeletion::Status::kFailed:
      return store::ReportOperationFailure(prompter(), main(), kDeleteFailure);
    case records::ImportRequirementDeletion::Status::kNotFound:
      return Warn(missing);
    // A record with pathogens is refused; they must be removed before it can be deleted.
    case records::ImportRequirementDeletion::Status::kHasPathogens:
      return Warn(record + QStringLiteral(" had Pathogens assigned which must be removed first, "
                                          "before you can delete it"));
    case records::ImportRequirementDeletion::Status::kDeleted:
      break;
  }
  Forget(QString::number(id.value));
  // The crop and country named come from the deleted record, not from the screen.
  Say(PairText(deleted.crop, deleted.country) + QStringLiteral(" successfully deleted!"));
  window().Clear(shell::kImportTab);
}

void ImportRequirementTab::ShowCountryFlag(const QString& iso2) {
  // The ISO code is trimmed and lowercased first, so " KE" becomes "ke".
  DisplayFlag(session().folders().program, iso2.trimmed().toLower(), *form().picFlag1, prompter());
}

}  // namespace tolvane::editing
