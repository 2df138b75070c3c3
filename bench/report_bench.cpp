// Times two reports on a generated site against the sqlite3 command-line tool running the
// same statements: the Crop list with synonyms and references, and the PathogenCrop list
// with every column. Each is timed to the filled grid (the real report window, headless) and
// to a CSV file. Not part of the tests.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "bench_support.h"
#include "core/output_file.h"
#include "core/session.h"
#include "records/lookup_lists.h"
#include "reports/csv_writer.h"
#include "reports/report_builder.h"
#include "reports/windows/frm_report_grid.h"

namespace {

using namespace tolvane;

// Times two reports on a site against the sqlite3 tool running the same statements, printing
// medians, ratios to sqlite3 and the process's peak memory. For each case the session's show
// switches and report criteria are set first, then every round times three things in turn: filling
// a freshly built report grid, building the same report again and writing it to a CSV file, and an
// sqlite3 process writing its CSV output to a file. The first round of each case is untimed. The
// exit status is 1 if the prompter received any message, even after a full report.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Takes the upper of the two middle values for an even count: sorted {1, 2, 3, 4} gives 3, not
// 2.5. The vector must not be empty; each one here holds exactly runs values, and runs is at least
// 1.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One report to time: list_type is the name passed to ListTypeFromName, and show_keys are the
// settings switches turned on while every other switch is off.
struct Case {
  const char* name;
  const char* list_type;
  std::vector<const char*> show_keys;
  // The statements the builder runs for this report, as sqlite3 takes them.
  QString statements;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2) {
    err << "Usage: tolvane-bench-report SITE [runs]" << Qt::endl;
    return 2;
  }
  const QString site = arguments[1];
  // Defaults to 5; text that is not a number parses to 0 and, like a negative count, is raised to
  // 1.
  const int runs = std::max(1, arguments.value(2, QStringLiteral("5")).toInt());
  bench::IsolateDataSources(site);
  bench::StderrPrompter prompter;
  store::Clock clock;
  core::Session session(prompter, clock, site);
  if (!session.StartUp()) return 1;
  const QString file = session.folders().MainDatabaseFile();
  const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite.isEmpty()) {
    err << "sqlite3 is not on the PATH; it is the baseline" << Qt::endl;
    return 1;
  }
  // Crop names are read once here, outside every timed round.
  session.SetCropNames(records::ReadCropNamesAndIds(session.main()).crops);
  // Both output files are overwritten each round and go away with this folder when main returns.
  QTemporaryDir scratch;

  const std::vector<Case> cases = {
      {"Crop list, synonyms and references",
       "CropList",
       {"ShowCropSynonyms=", "ShowCropLinks="},
       QStringLiteral(
           "Select Count(*) As xCount From Crop;"
           "Select CropSynonym.CropSynonym, CropSynonym.CropID From CropSynonym Where "
           "CropSynonym.CropID In (Select Crop.CropID From Crop) Order by CropSynonym.CropID, "
           "CropSynonym.CropSynonym;"
           "Select Link.Link, CropLink.CropID From CropLink Inner Join Link on CropLink.LinkID = "
           "Link.LinkID Where CropLink.CropID In (Select Crop.CropID From Crop) Order by "
           "CropLink.CropID, Link.Link;"
           "Select Crop.CropName, Crop.CropID From Crop Order by Crop.CropName;")},
      {"PathogenCrop list, every column",
       "PathogenCropList",
       {"ShowPathogenCropID=", "ShowPathogenCropGUID=", "ShowPathogenCropTitle=",
        "ShowPathogenCropDesc=", "ShowPathCropImportance=", "ShowPathCropSignificance=",
        "ShowPathCropSymptoms=", "ShowBiologyTransmission=", "ShowPathCropDetection=",
        "ShowPathCropTreatment=", "ShowParticleMorphology=", "ShowPathCropCause=",
        "ShowGeographicalDistribution=", "ShowPathogenCropAddedBy=", "ShowPathogenCropChangedBy="},
       QStringLiteral(
           "Select Count(*) As xCount From PathogenCrop;"
           "Select Title, PathogenCropID, PathogenCropGUID, Description, Importance, "
           "Significance, Symptoms, BiologyTransmission, Detection_or_Indexing, Treatment, "
           "ParticleMorphology, Cause, GeographicalDistribution, AddedByUser, AddedByDate, "
           "AddedByTime, ChangedByUser, ChangedByDate, ChangedByTime From PathogenCrop Order by "
           "Title;")},
  };

  out << "Report benchmark on " << file << ", median of " << runs << " runs\n";
  for (const Case& bench_case : cases) {
    // Clearing every switch first keeps the previous case's columns out of this one.
    session.settings().switches.fill(false);
    for (const char* key : bench_case.show_keys) {
      session.settings().SetSwitch(QString::fromLatin1(key), true);
    }
    // Only the list type is set; the four other criteria stay empty, so the report covers every
    // row.
    session.report_criteria() = {QString::fromLatin1(bench_case.list_type), {}, {}, {}, {}};
    std::vector<double> grid_ms, csv_ms, sqlite_ms;
    qsizetype rows = 0;
    // Runs runs + 1 rounds; round 0 warms the caches and is dropped by the run > 0 checks, so runs
    // = 5 gives six rounds and five timings of each kind.
    for (int run = 0; run <= runs; ++run) {
      QElapsedTimer timer;
      {
        // The window is made before the clock starts; its fill is what is timed.
        reports::FrmReportGrid grid(session);
        timer.start();
        grid.Fill();
        const double elapsed = timer.nsecsElapsed() / 1e6;
        // The printed row count comes from the last round's grid.
        rows = grid.report().RowCount();
        if (run > 0) grid_ms.push_back(elapsed);
      }
      // This timing includes building the report from the store again, not only writing the file.
      timer.start();
      reports::Report report;
      reports::ReportBuilder(session).Build(
          *reports::ListTypeFromName(QString::fromLatin1(bench_case.list_type)),
          session.report_criteria(), report);
      core::OutputFile csv(session.folders(), scratch.filePath(QStringLiteral("r.csv")));
      // A failed write stops the benchmark and skips every remaining case.
      if (!reports::WriteCsvFile(report, csv)) return 1;
      const double csv_elapsed = timer.nsecsElapsed() / 1e6;
      if (run > 0) csv_ms.push_back(csv_elapsed);

      QProcess process;
      // Sending sqlite3's output to a file makes it pay for a file write, as the CSV timing does.
      process.setStandardOutputFile(scratch.filePath(QStringLiteral("s.csv")));
      timer.start();
      process.start(sqlite, {QStringLiteral("-csv"), QStringLiteral("-readonly"), file,
                             bench_case.statements});
      // Waits with no timeout; a crash or a nonzero exit ends the benchmark and prints what
      // sqlite3 wrote to stderr.
      if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        err << "sqlite3 failed: " << process.readAllStandardError() << Qt::endl;
        return 1;
      }
      const double sqlite_elapsed = timer.nsecsElapsed() / 1e6;
      if (run > 0) sqlite_ms.push_back(sqlite_elapsed);
    }
    const double sqlite_median = Median(sqlite_ms);
    out << "\n"
        << bench_case.name << " (" << rows << " grid rows)\n"
        << "  filled grid  median " << QString::number(Median(grid_ms), 'f', 1) << " ms  ("
        << QString::number(Median(grid_ms) / sqlite_median, 'f', 2) << "x sqlite3)\n"
        << "  CSV file     median " << QString::number(Median(csv_ms), 'f', 1) << " ms  ("
        << QString::number(Median(csv_ms) / sqlite_median, 'f', 2) << "x sqlite3)\n"
        << "  sqlite3 -csv median " << QString::number(sqlite_median, 'f', 1)
        << " ms (process start included)\n";
  }
  out << "\npeak memory of the benchmark " << QString::number(PeakMegabytes(), 'f', 1) << " MB\n";
  // The results are printed either way; any prompter message still makes the exit status 1.
  return prompter.messages() == 0 ? 0 : 1;
}
