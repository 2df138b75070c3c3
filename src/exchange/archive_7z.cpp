/*
 * Packs one database file into a single-member 7z archive and unpacks that member again, working
 * through libarchive in 64 KiB chunks. Packing writes to a ".part" file and renames it only after
 * success, removing it on any failure. Unpacking reads into a QSaveFile, so nothing reaches the
 * target until commit. It limits the member's size to the room given and refuses archives that
 * hold the member name twice. Both functions return empty text on success and a readable reason
 * otherwise, with ArchiveCancelled when the progress function stops them.
 */
#include "exchange/archive_7z.h"

#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace tolvane::exchange {
namespace {

// 65536 bytes: the read and write size for both directions and the read block size given to
// libarchive.
constexpr qint64 kChunk = 1 << 16;

// Deleters, so each libarchive object is freed on every return path.
struct WriterFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct ReaderFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

QString ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  // libarchive may have no error text; a fixed reason stands in so the message is never empty.
  return text ? QString::fromLocal8Bit(text) : QStringLiteral("the archive library gave no reason");
}

// Why a received archive cannot be read, as its reader can act on it, with the archive
// library's own words on a line of their own.
QString Unreadable(const QString& archive_file, archive* a) {
  // A missing file is told apart from a damaged one, so the reader knows whether anything arrived
  // at all.
  if (!QFileInfo::exists(archive_file)) {
    return QStringLiteral("%1 cannot be read: there is no such file").arg(archive_file);
  }
  QString text = QStringLiteral(
                     "%1 cannot be read: it is not a 7-Zip archive, or it is damaged or cut "
                     "short (it may not have arrived whole); nothing was unpacked from it")
                     .arg(archive_file);
  // The library's details are added only when they exist and are not empty.
  if (const char* details = archive_error_string(a); details != nullptr && *details != 0) {
    text += QStringLiteral("\nDetails: ") + QString::fromLocal8Bit(details);
  }
  return text;
}

}  // namespace

QString ArchiveCancelled() { return QStringLiteral("it was cancelled"); }

QString PackExchangeDatabase(const QString& database_file, const QString& archive_file, int level,
                             const store::ProgressFunction& progress) {
  QFile source(database_file);
  if (!source.open(QIODevice::ReadOnly)) {
    return QStringLiteral("%1 cannot be read: %2").arg(database_file, source.errorString());
  }
  // The archive is written beside its final name, so a failure or cancellation leaves any earlier
  // archive_file untouched.
  const QString partial = archive_file + QStringLiteral(".part");
  QString problem;
  {
    // The writer lives only in this block, so it is closed and freed before the rename below
    // touches the ".part" file.
    std::unique_ptr<archive, WriterFree> writer(archive_write_new());
    // The first setup step that fails short-circuits the rest; the level is clamped into 0 to 9,
    // so 12 becomes 9 and -1 becomes 0.
    if (archive_write_set_format_7zip(writer.get()) != ARCHIVE_OK ||
        archive_write_set_format_option(writer.get(), "7zip", "compression", "lzma2") !=
            ARCHIVE_OK ||
        archive_write_set_format_option(writer.get(), "7zip", "compression-level",
                                        QByteArray::number(std::clamp(level, 0, 9)).constData()) !=
            ARCHIVE_OK ||
        archive_write_open_filename(writer.get(), QFile::encodeName(partial).constData()) !=
            ARCHIVE_OK) {
      problem = ArchiveError(writer.get());
    } else {
      std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
      archive_entry_set_pathname(entry.get(), kArchiveMemberName);
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_perm(entry.get(), 0644);
      // The entry size is taken from the open file before any data is written, as the 7z header
      // declares it in advance.
      archive_entry_set_size(entry.get(), source.size());
      archive_entry_set_mtime(entry.get(), QFileInfo(source).lastModified().toSecsSinceEpoch(), 0);
      if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
        problem = ArchiveError(writer.get());
      }
      const QString step =
          QStringLiteral("Packing %1").arg(QString::fromLatin1(kArchiveMemberName));
      QByteArray chunk;
      qint64 packed = 0;
      // Progress is heard before each chunk: a 200000-byte file is read as 65536, 65536, 65536 and
      // 3392 bytes, and progress hears 0, 65536, 131072 and 196608.
      while (problem.isEmpty() && !source.atEnd()) {
        if (progress && !progress(step, packed, source.size())) {
          problem = ArchiveCancelled();
          break;
        }
        chunk = source.read(kChunk);
        packed += chunk.size();
        // An empty read before atEnd means a read error, not the end of the file.
        if (chunk.isEmpty()) {
          problem =
              QStringLiteral("%1 cannot be read: %2").arg(database_file, source.errorString());
        } else if (archive_write_data(writer.get(), chunk.constData(),
                                      static_cast<size_t>(chunk.size())) != chunk.size()) {
          problem = ArchiveError(writer.get());
        }
      }
      // Finishing and closing run only after a clean loop, so a cancellation is not replaced by a
      // close error.
      if (problem.isEmpty() && (archive_write_finish_entry(writer.get()) != ARCHIVE_OK ||
                                archive_write_close(writer.get()) != ARCHIVE_OK)) {
        problem = ArchiveError(writer.get());
      }
    }
  }
  if (problem.isEmpty()) {
    // rename() replaces an existing archive in one step.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                            QFile::encodeName(archive_file).toStdString(), error);
    if (error) {
      problem = QStringLiteral("%1 cannot be renamed to %2: %3")
                    .arg(partial, archive_file, QString::fromStdString(error.message()));
    }
  }
  // Any failure, the rename included, removes the ".part" file.
  if (!problem.isEmpty()) QFile::remove(partial);
  return problem;
}

QString UnpackExchangeDatabase(const QString& archive_file, const QString& target_file, qint64 room,
                               const store::ProgressFunction& progress) {
  // A negative room asks for the default; with 1000 MiB free beside the target, the reserve of 64
  // MiB leaves 936 MiB.
  if (room < 0) {
    // What the member may fill: the target folder's free space, less a reserve for the stores
    // that live beside it. A member that would take more is refused before the disk is full.
    constexpr qint64 kReserve = 64 << 20;
    room = QStorageInfo(QFileInfo(target_file).absolutePath()).bytesAvailable() - kReserve;
  }
  std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
  archive_read_support_format_7zip(reader.get());
  // All filters are enabled, but only the 7z format is accepted.
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), QFile::encodeName(archive_file).constData(),
                                 kChunk) != ARCHIVE_OK) {
    return Unreadable(archive_file, reader.get());
  }
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    // Members with another name or of another type are skipped without being read.
    if (!name || qstrcmp(name, kArchiveMemberName) != 0 ||
        archive_entry_filetype(entry) != AE_IFREG) {
      continue;
    }
    // QSaveFile writes beside the target and renames only on commit.
    QSaveFile target(target_file);
    // Every return below that comes before commit drops the QSaveFile, which discards its
    // temporary file.
    if (!target.open(QIODevice::WriteOnly)) {
      return QStringLiteral("%1 cannot be written: %2").arg(target_file, target.errorString());
    }
    const QString too_big =
        QStringLiteral("%1 unpacks to more than the %2 MB free beside %3; it was not unpacked")
            .arg(archive_file)
            .arg(std::max<qint64>(room, 0) >> 20)
            .arg(target_file);
    // A declared size is refused before reading, while the count below catches a member whose size
    // is missing or understated.
    if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) > room) {
      return too_big;
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 written = 0;
    // With no declared size, progress hears a total of 0.
    const qint64 size = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
    const QString step = QStringLiteral("Unpacking %1").arg(QFileInfo(archive_file).fileName());
    for (;;) {
      if (progress && !progress(step, written, size)) return ArchiveCancelled();
      const la_ssize_t read = archive_read_data(reader.get(), chunk.data(), kChunk);
      if (read < 0) {
        return Unreadable(archive_file, reader.get());
      }
      if (read == 0) break;
      written += read;
      // The running total is checked before each write, so at most one chunk past room is ever
      // read and none of it is written.
      if (written > room) return too_big;
      if (target.write(chunk.constData(), read) != read) {
        return QStringLiteral("%1 cannot be written: %2").arg(target_file, target.errorString());
      }
    }
    // A second member of the name would leave which one is the change set to chance (the
    // first may be garbage put before the real one): the archive is refused as a whole.
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
      const char* other = archive_entry_pathname(entry);
      if (other && qstrcmp(other, kArchiveMemberName) == 0) {
        return QStringLiteral(
                   "%1 holds %2 more than once, so which one is the change set "
                   "cannot be told")
            .arg(archive_file, QString::fromLatin1(kArchiveMemberName));
      }
    }
    // Anything but a clean end of the archive after the member counts as unreadable, and nothing
    // is committed.
    if (status != ARCHIVE_EOF) {
      return Unreadable(archive_file, reader.get());
    }
    if (!target.commit()) {
      return QStringLiteral("%1 cannot be written: %2").arg(target_file, target.errorString());
    }
    return {};
  }
  // The loop ended without a matching member: a read error is told apart from a plain absence.
  if (status != ARCHIVE_EOF) {
    return Unreadable(archive_file, reader.get());
  }
  return QStringLiteral("%1 holds no %2")
      .arg(archive_file, QString::fromLatin1(kArchiveMemberName));
}

}  // namespace tolvane::exchange
