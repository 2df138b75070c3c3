/*
 * Runs the cut-off date window. Every change to the year, month or day recomputes the weekday, the
 * shown date and the stamp; inputs that do not form a date leave the last values in place. OK
 * checks the year and the month, recomputes once more and closes. Cancel warns and sets the stamp
 * to 0, which tells the caller that no export should run.
 */
#include "exchange/windows/frm_get_export_date.h"

#include <QDate>
#include <QPushButton>

#include "exchange/export_date.h"
#include "ui_frmGetExportDate.h"

namespace tolvane::exchange {

FrmGetExportDate::FrmGetExportDate(store::Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), ui_(std::make_unique<Ui::frmGetExportDate>()) {
  ui_->setupUi(this);
  // The year starts at the current year and the day at 1, so picking a month alone is enough to
  // form a date.
  ui_->txtYear->setText(QString::number(QDate::currentDate().year()));
  for (int day = 1; day <= 31; ++day) ui_->cmbDay->addItem(QString::number(day));
  ui_->cmbDay->setEditText(QStringLiteral("1"));
  // GetMonthName supplies each entry, and the month box's text is what ExportDateFromInputs is
  // given.
  for (int month = 1; month <= 12; ++month) ui_->cmbMonth->addItem(GetMonthName(month));
  // No month is chosen, so there is no date until the person picks one.
  ui_->cmbMonth->setCurrentIndex(-1);
  ui_->cmbMonth->setEditText(QString());

  connect(ui_->txtYear, &QLineEdit::textChanged, this, &FrmGetExportDate::CalculateExportDate);
  // Both editTextChanged and activated are connected, so typing a value and picking one from the
  // list each trigger a recompute.
  connect(ui_->cmbMonth, &QComboBox::editTextChanged, this, &FrmGetExportDate::CalculateExportDate);
  connect(ui_->cmbMonth, &QComboBox::activated, this, &FrmGetExportDate::CalculateExportDate);
  connect(ui_->cmbDay, &QComboBox::editTextChanged, this, &FrmGetExportDate::CalculateExportDate);
  connect(ui_->cmbDay, &QComboBox::activated, this, &FrmGetExportDate::CalculateExportDate);
  connect(ui_->cmdOk, &QPushButton::clicked, this, &FrmGetExportDate::Ok);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmGetExportDate::reject);
  CenterOnParent();
}

FrmGetExportDate::~FrmGetExportDate() = default;

void FrmGetExportDate::CenterOnParent() {
  // adjustSize runs first so that width and height are final; a parent 1000 wide at left 100 and a
  // dialog 400 wide give x = 100 + (1000 - 400) / 2 = 400.
  adjustSize();
  const QWidget* owner = parentWidget();
  if (!owner) return;
  const QRect frame = owner->geometry();
  move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
}

void FrmGetExportDate::CalculateExportDate() {
  const auto date = ExportDateFromInputs(ui_->txtYear->text(), ui_->cmbMonth->currentText(),
                                         ui_->cmbDay->currentText());
  // With no valid date, the weekday, the shown date and export_date_ keep what they held before.
  if (!date) return;
  ui_->txtWeekday->setText(WeekdayName(*date));
  ui_->txtExportDate->setText(date->toString(QStringLiteral("yyyy-MM-dd")));
  export_date_ = DateStamp(*date);
}

void FrmGetExportDate::Ok() {
  // Year and month are checked in that order, and only the first problem is shown; the window
  // stays open after either warning.
  if (const QString problem = CheckExportYear(ui_->txtYear->text()); !problem.isEmpty()) {
    prompter_.Notify(store::Prompter::Kind::kWarning, problem);
    return;
  }
  if (const QString problem = CheckExportMonth(ui_->cmbMonth->currentText()); !problem.isEmpty()) {
    prompter_.Notify(store::Prompter::Kind::kWarning, problem);
    return;
  }
  // The date is recomputed just before accept, so export_date_ matches the boxes as they stand
  // when OK is pressed.
  CalculateExportDate();
  accept();
}

void FrmGetExportDate::reject() {
  prompter_.Notify(
      store::Prompter::Kind::kWarning,
      QStringLiteral("This will cancel the exporting, because you can't export without "
                     "specifying the cutoff date"));
  // Set to 0 after the warning, so a date computed earlier does not survive a cancel.
  export_date_ = 0;
  QDialog::reject();
}

}  // namespace tolvane::exchange
