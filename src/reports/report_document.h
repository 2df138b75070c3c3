#pragma once

#include <QString>
#include <memory>

#include "core/output_file.h"
#include "reports/report.h"

class QTextDocument;

namespace tolvane::reports {

// The report as a printable table: the header row repeated at the top of every page, each
// row in its colour, columns as wide as their share of the grid. Needs a GUI application
// (fonts), not widgets.
std::unique_ptr<QTextDocument> ReportDocument(const Report& report, const QString& title);

// Whether the report's columns need a page on its side: wider than a portrait A4 page.
bool NeedsLandscape(const Report& report);

// Prints the report into a PDF file, on A4 pages turned as NeedsLandscape says.
bool WriteReportPdf(const Report& report, const QString& title, core::OutputFile& file,
                    QString* error = nullptr);

// Prints `document` into a PDF file on A4 pages; `landscape` turns them. A failure leaves an
// earlier file as it was; `error` says why.
bool WriteDocumentPdf(QTextDocument& document, core::OutputFile& file, bool landscape,
                      QString* error = nullptr);

}  // namespace tolvane::reports
