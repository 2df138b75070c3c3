/*
 * Describes the tables the import renumbers and reports on. MakeIdTables builds the list of ID
 * tables once from the store schema, with each table's parent columns and error-message prefixes.
 * IdTables keeps that list for the life of the program, and FindIdTable searches it by name.
 * SummaryLines fixes the order and closing words of the summary and report lines. IsNumericField
 * and FindRecordTable check column and table names read from a change set against the schema.
 */
#include "exchange/import_tables.h"

#include <QHash>
#include <algorithm>

#include "exchange/export_steps.h"
#include "store/columns.h"

namespace tolvane::exchange {
namespace {

std::vector<IdTable> MakeIdTables() {
  struct Names {
    const char* table;
    const char* reassign;
    const char* import;
  };
  // The order is parents before children, the order of renumbering. The two texts differ for some
  // tables, such as CropCountry and PathogenCropLink.
  static const Names kNames[] = {
      {"Pathogen", "Pathogens", "Pathogens"},
      {"Crop", "Crops", "Crops"},
      {"Link", "Links", "Links"},
      {"CropSynonym", "Crop Synonyms", "Crop Synonyms"},
      {"PathogenSynonym", "Pathogen Synonyms", "Pathogen Synonyms"},
      {"PathogenLink", "Pathogen Links", "Pathogen Links"},
      {"CropLink", "Crop Links", "Crop Links"},
      {"CropCountry", "Crop Countries", "Crop Countries (Import Req.)"},
      {"PathogenCrop", "PathogenCrop records", "PathogenCrop records"},
      {"PathogenCropLink", "PathogenCropLink records", "PathogenCrop Links"},
      {"CropCountryPathogen", "CropCountryPathogen records", "CropCountryPathogen records"},
  };
  std::vector<IdTable> tables;
  for (const Names& names : kNames) {
    IdTable table;
    // FindTable must find every name in this list, because the next line reads the table's columns
    // straight away.
    table.schema = store::FindTable(QString::fromLatin1(names.table));
    for (const store::Column& column : table.schema->columns) {
      // A column with a parent holds a row ID of that parent table. IsNumericField uses these
      // columns.
      if (!column.parent.isEmpty()) table.parents.push_back({column.name, column.parent});
    }
    table.reassign_message = QStringLiteral("Error in Reassigning %1, currently GUID '")
                                 .arg(QString::fromLatin1(names.reassign));
    table.import_message = QStringLiteral("Error in Importing %1, currently x=")
                               .arg(QString::fromLatin1(names.import));
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace

const std::vector<IdTable>& IdTables() {
  // This is a function-local static: it is built on the first call and reused after that.
  static const std::vector<IdTable> tables = MakeIdTables();
  return tables;
}

const IdTable* FindIdTable(QStringView name) {
  // Returns a pointer into the static list, which stays valid for the program's lifetime; an
  // unknown name gives null.
  for (const IdTable& table : IdTables()) {
    if (table.name() == name) return &table;
  }
  return nullptr;
}

const std::vector<SummaryLine>& SummaryLines() {
  // This list also holds User and Country, which are not ID tables. Its order is the order of the
  // summary's lines and of the report's lines.
  static const std::vector<SummaryLine> lines = {
      {"Pathogen", " deleted Pathogen records"},
      {"Crop", " deleted Crop records"},
      {"Link", " deleted Link records"},
      {"User", " deleted User records"},
      {"Country", " deleted Country records"},
      {"CropSynonym", " deleted Crop Synonym records"},
      {"PathogenSynonym", " deleted Pathogen Synonym records"},
      {"PathogenLink", " deleted Pathogen Link records"},
      {"CropLink", " deleted Crop Link records"},
      {"CropCountry", " deleted Import Requirement records"},
      {"PathogenCrop", " deleted PathogenCrop records"},
      {"PathogenCropLink", " deleted PathogenCrop Link records"},
      {"CropCountryPathogen", " deleted Import Requirement Pathogen records"},
  };
  return lines;
}

bool IsNumericField(const QString& table, const QString& column) {
  // The date and time stamp columns count as numbers in any table, even one that is not an ID
  // table.
  for (const QString& stamp : {store::col::kAddedByDate, store::col::kAddedByTime,
                               store::col::kChangedByDate, store::col::kChangedByTime}) {
    if (column == stamp) return true;
  }
  // Any other column is numeric only as a parent column of an ID table, so an unknown table gives
  // false.
  const IdTable* id_table = FindIdTable(table);
  if (id_table == nullptr) return false;
  return std::any_of(id_table->parents.begin(), id_table->parents.end(),
                     [&](const ParentColumn& parent) { return parent.column == column; });
}

const store::Table* FindRecordTable(QStringView name) {
  const store::Table* table = store::FindTable(name);
  // Unknown names, tables without a GUID column and the Change table all return null.
  if (table == nullptr || table->guid_column.isEmpty() || table->name == u"Change") return nullptr;
  return table;
}

}  // namespace tolvane::exchange
