/*
 * Saves an evidence sheet for a crop in a country as a PDF and then opens it. ShowEvidenceSheet
 * proposes a file name in the home folder, asks for a path and hands it to SaveEvidenceSheet.
 * SaveEvidenceSheet reads the sheet and writes the PDF while the prompter shows busy, and reports
 * each failure there itself.
 */
#include "reports/windows/evidence_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "core/output_file.h"
#include "core/session.h"
#include "reports/evidence_sheet.h"
#include "store/error_reports.h"

namespace tolvane::reports {

bool SaveEvidenceSheet(core::Session& session, const QString& crop, const QString& country,
                       const QString& path) {
  store::Prompter& prompter = session.prompter();
  const store::BusyScope busy(prompter);
  QString problem;
  std::optional<EvidenceSheet> sheet = ReadEvidenceSheet(session, crop, country, problem);
  // No sheet with an empty problem text means the store failed, so its errors are shown; a
  // non-empty text is shown as a warning instead.
  if (!sheet) {
    if (problem.isEmpty()) {
      store::ReportMainErrors(prompter, session.main());
    } else {
      prompter.Notify(store::Prompter::Kind::kWarning, problem);
    }
    return false;
  }
  QString error;
  core::OutputFile file(session.folders(), path);
  if (!WriteEvidencePdf(*sheet, file, &error)) {
    prompter.Notify(store::Prompter::Kind::kError, error);
    return false;
  }
  return true;
}

void ShowEvidenceSheet(core::Session& session, const QString& crop, const QString& country,
                       QWidget* parent, const std::function<void(const QString&)>& open_file) {
  // The names are trimmed first, so " Rice " and "Peru" give "Evidence Rice Peru.pdf".
  QString name = QStringLiteral("Evidence %1 %2.pdf").arg(crop.trimmed(), country.trimmed());
  // A name never names a folder.
  name.replace(u'/', u'-');
  const QString path = QFileDialog::getSaveFileName(
      parent, QStringLiteral("Save the evidence sheet"), QDir::home().filePath(name),
      QStringLiteral("PDF files (*.pdf)"));
  // A cancelled dialog gives an empty path; nothing is opened after a failed save.
  if (path.isEmpty() || !SaveEvidenceSheet(session, crop, country, path)) return;
  // open_file lets a caller replace the desktop's own opening of the file.
  if (open_file) {
    open_file(path);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
}

}  // namespace tolvane::reports
