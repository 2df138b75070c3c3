#include "store/journal_mode.h"

#include <sys/vfs.h>

#include <QFileInfo>

namespace tolvane::store {

bool IsNetworkFileSystem(qint64 type) {
  switch (static_cast<quint32>(type)) {
    case 0x6969:      // NFS
    case 0x517b:      // SMB
    case 0xff534d42:  // CIFS
    case 0xfe534d42:  // SMB2
    case 0x73757245:  // Coda
    case 0x5346414f:  // AFS
    case 0x01021997:  // 9P
    case 0x65735546:  // FUSE (sshfs, and other user-space file systems)
    case 0x00c36400:  // Ceph
    case 0x01161970:  // GFS2
    case 0x7461636f:  // OCFS2
    case 0x0bd00bd0:  // Lustre
      return true;
    default:
      return false;
  }
}

bool OnNetworkShare(const QString& path) {
  const QFileInfo file(path);
  const QString where = file.exists() ? file.absoluteFilePath() : file.absolutePath();
  struct statfs about {};
  if (::statfs(QFile::encodeName(where).constData(), &about) != 0) return false;
  return IsNetworkFileSystem(static_cast<qint64>(about.f_type));
}

void ChooseJournalMode(Connection& connection, const QString& file) {
  if (connection.read_only() || connection.Database().driverName() != u"QSQLITE") return;
  const QString wanted = OnNetworkShare(file) ? QStringLiteral("delete") : QStringLiteral("wal");
  const QString mode = connection.Scalar(QStringLiteral("PRAGMA journal_mode")).toString();
  if (mode.compare(wanted, Qt::CaseInsensitive) != 0) {
    connection.Scalar(QStringLiteral("PRAGMA journal_mode = ") + wanted);
  }
  // A store that keeps its old mode for now still works; the next start tries again.
  connection.ClearErrors();
}

}  // namespace tolvane::store
