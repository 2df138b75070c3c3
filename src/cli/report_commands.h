#pragma once

#include <QStringList>
#include <QTextStream>

#include "core/session.h"

namespace tolvane::cli {

// Whether the arguments of a command ask for a PDF, which needs a GUI application for fonts.
bool NeedsPages(const QStringList& arguments);

// report LIST [--crop NAME] [--country NAME] [--region NAME] [--pathogen NAME]
//        [--format csv|xlsx|pdf] [--output FILE] [--force]
// The Show flags come from ZEB.INI as in the report window. CSV goes to standard output
// unless a file is named; a spreadsheet goes to MyOutput.xls in the program folder unless a
// file is named; a PDF needs a file. A file is written as core::OutputFile says: never one of
// the site's own files, and into an existing FIFO or character device only with --force.
int Report(core::Session& session, const QStringList& arguments, QTextStream& out,
           QTextStream& err);

// evidence --crop NAME --country NAME --output FILE.pdf [--force]
int Evidence(core::Session& session, const QStringList& arguments, QTextStream& out,
             QTextStream& err);

}  // namespace tolvane::cli
