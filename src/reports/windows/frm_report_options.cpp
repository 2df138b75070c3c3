/*
 * Moves the Show flags of the session's settings into the check boxes of the options dialog and
 * back. OptionBoxes pairs each box, given as a pointer to a member of the generated Ui class, with
 * its settings key, so Load and Ok walk one table in the same order. Load must run before exec,
 * since a new dialog otherwise shows only the designer's ticks. Ok writes every box back and
 * closes with accept, while Cancel rejects without writing anything.
 */
#include "reports/windows/frm_report_options.h"

#include <QCheckBox>
#include <array>

#include "core/session.h"
#include "reports/windows/centre.h"
#include "ui_frmReportOptions.h"

namespace tolvane::reports {
namespace {

// box is a pointer to a member of the generated Ui class, not to a widget: applied to a Ui
// instance with ->* it yields that dialog's own check box. key is the settings name with its
// trailing '=' included.
struct OptionBox {
  QCheckBox* Ui::frmReportOptions::*box;
  const char* key;
};

// Each check box of the options window and the Show key it sets.
const std::array<OptionBox, 71>& OptionBoxes() {
  // A function-local static, built on first use and shared by every options dialog. Its size is
  // fixed at 71, so adding a box means changing both the count and the list. Box and key names
  // mostly match, but chkShowPathogens and chkShowPathogenSynonyms set the ShowImportPathogens and
  // ShowImportPathogenSynonyms keys, so a key can't be derived from a box name.
  static const std::array<OptionBox, 71> boxes = {{
      {&Ui::frmReportOptions::chkCropID, "ShowCropID="},
      {&Ui::frmReportOptions::chkCropGUID, "ShowCropGUID="},
      {&Ui::frmReportOptions::chkCropDataProvider, "ShowCropDataProvider="},
      {&Ui::frmReportOptions::chkCropVerifiedBy, "ShowCropVerifiedBy="},
      {&Ui::frmReportOptions::chkCropDescription, "ShowCropDescription="},
      {&Ui::frmReportOptions::chkCropTreatment, "ShowCropTreatment="},
      {&Ui::frmReportOptions::chkCropBestPractices, "ShowCropBestPractices="},
      {&Ui::frmReportOptions::chkCropAddedBy, "ShowCropAddedBy="},
      {&Ui::frmReportOptions::chkCropChangedBy, "ShowCropChangedBy="},
      {&Ui::frmReportOptions::chkCropSynonyms, "ShowCropSynonyms="},
      {&Ui::frmReportOptions::chkCropLinks, "ShowCropLinks="},
      {&Ui::frmReportOptions::chkCropSynonymID, "ShowCropSynonymID="},
      {&Ui::frmReportOptions::chkCropSynonymGUID, "ShowCropSynonymGUID="},
      {&Ui::frmReportOptions::chkCropSynonymType, "ShowCropSynonymType="},
      {&Ui::frmReportOptions::chkCropSynonymDesc, "ShowCropSynonymDesc="},
      {&Ui::frmReportOptions::chkCropSynonymAddedBy, "ShowCropSynonymAddedBy="},
      {&Ui::frmReportOptions::chkCropSynonymChangedBy, "ShowCropSynonymChangedBy="},
      {&Ui::frmReportOptions::chkCountryGUID, "ShowCountryGUID="},
      {&Ui::frmReportOptions::chkCountryISO_2, "ShowCountryISO_2="},
      {&Ui::frmReportOptions::chkCountryISO_3, "ShowCountryISO_3="},
      {&Ui::frmReportOptions::chkCountryRegion, "ShowCountryRegion="},
      {&Ui::frmReportOptions::chkCountryAddedBy, "ShowCountryAddedBy="},
      {&Ui::frmReportOptions::chkCountryChangedBy, "ShowCountryChangedBy="},
      {&Ui::frmReportOptions::chkPathogenID, "ShowPathogenID="},
      {&Ui::frmReportOptions::chkPathogenGUID, "ShowPathogenGUID="},
      {&Ui::frmReportOptions::chkPathogenType, "ShowPathogenType="},
      {&Ui::frmReportOptions::chkPathogenDescription, "ShowPathogenDescription="},
      {&Ui::frmReportOptions::chkPathogenAddedBy, "ShowPathogenAddedBy="},
      {&Ui::frmReportOptions::chkPathogenChangedBy, "ShowPathogenChangedBy="},
      {&Ui::frmReportOptions::chkPathogenSynonyms, "ShowPathogenSynonyms="},
      {&Ui::frmReportOptions::chkPathogenLinks, "ShowPathogenLinks="},
      {&Ui::frmReportOptions::chkPathogenSynonymID, "ShowPathogenSynonymID="},
      {&Ui::frmReportOptions::chkPathogenSynonymGUID, "ShowPathogenSynonymGUID="},
      {&Ui::frmReportOptions::chkPathogenSynonymType, "ShowPathogenSynonymType="},
      {&Ui::frmReportOptions::chkPathogenSynonymDesc, "ShowPathogenSynonymDesc="},
      {&Ui::frmReportOptions::chkPathogenSynonymAddedBy, "ShowPathogenSynonymAddedBy="},
      {&Ui::frmReportOptions::chkPathogenSynonymChangedBy, "ShowPathogenSynonymChangedBy="},
      {&Ui::frmReportOptions::chkPathogenCropID, "ShowPathogenCropID="},
      {&Ui::frmReportOptions::chkPathogenCropGUID, "ShowPathogenCropGUID="},
      {&Ui::frmReportOptions::chkPathogenCropTitle, "ShowPathogenCropTitle="},
      {&Ui::frmReportOptions::chkPathogenCropDesc, "ShowPathogenCropDesc="},
      {&Ui::frmReportOptions::chkPathCropImportance, "ShowPathCropImportance="},
      {&Ui::frmReportOptions::chkPathCropSignificance, "ShowPathCropSignificance="},
      {&Ui::frmReportOptions::chkPathCropSymptoms, "ShowPathCropSymptoms="},
      {&Ui::frmReportOptions::chkBiologyTransmission, "ShowBiologyTransmission="},
      {&Ui::frmReportOptions::chkPathCropDetection, "ShowPathCropDetection="},
      {&Ui::frmReportOptions::chkPathCropTreatment, "ShowPathCropTreatment="},
      {&Ui::frmReportOptions::chkParticleMorphology, "ShowParticleMorphology="},
      {&Ui::frmReportOptions::chkPathCropCause, "ShowPathCropCause="},
      {&Ui::frmReportOptions::chkGeographicalDistribution, "ShowGeographicalDistribution="},
      {&Ui::frmReportOptions::chkPathogenCropAddedBy, "ShowPathogenCropAddedBy="},
      {&Ui::frmReportOptions::chkPathogenCropChangedBy, "ShowPathogenCropChangedBy="},
      {&Ui::frmReportOptions::chkPathogenCropLinks, "ShowPathogenCropLinks="},
      {&Ui::frmReportOptions::chkCropCountryID, "ShowCropCountryID="},
      {&Ui::frmReportOptions::chkCropCountryGUID, "ShowCropCountryGUID="},
      {&Ui::frmReportOptions::chkImportPermitRequired, "ShowImportPermitRequired="},
      {&Ui::frmReportOptions::chkShippingRequirement, "ShowShippingRequirement="},
      {&Ui::frmReportOptions::chkChemicalTreatment, "ShowChemicalTreatment="},
      {&Ui::frmReportOptions::chkNonGMO, "ShowNonGMO="},
      {&Ui::frmReportOptions::chkCropCountryAddedBy, "ShowCropCountryAddedBy="},
      {&Ui::frmReportOptions::chkCropCountryChangedBy, "ShowCropCountryChangedBy="},
      {&Ui::frmReportOptions::chkShowPathogens, "ShowImportPathogens="},
      {&Ui::frmReportOptions::chkShowPathogenSynonyms, "ShowImportPathogenSynonyms="},
      {&Ui::frmReportOptions::chkShowImportLinks, "ShowImportLinks="},
      {&Ui::frmReportOptions::chkLinkID, "ShowLinkID="},
      {&Ui::frmReportOptions::chkLinkGUID, "ShowLinkGUID="},
      {&Ui::frmReportOptions::chkLinkType, "ShowLinkType="},
      {&Ui::frmReportOptions::chkOptionalLinkPath, "ShowOptionalLinkPath="},
      {&Ui::frmReportOptions::chkLinkDescription, "ShowLinkDescription="},
      {&Ui::frmReportOptions::chkLinkAddedBy, "ShowLinkAddedBy="},
      {&Ui::frmReportOptions::chkLinkChangedBy, "ShowLinkChangedBy="},
  }};
  return boxes;
}

}  // namespace

// Only the buttons are connected here; the boxes are filled by Load, which the caller runs before
// exec.
FrmReportOptions::FrmReportOptions(core::Session& session, QWidget* parent)
    : QDialog(parent), session_(session), ui_(std::make_unique<Ui::frmReportOptions>()) {
  ui_->setupUi(this);
  connect(ui_->cmdOK, &QPushButton::clicked, this, &FrmReportOptions::Ok);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &FrmReportOptions::reject);
}

FrmReportOptions::~FrmReportOptions() = default;

// Settings are only read here, so the boxes mirror the flags as they stand when the dialog opens.
void FrmReportOptions::Load() {
  CentreOn(*this, parentWidget());
  const core::Settings& settings = session_.settings();
  // (ui_.get()->*option.box) picks, from this dialog's Ui object, the QCheckBox pointer member
  // named in the table; the key literals are turned into QString with fromLatin1.
  for (const OptionBox& option : OptionBoxes()) {
    (ui_.get()->*option.box)->setChecked(settings.Switch(QString::fromLatin1(option.key)));
  }
}

// Every box is written, ticked or not, so a cleared box turns its flag off rather than leaving it
// unchanged. accept comes only after all writes, so exec returns Accepted with the settings
// already updated.
void FrmReportOptions::Ok() {
  core::Settings& settings = session_.settings();
  for (const OptionBox& option : OptionBoxes()) {
    settings.SetSwitch(QString::fromLatin1(option.key), (ui_.get()->*option.box)->isChecked());
  }
  accept();
}

}  // namespace tolvane::reports
