#pragma once

#include <QString>
#include <vector>

#include "store/schema.h"

namespace tolvane::exchange {

// A column of a child table that holds the ID of a row of another table.
struct ParentColumn {
  QString column;
  QString parent;
};

// A table with an ID column as the import renumbers and fills it.
struct IdTable {
  const store::Table* schema = nullptr;
  std::vector<ParentColumn> parents;
  QString reassign_message;  // "Error in Reassigning …, currently GUID '"
  QString import_message;    // "Error in Importing …, currently x="
  const QString& name() const { return schema->name; }
};

// The eleven tables with an ID column (the audit trail aside), parents before children: the
// order in which they are renumbered and filled.
const std::vector<IdTable>& IdTables();
const IdTable* FindIdTable(QStringView name);

// The tables of the import summary, each with the closing text of its line.
struct SummaryLine {
  QString table;
  QString closing;
};
const std::vector<SummaryLine>& SummaryLines();

// Whether a replayed value of `column` is a number: the stamps' dates and times and the
// parent columns.
bool IsNumericField(const QString& table, const QString& column);

// The tables whose rows a change or replacement record may name: every table with a record
// GUID, the audit trail's own two tables aside. Nothing else read from a change set ever
// reaches a statement.
const store::Table* FindRecordTable(QStringView name);

}  // namespace tolvane::exchange
