/*
 * Fills a Report from the main store. Build resets the report and runs a Writer, which plans the
 * main statement for the list type and criteria, counts its rows for progress, then fetches each
 * enabled sub-list kind in one statement keyed by parent ID before walking the main rows. Each
 * main row is followed by the sub-list headers and rows hung under its key, with nested lists
 * under each sub row's child ID. Headers raise the report's column count and twip widths as they
 * are written, and sub-list rows shift right by one empty cell. Store errors go to the session's
 * prompter and make the result false, leaving rows already written in place.
 */
#include "reports/report_builder.h"

#include <QHash>
#include <cmath>

#include "reports/report_columns.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "store/schema.h"

namespace tolvane::reports {
namespace {

// How one shown column is read back from a row: its kind and the position of its first field.
struct ColumnReader {
  ValueKind kind;
  // The index in the select list where this column's fields start; a stamp column takes three
  // consecutive fields from here.
  int position;
};

// The select list of a column list, and where each column's fields land in the row.
struct Selection {
  QString select_list;
  std::vector<ColumnReader> readers;
  // The number of selected fields, which is also the position of any key field appended after
  // them.
  int field_count = 0;
};

// A text column at position 0 followed by a stamp column with field "Edit" yields "Name, EditUser,
// EditDate, EditTime", readers at 0 and 1, and field_count 4.
Selection Select(const std::vector<const ColumnSpec*>& columns) {
  Selection selection;
  QStringList fields;
  for (const ColumnSpec* column : columns) {
    const QString& field = column->field;
    selection.readers.push_back({column->kind, static_cast<int>(fields.size())});
    if (column->kind == ValueKind::kStamp) {
      fields << field + QStringLiteral("User") << field + QStringLiteral("Date")
             << field + QStringLiteral("Time");
    } else {
      fields << field;
    }
  }
  selection.field_count = static_cast<int>(fields.size());
  selection.select_list = fields.join(QStringLiteral(", "));
  return selection;
}

// A Null reads as 0 where a number is expected.
qint32 NumberOf(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// Reads the cells of the current row. `crop_names` serves the crop name column.
QStringList ReadCells(const store::Query& query, const Selection& selection,
                      const QHash<qint64, QString>& crop_names) {
  // Text and number cells are trimmed strings; a stamp cell combines the user with the two numbers
  // after it; a crop-name cell looks up the ID, reading Null as 0, and an unknown ID gives an
  // empty cell.
  QStringList cells;
  cells.reserve(static_cast<qsizetype>(selection.readers.size()));
  for (const ColumnReader& reader : selection.readers) {
    const QVariant value = query.ValueAt(reader.position);
    switch (reader.kind) {
      case ValueKind::kText:
      case ValueKind::kNumber:
        cells << value.toString().trimmed();
        break;
      case ValueKind::kStamp:
        cells << store::MakeStampText(value.toString(),
                                      NumberOf(query.ValueAt(reader.position + 1)),
                                      NumberOf(query.ValueAt(reader.position + 2)));
        break;
      case ValueKind::kCropName:
        cells << crop_names.value(value.isNull() ? 0 : value.toLongLong());
        break;
    }
  }
  return cells;
}

// A kind of sub-list: where its rows come from, how they hang under their parent and how they
// are sorted there.
struct SubListPlan {
  const std::vector<ColumnSpec>* columns;
  QColor colour;
  // The source text starts with a space because it is appended straight after the select list.
  QString from;
  // Selected after the visible fields and used both for the In filter and as the first sort key,
  // so each parent's rows arrive together.
  QString parent_column;
  QString order;
  // The column that keys the sub-lists nested under each row; empty when none nest.
  QString child_column;
};

SubListPlan CropSynonymPlan() {
  return {&CropSynonymColumns(),
          CropSynonymColour(),
          QStringLiteral(" From CropSynonym"),
          QStringLiteral("CropSynonym.CropID"),
          QStringLiteral("CropSynonym.CropSynonym"),
          {}};
}
SubListPlan CropLinkPlan() {
  return {&ReferenceColumns(),
          ReferenceColour(),
          QStringLiteral(" From CropLink Inner Join Link on CropLink.LinkID = Link.LinkID"),
          QStringLiteral("CropLink.CropID"),
          QStringLiteral("Link.Link"),
          {}};
}
SubListPlan PathogenSynonymPlan() {
  return {&PathogenSynonymColumns(),
          PathogenSynonymColour(),
          QStringLiteral(" From PathogenSynonym"),
          QStringLiteral("PathogenSynonym.PathogenID"),
          QStringLiteral("PathogenSynonym.PathogenSynonym"),
          {}};
}
SubListPlan PathogenLinkPlan() {
  return {&ReferenceColumns(),
          ReferenceColour(),
          QStringLiteral(" From PathogenLink Inner Join Link on PathogenLink.LinkID = Link.LinkID"),
          QStringLiteral("PathogenLink.PathogenID"),
          QStringLiteral("Link.Link"),
          {}};
}
// The reference and pathogen columns of these joins are the reference's and the pathogen's
// own, stamps included: the sub-list describes them, not the row that attaches them.
SubListPlan ImportPathogenPlan() {
  // Its child column, the pathogen's ID, is what lets pathogen synonyms and links nest under each
  // import pathogen.
  return {&PathogenColumns(),
          ImportPathogenColour(),
          QStringLiteral(" From CropCountryPathogen Inner Join Pathogen on "
                         "CropCountryPathogen.PathogenID = Pathogen.PathogenID"),
          QStringLiteral("CropCountryPathogen.CropCountryID"),
          QStringLiteral("Pathogen.Pathogen"),
          QStringLiteral("Pathogen.PathogenID")};
}

struct SubRow {
  QStringList cells;
  // Stays 0 when the plan has no child column.
  qint64 child = 0;
};

// The rows of one kind of sub-list for every parent the report shows, each parent's rows in
// their own order.
struct SubList {
  const SubListPlan* plan = nullptr;
  std::vector<const ColumnSpec*> columns;
  // Keyed by parent ID; each vector keeps the statement's sort order.
  QHash<qint64, std::vector<SubRow>> rows;
};

// The rows of a main list: the statement pieces and the bound values of its conditions.
struct MainPlan {
  const std::vector<ColumnSpec>* columns;
  // Holds ? placeholders matching `values` in order; the same text and values are reused for the
  // count, the main select and every sub-list's In clause, so the two must stay in step.
  QString from_where;
  QVariantList values;
  QString order;
  QString key_column;  // the parent key of its sub-lists
  // When true the main header is written only once a row arrives, so an empty list gives an empty
  // report; otherwise the header is written even for an empty list.
  bool header_only_with_rows = false;
};

class Writer {
 public:
  Writer(core::Session& session, Report& report)
      : session_(session), main_(session.main()), report_(report) {
    // The cache keeps the first crop of an ID; a lookup per row must not walk the whole list.
    for (const auto& [id, name] : session.crop_names()) {
      if (!crop_names_.contains(id)) crop_names_.insert(id, name);
    }
  }

  bool Write(ListType type, const core::ReportCriteria& criteria,
             const ReportBuilder::Progress& progress) {
    report_.list_type = type;
    MainPlan plan = Plan(type, criteria);
    const std::vector<const ColumnSpec*> columns = VisibleColumns(*plan.columns, settings());
    const QString from_where = plan.from_where;

    // Widen only after the header is there: the count of a list that may stay empty must
    // not leave a header behind.
    qint64 total = 0;
    {
      // The count runs the same from-and-where with the same bound values, and is used only to
      // turn rows written into a percentage.
      store::Query count(main_, QStringLiteral("Select Count(*) As xCount") + from_where);
      for (const QVariant& value : plan.values) count.Bind(value);
      if (!count.Exec()) return Fail();
      if (count.Next()) total = count.ValueAt(0).isNull() ? 0 : count.ValueAt(0).toLongLong();
      // A successful Exec is not taken as enough: any error the connection recorded meanwhile also
      // fails the build.
      if (!main_.Errors().empty()) return Fail();
    }

    bool ok = true;
    std::vector<SubList> subs;
    std::vector<SubList> nested;
    for (const SubListPlan* sub_plan : SubPlans(type)) {
      // For crops this gives " In (Select Crop.CropID From Crop)"; the main list's values are
      // bound again because the same placeholders reappear inside the clause.
      const QString parents = QStringLiteral(" In (Select ") + plan.key_column + from_where + u')';
      if (auto sub = Fetch(*sub_plan, parents, plan.values)) {
        subs.push_back(std::move(*sub));
      } else {
        // A failed sub-list kind is left out while the main list is still written, and the build
        // then ends false.
        ok = false;
      }
    }
    if (type == ListType::kImportRequirements && Show("ShowImportPathogens=")) {
      // Synonyms and references hang under the import pathogens, by the pathogen's ID.
      const QString pathogens =
          QStringLiteral(
              " In (Select CropCountryPathogen.PathogenID From CropCountryPathogen "
              "Where CropCountryPathogen.CropCountryID In (Select ") +
          plan.key_column + from_where + QStringLiteral("))");
      // Built once and kept for the rest of the run, so the plan pointers held by each SubList
      // stay valid.
      static const SubListPlan synonyms = PathogenSynonymPlan();
      static const SubListPlan links = PathogenLinkPlan();
      for (const auto& [key, sub_plan] : {std::pair{"ShowImportPathogenSynonyms=", &synonyms},
                                          std::pair{"ShowImportLinks=", &links}}) {
        if (!Show(key)) continue;
        if (auto sub = Fetch(*sub_plan, pathogens, plan.values)) {
          nested.push_back(std::move(*sub));
        } else {
          ok = false;
        }
      }
    }

    if (!plan.header_only_with_rows) MainHeader(columns);
    const Selection selection = Select(columns);
    QString sql = QStringLiteral("Select ") + selection.select_list;
    const bool has_key = !plan.key_column.isEmpty();
    // The key follows the visible fields, so it is read back at selection.field_count.
    if (has_key)
      sql += (selection.select_list.isEmpty() ? QString() : QStringLiteral(", ")) + plan.key_column;
    // With neither fields nor key, "Select 1" stops the select list from being empty so rows can
    // still be counted.
    if (selection.select_list.isEmpty() && !has_key) sql += QStringLiteral("1");
    sql += from_where + plan.order;
    store::Query query(main_, sql);
    for (const QVariant& value : plan.values) query.Bind(value);
    if (!query.Exec()) return Fail();
    qint64 written = 0;
    int shown = 0;
    while (query.Next()) {
      // MainHeader inserts at the front, so the late header still lands as row 0.
      if (written == 0 && plan.header_only_with_rows) MainHeader(columns);
      report_.rows.push_back(
          {RowKind::kMain, Report::MainColour(), ReadCells(query, selection, crop_names_)});
      ++written;
      if (has_key) {
        const qint64 key = query.ValueAt(selection.field_count).toLongLong();
        // Each sub-list kind prints its own header and rows under the main row, in SubPlans order;
        // a nested list prints a header and rows under every sub row whose child ID it holds, so
        // two import pathogens with synonyms each get their own synonym block.
        for (const SubList& sub : subs) {
          const auto found = sub.rows.constFind(key);
          if (found == sub.rows.cend()) continue;
          SubHeader(sub);
          for (const SubRow& row : *found) {
            SubRowOut(sub, row);
            for (const SubList& inner : nested) {
              const auto inner_found = inner.rows.constFind(row.child);
              if (inner_found == inner.rows.cend()) continue;
              SubHeader(inner);
              for (const SubRow& inner_row : *inner_found) SubRowOut(inner, inner_row);
            }
          }
        }
      }
      // The callback fires only when the rounded percent changes: with 400 rows, row 2 gives 0.5,
      // which rounds to 0, and row 3 gives 0.75, the first call, with 1.
      const int percent = ProgressPercent(written, total);
      if (percent != shown) {
        shown = percent;
        if (progress) progress(percent);
      }
    }
    // Errors raised while stepping through rows fail the build even though the rows read so far
    // stay in the report.
    if (!main_.Errors().empty()) return Fail();
    return ok;
  }

 private:
  const core::Settings& settings() { return session_.settings(); }
  bool Show(const char* key) { return settings().Switch(QString::fromLatin1(key)); }

  MainPlan Plan(ListType type, const core::ReportCriteria& criteria) {
    // No fixed crop gives no crop filter; a fixed name missing from the cache gives ID 0, which
    // filters on 0 rather than dropping the condition.
    const std::optional<qint64> crop_id = FixedCropId(session_, criteria.fixed_crop);
    const QString country = criteria.fixed_country.trimmed();
    const QString region = criteria.fixed_region.trimmed();
    const store::Dialect dialect = main_.dialect();
    MainPlan plan{};
    switch (type) {
      case ListType::kCrops:
        plan = {&CropColumns(),
                QStringLiteral(" From Crop"),
                {},
                QStringLiteral(" Order by Crop.CropName"),
                QStringLiteral("Crop.CropID")};
        break;
      case ListType::kReferences:
        // References have no key column, so no sub-list can hang under them.
        plan = {&ReferenceColumns(),
                QStringLiteral(" From Link"),
                {},
                QStringLiteral(" Order by Link.Link, Link.Description"),
                {},
                true};
        break;
      case ListType::kPathogenCrops:
        plan = {&PathogenCropColumns(),
                QStringLiteral(" From PathogenCrop"),
                {},
                QStringLiteral(" Order by PathogenCrop.Title"),
                {}};
        if (crop_id) {
          plan.from_where += QStringLiteral(" Where PathogenCrop.CropID = ?");
          plan.values << *crop_id;
        }
        break;
      case ListType::kPathogens:
        plan = {&PathogenColumns(),
                QStringLiteral(" From Pathogen"),
                {},
                QStringLiteral(" Order by Pathogen.Pathogen"),
                QStringLiteral("Pathogen.PathogenID"),
                true};
        if (crop_id) {
          plan.from_where += QStringLiteral(
              " Where Exists (Select * From PathogenCrop Where Pathogen.PathogenID = "
              "PathogenCrop.PathogenID And PathogenCrop.CropID = ?)");
          plan.values << *crop_id;
        }
        break;
      case ListType::kCountries:
        plan = {&CountryColumns(),
                QStringLiteral(" From Country"),
                {},
                QStringLiteral(" Order by Country.Country"),
                {}};
        // A fixed country takes precedence; the region is used only when no country is given.
        if (!country.isEmpty()) {
          plan.from_where += QStringLiteral(" Where ") +
                             store::EqualsText(QStringLiteral("Country.Country"), dialect);
          plan.values << country;
        } else if (!region.isEmpty()) {
          plan.from_where += QStringLiteral(" Where ") +
                             store::EqualsText(QStringLiteral("Country.Region"), dialect);
          plan.values << region;
        }
        break;
      case ListType::kImportRequirements: {
        plan = {&ImportRequirementColumns(),
                QStringLiteral(" From CropCountry Inner Join Country on CropCountry.Country = "
                               "Country.Country"),
                {},
                crop_id ? QStringLiteral(" Order by Country.Country")
                        : QStringLiteral(" Order by CropCountry.CropID, CropCountry.Country"),
                QStringLiteral("CropCountry.CropCountryID")};
        // Records whether a Where clause was already added, so the crop condition joins with And
        // instead of starting a second Where.
        bool where = false;
        if (!country.isEmpty()) {
          plan.from_where += QStringLiteral(" Where ") +
                             store::EqualsText(QStringLiteral("CropCountry.Country"), dialect);
          plan.values << country;
          where = true;
        } else if (!region.isEmpty()) {
          plan.from_where += QStringLiteral(" Where ") +
                             store::EqualsText(QStringLiteral("Country.Region"), dialect);
          plan.values << region;
          where = true;
        }
        if (crop_id) {
          plan.from_where += where ? QStringLiteral(" And CropCountry.CropID = ?")
                                   : QStringLiteral(" Where CropCountry.CropID = ?");
          plan.values << *crop_id;
        }
        break;
      }
    }
    return plan;
  }

  // Each sub-list kind is included only when its settings switch is on; lists without kinds here
  // get none.
  std::vector<const SubListPlan*> SubPlans(ListType type) {
    static const SubListPlan crop_synonyms = CropSynonymPlan();
    static const SubListPlan crop_links = CropLinkPlan();
    static const SubListPlan pathogen_synonyms = PathogenSynonymPlan();
    static const SubListPlan pathogen_links = PathogenLinkPlan();
    static const SubListPlan import_pathogens = ImportPathogenPlan();
    std::vector<const SubListPlan*> plans;
    switch (type) {
      case ListType::kCrops:
        if (Show("ShowCropSynonyms=")) plans.push_back(&crop_synonyms);
        if (Show("ShowCropLinks=")) plans.push_back(&crop_links);
        break;
      case ListType::kPathogens:
        if (Show("ShowPathogenSynonyms=")) plans.push_back(&pathogen_synonyms);
        if (Show("ShowPathogenLinks=")) plans.push_back(&pathogen_links);
        break;
      case ListType::kImportRequirements:
        if (Show("ShowImportPathogens=")) plans.push_back(&import_pathogens);
        break;
      default:
        break;
    }
    return plans;
  }

  // One statement for the sub-list rows of every parent in `parents` (an "In (...)" clause
  // over the main list's own rows, with its values).
  std::optional<SubList> Fetch(const SubListPlan& plan, const QString& parents,
                               const QVariantList& values) {
    SubList sub;
    sub.plan = &plan;
    sub.columns = VisibleColumns(*plan.columns, settings());
    const Selection selection = Select(sub.columns);
    // For crop synonyms this builds "Select <fields>, CropSynonym.CropID From CropSynonym Where
    // CropSynonym.CropID In (Select Crop.CropID From Crop) Order by CropSynonym.CropID,
    // CropSynonym.CropSynonym".
    QString sql = QStringLiteral("Select ") + selection.select_list + QStringLiteral(", ") +
                  plan.parent_column;
    if (!plan.child_column.isEmpty()) sql += QStringLiteral(", ") + plan.child_column;
    sql += plan.from + QStringLiteral(" Where ") + plan.parent_column + parents +
           QStringLiteral(" Order by ") + plan.parent_column + QStringLiteral(", ") + plan.order;
    store::Query query(main_, sql);
    for (const QVariant& value : values) query.Bind(value);
    if (!query.Exec()) {
      ShowErrors();
      return std::nullopt;
    }
    // The parent ID sits right after the visible fields and the child ID, when present, one place
    // further on.
    const int parent_at = selection.field_count;
    while (query.Next()) {
      SubRow row{ReadCells(query, selection, crop_names_), 0};
      if (!plan.child_column.isEmpty()) row.child = query.ValueAt(parent_at + 1).toLongLong();
      sub.rows[query.ValueAt(parent_at).toLongLong()].push_back(std::move(row));
    }
    if (!main_.Errors().empty()) {
      ShowErrors();
      return std::nullopt;
    }
    return sub;
  }

  void Widen(int column, int width) {
    // Grows the width list with zeros up to the column, then keeps the larger of the stored and
    // requested widths, so the widest header wins.
    if (static_cast<int>(report_.widths.size()) <= column) report_.widths.resize(column + 1, 0);
    report_.widths[column] = std::max(report_.widths[column], width);
  }

  void MainHeader(const std::vector<const ColumnSpec*>& columns) {
    const int n = static_cast<int>(columns.size());
    // Only ever raised, so the report's count is the widest row any header needed.
    report_.column_count = std::max(report_.column_count, n);
    QStringList cells;
    for (int k = 0; k < n; ++k) {
      cells << QString::fromLatin1(columns[k]->header);
      Widen(k, columns[k]->width);
    }
    // Inserted at the front so the header is row 0, which HasHeader relies on.
    report_.rows.insert(report_.rows.begin(),
                        ReportRow{RowKind::kMainHeader, Report::MainColour(), cells});
  }

  void SubHeader(const SubList& sub) {
    const int n = static_cast<int>(sub.columns.size());
    // One more than the sub-list's columns because of the empty leading cell, and widths are
    // likewise shifted one column right.
    report_.column_count = std::max(report_.column_count, n + 1);
    QStringList cells{QString()};
    for (int k = 0; k < n; ++k) {
      cells << QString::fromLatin1(sub.columns[k]->header);
      Widen(k + 1, sub.columns[k]->width);
    }
    report_.rows.push_back({RowKind::kSubHeader, sub.plan->colour, cells});
  }

  void SubRowOut(const SubList& sub, const SubRow& row) {
    QStringList cells{QString()};
    cells << row.cells;
    report_.rows.push_back({RowKind::kSub, sub.plan->colour, std::move(cells)});
  }

  void ShowErrors() {
    // An empty error text shows no prompt, so a failure without a message reaches the caller only
    // as false.
    const QString text = main_.ErrorText();
    if (!text.isEmpty()) session_.prompter().Notify(store::Prompter::Kind::kError, text);
  }

  bool Fail() {
    ShowErrors();
    return false;
  }

  core::Session& session_;
  store::Connection& main_;
  reports::Report& report_;
  QHash<qint64, QString> crop_names_;
};

}  // namespace

int ProgressPercent(qint64 done, qint64 total) {
  // A zero or negative total gives 0 rather than dividing by zero.
  if (total <= 0) return 0;
  // Halves go to the even neighbour, as the default rounding mode does.
  const double percent =
      std::nearbyint(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  // Rows beyond the counted total are capped at 100; for example, 3 of 200 gives 1.5, which rounds
  // to 2.
  return percent > 100.0 ? 100 : static_cast<int>(percent);
}

std::optional<qint64> FixedCropId(core::Session& session, const QString& fixed_crop) {
  const QString name = fixed_crop.trimmed();
  if (name.isEmpty()) return std::nullopt;
  for (const auto& [id, cached] : session.crop_names()) {
    // An exact, case-sensitive match of the trimmed name against the cached names; the first match
    // wins.
    if (cached == name) return id;
  }
  // A fixed but unknown crop gives 0, so filters built from it look for CropID 0 instead of being
  // dropped.
  return 0;
}

bool ReportBuilder::Build(ListType type, const core::ReportCriteria& criteria, Report& report,
                          const Progress& progress) {
  // The report is reset first, so a failed build never mixes its rows with an earlier report's.
  report = Report{};
  return Writer(session_, report).Write(type, criteria, progress);
}

}  // namespace tolvane::reports
