#pragma once

#include <QString>
#include <QTextStream>

#include "store/connection.h"

namespace tolvane::cli {

// Prints one crop, pathogen or country with every column, its stamps, synonyms and attached
// references. `key` is an ID or a name (a synonym for crops and pathogens; an ISO code for
// countries), compared as the store compares names. Returns false when there is no such
// record or the store fails; `problem` then says which.
bool ShowRecord(store::Connection& main, const QString& kind, const QString& key, QTextStream& out,
                QString& problem);

}  // namespace tolvane::cli
