/*
 * Answers the add, remove and edit buttons of the Links lists on the Crop, Pathogen and
 * PathogenCrop tabs, and of the pathogen list on the import-requirement tab. An add reads the
 * parent ID from its box and offers, through the selection window, only what is not attached yet.
 * It then resolves the chosen entry to an ID and writes through records::Attachments under an
 * audit trail; a remove resolves the selected entry the same way. After either, the returned
 * stamps go into the tab's Changed boxes and the list is reloaded from the store. An edit resolves
 * the selected entry and shows that record on its own tab.
 */
#include "editing/attachments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <optional>

#include "core/session.h"
#include "editing/link_viewers.h"
#include "records/attached_references.h"
#include "records/attachments.h"
#include "records/named_parents.h"
#include "records/references.h"
#include "shell/frm_main.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "ui_tabCrop.h"
#include "ui_tabCropSynonym.h"
#include "ui_tabImportReq.h"
#include "ui_tabPathogen.h"
#include "ui_tabPathogenCrop.h"
#include "ui_tabPathogenCrop2.h"
#include "ui_tabPathogenCrop3.h"
#include "ui_tabPathogenSynonym.h"

namespace tolvane::editing {
namespace {

// One list of attached references, with the record it belongs to.
struct ReferenceList {
  // The parent table that the store calls act on.
  records::ReferenceOwner kind;
  QString owner;  // the record's kind as the messages name it
  // Where the parent ID is read, and where focus goes when that ID is missing.
  QLineEdit* id_box;
  QString name;  // the record's name for the selection prompt, trimmed
  // Remove and edit act on its selected entry; it is reloaded after each change.
  QListWidget* list;
  // Every box that shows the parent's Changed stamp; each one gets the new stamp text.
  QList<QLineEdit*> changed_boxes;
  QString not_attached;  // the attachment row is missing
  // Shown when a remove's lookup or write fails.
  QString remove_failed;
};

// Built anew on each click, so `name` is read from the tab as it stands then. Indexes 0, 1 and 2
// are the crop, pathogen and sheet lists; any other index gives nothing, and every caller then
// returns without a message.
std::optional<ReferenceList> ReferenceListOf(const TabForms& forms_, int index) {
  switch (index) {
    case 0:
      return ReferenceList{records::ReferenceOwner::kCrop,
                           QStringLiteral("Crop"),
                           forms_.crop.txtCropID,
                           forms_.crop.cmbCropName->currentText().trimmed(),
                           forms_.crop.lstLinks,
                           {forms_.crop.txtCropChanged},
                           QStringLiteral("This CropLink could not be found"),
                           QStringLiteral("Could not remove this Link")};
    case 1:
      return ReferenceList{records::ReferenceOwner::kPathogen,
                           QStringLiteral("Pathogen"),
                           forms_.pathogen.txtPathogenID,
                           forms_.pathogen.cmbPathogenName->currentText().trimmed(),
                           forms_.pathogen.lstPathLinks,
                           {forms_.pathogen.txtPathogenChanged},
                           QStringLiteral("This PathogenLink could not be found"),
                           QStringLiteral("Could not remove this Link")};
    case 2:
      // The sheet shows its stamps on each of its three tabs.
      return ReferenceList{records::ReferenceOwner::kPathogenCrop,
                           QStringLiteral("PathogenCrop"),
                           forms_.sheet.txtPathCropID,
                           forms_.sheet.txtPathCropTitle->text().trimmed(),
                           forms_.sheet.lstPathCropLinks,
                           {forms_.sheet.txtPathCropChanged, forms_.sheet2.txtPathCrop2Changed,
                            forms_.sheet3.txtPathCrop3Changed},
                           QStringLiteral("This PathogenCrop Link could not be found"),
                           QStringLiteral("Could not remove this PathogenCrop Link")};
    default:
      return std::nullopt;
  }
}

// The ID in a parent's ID box, when it holds one.
std::optional<qint32> IdIn(const QLineEdit* box) {
  const store::IdText id = store::CheckIdText(box->text());
  // Only the kNumber state gives a value; empty, non-digit and out-of-range text all give nothing.
  return id.IsNumber() ? std::optional<qint32>(id.value) : std::nullopt;
}

}  // namespace

// Its QObject parent is the window, so it is destroyed with it. choose_ runs the selection window
// over the main window and returns the chosen entry.
Attachments::Attachments(shell::FrmMain& window, const TabForms& forms)
    : QObject(&window),
      window_(window),
      forms_(forms),
      choose_([this](const SelectionRequest& request) {
        return RunSelectionWindow(session(), request, &window_);
      }) {
  setObjectName(QStringLiteral("attachments"));
  const auto connect_button = [this](QAbstractButton* button, auto operation) {
    connect(button, &QAbstractButton::clicked, this, operation);
  };
  QAbstractButton* const add[] = {forms_.crop.picAdd0, forms_.pathogen.picAdd1,
                                  forms_.sheet.picAdd2};
  QAbstractButton* const remove[] = {forms_.crop.picRemove0, forms_.pathogen.picRemove1,
                                     forms_.sheet.picRemove2};
  // An add or remove button's index here is the ReferenceListOf index.
  for (int index = 0; index < 3; ++index) {
    connect_button(add[index], [this, index] { AttachReference(index); });
    connect_button(remove[index], [this, index] { DetachReference(index); });
  }
  connect_button(forms_.import.picAdd3, [this] { AttachImportPathogen(); });
  connect_button(forms_.import.picRemove3, [this] { DetachImportPathogen(); });
  // The edit buttons are numbered across the tabs from 0 to 5: the synonym edits take 0 and 3, the
  // reference edits 1, 2 and 4, which EditListedReference maps back to list indexes.
  connect_button(forms_.crop.picEdit0, [this] { EditListedSynonym(0); });
  connect_button(forms_.crop.picEdit1, [this] { EditListedReference(1); });
  connect_button(forms_.pathogen.picEdit2, [this] { EditListedReference(2); });
  connect_button(forms_.pathogen.picEdit3, [this] { EditListedSynonym(3); });
  connect_button(forms_.sheet.picEdit4, [this] { EditListedReference(4); });
  connect_button(forms_.import.picEdit5, [this] { EditImportPathogen(); });
}

core::Session& Attachments::session() { return window_.session(); }
store::Prompter& Attachments::prompter() { return session().prompter(); }
store::Connection& Attachments::main() { return session().main(); }

// Say and Warn show their text first and move the focus afterwards, and only when a widget is
// given.
void Attachments::Say(const QString& text, QWidget* focus) {
  prompter().Message(text);
  if (focus) focus->setFocus();
}

void Attachments::Warn(const QString& text, QWidget* focus) {
  prompter().Notify(store::Prompter::Kind::kWarning, text);
  if (focus) focus->setFocus();
}

// The ID goes into the tab's ID box before the tab is shown; that tab's own Show then runs, if the
// tab has operations, and loads the record from that box.
void Attachments::ShowOn(int tab_index, const QString& id) {
  window_.SetIdBoxText(tab_index, id);
  window_.ShowTab(tab_index);
  if (shell::TabOperations* operations = window_.OperationsOf(tab_index)) operations->Show();
}

// The list is emptied before the result is checked, so after a failed read it stays empty and the
// store's errors are reported.
void Attachments::RefillReferences(int index, qint64 parent_id) {
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, index);
  if (!member) return;
  const std::optional<QStringList> entries =
      records::AttachedReferenceEntries(main(), member->kind, parent_id);
  member->list->clear();
  if (!entries) return store::ReportMainErrors(prompter(), main());
  member->list->addItems(*entries);
}

void Attachments::RefillImportPathogens(qint64 import_id) {
  QListWidget* list = forms_.import.lstImportPathogens;
  list->clear();
  const std::optional<QStringList> names =
      records::Attachments(main()).ImportPathogenNames(static_cast<qint32>(import_id));
  if (!names) return store::ReportMainErrors(prompter(), main());
  list->addItems(*names);
}

// Stamped with the session user's name as it stands; audit.user() later supplies that name for the
// stamp text.
store::AuditTrail Attachments::Audit() {
  return store::AuditTrail(main(), session().clock(), session().user().name);
}

void Attachments::AttachReference(int index) {
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, index);
  if (!member) return;
  // Only a numeric, in-range ID passes; anything else warns and puts the focus on the ID box.
  const std::optional<qint32> parent_id = IdIn(member->id_box);
  if (!parent_id) {
    Warn(QStringLiteral("You need to have an active ") + member->owner +
             QStringLiteral(" ID to Add Links"),
         member->id_box);
    return;
  }

  // Only the references not attached yet are offered.
  const records::SelectionQuery offered =
      records::Attachments::ReferencesToAttach(member->kind, *parent_id);
  const SelectionRequest request{
      offered.statement, offered.values, QStringLiteral("Select Link"),
      QStringLiteral("Select Link to add for ") + member->owner + QStringLiteral(" '") +
          member->name + u'\'',
      QStringLiteral("Nothing left to add: every Link is already attached to this ") +
          member->owner + u'.'};
  // A description entry keeps its closing blank: that is how it is found again.
  const QString entry = choose_(request);
  // Only the trimmed text decides whether anything was chosen, and only it appears in messages.
  const QString shown = entry.trimmed();
  if (shown.isEmpty()) return;

  const QString not_added =
      QStringLiteral("The Link '") + shown + QStringLiteral("' could not be added");
  const records::Lookup<qint32> link_id = records::FindReferenceByEntry(main(), entry);
  // A failed lookup reports the store's errors along with the message; an entry that is simply not
  // found only warns.
  if (link_id.failed()) return store::ReportOperationFailure(prompter(), main(), not_added);
  if (!link_id.found()) return Warn(not_added);
  store::AuditTrail audit = Audit();
  // Gives the stamps written, or nothing when the attach failed.
  const std::optional<store::Stamps> stamps =
      records::Attachments(main()).AttachReference(audit, member->kind, *parent_id, *link_id);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), not_added);

  // The stamp text is built from the trail's user and the written date and time, so the boxes show
  // what was stored.
  const QString stamp_text = store::MakeStampText(audit.user(), stamps->date, stamps->time);
  for (QLineEdit* box : member->changed_boxes) box->setText(stamp_text);
  // The list is reloaded from the store rather than having the entry inserted locally.
  RefillReferences(index, *parent_id);
  Say(QStringLiteral("The Link '") + shown + QStringLiteral("' succesfully added!"));
}

void Attachments::AttachImportPathogen() {
  // The import requirement's ID is read from its CropCountry ID box.
  const std::optional<qint32> import_id = IdIn(forms_.import.txtCropCountryID);
  if (!import_id) {
    Warn(QStringLiteral("You need to have an active CropCountry ID to Add Links"),
         forms_.import.txtCropCountryID);
    return;
  }
  const records::SelectionQuery offered = records::Attachments::PathogensToAttach(*import_id);
  const SelectionRequest request{
      offered.statement, offered.values, QStringLiteral("Select Pathogen"),
      QStringLiteral("Select Pathogen to add for Crop '") +
          forms_.import.cmbCrop->currentText().trimmed() + QStringLiteral("' And Country '") +
          forms_.import.cmbCountry2->currentText().trimmed() + u'\'',
      QStringLiteral("Nothing left to add: every Pathogen is already listed for this import "
                     "requirement.")};
  // Unlike a reference entry, the pathogen entry is trimmed at once, and it is looked up by name
  // among the pathogens.
  const QString entry = choose_(request).trimmed();
  if (entry.isEmpty()) return;

  const QString not_added =
      QStringLiteral("The Pathogen '") + entry + QStringLiteral("' could not be added");
  const records::Lookup<qint32> pathogen_id =
      records::IdOfParent(main(), records::NamedParent::kPathogen, entry);
  if (pathogen_id.failed()) return store::ReportOperationFailure(prompter(), main(), not_added);
  if (!pathogen_id.found()) return Warn(not_added);
  store::AuditTrail audit = Audit();
  const std::optional<store::Stamps> stamps =
      records::Attachments(main()).AttachImportPathogen(audit, *import_id, *pathogen_id);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), not_added);

  forms_.import.txtImportChanged->setText(
      store::MakeStampText(audit.user(), stamps->date, stamps->time));
  RefillImportPathogens(*import_id);
  Say(QStringLiteral("The Pathogen '") + entry + QStringLiteral("' succesfully added!"));
}

void Attachments::DetachReference(int index) {
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, index);
  if (!member) return;
  // An empty list is refused before the ID is checked.
  if (member->list->count() == 0) {
    return Warn(QStringLiteral("You can only remove links when the Links list is not empty"));
  }
  const QString fill_id =
      QStringLiteral("Please fill out the ") + member->owner + QStringLiteral(" ID field");
  // The ID is checked state by state rather than through IdIn, so empty and non-digit text each
  // get their own warning.
  const store::IdText id_text = store::CheckIdText(member->id_box->text());
  switch (id_text.state) {
    case store::IdText::State::kEmpty:
      return Warn(fill_id, member->id_box);
    case store::IdText::State::kNotDigits:
      return Warn(fill_id + QStringLiteral(" with digits only"), member->id_box);
    case store::IdText::State::kOutOfRange:
      // Digits, but beyond any record: nothing can be attached to it.
      return Warn(member->not_attached);
    case store::IdText::State::kNumber:
      break;
  }
  const qint32 parent_id = id_text.value;
  // The selected entry is looked up untrimmed, as on attach; only the success message trims it.
  const QString entry = SelectedEntry(member->list);

  const records::Lookup<qint32> link_id = records::FindReferenceByEntry(main(), entry);
  if (link_id.failed()) {
    return store::ReportOperationFailure(prompter(), main(), member->remove_failed);
  }
  if (!link_id.found()) return Warn(QStringLiteral("This Link could not be found"));
  store::AuditTrail audit = Audit();
  const records::DetachOutcome outcome =
      records::Attachments(main()).DetachReference(audit, member->kind, parent_id, *link_id);
  // Only kDetached goes on to the stamps; each of the other two outcomes ends with its own
  // message.
  switch (outcome.result) {
    case records::DetachOutcome::Result::kNotAttached:
      return Warn(member->not_attached);
    case records::DetachOutcome::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(), member->remove_failed);
    case records::DetachOutcome::Result::kDetached:
      break;
  }

  const QString stamp_text =
      store::MakeStampText(audit.user(), outcome.stamps.date, outcome.stamps.time);
  for (QLineEdit* box : member->changed_boxes) box->setText(stamp_text);
  RefillReferences(index, parent_id);
  Say(QStringLiteral("The Link '") + entry.trimmed() + QStringLiteral("' succesfully removed!"));
}

// Follows DetachReference step by step for the import requirement's pathogen list, with the
// pathogen looked up by its trimmed name.
void Attachments::DetachImportPathogen() {
  if (forms_.import.lstImportPathogens->count() == 0) {
    return Warn(
        QStringLiteral("You can only remove Pathogens when the Pathogen list is not empty"));
  }
  const QString fill_id = QStringLiteral("Please fill out the CropCountry ID field");
  const QString not_attached = QStringLiteral("This Import Pathogen could not be found");
  const QString failed = QStringLiteral("Could not remove this Import Pathogen");
  const store::IdText id_text = store::CheckIdText(forms_.import.txtCropCountryID->text());
  switch (id_text.state) {
    case store::IdText::State::kEmpty:
      return Warn(fill_id, forms_.import.txtCropCountryID);
    case store::IdText::State::kNotDigits:
      return Warn(fill_id + QStringLiteral(" with digits only"), forms_.import.txtCropCountryID);
    case store::IdText::State::kOutOfRange:
      return Warn(not_attached);
    case store::IdText::State::kNumber:
      break;
  }
  const qint32 import_id = id_text.value;
  const QString entry = SelectedEntry(forms_.import.lstImportPathogens).trimmed();

  const records::Lookup<qint32> pathogen_id =
      records::IdOfParent(main(), records::NamedParent::kPathogen, entry);
  if (pathogen_id.failed()) return store::ReportOperationFailure(prompter(), main(), failed);
  if (!pathogen_id.found()) return Warn(QStringLiteral("This Pathogen could not be found"));
  store::AuditTrail audit = Audit();
  const records::DetachOutcome outcome =
      records::Attachments(main()).DetachImportPathogen(audit, import_id, *pathogen_id);
  switch (outcome.result) {
    case records::DetachOutcome::Result::kNotAttached:
      return Warn(not_attached);
    case records::DetachOutcome::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main(), failed);
    case records::DetachOutcome::Result::kDetached:
      break;
  }

  forms_.import.txtImportChanged->setText(
      store::MakeStampText(audit.user(), outcome.stamps.date, outcome.stamps.time));
  RefillImportPathogens(import_id);
  Say(QStringLiteral("The Pathogen '") + entry + QStringLiteral("' succesfully removed!"));
}

void Attachments::EditListedReference(int index) {
  // The edit buttons count the synonym buttons too: 1 is the crop's, 2 the pathogen's and
  // 4 the sheet's reference list.
  const int list_index = index == 1 ? 0 : index == 2 ? 1 : index == 4 ? 2 : -1;
  // Example: index 4 gives list 2, the sheet's; an index without a list gives -1, which
  // ReferenceListOf turns into nothing.
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, list_index);
  if (!member) return;
  if (member->list->count() == 0) {
    return Warn(QStringLiteral("You can only edit links when the Links list is not empty"));
  }
  const records::Lookup<qint32> link_id =
      records::FindReferenceByEntry(main(), SelectedEntry(member->list));
  // A failed lookup and an entry that is not found are reported alike, as a show failure; the
  // parent's ID box is not read at all.
  if (!link_id.found()) {
    return store::ReportShowFailure(prompter(), main(), QStringLiteral("Could not edit this Link"));
  }
  ShowOn(shell::kReferenceTab, QString::number(*link_id));
}

void Attachments::EditImportPathogen() {
  if (forms_.import.lstImportPathogens->count() == 0) {
    return Warn(QStringLiteral("You can only edit Pathogens when the Pathogen list is not empty"));
  }
  // The selected pathogen is found by its trimmed name.
  const records::Lookup<qint32> pathogen_id =
      records::IdOfParent(main(), records::NamedParent::kPathogen,
                          SelectedEntry(forms_.import.lstImportPathogens).trimmed());
  if (!pathogen_id.found()) {
    return store::ReportShowFailure(prompter(), main(),
                                    QStringLiteral("Could not edit this Pathogen"));
  }
  ShowOn(shell::kPathogenTab, QString::number(*pathogen_id));
}

// Index 0 is the crop's synonym list and 3 the pathogen's; any other index does nothing.
void Attachments::EditListedSynonym(int index) {
  const QString not_retrieved = QStringLiteral("Could not retrieve this Synonym");
  if (index == 0) {
    // For a crop, an empty list is refused before the crop ID is checked.
    if (forms_.crop.lstSynonyms->count() == 0) {
      return Warn(QStringLiteral("You can only Edit Synonyms when the Synonym list is not empty"));
    }
    const std::optional<qint32> crop_id = IdIn(forms_.crop.txtCropID);
    if (!crop_id) {
      return Warn(QStringLiteral("You need to have an active Crop ID to Edit Synonyms"),
                  forms_.crop.txtCropID);
    }
    const records::Lookup<qint32> synonym_id = records::Attachments(main()).CropSynonymId(
        *crop_id, SelectedEntry(forms_.crop.lstSynonyms).trimmed());
    if (!synonym_id.found()) return store::ReportShowFailure(prompter(), main(), not_retrieved);
    ShowOn(shell::kCropSynonymTab, QString::number(*synonym_id));
    return;
  }
  if (index != 3) return;

  const std::optional<qint32> pathogen_id = IdIn(forms_.pathogen.txtPathogenID);
  if (!pathogen_id) {
    return Warn(QStringLiteral("You need to have an active Pathogen ID to Edit Synonyms"),
                forms_.pathogen.txtPathogenID);
  }
  // For a pathogen the ID is checked first, and an empty list is not refused.
  if (forms_.pathogen.lstPathSynonyms->count() > 0) {
    const records::Lookup<qint32> synonym_id = records::Attachments(main()).PathogenSynonymId(
        *pathogen_id, SelectedEntry(forms_.pathogen.lstPathSynonyms).trimmed());
    if (!synonym_id.found()) return store::ReportShowFailure(prompter(), main(), not_retrieved);
    ShowOn(shell::kPathogenSynonymTab, QString::number(*synonym_id));
    return;
  }
  // No synonym yet: the synonym tab opens on the pathogen, ready for its first one.
  window_.ShowTab(shell::kPathogenSynonymTab);
  forms_.pathogen_synonym.txtPathogen4ID->setText(QString::number(*pathogen_id));
  // The click runs the synonym tab's own search for the pathogen ID just placed in its box.
  forms_.pathogen_synonym.cmdSearchPathID->click();
}

void InstallAttachments(shell::FrmMain& window, const TabForms& forms) {
  // Both belong to the window, which outlives every click they answer.
  new Attachments(window, forms);
  new LinkViewers(window, forms);
}

}  // namespace tolvane::editing
