#include "editing/crop_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "records/attached_references.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/prompter.h"
#include "store/schema.h"
#include "ui_tabCrop.h"

namespace tolvane::editing {
namespace {

constexpr qsizetype kMaxCropNameLength = 50;

const QString kCrop = QStringLiteral("Crop");
const QString kCropName = QStringLiteral("CropName");
const QString kAllLists = QStringLiteral("All");
const QString kFillId = QStringLiteral("Please fill out the Crop ID field");
const QString kFillName = QStringLiteral("Please fill out the Crop Name field");
const QString kAddFailed = QStringLiteral("Could not add this Crop");
const QString kUpdateFailed = QStringLiteral("Could not update this Crop");
const QString kDeleteFailed = QStringLiteral("Could not delete this Crop");

const store::Table& CropTable() { return *store::FindTable(kCrop); }

// "column = ?" as the store compares names: without regard to letter case.
QString NameIs(const store::Connection& main, const QString& column) {
  return store::EqualsText(column, main.dialect());
}

// Shows `text` in the name box, with the matching list item current when there is one.
void ShowName(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

}  // namespace

CropTab::CropTab(shell::FrmMain& window)
    : EditingTab(window, shell::kCropTab), form_(MakeForm<Ui::tabCrop>()) {
  Ui::tabCrop& form = this->form();
  window.ConnectFrame(shell::kCropTab, {form.cmdAdd0, form.cmdUpdate0, form.cmdDelete0,
                                        form.cmdClear0, form.cmdPrev0, form.cmdNext0});
  fillers().boxes().crop = form.cmbCropName;
  connect(form.cmdSearchCropID, &QPushButton::clicked, this, &CropTab::ShowCrop);
  connect(form.cmdSearchCrop, &QPushButton::clicked, this, &CropTab::SearchCrop);
  connect(form.cmbCropName, &QComboBox::activated, this, &CropTab::ChooseCropName);
}

CropTab::~CropTab() = default;

void CropTab::Clear() {
  Ui::tabCrop& form = this->form();
  EmptyBoxes({form.txtCropID, form.cmbCropName, form.txtDataProvider, form.txtVerifiedBy,
              form.lstSynonyms, form.lstLinks, form.txtCropDescription, form.txtCropTreatment,
              form.txtCropBestPractices, form.txtCropAdded, form.txtCropChanged});
}

QLineEdit* CropTab::KeyBox() { return form().txtCropID; }

void CropTab::ShowCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  const QString not_found =
      QStringLiteral("Could not find the Crop ID '") + form.txtCropID->text().trimmed() + u'\'';
  const std::optional<qint32> id = ShowId(form.txtCropID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main, not_found);
    form.txtCropID->setFocus();
  };

  {
    store::Query crop(main, QStringLiteral("SELECT * FROM Crop WHERE CropID = ?"));
    crop.Bind(*id);
    if (!crop.Exec() || !crop.Next()) {
      fail();
      return;
    }
    form.txtCropID->setText(crop.Text(u"CropID"));
    ShowName(form.cmbCropName, crop.Text(kCropName));
    form.txtDataProvider->setText(crop.Text(u"DataProvider"));
    form.txtVerifiedBy->setText(crop.Text(u"VerifiedBy"));
    form.txtCropDescription->setPlainText(crop.Text(u"Description"));
    form.txtCropTreatment->setPlainText(crop.Text(u"Treatment"));
    form.txtCropBestPractices->setPlainText(crop.Text(u"BestPractices"));
    form.txtCropAdded->setText(store::MakeStampText(
        crop.Text(u"AddedByUser"), crop.Number(u"AddedByDate"), crop.Number(u"AddedByTime")));
    form.txtCropChanged->setText(store::MakeStampText(
        crop.Text(u"ChangedByUser"), crop.Number(u"ChangedByDate"), crop.Number(u"ChangedByTime")));
  }

  QStringList synonyms;
  {
    store::Query query(main, QStringLiteral("SELECT CropSynonym FROM CropSynonym "
                                            "WHERE CropID = ? ORDER BY CropSynonym"));
    query.Bind(*id);
    if (query.Exec()) {
      while (query.Next()) synonyms << query.Text(u"CropSynonym");
    }
    if (!main.Errors().empty()) {
      fail();
      return;
    }
  }
  form.lstSynonyms->clear();
  form.lstSynonyms->addItems(synonyms);

  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kCrop, *id);
  if (!references) {
    fail();
    return;
  }
  form.lstLinks->clear();
  form.lstLinks->addItems(*references);

  Remember(QString::number(*id));
}

void CropTab::ChooseCropName() {
  const QString name = form().cmbCropName->currentText().trimmed();
  if (name.isEmpty()) return;
  store::Connection& main = this->main();
  const store::FirstText crop = store::ReadFirstText(
      main, QStringLiteral("SELECT CropID FROM Crop WHERE ") + NameIs(main, kCropName), {name},
      u"CropID");
  if (!crop.ok) {
    store::ReportMainErrors(prompter(), main);
    return;
  }
  if (!crop.found) return;
  form().txtCropID->setText(crop.value);
  WithClickGuardDown([this] { ShowCrop(); });
}

void CropTab::SearchCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  const QString text = form.cmbCropName->currentText().trimmed();
  if (text.isEmpty()) {
    Say(QStringLiteral("Please fill out the Crop name field"), form.cmbCropName);
    return;
  }
  const QString not_found = QStringLiteral("Could not find the Crop string '") + text + u'\'';
  const QString part = store::ContainsPattern(text);
  // Whole names before parts, and crop names before synonyms. Among several partial
  // matches the first in alphabetical order wins, so a search always lands on the same crop.
  const struct {
    QString sql;
    const QString& value;
  } steps[] = {
      {QStringLiteral("SELECT CropID FROM Crop WHERE ") + NameIs(main, kCropName), text},
      {QStringLiteral("SELECT CropID FROM CropSynonym WHERE ") +
           NameIs(main, QStringLiteral("CropSynonym")) + QStringLiteral(" ORDER BY CropSynonymID"),
       text},
      {QStringLiteral("SELECT CropID FROM Crop WHERE ") +
           store::LikeText(kCropName, main.dialect()) +
           QStringLiteral(" ORDER BY CropName, CropID"),
       part},
      {QStringLiteral("SELECT CropID FROM CropSynonym WHERE ") +
           store::LikeText(QStringLiteral("CropSynonym"), main.dialect()) +
           QStringLiteral(" ORDER BY CropSynonym, CropSynonymID"),
       part},
  };
  for (const auto& step : steps) {
    const store::FirstText found = store::ReadFirstText(main, step.sql, {step.value}, u"CropID");
    if (!found.ok) {
      store::ReportShowFailure(prompter(), main, not_found);
      return;
    }
    if (found.found) {
      form.txtCropID->setText(found.value);
      ShowCrop();
      return;
    }
  }
  Say(not_found);
}

void CropTab::AddCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  const QString name = form.cmbCropName->currentText().trimmed();
  if (name.isEmpty()) {
    Say(kFillName, form.cmbCropName);
    return;
  }
  if (name.size() > kMaxCropNameLength) {
    Say(QStringLiteral("Crop Name can't be longer than 50 letters"), form.cmbCropName);
    return;
  }
  const store::FirstText twin = store::ReadFirstText(
      main, QStringLiteral("SELECT CropID FROM Crop WHERE ") + NameIs(main, kCropName), {name},
      u"CropID");
  if (!twin.ok) {
    store::ReportOperationFailure(prompter(), main, kAddFailed);
    return;
  }
  if (twin.found) {
    Say(QStringLiteral("The Crop Name '") + name +
        QStringLiteral("' already exists, you can't add it again"));
    return;
  }

  const std::optional<qint32> new_id = store::NextRecordId(main, CropTable());
  const store::Stamps stamps = Audit().Now();
  if (!new_id ||
      !store::InsertRecord(main, CropTable(),
                           {*new_id, store::NewRecordGuid(), name,
                            store::EmptyIfNull(form.txtDataProvider->text().trimmed()),
                            store::EmptyIfNull(form.txtVerifiedBy->text().trimmed()),
                            store::EmptyIfNull(form.txtCropDescription->toPlainText().trimmed()),
                            store::EmptyIfNull(form.txtCropTreatment->toPlainText().trimmed()),
                            store::EmptyIfNull(form.txtCropBestPractices->toPlainText().trimmed()),
                            UserName(), stamps.date, stamps.time, store::EmptyIfNull({}), 0, 0})) {
    store::ReportOperationFailure(prompter(), main, kAddFailed);
    return;
  }

  const QString key = QString::number(*new_id);
  form.txtCropAdded->setText(store::MakeStampText(UserName(), stamps.date, stamps.time));
  form.txtCropChanged->clear();
  form.txtCropID->setText(key);
  // A new crop has no synonyms or references yet; the lists must not go on showing those
  // of the crop shown before.
  form.lstSynonyms->clear();
  form.lstLinks->clear();
  Remember(key);
  fillers().FillCropLists(kAllLists);
  Say(QStringLiteral("The Crop '") + name + QStringLiteral("' succesfully added!"));
}

void CropTab::UpdateCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  const std::optional<qint32> id =
      UpdateId(form.txtCropID, kFillId,
               QStringLiteral("Please fill out the Crop ID field with digits only"), kUpdateFailed);
  if (!id) return;
  const QString name = form.cmbCropName->currentText().trimmed();
  if (name.isEmpty()) {
    Say(kFillName, form.cmbCropName);
    return;
  }

  store::AuditTrail audit = Audit();
  const store::UpdateOutcome outcome = store::UpdateChangedColumns(
      audit, main, CropTable(), *id,
      {{kCropName, name},
       {QStringLiteral("DataProvider"), store::EmptyIfNull(form.txtDataProvider->text())},
       {QStringLiteral("VerifiedBy"), store::EmptyIfNull(form.txtVerifiedBy->text())},
       {QStringLiteral("Description"), store::EmptyIfNull(form.txtCropDescription->toPlainText())},
       {QStringLiteral("Treatment"), store::EmptyIfNull(form.txtCropTreatment->toPlainText())},
       {QStringLiteral("BestPractices"),
        store::EmptyIfNull(form.txtCropBestPractices->toPlainText())}});
  if (!outcome.ok) {
    store::ReportOperationFailure(prompter(), main, kUpdateFailed);
    return;
  }
  if (outcome.changed.contains(kCropName)) fillers().FillCropLists(kAllLists);
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  form.txtCropChanged->setText(
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time));
  Say(QStringLiteral("Crop \r\n'") + name + QStringLiteral("'\r\nsuccesfully updated"));
}

void CropTab::DeleteCrop() {
  Ui::tabCrop& form = this->form();
  store::Connection& main = this->main();
  const QString id_text = form.txtCropID->text().trimmed();
  if (id_text.isEmpty()) {
    Say(kFillId, form.txtCropID);
    return;
  }
  const store::BusyScope busy(prompter());
  const QString missing = QStringLiteral("The Crop with Crop ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  // A text that is no ID ("-3", "1e3", "12abc") names no crop.
  const store::IdText id = store::CheckIdText(id_text);
  if (!id.IsNumber()) {
    Say(missing);
    return;
  }

  QString guid;
  QString name;
  {
    store::Query stored(main,
                        QStringLiteral("SELECT CropGUID, CropName FROM Crop WHERE CropID = ?"));
    stored.Bind(id.value);
    const bool found = stored.Exec() && stored.Next();
    if (!main.Errors().empty()) {
      store::ReportOperationFailure(prompter(), main, kDeleteFailed);
      return;
    }
    if (!found) {
      Say(missing);
      return;
    }
    guid = stored.Text(u"CropGUID");
    name = stored.Text(kCropName);
  }
  // The messages below name the crop, so the box names it too.
  ShowName(form.cmbCropName, name);

  if (CheckIfCropUsed(id.value, name)) {
    prompter().SetBusy(false);
    Say(QStringLiteral("The Crop '") + name + QStringLiteral("' with Crop ID ") + id_text +
        QStringLiteral(" has assigned data, so you can't delete it"));
    return;
  }

  if (!Audit().DeleteRecord({kCrop, guid, guid},
                            QStringLiteral("DELETE FROM Crop WHERE CropID = ?"), {id.value})) {
    store::ReportOperationFailure(prompter(), main, kDeleteFailed);
    return;
  }
  fillers().FillCropLists(kAllLists);
  Forget(QString::number(id.value));
  Say(QStringLiteral("Crop '") + name + QStringLiteral("' successfully deleted!"));
  window().Clear(tab_index());
}

bool CropTab::CheckIfCropUsed(qint32 crop_id, const QString& crop_name) {
  store::Connection& main = this->main();
  const QString crop = QStringLiteral("Crop '") + crop_name;
  const QString first =
      QStringLiteral(" that needs to be deleted first before the Crop can be deleted");
  const auto failed = [&] {
    store::ReportMainErrors(prompter(), main);
    prompter().Message(QStringLiteral("Error in CheckIfCropUsed routine for Crop '") + crop_name +
                       QStringLiteral("' aborting delete functionality"));
    return true;
  };
  bool used = false;

  store::FirstText row = store::ReadFirstText(
      main,
      QStringLiteral("SELECT Country FROM CropCountry WHERE CropID = ? ORDER BY CropCountryID"),
      {crop_id}, u"Country");
  if (!row.ok) return failed();
  if (row.found) {
    used = true;
    Say(crop + QStringLiteral("' was used in a CropCountry (Import) record for country '") +
        row.value + QStringLiteral("' so it can't be deleted"));
  }

  row = store::ReadFirstText(
      main,
      QStringLiteral("SELECT CropSynonym FROM CropSynonym WHERE CropID = ? ORDER BY CropSynonymID"),
      {crop_id}, u"CropSynonym");
  if (!row.ok) return failed();
  if (row.found) {
    used = true;
    Say(crop + QStringLiteral("' had a Synonym '") + row.value + u'\'' + first);
  }

  row = store::ReadFirstText(
      main, QStringLiteral("SELECT LinkID FROM CropLink WHERE CropID = ? ORDER BY CropLinkID"),
      {crop_id}, u"LinkID");
  if (!row.ok) return failed();
  if (row.found) {
    used = true;
    Say(crop + QStringLiteral("' had a Link with ID ") + row.value + first);
  }

  row = store::ReadFirstText(
      main,
      QStringLiteral(
          "SELECT PathogenID FROM PathogenCrop WHERE CropID = ? ORDER BY PathogenCropID"),
      {crop_id}, u"PathogenID");
  if (!row.ok) return failed();
  if (row.found) {
    used = true;
    // A sheet whose pathogen is gone still holds the crop; it is named with an empty name.
    const store::FirstText pathogen = store::ReadFirstText(
        main, QStringLiteral("SELECT Pathogen FROM Pathogen WHERE PathogenID = ?"),
        {row.value.toLongLong()}, u"Pathogen");
    if (!pathogen.ok) return failed();
    Say(crop + QStringLiteral("' is in a PathogenCrop record with Pathogen '") + pathogen.value +
        u'\'' + first);
  }
  return used;
}

}  // namespace tolvane::editing
