#pragma once

#include <QDialog>
#include <memory>

#include "store/prompter.h"

namespace Ui {
class frmGetExportDate;
}

namespace tolvane::exchange {

// The cut-off date window: year, month and day in, the weekday and the date shown, the
// cut-off date (yyyymmdd, or 0 for none) out. Closing it by its frame counts as Cancel.
class FrmGetExportDate : public QDialog {
  Q_OBJECT

 public:
  FrmGetExportDate(store::Prompter& prompter, QWidget* parent = nullptr);
  ~FrmGetExportDate() override;

  // Recomputes the weekday, the shown date and the cut-off date from the three boxes; does
  // nothing while they cannot form a date.
  void CalculateExportDate();

  // The cut-off date last computed, 0 when none was or after Cancel.
  qint32 export_date() const { return export_date_; }

  Ui::frmGetExportDate& ui() { return *ui_; }

  // OK: the year and month checks, then the date, then the window closes.
  void Ok();
  // Cancel, the Escape key and the frame's close control.
  void reject() override;

 private:
  void CenterOnParent();

  store::Prompter& prompter_;
  std::unique_ptr<Ui::frmGetExportDate> ui_;
  qint32 export_date_ = 0;
};

}  // namespace tolvane::exchange
