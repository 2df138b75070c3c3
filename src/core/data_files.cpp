/*
 * Decides where a chosen reference file belongs in the data folder, and copies it there.
 * PlanDataFile comes first. CopyIntoDataFolder is needed only when the plan's copy flag is true,
 * and it writes through QSaveFile so that the target appears only once it is complete.
 */
#include "core/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvane::core {

DataFilePlan PlanDataFile(const QString& source, const QString& data_folder) {
  DataFilePlan plan;
  const QFileInfo chosen(source);
  plan.source = chosen.absoluteFilePath();
  const QDir folder(data_folder);
  // Compared with links and symbolic folders resolved, so a file reached by another way into
  // the data folder is still found inside it.
  const QString real_folder = QFileInfo(folder.absolutePath()).canonicalFilePath();
  const QString real_source = chosen.canonicalFilePath();
  // An empty canonical path means the file or folder does not exist, and the file is then planned
  // as a copy. The added '/' keeps /data2/x from counting as inside /data.
  if (!real_folder.isEmpty() && !real_source.isEmpty() &&
      real_source.startsWith(real_folder + u'/')) {
    plan.copy = false;
    plan.target = real_source;
    plan.link = QDir(real_folder).relativeFilePath(real_source);
    return plan;
  }
  plan.link = chosen.fileName();
  plan.target = folder.absoluteFilePath(plan.link);
  // Only noted here; the copy itself replaces the file at commit.
  plan.replaces = QFileInfo::exists(plan.target);
  return plan;
}

QString CopyIntoDataFolder(const DataFilePlan& plan) {
  QFile source(plan.source);
  if (!source.open(QIODevice::ReadOnly)) return source.errorString();
  QSaveFile target(plan.target);
  if (!target.open(QIODevice::WriteOnly)) return target.errorString();
  constexpr qint64 kChunk = 1 << 20;
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kChunk);
    // An empty chunk without an error writes nothing, and the loop goes back to check atEnd.
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
      target.cancelWriting();
      return source.errorString();
    }
    if (target.write(chunk) != chunk.size()) {
      target.cancelWriting();
      return target.errorString();
    }
  }
  // Commit is the only step that puts the target in place; until then any earlier file of that
  // name stays as it was.
  if (!target.commit()) return target.errorString();
  return {};
}

}  // namespace tolvane::core
