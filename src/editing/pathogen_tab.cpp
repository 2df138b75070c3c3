/*
 * Implements the Pathogen editing tab, which reads one pathogen by ID into its boxes, finds one by
 * exact name or by name or synonym, and adds, updates and deletes it through records::Pathogens,
 * each write carrying an audit trail. Showing fills the ID, name, type, description and stamp
 * boxes first, then the read-only synonym and reference lists, and remembers the key only when
 * both lists were read. Add and update share one name and type check. After a write, the shared
 * pathogen lists are refilled. Delete lists each reported use of the pathogen and refuses, and
 * clears the whole tab when the record is gone.
 */
#include "editing/pathogen_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "records/attached_references.h"
#include "records/pathogens.h"
#include "records/synonyms.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "ui_tabPathogen.h"

namespace tolvane::editing {
namespace {

// The longest name and type the checks accept, counted in QString units; the warning texts repeat
// 255 and 20.
constexpr qsizetype kNameLength = 255;
constexpr qsizetype kTypeLength = 20;

}  // namespace

void ShowComboText(QComboBox* box, const QString& text) {
  // findText gives -1 when no item matches exactly and case-sensitively, which leaves no item
  // selected; setEditText still shows the text, so a stored value missing from the list appears
  // anyway.
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
  // A long name reads from its beginning.
  if (QLineEdit* line = box->lineEdit()) line->setCursorPosition(0);
}

// Registers the six frame buttons with the main window and hands the name and type boxes to the
// shared fillers, which add, update and delete call after a write.
PathogenTab::PathogenTab(shell::FrmMain& window)
    : EditingTab(window, shell::kPathogenTab), form_(MakeForm<Ui::tabPathogen>()) {
  Ui::tabPathogen& form = this->form();
  window.ConnectFrame(shell::kPathogenTab, {form.cmdAdd3, form.cmdUpdate3, form.cmdDelete3,
                                            form.cmdClear3, form.cmdPrev3, form.cmdNext3});
  fillers().boxes().pathogen = form.cmbPathogenName;
  fillers().boxes().pathogen_types = form.cmbPathogenType;
  SearchOnEnter({{form.txtPathogenID, form.cmdSearchPathogenID},
                 {form.cmbPathogenName, form.cmdSearchPathogen}});
  TrackBoxes({form.cmbPathogenName, form.cmbPathogenType, form.txtPathDescription});
  connect(form.cmdSearchPathogenID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowPathogen(); }));
  connect(form.cmbPathogenName, &QComboBox::activated, this,
          Guarded(form.cmbPathogenName, [this] { ChoosePathogenName(); }));
  connect(form.cmdSearchPathogen, &QPushButton::clicked, this,
          Guarded(form.cmbPathogenName, [this] { FindPathogen(); }));
  connect(form.cmdShowImpReqUse, &QPushButton::clicked, this, &PathogenTab::ShowPathogenImportUse);
}

PathogenTab::~PathogenTab() = default;

// Empties every box, including the read-only lists and both stamps.
void PathogenTab::Clear() {
  Ui::tabPathogen& form = this->form();
  EmptyBoxes({form.txtPathogenID, form.cmbPathogenName, form.cmbPathogenType, form.lstPathSynonyms,
              form.lstPathLinks, form.txtPathDescription, form.txtPathogenAdded,
              form.txtPathogenChanged});
}

QLineEdit* PathogenTab::KeyBox() { return form().txtPathogenID; }

// Stops as soon as ShowId yields no ID from the ID box.
void PathogenTab::ShowPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString id_text = form.txtPathogenID->text().trimmed();
  const QString not_found = QStringLiteral("Could not find the Pathogen ID ") + id_text;
  const std::optional<qint32> id = ShowId(form.txtPathogenID, not_found);
  if (!id) return;

  // A missing record and a failed list read give the same message, and the focus goes back to the
  // ID box.
  const auto failed = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtPathogenID->setFocus();
  };
  const records::Lookup<records::Pathogen> pathogen = records::Pathogens(main()).Find(*id);
  if (!pathogen.found()) return failed();

  // Writes the stored ID back into the box, so typed text such as "0042" shows as "42".
  const QString key = QString::number(pathogen->id);
  form.txtPathogenID->setText(key);
  ShowComboText(form.cmbPathogenName, pathogen->name);
  ShowComboText(form.cmbPathogenType, pathogen->type);
  form.txtPathDescription->setPlainText(pathogen->description);
  form.txtPathogenAdded->setText(
      store::MakeStampText(pathogen->added_by_user, pathogen->added.date, pathogen->added.time));
  form.txtPathogenChanged->setText(store::MakeStampText(
      pathogen->changed_by_user, pathogen->changed.date, pathogen->changed.time));
  // Remember runs only after both lists were read; on failure the boxes already show the record
  // but its key is not remembered.
  if (!FillSynonymsAndReferences(*id)) return failed();
  Remember(key);
}

// Each list is cleared before its read, so a failed read leaves it empty rather than showing the
// previous pathogen's entries. The references are not read when the synonyms failed.
bool PathogenTab::FillSynonymsAndReferences(qint32 pathogen_id) {
  Ui::tabPathogen& form = this->form();
  form.lstPathSynonyms->clear();
  const std::optional<QStringList> synonyms =
      records::Synonyms(main(), records::SynonymKind::kPathogen).TextsOf(pathogen_id);
  if (!synonyms) return false;
  form.lstPathSynonyms->addItems(*synonyms);

  form.lstPathLinks->clear();
  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main(), records::ReferenceOwner::kPathogen, pathogen_id);
  if (!references) return false;
  form.lstPathLinks->addItems(*references);
  return true;
}

// Runs when a name is picked from the list. It does nothing for an empty or unknown name, unlike
// FindPathogen, which warns and also matches synonyms.
void PathogenTab::ChoosePathogenName() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  if (name.isEmpty()) return;
  const records::Lookup<qint32> id = records::Pathogens(main()).FindByName(name);
  if (!id.found()) return;
  form.txtPathogenID->setText(QString::number(*id));
  ShowPathogen();
}

void PathogenTab::FindPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  if (name.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathogenName);
    return;
  }
  // Accepts a synonym as well, so typing another name of a pathogen shows that pathogen.
  const records::Lookup<qint32> id = records::Pathogens(main()).FindIdByNameOrSynonym(name);
  if (!id.found()) {
    store::ReportShowFailure(
        prompter(), main(), QStringLiteral("Could not find the Pathogen ") + store::QuoteSql(name));
    return;
  }
  form.txtPathogenID->setText(QString::number(*id));
  ShowPathogen();
}

// Checks in order: name present, name length, type present, type length; only the first failure is
// reported. For example, a valid name with a 21-character type fails the last check.
bool PathogenTab::CheckNameAndType(const QString& name, const QString& type) {
  Ui::tabPathogen& form = this->form();
  if (name.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathogenName);
    return false;
  }
  if (name.size() > kNameLength) {
    Warn(QStringLiteral("Pathogen Name can't be longer than 255 letters"), form.cmbPathogenName);
    return false;
  }
  if (type.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Type field"), form.cmbPathogenType);
    return false;
  }
  if (type.size() > kTypeLength) {
    Warn(QStringLiteral("Pathogen Type can't be longer than 20 letters"), form.cmbPathogenType);
    return false;
  }
  return true;
}

// The description is trimmed before the add, and the name and type are trimmed before the check.
void PathogenTab::AddPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  const QString type = form.cmbPathogenType->currentText().trimmed();
  const QString comments = form.txtPathDescription->toPlainText().trimmed();
  if (!CheckNameAndType(name, type)) return;

  store::AuditTrail audit = Audit();
  const records::PathogenAddition addition =
      records::Pathogens(main()).Add(audit, {name, type, comments});
  switch (addition.result) {
    // A duplicate name is reported as a warning on the name box, not as a store failure.
    case records::PathogenAddition::Result::kNameTaken:
      return Warn(QStringLiteral("The Pathogen Name '") + name +
                      QStringLiteral("' already exists, you can't add it again"),
                  form.cmbPathogenName);
    case records::PathogenAddition::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(),
                                           QStringLiteral("Could not add this Pathogen"));
    case records::PathogenAddition::Result::kAdded:
      break;
  }

  // A new pathogen has no synonyms, references or change yet, so those boxes are cleared. The
  // added stamp pairs the current user with the store's date and time.
  const QString key = QString::number(addition.id);
  form.txtPathogenAdded->setText(
      store::MakeStampText(UserName(), addition.stamps.date, addition.stamps.time));
  form.txtPathogenChanged->clear();
  form.txtPathogenID->setText(key);
  form.lstPathSynonyms->clear();
  form.lstPathLinks->clear();
  Remember(key);
  fillers().FillPathogenLists(QStringLiteral("All"));
  Say(QStringLiteral("The Pathogen '") + name + QStringLiteral("' succesfully added!"));
}

void PathogenTab::UpdatePathogen() {
  Ui::tabPathogen& form = this->form();
  const QString failure = QStringLiteral("Could not update this Pathogen");
  // UpdateId checks the ID box and gives its own message for an empty, non-digit or failed ID.
  const std::optional<qint32> id =
      UpdateId(form.txtPathogenID, QStringLiteral("Please fill out the Pathogen ID field"),
               QStringLiteral("Please fill out the Pathogen ID field with digits only"), failure);
  if (!id) return;
  const QString name = form.cmbPathogenName->currentText().trimmed();
  const QString type = form.cmbPathogenType->currentText().trimmed();
  if (!CheckNameAndType(name, type)) return;

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = records::Pathogens(main()).Update(
      audit, *id, {name, type, form.txtPathDescription->toPlainText()});
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main(), failure);
  // Runs after every successful update, whether or not any field changed.
  MarkShown();
  // outcome.changed names the fields that changed; name lists are refilled only for "Pathogen" and
  // the type list only for "Type".
  if (outcome.changed.contains(u"Pathogen")) fillers().FillPathogenLists(QStringLiteral("All"));
  if (outcome.changed.contains(u"Type")) fillers().FillPathogenTypes();
  // With nothing changed or no stamps returned, it stops quietly: no change stamp and no success
  // message.
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  form.txtPathogenChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("Pathogen \r\n'") + name + QStringLiteral("'\r\nsuccesfully updated"));
}

void PathogenTab::DeletePathogen() {
  Ui::tabPathogen& form = this->form();
  const QString id_text = form.txtPathogenID->text().trimmed();
  const QString missing = QStringLiteral("The Pathogen with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  // CheckIdText sorts the typed ID into empty, non-digit, out of range or a number. An
  // out-of-range ID gets the same message as a missing record.
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogenID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                  form.txtPathogenID);
    case store::IdText::State::kOutOfRange:
      return Warn(missing, form.txtPathogenID);
    case store::IdText::State::kNumber:
      break;
  }

  store::AuditTrail audit = Audit();
  const records::PathogenDeletion deletion = records::Pathogens(main()).Delete(audit, id.value);
  // The missing case returns here, before any name is shown.
  if (deletion.result == records::PathogenDeletion::Result::kMissing) {
    return Warn(missing, form.txtPathogenID);
  }
  // When the store gives no name, the messages use an empty name and the name box keeps its text.
  const QString name = deletion.name.value_or(QString());
  // The messages below name the stored pathogen, whatever the name box showed.
  if (deletion.name) ShowComboText(form.cmbPathogenName, name);
  switch (deletion.result) {
    case records::PathogenDeletion::Result::kUsed:
      // The per-use messages come first, then the summary warning.
      CheckIfPathogenUsed(deletion.uses, name);
      return Warn(QStringLiteral("The Pathogen '") + name + QStringLiteral("' with Pathogen ID ") +
                  id_text + QStringLiteral(" has assigned data, so you can't delete it"));
    case records::PathogenDeletion::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(),
                                           QStringLiteral("Could not delete this Pathogen"));
    // kMissing has already returned above; it is listed so that every result is handled.
    case records::PathogenDeletion::Result::kMissing:
    case records::PathogenDeletion::Result::kDeleted:
      break;
  }
  // After deletion, the lists are refilled and the key is forgotten before the whole tab is
  // cleared.
  fillers().FillPathogenLists(QStringLiteral("All"));
  Forget(QString::number(id.value));
  Say(QStringLiteral("Pathogen '") + name + QStringLiteral("' successfully deleted!"));
  window().Clear(shell::kPathogenTab);
}

// Each use that is present gives its own warning, so there can be up to four. The failure part
// runs as well when the check did not finish, even after use warnings.
void PathogenTab::CheckIfPathogenUsed(const records::PathogenUsage& uses, const QString& name) {
  const QString opening = QStringLiteral("Pathogen '") + name;
  const QString closing =
      QStringLiteral(" that needs to be deleted first before the Pathogen can be deleted");
  if (uses.synonym) {
    Warn(opening + QStringLiteral("' had a Synonym '") + *uses.synonym + u'\'' + closing);
  }
  if (uses.reference_id) {
    Warn(opening + QStringLiteral("' had a Link with ID ") + QString::number(*uses.reference_id) +
         closing);
  }
  if (uses.sheet_crop) {
    Warn(opening + QStringLiteral("' was used with Crop '") + *uses.sheet_crop + u'\'' + closing);
  }
  if (const auto& requirement = uses.import_requirement) {
    Warn(opening + QStringLiteral("' is used in an Import Requirements record for Crop '") +
         requirement->crop + QStringLiteral("' and Country '") + requirement->country + u'\'' +
         closing + QStringLiteral(" (it has Import ID ") + QString::number(requirement->import_id) +
         u')');
  }
  if (uses.failed) {
    store::ReportMainErrors(prompter(), main());
    Fail(QStringLiteral("Error in CheckIfPathogenUsed routine for Pathogen '") + name +
         QStringLiteral("' aborting delete functionality"));
  }
}

// Stops when ShowId yields no ID. A failed read reports the failure text, not an empty list.
void PathogenTab::ShowPathogenImportUse() {
  Ui::tabPathogen& form = this->form();
  const QString id_text = form.txtPathogenID->text().trimmed();
  const QString failure =
      QStringLiteral("Could not find Import Req. Use for the Pathogen ID ") + id_text;
  const std::optional<qint32> id = ShowId(form.txtPathogenID, failure);
  if (!id) return;

  const std::optional<std::vector<records::PathogenImportUse>> uses =
      records::Pathogens(main()).ImportUses(*id);
  if (!uses) return store::ReportShowFailure(prompter(), main(), failure);
  QString lines;
  for (const records::PathogenImportUse& use : *uses) {
    // One line per use: the crop name looked up from its ID, a tab, the country, then CRLF.
    lines += session().CropNameForID(use.crop_id) + u'\t' + use.country + QStringLiteral("\r\n");
  }

  // The name in the message comes from the name box, not from the store.
  const QString name = form.cmbPathogenName->currentText().trimmed();
  // No lines means the pathogen is not used in any import requirement.
  if (lines.isEmpty()) {
    Warn(QStringLiteral("The Pathogen '") + name +
         QStringLiteral("' has not been used in any import requirements"));
  } else {
    Warn(QStringLiteral("The Pathogen '") + name +
         QStringLiteral("' has been used in the following import requirements:\r\n\r\n") + lines);
  }
}

}  // namespace tolvane::editing
