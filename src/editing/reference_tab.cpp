#include "editing/reference_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "core/session.h"
#include "shell/list_fillers.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "ui_tabReference.h"

namespace tolvane::editing {
namespace {

const QString kFillLinkId = QStringLiteral("Please fill out the Link ID field");
const QString kFillLink = QStringLiteral("Please fill out the Link field");
const QString kLinkTooLong = QStringLiteral("Link can't be longer than 510 letters");
const QString kCouldNotAdd = QStringLiteral("Could not add this link");
const QString kCouldNotUpdate = QStringLiteral("Could not update this link");
const QString kCouldNotDelete = QStringLiteral("Could not delete this link");

const store::Table& LinkTable() { return *store::FindTable(u"Link"); }

// The UTF-16 units that the first `count` characters of `text` take.
qsizetype UnitsOf(const QString& text, qsizetype count) {
  qsizetype units = 0;
  for (qsizetype characters = 0; characters < count && units < text.size(); ++characters) {
    const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                      text[units + 1].isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return units;
}

// A pattern that matches every text beginning with `text`, its own %, _ and \ taken
// literally (the statement says ESCAPE '\').
QString LikePrefix(const QString& text) { return store::LikeEscape(text) + u'%'; }

// Puts a text into an editable box; the list item that matches it becomes the current one.
void ShowInBox(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
  // A long link reads from its beginning.
  if (box->lineEdit()) box->lineEdit()->setCursorPosition(0);
}

// The entries a reference without a link may stand by: the lists cut its description
// before or after trimming it.
bool IsEntryOf(const QString& wanted, const QString& description) {
  return wanted == description.trimmed().left(kLinkPartLength).trimmed() ||
         wanted == description.left(kLinkPartLength).trimmed();
}

// Compares the stored row with the screen and writes a change record and an update for
// each column that differs. The link is compared whole and written in its two parts. All
// or nothing: a failure leaves the row and the audit trail as they were.
store::UpdateOutcome WriteLinkUpdate(store::AuditTrail& audit, store::Connection& db, qint32 id,
                                     const QString& link, const QString& type,
                                     const QString& description) {
  store::UpdateOutcome outcome;
  store::Transaction transaction(db);
  if (!transaction.Begun()) return outcome;
  std::vector<store::ColumnChange> changes;
  {
    store::Query stored(db, QStringLiteral("SELECT * FROM Link WHERE LinkID = ?"));
    stored.Bind(id);
    if (!stored.Exec()) return outcome;
    if (!stored.Next()) {
      if (db.Errors().empty()) {
        db.AddError(store::StoreError::Own(QStringLiteral("The Link record no longer exists")));
      }
      return outcome;
    }
    const QString guid = store::EmptyIfNull(stored.Text(u"LinkGUID"));
    const auto change = [&](const QString& field, const QString& old_value,
                            const QString& new_value) {
      changes.push_back({QStringLiteral("Link"), field, store::EmptyIfNull(old_value),
                         store::EmptyIfNull(new_value), guid, id, id});
    };
    const QString old_link = stored.Raw(u"Link");
    const QString old_continuation = stored.Raw(u"OptionalLinkPath");
    if ((old_link + old_continuation).trimmed() != link) {
      const LinkParts parts = SplitLink(link);
      // Both parts as stored: a blank at the seam belongs to the link.
      if (old_link != parts.link) change(QStringLiteral("Link"), old_link, parts.link);
      if (old_continuation != parts.continuation) {
        change(QStringLiteral("OptionalLinkPath"), old_continuation, parts.continuation);
      }
    }
    if (stored.Text(u"Type") != type) change(QStringLiteral("Type"), stored.Text(u"Type"), type);
    if (stored.Text(u"Description") != description) {
      change(QStringLiteral("Description"), stored.Text(u"Description"), description);
    }
  }
  for (const store::ColumnChange& change : changes) {
    outcome.stamps = audit.UpdateColumn(change);
    if (!outcome.stamps) return outcome;
    outcome.changed << change.field;
  }
  outcome.ok = changes.empty() || transaction.Commit();
  return outcome;
}

}  // namespace

qsizetype CharacterCount(const QString& text) {
  qsizetype characters = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return characters;
}

QString LeftCharacters(const QString& text, qsizetype count) {
  return text.left(UnitsOf(text, count));
}

LinkParts SplitLink(const QString& link) {
  const qsizetype units = UnitsOf(link, kLinkPartLength);
  return {store::EmptyIfNull(link.left(units)), store::EmptyIfNull(link.mid(units))};
}

std::optional<qint32> FindReferenceByEntry(store::Connection& main, const QString& entry) {
  main.ClearErrors();
  const QString wanted = entry.trimmed();
  const bool stands_for_description = entry.endsWith(u' ');
  if (wanted.isEmpty() && !stands_for_description) return std::nullopt;

  // Several references may fit an entry (the lists show only the first 255 characters,
  // and the store compares without regard to case): the exact one wins, else the oldest.
  std::optional<qint32> first;
  if (stands_for_description) {
    // Only a reference without a link stands by its description.
    store::Query query(main, QStringLiteral("SELECT LinkID, Link, Description FROM Link WHERE ") +
                                 store::LikeText(QStringLiteral("Description"), main.dialect()) +
                                 QStringLiteral(" ORDER BY LinkID"));
    query.Bind(LikePrefix(wanted));
    if (!query.Exec()) return std::nullopt;
    while (query.Next()) {
      if (!query.Text(u"Link").isEmpty()) continue;
      const auto id = static_cast<qint32>(query.Number(u"LinkID"));
      if (IsEntryOf(wanted, query.Raw(u"Description"))) return id;
      if (!first) first = id;
    }
  } else {
    store::Query query(main, QStringLiteral("SELECT LinkID, Link FROM Link WHERE ") +
                                 store::EqualsText(QStringLiteral("Link"), main.dialect()) +
                                 QStringLiteral(" ORDER BY LinkID"));
    query.Bind(wanted);
    if (!query.Exec()) return std::nullopt;
    while (query.Next()) {
      const auto id = static_cast<qint32>(query.Number(u"LinkID"));
      if (query.Text(u"Link") == wanted) return id;
      if (!first) first = id;
    }
  }
  if (!main.Errors().empty()) return std::nullopt;
  return first;
}

ReferenceTab::ReferenceTab(shell::FrmMain& window)
    : EditingTab(window, shell::kReferenceTab), form_(MakeForm<Ui::tabReference>()) {
  Ui::tabReference& form = this->form();
  window.ConnectFrame(shell::kReferenceTab, {form.cmdAdd9, form.cmdUpdate9, form.cmdDelete9,
                                             form.cmdClear9, form.cmdPrev9, form.cmdNext9});
  fillers().boxes().references = form.cmbLink;
  fillers().boxes().reference_types = form.cmbLinkType;
  connect(form.cmdSearchLinkID, &QPushButton::clicked, this, &ReferenceTab::ShowReference);
  connect(form.cmbLink, &QComboBox::activated, this, &ReferenceTab::ChooseReference);
}

ReferenceTab::~ReferenceTab() = default;

void ReferenceTab::Clear() {
  Ui::tabReference& form = this->form();
  EmptyBoxes({form.txtLinkID, form.cmbLink, form.cmbLinkType, form.txtLinkDescription,
              form.txtLinkAdded, form.txtLinkChanged});
}

QLineEdit* ReferenceTab::KeyBox() { return form().txtLinkID; }

QString ReferenceTab::LinkText() { return form().cmbLink->currentText().trimmed(); }
QString ReferenceTab::TypeText() { return form().cmbLinkType->currentText().trimmed(); }
QString ReferenceTab::DescriptionText() {
  return form().txtLinkDescription->toPlainText().trimmed();
}
bool ReferenceTab::IsPublication() { return TypeText().toLower() == u"publication"; }

void ReferenceTab::RefuseLink(const QString& message) { Say(message, form().cmbLink); }

void ReferenceTab::ShowReference() {
  QLineEdit* box = form().txtLinkID;
  const QString id_text = box->text().trimmed();
  const QString not_found = QStringLiteral("Could not find Link with ID ") + id_text;
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Say(kFillLinkId, box);
      return;
    case store::IdText::State::kNotDigits:
      Say(QStringLiteral("Please fill out the Link ID field with only digits"), box);
      return;
    case store::IdText::State::kOutOfRange:
      // Beyond the IDs a record can have: no such record.
      main().ClearErrors();
      store::ReportShowFailure(prompter(), main(), not_found);
      box->setFocus();
      return;
    case store::IdText::State::kNumber:
      break;
  }
  store::Query query(main(), QStringLiteral("SELECT * FROM Link WHERE LinkID = ?"));
  query.Bind(id.value);
  if (!query.Exec() || !query.Next()) {
    store::ReportShowFailure(prompter(), main(), not_found);
    box->setFocus();
    return;
  }
  box->setText(QString::number(query.Number(u"LinkID")));
  // The link whole, as stored: a long one continues in OptionalLinkPath.
  ShowInBox(form().cmbLink, query.Raw(u"Link") + query.Raw(u"OptionalLinkPath"));
  ShowInBox(form().cmbLinkType, query.Raw(u"Type"));
  form().txtLinkDescription->setPlainText(query.Raw(u"Description"));
  form().txtLinkAdded->setText(store::MakeStampText(
      query.Raw(u"AddedByUser"), static_cast<qint32>(query.Number(u"AddedByDate")),
      static_cast<qint32>(query.Number(u"AddedByTime"))));
  form().txtLinkChanged->setText(store::MakeStampText(
      query.Raw(u"ChangedByUser"), static_cast<qint32>(query.Number(u"ChangedByDate")),
      static_cast<qint32>(query.Number(u"ChangedByTime"))));
  Remember(QString::number(id.value));
}

void ReferenceTab::ChooseReference() {
  const QString entry = form().cmbLink->currentText();
  if (entry.trimmed().isEmpty()) return;
  const std::optional<qint32> link_id = FindReferenceByEntry(main(), entry);
  if (!link_id) {
    if (!main().Errors().empty()) store::ReportMainErrors(prompter(), main());
    return;
  }
  form().txtLinkID->setText(QString::number(*link_id));
  WithClickGuardDown([this] { ShowReference(); });
}

void ReferenceTab::AddReference() {
  const QString link = LinkText();
  const QString type = TypeText();
  const QString description = DescriptionText();
  if (CharacterCount(link) > kLinkLimit) {
    RefuseLink(kLinkTooLong);
    return;
  }
  if (link.isEmpty() && !IsPublication()) {
    RefuseLink(kFillLink);
    return;
  }

  store::Connection& db = main();
  const LinkParts parts = SplitLink(link);
  const QString citation = LeftCharacters(description, kLinkPartLength);
  {
    QString where;
    QVariantList values;
    if (!parts.continuation.isEmpty()) {
      where = store::EqualsText(QStringLiteral("Link"), db.dialect()) + QStringLiteral(" AND ") +
              store::EqualsText(QStringLiteral("OptionalLinkPath"), db.dialect());
      values = {parts.link, parts.continuation};
    } else if (!link.isEmpty()) {
      where = store::EqualsText(QStringLiteral("Link"), db.dialect());
      values = {link};
    } else {
      // A publication is known by its citation.
      where = store::LikeText(QStringLiteral("Description"), db.dialect());
      values = {LikePrefix(citation)};
    }
    store::Query twin(db, QStringLiteral("SELECT LinkID FROM Link WHERE ") + where);
    for (const QVariant& value : values) twin.Bind(value);
    if (!twin.Exec()) {
      store::ReportOperationFailure(prompter(), db, kCouldNotAdd);
      return;
    }
    if (twin.Next()) {
      Say(QStringLiteral("The link ") + store::QuoteSql(link.isEmpty() ? citation : link) +
          QStringLiteral(" already exists, you can't add it again"));
      return;
    }
    if (!db.Errors().empty()) {
      store::ReportOperationFailure(prompter(), db, kCouldNotAdd);
      return;
    }
  }

  const std::optional<qint32> new_id = store::NextRecordId(db, LinkTable());
  if (!new_id) {
    store::ReportOperationFailure(prompter(), db, kCouldNotAdd);
    return;
  }
  form().txtLinkID->setText(QString::number(*new_id));
  const store::Stamps stamps = store::GetStamps(session().clock());
  if (!store::InsertRecord(
          db, LinkTable(),
          {*new_id, store::EmptyIfNull(store::NewRecordGuid()), parts.link,
           store::EmptyIfNull(type), parts.continuation, store::EmptyIfNull(description),
           UserName(), stamps.date, stamps.time, store::EmptyIfNull({}), 0, 0})) {
    store::ReportOperationFailure(prompter(), db, kCouldNotAdd);
    return;
  }
  fillers().FillReferenceTypes();
  fillers().FillReferenceList();
  form().txtLinkAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form().txtLinkChanged->clear();
  Remember(QString::number(*new_id));
  Say(QStringLiteral("The link '") + (link.isEmpty() ? description : link) +
      QStringLiteral("' succesfully added!"));
}

void ReferenceTab::UpdateReference() {
  const std::optional<qint32> id = UpdateId(
      form().txtLinkID, kFillLinkId,
      QStringLiteral("Please fill out the Link ID field with digits only"), kCouldNotUpdate);
  if (!id) return;
  const QString link = LinkText();
  const QString type = TypeText();
  const QString description = DescriptionText();
  if (link.isEmpty() && !IsPublication()) {
    RefuseLink(kFillLink);
    return;
  }
  // The link is stored in two parts of 255 characters, so it keeps the add's limit.
  if (CharacterCount(link) > kLinkLimit) {
    RefuseLink(kLinkTooLong);
    return;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = WriteLinkUpdate(audit, main(), *id, link, type, description);
  if (!outcome.ok) {
    store::ReportOperationFailure(prompter(), main(), kCouldNotUpdate);
    return;
  }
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
  const QString missing = QStringLiteral("The link '") + LinkText() +
                          QStringLiteral("' doesn't exist, you can't delete it");
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      Say(kFillLinkId, box);
      return;
    case store::IdText::State::kNotDigits:
      Say(QStringLiteral("Please fill out the Link ID field with digits only"), box);
      return;
    case store::IdText::State::kOutOfRange:
      // Beyond the IDs a record can have: no such record.
      Say(missing);
      return;
    case store::IdText::State::kNumber:
      break;
  }

  QString guid;
  {
    store::Query query(main(), QStringLiteral("SELECT * FROM Link WHERE LinkID = ?"));
    query.Bind(id.value);
    if (!query.Exec()) {
      store::ReportShowFailure(prompter(), main(), kCouldNotDelete);
      return;
    }
    if (!query.Next()) {
      if (main().Errors().empty()) {
        Say(missing);
      } else {
        store::ReportShowFailure(prompter(), main(), kCouldNotDelete);
      }
      return;
    }
    guid = store::EmptyIfNull(query.Text(u"LinkGUID"));
    // The messages below name the record the ID stands for, whatever the box showed.
    ShowInBox(form().cmbLink, (query.Raw(u"Link") + query.Raw(u"OptionalLinkPath")).trimmed());
  }
  if (CheckIfLinkUsed(id_text)) {
    Say(QStringLiteral("The Link ID '") + id_text +
        QStringLiteral("' was used by other data, so you can't delete it"));
    return;
  }
  const QString link = LinkText();
  if (!Audit().DeleteRecord({QStringLiteral("Link"), guid, guid},
                            QStringLiteral("DELETE FROM Link WHERE LinkID = ?"), {id.value})) {
    store::ReportShowFailure(prompter(), main(), kCouldNotDelete);
    return;
  }
  fillers().FillReferenceTypes();
  fillers().FillReferenceList();
  Forget(QString::number(id.value));
  Say(QStringLiteral("Link '") + link + QStringLiteral("' successfully deleted!"));
  window().Clear(tab_index());
}

bool ReferenceTab::CheckIfLinkUsed(const QString& link_id) {
  store::Connection& db = main();
  const store::IdText id = store::CheckIdText(link_id);
  bool failed = false;
  if (!id.IsNumber()) {
    db.ClearErrors();
    db.AddError(store::StoreError::Own(QStringLiteral("'%1' is not a Link ID").arg(link_id)));
    failed = true;
  }
  // Fixed statements: the three tables that attach a reference to something.
  for (const QString& sql :
       {QStringLiteral("SELECT LinkID FROM CropLink WHERE LinkID = ?"),
        QStringLiteral("SELECT LinkID FROM PathogenLink WHERE LinkID = ?"),
        QStringLiteral("SELECT LinkID FROM PathogenCropLink WHERE LinkID = ?")}) {
    if (failed) break;
    store::Query query(db, sql);
    query.Bind(id.value);
    if (!query.Exec()) {
      failed = true;
    } else if (query.Next()) {
      return true;
    } else {
      failed = !db.Errors().empty();
    }
  }
  if (!failed) return false;
  store::ReportMainErrors(prompter(), db);
  Say(QStringLiteral("Error in CheckIfLinkUsed routine for Link ID ") + link_id +
      QStringLiteral(" aborting delete functionality"));
  return true;
}

}  // namespace tolvane::editing
