/*
 * Maps a crop or pathogen between its ID and its name. NamesOf picks the fixed table, ID column
 * and name column for the kind. Each lookup then builds one SELECT from those names, quoted
 * through store::SqlName, and hands it with the bound value to FirstTextOf or FirstIdOf.
 */
#include "records/named_parents.h"

#include "store/columns.h"
#include "store/connection.h"
#include "store/schema.h"

namespace tolvane::records {

namespace col = store::col;

namespace {

// Table and column names are fixed here, never taken from the caller.
struct Names {
  QString table;
  QString id_column;
  QString name_column;
};

Names NamesOf(NamedParent parent) {
  switch (parent) {
    case NamedParent::kCrop:
      return {QStringLiteral("Crop"), col::kCropId, col::kCropName};
    case NamedParent::kPathogen:
      break;
  }
  // Reached by kPathogen and by any value outside the enum, so every path returns a Names.
  return {QStringLiteral("Pathogen"), col::kPathogenId, col::kPathogen};
}

}  // namespace

Lookup<QString> NameOfParent(store::Connection& main, NamedParent parent, qint64 id) {
  const Names names = NamesOf(parent);
  return FirstTextOf(main,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(store::SqlName(names.name_column), store::SqlName(names.table),
                              store::SqlName(names.id_column)),
                     {id}, names.name_column);
}

Lookup<qint32> IdOfParent(store::Connection& main, NamedParent parent, const QString& name) {
  const Names names = NamesOf(parent);
  // ORDER BY the ID column puts the lowest ID first when several rows match; the name test comes
  // from EqualsText for the connection's dialect.
  return FirstIdOf(main,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                       .arg(store::SqlName(names.id_column), store::SqlName(names.table),
                            store::EqualsText(names.name_column, main.dialect())),
                   {name}, names.id_column);
}

}  // namespace tolvane::records
