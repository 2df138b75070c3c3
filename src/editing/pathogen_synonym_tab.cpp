#include "editing/pathogen_synonym_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/pathogen_tab.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/record_writer.h"
#include "store/schema.h"
#include "ui_tabPathogenSynonym.h"

namespace tolvane::editing {
namespace {

constexpr qsizetype kTypeLength = 30;

const store::Table& SynonymTable() { return *store::FindTable(u"PathogenSynonym"); }

// "PathogenID = ? AND PathogenSynonym = ?", the synonym compared as names are.
QString SynonymOfPathogen(store::Dialect dialect) {
  return QStringLiteral("PathogenID = ? AND ") +
         store::EqualsText(QStringLiteral("PathogenSynonym"), dialect);
}

}  // namespace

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
  connect(form.cmdSearchPathSynID, &QPushButton::clicked, this,
          &PathogenSynonymTab::ShowPathogenSynonym);
  connect(form.cmbPathName, &QComboBox::activated, this,
          &PathogenSynonymTab::ChooseSynonymPathogen);
  connect(form.cmdSearchPath2, &QPushButton::clicked, this,
          &PathogenSynonymTab::FindSynonymPathogen);
  connect(form.cmdSearchPathID, &QPushButton::clicked, this,
          &PathogenSynonymTab::ShowSynonymPathogen);
  connect(form.cmbPathogenSynonym, &QComboBox::activated, this,
          &PathogenSynonymTab::ChoosePathogenSynonym);
}

PathogenSynonymTab::~PathogenSynonymTab() = default;

void PathogenSynonymTab::Clear() {
  Ui::tabPathogenSynonym& form = this->form();
  EmptyBoxes({form.txtPathSynID, form.txtPathogen4ID, form.cmbPathName, form.cmbPathSynType,
              form.txtPathSynDescription, form.txtPathSynAdded, form.txtPathSynChanged});
  EmptyLists({form.cmbPathogenSynonym});
}

QLineEdit* PathogenSynonymTab::KeyBox() { return form().txtPathSynID; }

void PathogenSynonymTab::ShowPathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString id_text = form.txtPathSynID->text().trimmed();
  const QString not_found =
      QStringLiteral("Could not find the Pathogen Synonym ID '") + id_text + u'\'';
  const std::optional<qint32> id = ShowId(form.txtPathSynID, not_found);
  if (!id) return;

  const auto failed = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtPathSynID->setFocus();
  };
  QString key;
  QString synonym;
  QVariant pathogen_id;
  {
    store::Query query(main(),
                       QStringLiteral("SELECT * FROM PathogenSynonym WHERE PathogenSynonymID = ?"));
    query.Bind(*id);
    if (!query.Exec() || !query.Next()) return failed();
    key = QString::number(query.Number(u"PathogenSynonymID"));
    synonym = query.Text(u"PathogenSynonym");
    pathogen_id = query.Value(u"PathogenID");
    form.txtPathSynID->setText(key);
    form.txtPathogen4ID->setText(query.Text(u"PathogenID"));
    ShowComboText(form.cmbPathSynType, query.Text(u"Type"));
    form.txtPathSynDescription->setPlainText(query.Text(u"Description"));
    form.txtPathSynAdded->setText(store::MakeStampText(
        query.Text(u"AddedByUser"), query.Number(u"AddedByDate"), query.Number(u"AddedByTime")));
    form.txtPathSynChanged->setText(store::MakeStampText(query.Text(u"ChangedByUser"),
                                                         query.Number(u"ChangedByDate"),
                                                         query.Number(u"ChangedByTime")));
  }
  // A show started by a choice in the synonym selector leaves that selector's list alone.
  const bool refill = session().click_guard();
  if (refill) form.cmbPathogenSynonym->clear();
  ShowComboText(form.cmbPathogenSynonym, synonym);

  if (!pathogen_id.isNull()) {
    store::Query pathogen(main(),
                          QStringLiteral("SELECT Pathogen FROM Pathogen WHERE PathogenID = ?"));
    pathogen.Bind(pathogen_id);
    if (!pathogen.Exec()) return failed();
    if (pathogen.Next()) ShowComboText(form.cmbPathName, pathogen.Text(u"Pathogen"));
    if (!main().Errors().empty()) return failed();
  }

  if (refill) {
    store::Query synonyms(main(), QStringLiteral("SELECT PathogenSynonym FROM PathogenSynonym "
                                                 "WHERE PathogenID = ? ORDER BY PathogenSynonym"));
    synonyms.Bind(pathogen_id);
    if (!synonyms.Exec()) return failed();
    QStringList items;
    while (synonyms.Next()) items << synonyms.Text(u"PathogenSynonym");
    if (!main().Errors().empty()) return failed();
    form.cmbPathogenSynonym->addItems(items);
    // Adding to an empty list shows its first item: the synonym shown is put back.
    ShowComboText(form.cmbPathogenSynonym, synonym);
  }
  Remember(key);
}

void PathogenSynonymTab::ChoosePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  if (synonym.isEmpty()) return;
  const store::IdText pathogen_id = store::CheckIdText(form.txtPathogen4ID->text());
  if (!pathogen_id.IsNumber()) return;
  store::Query query(main(),
                     QStringLiteral("SELECT PathogenSynonymID FROM PathogenSynonym WHERE ") +
                         SynonymOfPathogen(main().dialect()));
  query.Bind(pathogen_id.value).Bind(synonym);
  if (!query.Exec() || !query.Next()) return;
  form.txtPathSynID->setText(query.Text(u"PathogenSynonymID"));
  WithClickGuardDown([this] { ShowPathogenSynonym(); });
}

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
  {
    store::Query pathogen(main(),
                          QStringLiteral("SELECT Pathogen FROM Pathogen WHERE PathogenID = ?"));
    pathogen.Bind(*pathogen_id);
    if (!pathogen.Exec() || !pathogen.Next()) return failed();
    form.txtPathogen4ID->setText(QString::number(*pathogen_id));
    ShowComboText(form.cmbPathName, pathogen.Text(u"Pathogen"));
  }

  store::Query first(main(), QStringLiteral("SELECT PathogenSynonymID FROM PathogenSynonym "
                                            "WHERE PathogenID = ? ORDER BY PathogenSynonym"));
  first.Bind(*pathogen_id);
  if (!first.Exec()) return failed();
  if (!first.Next()) {
    if (!main().Errors().empty()) return failed();
    // A pathogen without synonyms: the fields are ready for its first one.
    form.txtPathSynID->clear();
    form.cmbPathogenSynonym->clear();
    form.cmbPathogenSynonym->setEditText(QString());
    form.cmbPathSynType->setCurrentIndex(-1);
    form.cmbPathSynType->setEditText(QString());
    form.txtPathSynDescription->clear();
    form.txtPathSynAdded->clear();
    form.txtPathSynChanged->clear();
    return;
  }
  form.txtPathSynID->setText(first.Text(u"PathogenSynonymID"));
  ShowPathogenSynonym();
}

void PathogenSynonymTab::ChooseSynonymPathogen() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString name = form.cmbPathName->currentText().trimmed();
  if (name.isEmpty()) return;
  const std::optional<QString> pathogen_id = PathogenIdForName(main(), name);
  if (!pathogen_id) return;
  form.txtPathogen4ID->setText(*pathogen_id);
  ShowSynonymPathogen();
}

void PathogenSynonymTab::FindSynonymPathogen() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString name = form.cmbPathName->currentText().trimmed();
  if (name.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  const std::optional<QString> pathogen_id = SearchPathogenOrSynonym(main(), name);
  if (!pathogen_id) {
    store::ReportShowFailure(
        prompter(), main(), QStringLiteral("Could not find the Pathogen ") + store::QuoteSql(name));
    return;
  }
  form.txtPathogen4ID->setText(*pathogen_id);
  ShowSynonymPathogen();
}

bool PathogenSynonymTab::CheckType(const QString& type) {
  Ui::tabPathogenSynonym& form = this->form();
  if (type.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Synonym Type field"), form.cmbPathSynType);
    return false;
  }
  if (type.size() > kTypeLength) {
    Say(QStringLiteral("Pathogen Synonym Type can't be longer than 30 letters"),
        form.cmbPathSynType);
    return false;
  }
  return true;
}

void PathogenSynonymTab::AddPathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  const QString pathogen = form.cmbPathName->currentText().trimmed();
  const QString type = form.cmbPathSynType->currentText().trimmed();
  const QString comments = form.txtPathSynDescription->toPlainText().trimmed();
  if (synonym.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Synonym field"), form.cmbPathogenSynonym);
    return;
  }
  // Only the form of the pathogen ID is checked: the pathogen's name decides which it is.
  switch (store::CheckIdText(form.txtPathogen4ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogen4ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                 form.txtPathogen4ID);
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  if (pathogen.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  if (!CheckType(type)) return;

  const QString failure = QStringLiteral("Could not add this Pathogen Synonym");
  const std::optional<QString> pathogen_id = PathogenIdForName(main(), pathogen);
  if (!pathogen_id) {
    if (!main().Errors().empty()) {
      return store::ReportOperationFailure(prompter(), main(), failure);
    }
    return Say(
        QStringLiteral("The Pathogen Name '") + pathogen + QStringLiteral("' does not exist"),
        form.cmbPathName);
  }
  form.txtPathogen4ID->setText(*pathogen_id);
  {
    store::Query twin(main(),
                      QStringLiteral("SELECT PathogenSynonymID FROM PathogenSynonym WHERE ") +
                          SynonymOfPathogen(main().dialect()));
    twin.Bind(pathogen_id->toLongLong()).Bind(synonym);
    if (!twin.Exec()) return store::ReportOperationFailure(prompter(), main(), failure);
    if (twin.Next()) {
      return Say(QStringLiteral("The Pathogen Synonym '") + synonym +
                     QStringLiteral("' already exists, you can't add it again"),
                 form.cmbPathogenSynonym);
    }
    if (!main().Errors().empty()) return store::ReportOperationFailure(prompter(), main(), failure);
  }

  const store::Stamps stamps = store::GetStamps(session().clock());
  std::optional<qint32> new_id;
  {
    // The number is read and used in one go, so no other writer takes it in between.
    store::Transaction transaction(main());
    if (transaction.Begun()) new_id = store::NextRecordId(main(), SynonymTable());
    if (!new_id ||
        !store::InsertRecord(
            main(), SynonymTable(),
            {*new_id, store::NewRecordGuid(), pathogen_id->toLongLong(),
             store::EmptyIfNull(synonym), store::EmptyIfNull(type), store::EmptyIfNull(comments),
             UserName(), stamps.date, stamps.time, QStringLiteral(""), 0, 0}) ||
        !transaction.Commit()) {
      return store::ReportOperationFailure(prompter(), main(), failure);
    }
  }

  const QString key = QString::number(*new_id);
  form.txtPathSynAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form.txtPathSynChanged->clear();
  form.txtPathSynID->setText(key);
  Remember(key);
  ShowPathogenSynonym();
  RefreshPathogenTab();
  Say(QStringLiteral("The Pathogen Synonym '") + synonym + QStringLiteral("' succesfully added!"));
}

void PathogenSynonymTab::UpdatePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString pathogen = form.cmbPathName->currentText().trimmed();
  const QString synonym = form.cmbPathogenSynonym->currentText().trimmed();
  const QString type = form.cmbPathSynType->currentText().trimmed();
  if (pathogen.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Name field"), form.cmbPathName);
    return;
  }
  if (synonym.isEmpty()) {
    Say(QStringLiteral("Please fill out the Pathogen Synonym field"), form.cmbPathogenSynonym);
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
      return Say(QStringLiteral("Please fill out the Pathogen ID field"), form.txtPathogen4ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                 form.txtPathogen4ID);
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  QString pathogen_name;
  {
    bool found = false;
    if (pathogen_id.IsNumber()) {
      store::Query query(main(),
                         QStringLiteral("SELECT Pathogen FROM Pathogen WHERE PathogenID = ?"));
      query.Bind(pathogen_id.value);
      if (!query.Exec()) return store::ReportOperationFailure(prompter(), main(), failure);
      found = query.Next();
      if (!main().Errors().empty())
        return store::ReportOperationFailure(prompter(), main(), failure);
      if (found) pathogen_name = query.Text(u"Pathogen");
    }
    if (!found) {
      main().ClearErrors();
      main().AddError(store::StoreError::Own(QStringLiteral("There is no Pathogen with ID ") +
                                             form.txtPathogen4ID->text().trimmed()));
      return store::ReportOperationFailure(prompter(), main(), failure);
    }
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main(), SynonymTable(), *id,
      {{QStringLiteral("PathogenID"), QString::number(pathogen_id.value)},
       {QStringLiteral("PathogenSynonym"), synonym},
       {QStringLiteral("Type"), type},
       {QStringLiteral("Description"), form.txtPathSynDescription->toPlainText()}});
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main(), failure);
  if (outcome.changed.contains(u"PathogenID")) ShowComboText(form.cmbPathName, pathogen_name);
  if (outcome.changed.contains(u"Type")) fillers().FillPathogenSynonymTypes();
  if (!outcome.changed.isEmpty() && outcome.stamps) {
    form.txtPathSynChanged->setText(
        store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
    Say(QStringLiteral("PathogenSynonym '") + synonym + QStringLiteral("' succesfully updated"));
  }
  RefreshPathogenTab();
}

void PathogenSynonymTab::DeletePathogenSynonym() {
  Ui::tabPathogenSynonym& form = this->form();
  const QString id_text = form.txtPathSynID->text().trimmed();
  const QString missing = QStringLiteral("The PathogenSynonym with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  const store::IdText id = store::CheckIdText(id_text);
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen Synonym ID field"),
                 form.txtPathSynID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen Synonym ID field with digits only"),
                 form.txtPathSynID);
    case store::IdText::State::kOutOfRange:
      return Say(missing, form.txtPathSynID);
    case store::IdText::State::kNumber:
      break;
  }

  const QString failure = QStringLiteral("Could not delete this Pathogen Synonym");
  QString guid;
  QString synonym;
  {
    store::Query query(main(), QStringLiteral("SELECT PathogenSynonymGUID, PathogenSynonym "
                                              "FROM PathogenSynonym WHERE PathogenSynonymID = ?"));
    query.Bind(id.value);
    if (!query.Exec()) return store::ReportOperationFailure(prompter(), main(), failure);
    if (!query.Next()) {
      if (!main().Errors().empty()) {
        return store::ReportOperationFailure(prompter(), main(), failure);
      }
      return Say(missing, form.txtPathSynID);
    }
    guid = query.Text(u"PathogenSynonymGUID");
    synonym = query.Text(u"PathogenSynonym");
  }

  store::AuditTrail audit = Audit();
  if (!audit.DeleteRecord({QStringLiteral("PathogenSynonym"), guid, guid},
                          QStringLiteral("DELETE FROM PathogenSynonym WHERE PathogenSynonymID = ?"),
                          {id.value})) {
    return store::ReportOperationFailure(prompter(), main(), failure);
  }
  Forget(QString::number(id.value));
  Say(QStringLiteral("Pathogen Synonym '") + synonym + QStringLiteral("' successfully deleted!"));
  window().Clear(shell::kPathogenSynonymTab);
}

void PathogenSynonymTab::RefreshPathogenTab() {
  shell::TabOperations* pathogen_tab = window().OperationsOf(shell::kPathogenTab);
  if (!pathogen_tab || pathogen_tab->KeyBox()->text().trimmed().isEmpty()) return;
  pathogen_tab->Show();
}

}  // namespace tolvane::editing
