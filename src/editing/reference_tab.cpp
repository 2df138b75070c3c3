/*
 * Edits the reference records behind the Reference tab: it looks one up by ID or by its entry in
 * the link box, and it adds, updates and deletes it through records::References, checking the
 * typed values first and refilling the shared link and type lists afterwards. A file for a link
 * arrives through the file picker or a drop on the page, and both routes end in TakeFile. TakeFile
 * copies the file into the data folder when the plan needs it and puts the resulting link into
 * cmbLink. Every store outcome is mapped to a warning, a failure report or a success message.
 */
#include "editing/reference_tab.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/data_files.h"
#include "core/session.h"
#include "records/references.h"
#include "shell/list_fillers.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "ui_tabReference.h"

namespace tolvane::editing {
namespace {

// Refusal and failure messages; the first three are shared by more than one of show, add, update
// and delete, so a refusal reads the same on each path.
const QString kFillLinkId = QStringLiteral("Please fill out the Link ID field");
const QString kFillLink = QStringLiteral("Please fill out the Link field");
const QString kLinkTooLong = QStringLiteral("Link can't be longer than 510 letters");
const QString kCouldNotAdd = QStringLiteral("Could not add this link");
const QString kCouldNotUpdate = QStringLiteral("Could not update this link");
const QString kCouldNotDelete = QStringLiteral("Could not delete this link");

// Puts a text into an editable box; the list item that matches it becomes the current one.
void ShowInBox(QComboBox* box, const QString& text) {
  // findText gives -1 when no item matches, as for a file just copied in and not yet listed; the
  // selection is then cleared and only the edit text shows the value.
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
  // A long link reads from its beginning.
  if (box->lineEdit()) box->lineEdit()->setCursorPosition(0);
}

// The default file picker, opened on the given folder; the first filter lists both cases of each
// extension, and "All files" lifts the limit.
QString PickFileInDialog(QWidget* parent, const QString& folder) {
  return QFileDialog::getOpenFileName(
      parent, QStringLiteral("Choose the file of the reference"), folder,
      QStringLiteral("Documents and pictures (*.pdf *.PDF *.jpg *.JPG *.jpeg *.png *.PNG *.gif "
                     "*.GIF);;All files (*)"));
}

// The one local file a drag brings, or empty text when it brings anything else.
QString DraggedFile(const QMimeData* data) {
  // Anything but exactly one URL is refused, so a drag of two files brings nothing.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  // A local URL that names a folder or a missing path gives empty text as well.
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

// Wires the tab's buttons, lists and boxes to this object; the event filter on the page is what
// lets drops reach TakeFile.
ReferenceTab::ReferenceTab(shell::FrmMain& window)
    : EditingTab(window, shell::kReferenceTab), form_(MakeForm<Ui::tabReference>()) {
  Ui::tabReference& form = this->form();
  window.ConnectFrame(shell::kReferenceTab, {form.cmdAdd9, form.cmdUpdate9, form.cmdDelete9,
                                             form.cmdClear9, form.cmdPrev9, form.cmdNext9});
  // Registering the two combo boxes is what lets FillReferenceList and FillReferenceTypes, called
  // after add, update and delete, refill these boxes.
  fillers().boxes().references = form.cmbLink;
  fillers().boxes().reference_types = form.cmbLinkType;
  SearchOnEnter({{form.txtLinkID, form.cmdSearchLinkID}});
  TrackBoxes({form.cmbLink, form.cmbLinkType, form.txtLinkDescription});
  connect(form.cmdSearchLinkID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowReference(); }));
  connect(form.cmbLink, &QComboBox::activated, this,
          Guarded(form.cmbLink, [this] { ChooseReference(); }));
  connect(form.cmdBrowseLink, &QPushButton::clicked, this, &ReferenceTab::BrowseForFile);
  // The dialog is the default picker until SetFilePicker puts another in its place.
  pick_file_ = PickFileInDialog;
  QWidget* page = window.Page(shell::kReferenceTab);
  // Drops are accepted on the whole page, not only on cmbLink, and eventFilter below decides which
  // drags are taken.
  page->setAcceptDrops(true);
  page->installEventFilter(this);
}

ReferenceTab::~ReferenceTab() = default;

void ReferenceTab::Clear() {
  Ui::tabReference& form = this->form();
  // The two stamp boxes are emptied as well, so no stamp from a previous record stays shown.
  EmptyBoxes({form.txtLinkID, form.cmbLink, form.cmbLinkType, form.txtLinkDescription,
              form.txtLinkAdded, form.txtLinkChanged});
}

QLineEdit* ReferenceTab::KeyBox() { return form().txtLinkID; }

QString ReferenceTab::LinkText() { return form().cmbLink->currentText().trimmed(); }
QString ReferenceTab::TypeText() { return form().cmbLinkType->currentText().trimmed(); }
QString ReferenceTab::DescriptionText() {
  return form().txtLinkDescription->toPlainText().trimmed();
}

void ReferenceTab::RefuseLink(const QString& message) { Warn(message, form().cmbLink); }

void ReferenceTab::BrowseForFile() {
  // The picker opens on the data folder; an empty path means nothing was chosen, and the link box
  // is left as it was.
  const QString path = pick_file_(&window(), session().folders().data);
  if (!path.isEmpty()) TakeFile(path);
}

void ReferenceTab::TakeFile(const QString& path) {
  const QString data_folder = session().folders().data;
  // Checked again here because a dropped or picked path can be gone or be a folder by the time it
  // is taken.
  if (!QFileInfo(path).isFile()) {
    Warn(QStringLiteral("Only a file can be linked: %1").arg(QDir::toNativeSeparators(path)));
    return;
  }
  const core::DataFilePlan plan = core::PlanDataFile(path, data_folder);
  // When the plan needs no copy, its link is shown as it stands and nothing is written.
  if (plan.copy) {
    // The person is asked only when the copy would replace a file of the same name; a "no" leaves
    // both the folder and the link box unchanged.
    if (plan.replaces &&
        !prompter().AskYesNo(
            QStringLiteral("A file named '%1' is already in the data folder %2.\nReplace it with "
                           "the chosen file?")
                .arg(plan.link, QDir::toNativeSeparators(data_folder)))) {
      return;
    }
    const QString problem = core::CopyIntoDataFolder(plan);
    if (!problem.isEmpty()) {
      Fail(QStringLiteral("The file %1 could not be copied into the data folder %2: %3")
               .arg(QDir::toNativeSeparators(plan.source), QDir::toNativeSeparators(data_folder),
                    problem));
      return;
    }
  }
  // On a failed copy the function has already returned, so cmbLink only ever shows a link whose
  // file is in place.
  ShowInBox(form().cmbLink, plan.link);
  form().cmbLink->setFocus();
}

bool ReferenceTab::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      // Returning false for anything but a single local file leaves the drag to default handling,
      // so the cursor shows that it cannot be dropped.
      if (DraggedFile(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DraggedFile(drop->mimeData());
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      // The drop is accepted before TakeFile runs, so a refusal or a "no" inside TakeFile still
      // counts as a handled drop.
      TakeFile(path);
      return true;
    }
    default:
      return EditingTab::eventFilter(watched, event);
  }
}

// Validates the ID text, reads the record and fills every box from it; each refusal ends with the
// focus in the ID box.
void ReferenceTab::ShowReference() {
  QLineEdit* box = form().txtLinkID;
  const QString id_text = box->text().trimmed();
  const QString not_found = QStringLiteral("Could not find Link with ID ") + id_text;
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(kFillLinkId, box);
      return;
    case store::IdText::State::kNotDigits:
      Warn(QStringLiteral("Please fill out the Link ID field with only digits"), box);
      return;
    case store::IdText::State::kOutOfRange:
      // Beyond the IDs a record can have: no such record.
      main().ClearErrors();
      // Main's errors were cleared just before, since no store call was made for this ID, so the
      // report carries only the not-found message.
      store::ReportShowFailure(prompter(), main(), not_found);
      box->setFocus();
      return;
    case store::IdText::State::kNumber:
      break;
  }
  const records::Lookup<records::Reference> reference = records::References(main()).Find(id.value);
  if (!reference.found()) {
    store::ReportShowFailure(prompter(), main(), not_found);
    box->setFocus();
    return;
  }
  // The box takes the record's id in plain digits, whatever form the typed text had.
  box->setText(QString::number(reference->id));
  // The link whole, as stored: a long one continues in OptionalLinkPath.
  ShowInBox(form().cmbLink, reference->link);
  ShowInBox(form().cmbLinkType, reference->type);
  form().txtLinkDescription->setPlainText(reference->description);
  form().txtLinkAdded->setText(
      store::MakeStampText(reference->added_user, reference->added_date, reference->added_time));
  form().txtLinkChanged->setText(store::MakeStampText(
      reference->changed_user, reference->changed_date, reference->changed_time));
  // Remember is given the plain number, the same form that DeleteReference hands to Forget.
  Remember(QString::number(id.value));
}

void ReferenceTab::ChooseReference() {
  const QString entry = form().cmbLink->currentText();
  if (entry.trimmed().isEmpty()) return;
  // The raw entry, untrimmed, is what gets looked up; only the emptiness test above trims it.
  const records::Lookup<qint32> link_id = records::FindReferenceByEntry(main(), entry);
  // A lookup that failed reports the store's errors, while one that simply found nothing stays
  // silent, since a typed entry need not be a stored link.
  if (link_id.failed()) return store::ReportMainErrors(prompter(), main());
  if (!link_id.found()) return;
  form().txtLinkID->setText(QString::number(*link_id));
  // The ID box is filled first because ShowReference reads the ID from it, not from the chosen
  // entry.
  WithClickGuardDown([this] { ShowReference(); });
}

void ReferenceTab::AddReference() {
  const QString link = LinkText();
  const QString type = TypeText();
  const QString description = DescriptionText();
  // The length is tested before emptiness, so an over-long link gets the length message even when
  // the type is a publication.
  if (records::CharacterCount(link) > records::kLinkLimit) {
    RefuseLink(kLinkTooLong);
    return;
  }
  // Only a publication type may go without a link; it is then shown by its description.
  if (link.isEmpty() && !records::IsPublicationType(type)) {
    RefuseLink(kFillLink);
    return;
  }

  store::AuditTrail audit = Audit();
  const records::ReferenceAddition outcome =
      records::References(main()).Add(audit, link, type, description);
  // A failed add leaves the number it was given in the ID box.
  if (outcome.id) form().txtLinkID->setText(QString::number(*outcome.id));
  // A twin and a failure both return early, so the lists are refilled and the stamps shown only
  // for a real add.
  switch (outcome.result) {
    case records::ReferenceAddition::Result::kTwin:
      // With no link, the twin is named by the leading kLinkPartLength characters of its
      // description.
      Warn(QStringLiteral("The link ") +
           store::QuoteSql(link.isEmpty()
                               ? records::LeftCharacters(description, records::kLinkPartLength)
                               : link) +
           QStringLiteral(" already exists, you can't add it again"));
      return;
    case records::ReferenceAddition::Result::kFailed:
      store::ReportOperationFailure(prompter(), main(), kCouldNotAdd);
      return;
    case records::ReferenceAddition::Result::kAdded:
      break;
  }
  // Both lists are refilled because the new record may bring a new type as well as a new entry.
  fillers().FillReferenceTypes();
  fillers().FillReferenceList();
  form().txtLinkAdded->setText(
      store::MakeStampText(UserName(), outcome.stamps.date, outcome.stamps.time));
  // A new record has no change stamp, so one left from an earlier record is cleared.
  form().txtLinkChanged->clear();
  Remember(QString::number(*outcome.id));
  Say(QStringLiteral("The link '") + (link.isEmpty() ? description : link) +
      QStringLiteral("' succesfully added!"));
}

void ReferenceTab::UpdateReference() {
  // UpdateId checks the ID box and shows the given messages itself; an empty result means it has
  // already refused.
  const std::optional<qint32> id = UpdateId(
      form().txtLinkID, kFillLinkId,
      QStringLiteral("Please fill out the Link ID field with digits only"), kCouldNotUpdate);
  if (!id) return;
  const QString link = LinkText();
  const QString type = TypeText();
  const QString description = DescriptionText();
  if (link.isEmpty() && !records::IsPublicationType(type)) {
    RefuseLink(kFillLink);
    return;
  }
  // The link is stored in two parts of 255 characters, so it keeps the add's limit.
  if (records::CharacterCount(link) > records::kLinkLimit) {
    RefuseLink(kLinkTooLong);
    return;
  }

  store::AuditTrail audit = Audit();
  // outcome.changed names the columns that really changed; the refills and the stamp below depend
  // on it.
  const store::UpdateOutcome outcome =
      records::References(main()).Update(audit, *id, link, type, description);
  if (!outcome.ok) {
    store::ReportOperationFailure(prompter(), main(), kCouldNotUpdate);
    return;
  }
  // The record counts as shown once the update succeeded, even when no column changed.
  MarkShown();
  // Nothing changed: no stamp and no message are given.
  if (outcome.changed.isEmpty()) return;
  const bool link_changed = outcome.changed.contains(QStringLiteral("Link")) ||
                            outcome.changed.contains(QStringLiteral("OptionalLinkPath"));
  // A reference without a link stands in the selector by its description.
  const bool entry_changed =
      link_changed || (link.isEmpty() && outcome.changed.contains(QStringLiteral("Description")));
  if (entry_changed) fillers().FillReferenceList();
  if (outcome.changed.contains(QStringLiteral("Type"))) fillers().FillReferenceTypes();
  form().txtLinkChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("Link \r\n'") + (link.isEmpty() ? description : link) +
      QStringLiteral("'\r\nsuccesfully updated"));
}

void ReferenceTab::DeleteReference() {
  QLineEdit* box = form().txtLinkID;
  const QString id_text = box->text().trimmed();
  // Both messages are built before the delete, from the link box and the ID text as they stand at
  // that moment.
  const QString missing = QStringLiteral("The link '") + LinkText() +
                          QStringLiteral("' doesn't exist, you can't delete it");
  const QString in_use = QStringLiteral("The Link ID '") + id_text +
                         QStringLiteral("' was used by other data, so you can't delete it");
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Warn(kFillLinkId, box);
      return;
    case store::IdText::State::kNotDigits:
      Warn(QStringLiteral("Please fill out the Link ID field with digits only"), box);
      return;
    case store::IdText::State::kOutOfRange:
      // Beyond the IDs a record can have: no such record.
      Warn(missing);
      return;
    case store::IdText::State::kNumber:
      break;
  }

  store::AuditTrail audit = Audit();
  // The outcome may carry the stored link even when the record was not deleted, so the box can be
  // brought in line first.
  const records::ReferenceDeletion outcome = records::References(main()).Delete(audit, id.value);
  // The messages below name the record the ID stands for, whatever the box showed.
  if (outcome.link) ShowInBox(form().cmbLink, *outcome.link);
  switch (outcome.result) {
    case records::ReferenceDeletion::Result::kNotFound:
      Warn(missing);
      return;
    case records::ReferenceDeletion::Result::kUsageUnknown:
      // What refers to it is not known, so it counts as used.
      store::ReportMainErrors(prompter(), main());
      Fail(QStringLiteral("Error in CheckIfLinkUsed routine for Link ID ") + id_text +
           QStringLiteral(" aborting delete functionality"));
      Warn(in_use);
      return;
    case records::ReferenceDeletion::Result::kInUse:
      Warn(in_use);
      return;
    case records::ReferenceDeletion::Result::kFailed:
      store::ReportShowFailure(prompter(), main(), kCouldNotDelete);
      return;
    case records::ReferenceDeletion::Result::kDeleted:
      break;
  }
  // Read after ShowInBox above, so the success message names the deleted record's stored link
  // rather than whatever had been typed.
  const QString link = LinkText();
  fillers().FillReferenceTypes();
  fillers().FillReferenceList();
  Forget(QString::number(id.value));
  Say(QStringLiteral("Link '") + link + QStringLiteral("' successfully deleted!"));
  // The window clears the whole tab once the record is gone.
  window().Clear(tab_index());
}

}  // namespace tolvane::editing
