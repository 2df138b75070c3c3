/*
 * Keeps a user's output file from landing on the site's own files and writes it in one of two
 * ways. Open first resolves the path and compares it with every file SiteFiles lists, journals and
 * working names included. It then asks OtherKind what an existing path is: a FIFO or character
 * device may be written straight into through stream_, anything else that is no regular file is
 * refused, and a regular or new file goes through the save file replaced_. The caller writes to
 * device() and ends with Commit; error_ keeps the sentence for the last refusal or failure.
 */
#include "core/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "store/server_setting.h"
#include "store/store_files.h"

namespace tolvane::core {
namespace {

// The names the exchange gives its working files, beside the exchange database.
constexpr const char* kExchangeArchive = "ZEB_Import.7z";
constexpr const char* kExchangeWorkFiles[] = {"ZEB_Import_Work.mdb", "ZEB_Import_New.mdb"};
constexpr const char* kExchangeWorkArchives[] = {"ZEB_Import_New.7z", "ZEB_Import_Old.7z"};
// What SQLite keeps beside a database while it writes to it.
constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};
// The name a file is made under before it takes its place.
constexpr char kPart[] = ".part";

// Where `path` leads: links followed to the end, the result made canonical; for a file that
// is not there (yet), its folder's canonical path and its name.
QString Resolved(const QString& path) {
  // A relative path is taken from the current folder, and its ".." parts are dropped as text
  // before any link is followed, so two spellings of one place compare equal.
  QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
  // Bounded, since links may go round in a circle.
  for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  // canonicalFilePath also resolves links in the folders above, so a path reached through a linked
  // folder still matches.
  if (info.exists()) return info.canonicalFilePath();
  // For a file not there yet, only its folder can be made canonical: a new name under a link to
  // the main database folder resolves into that folder.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  // With the folder missing as well, the cleaned absolute path is all that is left to compare.
  if (folder.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
  return QDir(folder).filePath(info.fileName());
}

using Role = std::pair<QString, QString>;  // a file, what it is

// The three journal names get the same description, so writing over a -wal or -journal file of a
// store is refused just like the store itself.
void AddStore(std::vector<Role>& files, const QString& file, const QString& what) {
  files.emplace_back(file, what);
  for (const char* journal : kJournals) {
    files.emplace_back(file + QLatin1String(journal), QStringLiteral("a journal of ") + what);
  }
}

// SiteFileRole takes the first entry that matches, so the order here decides which description is
// shown if two entries resolve to the same path.
std::vector<Role> SiteFiles(const Folders& folders) {
  const QDir program(folders.program);
  const QDir main(folders.main_database);
  const QDir exchange(folders.exchange);
  std::vector<Role> files;
  files.emplace_back(folders.SettingsFile(), QStringLiteral("the settings file"));
  files.emplace_back(program.filePath(QStringLiteral("exchange.ini")),
                     QStringLiteral("the exchange settings"));
  files.emplace_back(program.filePath(QString::fromLatin1(store::kServerSettingsFileName)),
                     QStringLiteral("the server settings"));
  AddStore(files, folders.MainDatabaseFile(), QStringLiteral("the main database"));
  AddStore(files, main.filePath(QString::fromLatin1(kImportBackupFileName)),
           QStringLiteral("the backup of the main database"));
  AddStore(files, main.filePath(QString::fromLatin1(kImportBackupWorkingFileName)),
           QStringLiteral("the backup of the main database"));
  files.emplace_back(main.filePath(QString::fromLatin1(kImportLockFileName)),
                     QStringLiteral("the lock of a running import"));
  AddStore(files, folders.ExchangeDatabaseFile(), QStringLiteral("the exchange database"));
  const QString archive = exchange.filePath(QString::fromLatin1(kExchangeArchive));
  files.emplace_back(archive, QStringLiteral("the exchange archive"));
  files.emplace_back(archive + QLatin1String(kPart), QStringLiteral("the exchange archive"));
  AddStore(files, exchange.filePath(QString::fromLatin1(kUnpackedExchangeFileName)),
           QStringLiteral("a working copy of the exchange database"));
  for (const char* name : kExchangeWorkFiles) {
    AddStore(files, exchange.filePath(QString::fromLatin1(name)),
             QStringLiteral("a working copy of the exchange database"));
  }
  for (const char* name : kExchangeWorkArchives) {
    const QString file = exchange.filePath(QString::fromLatin1(name));
    files.emplace_back(file, QStringLiteral("a working copy of the exchange archive"));
    files.emplace_back(file + QLatin1String(kPart),
                       QStringLiteral("a working copy of the exchange archive"));
  }
  return files;
}

// What kind of path that is no regular file `path` is, links followed; empty text for a
// regular file or a path that does not exist.
QString OtherKind(const QString& path, bool* stream) {
  std::error_code error;
  // With the error code, status does not throw. A missing path gives not_found, and other failures
  // give none; both fall into the empty-text case, so the open that follows judges the path.
  const auto status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
  *stream = false;
  // Only a FIFO or character device sets *stream, since content can be written into those in order
  // without replacing them; /dev/null, for example, is a character device.
  switch (status.type()) {
    case std::filesystem::file_type::directory:
      return QStringLiteral("a folder");
    case std::filesystem::file_type::fifo:
      *stream = true;
      return QStringLiteral("a FIFO");
    case std::filesystem::file_type::character:
      *stream = true;
      return QStringLiteral("a character device");
    case std::filesystem::file_type::block:
      return QStringLiteral("a block device");
    case std::filesystem::file_type::socket:
      return QStringLiteral("a socket");
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
      return {};
    default:
      return QStringLiteral("no regular file");
  }
}

}  // namespace

// Both sides are resolved, so a link, a relative path or a path with ".." still meets the site
// file it leads to.
QString SiteFileRole(const Folders& folders, const QString& path) {
  const QString target = Resolved(path);
  for (const auto& [file, what] : SiteFiles(folders)) {
    if (Resolved(file) == target) return what;
  }
  return {};
}

OutputFile::OutputFile(const Folders& folders, const QString& path, OtherKinds other_kinds)
    : folders_(folders), path_(path), other_kinds_(other_kinds), replaced_(path), stream_(path) {
  // A file that cannot be renamed into place is refused rather than overwritten bit by bit.
  replaced_.setDirectWriteFallback(false);
}

bool OutputFile::Open() {
  const QString shown = QDir::toNativeSeparators(path_);
  // The site check runs before anything is opened, because opening the save file already makes its
  // working file beside the target.
  if (const QString what = SiteFileRole(folders_, path_); !what.isEmpty()) {
    error_ = QStringLiteral(
                 "%1 is one of this site's own files (%2); choose another file. "
                 "Nothing was written.")
                 .arg(shown, what);
    return false;
  }
  bool stream = false;
  if (const QString kind = OtherKind(path_, &stream); !kind.isEmpty()) {
    // A folder, socket or block device is refused in every mode. A FIFO or character device is
    // refused unless kWriteInto, and only under kRefuseUnlessForced does the message point to
    // --force.
    if (!stream || other_kinds_ != OtherKinds::kWriteInto) {
      error_ = stream && other_kinds_ == OtherKinds::kRefuseUnlessForced
                   ? QStringLiteral(
                         "%1 is %2, not a regular file; give --force to write into "
                         "it. Nothing was written.")
                         .arg(shown, kind)
                   : QStringLiteral(
                         "%1 is %2, not a regular file; choose another file. "
                         "Nothing was written.")
                         .arg(shown, kind);
      return false;
    }
    // Set before the open, so WriteError and device() use the stream from here on.
    into_stream_ = true;
    // Unbuffered, so each write reaches the FIFO or device at once rather than waiting in QFile's
    // buffer.
    if (!stream_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      error_ = QStringLiteral("%1 cannot be written: %2").arg(shown, stream_.errorString());
      return false;
    }
    return true;
  }
  // A path that does not exist comes here too. With the direct-write fallback off, the open fails
  // when no working file can be made beside the target.
  if (!replaced_.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("%1 cannot be written: %2. Nothing was written.")
                 .arg(shown, replaced_.errorString());
    return false;
  }
  return true;
}

QIODevice& OutputFile::device() {
  if (into_stream_) return stream_;
  return replaced_;
}

QString OutputFile::WriteError() const {
  const QFileDevice& device = into_stream_ ? static_cast<const QFileDevice&>(stream_) : replaced_;
  return QStringLiteral("%1 could not be written: %2")
      .arg(QDir::toNativeSeparators(path_), device.errorString());
}

bool OutputFile::Commit() {
  if (into_stream_) {
    stream_.close();
    // A stream cannot be taken back, so this message says only that the content may stop short,
    // not that nothing was written.
    if (stream_.error() == QFileDevice::NoError) return true;
    error_ = QStringLiteral("%1 could not be written to the end: %2")
                 .arg(QDir::toNativeSeparators(path_), stream_.errorString());
    return false;
  }
  // commit renames the working file over the target; when it fails, QSaveFile drops the working
  // file and the earlier file stays.
  if (replaced_.commit()) return true;
  error_ = QStringLiteral("%1 could not be written: %2; an earlier file was left as it was.")
               .arg(QDir::toNativeSeparators(path_), replaced_.errorString());
  return false;
}

}  // namespace tolvane::core
