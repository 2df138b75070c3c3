/*
 * Runs the Crop tab: it shows one crop by ID together with its synonyms and attached references,
 * finds a crop by a chosen name or by free text, and adds, updates or deletes crops. The
 * constructor wires the buttons, the Enter key and the name list to these handlers, and it hands
 * the editable boxes to the base class so edits mark the tab as unsaved. Every way of showing a
 * crop ends in ShowCrop. ShowCrop fills the boxes and then calls Remember, so the base class keeps
 * the shown texts and row version for later writes. Add, name-changing Update and Delete refill
 * the crop lists through the list fillers, and a refused Delete explains itself through
 * CheckIfCropUsed.
 */
#include "editing/crop_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "records/attached_references.h"
#include "records/crops.h"
#include "records/synonyms.h"
#include "shell/list_fillers.h"
#include "store/columns.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/prompter.h"
#include "store/schema.h"
#include "ui_tabCrop.h"

namespace tolvane::editing {
namespace {

// The longest crop name the table list takes; the message below says it in words.
qsizetype MaxCropNameLength() {
  // Read from the schema's description of the Crop table on each call, so the limit follows the
  // name column's declared length and no copy of it is kept here.
  return store::FindTable(u"Crop")->Find(store::col::kCropName)->max_length;
}

// Passed to FillCropLists after each add, delete or name change.
const QString kAllLists = QStringLiteral("All");
const QString kFillId = QStringLiteral("Please fill out the Crop ID field");
const QString kFillName = QStringLiteral("Please fill out the Crop Name field");
const QString kAddFailed = QStringLiteral("Could not add this Crop");
const QString kUpdateFailed = QStringLiteral("Could not update this Crop");
const QString kDeleteFailed = QStringLiteral("Could not delete this Crop");

// Shows `text` in the name box, with the matching list item current when there is one.
void ShowName(QComboBox* box, const QString& text) {
  // findText gives -1 when no item matches, and setCurrentIndex(-1) then leaves no item current.
  // setEditText must come after it, because choosing an item would replace the edit text. This way
  // a name that is missing from the list still shows.
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

}  // namespace

CropTab::CropTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCropTab), form_(MakeForm<Ui::tabCrop>()) {
  Ui::tabCrop& form = this->form();
  // Hands the six command buttons of this page to the main window, which routes them to this tab.
  window.ConnectFrame(shell::kCropTab, {form.cmdAdd0, form.cmdUpdate0, form.cmdDelete0,
                                        form.cmdClear0, form.cmdPrev0, form.cmdNext0});
  // Registers the name box as the crop list that the fillers refill, so FillCropLists reaches this
  // tab too.
  fillers().boxes().crop = form.cmbCropName;
  // Enter in the ID box clicks the ID search, and Enter in the name box clicks the free search, so
  // keyboard and button take the same guarded path.
  SearchOnEnter({{form.txtCropID, form.cmdSearchCropID}, {form.cmbCropName, form.cmdSearchCrop}});
  // These texts are compared with the ones last shown to decide whether the tab carries unsaved
  // changes. The ID box is not among them, so typing another ID does not by itself count as an
  // edit.
  TrackBoxes({form.cmbCropName, form.txtDataProvider, form.txtVerifiedBy, form.txtCropDescription,
              form.txtCropTreatment, form.txtCropBestPractices});
  connect(form.cmdSearchCropID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowCrop(); }));
  connect(form.cmdSearchCrop, &QPushButton::clicked, this,
          Guarded(form.cmbCropName, [this] { SearchCrop(); }));
  // activated fires only on a user's choice, not on setCurrentIndex, so ShowName filling the box
  // does not call ChooseCropName again.
  connect(form.cmbCropName, &QComboBox::activated, this,
          Guarded(form.cmbCropName, [this] { ChooseCropName(); }));
}

CropTab::~CropTab() = default;

void CropTab::Clear() {
  Ui::tabCrop& form = this->form();
  // Empties the ID, the text boxes, both list widgets and the stamp boxes. For the name box only
  // its edit text goes; its items stay for the next choice.
  EmptyBoxes({form.txtCropID, form.cmbCropName, form.txtDataProvider, form.txtVerifiedBy,
              form.lstSynonyms, form.lstLinks, form.txtCropDescription, form.txtCropTreatment,
              form.txtCropBestPractices, form.txtCropAdded, form.txtCropChanged});
}

QLineEdit* CropTab::KeyBox() { return form().txtCropID; }

void CropTab::ShowCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  // Built before ShowId runs, so the message quotes the trimmed text exactly as it was typed.
  const QString not_found =
      QStringLiteral("Could not find the Crop ID '") + form.txtCropID->text().trimmed() + u'\'';
  // ShowId has already warned or reported when it gives no ID, for example on an empty box,
  // non-digits or a number out of range.
  const std::optional<qint32> id = ShowId(form.txtCropID, not_found);
  if (!id) return;
  // Shared by a missing crop and by a failed read of its synonyms or references: the store failure
  // is reported with the not-found text and the cursor goes back to the ID box.
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main, not_found);
    form.txtCropID->setFocus();
  };

  const records::Lookup<records::Crop> crop = records::Crops(main).Find(*id);
  if (!crop.found()) return fail();
  // The box is rewritten from the stored ID, so it holds the same text as the key Remember keeps
  // below. MayWriteShown later compares the box against that key.
  form.txtCropID->setText(QString::number(crop->id));
  ShowName(form.cmbCropName, crop->name);
  form.txtDataProvider->setText(crop->data_provider);
  form.txtVerifiedBy->setText(crop->verified_by);
  form.txtCropDescription->setPlainText(crop->description);
  form.txtCropTreatment->setPlainText(crop->treatment);
  form.txtCropBestPractices->setPlainText(crop->best_practices);
  form.txtCropAdded->setText(
      store::MakeStampText(crop->added_by_user, crop->added_by_date, crop->added_by_time));
  form.txtCropChanged->setText(
      store::MakeStampText(crop->changed_by_user, crop->changed_by_date, crop->changed_by_time));

  const std::optional<QStringList> synonyms =
      records::Synonyms(main, records::SynonymKind::kCrop).TextsOf(*id);
  // A failure here leaves the crop's boxes already filled but the two lists as they were.
  if (!synonyms) return fail();
  form.lstSynonyms->clear();
  form.lstSynonyms->addItems(*synonyms);

  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kCrop, *id);
  if (!references) return fail();
  form.lstLinks->clear();
  form.lstLinks->addItems(*references);

  // Runs only after all three reads succeed. It records the visited ID, takes the texts just shown
  // as saved, and keeps the row version that later updates and deletes are checked against.
  Remember(QString::number(*id));
}

void CropTab::ChooseCropName() {
  const QString name = form().cmbCropName->currentText().trimmed();
  // An empty choice and an unknown name both do nothing. Only a failed lookup shows the store
  // errors.
  if (name.isEmpty()) return;
  const records::Lookup<qint32> crop = records::Crops(main()).FindByName(name);
  if (crop.failed()) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  if (!crop.found()) return;
  form().txtCropID->setText(QString::number(*crop));
  WithClickGuardDown([this] { ShowCrop(); });
}

void CropTab::SearchCrop() {
  Ui::tabCrop& form = this->form();
  const QString text = form.cmbCropName->currentText().trimmed();
  if (text.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop name field"), form.cmbCropName);
    return;
  }
  const QString not_found = QStringLiteral("Could not find the Crop string '") + text + u'\'';
  // The header gives the order: exact name, exact synonym, part of a name, part of a synonym. A
  // failed query and a query that finds nothing get different messages.
  const records::Lookup<qint32> crop = records::Crops(main()).Search(text);
  if (crop.failed()) {
    store::ReportShowFailure(prompter(), main(), not_found);
    return;
  }
  if (!crop.found()) {
    Warn(not_found);
    return;
  }
  form.txtCropID->setText(QString::number(*crop));
  ShowCrop();
}

void CropTab::AddCrop() {
  Ui::tabCrop& form = this->form();
  const QString name = form.cmbCropName->currentText().trimmed();
  // Both name checks run before any store access, so a refused name writes nothing.
  if (name.isEmpty()) {
    Warn(kFillName, form.cmbCropName);
    return;
  }
  // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts
  // as two against the limit.
  if (name.size() > MaxCropNameLength()) {
    Warn(QStringLiteral("Crop Name can't be longer than 50 letters"), form.cmbCropName);
    return;
  }

  // The trail carries the store, the clock and the user name, and it records the add under that
  // user.
  store::AuditTrail audit = Audit();
  const records::CropAddition added = records::Crops(main()).Add(
      audit, {name, form.txtDataProvider->text(), form.txtVerifiedBy->text(),
              form.txtCropDescription->toPlainText(), form.txtCropTreatment->toPlainText(),
              form.txtCropBestPractices->toPlainText()});
  // A taken name is a warning rather than an error, because the store worked and only the name
  // clashed.
  switch (added.result) {
    case records::CropAddition::Result::kFailed:
      store::ReportOperationFailure(prompter(), main(), kAddFailed);
      return;
    case records::CropAddition::Result::kNameTaken:
      Warn(QStringLiteral("The Crop Name '") + name +
           QStringLiteral("' already exists, you can't add it again"));
      return;
    case records::CropAddition::Result::kAdded:
      break;
  }

  const QString key = QString::number(added.id);
  // The Added stamp is built from the user's name and the date and time that Add returned. The
  // Changed box is emptied, since a new row has never been changed.
  form.txtCropAdded->setText(
      store::MakeStampText(UserName(), added.stamps.date, added.stamps.time));
  form.txtCropChanged->clear();
  form.txtCropID->setText(key);
  // A new crop has no synonyms or references yet; the lists must not go on showing those
  // of the crop shown before.
  form.lstSynonyms->clear();
  form.lstLinks->clear();
  // Called after the ID box holds the new key, so the kept row and the key box agree for the next
  // Update.
  Remember(key);
  fillers().FillCropLists(kAllLists);
  Say(QStringLiteral("The Crop '") + name + QStringLiteral("' succesfully added!"));
}

void CropTab::UpdateCrop() {
  Ui::tabCrop& form = this->form();
  // UpdateId warns about an empty or non-numeric box and reports an ID too large for a record, in
  // each case returning nothing.
  const std::optional<qint32> id =
      UpdateId(form.txtCropID, kFillId,
               QStringLiteral("Please fill out the Crop ID field with digits only"), kUpdateFailed);
  if (!id) return;
  const QString name = form.cmbCropName->currentText().trimmed();
  if (name.isEmpty()) {
    Warn(kFillName, form.cmbCropName);
    return;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = records::Crops(main()).Update(
      audit, *id,
      {name, form.txtDataProvider->text(), form.txtVerifiedBy->text(),
       form.txtCropDescription->toPlainText(), form.txtCropTreatment->toPlainText(),
       form.txtCropBestPractices->toPlainText()});
  if (!outcome.ok) {
    store::ReportOperationFailure(prompter(), main(), kUpdateFailed);
    return;
  }
  // After a successful update the boxes count as saved, even when no column actually changed.
  MarkShown();
  // The lists are refilled only when the name column changed, since no other column shows in them.
  if (outcome.changed.contains(store::col::kCropName)) fillers().FillCropLists(kAllLists);
  // An update that changed nothing, or that returned no stamps, ends here silently, with no stamp
  // and no message.
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  form.txtCropChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("Crop \r\n'") + name + QStringLiteral("'\r\nsuccesfully updated"));
}

void CropTab::DeleteCrop() {
  Ui::tabCrop& form = this->form();
  const QString id_text = form.txtCropID->text().trimmed();
  if (id_text.isEmpty()) {
    Warn(kFillId, form.txtCropID);
    return;
  }
  // The prompter stays busy until this function returns; the in-use branch turns it off itself
  // before its last warning.
  const store::BusyScope busy(prompter());
  const QString missing = QStringLiteral("The Crop with Crop ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  // A text that is no ID ("-3", "1e3", "12abc") names no crop.
  const store::IdText id = store::CheckIdText(id_text);
  // Any text that is not a number is reported exactly like an ID that finds no crop.
  if (!id.IsNumber()) {
    Warn(missing);
    return;
  }

  store::AuditTrail audit = Audit();
  // The result carries the crop's name when the crop was found, and, when the crop is still used,
  // which records refer to it.
  const records::CropDeletion deletion = records::Crops(main()).Delete(audit, id.value);
  // The messages below name the crop, so the box names it too.
  if (deletion.name) ShowName(form.cmbCropName, *deletion.name);
  switch (deletion.result) {
    case records::CropDeletion::Result::kFailed:
      store::ReportOperationFailure(prompter(), main(), kDeleteFailed);
      return;
    case records::CropDeletion::Result::kMissing:
      Warn(missing);
      return;
    // The detail messages from CheckIfCropUsed come first, followed by one summary warning naming
    // the crop and its ID.
    case records::CropDeletion::Result::kUsed: {
      const QString name = deletion.name.value_or(QString());
      CheckIfCropUsed(deletion.usage, name);
      prompter().SetBusy(false);
      Warn(QStringLiteral("The Crop '") + name + QStringLiteral("' with Crop ID ") + id_text +
           QStringLiteral(" has assigned data, so you can't delete it"));
      return;
    }
    case records::CropDeletion::Result::kDeleted:
      break;
  }
  // The lists are refilled and the ID is forgotten before the tab is cleared, so the deleted crop
  // is neither offered again nor revisited.
  fillers().FillCropLists(kAllLists);
  Forget(QString::number(id.value));
  Say(QStringLiteral("Crop '") + deletion.name.value_or(QString()) +
      QStringLiteral("' successfully deleted!"));
  window().Clear(tab_index());
}

// Each kind of record found gives its own warning, so a crop with both a synonym and a link
// produces two warnings. A failed check adds the store errors and an error message after any
// warnings.
void CropTab::CheckIfCropUsed(const records::CropUsage& usage, const QString& crop_name) {
  const QString crop = QStringLiteral("Crop '") + crop_name;
  const QString first =
      QStringLiteral(" that needs to be deleted first before the Crop can be deleted");
  if (usage.import_country) {
    Warn(crop + QStringLiteral("' was used in a CropCountry (Import) record for country '") +
         *usage.import_country + QStringLiteral("' so it can't be deleted"));
  }
  if (usage.synonym)
    Warn(crop + QStringLiteral("' had a Synonym '") + *usage.synonym + u'\'' + first);
  if (usage.link_id) Warn(crop + QStringLiteral("' had a Link with ID ") + *usage.link_id + first);
  if (usage.sheet_pathogen) {
    Warn(crop + QStringLiteral("' is in a PathogenCrop record with Pathogen '") +
         *usage.sheet_pathogen + u'\'' + first);
  }
  if (usage.failed) {
    store::ReportMainErrors(prompter(), main());
    Fail(QStringLiteral("Error in CheckIfCropUsed routine for Crop '") + crop_name +
         QStringLiteral("' aborting delete functionality"));
  }
}

}  // namespace tolvane::editing
