/*
 * Builds once per process the fixed lists that drive an export: the per-table steps in run order,
 * the searches of the parent lookup, and the tables to empty. Column lists and parent tables are
 * taken from the schema's table list rather than written out here, so a column added there travels
 * without an edit here. Each accessor keeps its result in a function-local static that is built on
 * the first call.
 */
#include "exchange/export_steps.h"

#include "store/schema.h"

namespace tolvane::exchange {
namespace {

// A table's step: its columns, in the order the table holds them, come from the table list;
// numbers (IDs, date and time stamps) travel as numbers, everything else as text.
ExportStep Step(const char* table, const char* date_column, bool stamped, const char* sort_key,
                const char* message) {
  // The result is used without a null check, so every table name passed to Step must be in the
  // table list.
  const store::Table* schema = store::FindTable(QString::fromLatin1(table));
  ExportStep step{QString::fromLatin1(table),
                  QString::fromLatin1(date_column),
                  stamped,
                  QString::fromLatin1(sort_key),
                  {},
                  QString::fromLatin1(message)};
  for (const store::Column& column : schema->columns) {
    // IDs and date and time stamps are marked N and travel as numbers; every other column kind is
    // marked Q.
    const bool number = column.kind == store::Kind::kId || column.kind == store::Kind::kDate ||
                        column.kind == store::Kind::kTime;
    step.columns.push_back({column.name, number ? Mark::kN : Mark::kQ});
  }
  return step;
}

ExportStep Stamped(const char* table, const char* sort_key, const char* message) {
  // Stamped tables have no single date column: the empty name together with stamped = true make
  // the row test use the added and changed stamps.
  return Step(table, "", true, sort_key, message);
}

std::vector<ExportStep> MakeSteps() {
  // The order here is the run order. Change and ReplacedGUID pick rows by their own date column
  // instead of by stamps. Country and User sort by AddedByDate, ReplacedGUID by ReplacedDate, and
  // the rest by their ID. The messages for CropCountry and CropCountryPathogen name Import and
  // ImportPathogen.
  return {
      Step("Change", "ChangeDate", false, "ChangeID", "Could not export the Change records"),
      Stamped("Country", "AddedByDate", "Could not export the Country records"),
      Stamped("Crop", "CropID", "Could not export the Crop records"),
      Stamped("CropCountry", "CropCountryID", "Could not export the Import records"),
      Stamped("CropCountryPathogen", "CropCountryPathogenID",
              "Could not export the ImportPathogen records"),
      Stamped("CropLink", "CropLinkID", "Could not export the CropLink records"),
      Stamped("CropSynonym", "CropSynonymID", "Could not export the CropSynonym records"),
      Stamped("Link", "LinkID", "Could not export the Link records"),
      Stamped("Pathogen", "PathogenID", "Could not export the Pathogen records"),
      Stamped("PathogenCrop", "PathogenCropID", "Could not export the PathogenCrop records"),
      Stamped("PathogenCropLink", "PathogenCropLinkID",
              "Could not export the PathogenCropLink records"),
      Stamped("PathogenLink", "PathogenLinkID", "Could not export the PathogenLink records"),
      Stamped("PathogenSynonym", "PathogenSynonymID",
              "Could not export the PathogenSynonym records"),
      Step("ReplacedGUID", "ReplacedDate", false, "ReplacedDate",
           "Could not export the ReplacedGUID records"),
      Stamped("User", "AddedByDate", "Could not export the User records"),
  };
}

}  // namespace

const std::vector<ExportStep>& ExportSteps() {
  static const std::vector<ExportStep> steps = MakeSteps();
  return steps;
}

const std::vector<LookupSearch>& LookupSearches() {
  static const std::vector<LookupSearch> searches = [] {
    struct Search {
      const char* child;
      const char* reference;
      bool skip_known;
    };
    // The order matters, because a search with skip_known leaves out IDs that an earlier search
    // already wrote. The first search of each reference runs without skip_known: CropCountry by
    // CropID, CropCountryPathogen by PathogenID and CropLink by LinkID. Moving an entry changes
    // which search records an ID.
    static const Search kOrder[] = {
        {"CropCountry", "CropID", false},
        {"CropCountryPathogen", "CropCountryID", false},
        {"CropCountryPathogen", "PathogenID", false},
        {"CropSynonym", "CropID", true},
        {"CropLink", "CropID", true},
        {"CropLink", "LinkID", false},
        {"PathogenCrop", "PathogenID", true},
        {"PathogenCrop", "CropID", true},
        {"PathogenCropLink", "PathogenCropID", false},
        {"PathogenCropLink", "LinkID", true},
        {"PathogenLink", "PathogenID", true},
        {"PathogenLink", "LinkID", true},
        {"PathogenSynonym", "PathogenID", true},
    };
    // Which table a reference names is the table list's to say.
    std::vector<LookupSearch> made;
    for (const Search& search : kOrder) {
      const QString child = QString::fromLatin1(search.child);
      const QString reference = QString::fromLatin1(search.reference);
      // FindTable and Find are used without checks, so each child table and reference column
      // listed above must be in the table list, and there the column names its parent.
      made.push_back(
          {child, reference, store::FindTable(child)->Find(reference)->parent, search.skip_known});
    }
    return made;
  }();
  return searches;
}

const QStringList& ClearedTables() {
  static const QStringList tables = [] {
    QStringList names;
    for (const ExportStep& step : ExportSteps()) names << step.table;
    // The list is built from ExportSteps, so both lists hold the same tables in the same order,
    // with ID_GUID_lookup appended last.
    return names << QStringLiteral("ID_GUID_lookup");
  }();
  return tables;
}

}  // namespace tolvane::exchange
