#include "editing/pathogen_crop_tab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <utility>

#include "records/attached_references.h"
#include "shell/list_fillers.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/prompter.h"
#include "store/schema.h"
#include "ui_tabPathogenCrop.h"
#include "ui_tabPathogenCrop2.h"
#include "ui_tabPathogenCrop3.h"

namespace tolvane::editing {
namespace {

constexpr qsizetype kMaxTitleLength = 50;
constexpr qsizetype kMaxImportanceLength = 20;

const QString kSheetTable = QStringLiteral("PathogenCrop");
const QString kTitle = QStringLiteral("Title");
const QString kImportance = QStringLiteral("Importance");
const QString kPathogenId = QStringLiteral("PathogenID");
const QString kCropId = QStringLiteral("CropID");
const QString kAddFailed = QStringLiteral("Could not add this PathogenCrop record");
const QString kUpdateFailed = QStringLiteral("Could not update this PathogenCrop record");
const QString kDeleteFailed = QStringLiteral("Could not delete this PathogenCrop record");

const store::Table& SheetTable() { return *store::FindTable(kSheetTable); }

// Shows `text` in a name box, with the matching list item current when there is one.
void ShowName(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

// The nine free texts of a sheet and their boxes, in the order of the table.
std::array<std::pair<QString, QPlainTextEdit*>, 9> LongTexts(Ui::tabPathogenCrop& one,
                                                             Ui::tabPathogenCrop2& two,
                                                             Ui::tabPathogenCrop3& three) {
  return {{{QStringLiteral("Description"), one.txtPathCropDescription},
           {QStringLiteral("Significance"), one.txtPathSignificance},
           {QStringLiteral("Symptoms"), one.txtSymptoms},
           {QStringLiteral("BiologyTransmission"), two.txtBiology},
           {QStringLiteral("Detection_or_Indexing"), two.txtDetection},
           {QStringLiteral("Treatment"), two.txtPathTreatment},
           {QStringLiteral("ParticleMorphology"), three.txtParticleMorphology},
           {QStringLiteral("Cause"), three.txtCause},
           {QStringLiteral("GeographicalDistribution"), three.txtGeographical}}};
}

// The pathogen or the crop side of a sheet. Table and column names are fixed here, never
// taken from the screen.
struct Side {
  QString table;
  QString id_column;
  QString name_column;
};
const Side kPathogenSide{QStringLiteral("Pathogen"), kPathogenId, QStringLiteral("Pathogen")};
const Side kCropSide{QStringLiteral("Crop"), kCropId, QStringLiteral("CropName")};

// The name of the pathogen or crop with `id`; not found for a sheet whose parent is gone.
store::FirstText NameOf(store::Connection& main, const Side& side, qint64 id) {
  return store::ReadFirstText(main,
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(store::SqlName(side.name_column), store::SqlName(side.table),
                                       store::SqlName(side.id_column)),
                              {id}, side.name_column);
}

// The ID of the pathogen or crop called `name`, letter case aside.
store::FirstText IdOf(store::Connection& main, const Side& side, const QString& name) {
  return store::ReadFirstText(
      main,
      QStringLiteral("SELECT %1 FROM %2 WHERE ")
              .arg(store::SqlName(side.id_column), store::SqlName(side.table)) +
          store::EqualsText(side.name_column, main.dialect()),
      {name}, side.id_column);
}

store::FirstText SheetOfPair(store::Connection& main, qint64 pathogen_id, qint64 crop_id) {
  return store::ReadFirstText(
      main,
      QStringLiteral("SELECT PathogenCropID FROM PathogenCrop "
                     "WHERE PathogenID = ? AND CropID = ? ORDER BY PathogenCropID"),
      {pathogen_id, crop_id}, u"PathogenCropID");
}

// Sets the failure that a statement did not report itself, for the failure path to show.
void AddOwnError(store::Connection& main, const QString& description) {
  main.ClearErrors();
  main.AddError(store::StoreError::Own(description));
}

}  // namespace

PathogenCropTab::PathogenCropTab(shell::FrmMain& window)
    : EditingTab(window, shell::kPathogenCropTab),
      form_(MakeForm<Ui::tabPathogenCrop>()),
      form2_(MakeForm<Ui::tabPathogenCrop2>(shell::kPathogenCrop2Tab)),
      form3_(MakeForm<Ui::tabPathogenCrop3>(shell::kPathogenCrop3Tab)) {
  window.ConnectFrame(shell::kPathogenCropTab,
                      {form().cmdAdd7, form().cmdUpdate7, form().cmdDelete7, form().cmdClear7,
                       form().cmdPrev7, form().cmdNext7});
  window.ConnectFrame(shell::kPathogenCrop2Tab,
                      {form2().cmdAdd4, form2().cmdUpdate4, form2().cmdDelete4, form2().cmdClear4,
                       form2().cmdPrev4, form2().cmdNext4});
  window.ConnectFrame(shell::kPathogenCrop3Tab,
                      {form3().cmdAdd5, form3().cmdUpdate5, form3().cmdDelete5, form3().cmdClear5,
                       form3().cmdPrev5, form3().cmdNext5});
  fillers().boxes().sheet_crops = {form().cmbCrop4, form2().cmbCrop5, form3().cmbCrop6};
  fillers().boxes().sheet_pathogens = {form().cmbPathogen2, form2().cmbPathogen3,
                                       form3().cmbPathogen4};
  fillers().boxes().importance = form().cmbPathCropImportance;
  connect(form().cmdSearchPathCropID, &QPushButton::clicked, this,
          &PathogenCropTab::ShowPathogenCrop);
  connect(form2().cmdSearchPathCrop2, &QPushButton::clicked, this,
          [this] { ShowPathogenCropFromPart(shell::kPathogenCrop2Tab); });
  connect(form3().cmdSearchPathCrop3, &QPushButton::clicked, this,
          [this] { ShowPathogenCropFromPart(shell::kPathogenCrop3Tab); });
  const struct {
    int tab;
    QPushButton* pathogen_search;
    QPushButton* crop_search;
  } tabs[] = {
      {shell::kPathogenCropTab, form().cmdSearchPath5ID, form().cmdSearchCrop4ID},
      {shell::kPathogenCrop2Tab, form2().cmdSearchPath6ID, form2().cmdSearchCrop6ID},
      {shell::kPathogenCrop3Tab, form3().cmdSearchPath7ID, form3().cmdSearchCrop7ID},
  };
  for (const auto& tab : tabs) {
    const int index = tab.tab;
    const Selector selector = SelectorOf(index);
    connect(tab.pathogen_search, &QPushButton::clicked, this,
            [this, index] { ShowSheetPathogen(index); });
    connect(tab.crop_search, &QPushButton::clicked, this, [this, index] { ShowSheetCrop(index); });
    connect(selector.pathogen, &QComboBox::activated, this,
            [this, index] { ChooseSheetPathogen(index); });
    connect(selector.crop, &QComboBox::activated, this, [this, index] { ChooseSheetCrop(index); });
  }
}

PathogenCropTab::~PathogenCropTab() = default;

void PathogenCropTab::Clear() {
  EmptyBoxes({form().txtPathCropID,
              form2().txtPathCrop2ID,
              form3().txtPathCrop3ID,
              form().txtPathCropTitle,
              form2().txtPathCropTitle2,
              form3().txtPathCropTitle3,
              form().cmbPathogen2,
              form2().cmbPathogen3,
              form3().cmbPathogen4,
              form().txtPathogen5ID,
              form2().txtPathogen6ID,
              form3().txtPathogen7ID,
              form().cmbCrop4,
              form2().cmbCrop5,
              form3().cmbCrop6,
              form().txtCrop4ID,
              form2().txtCrop6ID,
              form3().txtCrop7ID,
              form().cmbPathCropImportance,
              form().lstPathCropLinks,
              form().txtPathCropDescription,
              form().txtPathSignificance,
              form().txtSymptoms,
              form2().txtBiology,
              form2().txtDetection,
              form2().txtPathTreatment,
              form3().txtParticleMorphology,
              form3().txtCause,
              form3().txtGeographical,
              form().txtPathCropAdded,
              form().txtPathCropChanged,
              form2().txtPathCrop2Added,
              form2().txtPathCrop2Changed,
              form3().txtPathCrop3Added,
              form3().txtPathCrop3Changed});
}

QLineEdit* PathogenCropTab::KeyBox() { return form().txtPathCropID; }

PathogenCropTab::Selector PathogenCropTab::SelectorOf(int tab_index) {
  switch (tab_index) {
    case shell::kPathogenCrop2Tab:
      return {form2().cmbPathogen3, form2().txtPathogen6ID, form2().cmbCrop5, form2().txtCrop6ID};
    case shell::kPathogenCrop3Tab:
      return {form3().cmbPathogen4, form3().txtPathogen7ID, form3().cmbCrop6, form3().txtCrop7ID};
    default:
      return {form().cmbPathogen2, form().txtPathogen5ID, form().cmbCrop4, form().txtCrop4ID};
  }
}

QLineEdit* PathogenCropTab::SheetIdBoxOf(int tab_index) {
  switch (tab_index) {
    case shell::kPathogenCrop2Tab:
      return form2().txtPathCrop2ID;
    case shell::kPathogenCrop3Tab:
      return form3().txtPathCrop3ID;
    default:
      return form().txtPathCropID;
  }
}

void PathogenCropTab::UpdateFrom(int tab_index) {
  if (tab_index == shell::kPathogenCrop2Tab || tab_index == shell::kPathogenCrop3Tab) {
    UpdateFromPart(tab_index);
  } else {
    UpdatePathogenCrop();
  }
}

void PathogenCropTab::ShowPathogenCrop() {
  store::Connection& main = this->main();
  const QString not_found = QStringLiteral("Could not find the PathogenCrop ID ") +
                            form().txtPathCropID->text().trimmed();
  const std::optional<qint32> id = ShowId(form().txtPathCropID, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main, not_found);
    form().txtPathCropID->setFocus();
  };

  // Everything is read before a box changes, so a failure leaves the three tabs as they were.
  const auto long_texts = LongTexts(form(), form2(), form3());
  QStringList texts;
  QString title;
  QString importance;
  QString added;
  QString changed;
  qint64 pathogen_id = 0;
  qint64 crop_id = 0;
  {
    store::Query sheet(main, QStringLiteral("SELECT * FROM PathogenCrop WHERE PathogenCropID = ?"));
    sheet.Bind(*id);
    if (!sheet.Exec() || !sheet.Next()) {
      fail();
      return;
    }
    title = sheet.Text(kTitle);
    importance = sheet.Text(kImportance);
    pathogen_id = sheet.Number(kPathogenId);
    crop_id = sheet.Number(kCropId);
    for (const auto& [column, box] : long_texts) texts << sheet.Text(column);
    added = store::MakeStampText(sheet.Text(u"AddedByUser"), sheet.Number(u"AddedByDate"),
                                 sheet.Number(u"AddedByTime"));
    changed = store::MakeStampText(sheet.Text(u"ChangedByUser"), sheet.Number(u"ChangedByDate"),
                                   sheet.Number(u"ChangedByTime"));
  }
  const store::FirstText pathogen = NameOf(main, kPathogenSide, pathogen_id);
  const store::FirstText crop = pathogen.ok ? NameOf(main, kCropSide, crop_id) : store::FirstText{};
  if (!crop.ok) {
    fail();
    return;
  }
  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kPathogenCrop, *id);
  if (!references) {
    fail();
    return;
  }

  const QString key = QString::number(*id);
  for (QLineEdit* box : {form().txtPathCropID, form2().txtPathCrop2ID, form3().txtPathCrop3ID}) {
    box->setText(key);
  }
  for (QLineEdit* box :
       {form().txtPathCropTitle, form2().txtPathCropTitle2, form3().txtPathCropTitle3}) {
    box->setText(title);
  }
  for (QLineEdit* box : {form().txtPathogen5ID, form2().txtPathogen6ID, form3().txtPathogen7ID}) {
    box->setText(QString::number(pathogen_id));
  }
  for (QLineEdit* box : {form().txtCrop4ID, form2().txtCrop6ID, form3().txtCrop7ID}) {
    box->setText(QString::number(crop_id));
  }
  // A sheet whose pathogen or crop is gone shows no name, rather than the one shown before.
  for (QComboBox* box : {form().cmbPathogen2, form2().cmbPathogen3, form3().cmbPathogen4}) {
    ShowName(box, pathogen.value);
  }
  for (QComboBox* box : {form().cmbCrop4, form2().cmbCrop5, form3().cmbCrop6})
    ShowName(box, crop.value);
  ShowName(form().cmbPathCropImportance, importance);
  for (std::size_t i = 0; i < long_texts.size(); ++i) {
    long_texts[i].second->setPlainText(texts.at(static_cast<qsizetype>(i)));
  }
  for (QLineEdit* box :
       {form().txtPathCropAdded, form2().txtPathCrop2Added, form3().txtPathCrop3Added}) {
    box->setText(added);
  }
  for (QLineEdit* box :
       {form().txtPathCropChanged, form2().txtPathCrop2Changed, form3().txtPathCrop3Changed}) {
    box->setText(changed);
  }
  form().lstPathCropLinks->clear();
  form().lstPathCropLinks->addItems(*references);
  Remember(key);
}

void PathogenCropTab::ShowPathogenCropFromPart(int tab_index) {
  QLineEdit* box = SheetIdBoxOf(tab_index);
  store::Connection& main = this->main();
  const QString not_found =
      QStringLiteral("Could not find the Pathogen Crop ID ") + box->text().trimmed();
  const std::optional<qint32> id = ShowId(box, not_found);
  if (!id) return;
  const store::FirstText sheet =
      store::ReadFirstText(main,
                           QStringLiteral("SELECT PathogenCropID FROM PathogenCrop "
                                          "WHERE PathogenCropID = ?"),
                           {*id}, u"PathogenCropID");
  if (!sheet.ok || !sheet.found) {
    store::ReportShowFailure(prompter(), main, not_found);
    box->setFocus();
    return;
  }
  form().txtPathCropID->setText(sheet.value);
  ShowPathogenCrop();
}

PathogenCropTab::Pair PathogenCropTab::ShowPairSheet(qint32 pathogen_id, qint32 crop_id) {
  const store::FirstText sheet = SheetOfPair(main(), pathogen_id, crop_id);
  if (!sheet.ok) return Pair::kFailed;
  if (!sheet.found) return Pair::kNone;
  form().txtPathCropID->setText(sheet.value);
  ShowPathogenCrop();
  return Pair::kShown;
}

void PathogenCropTab::ShowSheetPathogen(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  store::Connection& main = this->main();
  const QString not_found =
      QStringLiteral("Could not find the Pathogen ID ") + selector.pathogen_id->text().trimmed();
  const std::optional<qint32> id = ShowId(selector.pathogen_id, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main, not_found);
    selector.pathogen_id->setFocus();
  };
  const store::FirstText pathogen = NameOf(main, kPathogenSide, *id);
  if (!pathogen.ok || !pathogen.found) return fail();
  ShowName(selector.pathogen, pathogen.value);

  const store::IdText crop_id = store::CheckIdText(selector.crop_id->text());
  if (!crop_id.IsNumber()) return;
  if (ShowPairSheet(*id, crop_id.value) == Pair::kFailed) fail();
}

void PathogenCropTab::ShowSheetCrop(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  store::Connection& main = this->main();
  const QString not_found =
      QStringLiteral("Could not find the Crop ID ") + selector.crop_id->text().trimmed();
  const std::optional<qint32> id = ShowId(selector.crop_id, not_found);
  if (!id) return;
  const auto fail = [&] {
    store::ReportShowFailure(prompter(), main, not_found);
    selector.crop_id->setFocus();
  };
  const store::FirstText crop = NameOf(main, kCropSide, *id);
  if (!crop.ok || !crop.found) return fail();
  ShowName(selector.crop, crop.value);

  const store::IdText pathogen_id = store::CheckIdText(selector.pathogen_id->text());
  if (!pathogen_id.IsNumber()) return;
  switch (ShowPairSheet(pathogen_id.value, *id)) {
    case Pair::kFailed:
      fail();
      break;
    case Pair::kNone:
      // No sheet for this pair yet: the first tab makes room for a new one and keeps the
      // free texts, so Add can store them for the pair.
      form().txtPathCropID->clear();
      form().txtPathCropTitle->clear();
      form().lstPathCropLinks->clear();
      form().txtPathCropAdded->clear();
      form().txtPathCropChanged->clear();
      break;
    case Pair::kShown:
      break;
  }
}

void PathogenCropTab::ChooseSheetPathogen(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  const QString name = selector.pathogen->currentText().trimmed();
  if (name.isEmpty()) return;
  const store::FirstText pathogen = IdOf(main(), kPathogenSide, name);
  if (!pathogen.ok) return store::ReportMainErrors(prompter(), main());
  if (!pathogen.found) return;
  selector.pathogen_id->setText(pathogen.value);
  WithClickGuardDown([this, tab_index] { ShowSheetPathogen(tab_index); });
}

void PathogenCropTab::ChooseSheetCrop(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  const QString name = selector.crop->currentText().trimmed();
  if (name.isEmpty()) return;
  const store::FirstText crop = IdOf(main(), kCropSide, name);
  if (!crop.ok) return store::ReportMainErrors(prompter(), main());
  if (!crop.found) return;
  selector.crop_id->setText(crop.value);
  WithClickGuardDown([this, tab_index] { ShowSheetCrop(tab_index); });
}

void PathogenCropTab::AddPathogenCrop() {
  store::Connection& main = this->main();
  const QString pathogen = form().cmbPathogen2->currentText().trimmed();
  if (pathogen.isEmpty()) {
    return Say(QStringLiteral("Please fill out the Pathogen Name field"), form().cmbPathogen2);
  }
  switch (store::CheckIdText(form().txtPathogen5ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen ID field"), form().txtPathogen5ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                 form().txtPathogen5ID);
    default:
      break;  // the ID of the name replaces it below
  }
  const QString crop = form().cmbCrop4->currentText().trimmed();
  if (crop.isEmpty())
    return Say(QStringLiteral("Please fill out the Crop Name field"), form().cmbCrop4);
  switch (store::CheckIdText(form().txtCrop4ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Crop ID field"), form().txtCrop4ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Crop ID field with digits only"),
                 form().txtCrop4ID);
    default:
      break;
  }
  QString title = form().txtPathCropTitle->text().trimmed();
  if (title.size() > kMaxTitleLength) {
    return Say(QStringLiteral("Title can't be longer than 50 letters"), form().txtPathCropTitle);
  }
  const QString importance = form().cmbPathCropImportance->currentText().trimmed();
  if (importance.size() > kMaxImportanceLength) {
    return Say(QStringLiteral("PathogenCrop Importance can't be longer than 20 letters"),
               form().cmbPathCropImportance);
  }

  // The names decide: IDs typed by hand give way to those of the names.
  const store::FirstText pathogen_row = IdOf(main, kPathogenSide, pathogen);
  if (!pathogen_row.ok) return store::ReportOperationFailure(prompter(), main, kAddFailed);
  if (!pathogen_row.found) {
    return Say(
        QStringLiteral("The Pathogen Name '") + pathogen + QStringLiteral("' does not exist"),
        form().cmbPathogen2);
  }
  form().txtPathogen5ID->setText(pathogen_row.value);
  const store::FirstText crop_row = IdOf(main, kCropSide, crop);
  if (!crop_row.ok) return store::ReportOperationFailure(prompter(), main, kAddFailed);
  if (!crop_row.found) {
    return Say(QStringLiteral("The Crop Name '") + crop + QStringLiteral("' does not exist"),
               form().cmbCrop4);
  }
  form().txtCrop4ID->setText(crop_row.value);
  const qint64 pathogen_id = pathogen_row.value.toLongLong();
  const qint64 crop_id = crop_row.value.toLongLong();

  const store::FirstText twin = SheetOfPair(main, pathogen_id, crop_id);
  if (!twin.ok) return store::ReportOperationFailure(prompter(), main, kAddFailed);
  if (twin.found) {
    return Say(QStringLiteral("The PathogenCrop record for Pathogen '") + pathogen +
               QStringLiteral("' and Crop '") + crop +
               QStringLiteral("' already exists, you can't add it again"));
  }

  if (title.isEmpty()) {
    const QString formed = pathogen + QStringLiteral(" for ") + crop;
    if (formed.size() <= kMaxTitleLength) title = formed;
  }

  QVariantList values;
  const store::Stamps stamps = Audit().Now();
  std::optional<qint32> new_id;
  {
    // The number is read and used in one go, so no other writer takes it in between.
    store::Transaction transaction(main);
    if (transaction.Begun()) new_id = store::NextRecordId(main, SheetTable());
    if (new_id) {
      values << *new_id << store::NewRecordGuid() << pathogen_id << crop_id
             << store::EmptyIfNull(title);
      const auto long_texts = LongTexts(form(), form2(), form3());
      values << store::EmptyIfNull(long_texts[0].second->toPlainText().trimmed())
             << store::EmptyIfNull(importance);
      for (std::size_t i = 1; i < long_texts.size(); ++i) {
        values << store::EmptyIfNull(long_texts[i].second->toPlainText().trimmed());
      }
      values << UserName() << stamps.date << stamps.time << store::EmptyIfNull({}) << 0 << 0;
    }
    if (!new_id || !store::InsertRecord(main, SheetTable(), values) || !transaction.Commit()) {
      return store::ReportOperationFailure(prompter(), main, kAddFailed);
    }
  }

  form().txtPathCropID->setText(QString::number(*new_id));
  ShowPathogenCrop();
  Say(QStringLiteral("The Pathogen Crop record for Pathogen '") + pathogen +
      QStringLiteral("' and Crop '") + crop + QStringLiteral("' succesfully added!"));
}

void PathogenCropTab::UpdateFromPart(int tab_index) {
  QLineEdit* box = SheetIdBoxOf(tab_index);
  const QString part_id = box->text().trimmed();
  switch (store::CheckIdText(part_id).state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen Crop ID field"), box);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen Crop ID field with digits only"),
                 box);
    default:
      break;
  }
  const QString first_id = form().txtPathCropID->text().trimmed();
  if (part_id != first_id) {
    const QString part =
        tab_index == shell::kPathogenCrop2Tab ? QStringLiteral("2") : QStringLiteral("3");
    return Say(QStringLiteral("Pathogen Crop ") + part + QStringLiteral(" ID  '") + part_id +
                   QStringLiteral("'  is not equal to Pathogen Crop 1 ID  '") + first_id + u'\'',
               box);
  }
  UpdatePathogenCrop();
}

void PathogenCropTab::UpdatePathogenCrop() {
  store::Connection& main = this->main();
  const QString pathogen = form().cmbPathogen2->currentText().trimmed();
  if (pathogen.isEmpty()) {
    return Say(QStringLiteral("Please fill out the Pathogen Name field"), form().cmbPathogen2);
  }
  const store::IdText pathogen_id = store::CheckIdText(form().txtPathogen5ID->text());
  switch (pathogen_id.state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Pathogen ID field"), form().txtPathogen5ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                 form().txtPathogen5ID);
    default:
      break;
  }
  const QString crop = form().cmbCrop4->currentText().trimmed();
  if (crop.isEmpty())
    return Say(QStringLiteral("Please fill out the Crop Name field"), form().cmbCrop4);
  const store::IdText crop_id = store::CheckIdText(form().txtCrop4ID->text());
  switch (crop_id.state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the Crop ID field"), form().txtCrop4ID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the Crop ID field with digits only"),
                 form().txtCrop4ID);
    default:
      break;
  }
  const QString title = form().txtPathCropTitle->text().trimmed();
  if (title.size() > kMaxTitleLength) {
    return Say(QStringLiteral("Title can't be longer than 50 letters"), form().txtPathCropTitle);
  }
  const QString importance = form().cmbPathCropImportance->currentText().trimmed();
  if (importance.size() > kMaxImportanceLength) {
    return Say(QStringLiteral("Pathogen Crop Importance can't be longer than 20 letters"),
               form().cmbPathCropImportance);
  }

  // The sheet's own ID is not checked with a message: a box that names no sheet ends on the
  // failure path, with what was wrong as its store error.
  const QString id_text = form().txtPathCropID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  const auto too_large = [](const QString& text) {
    return QStringLiteral("The ID %1 is too large for a record").arg(text);
  };
  if (!id.IsNumber()) {
    AddOwnError(main, id.state == store::IdText::State::kEmpty
                          ? QStringLiteral("There is no PathogenCrop ID to update")
                      : id.state == store::IdText::State::kNotDigits
                          ? QStringLiteral("The PathogenCrop ID '%1' is not a number").arg(id_text)
                          : too_large(id_text));
    return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
  }
  for (const store::IdText* parent : {&pathogen_id, &crop_id}) {
    if (!parent->IsNumber()) {
      const QLineEdit* box = parent == &pathogen_id ? form().txtPathogen5ID : form().txtCrop4ID;
      AddOwnError(main, too_large(box->text().trimmed()));
      return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
    }
  }

  // The columns in the order their change records are written.
  std::vector<std::pair<QString, QString>> screen = {
      {kTitle, title},
      {kPathogenId, QString::number(pathogen_id.value)},
      {kCropId, QString::number(crop_id.value)}};
  const auto long_texts = LongTexts(form(), form2(), form3());
  screen.emplace_back(long_texts[0].first, long_texts[0].second->toPlainText().trimmed());
  screen.emplace_back(kImportance, importance);
  for (std::size_t i = 1; i < long_texts.size(); ++i) {
    screen.emplace_back(long_texts[i].first, long_texts[i].second->toPlainText().trimmed());
  }

  QStringList changed;
  std::optional<store::Stamps> last_stamps;
  const bool ok = [&] {
    // All columns or none: a failure part way leaves the sheet and its trail as they were.
    store::Transaction transaction(main);
    if (!transaction.Begun()) return false;
    std::vector<store::ColumnChange> changes;
    {
      store::Query stored(main,
                          QStringLiteral("SELECT * FROM PathogenCrop WHERE PathogenCropID = ?"));
      stored.Bind(id.value);
      if (!stored.Exec()) return false;
      if (!stored.Next()) {
        if (main.Errors().empty()) {
          AddOwnError(main, QStringLiteral("The PathogenCrop record no longer exists"));
        }
        return false;
      }
      const QString guid = stored.Text(u"PathogenCropGUID");
      for (const auto& [column, value] : screen) {
        const QString old_value = store::EmptyIfNull(stored.Text(column));
        if (old_value != store::EmptyIfNull(value)) {
          changes.push_back({kSheetTable, column, old_value, store::EmptyIfNull(value), guid,
                             id.value, id.value});
        }
      }
    }
    // A sheet never comes to name a pathogen or crop that is not there.
    for (const store::ColumnChange& change : changes) {
      const bool is_pathogen = change.field == kPathogenId;
      if (!is_pathogen && change.field != kCropId) continue;
      const Side& side = is_pathogen ? kPathogenSide : kCropSide;
      const store::FirstText parent = NameOf(main, side, change.new_value.toLongLong());
      if (!parent.ok) return false;
      if (!parent.found) {
        AddOwnError(main,
                    QStringLiteral("There is no %1 with ID %2").arg(side.table, change.new_value));
        return false;
      }
    }
    store::AuditTrail audit = Audit();
    for (const store::ColumnChange& change : changes) {
      last_stamps = audit.UpdateColumn(change);
      if (!last_stamps) return false;
      changed << change.field;
    }
    return transaction.Commit();
  }();
  if (!ok) return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
  if (changed.isEmpty() || !last_stamps) return;

  if (changed.contains(kImportance)) fillers().FillImportanceList();
  const QString stamp = store::MakeStampText(UserName(), last_stamps->date, last_stamps->time);
  for (QLineEdit* box :
       {form().txtPathCropChanged, form2().txtPathCrop2Changed, form3().txtPathCrop3Changed}) {
    box->setText(stamp);
  }
  Say(QStringLiteral("PathogenCrop record for Pathogen '") + pathogen +
      QStringLiteral("' and Crop '") + crop + QStringLiteral("' succesfully updated"));
}

void PathogenCropTab::DeletePathogenCrop() {
  store::Connection& main = this->main();
  const QString id_text = form().txtPathCropID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  const QString missing = QStringLiteral("The PathogenCrop record with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Say(QStringLiteral("Please fill out the PathogenCrop ID field"), form().txtPathCropID);
    case store::IdText::State::kNotDigits:
      return Say(QStringLiteral("Please fill out the PathogenCrop ID field with digits only"),
                 form().txtPathCropID);
    case store::IdText::State::kOutOfRange:
      return Say(missing);  // digits, but no record can carry such an ID
    case store::IdText::State::kNumber:
      break;
  }

  QString guid;
  qint64 pathogen_id = 0;
  qint64 crop_id = 0;
  {
    store::Query stored(main, QStringLiteral("SELECT PathogenCropGUID, PathogenID, CropID "
                                             "FROM PathogenCrop WHERE PathogenCropID = ?"));
    stored.Bind(id.value);
    const bool found = stored.Exec() && stored.Next();
    if (!main.Errors().empty())
      return store::ReportOperationFailure(prompter(), main, kDeleteFailed);
    if (!found) return Say(missing);
    guid = stored.Text(u"PathogenCropGUID");
    pathogen_id = stored.Number(kPathogenId);
    crop_id = stored.Number(kCropId);
  }
  const store::FirstText pathogen = NameOf(main, kPathogenSide, pathogen_id);
  const store::FirstText crop = pathogen.ok ? NameOf(main, kCropSide, crop_id) : store::FirstText{};
  if (!crop.ok) return store::ReportOperationFailure(prompter(), main, kDeleteFailed);
  const QString sheet = QStringLiteral("PathogenCrop record for Pathogen '") + pathogen.value +
                        QStringLiteral("' and Crop '") + crop.value + u'\'';

  // A sheet that still has references attached is kept, so no attachment is left pointing
  // at a sheet that is gone; the references are removed from it first.
  QStringList attached;
  const bool ok = [&] {
    store::Transaction transaction(main);
    if (!transaction.Begun()) return false;
    store::Query links(main, QStringLiteral("SELECT DISTINCT LinkID FROM PathogenCropLink "
                                            "WHERE PathogenCropID = ? ORDER BY LinkID"));
    links.Bind(id.value);
    if (!links.Exec()) return false;
    while (links.Next()) attached << links.Text(u"LinkID");
    if (!main.Errors().empty()) return false;
    if (!attached.isEmpty()) return true;
    return Audit().DeleteRecord({kSheetTable, guid, guid},
                                QStringLiteral("DELETE FROM PathogenCrop WHERE PathogenCropID = ?"),
                                {id.value}) &&
           transaction.Commit();
  }();
  if (!ok) return store::ReportOperationFailure(prompter(), main, kDeleteFailed);
  if (attached.size() == 1) {
    return Say(sheet + QStringLiteral(" had a Link with ID ") + attached.first() +
               QStringLiteral(" that needs to be deleted first before the PathogenCrop record "
                              "can be deleted"));
  }
  if (!attached.isEmpty()) {
    return Say(sheet + QStringLiteral(" had Links with IDs ") +
               attached.join(QStringLiteral(", ")) +
               QStringLiteral(" that need to be deleted first before the PathogenCrop record "
                              "can be deleted"));
  }

  Forget(QString::number(id.value));
  Say(sheet + QStringLiteral(" successfully deleted!"));
  window().Clear(shell::kPathogenCropTab);
}

}  // namespace tolvane::editing
