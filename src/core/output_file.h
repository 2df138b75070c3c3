#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "core/folders.h"

namespace tolvane::core {

// What this site's own file `path` is ("the main database", "the settings file", ...), or
// empty text when it is none of them. Links are followed, also for a file that is not there
// yet but whose folder resolves to one of the site's folders.
QString SiteFileRole(const Folders& folders, const QString& path);

// What a file written for a user does with an existing path that is no regular file.
enum class OtherKinds {
  kRefuse,              // refuses it
  kRefuseUnlessForced,  // refuses it, saying that --force writes into a FIFO or device
  kWriteInto,           // writes straight into a FIFO or character device; refuses the rest
};

// A file the program writes for a user (a report, a sheet, a list). It is never one of the
// site's own files. A regular file is written under a working name beside it and takes its
// place only on Commit, so a failure leaves an earlier file as it was. A FIFO or character
// device is written into, never replaced, when `other_kinds` allows; a folder, socket or
// block device is always refused.
class OutputFile {
 public:
  OutputFile(const Folders& folders, const QString& path,
             OtherKinds other_kinds = OtherKinds::kRefuse);

  // Checks the path and opens it for writing. False with error() set when the path is
  // refused or cannot be opened; nothing has been written then.
  bool Open();
  // Where the content goes once Open succeeded.
  QIODevice& device();
  // Makes what was written the file. False with error() set when it could not be.
  bool Commit();
  // One or two sentences: why nothing (or not all) was written.
  const QString& error() const { return error_; }
  // Why writing the content failed; the file is then left as it was.
  QString WriteError() const;

 private:
  Folders folders_;
  QString path_;
  OtherKinds other_kinds_;
  QSaveFile replaced_;
  QFile stream_;
  bool into_stream_ = false;
  QString error_;
};

}  // namespace tolvane::core
