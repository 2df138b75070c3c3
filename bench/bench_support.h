#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <QUuid>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "store/helpers.h"
#include "store/prompter.h"

extern char** environ;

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

// What one program started by a ToolLauncher did.
struct ToolRun {
  double ms = 0;       // from the spawn to the end of the wait
  double peak_mb = 0;  // its peak resident memory
  bool ok = false;     // it ran and exited with 0
};

// Starts the sqlite3, 7zz and cp runs of a benchmark from a small process forked before the
// benchmark grows. Linux carries a process's peak memory across exec, so a program started
// straight from the grown benchmark would report the benchmark's peak as its own.
class ToolLauncher {
 public:
  // First thing in main, before Qt allocates anything.
  void Start() {
    int requests[2];
    int answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0) return;
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
      close(requests[1]);
      close(answers[0]);
      Serve(requests[0], answers[1]);
      _exit(0);
    }
    close(requests[0]);
    close(answers[1]);
    pid_ = pid;
    to_ = requests[1];
    from_ = answers[0];
  }

  // Runs `arguments` (the program's path first), its output thrown away. Says on standard
  // error when it failed.
  ToolRun Run(const QStringList& arguments) {
    ToolRun run;
    bool sent = pid_ > 0 && SendSize(to_, static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) {
      sent = sent && SendText(to_, QFile::encodeName(argument).toStdString());
    }
    if (!sent || !ReadAll(from_, &run, sizeof run)) run = {};
    if (!run.ok) QTextStream(stderr) << arguments.first() << " failed\n";
    return run;
  }

  ~ToolLauncher() {
    if (pid_ <= 0) return;
    close(to_);
    close(from_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  static bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = write(fd, bytes, size);
      if (written <= 0) return false;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }
  static bool ReadAll(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t got = read(fd, bytes, size);
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }
  static bool SendSize(int fd, std::size_t size) { return WriteAll(fd, &size, sizeof size); }
  static bool SendText(int fd, const std::string& text) {
    return SendSize(fd, text.size()) && WriteAll(fd, text.data(), text.size());
  }
  static bool ReceiveText(int fd, std::string& text) {
    std::size_t size = 0;
    if (!ReadAll(fd, &size, sizeof size)) return false;
    text.resize(size);
    return ReadAll(fd, text.data(), size);
  }

  static void Serve(int requests, int answers) {
    std::size_t count = 0;
    while (ReadAll(requests, &count, sizeof count)) {
      std::vector<std::string> arguments(count);
      for (std::string& argument : arguments) {
        if (!ReceiveText(requests, argument)) return;
      }
      const ToolRun run = Spawn(arguments);
      if (!WriteAll(answers, &run, sizeof run)) return;
    }
  }

  static ToolRun Spawn(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (!arguments.empty() &&
        posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      rusage usage{};
      if (wait4(pid, &status, 0, &usage) == pid) {
        run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        run.peak_mb = usage.ru_maxrss / 1024.0;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

// `text` as an SQL string literal.
inline QString SqlQuoted(const QString& text) {
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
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
