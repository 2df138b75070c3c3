/*
 * Edits pathogen-crop sheets whose fields are spread over three tab pages. Each page carries its
 * own copy of the sheet ID, title, pathogen and crop boxes and stamps, and the nine free texts are
 * divided among the pages. ShowPathogenCrop reads a sheet and everything it needs from the store
 * first, then writes every copy, so after a successful show the pages agree. Choosing or finding a
 * pathogen or crop on any page copies the pair to the other pages through SyncPair and, once both
 * IDs are numbers, shows the pair's sheet through ShowPairSheet. Add, update and delete check the
 * first page's boxes and hand the values to records::PathogenCrops. Update from page two or three
 * first requires that page's ID to match the first page's ID.
 */
#include "editing/pathogen_crop_tab.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <utility>

#include "records/attached_references.h"
#include "records/named_parents.h"
#include "records/pathogen_crops.h"
#include "shell/list_fillers.h"
#include "store/audit_trail.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "store/helpers.h"
#include "store/prompter.h"
#include "ui_tabPathogenCrop.h"
#include "ui_tabPathogenCrop2.h"
#include "ui_tabPathogenCrop3.h"

namespace tolvane::editing {
namespace {

// Messages handed to the failure path of add, update and delete.
const QString kAddFailed = QStringLiteral("Could not add this PathogenCrop record");
const QString kUpdateFailed = QStringLiteral("Could not update this PathogenCrop record");
const QString kDeleteFailed = QStringLiteral("Could not delete this PathogenCrop record");

// Shows `text` in a name box, with the matching list item current when there is one.
void ShowName(QComboBox* box, const QString& text) {
  // findText gives -1 when no item matches exactly, which leaves no item current. setEditText then
  // puts the text in the box anyway, so a name that is not in the list, or an empty one, still
  // shows as given.
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

// The boxes of the nine free texts of a sheet, in the order of records::SheetTextColumns.
std::array<QPlainTextEdit*, records::kSheetTextCount> TextBoxes(Ui::tabPathogenCrop& one,
                                                                Ui::tabPathogenCrop2& two,
                                                                Ui::tabPathogenCrop3& three) {
  // Each box's position is its index into SheetValues::texts, so ScreenValues and ShowPathogenCrop
  // rely on this order matching records::SheetTextColumns. Swapping two entries would store each
  // text under the other's column. The first three boxes are on page one, the next three on page
  // two and the last three on page three.
  return {one.txtPathCropDescription,
          one.txtPathSignificance,
          one.txtSymptoms,
          two.txtBiology,
          two.txtDetection,
          two.txtPathTreatment,
          three.txtParticleMorphology,
          three.txtCause,
          three.txtGeographical};
}

// Sets the failure that a statement did not report itself, for the failure path to show.
void AddOwnError(store::Connection& main, const QString& description) {
  // Earlier errors are cleared first, so the failure path reports only this description and not
  // something left over from an earlier statement.
  main.ClearErrors();
  main.AddError(store::StoreError::Own(description));
}

}  // namespace

PathogenCropTab::PathogenCropTab(shell::FrmMain& window)
    : EditingTab(window, shell::kPathogenCropTab),
      form_(MakeForm<Ui::tabPathogenCrop>()),
      form2_(MakeForm<Ui::tabPathogenCrop2>(shell::kPathogenCrop2Tab)),
      form3_(MakeForm<Ui::tabPathogenCrop3>(shell::kPathogenCrop3Tab)) {
  // Each page has its own Add, Update, Delete, Clear, Prev and Next buttons, handed to the window
  // under that page's tab index.
  window.ConnectFrame(shell::kPathogenCropTab,
                      {form().cmdAdd7, form().cmdUpdate7, form().cmdDelete7, form().cmdClear7,
                       form().cmdPrev7, form().cmdNext7});
  window.ConnectFrame(shell::kPathogenCrop2Tab,
                      {form2().cmdAdd4, form2().cmdUpdate4, form2().cmdDelete4, form2().cmdClear4,
                       form2().cmdPrev4, form2().cmdNext4});
  window.ConnectFrame(shell::kPathogenCrop3Tab,
                      {form3().cmdAdd5, form3().cmdUpdate5, form3().cmdDelete5, form3().cmdClear5,
                       form3().cmdPrev5, form3().cmdNext5});
  // The crop, pathogen and importance boxes of the pages are registered with the list fillers so
  // they can reach them.
  fillers().boxes().sheet_crops = {form().cmbCrop4, form2().cmbCrop5, form3().cmbCrop6};
  fillers().boxes().sheet_pathogens = {form().cmbPathogen2, form2().cmbPathogen3,
                                       form3().cmbPathogen4};
  fillers().boxes().importance = form().cmbPathCropImportance;
  SetMarkedTabs({shell::kPathogenCropTab, shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab});
  const int pages[] = {shell::kPathogenCropTab, shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab};
  // One pair label goes at the top of each page, ahead of its existing widgets, and pages[i] must
  // stay in step with pair_labels_. The first label is named lblSheetPair, the others
  // lblSheetPair2 and lblSheetPair3. A page whose layout is not a box layout still owns its label,
  // but the label is not placed in the layout.
  for (std::size_t i = 0; i < pair_labels_.size(); ++i) {
    QWidget* pane = FormPaneOf(pages[i]);
    auto* label = new QLabel(pane);
    label->setObjectName(i == 0 ? QStringLiteral("lblSheetPair")
                                : QStringLiteral("lblSheetPair%1").arg(i + 1));
    if (auto* layout = qobject_cast<QBoxLayout*>(pane->layout())) layout->insertWidget(0, label);
    pair_labels_[i] = label;
  }
  SearchOnEnter({{form().txtPathCropID, form().cmdSearchPathCropID},
                 {form2().txtPathCrop2ID, form2().cmdSearchPathCrop2},
                 {form3().txtPathCrop3ID, form3().cmdSearchPathCrop3},
                 {form().txtPathogen5ID, form().cmdSearchPath5ID},
                 {form().txtCrop4ID, form().cmdSearchCrop4ID},
                 {form2().txtPathogen6ID, form2().cmdSearchPath6ID},
                 {form2().txtCrop6ID, form2().cmdSearchCrop6ID},
                 {form3().txtPathogen7ID, form3().cmdSearchPath7ID},
                 {form3().txtCrop7ID, form3().cmdSearchCrop7ID}});
  TrackBoxes({form().txtPathCropTitle, form().cmbPathCropImportance});
  for (QPlainTextEdit* box : TextBoxes(form(), form2(), form3())) TrackBoxes({box});
  connect(form().cmdSearchPathCropID, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowPathogenCrop(); }));
  connect(form2().cmdSearchPathCrop2, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowPathogenCropFromPart(shell::kPathogenCrop2Tab); }));
  connect(form3().cmdSearchPathCrop3, &QPushButton::clicked, this,
          Guarded(nullptr, [this] { ShowPathogenCropFromPart(shell::kPathogenCrop3Tab); }));
  // This table lets one loop wire the same four signals on each page. Each lambda captures its
  // page index by value, so a search or choice acts on the page where it happened.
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
            Guarded(nullptr, [this, index] { ShowSheetPathogen(index); }));
    connect(tab.crop_search, &QPushButton::clicked, this,
            Guarded(nullptr, [this, index] { ShowSheetCrop(index); }));
    connect(selector.pathogen, &QComboBox::activated, this,
            Guarded(nullptr, [this, index] { ChooseSheetPathogen(index); }));
    connect(selector.crop, &QComboBox::activated, this,
            Guarded(nullptr, [this, index] { ChooseSheetCrop(index); }));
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
  // This runs after the boxes are emptied, so it reads an empty pathogen and crop and sets every
  // label to empty text.
  ShowPairLabels();
}

QLineEdit* PathogenCropTab::KeyBox() { return form().txtPathCropID; }

// The pathogen and crop names and IDs of the page just used are copied as plain text to the other
// two pages, whether or not they name existing records, so all three selectors hold one pair.
void PathogenCropTab::SyncPair(int tab_index) {
  const Selector chosen = SelectorOf(tab_index);
  for (int other : {shell::kPathogenCropTab, shell::kPathogenCrop2Tab, shell::kPathogenCrop3Tab}) {
    if (other == tab_index) continue;
    const Selector selector = SelectorOf(other);
    ShowName(selector.pathogen, chosen.pathogen->currentText());
    selector.pathogen_id->setText(chosen.pathogen_id->text());
    ShowName(selector.crop, chosen.crop->currentText());
    selector.crop_id->setText(chosen.crop_id->text());
  }
}

// Only the first page is read, which is why the callers here fill or sync that page before
// calling. Example: pathogen "Blight", crop "" and ID "12" give "Sheet 12: Pathogen 'Blight' on
// Crop ''". With an empty ID the prefix is "New sheet, not saved yet: ", and with both names empty
// every label is cleared.
void PathogenCropTab::ShowPairLabels() {
  const QString pathogen = form().cmbPathogen2->currentText().trimmed();
  const QString crop = form().cmbCrop4->currentText().trimmed();
  const QString id = form().txtPathCropID->text().trimmed();
  QString text;
  if (!pathogen.isEmpty() || !crop.isEmpty()) {
    text = QStringLiteral("Pathogen '%1' on Crop '%2'").arg(pathogen, crop);
    text = id.isEmpty() ? QStringLiteral("New sheet, not saved yet: ") + text
                        : QStringLiteral("Sheet %1: ").arg(id) + text;
  }
  for (QLabel* label : pair_labels_) label->setText(text);
}

// Any index other than the second or third page, including an unknown one, gives the first page's
// boxes.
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

// The same rule as SelectorOf applies: anything but page two or three means the first page's ID
// box.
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

// Only the nine texts are filled here, trimmed and in TextBoxes order. Callers add the title and
// importance, and update also adds the parent IDs.
records::SheetValues PathogenCropTab::ScreenValues() {
  records::SheetValues values;
  const auto text_boxes = TextBoxes(form(), form2(), form3());
  for (std::size_t i = 0; i < text_boxes.size(); ++i) {
    values.texts[i] = text_boxes[i]->toPlainText().trimmed();
  }
  return values;
}

// The second and third pages go through the ID match check first; every other index updates
// straight from the first page.
void PathogenCropTab::UpdateFrom(int tab_index) {
  if (tab_index == shell::kPathogenCrop2Tab || tab_index == shell::kPathogenCrop3Tab) {
    UpdateFromPart(tab_index);
  } else {
    UpdatePathogenCrop();
  }
}

// Only the first page's ID box is read. When ShowId gives no ID, the method returns with the
// screen unchanged.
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
  const records::Lookup<records::PathogenCrop> sheet = records::PathogenCrops(main).Find(*id);
  // A missing sheet and a store that could not be read both end in the same not-found report. For
  // the pathogen and crop names, only a read failure stops the show; a missing parent is allowed
  // and is shown below with no name.
  if (!sheet.found()) return fail();
  const records::SheetValues& values = sheet->values;
  const records::Lookup<QString> pathogen =
      records::NameOfParent(main, records::NamedParent::kPathogen, values.pathogen_id);
  if (pathogen.failed()) return fail();
  const records::Lookup<QString> crop =
      records::NameOfParent(main, records::NamedParent::kCrop, values.crop_id);
  if (crop.failed()) return fail();
  const std::optional<QStringList> references =
      records::AttachedReferenceEntries(main, records::ReferenceOwner::kPathogenCrop, *id);
  if (!references) return fail();

  // The sheet ID, title, parent IDs and stamps are written to all three pages. The importance and
  // the link list go to the first page only, where their boxes are.
  const QString key = QString::number(*id);
  for (QLineEdit* box : {form().txtPathCropID, form2().txtPathCrop2ID, form3().txtPathCrop3ID}) {
    box->setText(key);
  }
  for (QLineEdit* box :
       {form().txtPathCropTitle, form2().txtPathCropTitle2, form3().txtPathCropTitle3}) {
    box->setText(values.title);
  }
  for (QLineEdit* box : {form().txtPathogen5ID, form2().txtPathogen6ID, form3().txtPathogen7ID}) {
    box->setText(QString::number(values.pathogen_id));
  }
  for (QLineEdit* box : {form().txtCrop4ID, form2().txtCrop6ID, form3().txtCrop7ID}) {
    box->setText(QString::number(values.crop_id));
  }
  // A sheet whose pathogen or crop is gone shows no name, rather than the one shown before.
  const QString pathogen_name = pathogen.found() ? *pathogen : QString();
  const QString crop_name = crop.found() ? *crop : QString();
  for (QComboBox* box : {form().cmbPathogen2, form2().cmbPathogen3, form3().cmbPathogen4}) {
    ShowName(box, pathogen_name);
  }
  for (QComboBox* box : {form().cmbCrop4, form2().cmbCrop5, form3().cmbCrop6}) {
    ShowName(box, crop_name);
  }
  ShowName(form().cmbPathCropImportance, values.importance);
  const auto text_boxes = TextBoxes(form(), form2(), form3());
  for (std::size_t i = 0; i < text_boxes.size(); ++i) {
    text_boxes[i]->setPlainText(values.texts[i]);
  }
  const QString added =
      store::MakeStampText(sheet->added_user, sheet->added_date, sheet->added_time);
  for (QLineEdit* box :
       {form().txtPathCropAdded, form2().txtPathCrop2Added, form3().txtPathCrop3Added}) {
    box->setText(added);
  }
  const QString changed =
      store::MakeStampText(sheet->changed_user, sheet->changed_date, sheet->changed_time);
  for (QLineEdit* box :
       {form().txtPathCropChanged, form2().txtPathCrop2Changed, form3().txtPathCrop3Changed}) {
    box->setText(changed);
  }
  // The old entries are removed first, so the list holds exactly the references read above.
  form().lstPathCropLinks->clear();
  form().lstPathCropLinks->addItems(*references);
  ShowPairLabels();
  Remember(key);
}

// The sheet is looked up here only to give the not-found message and focus this page's own box.
// The ID is then copied to the first page, and ShowPathogenCrop reads the sheet again and fills
// all pages.
void PathogenCropTab::ShowPathogenCropFromPart(int tab_index) {
  QLineEdit* box = SheetIdBoxOf(tab_index);
  store::Connection& main = this->main();
  const QString not_found =
      QStringLiteral("Could not find the Pathogen Crop ID ") + box->text().trimmed();
  const std::optional<qint32> id = ShowId(box, not_found);
  if (!id) return;
  const records::Lookup<records::PathogenCrop> sheet = records::PathogenCrops(main).Find(*id);
  if (!sheet.found()) {
    store::ReportShowFailure(prompter(), main, not_found);
    box->setFocus();
    return;
  }
  form().txtPathCropID->setText(QString::number(sheet->id));
  ShowPathogenCrop();
}

// kFailed means the store could not be read, and kNone means the pair has no sheet yet. On kShown,
// the first page's ID box holds the found ID and every page shows that sheet.
PathogenCropTab::Pair PathogenCropTab::ShowPairSheet(qint32 pathogen_id, qint32 crop_id) {
  const records::Lookup<qint32> sheet =
      records::PathogenCrops(main()).IdOfPair(pathogen_id, crop_id);
  if (sheet.failed()) return Pair::kFailed;
  if (!sheet.found()) return Pair::kNone;
  form().txtPathCropID->setText(QString::number(*sheet));
  ShowPathogenCrop();
  return Pair::kShown;
}

// The pathogen ID box of the given page must name an existing pathogen. Its name then goes to this
// page and, through SyncPair, to the other pages. A failed read and a missing pathogen take the
// same fail path, with the focus back on the ID box.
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
  const records::Lookup<QString> pathogen =
      records::NameOfParent(main, records::NamedParent::kPathogen, *id);
  if (!pathogen.found()) return fail();
  ShowName(selector.pathogen, *pathogen);
  SyncPair(tab_index);
  ShowPairLabels();

  // Without a usable crop ID, only the pathogen is shown. With one, only a store failure is
  // reported; when the pair has no sheet, the screen keeps what it shows, unlike in ShowSheetCrop
  // below.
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
  const records::Lookup<QString> crop =
      records::NameOfParent(main, records::NamedParent::kCrop, *id);
  if (!crop.found()) return fail();
  ShowName(selector.crop, *crop);
  SyncPair(tab_index);
  ShowPairLabels();

  const store::IdText pathogen_id = store::CheckIdText(selector.pathogen_id->text());
  if (!pathogen_id.IsNumber()) return;
  // Example: with pathogen ID 5 in the box and crop 8 found here, a sheet stored for 5 and 8 is
  // shown in full through ShowPairSheet.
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
      // The texts kept are a new sheet's now, unsaved until Add stores them.
      ShowPairLabels();
      MarkNewRecord();
      break;
    case Pair::kShown:
      break;
  }
}

// Runs when a pathogen is chosen from a page's list. An empty name, or a name the store does not
// have, ends quietly; only a read failure is reported. The found ID goes into this page's ID box
// before ShowSheetPathogen runs, because that method reads the box.
void PathogenCropTab::ChooseSheetPathogen(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  const QString name = selector.pathogen->currentText().trimmed();
  if (name.isEmpty()) return;
  const records::Lookup<qint32> pathogen =
      records::IdOfParent(main(), records::NamedParent::kPathogen, name);
  if (pathogen.failed()) return store::ReportMainErrors(prompter(), main());
  if (!pathogen.found()) return;
  selector.pathogen_id->setText(QString::number(*pathogen));
  WithClickGuardDown([this, tab_index] { ShowSheetPathogen(tab_index); });
}

// Follows the same steps as ChooseSheetPathogen, using the crop box and ShowSheetCrop.
void PathogenCropTab::ChooseSheetCrop(int tab_index) {
  const Selector selector = SelectorOf(tab_index);
  const QString name = selector.crop->currentText().trimmed();
  if (name.isEmpty()) return;
  const records::Lookup<qint32> crop =
      records::IdOfParent(main(), records::NamedParent::kCrop, name);
  if (crop.failed()) return store::ReportMainErrors(prompter(), main());
  if (!crop.found()) return;
  selector.crop_id->setText(QString::number(*crop));
  WithClickGuardDown([this, tab_index] { ShowSheetCrop(tab_index); });
}

// Checks the first page's boxes in screen order and stops at the first problem, with the focus on
// its box.
void PathogenCropTab::AddPathogenCrop() {
  store::Connection& main = this->main();
  const QString pathogen = form().cmbPathogen2->currentText().trimmed();
  if (pathogen.isEmpty()) {
    return Warn(QStringLiteral("Please fill out the Pathogen Name field"), form().cmbPathogen2);
  }
  // The ID box must be filled with digits, but a value too large for an ID passes through the
  // default branch. The store finds the pathogen by name, and the ID it reports is written back
  // below.
  switch (store::CheckIdText(form().txtPathogen5ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field"), form().txtPathogen5ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                  form().txtPathogen5ID);
    default:
      break;  // the ID of the name replaces it below
  }
  const QString crop = form().cmbCrop4->currentText().trimmed();
  if (crop.isEmpty())
    return Warn(QStringLiteral("Please fill out the Crop Name field"), form().cmbCrop4);
  switch (store::CheckIdText(form().txtCrop4ID->text()).state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Crop ID field"), form().txtCrop4ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Crop ID field with digits only"),
                  form().txtCrop4ID);
    default:
      break;
  }
  const QString title = form().txtPathCropTitle->text().trimmed();
  // Lengths are counted after trimming, against the limits that records sets for these columns.
  if (title.size() > records::kSheetTitleLimit) {
    return Warn(QStringLiteral("Title can't be longer than 50 letters"), form().txtPathCropTitle);
  }
  const QString importance = form().cmbPathCropImportance->currentText().trimmed();
  if (importance.size() > records::kSheetImportanceLimit) {
    return Warn(QStringLiteral("PathogenCrop Importance can't be longer than 20 letters"),
                form().cmbPathCropImportance);
  }

  // The names decide: IDs typed by hand give way to those of the names.
  records::SheetValues values = ScreenValues();
  values.title = title;
  values.importance = importance;
  store::AuditTrail audit = Audit();
  const records::PathogenCropAddition outcome =
      records::PathogenCrops(main).Add(audit, pathogen, crop, std::move(values));
  // The IDs the store reports are written before the result is looked at, so a refused add still
  // shows whichever IDs the outcome carries.
  if (outcome.pathogen_id) form().txtPathogen5ID->setText(QString::number(*outcome.pathogen_id));
  if (outcome.crop_id) form().txtCrop4ID->setText(QString::number(*outcome.crop_id));
  switch (outcome.result) {
    case records::PathogenCropAddition::Result::kNoPathogen:
      return Warn(
          QStringLiteral("The Pathogen Name '") + pathogen + QStringLiteral("' does not exist"),
          form().cmbPathogen2);
    case records::PathogenCropAddition::Result::kNoCrop:
      return Warn(QStringLiteral("The Crop Name '") + crop + QStringLiteral("' does not exist"),
                  form().cmbCrop4);
    // A twin is a sheet that already exists for the same pathogen and crop.
    case records::PathogenCropAddition::Result::kTwin:
      return Warn(QStringLiteral("The PathogenCrop record for Pathogen '") + pathogen +
                  QStringLiteral("' and Crop '") + crop +
                  QStringLiteral("' already exists, you can't add it again"));
    case records::PathogenCropAddition::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main, kAddFailed);
    case records::PathogenCropAddition::Result::kAdded:
      break;
  }

  // The new ID goes to the first page and the sheet is read back, so the stamps, links and the
  // copies on the other pages come from the store rather than from the screen.
  form().txtPathCropID->setText(QString::number(outcome.id));
  ShowPathogenCrop();
  Say(QStringLiteral("The Pathogen Crop record for Pathogen '") + pathogen +
      QStringLiteral("' and Crop '") + crop + QStringLiteral("' succesfully added!"));
}

// Only the second and third pages come here. Their ID must be filled with digits; an ID too large
// for a record passes this check and is compared as text below.
void PathogenCropTab::UpdateFromPart(int tab_index) {
  QLineEdit* box = SheetIdBoxOf(tab_index);
  const QString part_id = box->text().trimmed();
  switch (store::CheckIdText(part_id).state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen Crop ID field"), box);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen Crop ID field with digits only"),
                  box);
    default:
      break;
  }
  const QString first_id = form().txtPathCropID->text().trimmed();
  // The comparison is between trimmed texts, not numbers, so "07" on page two against "7" on page
  // one is refused with "Pathogen Crop 2 ID  '07'  is not equal to Pathogen Crop 1 ID  '7'".
  if (part_id != first_id) {
    const QString part =
        tab_index == shell::kPathogenCrop2Tab ? QStringLiteral("2") : QStringLiteral("3");
    return Warn(QStringLiteral("Pathogen Crop ") + part + QStringLiteral(" ID  '") + part_id +
                    QStringLiteral("'  is not equal to Pathogen Crop 1 ID  '") + first_id + u'\'',
                box);
  }
  UpdatePathogenCrop();
}

// Unlike add, update stores the IDs typed in the pathogen and crop ID boxes, not IDs looked up by
// name; the names appear only in messages. The checks on the first page's boxes come in the same
// order as in add.
void PathogenCropTab::UpdatePathogenCrop() {
  store::Connection& main = this->main();
  const QString pathogen = form().cmbPathogen2->currentText().trimmed();
  if (pathogen.isEmpty()) {
    return Warn(QStringLiteral("Please fill out the Pathogen Name field"), form().cmbPathogen2);
  }
  const store::IdText pathogen_id = store::CheckIdText(form().txtPathogen5ID->text());
  switch (pathogen_id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field"), form().txtPathogen5ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Pathogen ID field with digits only"),
                  form().txtPathogen5ID);
    default:
      break;
  }
  const QString crop = form().cmbCrop4->currentText().trimmed();
  if (crop.isEmpty())
    return Warn(QStringLiteral("Please fill out the Crop Name field"), form().cmbCrop4);
  const store::IdText crop_id = store::CheckIdText(form().txtCrop4ID->text());
  switch (crop_id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the Crop ID field"), form().txtCrop4ID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the Crop ID field with digits only"),
                  form().txtCrop4ID);
    default:
      break;
  }
  const QString title = form().txtPathCropTitle->text().trimmed();
  if (title.size() > records::kSheetTitleLimit) {
    return Warn(QStringLiteral("Title can't be longer than 50 letters"), form().txtPathCropTitle);
  }
  const QString importance = form().cmbPathCropImportance->currentText().trimmed();
  if (importance.size() > records::kSheetImportanceLimit) {
    return Warn(QStringLiteral("Pathogen Crop Importance can't be longer than 20 letters"),
                form().cmbPathCropImportance);
  }

  // The sheet's own ID is not checked with a message: a box that names no sheet ends on the
  // failure path, with what was wrong as its store error.
  const QString id_text = form().txtPathCropID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  const auto too_large = [](const QString& text) {
    return QStringLiteral("The ID %1 is too large for a record").arg(text);
  };
  // An ID that is not a number becomes an own store error and goes down the failure path. Example:
  // "12a" gives "The PathogenCrop ID '12a' is not a number", and digits too large for a record
  // give the too-large text.
  if (!id.IsNumber()) {
    AddOwnError(main, id.state == store::IdText::State::kEmpty
                          ? QStringLiteral("There is no PathogenCrop ID to update")
                      : id.state == store::IdText::State::kNotDigits
                          ? QStringLiteral("The PathogenCrop ID '%1' is not a number").arg(id_text)
                          : too_large(id_text));
    return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
  }
  // The parent ID boxes have already passed the empty and digits checks above, so only an
  // out-of-range value is left here. Its error names the box's trimmed text.
  for (const store::IdText* parent : {&pathogen_id, &crop_id}) {
    if (!parent->IsNumber()) {
      const QLineEdit* box = parent == &pathogen_id ? form().txtPathogen5ID : form().txtCrop4ID;
      AddOwnError(main, too_large(box->text().trimmed()));
      return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
    }
  }

  // The texts come from all three pages; everything else comes from the first page's boxes checked
  // above.
  records::SheetValues values = ScreenValues();
  values.pathogen_id = pathogen_id.value;
  values.crop_id = crop_id.value;
  values.title = title;
  values.importance = importance;
  store::AuditTrail audit = Audit();
  const records::PathogenCropUpdate outcome =
      records::PathogenCrops(main).Update(audit, id.value, values);
  // The twin check comes before the ok check. Another sheet with the same pathogen and crop is
  // reported with Say, naming its ID, and the method stops there.
  if (outcome.twin) {
    return Say(QStringLiteral("The PathogenCrop record for Pathogen '") + pathogen +
               QStringLiteral("' and Crop '") + crop + QStringLiteral("' already exists with ID ") +
               QString::number(*outcome.twin) +
               QStringLiteral(", you can't give this record the same Pathogen and Crop"));
  }
  if (!outcome.ok) return store::ReportOperationFailure(prompter(), main, kUpdateFailed);
  // MarkShown runs on every successful update. The stamp and the message follow only when a column
  // changed and the store returned a date and time.
  MarkShown();
  if (outcome.changed.isEmpty() || !outcome.stamps) return;

  // The importance list is filled again when that column changed.
  if (outcome.changed.contains(QStringLiteral("Importance"))) fillers().FillImportanceList();
  // The changed stamp is built from the current user name and the store's date and time, and is
  // written to all three pages.
  const QString stamp =
      store::MakeStampText(UserName(), outcome.stamps->date, outcome.stamps->time);
  for (QLineEdit* box :
       {form().txtPathCropChanged, form2().txtPathCrop2Changed, form3().txtPathCrop3Changed}) {
    box->setText(stamp);
  }
  Say(QStringLiteral("PathogenCrop record for Pathogen '") + pathogen +
      QStringLiteral("' and Crop '") + crop + QStringLiteral("' succesfully updated"));
}

// Deletes by the first page's ID only; the pathogen and crop boxes are not read.
void PathogenCropTab::DeletePathogenCrop() {
  store::Connection& main = this->main();
  const QString id_text = form().txtPathCropID->text().trimmed();
  const store::IdText id = store::CheckIdText(id_text);
  const QString missing = QStringLiteral("The PathogenCrop record with ID ") + id_text +
                          QStringLiteral(" doesn't exist, you can't delete it");
  switch (id.state) {
    case store::IdText::State::kEmpty:
      return Warn(QStringLiteral("Please fill out the PathogenCrop ID field"),
                  form().txtPathCropID);
    case store::IdText::State::kNotDigits:
      return Warn(QStringLiteral("Please fill out the PathogenCrop ID field with digits only"),
                  form().txtPathCropID);
    case store::IdText::State::kOutOfRange:
      return Warn(missing);  // digits, but no record can carry such an ID
    case store::IdText::State::kNumber:
      break;
  }

  store::AuditTrail audit = Audit();
  const records::PathogenCropDeletion outcome =
      records::PathogenCrops(main).Delete(audit, id.value);
  // The names in these messages come from the outcome, not from the screen.
  const QString sheet = QStringLiteral("PathogenCrop record for Pathogen '") + outcome.pathogen +
                        QStringLiteral("' and Crop '") + outcome.crop + u'\'';
  switch (outcome.result) {
    case records::PathogenCropDeletion::Result::kNotFound:
      return Warn(missing);
    case records::PathogenCropDeletion::Result::kFailed:
      return store::ReportOperationFailure(prompter(), main, kDeleteFailed);
    case records::PathogenCropDeletion::Result::kReferencesAttached:
      // A sheet that still has references attached is kept; they are removed from it first.
      if (outcome.attached.size() == 1) {
        // Example: attached IDs "4" and "9" give "... had Links with IDs 4, 9 that need to be
        // deleted first ..."; a single ID gives the singular wording.
        return Warn(sheet + QStringLiteral(" had a Link with ID ") + outcome.attached.first() +
                    QStringLiteral(" that needs to be deleted first before the PathogenCrop "
                                   "record can be deleted"));
      }
      return Warn(sheet + QStringLiteral(" had Links with IDs ") +
                  outcome.attached.join(QStringLiteral(", ")) +
                  QStringLiteral(" that need to be deleted first before the PathogenCrop record "
                                 "can be deleted"));
    case records::PathogenCropDeletion::Result::kDeleted:
      break;
  }

  // The message is built before the window clears the tab, and its names come from the outcome
  // rather than from the boxes being emptied.
  Forget(QString::number(id.value));
  Say(sheet + QStringLiteral(" successfully deleted!"));
  window().Clear(shell::kPathogenCropTab);
}

}  // namespace tolvane::editing
