#pragma once

#include <QString>

namespace tolvane::core {
class Session;
}

namespace tolvane::exchange {

inline constexpr char kDeletionListFileName[] = "DeletionList.txt";
inline const QString kDeletionListFailed =
    QStringLiteral("Error in creating list of deletions from the Import Database");

// DeletionList.txt in the program folder.
QString DeletionListFile(const core::Session& session);

// Writes the deletion list anew: a header, a blank line, then one line for each replacement
// record of the exchange database whose row is still in the main database, by type and then
// by the user who deleted it, under a working name that then takes the list's place; it is
// never written over one of the site's own files. Changes neither database. On a failure the
// store's errors and "Error in creating list of deletions from the Import Database" have been
// shown, the file keeps the lines written so far, and the result is false.
bool WriteDeletionList(core::Session& session);

}  // namespace tolvane::exchange
