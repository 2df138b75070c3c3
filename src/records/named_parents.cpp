#include "records/named_parents.h"

#include "store/connection.h"
#include "store/schema.h"

namespace tolvane::records {
namespace {

// The table of a parent, from the table list: its name, ID and label columns are what the
// statements name, never anything taken from the caller.
const store::Table& TableOf(NamedParent parent) {
  switch (parent) {
    case NamedParent::kCrop:
      return *store::FindTable(u"Crop");
    case NamedParent::kPathogen:
      break;
  }
  return *store::FindTable(u"Pathogen");
}

}  // namespace

Lookup<QString> NameOfParent(store::Connection& main, NamedParent parent, qint64 id) {
  const store::Table& table = TableOf(parent);
  return FirstTextOf(main,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(store::SqlName(table.label_column), store::SqlName(table.name),
                              store::SqlName(table.id_column)),
                     {id}, table.label_column);
}

Lookup<qint32> IdOfParent(store::Connection& main, NamedParent parent, const QString& name) {
  const store::Table& table = TableOf(parent);
  return FirstIdOf(main,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                       .arg(store::SqlName(table.id_column), store::SqlName(table.name),
                            store::EqualsText(table.label_column, main.dialect())),
                   {name}, table.id_column);
}

}  // namespace tolvane::records
