#include "editing/frm_select.h"

#include <QListWidget>
#include <QPushButton>

#include "core/session.h"
#include "records/attachments.h"
#include "store/connection.h"
#include "store/error_reports.h"
#include "ui_frmSelect.h"

namespace tolvane::editing {
QString SelectedEntry(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

FrmSelect::FrmSelect(core::Session& session, SelectionRequest request, QWidget* parent)
    : QDialog(parent),
      session_(session),
      request_(std::move(request)),
      ui_(std::make_unique<Ui::frmSelect>()) {
  ui_->setupUi(this);
  // A fixed frame with a title and a close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  connect(ui_->cmdSelect, &QPushButton::clicked, this, &FrmSelect::Select);
  connect(ui_->cmdExit, &QPushButton::clicked, this, &FrmSelect::Exit);
  connect(ui_->lstSelect, &QListWidget::itemDoubleClicked, this, &FrmSelect::Select);

  setWindowTitle(request_.title);
  ui_->lblSelect->setText(request_.prompt);
  ui_->lstSelect->clear();
  FillSelectList();
}

FrmSelect::~FrmSelect() = default;

void FrmSelect::FillSelectList() {
  store::Prompter& prompter = session_.prompter();
  QListWidget* list = ui_->lstSelect;
  ui_->lblNothingLeft->hide();
  const auto settle = [this, list](bool filled) {
    // An empty list offers nothing to select; after a good fill the window says why.
    const bool empty = list->count() == 0;
    ui_->cmdSelect->setEnabled(!empty);
    if (empty && filled && !request_.nothing_left.isEmpty()) {
      ui_->lblNothingLeft->setText(request_.nothing_left);
      ui_->lblNothingLeft->show();
    }
  };
  if (request_.query.trimmed().isEmpty()) {
    prompter.Message(QStringLiteral("Programming error, the query needs to be filled out"));
    return settle(false);
  }
  if (!request_.query.contains(u"Item")) {
    prompter.Message(QStringLiteral("Programming error, the query needs to have an Item alias"));
    return settle(false);
  }

  store::Connection& main = session_.main();
  const std::optional<QStringList> entries =
      records::SelectionEntries(main, {request_.query, request_.values});
  if (entries) {
    list->addItems(*entries);
  } else {
    store::ReportOperationFailure(prompter, main, QStringLiteral("Could not fill the list"));
  }
  settle(entries.has_value());
}

void FrmSelect::Select() {
  selected_ = SelectedEntry(ui_->lstSelect);
  accept();
}

void FrmSelect::Exit() {
  selected_.clear();
  reject();
}

QString RunSelectionWindow(core::Session& session, const SelectionRequest& request,
                           QWidget* parent) {
  FrmSelect window(session, request, parent);
  window.exec();
  return window.selected();
}

}  // namespace tolvane::editing
