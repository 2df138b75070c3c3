/*
 * Keeps the row and column counts the view sees apart from the Report the builder writes into, and
 * closes the gap only in Sync. Between calls rows_ and columns_ lag behind the Report, so data
 * checks rows_ and ignores rows not yet announced. Reset empties both before a build; Sync then
 * grows the counts with insert notifications or, when the header state flips, resets the whole
 * model once.
 */
#include "reports/windows/report_model.h"

#include <QBrush>

namespace tolvane::reports {

void ReportModel::Reset() {
  beginResetModel();
  report_ = Report{};
  header_ = false;
  rows_ = 0;
  columns_ = 0;
  endResetModel();
}

void ReportModel::Sync() {
  if (report_.HasHeader() != header_) {
    // The header arrives with the first row of some lists: start over once.
    beginResetModel();
    header_ = report_.HasHeader();
    // Example: a header row plus 5 data rows gives rows_ = 6 − 1 = 5, and view row 0 shows report
    // row 1.
    rows_ = static_cast<int>(report_.RowCount()) - (header_ ? 1 : 0);
    columns_ = report_.column_count;
    endResetModel();
    return;
  }
  if (report_.column_count > columns_) {
    beginInsertColumns({}, columns_, report_.column_count - 1);
    columns_ = report_.column_count;
    endInsertColumns();
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
  }
  const int rows = static_cast<int>(report_.RowCount()) - (header_ ? 1 : 0);
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  }
}

int ReportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ReportModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const qsizetype row = ReportRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return report_.Text(row, index.column());
    case Qt::ForegroundRole:
      return QBrush(report_.Colour(row));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Report::kAlignment);
    default:
      return {};
  }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return header_ ? report_.Text(0, section) : QString();
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Report::kAlignment);
  return {};
}

}  // namespace tolvane::reports
