/*
 * Edits crop synonyms on a tab where the chosen crop decides which synonyms the synonym list
 * offers. A crop can be chosen by ID, by a name picked from the list, or by a text search, and
 * each route ends in ShowCropByID. That shows the crop's first synonym through ShowCropSynonym, or
 * empties the synonym boxes and marks a new record when the crop has none. ShowCropSynonym reads
 * the synonym whose ID is in txtCropSynID. It rebuilds the synonym list from the same crop's
 * synonyms only while the session's click guard is up; ChooseCropSynonym lowers the guard. Add,
 * update and delete go through records::Synonyms of kind kCrop with an audit trail, and the
 * history holds synonym IDs.
 */
#include "editing/crop_synonym_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/session.h"
#include "records/crops.h"
#include "records/synonyms.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "ui_tabCropSynonym.h"

namespace tolvane::editing {
namespace {

// CheckFields compares the trimmed crop name and type against these limits. Its messages spell out
// 50 and 30 as text, so changing a limit means changing the matching message too.
constexpr qsizetype kCropNameLimit = 50;
constexpr qsizetype kTypeLimit = 30;

const QString kAddFailed = QStringLiteral("Could not add this Crop Synonym");
const QString kUpdateFailed = QStringLiteral("Could not update this Crop Synonym");
const QString kDeleteFailed = QStringLiteral("Could not delete this Crop Synonym");

// Shows `text` in a box; the item that matches it exactly, if any, becomes the current one so
// the index and the text agree. Programmatic changes are no choice of the person.
void ShowComboText(QComboBox* box, const QString& text) {
  const QSignalBlocker quiet(box);
  // findText gives -1 when no item matches, which leaves no current item. setEditText still shows
  // the text, so a name missing from the list appears with index -1.
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

// E.g. what "Crop Synonym ID" and text "12a" give "The Crop Synonym ID '12a' is not a number".
QString NotANumber(const QString& what, const QString& text) {
  return QStringLiteral("The %1 '%2' is not a number").arg(what, text);
}

}  // namespace

// Registers cmbCrop2 and cmbCropSynType with the shared fillers so the crop and type lists reach
// them. It also makes Enter in the synonym ID, crop ID and crop name boxes press their search
// buttons.
CropSynonymTab::CropSynonymTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCropSynonymTab), form_(MakeForm<Ui::tabCropSynonym>()) {
  Ui::tabCropSynonym& form = this->form();
  window.ConnectFrame(shell::kCropSynonymTab, {form.cmdAdd1, form.cmdUpdate1, form.cmdDelete1,
                                               form.cmdClear1, form.cmdPrev1, form.cmdNext1});
  fillers().boxes().crop_synonym_crop = form.cmbCrop2;
  fillers().boxes().crop_synonym_types = form.cmbCropSynType;
  SearchOnEnter({{form.txtCropSynID, form.cmdSearchCropSynID},
                 {form.txtCropID2, form.cmdSearchCropID2},
                 {form.cmbCrop2, form.cmdSearchCrop2}});
  TrackBoxes({form.cmbCropSynonym, form.cmbCropSynType, form.txtCropSynDescription});
  connect(form.cmdSearchCropSynID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowCropSynonym(); }));
  // The crop chooses the synonyms shown.
  TrackSelectors({form.cmbCrop2, form.txtCropID2});
  connect(form.cmdSearchCropID2, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowCropByID(); }));
  connect(form.cmdSearchCrop2, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { SearchCrop(); }));
  connect(form.cmbCrop2, &QComboBox::activated, this, Guarded(nullptr, [this] { ChooseCrop(); }));
  connect(form.cmbCropSynonym, &QComboBox::activated, this,
          Guarded(form.cmbCropSynonym, [this] { ChooseCropSynonym(); }));
}

CropSynonymTab::~CropSynonymTab() = default;

void CropSynonymTab::Clear() {
  Ui::tabCropSynonym& form = this->form();
  EmptyBoxes({form.txtCropSynID, form.txtCropID2, form.cmbCrop2, form.cmbCropSynType,
              form.txtCropSynDescription, form.txtCropSynAdded, form.txtCropSynChanged});
  EmptyLists({form.cmbCropSynonym});
}

QLineEdit* CropSynonymTab::KeyBox() { return form().txtCropSynID; }

void CropSynonymTab::ShowCropSynonym() {
  Ui::tabCropSynonym& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Crop Synonym ID ") + form.txtCropSynID->text().trimmed();
  // ShowId reads the ID from the box; without an ID nothing further happens.
  const std::optional<qint32> id = ShowId(form.txtCropSynID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCropSynID->setFocus();
  };

  // The list being clicked stays as it is; any other show rebuilds it for the crop shown.
  const bool rebuild_list = session().click_guard();
  records::Synonyms synonyms(main(), records::SynonymKind::kCrop);
  const records::Lookup<records::Synonym> row = synonyms.Find(*id);
  if (!row.found()) return fail();
  // The ID box is rewritten from the stored ID, so "007" becomes "7".
  form.txtCropSynID->setText(QString::number(row->id));
  // A synonym without a crop leaves the crop ID box empty.
  form.txtCropID2->setText(row->parent_id ? QString::number(*row->parent_id) : QString());
  if (rebuild_list) {
    // The old items are cleared before the text is shown, so they cannot be matched as the current
    // item.
    const QSignalBlocker quiet(form.cmbCropSynonym);
    form.cmbCropSynonym->clear();
  }
  ShowComboText(form.cmbCropSynonym, row->synonym);
  ShowComboText(form.cmbCropSynType, row->type);
  form.txtCropSynDescription->setPlainText(row->description);
  form.txtCropSynAdded->setText(
      store::MakeStampText(row->added_by_user, row->added.date, row->added.time));
  form.txtCropSynChanged->setText(
      store::MakeStampText(row->changed_by_user, row->changed.date, row->changed.time));

  // A synonym whose crop is gone shows no crop rather than the one shown before.
  QString crop_name;
  if (row->parent_id) {
    const records::Lookup<records::Crop> crop = records::Crops(main()).Find(*row->parent_id);
    // A failed crop read aborts the show, while a crop that is merely absent shows an empty crop
    // box.
    if (crop.failed()) return fail();
    if (crop.found()) crop_name = crop->name;
  }
  ShowComboText(form.cmbCrop2, crop_name);

  if (rebuild_list) {
    // A synonym that names no crop has no companions to list.
    const std::optional<QStringList> items =
        row->parent_id ? synonyms.TextsOf(*row->parent_id) : QStringList();
    if (!items) return fail();
    {
      const QSignalBlocker quiet(form.cmbCropSynonym);
      form.cmbCropSynonym->addItems(*items);
    }
    // Shown again after the items are in, so the current index now points at the matching item.
    ShowComboText(form.cmbCropSynonym, row->synonym);
  }
  // The parsed ID is remembered, so "007" typed in the box is stored in the history as "7".
  Remember(QString::number(*id));
}

// Shows the crop whose ID is in txtCropID2 and then its first synonym by ID. The crop box is set
// before the synonym lookup, so the crop stays shown even when it has no synonyms.
void CropSynonymTab::ShowCropByID() {
  Ui::tabCropSynonym& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Crop ID ") + form.txtCropID2->text().trimmed();
  const std::optional<qint32> id = ShowId(form.txtCropID2, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCropID2->setFocus();
  };

  const records::Lookup<records::Crop> crop = records::Crops(main()).Find(*id);
  if (!crop.found()) return fail();
  ShowComboText(form.cmbCrop2, crop->name);

  const records::Lookup<qint32> first =
      records::Synonyms(main(), records::SynonymKind::kCrop).FirstIdOf(*id);
  if (first.failed()) return fail();
  // A crop with no synonyms is not an error: the synonym boxes empty and the tab waits for a first
  // synonym to be added.
  if (!first.found()) {
    EmptySynonymBoxes();
    return;
  }
  form.txtCropSynID->setText(QString::number(*first));
  ShowCropSynonym();
}

// Only the synonym boxes are emptied; the crop ID and name stay, so Add stores the new synonym
// under the same crop.
void CropSynonymTab::EmptySynonymBoxes() {
  Ui::tabCropSynonym& form = this->form();
  form.txtCropSynID->clear();
  {
    const QSignalBlocker quiet(form.cmbCropSynonym);
    form.cmbCropSynonym->clear();
  }
  // Cleared and then shown empty, so the list has neither items nor edit text left from the
  // previous crop.
  ShowComboText(form.cmbCropSynonym, {});
  ShowComboText(form.cmbCropSynType, {});
  form.txtCropSynDescription->clear();
  form.txtCropSynAdded->clear();
  form.txtCropSynChanged->clear();
  // What is typed now is the crop's first synonym, unsaved until Add stores it.
  MarkNewRecord();
}

// Turns the exact name picked from the list into the crop's ID and shows that crop. An empty or
// unknown name does nothing; a failed read reports the connection's errors.
void CropSynonymTab::ChooseCrop() {
  const QString name = form().cmbCrop2->currentText().trimmed();
  if (name.isEmpty()) return;
  const records::Lookup<qint32> crop = records::Crops(main()).FindByName(name);
  if (crop.failed()) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  if (!crop.found()) return;
  form().txtCropID2->setText(QString::number(*crop));
  ShowCropByID();
}

void CropSynonymTab::SearchCrop() {
  Ui::tabCropSynonym& form = this->form();
  const QString text = form.cmbCrop2->currentText().trimmed();
  if (text.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop name field"), form.cmbCrop2);
    return;
  }
  // The same search as the crop tab's, so one text finds the same crop on both tabs.
  const records::Lookup<qint32> crop = records::Crops(main()).Search(text);
  // A failed read and a text matching nothing both end in the same not-found report.
  if (!crop.found()) {
    store::ReportShowFailure(prompter(), main(),
                             QStringLiteral("Could not find the crop string '") + text + u'\'');
    return;
  }
  form.txtCropID2->setText(QString::number(*crop));
  ShowCropByID();
}

// Resolves the picked synonym text to an ID within the crop whose ID is in txtCropID2. Without a
// numeric crop ID, or with no match, nothing happens.
void CropSynonymTab::ChooseCropSynonym() {
  Ui::tabCropSynonym& form = this->form();
  const QString synonym = form.cmbCropSynonym->currentText().trimmed();
  if (synonym.isEmpty()) return;
  const store::IdText crop_id = store::CheckIdText(form.txtCropID2->text());
  if (!crop_id.IsNumber()) return;
  const records::Lookup<qint32> found =
      records::Synonyms(main(), records::SynonymKind::kCrop).FindIdOf(crop_id.value, synonym);
  if (found.failed()) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  if (!found.found()) return;
  form.txtCropSynID->setText(QString::number(*found));
  // With the guard down ShowCropSynonym keeps the list the person just clicked instead of
  // rebuilding it.
  WithClickGuardDown([this] { ShowCropSynonym(); });
}

// Stops at the first missing or too long field, warning with the focus on it. The crop ID is not
// checked here, because Add finds the crop by name.
bool CropSynonymTab::CheckFields() {
  Ui::tabCropSynonym& form = this->form();
  const QString crop_name = form.cmbCrop2->currentText().trimmed();
  if (crop_name.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop Name field"), form.cmbCrop2);
    return false;
  }
  if (crop_name.size() > kCropNameLimit) {
    Warn(QStringLiteral("Crop Name can't be longer than 50 letters"), form.cmbCrop2);
    return false;
  }
  if (form.cmbCropSynonym->currentText().trimmed().isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop Synonym field"), form.cmbCropSynonym);
    return false;
  }
  const QString type = form.cmbCropSynType->currentText().trimmed();
  if (type.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop Synonym Type field"), form.cmbCropSynType);
    return false;
  }
  if (type.size() > kTypeLimit) {
    Warn(QStringLiteral("Crop Synonym Type can't be longer than 30 letters"), form.cmbCropSynType);
    return false;
  }
  return true;
}

records::SynonymFields CropSynonymTab::Fields() {
  Ui::tabCropSynonym& form = this->form();
  // Texts go out untrimmed, and the crop ID goes as text.
  return {form.txtCropID2->text(), form.cmbCropSynonym->currentText(),
          form.cmbCropSynType->currentText(), form.txtCropSynDescription->toPlainText()};
}

void CropSynonymTab::AddCropSynonym() {
  if (!CheckFields()) return;
  Ui::tabCropSynonym& form = this->form();
  const QString crop_name = form.cmbCrop2->currentText().trimmed();
  const records::SynonymFields fields = Fields();
  const QString synonym = fields.synonym.trimmed();

  store::AuditTrail audit = Audit();
  const records::SynonymAddition added =
      records::Synonyms(main(), records::SynonymKind::kCrop).Add(audit, crop_name, fields);
  // The crop ID found for the name is written back even when the add then fails, e.g. because the
  // synonym is already taken.
  if (added.parent_id) form.txtCropID2->setText(QString::number(*added.parent_id));
  switch (added.result) {
    case records::SynonymAddition::Result::kFailed:
      store::ReportOperationFailure(prompter(), main(), kAddFailed);
      return;
    case records::SynonymAddition::Result::kNoSuchParent:
      Warn(QStringLiteral("The Crop Name '") + crop_name + QStringLiteral("' does not exist"),
           form.cmbCrop2);
      return;
    case records::SynonymAddition::Result::kSynonymTaken:
      Warn(QStringLiteral("The Crop Synonym '") + synonym +
           QStringLiteral("' already exists, you can't add it again"));
      return;
    case records::SynonymAddition::Result::kAdded:
      break;
  }
  form.txtCropSynAdded->setText(
      store::MakeStampText(UserName(), added.stamps.date, added.stamps.time));
  form.txtCropSynChanged->clear();
  // The new ID goes into the ID box and the history, so an Update or Delete right after acts on
  // this record.
  form.txtCropSynID->setText(QString::number(added.id));
  Remember(QString::number(added.id));
  Say(QStringLiteral("The Crop Synonym '") + synonym + QStringLiteral("' succesfully added!"));
}

void CropSynonymTab::UpdateCropSynonym() {
  if (!CheckFields()) return;
  Ui::tabCropSynonym& form = this->form();
  const records::SynonymFields fields = Fields();
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kUpdateFailed); };
  // Puts the tab's own reason into the main connection's error list, replacing earlier errors, so
  // the failure report shows that reason.
  const auto refuse = [&](const QString& reason) {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(reason));
    fail();
  };

  // The ID box has no check of its own: whatever names no record ends on the failure path.
  const QString id_text = form.txtCropSynID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  // Each bad ID state gets its own reason, e.g. "12a" gives kNotDigits and the not-a-number
  // message; only kNumber goes on to the store.
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return refuse(QStringLiteral("No Crop Synonym ID is given"));
    case store::IdText::State::kNotDigits:
      return refuse(NotANumber(QStringLiteral("Crop Synonym ID"), id_text));
    case store::IdText::State::kOutOfRange:
      return refuse(QStringLiteral("The ID %1 is too large for a record").arg(id_text));
    case store::IdText::State::kNumber:
      break;
  }

  store::AuditTrail audit = Audit();
  const records::SynonymUpdate update =
      records::Synonyms(main(), records::SynonymKind::kCrop).Update(audit, id.value, fields);
  if (!update.outcome.ok) return fail();

  // When the update returns a crop name, it replaces the crop box text without any signal.
  if (update.new_parent_name) ShowComboText(form.cmbCrop2, *update.new_parent_name);
  MarkShown();
  // With no changed column or no stamps, no message is shown and the changed box keeps its old
  // text.
  if (update.outcome.changed.isEmpty() || !update.outcome.stamps) return;
  form.txtCropSynChanged->setText(
      store::MakeStampText(UserName(), update.outcome.stamps->date, update.outcome.stamps->time));
  Say(QStringLiteral("CropSynonym '") + fields.synonym.trimmed() +
      QStringLiteral("' succesfully updated"));
}

void CropSynonymTab::DeleteCropSynonym() {
  Ui::tabCropSynonym& form = this->form();
  const QString id_text = form.txtCropSynID->text().trimmed();
  if (id_text.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Crop Synonym ID field"), form.txtCropSynID);
    return;
  }
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kDeleteFailed); };
  const QString missing = QStringLiteral("The CropSynonym with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  // Text with non-digits goes through the failure report with the tab's own reason. An ID too
  // large for a record cannot exist, so it gets the same missing-record warning as an unknown ID.
  const store::IdText id = store::CheckIdText(id_text);
  if (id.state == store::IdText::State::kNotDigits) {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(NotANumber(QStringLiteral("Crop Synonym ID"), id_text)));
    return fail();
  }
  if (id.state == store::IdText::State::kOutOfRange) {
    Warn(missing);
    return;
  }

  store::AuditTrail audit = Audit();
  const records::SynonymDeletion deletion =
      records::Synonyms(main(), records::SynonymKind::kCrop).Delete(audit, id.value);
  switch (deletion.result) {
    case records::SynonymDeletion::Result::kFailed:
      return fail();
    case records::SynonymDeletion::Result::kMissing:
      Warn(missing);
      return;
    case records::SynonymDeletion::Result::kDeleted:
      break;
  }
  // The ID is forgotten in its parsed form, matching what ShowCropSynonym remembered, e.g. "7" for
  // "007".
  Forget(QString::number(id.value));
  Say(QStringLiteral("Crop Synonym '") + deletion.synonym +
      QStringLiteral("' successfully deleted!"));
  window().Clear(tab_index());
}

}  // namespace tolvane::editing
