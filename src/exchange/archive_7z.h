#pragma once

#include <QString>

#include "store/prompter.h"

namespace tolvane::exchange {

// The one member of a change-set archive, under its bare name.
inline constexpr char kArchiveMemberName[] = "ZEB_Import.mdb";

// The LZMA2 level a change set is packed at unless exchange.ini says otherwise: level 1 packs
// a 100 MB exchange database in a few seconds, where level 3 takes twice as long for an
// archive a seventh smaller and the library's default of 6 over a minute for one a third
// smaller. 7-Zip reads every level.
inline constexpr int kDefaultArchiveLevel = 1;

// Packs `database_file` into a new 7z archive (LZMA2 at `level`, 0 to 9) as its single member
// ZEB_Import.mdb.
// The archive is written under a temporary name and renamed at the end, so a failure never
// leaves a half-written `archive_file`. Empty text, or why it failed.
// `progress`, when given, hears how many bytes of the database were packed; when it answers
// false the packing stops and nothing is left behind.
QString PackExchangeDatabase(const QString& database_file, const QString& archive_file,
                             int level = kDefaultArchiveLevel,
                             const store::ProgressFunction& progress = {});

// Reads the member ZEB_Import.mdb of a 7z archive into `target_file` (written under a
// temporary name, then renamed); an archive that holds that name twice is refused. Only that
// member is read, and only into the file given:
// no path stored in the archive is ever used. A member larger than `room` bytes (by default
// the free space beside the target, less a reserve) is refused, whatever its archive's size.
// Empty text, or why it failed.
// `progress`, when given, hears how many bytes were unpacked; false stops the unpacking.
QString UnpackExchangeDatabase(const QString& archive_file, const QString& target_file,
                               qint64 room = -1, const store::ProgressFunction& progress = {});

// What the two above say when their progress function asked them to stop.
QString ArchiveCancelled();

}  // namespace tolvane::exchange
