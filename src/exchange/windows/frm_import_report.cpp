/*
 * Shows an import report as read-only plain text in the system fixed-width font, with a label
 * naming the file written; an empty file name leaves the label blank. Close accepts the dialog.
 */
#include "exchange/windows/frm_import_report.h"

#include <QFontDatabase>

#include "ui_frmImportReport.h"

namespace tolvane::exchange {

FrmImportReport::FrmImportReport(const QString& text, const QString& file, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmImportReport>()) {
  ui_->setupUi(this);
  ui_->txtReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ui_->txtReport->setPlainText(text);
  ui_->lblReportFile->setText(file.isEmpty() ? QString()
                                             : QStringLiteral("Written to %1").arg(file));
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

FrmImportReport::~FrmImportReport() = default;

}  // namespace tolvane::exchange
