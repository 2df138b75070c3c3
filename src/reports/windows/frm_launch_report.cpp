/*
 * A dialog that collects a list type and the Fixed criteria, stores them in the session's report
 * criteria and runs the report grid. Load fills the four Fixed combo boxes on its first call only,
 * and clears both the criteria and the selections. Ok copies the checked button and the combo
 * texts into the criteria before it builds the grid with the session. The evidence-sheet button
 * needs both a crop and a country instead of a list type.
 */
#include "reports/windows/frm_launch_report.h"

#include <QCoreApplication>

#include "core/session.h"
#include "reports/report.h"
#include "reports/windows/centre.h"
#include "reports/windows/evidence_window.h"
#include "reports/windows/frm_report_grid.h"
#include "shell/list_fillers.h"
#include "ui_frmLaunchReport.h"

namespace tolvane::reports {

FrmLaunchReport::FrmLaunchReport(core::Session& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      ui_(std::make_unique<Ui::frmLaunchReport>()),
      run_grid_([](FrmReportGrid& grid) { grid.exec(); }) {
  ui_->setupUi(this);
  // A tool window stays out of the task bar.
  setWindowFlag(Qt::Tool);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &FrmLaunchReport::Ok);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmLaunchReport::hide);
  connect(ui_->cmdEvidenceSheet, &QPushButton::clicked, this, &FrmLaunchReport::EvidenceSheet);
}

FrmLaunchReport::~FrmLaunchReport() = default;

std::array<QRadioButton*, 6> FrmLaunchReport::ListTypeButtons() const {
  return {ui_->optListType0, ui_->optListType1, ui_->optListType2,
          ui_->optListType3, ui_->optListType4, ui_->optListType5};
}

void FrmLaunchReport::Load() {
  // Guarded so that showing the dialog again keeps the filled lists and the user's choices.
  if (loaded_) return;
  loaded_ = true;
  CentreOn(*this, parentWidget());
  core::ReportCriteria& criteria = session_.report_criteria();
  criteria.fixed_crop.clear();
  criteria.fixed_region.clear();
  criteria.fixed_country.clear();
  criteria.fixed_pathogen.clear();
  shell::FillFixedCountryList(session_, *ui_->cmbFixedCountry);
  shell::FillFixedCropList(session_, *ui_->cmbFixedCrop);
  shell::FillFixedRegionList(session_, *ui_->cmbFixedRegion);
  shell::FillFixedPathogenList(session_, *ui_->cmbFixedPathogen);
  for (QComboBox* box :
       {ui_->cmbFixedCrop, ui_->cmbFixedRegion, ui_->cmbFixedCountry, ui_->cmbFixedPathogen}) {
    // Index -1 leaves each box blank, so its currentText stays empty, meaning no criterion, until
    // the user picks one.
    box->setCurrentIndex(-1);
  }
}

void FrmLaunchReport::Ok() {
  const auto buttons = ListTypeButtons();
  int chosen = -1;
  // If several buttons were checked, the last one would win.
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    if (buttons[i]->isChecked()) chosen = i;
  }
  if (chosen < 0) {
    session_.prompter().Notify(store::Prompter::Kind::kWarning,
                               QStringLiteral("You need to select at least one output list"));
    ui_->optListType0->setFocus();
    return;
  }
  core::ReportCriteria& criteria = session_.report_criteria();
  criteria.fixed_crop = ui_->cmbFixedCrop->currentText();
  criteria.fixed_region = ui_->cmbFixedRegion->currentText();
  criteria.fixed_country = ui_->cmbFixedCountry->currentText();
  criteria.fixed_pathogen = ui_->cmbFixedPathogen->currentText();
  // Button i maps to kTypes[i], so this order must match the order of the buttons.
  static constexpr std::array<ListType, 6> kTypes = {
      ListType::kImportRequirements, ListType::kPathogens, ListType::kCountries,
      ListType::kReferences,         ListType::kCrops,     ListType::kPathogenCrops};
  criteria.list_type = ListTypeName(kTypes[chosen]);
  {
    // The grid is parented to the launcher's parent when there is one. It is destroyed at the end
    // of the block, before events are processed and the dialog hides.
    FrmReportGrid grid(session_, parentWidget() ? parentWidget() : this);
    run_grid_(grid);
  }
  QCoreApplication::processEvents();
  hide();
}

void FrmLaunchReport::EvidenceSheet() {
  // The texts are trimmed, so a choice made only of blanks counts as none.
  const QString crop = ui_->cmbFixedCrop->currentText().trimmed();
  const QString country = ui_->cmbFixedCountry->currentText().trimmed();
  if (crop.isEmpty() || country.isEmpty()) {
    session_.prompter().Notify(
        store::Prompter::Kind::kWarning,
        QStringLiteral("Choose a Fixed Crop and a Fixed Country for the evidence sheet."));
    (crop.isEmpty() ? ui_->cmbFixedCrop : ui_->cmbFixedCountry)->setFocus();
    return;
  }
  ShowEvidenceSheet(session_, crop, country, this);
}

}  // namespace tolvane::reports
