#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "records/record_list.h"

class QLineEdit;
class QTreeView;

namespace tolvane::editing {

// Folds a text for the browser's filter: letter case and accents do not count.
QString FoldForFilter(const QString& text);

// The records of one kind as three sortable columns: name, ID and last change.
class ListedRecordsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName, kId, kChanged, kColumnCount };
  // The role that sorts a column: the folded name, the ID as a number, the change stamp.
  static constexpr int kSortRole = Qt::UserRole;
  // The key that shows a row's record on its tab.
  static constexpr int kKeyRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(std::vector<records::ListedRecord> rows);
  // Whether a row's name, further names or ID hold the folded text.
  bool Matches(int row, const QString& folded) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<records::ListedRecord> rows_;
  std::vector<QString> folded_;  // what the filter looks in, per row
};

// Narrows the listed records to those that hold the filter text.
class ListedRecordsFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetText(const QString& text);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  QString folded_;
};

// A list of every record of one kind beside a tab's form: a filter box that narrows it as
// the person types, and columns that sort by a click on their header. Choosing a row hands
// its key to `choose`. The list is read when it first shows and again when marked stale.
class RecordBrowser : public QWidget {
  Q_OBJECT

 public:
  using Read = std::function<records::ListedRecords()>;
  using Choose = std::function<void(const QString& key)>;
  RecordBrowser(Read read, Choose choose, QWidget* parent = nullptr);

  // Reads the list again now when it is on screen, otherwise when it next shows.
  void MarkStale();
  // Reads the list now.
  void Reload();
  // Puts the focus into the filter box, its text selected.
  void FocusFilter();

  QLineEdit* filter_box() const { return filter_box_; }
  QTreeView* view() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ChooseRow(const QModelIndex& index);

  Read read_;
  Choose choose_;
  ListedRecordsModel model_;
  ListedRecordsFilter filter_;
  QLineEdit* filter_box_;
  QTreeView* view_;
  bool stale_ = true;
};

}  // namespace tolvane::editing
