#pragma once

#include <QString>

#include "store/connection.h"

namespace tolvane::store {

// Whether a file system of this kind (statfs's f_type) lies on another machine: network and
// cluster file systems, and user-space ones (sshfs and the like), whose locks and shared
// memory a write-ahead log cannot rely on.
bool IsNetworkFileSystem(qint64 type);
// Whether `path` (or the folder it would be made in) lies on such a file system; false when
// that cannot be found out.
bool OnNetworkShare(const QString& path);

// Puts an embedded main store into write-ahead-log mode, where readers never wait for the
// writer nor the writer for readers; a store on a network share is kept in (or put back to)
// the rollback journal, which that mode needs. Says nothing when the mode cannot be changed
// now (another program is writing): the store works in either mode.
void ChooseJournalMode(Connection& connection, const QString& file);

}  // namespace tolvane::store
