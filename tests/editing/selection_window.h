#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTest>
#include <QTreeView>

namespace tolvane::test {

// What the list of a selection window shows, top to bottom: one column's texts, or with
// `column` -1 every column joined by "|".
inline QStringList Shown(const QTreeView* list, int column = 0) {
  const QAbstractItemModel* model = list->model();
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row) {
    if (column >= 0) {
      rows << model->index(row, column).data().toString();
      continue;
    }
    QStringList cells;
    for (int cell = 0; cell < model->columnCount(); ++cell) {
      cells << model->index(row, cell).data().toString();
    }
    rows << cells.join(u'|');
  }
  return rows;
}

// The entry of the highlighted row, or empty text.
inline QString Highlighted(const QTreeView* list) {
  const QModelIndexList rows = list->selectionModel()->selectedRows(0);
  return rows.isEmpty() ? QString() : rows.first().data().toString();
}

// Highlights the row of an entry, as a click on it does.
inline void Pick(QTreeView* list, const QString& entry) {
  const QModelIndexList found =
      list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, entry, 1,
                           Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("no entry '%1'").arg(entry)), __FILE__, __LINE__);
    return;
  }
  list->selectionModel()->setCurrentIndex(
      found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace tolvane::test
