#include "editing/import_requirement_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/session.h"
#include "editing/flag_zip.h"
#include "shell/list_fillers.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/schema.h"
#include "ui_tabImportReq.h"

namespace tolvane::editing {
namespace {

const QString kAddFailure = QStringLiteral("Could not add this Import requirements record");
const QString kUpdateFailure = QStringLiteral("Could not update this Import (CropCountry) record");
const QString kDeleteFailure = QStringLiteral("Could not delete this Import requirements record");

QString PairText(const QString& crop, const QString& country) {
  return QStringLiteral("Import requirements record for Crop '") + crop +
         QStringLiteral("' and Country '") + country + u'\'';
}

const store::Table& CropCountryTable() {
  static const store::Table* table = store::FindTable(u"CropCountry");
  return *table;
}

}  // namespace

ImportRequirementTab::ImportRequirementTab(shell::FrmMain& window)
    : EditingTab(window, shell::kImportTab), form_(MakeForm<Ui::tabImportReq>()) {
  Ui::tabImportReq& form = this->form();
  window.ConnectFrame(shell::kImportTab, {form.cmdAdd8, form.cmdUpdate8, form.cmdDelete8,
                                          form.cmdClear8, form.cmdPrev8, form.cmdNext8});
  fillers().boxes().import_crop = form.cmbCrop;
  fillers().boxes().import_country = form.cmbCountry2;
  // No country yet, so no flag.
  form.picFlag1->hide();
  for (QComboBox* box : {form.cmbImportPermitReq, form.cmbNonGMO}) {
    box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    // Nothing is chosen until the person chooses.
    box->setCurrentIndex(-1);
  }
  connect(form.cmdSearchImportID, &QPushButton::clicked, this,
          &ImportRequirementTab::ShowImportRequirement);
  connect(form.cmdSearchCrop5, &QPushButton::clicked, this, &ImportRequirementTab::FindImportCrop);
  connect(form.cmdSearchCrop5ID, &QPushButton::clicked, this,
          &ImportRequirementTab::ShowImportCrop);
  connect(form.cmdSearchCountry2, &QPushButton::clicked, this,
          &ImportRequirementTab::FindImportCountry);
  connect(form.cmbCrop, &QComboBox::activated, this, &ImportRequirementTab::ChooseImportCrop);
  connect(form.cmbCountry2, &QComboBox::activated, this,
          &ImportRequirementTab::ChooseImportCountry);
}

ImportRequirementTab::~ImportRequirementTab() = default;

void ImportRequirementTab::Clear() {
  Ui::tabImportReq& form = this->form();
  EmptyBoxes({form.txtCropCountryID, form.cmbCountry2, form.cmbNonGMO, form.cmbImportPermitReq,
              form.txtShippingRequirement, form.txtChemicalTreatment, form.txtImportAdded,
              form.txtImportChanged, form.lstImportPathogens});
  form.picFlag1->hide();
}

QLineEdit* ImportRequirementTab::KeyBox() { return form().txtCropCountryID; }

void ImportRequirementTab::ShowImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Import ID ") + form.txtCropCountryID->text().trimmed();
  const std::optional<qint32> id = ShowId(form.txtCropCountryID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCropCountryID->setFocus();
  };

  QString crop_id;
  QString country;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM CropCountry WHERE CropCountryID = ?"));
    row.Bind(*id);
    if (!row.Exec() || !row.Next()) return fail();
    crop_id = row.Text(u"CropID");
    country = row.Text(u"Country");
    form.txtCropCountryID->setText(row.Text(u"CropCountryID"));
    form.txtCrop5ID->setText(crop_id);
    form.cmbCountry2->setEditText(country);
    form.cmbNonGMO->setEditText(row.Text(u"NonGMO"));
    form.cmbImportPermitReq->setEditText(row.Text(u"ImportPermitRequired"));
    form.txtShippingRequirement->setPlainText(row.Text(u"ShippingRequirement"));
    form.txtChemicalTreatment->setPlainText(row.Text(u"ChemicalTreatment"));
    form.txtImportAdded->setText(store::MakeStampText(
        row.Text(u"AddedByUser"), static_cast<qint32>(row.Number(u"AddedByDate")),
        static_cast<qint32>(row.Number(u"AddedByTime"))));
    form.txtImportChanged->setText(store::MakeStampText(
        row.Text(u"ChangedByUser"), static_cast<qint32>(row.Number(u"ChangedByDate")),
        static_cast<qint32>(row.Number(u"ChangedByTime"))));
  }

  std::optional<QString> iso2;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Country WHERE ") +
                                 store::EqualsText(QStringLiteral("Country"), main().dialect()));
    row.Bind(country);
    if (!row.Exec()) return fail();
    if (row.Next()) {
      iso2 = row.Text(u"ISO_2");
    } else if (!main().Errors().empty()) {
      return fail();
    }
  }
  // A record whose country is not in the store has no flag: the previous record's flag must
  // not stay beside it.
  if (iso2) {
    ShowCountryFlag(*iso2);
  } else {
    form.picFlag1->clear();
    form.picFlag1->hide();
  }

  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
    row.Bind(crop_id.toLongLong());
    if (!row.Exec()) return fail();
    if (row.Next()) {
      form.cmbCrop->setEditText(row.Text(u"CropName"));
    } else if (!main().Errors().empty()) {
      return fail();
    }
  }

  // Every import pathogen is listed, however many; an ID without its pathogen adds nothing.
  QStringList pathogens;
  {
    store::Query rows(main(),
                      QStringLiteral("SELECT Pathogen.Pathogen AS Pathogen "
                                     "FROM CropCountryPathogen INNER JOIN Pathogen "
                                     "ON Pathogen.PathogenID = CropCountryPathogen.PathogenID "
                                     "WHERE CropCountryPathogen.CropCountryID = ?"));
    rows.Bind(*id);
    if (!rows.Exec()) return fail();
    const int column = rows.ColumnIndex(u"Pathogen");
    while (rows.Next()) {
      const QVariant name = rows.ValueAt(column);
      pathogens << (name.isNull() ? QString() : name.toString().trimmed());
    }
    if (!main().Errors().empty()) return fail();
  }
  form.lstImportPathogens->clear();
  form.lstImportPathogens->addItems(pathogens);

  Remember(form.txtCropCountryID->text().trimmed());
}

bool ImportRequirementTab::FindRequirementForPair(qint64 crop_id) {
  Ui::tabImportReq& form = this->form();
  std::optional<qint64> found;
  {
    store::Query rows(main(), QStringLiteral("SELECT CropCountryID FROM CropCountry WHERE ") +
                                  store::EqualsText(QStringLiteral("Country"), main().dialect()) +
                                  QStringLiteral(" AND CropID = ? ORDER BY CropCountryID"));
    rows.Bind(form.cmbCountry2->currentText().trimmed()).Bind(crop_id);
    if (!rows.Exec()) return false;
    if (rows.Next()) {
      found = rows.Number(u"CropCountryID");
    } else if (!main().Errors().empty()) {
      return false;
    }
  }
  if (!found) {
    // What was typed for the record stays, ready to be added for this pair.
    form.lstImportPathogens->clear();
    form.txtCropCountryID->clear();
    form.txtImportAdded->clear();
    form.txtImportChanged->clear();
    return true;
  }
  form.txtCropCountryID->setText(QString::number(*found));
  ShowImportRequirement();
  return true;
}

void ImportRequirementTab::ChooseImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty()) return;
  std::optional<qint64> crop_id;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE ") +
                                 store::EqualsText(QStringLiteral("CropName"), main().dialect()));
    row.Bind(crop);
    if (row.Exec() && row.Next()) crop_id = row.Number(u"CropID");
  }
  if (!main().Errors().empty()) return store::ReportMainErrors(prompter(), main());
  if (!crop_id) return;
  form.txtCrop5ID->setText(QString::number(*crop_id));
  ShowImportCrop();
}

void ImportRequirementTab::ChooseImportCountry() {
  Ui::tabImportReq& form = this->form();
  const QString country = form.cmbCountry2->currentText().trimmed();
  if (country.isEmpty()) return;
  std::optional<QString> stored;
  QString iso2;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Country WHERE ") +
                                 store::EqualsText(QStringLiteral("Country"), main().dialect()));
    row.Bind(country);
    if (row.Exec() && row.Next()) {
      stored = row.Text(u"Country");
      iso2 = row.Text(u"ISO_2");
    }
  }
  if (!main().Errors().empty()) return store::ReportMainErrors(prompter(), main());
  if (stored) {
    form.cmbCountry2->setEditText(*stored);
    ShowCountryFlag(iso2);
  }

  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty()) return;
  std::optional<qint64> crop_id;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE ") +
                                 store::EqualsText(QStringLiteral("CropName"), main().dialect()));
    row.Bind(crop);
    if (row.Exec() && row.Next()) crop_id = row.Number(u"CropID");
  }
  if (!main().Errors().empty()) return store::ReportMainErrors(prompter(), main());
  if (crop_id && !FindRequirementForPair(*crop_id)) store::ReportMainErrors(prompter(), main());
}

void ImportRequirementTab::ShowImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString not_found =
      QStringLiteral("Could not find the Crop ID ") + form.txtCrop5ID->text().trimmed();
  const std::optional<qint32> crop_id = ShowId(form.txtCrop5ID, not_found);
  if (!crop_id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main(), not_found);
    form.txtCrop5ID->setFocus();
  };
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
    row.Bind(*crop_id);
    if (!row.Exec() || !row.Next()) return fail();
    form.cmbCrop->setEditText(row.Text(u"CropName"));
  }
  if (form.cmbCountry2->currentText().trimmed().isEmpty()) return;
  if (!FindRequirementForPair(*crop_id)) fail();
}

void ImportRequirementTab::FindImportCrop() {
  Ui::tabImportReq& form = this->form();
  const QString crop = form.cmbCrop->currentText().trimmed();
  if (crop.isEmpty())
    return Say(QStringLiteral("Please fill out the Crop name field"), form.cmbCrop);
  const QString not_found = QStringLiteral("Could not find the crop string '") + crop + u'\'';
  std::optional<qint64> crop_id;
  {
    store::Query rows(main(), QStringLiteral("SELECT * FROM Crop WHERE ") +
                                  store::LikeText(QStringLiteral("CropName"), main().dialect()) +
                                  QStringLiteral(" ORDER BY CropName"));
    rows.Bind(store::ContainsPattern(crop));
    if (rows.Exec() && rows.Next()) crop_id = rows.Number(u"CropID");
  }
  if (!crop_id) return store::ReportShowFailure(prompter(), main(), not_found);
  form.txtCrop5ID->setText(QString::number(*crop_id));
  ShowImportCrop();
}

void ImportRequirementTab::FindImportCountry() {
  Ui::tabImportReq& form = this->form();
  const QString country = form.cmbCountry2->currentText().trimmed();
  if (country.isEmpty()) {
    return Say(QStringLiteral("Please fill out the Country name field"), form.cmbCountry2);
  }
  std::optional<QString> found;
  {
    store::Query rows(main(), QStringLiteral("SELECT * FROM Country WHERE ") +
                                  store::LikeText(QStringLiteral("Country"), main().dialect()) +
                                  QStringLiteral(" ORDER BY Country"));
    rows.Bind(store::ContainsPattern(country));
    if (rows.Exec() && rows.Next()) found = rows.Text(u"Country");
  }
  if (!main().Errors().empty()) {
    return store::ReportShowFailure(
        prompter(), main(),
        QStringLiteral("Could not find the country string '") + country + u'\'');
  }
  // A text that names no country does nothing.
  if (!found) return;
  form.cmbCountry2->setEditText(*found);
  ChooseImportCountry();
}

std::optional<ImportRequirementTab::Pair> ImportRequirementTab::CheckFields(
    const QString& failure) {
  Ui::tabImportReq& form = this->form();
  Pair pair;
  const QString country = form.cmbCountry2->currentText().trimmed();
  pair.crop = form.cmbCrop->currentText().trimmed();
  if (country.isEmpty()) {
    Say(QStringLiteral("Please fill out the Country field"), form.cmbCountry2);
    return std::nullopt;
  }
  if (pair.crop.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop Name field"), form.cmbCrop);
    return std::nullopt;
  }
  // The crop ID typed must look like one, though the crop named is what the record takes.
  switch (store::CheckIdText(form.txtCrop5ID->text()).state) {
    case store::IdText::State::kEmpty:
      Say(QStringLiteral("Please fill out the Crop ID field"), form.txtCrop5ID);
      return std::nullopt;
    case store::IdText::State::kNotDigits:
      Say(QStringLiteral("Please fill out the Crop ID field with digits only"), form.txtCrop5ID);
      return std::nullopt;
    case store::IdText::State::kOutOfRange:
    case store::IdText::State::kNumber:
      break;
  }
  const auto yes_or_no = [](const QString& text) { return text == u"Yes" || text == u"No"; };
  if (!yes_or_no(form.cmbNonGMO->currentText())) {
    Say(QStringLiteral("Please fill out NonGMO field with Yes or No"), form.cmbNonGMO);
    return std::nullopt;
  }
  if (!yes_or_no(form.cmbImportPermitReq->currentText())) {
    Say(QStringLiteral("Please fill out Import Permit required field with Yes or No"),
        form.cmbImportPermitReq);
    return std::nullopt;
  }

  std::optional<qint64> crop_id;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE ") +
                                 store::EqualsText(QStringLiteral("CropName"), main().dialect()));
    row.Bind(pair.crop);
    if (row.Exec() && row.Next()) crop_id = row.Number(u"CropID");
  }
  if (!main().Errors().empty()) {
    store::ReportOperationFailure(prompter(), main(), failure);
    return std::nullopt;
  }
  if (!crop_id) {
    Say(QStringLiteral("The Crop Name '") + pair.crop + QStringLiteral("' does not exist"),
        form.cmbCrop);
    return std::nullopt;
  }
  pair.crop_id = static_cast<qint32>(*crop_id);
  form.txtCrop5ID->setText(QString::number(pair.crop_id));

  std::optional<QString> stored;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Country WHERE ") +
                                 store::EqualsText(QStringLiteral("Country"), main().dialect()));
    row.Bind(country);
    if (row.Exec() && row.Next()) stored = row.Text(u"Country");
  }
  if (!main().Errors().empty()) {
    store::ReportOperationFailure(prompter(), main(), failure);
    return std::nullopt;
  }
  if (!stored) {
    Say(QStringLiteral("The Country '") + country + QStringLiteral("' does not exist"),
        form.cmbCountry2);
    return std::nullopt;
  }
  pair.country = *stored;
  form.cmbCountry2->setEditText(pair.country);
  return pair;
}

void ImportRequirementTab::AddImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const std::optional<Pair> pair = CheckFields(kAddFailure);
  if (!pair) return;
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kAddFailure); };

  store::Transaction transaction(main());
  if (!transaction.Begun()) return fail();
  const QVariant twin =
      main().Scalar(QStringLiteral("SELECT COUNT(*) AS xCount FROM CropCountry WHERE CropID = ? "
                                   "AND ") +
                        store::EqualsText(QStringLiteral("Country"), main().dialect()),
                    {pair->crop_id, pair->country});
  if (!twin.isValid()) return fail();
  if (twin.toLongLong() > 0) {
    return Say(QStringLiteral("The ") + PairText(pair->crop, pair->country) +
               QStringLiteral(" already exists, you can't add it again"));
  }
  const std::optional<qint32> id = store::NextRecordId(main(), CropCountryTable());
  if (!id) return fail();
  const store::Stamps stamps = Audit().Now();
  // Empty texts, not nulls: a null QString would be stored as NULL.
  const bool inserted = store::InsertRecord(
      main(), CropCountryTable(),
      {*id, store::NewRecordGuid(), pair->crop_id, pair->country,
       form.cmbImportPermitReq->currentText(), QStringLiteral(""),
       form.txtShippingRequirement->toPlainText().trimmed(),
       form.txtChemicalTreatment->toPlainText().trimmed(), form.cmbNonGMO->currentText(),
       UserName(), stamps.date, stamps.time, QStringLiteral(""), 0, 0});
  if (!inserted || !transaction.Commit()) return fail();

  form.txtImportAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form.txtImportChanged->clear();
  form.txtCropCountryID->setText(QString::number(*id));
  Remember(QString::number(*id));
  form.lstImportPathogens->clear();
  Say(QStringLiteral("The ") + PairText(pair->crop, pair->country) +
      QStringLiteral(" succesfully added!"));
}

void ImportRequirementTab::UpdateImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const std::optional<Pair> pair = CheckFields(kUpdateFailure);
  if (!pair) return;

  // The ID is not checked with messages of its own: one that names no record ends the update
  // on its failure path, and nothing is written.
  const QString id_text = form.txtCropCountryID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  if (!id.IsNumber()) {
    main().ClearErrors();
    main().AddError(store::StoreError::Own(
        id.state == store::IdText::State::kEmpty
            ? QStringLiteral("No Import ID is given")
            : QStringLiteral("The Import ID '%1' names no record").arg(id_text)));
    store::ReportOperationFailure(prompter(), main(), kUpdateFailure);
    form.txtCropCountryID->setFocus();
    return;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main(), CropCountryTable(), id.value,
      {{QStringLiteral("CropID"), QString::number(pair->crop_id)},
       {QStringLiteral("Country"), pair->country},
       {QStringLiteral("ImportPermitRequired"), form.cmbImportPermitReq->currentText()},
       {QStringLiteral("ShippingRequirement"), form.txtShippingRequirement->toPlainText()},
       {QStringLiteral("ChemicalTreatment"), form.txtChemicalTreatment->toPlainText()},
       {QStringLiteral("NonGMO"), form.cmbNonGMO->currentText()}});
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main(), kUpdateFailure);
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  if (outcome.changed.contains(u"CropID")) {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
    row.Bind(pair->crop_id);
    if (row.Exec() && row.Next()) form.cmbCrop->setEditText(row.Text(u"CropName"));
  }
  form.txtImportChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("The ") +
      PairText(form.cmbCrop->currentText().trimmed(), form.cmbCountry2->currentText().trimmed()) +
      QStringLiteral(" succesfully updated!"));
}

void ImportRequirementTab::DeleteImportRequirement() {
  Ui::tabImportReq& form = this->form();
  const QString id_text = form.txtCropCountryID->text().trimmed();
  if (id_text.isEmpty()) {
    return Say(QStringLiteral("Please fill out the Import ID field"), form.txtCropCountryID);
  }
  const QString record = QStringLiteral("The Import requirements record with ID ") + id_text;
  const QString missing = record + QStringLiteral(" doesn't exist, you can't delete it");
  const auto fail = [&] { store::ReportOperationFailure(prompter(), main(), kDeleteFailure); };
  // A text that is no ID names no record; it is never handed to the store, which might read
  // "1e3" as a number.
  const store::IdText id = store::CheckIdText(id_text);
  if (!id.IsNumber()) return Say(missing);

  QString guid;
  qint64 crop_id = 0;
  QString country;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM CropCountry WHERE CropCountryID = ?"));
    row.Bind(id.value);
    if (!row.Exec()) return fail();
    if (!row.Next()) return main().Errors().empty() ? Say(missing) : fail();
    guid = row.Text(u"CropCountryGUID");
    crop_id = row.Number(u"CropID");
    country = row.Text(u"Country");
  }

  const QVariant pathogens = main().Scalar(
      QStringLiteral("SELECT COUNT(*) AS xCount FROM CropCountryPathogen WHERE CropCountryID = ?"),
      {id.value});
  if (!pathogens.isValid()) return fail();
  if (pathogens.toLongLong() > 0) {
    return Say(record + QStringLiteral(" had Pathogens assigned which must be removed first, "
                                       "before you can delete it"));
  }

  QString crop;
  {
    store::Query row(main(), QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
    row.Bind(crop_id);
    if (!row.Exec()) return fail();
    if (row.Next()) {
      crop = row.Text(u"CropName");
    } else if (!main().Errors().empty()) {
      return fail();
    }
  }

  if (!Audit().DeleteRecord({QStringLiteral("CropCountry"), guid, guid},
                            QStringLiteral("DELETE FROM CropCountry WHERE CropCountryID = ?"),
                            {id.value})) {
    return fail();
  }
  Forget(QString::number(id.value));
  Say(PairText(crop, country) + QStringLiteral(" successfully deleted!"));
  window().Clear(shell::kImportTab);
}

void ImportRequirementTab::ShowCountryFlag(const QString& iso2) {
  DisplayFlag(session().folders().program, iso2.trimmed().toLower(), *form().picFlag1, prompter());
}

}  // namespace tolvane::editing
