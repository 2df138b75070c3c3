#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <QUuid>
#include <random>

#include "store/helpers.h"
#include "store/prompter.h"

namespace tolvane::bench {

// Messages go to standard error; questions are answered no: nothing here waits for a person.
class StderrPrompter : public store::Prompter {
 public:
  void Message(const QString& text, const QString& title = {}) override {
    QTextStream(stderr) << (title.isEmpty() ? QString() : title + QStringLiteral(": ")) << text
                        << Qt::endl;
    ++messages_;
  }
  bool AskOkCancel(const QString& text, const QString& title = {}) override {
    Message(text, title);
    return false;
  }
  bool AskYesNo(const QString& text, const QString& title = {}) override {
    Message(text, title);
    return false;
  }
  void SetBusy(bool) override {}
  int messages() const { return messages_; }

 private:
  int messages_ = 0;
};

// Points unixODBC at a file inside the benchmark's site that does not exist, so that a data
// source ZEB defined on this machine cannot stand in for the generated store.
inline void IsolateDataSources(const QString& site) {
  qputenv("ODBCINI", QDir(site).filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
  qputenv("ODBCSYSINI", site.toLocal8Bit());
}

inline const QStringList kWords = {"seed",      "germplasm",  "infection",  "transmission",
                                   "embryo",    "laboratory", "incubation", "blotter",
                                   "symptoms",  "lesions",    "quarantine", "treatment",
                                   "fungicide", "storage",    "detection",  "ELISA",
                                   "PCR",       "indexing",   "inoculum",   "Côte d'Ivoire"};

// The peak resident memory of RUSAGE_SELF or RUSAGE_CHILDREN, in MB.
inline double PeakMb(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Runs `script` with the sqlite3 tool on `file` in a child forked from here; `ms` receives the
// time from the fork to the end of the wait. False, and why on standard error, on a failure.
inline bool RunSqlite3(const QString& sqlite3, const QString& file, const QString& script,
                       double& ms) {
  QElapsedTimer timer;
  timer.start();
  const pid_t child = fork();
  if (child == 0) {
    const QByteArray program = QFile::encodeName(sqlite3);
    const QByteArray path = QFile::encodeName(file);
    const QByteArray sql = script.toUtf8();
    execl(program.constData(), "sqlite3", "-batch", path.constData(), sql.constData(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ms = timer.nsecsElapsed() / 1e6;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  QTextStream(stderr) << "sqlite3 failed\n";
  return false;
}

// Random but repeatable content: words of the trade, numbers in a range, GUIDs.
class Filler {
 public:
  QString Words(int length) {
    QString text;
    while (text.size() < length) text += kWords.at(Pick(0, kWords.size() - 1)) + u' ';
    return text.trimmed();
  }
  int Pick(qsizetype low, qsizetype high) {
    return std::uniform_int_distribution<int>(static_cast<int>(low),
                                              static_cast<int>(high))(random_);
  }
  QString Guid() {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(Pick(0, 255));
    return store::RecordGuid(QUuid::fromRfc4122(bytes));
  }

 private:
  std::mt19937 random_{20100210};
};

}  // namespace tolvane::bench
