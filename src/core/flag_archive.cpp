/*
 * Finds the flag archive, turns a country code into a member name, and reads that member into
 * memory with libarchive. ReadFlag ties these together. FlagMemberName accepts only two ASCII
 * letters, and FindFlagArchive takes the first candidate path that is a file. ExtractZIPfile scans
 * the headers for the member, letter case aside, and refuses anything that is not a regular file
 * or that exceeds kMaxFlagBytes. Its outcome picks the message shown in place of a picture:
 * kNotExtracted gives the could-not-be-unzipped text, and kFailed gives the reader's failure.
 */
#include "core/flag_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace tolvane::core {
namespace {

struct ReaderDeleter {
  // The unique_ptr frees the reader on every early return below, which also closes an opened
  // archive.
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

// The name a member is stored under; names that are not UTF-8 are read in the locale's
// encoding, as libarchive gives them.
QString MemberPath(archive_entry* entry) {
  // The UTF-8 form is preferred; the raw form is the fallback when libarchive cannot give one.
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
  if (const char* local = archive_entry_pathname(entry)) return QString::fromLocal8Bit(local);
  return {};
}

}  // namespace

QString FlagNotUnzipped(const QString& file_name) {
  return QStringLiteral("Flag could not be unzipped : ") + file_name.trimmed();
}

QStringList FlagArchiveCandidates(const QString& program_folder) {
  const QString name = QString::fromLatin1(kFlagArchiveName);
  QStringList candidates;
  // An empty folder would make the name relative to whatever the current directory is.
  if (!program_folder.trimmed().isEmpty()) candidates << QDir(program_folder).filePath(name);
  // Without an application object there is no executable folder, so only the program folder is
  // tried.
  if (QCoreApplication::instance()) {
    const QDir beside(QCoreApplication::applicationDirPath());
    candidates << beside.filePath(name)
               << QDir::cleanPath(
                      beside.filePath(QStringLiteral(TOLVANE_SHARE_FROM_BIN "/") + name));
  }
  return candidates;
}

QString FindFlagArchive(const QString& program_folder) {
  for (const QString& candidate : FlagArchiveCandidates(program_folder)) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

std::optional<QString> FlagMemberName(const QString& iso2) {
  const QString code = iso2.trimmed();
  if (code.size() != 2) return std::nullopt;
  for (const QChar letter : code) {
    const char16_t c = letter.unicode();
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return std::nullopt;
  }
  return code.toLower() + QStringLiteral(".gif");
}

ZipMember ExtractZIPfile(const QString& archive_path, const QString& member_name) {
  ZipMember result;
  // An empty path, which FindFlagArchive gives when no archive is found, ends as kNotExtracted
  // rather than kFailed.
  if (archive_path.isEmpty() || member_name.isEmpty()) return result;
  Reader reader(archive_read_new());
  if (!reader) {
    result.outcome = ZipMember::Outcome::kFailed;
    result.failure = QStringLiteral("The ZIP reader could not be created");
    return result;
  }
  archive_read_support_format_zip(reader.get());
  // A missing or unreadable archive is reported as not extracted, just like a missing member.
  if (archive_read_open_filename(reader.get(), QFile::encodeName(archive_path).constData(),
                                 16 * 1024) != ARCHIVE_OK) {
    return result;
  }
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    // The scan stops at the first name that matches; reaching the end or a fatal error means there
    // is no such member, and a warning is still read on.
    if (status == ARCHIVE_EOF || status == ARCHIVE_FATAL) return result;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return result;
    if (MemberPath(entry).compare(member_name, Qt::CaseInsensitive) == 0) break;
  }
  if (archive_entry_filetype(entry) != AE_IFREG) return result;
  // The size in the header is checked first when there is one; the read loop checks again, since a
  // header may lack the size.
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > kMaxFlagBytes) {
    return result;
  }
  QByteArray bytes;
  char buffer[16 * 1024];
  for (;;) {
    const la_ssize_t read = archive_read_data(reader.get(), buffer, sizeof buffer);
    if (read < 0) return result;  // damaged data: a wrong checksum or a broken stream
    if (read == 0) break;
    // The check comes before appending, so no more than kMaxFlagBytes are ever held; with exactly
    // 1 MiB read, any further non-empty chunk stops the read.
    if (bytes.size() + read > kMaxFlagBytes) return result;
    bytes.append(buffer, static_cast<qsizetype>(read));
  }
  result.outcome = ZipMember::Outcome::kRead;
  result.bytes = std::move(bytes);
  return result;
}

FlagPicture ReadFlag(const QString& program_folder, const QString& iso2) {
  FlagPicture flag;
  // This is set before the code is checked, so the message for a bad code still names what was
  // asked for: "k1.gif" for "K1". A valid code then replaces it with the trimmed member name.
  flag.file_name = iso2.toLower() + QStringLiteral(".gif");
  const std::optional<QString> member = FlagMemberName(iso2);
  if (!member) {
    flag.message = FlagNotUnzipped(flag.file_name);
    return flag;
  }
  flag.file_name = *member;
  const ZipMember read = ExtractZIPfile(FindFlagArchive(program_folder), *member);
  switch (read.outcome) {
    case ZipMember::Outcome::kRead:
      flag.gif = read.bytes;
      break;
    case ZipMember::Outcome::kNotExtracted:
      flag.message = FlagNotUnzipped(flag.file_name);
      break;
    case ZipMember::Outcome::kFailed:
      flag.message = QStringLiteral("Error in ExtractZIPfile : ") + read.failure;
      break;
  }
  return flag;
}

}  // namespace tolvane::core
