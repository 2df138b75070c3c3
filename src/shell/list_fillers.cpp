#include "shell/list_fillers.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "core/session.h"
#include "store/connection.h"
#include "store/error_reports.h"

namespace tolvane::shell {
namespace {

// A reference without a link stands in a list by this much of its description.
constexpr qsizetype kEntryDescriptionLength = 255;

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

QString TextOf(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// Like TextOf, but a stored empty text stays apart from a missing one: it is never null.
QString PresentTextOf(const QVariant& value) {
  if (value.isNull()) return {};
  QString text = value.toString();
  if (text.isNull()) text = QString::fromLatin1("");
  return text;
}

// The boxes one list selector names; the first box's text is the one the group keeps.
struct Group {
  QStringView selector;
  std::vector<QComboBox*> boxes;
};

// A group chosen for a refill, with the text its first box showed before.
struct ChosenGroup {
  const Group* group;
  QString text;
};

// A name column read once into every box of the groups the selector names ("All" names
// them all). Names whose trimmed form equals the exclusion are left out; `each_row` sees
// every row whatever the exclusion, and `read_anyway` reads the rows for it even when no
// group is named. Every box keeps the text its group showed, also after a failure, which is
// reported after the boxes are done.
template <typename EachRow>
void FillNameGroups(core::Session& session, const QString& sql, QStringView name_column,
                    std::initializer_list<Group> groups, const QString& selector,
                    const QString& exclusion, bool read_anyway, EachRow each_row) {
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

  store::Connection& main = session.main();
  QStringList items;
  store::Query query(main, sql);
  bool ok = query.Exec();
  if (ok) {
    const int name_index = query.ColumnIndex(name_column);
    while (query.Next()) {
      QString name = TextOf(query.ValueAt(name_index));
      each_row(query, name);
      if (QStringView(name).trimmed() != exclusion) items.push_back(std::move(name));
    }
    ok = main.Errors().empty();
  }

  for (const ChosenGroup& chosen_group : chosen) {
    for (QComboBox* box : chosen_group.group->boxes) {
      box->addItems(items);
      ShowText(box, chosen_group.text, items);
    }
  }
  quiet.clear();
  if (!ok) store::ReportMainErrors(session.prompter(), main);
}

// One box filled with the values of a one-column statement, trimmed, empty ones left out.
// Returns false after reporting a failure.
bool FillValues(core::Session& session, QComboBox* box, const QString& sql) {
  if (!box) return true;
  const QuietBox quiet(box);
  const QString text = box->currentText();
  box->clear();
  store::Connection& main = session.main();
  QStringList items;
  store::Query query(main, sql);
  bool ok = query.Exec();
  if (ok) {
    while (query.Next()) {
      QString value = TextOf(query.ValueAt(0)).trimmed();
      if (!value.isEmpty()) items.push_back(std::move(value));
    }
    ok = main.Errors().empty();
  }
  box->addItems(items);
  ShowText(box, text, items);
  if (!ok) store::ReportMainErrors(session.prompter(), main);
  return ok;
}

// A report-window box: names whose trimmed form differs from the exclusion, added to what
// the box holds unless `clear` says to start afresh.
void FillFixedBox(core::Session& session, QComboBox& box, const QString& sql, QStringView column,
                  bool trim, bool clear, const QString& exclusion) {
  const QuietBox quiet(&box);
  const QString text = box.currentText();
  if (clear) box.clear();
  store::Connection& main = session.main();
  QStringList items;
  store::Query query(main, sql);
  bool ok = query.Exec();
  if (ok) {
    const int index = query.ColumnIndex(column);
    while (query.Next()) {
      QString name = TextOf(query.ValueAt(index));
      if (trim) name = std::move(name).trimmed();
      if (QStringView(name).trimmed() != exclusion) items.push_back(std::move(name));
    }
    ok = main.Errors().empty();
  }
  box.addItems(items);
  ShowText(&box, text);
  if (!ok) store::ReportMainErrors(session.prompter(), main);
}

}  // namespace

ListFillers::ListFillers(core::Session& session) : session_(session) {}

void ListFillers::FillCropLists(const QString& selector, const QString& exclusion) {
  std::vector<core::CropNameEntry>& cache = session_.crop_names();
  cache.clear();
  std::optional<int> id_index;
  FillNameGroups(
      session_, QStringLiteral("Select * From Crop Order by CropName"), u"CropName",
      {{u"Crop", {boxes_.crop}},
       {u"CropSynonym", {boxes_.crop_synonym_crop}},
       {u"PathogenCrop", {boxes_.sheet_crops[0], boxes_.sheet_crops[1], boxes_.sheet_crops[2]}},
       {u"Import", {boxes_.import_crop}}},
      selector, exclusion, /*read_anyway=*/true,
      [&](const store::Query& query, const QString& name) {
        if (!id_index) id_index = query.ColumnIndex(u"CropID");
        const QVariant id = query.ValueAt(*id_index);
        cache.emplace_back(id.isNull() ? 0 : id.toLongLong(), name);
      });
}

void ListFillers::FillCountryLists(const QString& selector, const QString& exclusion) {
  FillNameGroups(session_, QStringLiteral("Select * From Country Order by Country"), u"Country",
                 {{u"Country", {boxes_.country}}, {u"Import", {boxes_.import_country}}}, selector,
                 exclusion, /*read_anyway=*/false, [](const store::Query&, const QString&) {});
}

void ListFillers::FillPathogenLists(const QString& selector, const QString& exclusion) {
  FillNameGroups(
      session_, QStringLiteral("Select * From Pathogen Order by Pathogen"), u"Pathogen",
      {{u"Pathogen", {boxes_.pathogen}},
       {u"PathogenSynonym", {boxes_.pathogen_synonym_pathogen}},
       {u"PathogenCrop",
        {boxes_.sheet_pathogens[0], boxes_.sheet_pathogens[1], boxes_.sheet_pathogens[2]}}},
      selector, exclusion, /*read_anyway=*/false, [](const store::Query&, const QString&) {});
}

void ListFillers::FillRegionList(const QString& selector, const QString& exclusion) {
  // The box is emptied whatever the selector; only "All" and "Region" fill it again.
  QComboBox* box = boxes_.region;
  if (!box) return;
  const QuietBox quiet(box);
  const QString text = box->currentText();
  box->clear();
  const bool fill = selector == u"All" || selector == u"Region";
  store::Connection& main = session_.main();
  QStringList items;
  store::Query query(main, QStringLiteral("Select Distinct Region From Country Order by Region"));
  bool ok = query.Exec();
  if (ok) {
    while (query.Next()) {
      QString region = TextOf(query.ValueAt(0)).trimmed();
      if (fill && region != exclusion) items.push_back(std::move(region));
    }
    ok = main.Errors().empty();
  }
  box->addItems(items);
  ShowText(box, text, items);
  if (!ok) store::ReportMainErrors(session_.prompter(), main);
}

void ListFillers::FillCropSynonymTypes() {
  if (!FillValues(session_, boxes_.crop_synonym_types,
                  QStringLiteral("Select Distinct Type From CropSynonym Order by Type"))) {
    session_.prompter().Message(QStringLiteral("Error getting Crop Synonym Types"));
  }
}

void ListFillers::FillPathogenSynonymTypes() {
  if (!FillValues(session_, boxes_.pathogen_synonym_types,
                  QStringLiteral("Select Distinct Type From PathogenSynonym Order by Type"))) {
    session_.prompter().Message(QStringLiteral("Error getting Pathogen Synonym Types"));
  }
}

void ListFillers::FillPathogenTypes() {
  FillValues(session_, boxes_.pathogen_types,
             QStringLiteral("Select Distinct Type From Pathogen Order by Type"));
}

void ListFillers::FillReferenceTypes() {
  FillValues(session_, boxes_.reference_types,
             QStringLiteral("Select Distinct Type From Link Order by Type"));
}

void ListFillers::FillImportanceList() {
  FillValues(session_, boxes_.importance,
             QStringLiteral("Select Distinct Importance From PathogenCrop Order by Importance"));
}

void ListFillers::FillReferenceList() {
  QComboBox* box = boxes_.references;
  if (!box) return;
  const QuietBox quiet(box);
  const QString text = box->currentText();
  box->clear();
  store::Connection& main = session_.main();
  QStringList items;
  store::Query query(main, QStringLiteral("Select * From Link Order by Link"));
  bool ok = query.Exec();
  if (ok) {
    const int link_index = query.ColumnIndex(u"Link");
    const int description_index = query.ColumnIndex(u"Description");
    while (query.Next()) {
      // A stored empty description still counts: only a missing one gives no entry.
      QString entry = ReferenceEntry(TextOf(query.ValueAt(link_index)),
                                     PresentTextOf(query.ValueAt(description_index)));
      if (!entry.isEmpty()) items.push_back(std::move(entry));
    }
    ok = main.Errors().empty();
  }
  box->addItems(items);
  ShowText(box, text, items);
  if (!ok) store::ReportMainErrors(session_.prompter(), main);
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
  FillFixedBox(session, box, QStringLiteral("Select * From Crop Order by CropName"), u"CropName",
               /*trim=*/false, /*clear=*/true, exclusion);
}

void FillFixedCountryList(core::Session& session, QComboBox& box, const QString& exclusion) {
  // The report window fills this box once per session, so it is not emptied first.
  FillFixedBox(session, box, QStringLiteral("Select * From Country Order by Country"), u"Country",
               /*trim=*/false, /*clear=*/false, exclusion);
}

void FillFixedPathogenList(core::Session& session, QComboBox& box, const QString& exclusion) {
  FillFixedBox(session, box, QStringLiteral("Select * From Pathogen Order by Pathogen"),
               u"Pathogen", /*trim=*/false, /*clear=*/false, exclusion);
}

void FillFixedRegionList(core::Session& session, QComboBox& box, const QString& exclusion) {
  FillFixedBox(session, box, QStringLiteral("Select Distinct Region From Country Order by Region"),
               u"Region", /*trim=*/true, /*clear=*/true, exclusion);
}

QString ReferenceEntry(const QString& link, const QString& description) {
  const QString trimmed_link = link.trimmed();
  if (!trimmed_link.isEmpty()) return trimmed_link;
  if (description.isNull()) return {};
  return description.trimmed().left(kEntryDescriptionLength) + u' ';
}

}  // namespace tolvane::shell
