#include "editing/attachments.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <optional>

#include "core/session.h"
#include "editing/link_viewers.h"
#include "editing/reference_tab.h"
#include "records/attached_references.h"
#include "shell/frm_main.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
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

// An empty text that the store keeps as empty text: a null QString would be bound as NULL.
const QString& EmptyText() {
  static const QString empty = QString::fromLatin1("", 0);
  return empty;
}

// One list of attached references, with the record it belongs to and the table that joins
// them. Table and column names come from the schema only.
struct ReferenceList {
  records::ReferenceOwner kind;
  QString owner;               // the record's kind as the messages name it
  const store::Table* joins;   // CropLink, PathogenLink or PathogenCropLink
  const store::Table* parent;  // Crop, Pathogen or PathogenCrop
  QLineEdit* id_box;
  QString name;  // the record's name for the selection prompt, trimmed
  QListWidget* list;
  QList<QLineEdit*> changed_boxes;
  QString not_attached;  // the attachment row is missing
  QString remove_failed;
};

std::optional<ReferenceList> ReferenceListOf(const TabForms& forms_, int index) {
  const auto tables = [](QStringView joins, QStringView parent) {
    return std::pair{store::FindTable(joins), store::FindTable(parent)};
  };
  switch (index) {
    case 0: {
      const auto [joins, parent] = tables(u"CropLink", u"Crop");
      return ReferenceList{records::ReferenceOwner::kCrop,
                           QStringLiteral("Crop"),
                           joins,
                           parent,
                           forms_.crop.txtCropID,
                           forms_.crop.cmbCropName->currentText().trimmed(),
                           forms_.crop.lstLinks,
                           {forms_.crop.txtCropChanged},
                           QStringLiteral("This CropLink could not be found"),
                           QStringLiteral("Could not remove this Link")};
    }
    case 1: {
      const auto [joins, parent] = tables(u"PathogenLink", u"Pathogen");
      return ReferenceList{records::ReferenceOwner::kPathogen,
                           QStringLiteral("Pathogen"),
                           joins,
                           parent,
                           forms_.pathogen.txtPathogenID,
                           forms_.pathogen.cmbPathogenName->currentText().trimmed(),
                           forms_.pathogen.lstPathLinks,
                           {forms_.pathogen.txtPathogenChanged},
                           QStringLiteral("This PathogenLink could not be found"),
                           QStringLiteral("Could not remove this Link")};
    }
    case 2: {
      const auto [joins, parent] = tables(u"PathogenCropLink", u"PathogenCrop");
      // The sheet shows its stamps on each of its three tabs.
      return ReferenceList{records::ReferenceOwner::kPathogenCrop,
                           QStringLiteral("PathogenCrop"),
                           joins,
                           parent,
                           forms_.sheet.txtPathCropID,
                           forms_.sheet.txtPathCropTitle->text().trimmed(),
                           forms_.sheet.lstPathCropLinks,
                           {forms_.sheet.txtPathCropChanged, forms_.sheet2.txtPathCrop2Changed,
                            forms_.sheet3.txtPathCrop3Changed},
                           QStringLiteral("This PathogenCrop Link could not be found"),
                           QStringLiteral("Could not remove this PathogenCrop Link")};
    }
    default:
      return std::nullopt;
  }
}

// The columns of an attachment table, in its order: ID, GUID, parent ID, attached ID.
const QString& IdColumn(const store::Table& joins) { return joins.columns[0].name; }
const QString& GuidColumn(const store::Table& joins) { return joins.columns[1].name; }
const QString& ParentColumn(const store::Table& joins) { return joins.columns[2].name; }
const QString& ChildColumn(const store::Table& joins) { return joins.columns[3].name; }

// Marks the parent record as changed by `user`. A parent that is gone is a failure: an
// attachment must not outlive the record it belongs to.
bool StampParent(store::Connection& main, const QString& user, const store::Table& parent,
                 qint64 parent_id, const store::Stamps& stamps) {
  qint64 updated = 0;
  if (!main.Run(QStringLiteral("UPDATE %1 SET ChangedByUser = ?, ChangedByDate = ?, "
                               "ChangedByTime = ? WHERE %2 = ?")
                    .arg(store::SqlName(parent.name), store::SqlName(parent.id_column)),
                {user, stamps.date, stamps.time, parent_id}, &updated)) {
    return false;
  }
  if (updated == 0) {
    main.AddError(store::StoreError::Own(
        QStringLiteral("The %1 with ID %2 no longer exists").arg(parent.name).arg(parent_id)));
    return false;
  }
  return true;
}

// Writes one attachment row and stamps its parent, both or neither. Returns the parent's
// new Changed stamps.
std::optional<store::Stamps> WriteAttachment(store::Connection& main, const store::Clock& clock,
                                             const QString& user, const store::Table& joins,
                                             const store::Table& parent, qint64 parent_id,
                                             qint64 child_id) {
  store::Transaction transaction(main);
  if (!transaction.Begun()) return std::nullopt;
  const std::optional<qint32> id = store::NextRecordId(main, joins);
  if (!id) return std::nullopt;
  const store::Stamps added = store::GetStamps(clock);
  if (!store::InsertRecord(main, joins,
                           {*id, store::NewRecordGuid(), parent_id, child_id, user, added.date,
                            added.time, EmptyText(), 0, 0})) {
    return std::nullopt;
  }
  const store::Stamps changed = store::GetStamps(clock);
  if (!StampParent(main, user, parent, parent_id, changed)) return std::nullopt;
  if (!transaction.Commit()) return std::nullopt;
  return changed;
}

// Deletes one attachment row with its replacement record and stamps its parent, all or
// nothing. Returns the parent's new Changed stamps.
std::optional<store::Stamps> RemoveAttachment(store::Connection& main, store::AuditTrail& audit,
                                              const store::Table& joins, const store::Table& parent,
                                              qint64 parent_id, qint64 attachment_id,
                                              const QString& guid) {
  store::Transaction transaction(main);
  if (!transaction.Begun()) return std::nullopt;
  if (!audit.DeleteRecord({joins.name, guid, guid},
                          QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(store::SqlName(joins.name), store::SqlName(IdColumn(joins))),
                          {attachment_id})) {
    return std::nullopt;
  }
  const store::Stamps changed = audit.Now();
  if (!StampParent(main, audit.user(), parent, parent_id, changed)) return std::nullopt;
  if (!transaction.Commit()) return std::nullopt;
  return changed;
}

// One attachment row found by its parent and the attached record.
struct AttachmentRow {
  qint64 id = 0;
  QString guid;
};

// Nothing when there is none or the statement failed (then `main` holds the errors).
std::optional<AttachmentRow> FindAttachment(store::Connection& main, const store::Table& joins,
                                            qint64 parent_id, qint64 child_id) {
  store::Query query(main, QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
                               .arg(store::SqlName(joins.name), store::SqlName(ParentColumn(joins)),
                                    store::SqlName(ChildColumn(joins))));
  query.Bind(parent_id).Bind(child_id);
  if (!query.Exec() || !query.Next()) return std::nullopt;
  return AttachmentRow{query.Number(IdColumn(joins)), query.Text(GuidColumn(joins))};
}

// The ID of the pathogen of this name, compared as the store compares names.
std::optional<qint64> PathogenIdOf(store::Connection& main, const QString& name) {
  store::Query query(main, QStringLiteral("SELECT PathogenID FROM Pathogen WHERE ") +
                               store::EqualsText(QStringLiteral("Pathogen"), main.dialect()) +
                               QStringLiteral(" ORDER BY PathogenID"));
  query.Bind(name);
  if (!query.Exec() || !query.Next()) return std::nullopt;
  return query.Number(u"PathogenID");
}

// The ID of a record's synonym of this name: CropSynonym or PathogenSynonym, whose name
// column is named as the table is.
std::optional<qint64> SynonymIdOf(store::Connection& main, const store::Table& table,
                                  const QString& parent_column, qint64 parent_id,
                                  const QString& synonym) {
  const QString& name_column = table.name;
  store::Query query(main, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = ? ORDER BY %1")
                               .arg(store::SqlName(table.id_column), store::SqlName(table.name),
                                    store::EqualsText(name_column, main.dialect()),
                                    store::SqlName(parent_column)));
  query.Bind(synonym).Bind(parent_id);
  if (!query.Exec() || !query.Next()) return std::nullopt;
  return query.Number(table.id_column);
}

// The ID in a parent's ID box, when it holds one.
std::optional<qint32> IdIn(const QLineEdit* box) {
  const store::IdText id = store::CheckIdText(box->text());
  return id.IsNumber() ? std::optional<qint32>(id.value) : std::nullopt;
}

}  // namespace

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
  for (int index = 0; index < 3; ++index) {
    connect_button(add[index], [this, index] { AttachReference(index); });
    connect_button(remove[index], [this, index] { DetachReference(index); });
  }
  connect_button(forms_.import.picAdd3, [this] { AttachImportPathogen(); });
  connect_button(forms_.import.picRemove3, [this] { DetachImportPathogen(); });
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

void Attachments::Say(const QString& text, QWidget* focus) {
  prompter().Message(text);
  if (focus) focus->setFocus();
}

void Attachments::ShowOn(int tab_index, const QString& id) {
  window_.SetIdBoxText(tab_index, id);
  window_.ShowTab(tab_index);
  if (shell::TabOperations* operations = window_.OperationsOf(tab_index)) operations->Show();
}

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
  QStringList names;
  {
    store::Query query(main(), QStringLiteral("SELECT Pathogen.Pathogen FROM CropCountryPathogen "
                                              "INNER JOIN Pathogen ON CropCountryPathogen."
                                              "PathogenID = Pathogen.PathogenID "
                                              "WHERE CropCountryPathogen.CropCountryID = ? "
                                              "ORDER BY Pathogen.Pathogen"));
    query.Bind(import_id);
    if (query.Exec()) {
      while (query.Next()) {
        if (!query.IsNull(u"Pathogen")) names << query.Text(u"Pathogen");
      }
    }
  }
  list->addItems(names);
  if (!main().Errors().empty()) store::ReportMainErrors(prompter(), main());
}

void Attachments::AttachReference(int index) {
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, index);
  if (!member) return;
  const std::optional<qint32> parent_id = IdIn(member->id_box);
  if (!parent_id) {
    Say(QStringLiteral("You need to have an active ") + member->owner +
            QStringLiteral(" ID to Add Links"),
        member->id_box);
    return;
  }

  const store::Table& joins = *member->joins;
  // Only the references not attached yet are offered.
  const SelectionRequest request{
      QStringLiteral("SELECT Link AS Item, Description FROM Link WHERE NOT EXISTS "
                     "(SELECT * FROM %1 WHERE %1.%2 = ? AND Link.LinkID = %1.LinkID) "
                     "ORDER BY Link")
          .arg(store::SqlName(joins.name), store::SqlName(ParentColumn(joins))),
      {*parent_id},
      QStringLiteral("Select Link"),
      QStringLiteral("Select Link to add for ") + member->owner + QStringLiteral(" '") +
          member->name + u'\'',
      QStringLiteral("Nothing left to add: every Link is already attached to this ") +
          member->owner + u'.'};
  // A description entry keeps its closing blank: that is how it is found again.
  const QString entry = choose_(request);
  const QString shown = entry.trimmed();
  if (shown.isEmpty()) return;

  const QString not_added =
      QStringLiteral("The Link '") + shown + QStringLiteral("' could not be added");
  const std::optional<qint32> link_id = FindReferenceByEntry(main(), entry);
  if (!link_id) {
    if (!main().Errors().empty())
      return store::ReportOperationFailure(prompter(), main(), not_added);
    return Say(not_added);
  }
  const std::optional<store::Stamps> stamps =
      WriteAttachment(main(), session().clock(), session().user().name, joins, *member->parent,
                      *parent_id, *link_id);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), not_added);

  const QString stamp_text =
      store::MakeStampText(session().user().name, stamps->date, stamps->time);
  for (QLineEdit* box : member->changed_boxes) box->setText(stamp_text);
  RefillReferences(index, *parent_id);
  Say(QStringLiteral("The Link '") + shown + QStringLiteral("' succesfully added!"));
}

void Attachments::AttachImportPathogen() {
  const std::optional<qint32> import_id = IdIn(forms_.import.txtCropCountryID);
  if (!import_id) {
    Say(QStringLiteral("You need to have an active CropCountry ID to Add Links"),
        forms_.import.txtCropCountryID);
    return;
  }
  const SelectionRequest request{
      QStringLiteral("SELECT Pathogen AS Item FROM Pathogen WHERE NOT EXISTS "
                     "(SELECT * FROM CropCountryPathogen WHERE CropCountryPathogen.CropCountryID "
                     "= ? AND Pathogen.PathogenID = CropCountryPathogen.PathogenID) "
                     "ORDER BY Pathogen"),
      {*import_id},
      QStringLiteral("Select Pathogen"),
      QStringLiteral("Select Pathogen to add for Crop '") +
          forms_.import.cmbCrop->currentText().trimmed() + QStringLiteral("' And Country '") +
          forms_.import.cmbCountry2->currentText().trimmed() + u'\'',
      QStringLiteral("Nothing left to add: every Pathogen is already listed for this import "
                     "requirement.")};
  const QString entry = choose_(request).trimmed();
  if (entry.isEmpty()) return;

  const QString not_added =
      QStringLiteral("The Pathogen '") + entry + QStringLiteral("' could not be added");
  const std::optional<qint64> pathogen_id = PathogenIdOf(main(), entry);
  if (!pathogen_id) {
    if (!main().Errors().empty())
      return store::ReportOperationFailure(prompter(), main(), not_added);
    return Say(not_added);
  }
  const std::optional<store::Stamps> stamps = WriteAttachment(
      main(), session().clock(), session().user().name, *store::FindTable(u"CropCountryPathogen"),
      *store::FindTable(u"CropCountry"), *import_id, *pathogen_id);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), not_added);

  forms_.import.txtImportChanged->setText(
      store::MakeStampText(session().user().name, stamps->date, stamps->time));
  RefillImportPathogens(*import_id);
  Say(QStringLiteral("The Pathogen '") + entry + QStringLiteral("' succesfully added!"));
}

void Attachments::DetachReference(int index) {
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, index);
  if (!member) return;
  if (member->list->count() == 0) {
    return Say(QStringLiteral("You can only remove links when the Links list is not empty"));
  }
  const QString fill_id =
      QStringLiteral("Please fill out the ") + member->owner + QStringLiteral(" ID field");
  const store::IdText id_text = store::CheckIdText(member->id_box->text());
  switch (id_text.state) {
    case store::IdText::State::kEmpty:
      return Say(fill_id, member->id_box);
    case store::IdText::State::kNotDigits:
      return Say(fill_id + QStringLiteral(" with digits only"), member->id_box);
    case store::IdText::State::kOutOfRange:
      // Digits, but beyond any record: nothing can be attached to it.
      return Say(member->not_attached);
    case store::IdText::State::kNumber:
      break;
  }
  const qint32 parent_id = id_text.value;
  const QString entry = SelectedEntry(member->list);

  const std::optional<qint32> link_id = FindReferenceByEntry(main(), entry);
  if (!link_id) {
    if (!main().Errors().empty()) {
      return store::ReportOperationFailure(prompter(), main(), member->remove_failed);
    }
    return Say(QStringLiteral("This Link could not be found"));
  }
  const store::Table& joins = *member->joins;
  const std::optional<AttachmentRow> row = FindAttachment(main(), joins, parent_id, *link_id);
  if (!row) {
    if (!main().Errors().empty()) {
      return store::ReportOperationFailure(prompter(), main(), member->remove_failed);
    }
    return Say(member->not_attached);
  }
  store::AuditTrail audit(main(), session().clock(), session().user().name);
  const std::optional<store::Stamps> stamps =
      RemoveAttachment(main(), audit, joins, *member->parent, parent_id, row->id, row->guid);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), member->remove_failed);

  const QString stamp_text = store::MakeStampText(audit.user(), stamps->date, stamps->time);
  for (QLineEdit* box : member->changed_boxes) box->setText(stamp_text);
  RefillReferences(index, parent_id);
  Say(QStringLiteral("The Link '") + entry.trimmed() + QStringLiteral("' succesfully removed!"));
}

void Attachments::DetachImportPathogen() {
  if (forms_.import.lstImportPathogens->count() == 0) {
    return Say(QStringLiteral("You can only remove Pathogens when the Pathogen list is not empty"));
  }
  const QString fill_id = QStringLiteral("Please fill out the CropCountry ID field");
  const QString not_attached = QStringLiteral("This Import Pathogen could not be found");
  const QString failed = QStringLiteral("Could not remove this Import Pathogen");
  const store::IdText id_text = store::CheckIdText(forms_.import.txtCropCountryID->text());
  switch (id_text.state) {
    case store::IdText::State::kEmpty:
      return Say(fill_id, forms_.import.txtCropCountryID);
    case store::IdText::State::kNotDigits:
      return Say(fill_id + QStringLiteral(" with digits only"), forms_.import.txtCropCountryID);
    case store::IdText::State::kOutOfRange:
      return Say(not_attached);
    case store::IdText::State::kNumber:
      break;
  }
  const qint32 import_id = id_text.value;
  const QString entry = SelectedEntry(forms_.import.lstImportPathogens).trimmed();

  const std::optional<qint64> pathogen_id = PathogenIdOf(main(), entry);
  if (!pathogen_id) {
    if (!main().Errors().empty()) return store::ReportOperationFailure(prompter(), main(), failed);
    return Say(QStringLiteral("This Pathogen could not be found"));
  }
  const store::Table& joins = *store::FindTable(u"CropCountryPathogen");
  const std::optional<AttachmentRow> row = FindAttachment(main(), joins, import_id, *pathogen_id);
  if (!row) {
    if (!main().Errors().empty()) return store::ReportOperationFailure(prompter(), main(), failed);
    return Say(not_attached);
  }
  store::AuditTrail audit(main(), session().clock(), session().user().name);
  const std::optional<store::Stamps> stamps = RemoveAttachment(
      main(), audit, joins, *store::FindTable(u"CropCountry"), import_id, row->id, row->guid);
  if (!stamps) return store::ReportOperationFailure(prompter(), main(), failed);

  forms_.import.txtImportChanged->setText(
      store::MakeStampText(audit.user(), stamps->date, stamps->time));
  RefillImportPathogens(import_id);
  Say(QStringLiteral("The Pathogen '") + entry + QStringLiteral("' succesfully removed!"));
}

void Attachments::EditListedReference(int index) {
  // The edit buttons count the synonym buttons too: 1 is the crop's, 2 the pathogen's and
  // 4 the sheet's reference list.
  const int list_index = index == 1 ? 0 : index == 2 ? 1 : index == 4 ? 2 : -1;
  const std::optional<ReferenceList> member = ReferenceListOf(forms_, list_index);
  if (!member) return;
  if (member->list->count() == 0) {
    return Say(QStringLiteral("You can only edit links when the Links list is not empty"));
  }
  const std::optional<qint32> link_id = FindReferenceByEntry(main(), SelectedEntry(member->list));
  if (!link_id) {
    return store::ReportShowFailure(prompter(), main(), QStringLiteral("Could not edit this Link"));
  }
  ShowOn(shell::kReferenceTab, QString::number(*link_id));
}

void Attachments::EditImportPathogen() {
  if (forms_.import.lstImportPathogens->count() == 0) {
    return Say(QStringLiteral("You can only edit Pathogens when the Pathogen list is not empty"));
  }
  const std::optional<qint64> pathogen_id =
      PathogenIdOf(main(), SelectedEntry(forms_.import.lstImportPathogens).trimmed());
  if (!pathogen_id) {
    return store::ReportShowFailure(prompter(), main(),
                                    QStringLiteral("Could not edit this Pathogen"));
  }
  ShowOn(shell::kPathogenTab, QString::number(*pathogen_id));
}

void Attachments::EditListedSynonym(int index) {
  const QString not_retrieved = QStringLiteral("Could not retrieve this Synonym");
  if (index == 0) {
    if (forms_.crop.lstSynonyms->count() == 0) {
      return Say(QStringLiteral("You can only Edit Synonyms when the Synonym list is not empty"));
    }
    const std::optional<qint32> crop_id = IdIn(forms_.crop.txtCropID);
    if (!crop_id) {
      return Say(QStringLiteral("You need to have an active Crop ID to Edit Synonyms"),
                 forms_.crop.txtCropID);
    }
    const std::optional<qint64> synonym_id =
        SynonymIdOf(main(), *store::FindTable(u"CropSynonym"), QStringLiteral("CropID"), *crop_id,
                    SelectedEntry(forms_.crop.lstSynonyms).trimmed());
    if (!synonym_id) return store::ReportShowFailure(prompter(), main(), not_retrieved);
    ShowOn(shell::kCropSynonymTab, QString::number(*synonym_id));
    return;
  }
  if (index != 3) return;

  const std::optional<qint32> pathogen_id = IdIn(forms_.pathogen.txtPathogenID);
  if (!pathogen_id) {
    return Say(QStringLiteral("You need to have an active Pathogen ID to Edit Synonyms"),
               forms_.pathogen.txtPathogenID);
  }
  if (forms_.pathogen.lstPathSynonyms->count() > 0) {
    const std::optional<qint64> synonym_id =
        SynonymIdOf(main(), *store::FindTable(u"PathogenSynonym"), QStringLiteral("PathogenID"),
                    *pathogen_id, SelectedEntry(forms_.pathogen.lstPathSynonyms).trimmed());
    if (!synonym_id) return store::ReportShowFailure(prompter(), main(), not_retrieved);
    ShowOn(shell::kPathogenSynonymTab, QString::number(*synonym_id));
    return;
  }
  // No synonym yet: the synonym tab opens on the pathogen, ready for its first one.
  window_.ShowTab(shell::kPathogenSynonymTab);
  forms_.pathogen_synonym.txtPathogen4ID->setText(QString::number(*pathogen_id));
  forms_.pathogen_synonym.cmdSearchPathID->click();
}

void InstallAttachments(shell::FrmMain& window, const TabForms& forms) {
  // Both belong to the window, which outlives every click they answer.
  new Attachments(window, forms);
  new LinkViewers(window, forms);
}

}  // namespace tolvane::editing
