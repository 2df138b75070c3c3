#pragma once

#include <QString>
#include <functional>

class QWidget;
namespace tolvane::core {
class Session;
}

namespace tolvane::reports {

// Writes the evidence sheet of `crop` in `country` as a PDF at `path`, with the country's
// flag from FLAG.ZIP when there is one. Every problem is shown through the prompter.
bool SaveEvidenceSheet(core::Session& session, const QString& crop, const QString& country,
                       const QString& path);

// Asks where to save the evidence sheet, saves it and opens it on the desktop. The Import
// Req tab and the report launch window call this.
void ShowEvidenceSheet(core::Session& session, const QString& crop, const QString& country,
                       QWidget* parent, const std::function<void(const QString&)>& open_file = {});

}  // namespace tolvane::reports
