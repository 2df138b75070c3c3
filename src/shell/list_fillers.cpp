#include "shell/list_fillers.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>
#include <QStringListModel>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/session.h"
#include "records/lookup_lists.h"
#include "records/references.h"
#include "store/connection.h"
#include "store/error_reports.h"

namespace tolvane::shell {
namespace {

// Keeps a box quiet while it is refilled: the tabs react to a choice in their lists, and a
// refill is not a choice. Repaints wait until the box is full.
class QuietBox {
 public:
  // A box whose window holds back repaints already is left to it: turning repaints off
  // here and "back" would keep them off after the window turns them on.
  explicit QuietBox(QComboBox* box) : box_(box), blocker_(box), paused_(box->updatesEnabled()) {
    if (paused_) box_->setUpdatesEnabled(false);
  }
  ~QuietBox() {
    if (paused_) box_->setUpdatesEnabled(true);
  }
  QuietBox(const QuietBox&) = delete;
  QuietBox& operator=(const QuietBox&) = delete;

 private:
  QComboBox* box_;
  QSignalBlocker blocker_;
  bool paused_;
};

// Shows `text` in a box that holds exactly `items`. The matching item, if any, becomes the
// current one, so that the index and the shown text agree; an editable box shows the text
// even when no item matches.
void ShowText(QComboBox* box, const QString& text, const QStringList& items) {
  box->setCurrentIndex(items.indexOf(text));
  if (box->isEditable()) box->setEditText(text);
}

// The same for a box whose items are not all known here.
void ShowText(QComboBox* box, const QString& text) {
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  if (box->isEditable()) box->setEditText(text);
}

// The boxes one list selector names; the first box's text is the one the group keeps.
struct Group {
  QStringView selector;
  std::vector<QComboBox*> boxes;
};

// The names of one kind into the one list that every box of that kind shows. The selector
// ("All" names them all) decides whether the list is read again and which groups take the
// text of their first box; every other box keeps its own text, since the list it shows
// changes too. `read` returns the names; it runs even when no group is named if
// `read_anyway` says so, and then leaves the list as it was. A failure is reported after
// the boxes are done, and the list keeps what was read before it.
template <typename Read>
void FillSharedNames(core::Session& session, QStringListModel& list,
                     std::initializer_list<Group> groups, const QString& selector, bool read_anyway,
                     Read read) {
  bool chosen = false;
  std::vector<std::pair<QComboBox*, QString>> texts;
  for (const Group& group : groups) {
    // A group whose tab is not installed has no boxes to fill.
    if (group.boxes.empty() || !group.boxes.front()) continue;
    const bool named = selector == u"All" || selector == group.selector;
    chosen = chosen || named;
    const QString group_text = group.boxes.front()->currentText();
    for (QComboBox* box : group.boxes) {
      if (box) texts.emplace_back(box, named ? group_text : box->currentText());
    }
  }
  if (!chosen && !read_anyway) return;
  const records::Names names = read();
  if (chosen) {
    std::vector<std::unique_ptr<QuietBox>> quiet;
    for (const auto& [box, text] : texts) quiet.push_back(std::make_unique<QuietBox>(box));
    list.setStringList(names.items);
    for (const auto& [box, text] : texts) ShowText(box, text, names.items);
  }
  if (!names.ok) store::ReportMainErrors(session.prompter(), session.main());
}

// A group chosen for a refill, with the text its first box showed before.
struct ChosenGroup {
  const Group* group;
  QString text;
};

// One list of names into every box of the groups the selector names ("All" names them
// all), each box holding its own copy: the short country lists. `read` returns the names; it runs
// even when no group is named if `read_anyway` says so. Every box keeps the text its group showed,
// also after a failure, which is reported after the boxes are done.
template <typename Read>
void FillNameGroups(core::Session& session, std::initializer_list<Group> groups,
                    const QString& selector, bool read_anyway, Read read) {
  std::vector<ChosenGroup> chosen;
  for (const Group& group : groups) {
    // A group whose tab is not installed has no boxes to fill.
    if (group.boxes.empty() || !group.boxes.front()) continue;
    if (selector == u"All" || selector == group.selector) {
      chosen.push_back({&group, group.boxes.front()->currentText()});
    }
  }
  if (chosen.empty() && !read_anyway) return;

  std::vector<std::unique_ptr<QuietBox>> quiet;
  for (const ChosenGroup& chosen_group : chosen) {
    for (QComboBox* box : chosen_group.group->boxes) {
      quiet.push_back(std::make_unique<QuietBox>(box));
      box->clear();
    }
  }

  const records::Names names = read();
  for (const ChosenGroup& chosen_group : chosen) {
    for (QComboBox* box : chosen_group.group->boxes) {
      box->addItems(names.items);
      ShowText(box, chosen_group.text, names.items);
    }
  }
  quiet.clear();
  if (!names.ok) store::ReportMainErrors(session.prompter(), session.main());
}

// One box filled afresh with what `read` returns, keeping its text. Returns false after
// reporting a failure.
template <typename Read>
bool RefillBox(core::Session& session, QComboBox* box, Read read) {
  const QuietBox quiet(box);
  const QString text = box->currentText();
  box->clear();
  const records::Names names = read();
  box->addItems(names.items);
  ShowText(box, text, names.items);
  if (!names.ok) store::ReportMainErrors(session.prompter(), session.main());
  return names.ok;
}

// One box filled with the values of one list in use. Returns false after reporting a failure.
bool FillValues(core::Session& session, QComboBox* box, records::ValueList list) {
  if (!box) return true;
  return RefillBox(session, box, [&] { return records::ReadValues(session.main(), list); });
}

// A report-window box: the names `read` returns, added to what the box holds unless `clear`
// says to start afresh; the box keeps its text.
void FillFixedBox(core::Session& session, QComboBox& box, bool clear,
                  records::Names (*read)(store::Connection&, const QString&),
                  const QString& exclusion) {
  const QuietBox quiet(&box);
  const QString text = box.currentText();
  if (clear) box.clear();
  const records::Names names = read(session.main(), exclusion);
  box.addItems(names.items);
  ShowText(&box, text);
  if (!names.ok) store::ReportMainErrors(session.prompter(), session.main());
}

}  // namespace

ListFillers::ListFillers(core::Session& session)
    : session_(session),
      crop_names_(std::make_unique<QStringListModel>()),
      pathogen_names_(std::make_unique<QStringListModel>()) {}

ListFillers::~ListFillers() = default;

void ListFillers::ShareNameLists() {
  const auto share = [](QStringListModel& list, std::initializer_list<QComboBox*> boxes) {
    for (QComboBox* box : boxes) {
      if (!box || box->model() == &list) continue;
      // The box's completer follows its model: completion runs over the one list too.
      box->setModel(&list);
    }
  };
  share(*crop_names_, {boxes_.crop, boxes_.crop_synonym_crop, boxes_.sheet_crops[0],
                       boxes_.sheet_crops[1], boxes_.sheet_crops[2], boxes_.import_crop});
  share(*pathogen_names_,
        {boxes_.pathogen, boxes_.pathogen_synonym_pathogen, boxes_.sheet_pathogens[0],
         boxes_.sheet_pathogens[1], boxes_.sheet_pathogens[2]});
}

QAbstractItemModel& ListFillers::crop_names() { return *crop_names_; }
QAbstractItemModel& ListFillers::pathogen_names() { return *pathogen_names_; }

void ListFillers::FillCropLists(const QString& selector, const QString& exclusion) {
  FillSharedNames(
      session_, *crop_names_,
      {{u"Crop", {boxes_.crop}},
       {u"CropSynonym", {boxes_.crop_synonym_crop}},
       {u"PathogenCrop", {boxes_.sheet_crops[0], boxes_.sheet_crops[1], boxes_.sheet_crops[2]}},
       {u"Import", {boxes_.import_crop}}},
      selector, /*read_anyway=*/true, [&] {
        // The cache is rebuilt whatever the selector: it holds every crop, excluded or not.
        records::CropNames crops = records::ReadCropNamesAndIds(session_.main(), exclusion);
        session_.SetCropNames(std::move(crops.crops));
        return records::Names{std::move(crops.items), crops.ok};
      });
}

void ListFillers::FillCountryLists(const QString& selector, const QString& exclusion) {
  FillNameGroups(session_, {{u"Country", {boxes_.country}}, {u"Import", {boxes_.import_country}}},
                 selector, /*read_anyway=*/false,
                 [&] { return records::ReadCountryNames(session_.main(), exclusion); });
}

void ListFillers::FillPathogenLists(const QString& selector, const QString& exclusion) {
  FillSharedNames(
      session_, *pathogen_names_,
      {{u"Pathogen", {boxes_.pathogen}},
       {u"PathogenSynonym", {boxes_.pathogen_synonym_pathogen}},
       {u"PathogenCrop",
        {boxes_.sheet_pathogens[0], boxes_.sheet_pathogens[1], boxes_.sheet_pathogens[2]}}},
      selector, /*read_anyway=*/false,
      [&] { return records::ReadPathogenNames(session_.main(), exclusion); });
}

void ListFillers::FillRegionList(const QString& selector, const QString& exclusion) {
  if (!boxes_.region) return;
  // The box is emptied and the regions read whatever the selector; only "All" and "Region"
  // fill it again.
  const bool fill = selector == u"All" || selector == u"Region";
  RefillBox(session_, boxes_.region, [&] {
    records::Names regions = records::ReadRegions(session_.main(), exclusion);
    if (!fill) regions.items.clear();
    return regions;
  });
}

void ListFillers::FillCropSynonymTypes() {
  if (!FillValues(session_, boxes_.crop_synonym_types, records::ValueList::kCropSynonymTypes)) {
    session_.prompter().Notify(store::Prompter::Kind::kError,
                               QStringLiteral("Error getting Crop Synonym Types"));
  }
}

void ListFillers::FillPathogenSynonymTypes() {
  if (!FillValues(session_, boxes_.pathogen_synonym_types,
                  records::ValueList::kPathogenSynonymTypes)) {
    session_.prompter().Notify(store::Prompter::Kind::kError,
                               QStringLiteral("Error getting Pathogen Synonym Types"));
  }
}

void ListFillers::FillPathogenTypes() {
  FillValues(session_, boxes_.pathogen_types, records::ValueList::kPathogenTypes);
}

void ListFillers::FillReferenceTypes() {
  FillValues(session_, boxes_.reference_types, records::ValueList::kReferenceTypes);
}

void ListFillers::FillImportanceList() {
  FillValues(session_, boxes_.importance, records::ValueList::kImportances);
}

void ListFillers::FillReferenceList() {
  if (!boxes_.references) return;
  RefillBox(session_, boxes_.references, [&] {
    records::ReferenceRows references = records::ReadReferenceRows(session_.main());
    records::Names entries{{}, references.ok};
    entries.items.reserve(static_cast<qsizetype>(references.rows.size()));
    for (const records::ReferenceRow& row : references.rows) {
      QString entry = records::ReferenceEntry(row.link, row.description);
      if (!entry.isEmpty()) entries.items.push_back(std::move(entry));
    }
    return entries;
  });
}

void ListFillers::FillAll() {
  FillCountryLists(QStringLiteral("All"));
  FillCropLists(QStringLiteral("All"));
  FillCropSynonymTypes();
  FillRegionList(QStringLiteral("Region"));
  FillPathogenTypes();
  FillPathogenLists(QStringLiteral("All"));
  FillPathogenSynonymTypes();
  FillReferenceTypes();
  FillReferenceList();
  FillImportanceList();
}

void FillFixedCropList(core::Session& session, QComboBox& box, const QString& exclusion) {
  FillFixedBox(session, box, /*clear=*/true, records::ReadCropNames, exclusion);
}

void FillFixedCountryList(core::Session& session, QComboBox& box, const QString& exclusion) {
  // The report window fills this box once per session, so it is not emptied first.
  FillFixedBox(session, box, /*clear=*/false, records::ReadCountryNames, exclusion);
}

void FillFixedPathogenList(core::Session& session, QComboBox& box, const QString& exclusion) {
  FillFixedBox(session, box, /*clear=*/false, records::ReadPathogenNames, exclusion);
}

void FillFixedRegionList(core::Session& session, QComboBox& box, const QString& exclusion) {
  FillFixedBox(session, box, /*clear=*/true, records::ReadRegions, exclusion);
}

}  // namespace tolvane::shell
