#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvane::core {

// The archive of country flags: one GIF per country, named by the lower-case ISO 2 letter
// code followed by ".gif".
inline constexpr char kFlagArchiveName[] = "FLAG.ZIP";

// A member larger than this is no flag (they are a few kilobytes); reading stops there so
// that a damaged archive cannot fill the memory.
inline constexpr qint64 kMaxFlagBytes = 1024 * 1024;

// The places the flag archive may be, in the order they are tried: the program folder, the
// folder of the executable, then the share folder of an installation beside it.
QStringList FlagArchiveCandidates(const QString& program_folder);

// The first of the candidates that is a file; empty text when none is.
QString FindFlagArchive(const QString& program_folder);

// The archive member holding the flag of a country: "ke.gif" for "KE". Only a code of two
// letters A to Z names one, so whatever is typed into the code box never becomes a path.
std::optional<QString> FlagMemberName(const QString& iso2);

// What reading one member of a ZIP archive gave.
struct ZipMember {
  enum class Outcome {
    kRead,          // `bytes` holds the member
    kNotExtracted,  // no such archive or member, or the archive is damaged
    kFailed,        // the reader itself could not work; `failure` says why
  };
  Outcome outcome = Outcome::kNotExtracted;
  QByteArray bytes;
  QString failure;
};

// Reads the member named exactly `member_name` (letter case aside) from the ZIP archive at
// `archive_path` into memory. Nothing is written anywhere.
ZipMember ExtractZIPfile(const QString& archive_path, const QString& member_name);

// The flag of a country, ready to show: its GIF bytes, or the message to show instead.
struct FlagPicture {
  QString file_name;  // the member asked for, as the messages name it
  QByteArray gif;     // empty when there is no flag
  QString message;    // empty when there is one
};

// "Flag could not be unzipped : " and the member's name.
QString FlagNotUnzipped(const QString& file_name);

// Reads the flag of `iso2` from the flag archive found for `program_folder`. Needs no widget.
FlagPicture ReadFlag(const QString& program_folder, const QString& iso2);

}  // namespace tolvane::core
