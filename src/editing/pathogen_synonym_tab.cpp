/*
 * Edits the synonyms of pathogens: a synonym can be shown by its own ID, by the pathogen it
 * belongs to (ID or name), or by choosing it from the list of that pathogen's synonyms, and it can
 * be added, updated or deleted. The selector handlers only resolve an ID into a box and then call
 * ShowSynonymPathogen or ShowPathogenSynonym, so all display goes through those two.
 * ShowSynonymPathogen resolves the pathogen and either shows its first synonym or clears the
 * fields for a new one. Writes go through records::Synonyms with an audit trail, and each
 * successful write reshows the Pathogen tab when that tab is showing a record.
 */
#include "editing/pathogen_synonym_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/pathogen_tab.h"
#include "records/pathogens.h"
#include "records/synonyms.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "ui_tabPathogenSynonym.h"

namespace tolvane::editing {
namespace {

// The longest type CheckType accepts; its warning text spells out 30, so both must change
// together.
constexpr qsizetype kTypeLength = 30;

}  // namespace

// Registers the six frame buttons with the window and hands the pathogen and type combo boxes to
// the list fillers, so that later refills (such as FillPathogenSynonymTypes) reach these boxes.
PathogenSynonymTab::PathogenSynonymTab(shell::FrmMain& window)
    : EditingTab(window, shell::kPathogenSynonymTab), form_(MakeForm<Ui::tabPathogenSynonym>()) {
  Ui::tabPathogenSynonym& form = this->form();
  window.ConnectFrame(shell::kPathogenSynonymTab, {form.cmdAdd6, form.cmdUpdate6, form.cmdDelete6,
                                                   form.cmdClear6, form.cmdPrev6, form.cmdNext6});
  fillers().boxes().pathogen_synonym_pathogen = form.cmbPathName;
  fillers().boxes().pathogen_synonym_types = form.cmbPathSynType;
  // The description search and the advanced search are not offered.
  form.cmdSearchPathSynDesc->hide();
  form.cmdTogglePathSyn->hide();
  form.cmdSearchPathSynAdv->hide();
  // Each pair ties an input box to the search button that acts on it.
  SearchOnEnter({{form.txtPathSynID, form.cmdSearchPathSynID},
                 {form.cmbPathName, form.cmdSearchPath2},
                 {form.txtPathogen4ID, form.cmdSearchPathID}});
  TrackBoxes({form.cmbPathogenSynonym, form.cmbPathSynType, form.txtPathSynDescription});
  connect(form.cmdSearchPathSynID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowPathogenSynonym(); }));
  // The pathogen chooses the synonyms shown.
  TrackSelectors({form.cmbPathName, form.txtPathogen4ID});
  connect(form.cmbPathName, &QComboBox::activated, this,
          Guarded(nullptr, [this] { ChooseSynonymPathogen(); }));
  connect(form.cmdSearchPath2, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { FindSynonymPathogen(); }));
  connect(form.cmdSearchPathID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowSynonymPathogen(); }));
  // Only this handler passes its own box to Guarded; the other handlers pass nullptr.
  connect(form.cmbPathogenSynonym, &QComboBox::activated, this,
          Guarded(form.cmbPathogenSynonym, [this] { ChoosePathogenSynonym(); }));
}

PathogenSynonymTab::~PathogenSynonymTab() = default;

// Empties every box the sheet shows, including the stamps, and the list of sibling synonyms.
void PathogenSynonymTab::Clear() {
  Ui::tabPathogenSynonym& form = this->form();
  EmptyBoxes({form.txtPathSynID, form.txtPathogen4ID, form.cmbPathName, form.cmbPathSynType,
              form.txtPathSynDescription, form.txtPathSynAdded, form.txtPathSynChanged});
  EmptyLists({form.cmbPathogenSynonym});
}

QLineEdit* PathogenSynonymTab::KeyBox() { return form().txtPathSynID; }

// Loads the synonym in the ID box and fills every field from it. When the click guard is up, it
// also reloads the selector with all synonyms of the same pathogen. Any failed lookup reports "not
// found" and returns before Remember, so a half-shown record is never remembered.
void PathogenSynonymTab::ShowPathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString id_text = form.txtPathSynID->text().trimmed();
  const QString not_found =
      QStringLiteral("Could not find the Pathogen Synonym ID '") + id_text + u'\'';
  // Without a usable ID this method stops here and adds no report of its own.
  const std::optional<qint32> id = ShowId(form.txtPathSynID, not_found);
  if (!id) return;

  // Reports through the store's error report and puts focus back on the ID box, so the user can
  // correct it.
  const auto failed = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtPathSynID->setFocus();
  };
  records::Synonyms synonyms(main(), records::SynonymKind::kPathogen);
  const records::Lookup<records::Synonym> synonym = synonyms.Find(*id);
  // found() is false both when the ID is absent and when the lookup fails, and both get the same
  // report.
  if (!synonym.found()) return failed();
  const QString key = QString::number(synonym->id);
  form.txtPathSynID->setText(key);
  // A synonym without a pathogen empties the Pathogen ID box instead of leaving the previous
  // pathogen's ID in it.
  form.txtPathogen4ID->setText(synonym->parent_id ? QString::number(*synonym->parent_id)
                                                  : QString());
  ShowComboText(form.cmbPathSynType, synonym->type);
  form.txtPathSynDescription->setPlainText(synonym->description);
  form.txtPathSynAdded->setText(
      store::MakeStampText(synonym->added_by_user, synonym->added.date, synonym->added.time));
  form.txtPathSynChanged->setText(
      store::MakeStampText(synonym->changed_by_user, synonym->changed.date, synonym->changed.time));
  // A show started by a choice in the synonym selector leaves that selector's list alone.
  const bool refill = session().click_guard();
  if (refill) form.cmbPathogenSynonym->clear();
  ShowComboText(form.cmbPathogenSynonym, synonym->synonym);

  if (synonym->parent_id) {
    const records::Lookup<records::Pathogen> pathogen =
        records::Pathogens(main()).Find(*synonym->parent_id);
    // Only a failed lookup is reported. A pathogen that no longer exists leaves the name box as it
    // was.
    if (pathogen.failed()) return failed();
    if (pathogen.found()) ShowComboText(form.cmbPathName, pathogen->name);
  }

  // A synonym that names no pathogen has no siblings to offer.
  if (refill && synonym->parent_id) {
    // An empty optional means the query failed; an empty list is still a success.
    const std::optional<QStringList> texts = synonyms.TextsOf(*synonym->parent_id);
    if (!texts) return failed();
    form.cmbPathogenSynonym->addItems(*texts);
    // Adding to an empty list shows its first item: the synonym shown is put back.
    ShowComboText(form.cmbPathogenSynonym, synonym->synonym);
  }
  Remember(key);
}

// Turns the text chosen in the synonym selector, together with the pathogen ID box, into a synonym
// ID and shows it. It returns silently when the text is empty, when the pathogen ID is not a
// number in range (IsNumber is false for kOutOfRange too) or when no synonym matches. Running the
// show with the click guard down keeps the list the user just picked from.
void PathogenSynonymTab::ChoosePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  if (synonym.isEmpty()) return;
  const store::IdText pathogen_id = store::CheckIdText(form.txtPathogen4ID->text());
  if (!pathogen_id.IsNumber()) return;
  const records::Lookup<qint32> id = records::Synonyms(main(), records::SynonymKind::kPathogen)
                                         .FindIdOf(pathogen_id.value, synonym);
  if (!id.found()) return;
  form.txtPathSynID->setText(QString::number(*id));
  WithClickGuardDown([this] { ShowPathogenSynonym(); });
}

// Shows the pathogen in the Pathogen ID box and then its first synonym. For example, for a
// pathogen with no synonyms, the synonym fields are emptied and the record is marked new, so Add
// stores what is typed next.
void PathogenSynonymTab::ShowSynonymPathogen() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString id_text = form.txtPathogen4ID->text().trimmed();
  const QString not_found = QStringLiteral("Could not find the Pathogen ID ") + id_text;
  const std::optional<qint32> pathogen_id = ShowId(form.txtPathogen4ID, not_found);
  if (!pathogen_id) return;

  const auto failed = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtPathogen4ID->setFocus();
  };
  const records::Lookup<records::Pathogen> pathogen = records::Pathogens(main()).Find(*pathogen_id);
  // A missing pathogen and a failed lookup are reported alike; the synonym fields keep their old
  // values.
  if (!pathogen.found()) return failed();
  form.txtPathogen4ID->setText(QString::number(*pathogen_id));
  ShowComboText(form.cmbPathName, pathogen->name);

  const records::Lookup<qint32> first =
      records::Synonyms(main(), records::SynonymKind::kPathogen).FirstIdOf(*pathogen_id);
  // Here the two cases differ: a failure is reported, while "not found" just means the pathogen
  // has no synonyms yet.
  if (first.failed()) return failed();
  if (!first.found()) {
    // A pathogen without synonyms: the fields are ready for its first one.
    form.txtPathSynID->clear();
    form.cmbPathogenSynonym->clear();
    form.cmbPathogenSynonym->setEditText(QString());
    // The type box is cleared in both its selection and its edit text, so that no earlier type
    // stays behind for the new synonym.
    form.cmbPathSynType->setCurrentIndex(-1);
    form.cmbPathSynType->setEditText(QString());
    form.txtPathSynDescription->clear();
    form.txtPathSynAdded->clear();
    form.txtPathSynChanged->clear();
    // What is typed now is the pathogen's first synonym, unsaved until Add stores it.
    MarkNewRecord();
    return;
  }
  form.txtPathSynID->setText(QString::number(*first));
  // Called with the click guard in its normal state, so the selector is refilled with this
  // pathogen's synonyms.
  ShowPathogenSynonym();
}

// Exact name lookup for a choice made in the list; a name that matches nothing is ignored without
// a message.
void PathogenSynonymTab::ChooseSynonymPathogen() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString name = form.cmbPathName->currentText().trimmed();
  if (name.isEmpty()) return;
  const records::Lookup<qint32> pathogen_id = records::Pathogens(main()).FindByName(name);
  if (!pathogen_id.found()) return;
  form.txtPathogen4ID->setText(QString::number(*pathogen_id));
  ShowSynonymPathogen();
}

// Search button variant: unlike ChooseSynonymPathogen it warns on an empty name, also matches a
// pathogen's synonyms, and reports when nothing is found.
void PathogenSynonymTab::FindSynonymPathogen() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString name = form.cmbPathName->currentText().trimmed();
  if (name.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  const records::Lookup<qint32> pathogen_id =
      records::Pathogens(main()).FindIdByNameOrSynonym(name);
  if (!pathogen_id.found()) {
    store::ReportShowFailure(
        prompter(), main(), QStringLiteral("Could not find the Pathogen ") + store::QuoteSql(name));
    return;
  }
  form.txtPathogen4ID->setText(QString::number(*pathogen_id));
  ShowSynonymPathogen();
}

// Returns false after warning and focusing the type box when the type is empty or longer than
// kTypeLength. For example, a 31-letter type is refused, while a 30-letter one passes.
bool PathogenSynonymTab::CheckType(const QString& type) {
  Ui::tabPathogenSynonym& form = this->form();
  if (type.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Synonym Type field"), form.cmbPathSynType);
    return false;
  }
  if (type.size() > kTypeLength) {
    Warn(QStringLiteral("Pathogen Synonym Type can't be longer than 30 letters"),
         form.cmbPathSynType);
    return false;
  }
  return true;
}

// Checks the fields in this order: synonym, form of the pathogen ID, pathogen name, type; the
// first failure warns and stops. The store resolves the pathogen from the name and rejects a
// synonym text that is already taken.
void PathogenSynonymTab::AddPathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  const QString pathogen = form.cmbPathName->currentText().trimmed();
  const QString type = form.cmbPathSynType->currentText().trimmed();
  const QString comments = form.txtPathSynDescription->toPlainText().trimmed();
  if (synonym.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Synonym field"), form.cmbPathogenSynonym);
    return;
  }
  // Only the form of the pathogen ID is checked: the pathogen's name decides which it is.
  switch (store::CheckIdText(form.txtPathogen4ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogen4ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                  form.txtPathogen4ID);
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  if (pathogen.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  if (!CheckType(type)) return;

  store::AuditTrail audit = Audit();
  const records::SynonymAddition addition =
      records::Synonyms(main(), records::SynonymKind::kPathogen)
          .Add(audit, pathogen, {{}, synonym, type, comments});
  // The name decides the pathogen.
  if (addition.parent_id) form.txtPathogen4ID->setText(QString::number(*addition.parent_id));
  switch (addition.result) {
    case records::SynonymAddition::Result::kNoSuchParent:
      return Warn(
          QStringLiteral("The Pathogen Name '") + pathogen + QStringLiteral("' does not exist"),
          form.cmbPathName);
    case records::SynonymAddition::Result::kSynonymTaken:
      return Warn(QStringLiteral("The Pathogen Synonym '") + synonym +
                      QStringLiteral("' already exists, you can't add it again"),
                  form.cmbPathogenSynonym);
    case records::SynonymAddition::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(),
                                           QStringLiteral("Could not add this Pathogen Synonym"));
    case records::SynonymAddition::Result::kAdded:
      break;
  }

  // On success the new ID and stamp are put on screen and remembered. Then the whole record is
  // reloaded, which also refills the selector with the pathogen's synonyms.
  const QString key = QString::number(addition.id);
  form.txtPathSynAdded->setText(
      store::MakeStampText(UserName(), addition.stamps.date, addition.stamps.time));
  form.txtPathSynChanged->clear();
  form.txtPathSynID->setText(key);
  Remember(key);
  ShowPathogenSynonym();
  RefreshPathogenTab();
  Say(QStringLiteral("The Pathogen Synonym '") + synonym + QStringLiteral("' succesfully added!"));
}

// Checks name, synonym and type, then the synonym ID through UpdateId, then the pathogen ID. The
// store receives the pathogen ID as text and can move the synonym to that pathogen.
void PathogenSynonymTab::UpdatePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString pathogen = form.cmbPathName->currentText().trimmed();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  const QString type = form.cmbPathSynType->currentText().trimmed();
  if (pathogen.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  if (synonym.isEmpty()) {
    Warn(QStringLiteral("Please fill out the Pathogen Synonym field"), form.cmbPathogenSynonym);
    return;
  }
  if (!CheckType(type)) return;
  const QString failure = QStringLiteral("Could not update this Pathogen Synonym");
  const std::optional<qint32> id = UpdateId(
      form.txtPathSynID, QStringLiteral("Please fill out the Pathogen Synonym ID field"),
      QStringLiteral("Please fill out the Pathogen Synonym ID field with digits only"), failure);
  if (!id) return;

  // The synonym moves to the pathogen in the Pathogen ID box: that must be a pathogen, or
  // the synonym would belong to nothing.
  const store::IdText pathogen_id = store::CheckIdText(form.txtPathogen4ID->text());
  switch (pathogen_id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogen4ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                  form.txtPathogen4ID);
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  // Replaces any errors gathered so far with one message of this form's own, so the report names
  // the missing pathogen ID.
  const auto no_such_pathogen = [&] {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(QStringLiteral("There is no Pathogen with ID ") +
                                           form.txtPathogen4ID->text().trimmed()));
    store::ReportOperationFailure(prompter(), main(), failure);
  };
  // An ID out of range cannot name a pathogen and gets the same report as one the store does not
  // find.
  if (!pathogen_id.IsNumber()) return no_such_pathogen();

  store::AuditTrail audit = Audit();
  const records::SynonymUpdate update =
      records::Synonyms(main(), records::SynonymKind::kPathogen)
          .Update(audit, *id,
                  {QString::number(pathogen_id.value), synonym, type,
                   form.txtPathSynDescription->toPlainText()});
  switch (update.result) {
    case records::SynonymUpdate::Result::kNoSuchParent:
      return no_such_pathogen();
    case records::SynonymUpdate::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(), failure);
    case records::SynonymUpdate::Result::kUpdated:
      break;
  }
  const store::UpdateOutcome& outcome = update.outcome;
  // After a move to another pathogen the name box follows the new parent.
  if (update.new_parent_name) ShowComboText(form.cmbPathName, *update.new_parent_name);
  MarkShown();
  // A changed type may be new to the list of types, so that list is refilled.
  if (outcome.changed.contains(u"Type")) fillers().FillPathogenSynonymTypes();
  // An update that changed nothing, or returned no stamps, leaves the stamp box alone and shows no
  // message; the Pathogen tab is still reshown.
  if (!outcome.changed.isEmpty() && outcome.stamps) {
    form.txtPathSynChanged->setText(
        store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
    Say(QStringLiteral("PathogenSynonym '") + synonym + QStringLiteral("' succesfully updated"));
  }
  RefreshPathogenTab();
}

// Deletes the synonym in the ID box. An ID out of range is reported as a synonym that doesn't
// exist, the same as one the store does not find. The message uses the synonym text returned by
// the store rather than the screen's text, and the whole tab is cleared afterwards.
void PathogenSynonymTab::DeletePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString id_text = form.txtPathSynID->text().trimmed();
  const QString missing = QStringLiteral("The PathogenSynonym with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen Synonym ID field"),
                  form.txtPathSynID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen Synonym ID field with digits only"),
                  form.txtPathSynID);
    case store::IdText::State::kOutOfRange:
      return Warn(missing, form.txtPathSynID);
    case store::IdText::State::kNumber:
      break;
  }

  store::AuditTrail audit = Audit();
  const records::SynonymDeletion deletion =
      records::Synonyms(main(), records::SynonymKind::kPathogen).Delete(audit, id.value);
  switch (deletion.result) {
    case records::SynonymDeletion::Result::kMissing:
      return Warn(missing, form.txtPathSynID);
    case records::SynonymDeletion::Result::kFailed:
      return store::ReportOperationFailure(
          prompter(), main(), QStringLiteral("Could not delete this Pathogen Synonym"));
    case records::SynonymDeletion::Result::kDeleted:
      break;
  }
  Forget(QString::number(id.value));
  Say(QStringLiteral("Pathogen Synonym '") + deletion.synonym +
      QStringLiteral("' successfully deleted!"));
  window().Clear(shell::kPathogenSynonymTab);
}

// Reshows the Pathogen tab only when it exists and its key box holds an ID; with an empty key
// there is no record to reshow.
void PathogenSynonymTab::RefreshPathogenTab() {
  shell::TabOperations* pathogen_tab = window().OperationsOf(shell::kPathogenTab);
  if (!pathogen_tab || pathogen_tab->KeyBox()->text().trimmed().isEmpty()) return;
  pathogen_tab->Show();
}

}  // namespace tolvane::editing
