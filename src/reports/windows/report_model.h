#pragma once

#include <QAbstractTableModel>

#include "reports/report.h"

namespace tolvane::reports {

// The report grid's cells for a table view: the main header row becomes the view's fixed
// header, every other row a view row. Rows the builder appends are made known in batches by
// Sync, so a long report is not repainted row by row.
class ReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  Report& report() { return report_; }
  const Report& report() const { return report_; }

  // Starts over with an empty report.
  void Reset();
  // Makes the rows and columns written since the last call known to the view.
  void Sync();

  // The report row that a view row shows.
  qsizetype ReportRow(int view_row) const { return view_row + (header_ ? 1 : 0); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  Report report_;
  bool header_ = false;
  int rows_ = 0;
  int columns_ = 0;
};

}  // namespace tolvane::reports
