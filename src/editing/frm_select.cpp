/*
 * A modal picker. A statement's rows fill a three-column item model, and a proxy over it filters
 * case-insensitively across every column and feeds the sorted tree view. The constructor wires the
 * buttons and key handling, fills the list once and sizes the columns; FillSelectList can be
 * called again to reload. Typing narrows the proxy and keeps a row highlighted. Enter, a double
 * click or Select copy the highlighted entry into selected_ and accept, while Exit clears it and
 * rejects. RunSelectionWindow blocks on exec and hands back that text.
 */
#include "editing/frm_select.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

#include "core/session.h"
#include "records/attachments.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "ui_frmSelect.h"

namespace tolvane::editing {
namespace {

// The order here matches both the header labels set in the constructor and the item order RowOf
// returns.
enum Column { kEntryColumn, kTypeColumn, kDescriptionColumn };

// How much of a description the list shows on one line; the tool tip holds more.
constexpr qsizetype kShownDescription = 200;
// The tool tip takes the description as stored, line breaks included, cut at 1000 characters; the
// list cell uses the simplified text instead.
constexpr qsizetype kTipDescription = 1000;
// The widest the entry column opens, in pixels.
constexpr int kWidestEntry = 360;

// Builds one model row. The description is simplified to a single line, so runs of spaces and line
// breaks collapse to one space. A 250-character line shows its first 200 characters plus an
// ellipsis, 201 in all.
QList<QStandardItem*> RowOf(const records::SelectionEntry& entry) {
  auto* text = new QStandardItem(entry.entry);
  auto* type = new QStandardItem(entry.type);
  const QString line = entry.description.simplified();
  auto* description = new QStandardItem(
      line.size() > kShownDescription ? line.left(kShownDescription) + QChar(0x2026) : line);
  description->setToolTip(entry.description.left(kTipDescription));
  return {text, type, description};
}

bool IsEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool MovesThroughList(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Both a current item and its selection are required, so a cursor resting on an unselected row
// yields empty text.
QString SelectedEntry(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

// entries_ and shown_ are parented to the dialog, so Qt deletes them with it; only ui_ is owned by
// the unique_ptr.
FrmSelect::FrmSelect(core::Session& session, SelectionRequest request, QWidget* parent)
    : QDialog(parent),
      session_(session),
      request_(std::move(request)),
      ui_(std::make_unique<Ui::frmSelect>()),
      entries_(new QStandardItemModel(0, 3, this)),
      shown_(new QSortFilterProxyModel(this)) {
  ui_->setupUi(this);
  // A frame with a title and a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  entries_->setHorizontalHeaderLabels(
      {QStringLiteral("Entry"), QStringLiteral("Type"), QStringLiteral("Description")});
  shown_->setSourceModel(entries_);
  shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  // A key column of -1 makes the filter match text in any column, so the type and description
  // narrow the list too.
  shown_->setFilterKeyColumn(-1);
  QTreeView* list = ui_->lstSelect;
  list->setModel(shown_);
  list->sortByColumn(kEntryColumn, Qt::AscendingOrder);
  list->header()->setStretchLastSection(true);
  // Both the tree view and the filter box report their key presses to eventFilter before handling
  // them.
  list->installEventFilter(this);
  ui_->txtFilter->installEventFilter(this);

  connect(ui_->cmdSelect, &QPushButton::clicked, this, &FrmSelect::Select);
  connect(ui_->cmdExit, &QPushButton::clicked, this, &FrmSelect::Exit);
  connect(list, &QTreeView::doubleClicked, this, &FrmSelect::Select);
  connect(ui_->txtFilter, &QLineEdit::textChanged, this, &FrmSelect::FilterList);

  setWindowTitle(request_.title);
  ui_->lblSelect->setText(request_.prompt);
  FillSelectList();
  // A long link must not push the type and description out of sight.
  list->resizeColumnToContents(kEntryColumn);
  // The entry column is sized to its widest text, then capped: contents needing 500 pixels get
  // 360.
  list->setColumnWidth(kEntryColumn, std::min(list->columnWidth(kEntryColumn), kWidestEntry));
  list->resizeColumnToContents(kTypeColumn);
  ui_->txtFilter->setFocus();
}

FrmSelect::~FrmSelect() = default;

void FrmSelect::FillSelectList() {
  store::Prompter& prompter = session_.prompter();
  // Rows are removed before refilling, so calling this again reloads the list rather than
  // appending to it.
  entries_->removeRows(0, entries_->rowCount());
  ui_->lblNothingLeft->hide();
  // Runs at every exit. It is given false after a programming error or a failed query, so the
  // nothing-left text appears only when a query that succeeded returned no rows.
  const auto settle = [this](bool filled) {
    // An empty list offers nothing to select; after a good fill the window says why.
    const bool empty = entries_->rowCount() == 0;
    ui_->cmdSelect->setEnabled(!empty);
    ui_->txtFilter->setEnabled(!empty);
    if (empty && filled && !request_.nothing_left.isEmpty()) {
      ui_->lblNothingLeft->setText(request_.nothing_left);
      ui_->lblNothingLeft->show();
    }
  };
  if (request_.query.trimmed().isEmpty()) {
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("Programming error, the query needs to be filled out"));
    return settle(false);
  }
  // The check is only that the text "Item" appears somewhere in the query.
  if (!request_.query.contains(u"Item")) {
    prompter.Notify(store::Prompter::Kind::kError,
                    QStringLiteral("Programming error, the query needs to have an Item alias"));
    return settle(false);
  }

  store::Connection& main = session_.main();
  const std::optional<QList<records::SelectionEntry>> rows =
      records::SelectionEntries(main, {request_.query, request_.values});
  if (rows) {
    for (const records::SelectionEntry& row : *rows) entries_->appendRow(RowOf(row));
  } else {
    // The list stays empty and settle(false) then disables Select and the filter box.
    store::ReportOperationFailure(prompter, main, QStringLiteral("Could not fill the list"));
  }
  settle(rows.has_value());
}

void FrmSelect::FilterList(const QString& text) {
  shown_->setFilterFixedString(text);
  // The proxy drops the selection of a row it filters out, which leaves HighlightedEntry empty.
  // The first remaining row is then highlighted; an emptied filter highlights nothing new.
  if (HighlightedEntry().isEmpty() && !text.isEmpty()) Highlight(0);
}

void FrmSelect::Highlight(int row) {
  const QModelIndex index = shown_->index(row, kEntryColumn);
  // An index past the filtered rows, such as row 0 of an empty list, is invalid, and nothing
  // changes.
  if (!index.isValid()) return;
  ui_->lstSelect->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ui_->lstSelect->scrollTo(index);
}

QString FrmSelect::HighlightedEntry() const {
  const QModelIndexList rows = ui_->lstSelect->selectionModel()->selectedRows(kEntryColumn);
  // The entry column's text is read through the proxy, so it is the text as shown in the list.
  return rows.isEmpty() ? QString() : rows.first().data().toString();
}

bool FrmSelect::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here; every other event goes to the default filter.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == ui_->lstSelect && IsEnter(key)) {
    // The cursor row counts even when the keyboard brought it there without selecting it.
    const QModelIndex current = ui_->lstSelect->currentIndex();
    if (current.isValid()) Highlight(current.row());
    // Enter is consumed here so the tree view does not handle it as well.
    Select();
    return true;
  }
  if (watched == ui_->txtFilter && MovesThroughList(key)) {
    // A copy goes to the list, and returning true keeps the filter box from also acting on the
    // arrow or page key.
    QKeyEvent moved(key->type(), key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(ui_->lstSelect, &moved);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// With no row highlighted the result is empty text, yet the dialog is still accepted.
void FrmSelect::Select() {
  selected_ = HighlightedEntry();
  accept();
}

void FrmSelect::Exit() {
  selected_.clear();
  reject();
}

// The window lives on the stack. Esc rejects it without setting selected_, which therefore stays
// empty, as it does after Exit.
QString RunSelectionWindow(core::Session& session, const SelectionRequest& request,
                           QWidget* parent) {
  FrmSelect window(session, request, parent);
  window.exec();
  return window.selected();
}

}  // namespace tolvane::editing
