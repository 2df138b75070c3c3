#include "editing/crop_synonym_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/session.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "ui_tabCropSynonym.h"

namespace tolvane::editing {
namespace {

constexpr qsizetype kCropNameLimit = 50;
constexpr qsizetype kTypeLimit = 30;

const QString kAddFailed = QStringLiteral("Could not add this Crop Synonym");
const QString kUpdateFailed = QStringLiteral("Could not update this Crop Synonym");
const QString kDeleteFailed = QStringLiteral("Could not delete this Crop Synonym");

// Shows `text` in a box; the item that matches it exactly, if any, becomes the current one so
// the index and the text agree. Programmatic changes are no choice of the person.
void ShowComboText(QComboBox* box, const QString& text) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

QString NotANumber(const QString& what, const QString& text) {
  return QStringLiteral("The %1 '%2' is not a number").arg(what, text);
}

}  // namespace

CropSynonymTab::CropSynonymTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCropSynonymTab), form_(MakeForm<Ui::tabCropSynonym>()) {
  Ui::tabCropSynonym& form = this->form();
  window.ConnectFrame(shell::kCropSynonymTab, {form.cmdAdd1, form.cmdUpdate1, form.cmdDelete1,
                                               form.cmdClear1, form.cmdPrev1, form.cmdNext1});
  fillers().boxes().crop_synonym_crop = form.cmbCrop2;
  fillers().boxes().crop_synonym_types = form.cmbCropSynType;
  connect(form.cmdSearchCropSynID, &QPushButton::clicked, this, &CropSynonymTab::ShowCropSynonym);
  connect(form.cmdSearchCropID2, &QPushButton::clicked, this, &CropSynonymTab::ShowCropByID);
  connect(form.cmdSearchCrop2, &QPushButton::clicked, this, &CropSynonymTab::SearchCrop);
  connect(form.cmbCrop2, &QComboBox::activated, this, &CropSynonymTab::ChooseCrop);
  connect(form.cmbCropSynonym, &QComboBox::activated, this, &CropSynonymTab::ChooseCropSynonym);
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
  const std::optional<qint32> id = ShowId(form.txtCropSynID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCropSynID->setFocus();
  };

  // The list being clicked stays as it is; any other show rebuilds it for the crop shown.
  const bool rebuild_list = session().click_guard();
  QVariant crop_id;
  QString synonym;
  {
    store::Query row(main(), QStringLiteral("Select * From CropSynonym Where CropSynonymID = ?"));
    row.Bind(*id);
    if (!row.Exec() || !row.Next()) return fail();
    form.txtCropSynID->setText(row.Text(u"CropSynonymID"));
    form.txtCropID2->setText(row.Text(u"CropID"));
    if (!row.IsNull(u"CropID")) crop_id = row.Number(u"CropID");
    if (rebuild_list) {
      const QSignalBlocker quiet(form.cmbCropSynonym);
      form.cmbCropSynonym->clear();
    }
    synonym = row.Text(u"CropSynonym");
    ShowComboText(form.cmbCropSynonym, synonym);
    ShowComboText(form.cmbCropSynType, row.Text(u"Type"));
    form.txtCropSynDescription->setPlainText(row.Text(u"Description"));
    form.txtCropSynAdded->setText(store::MakeStampText(
        row.Text(u"AddedByUser"), static_cast<qint32>(row.Number(u"AddedByDate")),
        static_cast<qint32>(row.Number(u"AddedByTime"))));
    form.txtCropSynChanged->setText(store::MakeStampText(
        row.Text(u"ChangedByUser"), static_cast<qint32>(row.Number(u"ChangedByDate")),
        static_cast<qint32>(row.Number(u"ChangedByTime"))));
  }

  // A synonym whose crop is gone shows no crop rather than the one shown before.
  QString crop_name;
  if (!crop_id.isNull()) {
    const store::FirstText crop = store::ReadFirstText(
        main(), QStringLiteral("Select * From Crop Where CropID = ?"), {crop_id}, u"CropName");
    if (!crop.ok) return fail();
    crop_name = crop.value;
  }
  ShowComboText(form.cmbCrop2, crop_name);

  if (rebuild_list) {
    store::Query list(
        main(), QStringLiteral("Select * From CropSynonym Where CropID = ? Order by CropSynonym"));
    list.Bind(crop_id);
    if (!list.Exec()) return fail();
    QStringList items;
    while (list.Next()) items << list.Text(u"CropSynonym");
    if (!main().Errors().empty()) return fail();
    {
      const QSignalBlocker quiet(form.cmbCropSynonym);
      form.cmbCropSynonym->addItems(items);
    }
    ShowComboText(form.cmbCropSynonym, synonym);
  }
  Remember(QString::number(*id));
}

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

  const store::FirstText crop = store::ReadFirstText(
      main(), QStringLiteral("Select * From Crop Where CropID = ?"), {*id}, u"CropName");
  if (!crop.ok || !crop.found) return fail();
  ShowComboText(form.cmbCrop2, crop.value);

  const store::FirstText first = store::ReadFirstText(
      main(), QStringLiteral("Select * From CropSynonym Where CropID = ? Order by CropSynonym"),
      {*id}, u"CropSynonymID");
  if (!first.ok) return fail();
  if (!first.found) {
    EmptySynonymBoxes();
    return;
  }
  form.txtCropSynID->setText(first.value);
  ShowCropSynonym();
}

void CropSynonymTab::EmptySynonymBoxes() {
  Ui::tabCropSynonym& form = this->form();
  form.txtCropSynID->clear();
  {
    const QSignalBlocker quiet(form.cmbCropSynonym);
    form.cmbCropSynonym->clear();
  }
  ShowComboText(form.cmbCropSynonym, {});
  ShowComboText(form.cmbCropSynType, {});
  form.txtCropSynDescription->clear();
  form.txtCropSynAdded->clear();
  form.txtCropSynChanged->clear();
}

void CropSynonymTab::ChooseCrop() {
  const QString name = form().cmbCrop2->currentText().trimmed();
  if (name.isEmpty()) return;
  const store::FirstText crop =
      store::ReadFirstText(main(),
                           QStringLiteral("Select * From Crop Where ") +
                               store::EqualsText(QStringLiteral("CropName"), main().dialect()),
                           {name}, u"CropID");
  if (!crop.ok) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  if (!crop.found) return;
  form().txtCropID2->setText(crop.value);
  ShowCropByID();
}

void CropSynonymTab::SearchCrop() {
  Ui::tabCropSynonym& form = this->form();
  const QString text = form.cmbCrop2->currentText().trimmed();
  if (text.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop name field"), form.cmbCrop2);
    return;
  }
  const store::Dialect dialect = main().dialect();
  const QString pattern = store::ContainsPattern(text);
  // The whole name, a whole synonym, part of a name, part of a synonym: the first that finds
  // a crop wins.
  const std::pair<QString, QString> searches[] = {
      {QStringLiteral("Select * From Crop Where ") +
           store::EqualsText(QStringLiteral("CropName"), dialect),
       text},
      {QStringLiteral("Select * From CropSynonym Where ") +
           store::EqualsText(QStringLiteral("CropSynonym"), dialect),
       text},
      {QStringLiteral("Select * From Crop Where ") +
           store::LikeText(QStringLiteral("CropName"), dialect),
       pattern},
      {QStringLiteral("Select * From CropSynonym Where ") +
           store::LikeText(QStringLiteral("CropSynonym"), dialect),
       pattern},
  };
  for (const auto& [sql, value] : searches) {
    const store::FirstText crop = store::ReadFirstText(main(), sql, {value}, u"CropID");
    if (!crop.ok) break;
    if (crop.found) {
      form.txtCropID2->setText(crop.value);
      ShowCropByID();
      return;
    }
  }
  store::ReportShowFailure(prompter(), main(),
                           QStringLiteral("Could not find the crop string '") + text + u'\'');
}

void CropSynonymTab::ChooseCropSynonym() {
  Ui::tabCropSynonym& form = this->form();
  const QString synonym = form.cmbCropSynonym->currentText().trimmed();
  if (synonym.isEmpty()) return;
  const store::IdText crop_id = store::CheckIdText(form.txtCropID2->text());
  if (!crop_id.IsNumber()) return;
  store::Query query(main(),
                     QStringLiteral("Select * From CropSynonym Where CropID = ? And ") +
                         store::EqualsText(QStringLiteral("CropSynonym"), main().dialect()));
  query.Bind(crop_id.value).Bind(synonym);
  if (!query.Exec()) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  // Names compare without regard to letter case; a synonym spelt exactly as chosen wins.
  QString found;
  while (query.Next()) {
    if (found.isEmpty()) found = query.Text(u"CropSynonymID");
    if (query.Text(u"CropSynonym") == synonym) {
      found = query.Text(u"CropSynonymID");
      break;
    }
  }
  if (!main().Errors().empty()) {
    store::ReportMainErrors(prompter(), main());
    return;
  }
  if (found.isEmpty()) return;
  form.txtCropSynID->setText(found);
  WithClickGuardDown([this] { ShowCropSynonym(); });
}

bool CropSynonymTab::CheckFields() {
  Ui::tabCropSynonym& form = this->form();
  const QString crop_name = form.cmbCrop2->currentText().trimmed();
  if (crop_name.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop Name field"), form.cmbCrop2);
    return false;
  }
  if (crop_name.size() > kCropNameLimit) {
    Say(QStringLiteral("Crop Name can't be longer than 50 letters"), form.cmbCrop2);
    return false;
  }
  if (form.cmbCropSynonym->currentText().trimmed().isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop Synonym field"), form.cmbCropSynonym);
    return false;
  }
  const QString type = form.cmbCropSynType->currentText().trimmed();
  if (type.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop Synonym Type field"), form.cmbCropSynType);
    return false;
  }
  if (type.size() > kTypeLimit) {
    Say(QStringLiteral("Crop Synonym Type can't be longer than 30 letters"), form.cmbCropSynType);
    return false;
  }
  return true;
}

void CropSynonymTab::AddCropSynonym() {
  if (!CheckFields()) return;
  Ui::tabCropSynonym& form = this->form();
  const QString crop_name = form.cmbCrop2->currentText().trimmed();
  const QString synonym = form.cmbCropSynonym->currentText().trimmed();
  const QString type = form.cmbCropSynType->currentText().trimmed();
  const QString comments = form.txtCropSynDescription->toPlainText().trimmed();
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kAddFailed); };

  const store::FirstText crop =
      store::ReadFirstText(main(),
                           QStringLiteral("Select * From Crop Where ") +
                               store::EqualsText(QStringLiteral("CropName"), main().dialect()),
                           {crop_name}, u"CropID");
  if (!crop.ok) return fail();
  if (!crop.found) {
    Say(QStringLiteral("The Crop Name '") + crop_name + QStringLiteral("' does not exist"),
        form.cmbCrop2);
    return;
  }
  const QVariant crop_id = crop.value.isEmpty() ? QVariant() : QVariant(crop.value.toLongLong());
  form.txtCropID2->setText(crop.value);

  // The same synonym may belong to another crop, not twice to this one.
  const store::FirstText twin =
      store::ReadFirstText(main(),
                           QStringLiteral("Select * From CropSynonym Where CropID = ? And ") +
                               store::EqualsText(QStringLiteral("CropSynonym"), main().dialect()),
                           {crop_id, synonym}, u"CropSynonymID");
  if (!twin.ok) return fail();
  if (twin.found) {
    Say(QStringLiteral("The Crop Synonym '") + synonym +
        QStringLiteral("' already exists, you can't add it again"));
    return;
  }

  const store::Table& table = *store::FindTable(u"CropSynonym");
  const std::optional<qint32> id = store::NextRecordId(main(), table);
  if (!id) return fail();
  const store::Stamps stamps = store::GetStamps(session().clock());
  if (!store::InsertRecord(
          main(), table,
          {*id, store::NewRecordGuid(), crop_id, synonym, type, store::EmptyIfNull(comments),
           UserName(), stamps.date, stamps.time, QString::fromLatin1(""), 0, 0})) {
    return fail();
  }
  form.txtCropSynAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form.txtCropSynChanged->clear();
  form.txtCropSynID->setText(QString::number(*id));
  Remember(QString::number(*id));
  Say(QStringLiteral("The Crop Synonym '") + synonym + QStringLiteral("' succesfully added!"));
}

void CropSynonymTab::UpdateCropSynonym() {
  if (!CheckFields()) return;
  Ui::tabCropSynonym& form = this->form();
  const QString synonym = form.cmbCropSynonym->currentText().trimmed();
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kUpdateFailed); };
  const auto refuse = [&](const QString& reason) {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(reason));
    fail();
  };

  // The ID box has no check of its own: whatever names no record ends on the failure path.
  const QString id_text = form.txtCropSynID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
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

  // A synonym moves to another crop through its crop ID, written as a plain number.
  const QString crop_id_text = form.txtCropID2->text().trimmed();
  const store::IdText crop_id = store::CheckIdText(crop_id_text);
  const QString new_crop_id = crop_id.IsNumber() ? QString::number(crop_id.value) : crop_id_text;

  store::Transaction transaction(main());
  if (!transaction.Begun()) return fail();
  const store::FirstText stored = store::ReadFirstText(
      main(), QStringLiteral("Select * From CropSynonym Where CropSynonymID = ?"), {id.value},
      u"CropID");
  if (!stored.ok) return fail();
  if (!stored.found) return refuse(QStringLiteral("The CropSynonym record no longer exists"));
  QString new_crop_name;
  const bool moves = stored.value != new_crop_id;
  if (moves) {
    // A synonym never points to a crop that is not there.
    if (crop_id_text.isEmpty()) return refuse(QStringLiteral("No Crop ID is given"));
    if (crop_id.state == store::IdText::State::kNotDigits) {
      return refuse(NotANumber(QStringLiteral("Crop ID"), crop_id_text));
    }
    const QString no_crop = QStringLiteral("There is no Crop with Crop ID %1").arg(new_crop_id);
    if (!crop_id.IsNumber()) return refuse(no_crop);
    const store::FirstText crop =
        store::ReadFirstText(main(), QStringLiteral("Select * From Crop Where CropID = ?"),
                             {crop_id.value}, u"CropName");
    if (!crop.ok) return fail();
    if (!crop.found) return refuse(no_crop);
    new_crop_name = crop.value;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main(), *store::FindTable(u"CropSynonym"), id.value,
      {{QStringLiteral("CropID"), new_crop_id},
       {QStringLiteral("CropSynonym"), synonym},
       {QStringLiteral("Type"), form.cmbCropSynType->currentText()},
       {QStringLiteral("Description"), form.txtCropSynDescription->toPlainText()}});
  if (!outcome.ok || !transaction.Commit()) return fail();

  if (moves) ShowComboText(form.cmbCrop2, new_crop_name);
  if (outcome.changed.isEmpty() || !outcome.stamps) return;
  form.txtCropSynChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("CropSynonym '") + synonym + QStringLiteral("' succesfully updated"));
}

void CropSynonymTab::DeleteCropSynonym() {
  Ui::tabCropSynonym& form = this->form();
  const QString id_text = form.txtCropSynID->text().trimmed();
  if (id_text.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop Synonym ID field"), form.txtCropSynID);
    return;
  }
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kDeleteFailed); };
  const QString missing = QStringLiteral("The CropSynonym with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  const store::IdText id = store::CheckIdText(id_text);
  if (id.state == store::IdText::State::kNotDigits) {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(NotANumber(QStringLiteral("Crop Synonym ID"), id_text)));
    return fail();
  }
  if (id.state == store::IdText::State::kOutOfRange) {
    Say(missing);
    return;
  }

  QString guid;
  QString synonym;
  {
    store::Query row(main(), QStringLiteral("Select * From CropSynonym Where CropSynonymID = ?"));
    row.Bind(id.value);
    if (!row.Exec()) return fail();
    if (!row.Next()) {
      if (!main().Errors().empty()) return fail();
      Say(missing);
      return;
    }
    guid = row.Text(u"CropSynonymGUID");
    synonym = row.Text(u"CropSynonym");
  }
  // Nothing refers to a synonym, so there is no usage check.
  const std::optional<store::Stamps> stamps = Audit().DeleteRecord(
      {QStringLiteral("CropSynonym"), guid, guid},
      QStringLiteral("Delete From CropSynonym Where CropSynonymID = ?"), {id.value});
  if (!stamps) return fail();
  Forget(QString::number(id.value));
  Say(QStringLiteral("Crop Synonym '") + synonym + QStringLiteral("' successfully deleted!"));
  window().Clear(tab_index());
}

}  // namespace tolvane::editing
