/*
 * Runs the tool's report and evidence commands. Parse splits the arguments into named options,
 * --force and plain words; each command then checks its own combination, starts the session and
 * writes through an OutputFile that OutputFor builds from the site's folders. Usage errors return
 * 2 before any store is opened, and failures after StartUp return 1. NeedsPages lets main decide,
 * before Qt starts, whether PDF pages and so a GUI application are needed.
 */
#include "cli/report_commands.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <optional>

#include "cli/commands.h"
#include "core/output_file.h"
#include "records/lookup_lists.h"
#include "reports/csv_writer.h"
#include "reports/evidence_sheet.h"
#include "reports/report_builder.h"
#include "reports/report_document.h"
#include "reports/xlsx_writer.h"
#include "store/error_reports.h"

namespace tolvane::cli {
namespace {

// The options of a command ("--crop NAME" or "--crop=NAME"), whether --force was given and
// its plain arguments.
struct Parsed {
  QMap<QString, QString> options;
  bool force = false;
  QStringList plain;
};

std::optional<Parsed> Parse(const QStringList& arguments, const QStringList& known,
                            QTextStream& err) {
  Parsed parsed;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!argument.startsWith(QStringLiteral("--"))) {
      parsed.plain << argument;
      continue;
    }
    if (argument == u"--force") {
      // --force takes no value, so it is handled before the name and value are split.
      if (parsed.force) {
        err << "Unknown or repeated option --force\n";
        return std::nullopt;
      }
      parsed.force = true;
      continue;
    }
    QString name = argument.mid(2);
    QString value;
    // "--crop=Wheat" splits at the first '=' into the name "crop" and the value "Wheat"; a value
    // may itself hold '='.
    if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
      value = name.mid(equals + 1);
      name = name.left(equals);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      err << "--" << name << " needs a value\n";
      return std::nullopt;
    }
    // Repeats are refused whether they were given as "--crop X" or "--crop=X".
    if (!known.contains(name) || parsed.options.contains(name)) {
      err << "Unknown or repeated option --" << name << '\n';
      return std::nullopt;
    }
    parsed.options.insert(name, value);
  }
  return parsed;
}

// The file named by --output: never one of the site's own files; an existing FIFO or
// character device is written into only with --force.
core::OutputFile OutputFor(core::Session& session, const Parsed& parsed, const QString& path) {
  return core::OutputFile(
      session.folders(), path,
      parsed.force ? core::OtherKinds::kWriteInto : core::OtherKinds::kRefuseUnlessForced);
}

}  // namespace

// Only the raw arguments are looked at, in either spelling of the format: "report crops --format
// pdf" and "report crops --format=pdf" both give true.
bool NeedsPages(const QStringList& arguments) {
  if (arguments.value(0) == u"evidence") return true;
  if (arguments.value(0) != u"report") return false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--format=pdf" ||
        (arguments[i] == u"--format" && arguments.value(i + 1) == u"pdf")) {
      return true;
    }
  }
  return false;
}

int Report(core::Session& session, const QStringList& arguments, QTextStream& out,
           QTextStream& err) {
  const auto parsed =
      Parse(arguments,
            {QStringLiteral("crop"), QStringLiteral("country"), QStringLiteral("region"),
             QStringLiteral("pathogen"), QStringLiteral("format"), QStringLiteral("output")},
            err);
  if (!parsed) return 2;
  if (parsed->plain.size() != 1) {
    err << "report takes one list: " << reports::ListTypeShortNames().join(QStringLiteral(", "))
        << '\n';
    return 2;
  }
  const auto type = reports::ListTypeFromName(parsed->plain.front());
  if (!type) {
    err << "Unknown list " << parsed->plain.front() << "; the lists are "
        << reports::ListTypeShortNames().join(QStringLiteral(", ")) << '\n';
    return 2;
  }
  // csv is the default format.
  const QString format = parsed->options.value(QStringLiteral("format"), QStringLiteral("csv"));
  if (format != u"csv" && format != u"xlsx" && format != u"pdf") {
    err << "The format is csv, xlsx or pdf\n";
    return 2;
  }
  QString output = parsed->options.value(QStringLiteral("output"));
  // CSV and xlsx have destinations of their own when no file is named (standard output and the
  // program folder's spreadsheet); a PDF has none.
  if (format == u"pdf" && output.isEmpty()) {
    err << "A PDF needs --output FILE\n";
    return 2;
  }
  // Every argument check comes before this, so usage errors exit 2 without starting the session.
  if (!session.StartUp() || !LoadCropNames(session)) return 1;

  // An option that was not given becomes an empty string through value()'s default.
  core::ReportCriteria& criteria = session.report_criteria();
  criteria.list_type = reports::ListTypeName(*type);
  criteria.fixed_crop = parsed->options.value(QStringLiteral("crop"));
  criteria.fixed_country = parsed->options.value(QStringLiteral("country"));
  criteria.fixed_region = parsed->options.value(QStringLiteral("region"));
  criteria.fixed_pathogen = parsed->options.value(QStringLiteral("pathogen"));
  reports::Report report;
  if (!reports::ReportBuilder(session).Build(*type, criteria, report)) return 1;

  QString error;
  if (format == u"csv" && output.isEmpty()) {
    // CSV to standard output goes through a QFile opened over stdout, without an OutputFile.
    QFile standard_output;
    if (!standard_output.open(stdout, QIODevice::WriteOnly) ||
        !reports::WriteCsv(report, standard_output)) {
      err << "The report could not be written\n";
      return 1;
    }
    return 0;
  }
  if (format == u"xlsx" && output.isEmpty()) {
    // The default spreadsheet path still passes through OutputFile below.
    output = QDir(session.folders().program)
                 .filePath(QString::fromLatin1(reports::kSpreadsheetFileName));
  }
  core::OutputFile file = OutputFor(session, *parsed, output);
  if (format == u"csv") {
    if (!reports::WriteCsvFile(report, file, &error)) {
      err << error << '\n';
      return 1;
    }
  } else if (format == u"xlsx") {
    const reports::WorkbookOutcome outcome = reports::WriteWorkbook(report, file);
    if (!outcome.ok) {
      err << outcome.error << '\n';
      return 1;
    }
    // Cut cells do not fail the command; their count is only reported.
    if (outcome.cut_cells > 0) {
      err << outcome.cut_cells << " cell(s) held more than " << reports::kMaxCellCharacters
          << " characters and were cut there\n";
    }
  } else if (!reports::WriteReportPdf(report, criteria.list_type, file, &error)) {
    err << error << '\n';
    return 1;
  }
  // output here is the path actually written, the default spreadsheet path included.
  out << report.RowCount() << " rows written to " << QDir::toNativeSeparators(output) << '\n';
  return 0;
}

int Evidence(core::Session& session, const QStringList& arguments, QTextStream& out,
             QTextStream& err) {
  const auto parsed =
      Parse(arguments,
            {QStringLiteral("crop"), QStringLiteral("country"), QStringLiteral("output")}, err);
  if (!parsed) return 2;
  // Crop and country are trimmed, so an all-blank value counts as missing; the output path is kept
  // as given.
  const QString crop = parsed->options.value(QStringLiteral("crop")).trimmed();
  const QString country = parsed->options.value(QStringLiteral("country")).trimmed();
  const QString output = parsed->options.value(QStringLiteral("output"));
  if (!parsed->plain.isEmpty() || crop.isEmpty() || country.isEmpty() || output.isEmpty()) {
    err << "evidence takes --crop NAME --country NAME --output FILE.pdf\n";
    return 2;
  }
  if (!session.StartUp()) return 1;
  QString problem;
  const auto sheet = reports::ReadEvidenceSheet(session, crop, country, problem);
  if (!sheet) {
    // An empty problem means the store read failed, so the main store's errors are reported;
    // otherwise the problem text is printed.
    if (problem.isEmpty()) {
      store::ReportMainErrors(session.prompter(), session.main());
    } else {
      err << problem << '\n';
    }
    return 1;
  }
  QString error;
  core::OutputFile file = OutputFor(session, *parsed, output);
  if (!reports::WriteEvidencePdf(*sheet, file, &error)) {
    err << error << '\n';
    return 1;
  }
  out << "Evidence sheet of " << sheet->crop << " in " << sheet->country << " written to "
      << QDir::toNativeSeparators(output) << '\n';
  return 0;
}

}  // namespace tolvane::cli
