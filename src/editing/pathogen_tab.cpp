#include "editing/pathogen_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "records/attached_references.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "ui_tabPathogen.h"

namespace tolvane::editing {
namespace {

constexpr qsizetype kNameLength = 255;
constexpr qsizetype kTypeLength = 20;

const store::Table& PathogenTable() { return *store::FindTable(u"Pathogen"); }

// The PathogenID of the first row of `sql` (with `value` bound): its text, empty when null.
std::optional<QString> FirstPathogenId(store::Connection& main, const QString& sql,
                                       const QString& value) {
  store::Query query(main, sql);
  query.Bind(value);
  if (!query.Exec() || !query.Next()) return std::nullopt;
  return query.Text(u"PathogenID");
}

}  // namespace

std::optional<QString> PathogenIdForName(store::Connection& main, const QString& name) {
  return FirstPathogenId(main,
                         QStringLiteral("SELECT PathogenID FROM Pathogen WHERE ") +
                             store::EqualsText(QStringLiteral("Pathogen"), main.dialect()),
                         name);
}

std::optional<QString> SearchPathogenOrSynonym(store::Connection& main, const QString& name) {
  const store::Dialect dialect = main.dialect();
  const QString from_pathogen = QStringLiteral("SELECT PathogenID FROM Pathogen WHERE ");
  const QString from_synonym = QStringLiteral("SELECT PathogenID FROM PathogenSynonym WHERE ");
  const QString pattern = store::ContainsPattern(name);
  const std::pair<QString, QString> searches[] = {
      {from_pathogen + store::EqualsText(QStringLiteral("Pathogen"), dialect), name},
      {from_synonym + store::EqualsText(QStringLiteral("PathogenSynonym"), dialect), name},
      {from_pathogen + store::LikeText(QStringLiteral("Pathogen"), dialect), pattern},
      {from_synonym + store::LikeText(QStringLiteral("PathogenSynonym"), dialect), pattern},
  };
  for (const auto& [sql, value] : searches) {
    if (auto id = FirstPathogenId(main, sql, value)) return id;
    if (!main.Errors().empty()) return std::nullopt;
  }
  return std::nullopt;
}

PathogenUses FindPathogenUses(store::Connection& main, qint64 pathogen_id, const QString& name) {
  PathogenUses uses;
  const QString closing =
      QStringLiteral(" that needs to be deleted first before the Pathogen can be deleted");
  // The first row of a statement with one bound number; an empty row when there is none.
  struct Row {
    bool ok = false;
    bool found = false;
    QVariantMap values;
  };
  const auto first_row = [&main](const QString& sql, const QVariant& value,
                                 const QStringList& columns) {
    Row row;
    store::Query query(main, sql);
    query.Bind(value);
    if (!query.Exec()) return row;
    row.found = query.Next();
    row.ok = main.Errors().empty();
    if (row.found) {
      for (const QString& column : columns) row.values[column] = query.Text(column);
    }
    return row;
  };
  const auto fail = [&uses] {
    uses.ok = false;
    return uses;
  };

  const Row synonym =
      first_row(QStringLiteral("SELECT PathogenSynonym FROM PathogenSynonym WHERE PathogenID = ?"),
                pathogen_id, {QStringLiteral("PathogenSynonym")});
  if (!synonym.ok) return fail();
  if (synonym.found) {
    uses.messages << QStringLiteral("Pathogen '") + name + QStringLiteral("' had a Synonym '") +
                         synonym.values[QStringLiteral("PathogenSynonym")].toString() + u'\'' +
                         closing;
  }

  const Row link = first_row(QStringLiteral("SELECT LinkID FROM PathogenLink WHERE PathogenID = ?"),
                             pathogen_id, {QStringLiteral("LinkID")});
  if (!link.ok) return fail();
  if (link.found) {
    uses.messages << QStringLiteral("Pathogen '") + name + QStringLiteral("' had a Link with ID ") +
                         link.values[QStringLiteral("LinkID")].toString() + closing;
  }

  const Row sheet =
      first_row(QStringLiteral("SELECT CropID FROM PathogenCrop WHERE PathogenID = ?"), pathogen_id,
                {QStringLiteral("CropID")});
  if (!sheet.ok) return fail();
  if (sheet.found) {
    const Row crop = first_row(QStringLiteral("SELECT CropName FROM Crop WHERE CropID = ?"),
                               sheet.values[QStringLiteral("CropID")].toLongLong(),
                               {QStringLiteral("CropName")});
    if (!crop.ok) return fail();
    uses.messages << QStringLiteral("Pathogen '") + name +
                         QStringLiteral("' was used with Crop '") +
                         crop.values.value(QStringLiteral("CropName")).toString() + u'\'' + closing;
  }

  const Row import = first_row(
      QStringLiteral("SELECT CropCountryID FROM CropCountryPathogen WHERE PathogenID = ?"),
      pathogen_id, {QStringLiteral("CropCountryID")});
  if (!import.ok) return fail();
  if (import.found) {
    const QString import_id = import.values[QStringLiteral("CropCountryID")].toString();
    const Row requirement =
        first_row(QStringLiteral("SELECT CropID, Country FROM CropCountry WHERE CropCountryID = ?"),
                  import_id.toLongLong(), {QStringLiteral("CropID"), QStringLiteral("Country")});
    if (!requirement.ok) return fail();
    const Row crop = first_row(QStringLiteral("SELECT CropName FROM Crop WHERE CropID = ?"),
                               requirement.values.value(QStringLiteral("CropID")).toLongLong(),
                               {QStringLiteral("CropName")});
    if (!crop.ok) return fail();
    uses.messages << QStringLiteral("Pathogen '") + name +
                         QStringLiteral("' is used in an Import Requirements record for Crop '") +
                         crop.values.value(QStringLiteral("CropName")).toString() +
                         QStringLiteral("' and Country '") +
                         requirement.values.value(QStringLiteral("Country")).toString() + u'\'' +
                         closing + QStringLiteral(" (it has Import ID ") + import_id + u')';
  }
  return uses;
}

void ShowComboText(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
  // A long name reads from its beginning.
  if (QLineEdit* line = box->lineEdit()) line->setCursorPosition(0);
}

PathogenTab::PathogenTab(shell::FrmMain& window)
    : EditingTab(window, shell::kPathogenTab), form_(MakeForm<Ui::tabPathogen>()) {
  Ui::tabPathogen& form = this->form();
  window.ConnectFrame(shell::kPathogenTab, {form.cmdAdd3, form.cmdUpdate3, form.cmdDelete3,
                                            form.cmdClear3, form.cmdPrev3, form.cmdNext3});
  fillers().boxes().pathogen = form.cmbPathogenName;
  fillers().boxes().pathogen_types = form.cmbPathogenType;
  connect(form.cmdSearchPathogenID, &QPushButton::clicked, this, &PathogenTab::ShowPathogen);
  connect(form.cmbPathogenName, &QComboBox::activated, this, &PathogenTab::ChoosePathogenName);
  connect(form.cmdSearchPathogen, &QPushButton::clicked, this, &PathogenTab::FindPathogen);
  connect(form.cmdShowImpReqUse, &QPushButton::clicked, this, &PathogenTab::ShowPathogenImportUse);
}

PathogenTab::~PathogenTab() = default;

void PathogenTab::Clear() {
  Ui::tabPathogen& form = this->form();
  EmptyBoxes({form.txtPathogenID, form.cmbPathogenName, form.cmbPathogenType, form.lstPathSynonyms,
              form.lstPathLinks, form.txtPathDescription, form.txtPathogenAdded,
              form.txtPathogenChanged});
}

QLineEdit* PathogenTab::KeyBox() { return form().txtPathogenID; }

void PathogenTab::ShowPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString id_text = form.txtPathogenID->text().trimmed();
  const QString not_found = QStringLiteral("Could not find the Pathogen ID ") + id_text;
  const std::optional<qint32> id = ShowId(form.txtPathogenID, not_found);
  if (!id) return;

  const auto failed = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtPathogenID->setFocus();
  };
  store::Query query(main(), QStringLiteral("SELECT * FROM Pathogen WHERE PathogenID = ?"));
  query.Bind(*id);
  if (!query.Exec() || !query.Next()) return failed();

  const QString key = QString::number(query.Number(u"PathogenID"));
  form.txtPathogenID->setText(key);
  ShowComboText(form.cmbPathogenName, query.Text(u"Pathogen"));
  ShowComboText(form.cmbPathogenType, query.Text(u"Type"));
  form.txtPathDescription->setPlainText(query.Text(u"Description"));
  form.txtPathogenAdded->setText(store::MakeStampText(
      query.Text(u"AddedByUser"), query.Number(u"AddedByDate"), query.Number(u"AddedByTime")));
  form.txtPathogenChanged->setText(store::MakeStampText(query.Text(u"ChangedByUser"),
                                                        query.Number(u"ChangedByDate"),
                                                        query.Number(u"ChangedByTime")));
  if (!FillSynonymsAndReferences(*id)) return failed();
  Remember(key);
}

bool PathogenTab::FillSynonymsAndReferences(qint64 pathogen_id) {
  Ui::tabPathogen& form = this->form();
  form.lstPathSynonyms->clear();
  store::Query synonyms(main(), QStringLiteral("SELECT PathogenSynonym FROM PathogenSynonym "
                                               "WHERE PathogenID = ? ORDER BY PathogenSynonym"));
  synonyms.Bind(pathogen_id);
  if (!synonyms.Exec()) return false;
  while (synonyms.Next()) form.lstPathSynonyms->addItem(synonyms.Text(u"PathogenSynonym"));
  if (!main().Errors().empty()) return false;

  form.lstPathLinks->clear();
  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main(), records::ReferenceOwner::kPathogen, pathogen_id);
  if (!references) return false;
  form.lstPathLinks->addItems(*references);
  return main().Errors().empty();
}

void PathogenTab::ChoosePathogenName() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  if (name.isEmpty()) return;
  const std::optional<QString> id = PathogenIdForName(main(), name);
  if (!id) return;
  form.txtPathogenID->setText(*id);
  ShowPathogen();
}

void PathogenTab::FindPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  if (name.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathogenName);
    return;
  }
  const std::optional<QString> id = SearchPathogenOrSynonym(main(), name);
  if (!id) {
    store::ReportShowFailure(
        prompter(), main(), QStringLiteral("Could not find the Pathogen ") + store::QuoteSql(name));
    return;
  }
  form.txtPathogenID->setText(*id);
  ShowPathogen();
}

bool PathogenTab::CheckNameAndType(const QString& name, const QString& type) {
  Ui::tabPathogen& form = this->form();
  if (name.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathogenName);
    return false;
  }
  if (name.size() > kNameLength) {
    Say(QStringLiteral("Pathogen Name can't be longer than 255 letters"), form.cmbPathogenName);
    return false;
  }
  if (type.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Type field"), form.cmbPathogenType);
    return false;
  }
  if (type.size() > kTypeLength) {
    Say(QStringLiteral("Pathogen Type can't be longer than 20 letters"), form.cmbPathogenType);
    return false;
  }
  return true;
}

void PathogenTab::AddPathogen() {
  Ui::tabPathogen& form = this->form();
  const QString name = form.cmbPathogenName->currentText().trimmed();
  const QString type = form.cmbPathogenType->currentText().trimmed();
  const QString comments = form.txtPathDescription->toPlainText().trimmed();
  if (!CheckNameAndType(name, type)) return;

  const QString failure = QStringLiteral("Could not add this Pathogen");
  if (PathogenIdForName(main(), name)) {
    Say(QStringLiteral("The Pathogen Name '") + name +
            QStringLiteral("' already exists, you can't add it again"),
        form.cmbPathogenName);
    return;
  }
  if (!main().Errors().empty()) return store::ReportOperationFailure(prompter(), main(), failure);

  const store::Stamps stamps = store::GetStamps(session().clock());
  std::optional<qint32> new_id;
  {
    // The number is read and used in one go, so no other writer takes it in between.
    store::Transaction transaction(main());
    if (transaction.Begun()) new_id = store::NextRecordId(main(), PathogenTable());
    if (!new_id ||
        !store::InsertRecord(main(), PathogenTable(),
                             {*new_id, store::NewRecordGuid(), store::EmptyIfNull(name),
                              store::EmptyIfNull(type), store::EmptyIfNull(comments), UserName(),
                              stamps.date, stamps.time, store::EmptyIfNull({}), 0, 0}) ||
        !transaction.Commit()) {
      return store::ReportOperationFailure(prompter(), main(), failure);
    }
  }

  const QString key = QString::number(*new_id);
  form.txtPathogenAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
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
  const std::optional<qint32> id =
      UpdateId(form.txtPathogenID, QStringLiteral("Please fill out the Pathogen ID field"),
               QStringLiteral("Please fill out the Pathogen ID field with digits only"), failure);
  if (!id) return;
  const QString name = form.cmbPathogenName->currentText().trimmed();
  const QString type = form.cmbPathogenType->currentText().trimmed();
  if (!CheckNameAndType(name, type)) return;

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main(), PathogenTable(), *id,
      {{QStringLiteral("Pathogen"), name},
       {QStringLiteral("Type"), type},
       {QStringLiteral("Description"), form.txtPathDescription->toPlainText()}});
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main(), failure);
  if (outcome.changed.contains(u"Pathogen")) fillers().FillPathogenLists(QStringLiteral("All"));
  if (outcome.changed.contains(u"Type")) fillers().FillPathogenTypes();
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
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogenID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                 form.txtPathogenID);
    case store::IdText::State::kOutOfRange:
      return Say(missing, form.txtPathogenID);
    case store::IdText::State::kNumber:
      break;
  }

  const QString failure = QStringLiteral("Could not delete this Pathogen");
  QString guid;
  QString name;
  {
    store::Query query(
        main(), QStringLiteral("SELECT PathogenGUID, Pathogen FROM Pathogen WHERE PathogenID = ?"));
    query.Bind(id.value);
    if (!query.Exec()) return store::ReportOperationFailure(prompter(), main(), failure);
    if (!query.Next()) {
      if (!main().Errors().empty())
        return store::ReportOperationFailure(prompter(), main(), failure);
      return Say(missing, form.txtPathogenID);
    }
    guid = query.Text(u"PathogenGUID");
    name = query.Text(u"Pathogen");
  }
  ShowComboText(form.cmbPathogenName, name);
  if (CheckIfPathogenUsed(id.value, name)) {
    Say(QStringLiteral("The Pathogen '") + name + QStringLiteral("' with Pathogen ID ") + id_text +
        QStringLiteral(" has assigned data, so you can't delete it"));
    return;
  }

  store::AuditTrail audit = Audit();
  if (!audit.DeleteRecord({QStringLiteral("Pathogen"), guid, guid},
                          QStringLiteral("DELETE FROM Pathogen WHERE PathogenID = ?"),
                          {id.value})) {
    return store::ReportOperationFailure(prompter(), main(), failure);
  }
  fillers().FillPathogenLists(QStringLiteral("All"));
  Forget(QString::number(id.value));
  Say(QStringLiteral("Pathogen '") + name + QStringLiteral("' successfully deleted!"));
  window().Clear(shell::kPathogenTab);
}

bool PathogenTab::CheckIfPathogenUsed(qint64 pathogen_id, const QString& name) {
  const PathogenUses uses = FindPathogenUses(main(), pathogen_id, name);
  for (const QString& message : uses.messages) Say(message);
  if (!uses.ok) {
    store::ReportMainErrors(prompter(), main());
    Say(QStringLiteral("Error in CheckIfPathogenUsed routine for Pathogen '") + name +
        QStringLiteral("' aborting delete functionality"));
    return true;
  }
  return !uses.messages.isEmpty();
}

void PathogenTab::ShowPathogenImportUse() {
  Ui::tabPathogen& form = this->form();
  const QString id_text = form.txtPathogenID->text().trimmed();
  const QString failure =
      QStringLiteral("Could not find Import Req. Use for the Pathogen ID ") + id_text;
  const std::optional<qint32> id = ShowId(form.txtPathogenID, failure);
  if (!id) return;

  store::Query query(
      main(), QStringLiteral("SELECT CropCountry.CropID, CropCountry.Country "
                             "FROM CropCountryPathogen INNER JOIN CropCountry "
                             "ON CropCountryPathogen.CropCountryID = CropCountry.CropCountryID "
                             "WHERE CropCountryPathogen.PathogenID = ? "
                             "ORDER BY CropCountry.CropID, CropCountry.Country"));
  query.Bind(*id);
  if (!query.Exec()) return store::ReportShowFailure(prompter(), main(), failure);
  QString lines;
  while (query.Next()) {
    lines += session().CropNameForID(query.Number(u"CropID")) + u'\t' + query.Text(u"Country") +
             QStringLiteral("\r\n");
  }
  if (!main().Errors().empty()) return store::ReportShowFailure(prompter(), main(), failure);

  const QString name = form.cmbPathogenName->currentText().trimmed();
  if (lines.isEmpty()) {
    Say(QStringLiteral("The Pathogen '") + name +
        QStringLiteral("' has not been used in any import requirements"));
  } else {
    Say(QStringLiteral("The Pathogen '") + name +
        QStringLiteral("' has been used in the following import requirements:\r\n\r\n") + lines);
  }
}

}  // namespace tolvane::editing
