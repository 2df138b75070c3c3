/*
 * Provides a filterable, sortable list of one kind of record. ListedRecordsModel keeps the rows,
 * plus one folded search text per row that it builds in SetRows. ListedRecordsFilter folds the
 * typed filter the same way and keeps rows whose folded text contains it. RecordBrowser connects
 * the filter box, the proxy and the tree view. It reads the rows through its Read callback only
 * while it is shown or about to show, and hands the key of a chosen row to Choose.
 */
#include "editing/record_browser.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace tolvane::editing {
namespace {

// yyyymmddhhmmss as "yyyy-mm-dd hh:mm:ss", as the stamp boxes show a date and time.
QString ChangeText(qint64 stamp) {
  // Zero or a negative stamp means no change and an empty cell.
  if (stamp <= 0) return {};
  // Padding to 14 digits keeps the fixed offsets right for short numbers; for example, 5 becomes
  // "00000000000005" and then "0000-00-00 00:00:05".
  const QString digits = QStringLiteral("%1").arg(stamp, 14, 10, QLatin1Char('0'));
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(digits.mid(0, 4), digits.mid(4, 2), digits.mid(6, 2), digits.mid(8, 2),
           digits.mid(10, 2), digits.mid(12, 2));
}

}  // namespace

QString FoldForFilter(const QString& text) {
  // Decomposition splits an accented letter into its base and a non-spacing mark. Dropping the
  // marks and folding case turns "Érable" into "erable".
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) folded.append(c);
  }
  return folded.toCaseFolded();
}

void ListedRecordsModel::SetRows(std::vector<records::ListedRecord> rows) {
  // The reset around the swap makes the proxy and view drop their old rows; folded_ stays
  // index-aligned with rows_.
  beginResetModel();
  rows_ = std::move(rows);
  folded_.clear();
  folded_.reserve(rows_.size());
  for (const records::ListedRecord& row : rows_) {
    // The fields are joined with line breaks, so a filter without one cannot match across the end
    // of one field and the start of the next.
    folded_.push_back(FoldForFilter(row.name + u'\n' + row.also + u'\n' + row.code));
  }
  endResetModel();
}

bool ListedRecordsModel::Matches(int row, const QString& folded) const {
  // The bounds check guards the folded_ lookup for any row number the proxy passes.
  return row >= 0 && row < rowCount() && folded_[static_cast<std::size_t>(row)].contains(folded);
}

int ListedRecordsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListedRecordsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ListedRecordsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const records::ListedRecord& row = rows_[static_cast<std::size_t>(index.row())];
  // The key is answered for every column, so any clicked cell yields its record's key.
  if (role == kKeyRole) return row.key;
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kName:
        return row.name;
      case kId:
        return row.code;
      case kChanged:
        return ChangeText(row.changed);
    }
  }
  if (role == kSortRole) {
    switch (index.column()) {
      case kName:
        // The name sorts by its case-folded form, so case does not affect the order, though
        // accents still do.
        return row.name.toCaseFolded();
      case kId:
        // When the code is the key itself, the row sorts by its numeric ID, so 9 comes before 10;
        // otherwise it sorts by the code text.
        return row.code == row.key ? QVariant(row.id) : QVariant(row.code);
      case kChanged:
        return row.changed;
    }
  }
  return {};
}

QVariant ListedRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return QStringLiteral("Name");
    case kId:
      return QStringLiteral("ID");
    case kChanged:
      return QStringLiteral("Last changed");
  }
  return {};
}

void ListedRecordsFilter::SetText(const QString& text) {
  const QString folded = FoldForFilter(text.trimmed());
  // An unchanged folded text skips refiltering; for example, typing a trailing space is trimmed
  // away.
  if (folded == folded_) return;
  folded_ = folded;
  invalidateFilter();
}

bool ListedRecordsFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  // An empty filter keeps every row.
  if (folded_.isEmpty() || source_parent.isValid()) return true;
  // The cast holds because the constructor sets model_ as the source model.
  const auto* model = static_cast<const ListedRecordsModel*>(sourceModel());
  return model->Matches(source_row, folded_);
}

RecordBrowser::RecordBrowser(Read read, Choose choose, QWidget* parent)
    : QWidget(parent),
      read_(std::move(read)),
      choose_(std::move(choose)),
      filter_box_(new QLineEdit(this)),
      view_(new QTreeView(this)) {
  filter_box_->setObjectName(QStringLiteral("txtBrowseFilter"));
  filter_box_->setPlaceholderText(QStringLiteral("Filter by name, synonym or ID (Ctrl+F)"));
  filter_box_->setClearButtonEnabled(true);
  view_->setObjectName(QStringLiteral("lstBrowse"));
  filter_.setSourceModel(&model_);
  // Sorting uses kSortRole rather than the shown text, so IDs and change stamps sort as numbers.
  filter_.setSortRole(ListedRecordsModel::kSortRole);
  view_->setModel(&filter_);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSortingEnabled(true);
  view_->sortByColumn(ListedRecordsModel::kName, Qt::AscendingOrder);
  view_->header()->setStretchLastSection(false);
  view_->header()->setSectionResizeMode(ListedRecordsModel::kName, QHeaderView::Stretch);
  view_->header()->setSectionResizeMode(ListedRecordsModel::kId, QHeaderView::ResizeToContents);
  view_->header()->setSectionResizeMode(ListedRecordsModel::kChanged,
                                        QHeaderView::ResizeToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(filter_box_);
  layout->addWidget(view_);
  connect(filter_box_, &QLineEdit::textChanged, &filter_, &ListedRecordsFilter::SetText);
  // Enter in the filter box shows the first record left, as a choice of its row would.
  connect(filter_box_, &QLineEdit::returnPressed, this, [this] { ChooseRow(filter_.index(0, 0)); });
  connect(view_, &QTreeView::clicked, this, &RecordBrowser::ChooseRow);
  connect(view_, &QTreeView::activated, this, &RecordBrowser::ChooseRow);
}

void RecordBrowser::MarkStale() {
  stale_ = true;
  // While the browser is hidden, the reload waits for showEvent.
  if (isVisible()) Reload();
}

void RecordBrowser::Reload() {
  // The flag is cleared before the read.
  stale_ = false;
  records::ListedRecords listed = read_();
  model_.SetRows(std::move(listed.rows));
}

void RecordBrowser::FocusFilter() {
  filter_box_->setFocus(Qt::ShortcutFocusReason);
  filter_box_->selectAll();
}

void RecordBrowser::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // stale_ starts true, so the first show reads the list.
  if (stale_) Reload();
}

void RecordBrowser::ChooseRow(const QModelIndex& index) {
  // An invalid index, for example Enter when the filter has left no rows, chooses nothing.
  if (!index.isValid()) return;
  choose_(index.data(ListedRecordsModel::kKeyRole).toString());
}

}  // namespace tolvane::editing
