// Times the main window's load on a generated site against the sqlite3 command-line tool
// running the same statements on the same file, and reports both peaks of memory.
//
// Usage: tolvane-bench-load <site folder> [repetitions]
// Run headless: QT_QPA_PLATFORM=offscreen (bench/run sets it).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/session.h"
#include "editing/editing_tabs.h"
#include "shell/frm_main.h"

extern char** environ;

namespace tolvane::bench {
namespace {

// The statements the load runs, in its order; sqlite3 runs exactly these.
const QStringList kLoadStatements = {
    "Select Country From Country Order by Country",
    "Select CropID, CropName From Crop Order by CropName",
    "Select Distinct Type From CropSynonym Order by Type",
    "Select Distinct Region From Country Order by Region",
    "Select Distinct Type From Pathogen Order by Type",
    "Select Pathogen From Pathogen Order by Pathogen",
    "Select Distinct Type From PathogenSynonym Order by Type",
    "Select Distinct Type From Link Order by Type",
    "Select Link, Description From Link Order by Link",
    "Select Distinct Importance From PathogenCrop Order by Importance",
};

// What is timed. Building the window is not part of the load; Load() is, and nothing else.
// Until the main window class has its own load, this is a bare window with the main form
// whose lists are filled in the load's order.
// The real main window with every editing tab, as the program builds it after sign-in.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(core::Session& session) : window_(session) {
    editing::InstallEditingTabs(window_);
  }

  // The timed call: the main window's whole load, every lookup list among it.
  void Load() { window_.Load(); }

  int Items(const char* box_name) const {
    const auto* box = window_.findChild<QComboBox*>(QString::fromLatin1(box_name));
    return box ? box->count() : -1;
  }

 private:
  shell::FrmMain window_;
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double PeakMegabytes(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;  // Linux counts kilobytes
}

struct ChildRun {
  double milliseconds = 0;
  double peak_megabytes = 0;   // of sqlite3 alone
  double floor_megabytes = 0;  // the least any child of the launcher can report
  bool ok = false;
};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteText(int fd, const std::string& text) {
  const std::size_t size = text.size();
  return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), size);
}

bool ReadText(int fd, std::string& text) {
  std::size_t size = 0;
  if (!ReadAll(fd, &size, sizeof size)) return false;
  text.resize(size);
  return ReadAll(fd, text.data(), size);
}

// Runs sqlite3 for the benchmark from a small process forked before this one grows. Linux
// carries a process's peak memory across exec, so a child started straight from the loaded
// benchmark would report the benchmark's peak as its own.
class Launcher {
 public:
  // First thing in main, before Qt allocates anything.
  void Start() {
    int requests[2], answers[2];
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

  // One run of sqlite3 on the file, read-only, its output thrown away; timed from the spawn
  // to the end of the wait.
  ChildRun Run(const std::string& program, const std::string& file, const std::string& sql) {
    ChildRun run;
    if (pid_ <= 0 || !WriteText(to_, program) || !WriteText(to_, file) || !WriteText(to_, sql) ||
        !ReadAll(from_, &run, sizeof run)) {
      return {};
    }
    return run;
  }

  ~Launcher() {
    if (pid_ <= 0) return;
    close(to_);
    close(from_);
    waitpid(pid_, nullptr, 0);
  }

 private:
  static void Serve(int requests, int answers) {
    std::string program, file, sql;
    while (ReadText(requests, program) && ReadText(requests, file) && ReadText(requests, sql)) {
      ChildRun run = Spawn(program, file, sql);
      rusage own{};
      getrusage(RUSAGE_SELF, &own);
      run.floor_megabytes = own.ru_maxrss / 1024.0;
      if (!WriteAll(answers, &run, sizeof run)) break;
    }
  }

  static ChildRun Spawn(std::string program, std::string file, std::string sql) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = "sqlite3", batch = "-batch", readonly = "-readonly";
    char* argv[] = {name.data(), batch.data(), readonly.data(), file.data(), sql.data(), nullptr};
    ChildRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) {
      int status = 0;
      rusage usage{};
      if (wait4(pid, &status, 0, &usage) == pid) {
        run.milliseconds = Milliseconds(Clock::now() - start);
        run.peak_megabytes = usage.ru_maxrss / 1024.0;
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

int Run(Launcher& launcher, const QString& site, int repetitions) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  IsolateDataSources(site);
  StderrPrompter prompter;
  store::Clock clock;
  core::Session session(prompter, clock, site);
  if (!session.StartUp()) return 1;
  const QString file = session.folders().MainDatabaseFile();
  // A site on a server loads from it; the file beside it is sqlite3's copy of the same rows.
  if (!session.main().server() && session.main().location() != file) {
    err << "The main connection is not the generated file " << file << Qt::endl;
    return 1;
  }
  const auto count = [&](const char* table) {
    return session.main()
        .Scalar(QStringLiteral("SELECT COUNT(*) FROM ") +
                store::SqlName(QString::fromLatin1(table)))
        .toInt();
  };
  const int crops = count("Crop");
  const int pathogens = count("Pathogen");
  if (crops == 0) {
    err << "The store in " << site << " holds no crops: run tolvane-bench-generate first"
        << Qt::endl;
    return 1;
  }
  const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite.isEmpty()) {
    err << "sqlite3 is not on the PATH; it is the baseline" << Qt::endl;
    return 1;
  }
  const QByteArray sql = (kLoadStatements.join(QStringLiteral(";\n")) + u';').toUtf8();
  const double peak_before = PeakMegabytes(RUSAGE_SELF);

  // One untimed round of each first: both then read a file the system has cached.
  std::vector<double> ours, theirs;
  double sqlite_peak = 0, launcher_floor = 0;
  int crop_items = 0, pathogen_items = 0, link_items = 0;
  const auto time_ours = [&](bool keep) {
    auto window = std::make_unique<WindowUnderTest>(session);
    const auto start = Clock::now();
    window->Load();
    const double elapsed = Milliseconds(Clock::now() - start);
    if (keep) ours.push_back(elapsed);
    crop_items = window->Items("cmbCropName");
    pathogen_items = window->Items("cmbPathogenName");
    link_items = window->Items("cmbLink");
  };
  const auto time_sqlite = [&](bool keep) {
    const ChildRun run =
        launcher.Run(sqlite.toStdString(), file.toLocal8Bit().toStdString(), sql.toStdString());
    if (!run.ok) return false;
    if (keep) theirs.push_back(run.milliseconds);
    sqlite_peak = std::max(sqlite_peak, run.peak_megabytes);
    launcher_floor = std::max(launcher_floor, run.floor_megabytes);
    return true;
  };
  time_ours(false);
  if (!time_sqlite(false)) {
    err << "sqlite3 failed on " << file << Qt::endl;
    return 1;
  }
  for (int i = 0; i < repetitions; ++i) {
    // Alternating who goes first keeps a drift of the machine from favouring either side.
    if (i % 2 == 0) {
      time_ours(true);
      time_sqlite(true);
    } else {
      time_sqlite(true);
      time_ours(true);
    }
  }
  if (prompter.messages() > 0 || crop_items != crops || pathogen_items != pathogens) {
    err << "The load did not fill every list: " << crop_items << " of " << crops << " crops, "
        << pathogen_items << " of " << pathogens << " pathogens" << Qt::endl;
    return 1;
  }
  if (static_cast<int>(theirs.size()) != repetitions) {
    err << "sqlite3 failed during the repetitions" << Qt::endl;
    return 1;
  }

  const double our_median = Median(ours);
  const double their_median = Median(theirs);
  const double ratio = our_median / their_median;
  const auto range = [](const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("(min %1, max %2)").arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
  };
  const auto ms = [](double value) { return QStringLiteral("%1 ms").arg(value, 7, 'f', 1); };
  out << "Main window load benchmark\n"
      << "  store       " << file << " ("
      << QString::number(QFileInfo(file).size() / 1048576.0, 'f', 1) << " MB)\n"
      << "              " << crops << " crops, " << pathogens << " pathogens, " << count("Link")
      << " references, " << count("Country") << " countries, " << count("User") << " users\n"
      << "  lists       " << crop_items << " items per crop box, " << pathogen_items
      << " per pathogen box, " << link_items << " references\n"
      << "  runs        " << repetitions << " of each, alternating, after one untimed round\n"
      << "  ours        median " << ms(our_median) << "  " << range(ours) << "\n"
      << "  sqlite3     median " << ms(their_median) << "  " << range(theirs)
      << "  (process start, 10 statements, output to /dev/null)\n"
      << "  ratio       " << QString::number(ratio, 'f', 2) << "x ours / sqlite3 ("
      << (ratio < 3 ? "under" : "NOT under") << " the aim of 3x)\n"
      << "  peak memory ours " << QString::number(PeakMegabytes(RUSAGE_SELF), 'f', 1)
      << " MB (before the first load " << QString::number(peak_before, 'f', 1) << " MB); sqlite3 "
      << QString::number(sqlite_peak, 'f', 1) << " MB (its launcher's own "
      << QString::number(launcher_floor, 'f', 1) << " MB)\n";
  out.flush();
  return 0;
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
  tolvane::bench::Launcher launcher;
  launcher.Start();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool numeric = true;
  const int repetitions = args.size() > 2 ? args[2].toInt(&numeric) : 9;
  if (args.size() < 2 || args.size() > 3 || !numeric || repetitions < 1) {
    QTextStream(stderr) << "Usage: tolvane-bench-load <site folder> [repetitions]" << Qt::endl;
    return 2;
  }
  return tolvane::bench::Run(launcher, QDir(args[1]).absolutePath(), repetitions);
}
