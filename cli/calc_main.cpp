#include "cli/calc_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch.h"
#include "cli/batch_columns.h"
#include "cli/batch_reasons.h"
#include "cli/byte_stream.h"
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/row_writer.h"
#include "cli/text_report.h"
#include "defaults/defaults_file.h"
#include "engine/demand_check.h"
#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "engine/unit_factors.h"
#include "report/calculation.h"
#include "text/number_text.h"
#include "text/text_join.h"
#include "text/units.h"

namespace tbeam {

namespace {

constexpr int kStandardInput = 0, kStandardOutput = 1, kStandardError = 2;

void message(std::string_view text) {
  FdSink(kStandardError).writeAll(joined({"tbeam-calc: ", text, "\n"}));
}

int usageError(std::string_view problem) {
  message(joined({problem, " (try 'tbeam-calc --help')"}));
  return kExitTrouble;
}

int writeOut(std::string_view text) {
  FdSink out(kStandardOutput);
  if (!out.writeAll(text)) {
    message(joined({"cannot write the output: ", out.error().message()}));
    return kExitTrouble;
  }
  return kExitSolved;
}

ScheduleOptions scheduleOptions(const CalcRequest& request) {
  return {request.units, &profileOf(request), namesProfile(request), request.findRequiredSteel};
}

// The section's row of JSON: its inputs as given (echo, in the plan's units) and its results.
bool writeSectionJson(const std::array<Cell, kInputCount>& echo, const SectionAnalysis& analysis,
                      const ScheduleOptions& options) {
  const OutputPlan plan = sectionPlan(options);
  const OutputColumns columns(plan.names);
  RowCells cells{};
  std::copy(echo.begin(), echo.end(), cells.begin());
  fillResultCells(outcomeOf(analysis), std::span<Cell, kResultColumnCount>(
                                           &cells[at(Column::Status)], kResultColumnCount));
  cells[at(Column::Profile)] = Cell::textOf(options.profile->name);
  convertFromSi(cells, plan);
  FdSink sink(kStandardOutput);
  OutputBuffer out(sink);
  RowWriter writer(out, OutputFormat::JsonLines, false, columns);
  writer.startRow();
  writer.finishRow(cells, plan.columns);
  if (!out.flush()) {
    message(joined({"cannot write the output: ", out.error().message()}));
    return false;
  }
  return true;
}

// The sheet's choices of the request: its units, its profile and Mu in kN-m.
CalculationChoices choicesOf(const CalcRequest& request) {
  CalculationChoices choices;
  choices.units = request.units;
  choices.profile = &profileOf(request);
  if (request.Mu) {
    choices.Mu = toSi(*request.Mu, defaultUnit(request.units, Quantity::Moment));
  }
  return choices;
}

// s holds the section in SI; echo its inputs as given.
int oneSection(SectionRecord s, const std::array<Cell, kInputCount>& echo,
               const CalcRequest& request, std::string_view source) {
  Calculation calculation = calculationFor(s, choicesOf(request));
  calculation.title = request.title;
  const SectionAnalysis& analysis = calculation.analysis;
  int status = kExitSolved;
  if (request.json) {
    if (!writeSectionJson(echo, analysis, scheduleOptions(request))) {
      return kExitTrouble;
    }
  } else {
    status = writeOut(textReport(calculation, source));
  }
  if (status == kExitSolved && !analysis.values) {
    message(joined({"the section was not solved: ", analysis.reason}));
    status = kExitNotAllSolved;
  } else if (status == kExitSolved && calculation.demand &&
             calculation.demand->check == Verdict::NotOk) {
    message(joined(
        {"the section fails its checks for Mu: ", failedChecksText(calculation.demand->failed)}));
    status = kExitChecksFailed;
  }
  return status;
}

// The nine numbers of the command line, in the request's units.
int sectionOfArguments(const CalcRequest& request) {
  const OutputPlan plan = sectionPlan(scheduleOptions(request));
  std::array<Cell, kInputCount> echo{};
  SectionInputs si{};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    echo[i] = Cell::of(request.inputs[i]);
    si[i] = toSi(request.inputs[i], plan.unit[i]);
  }
  return oneSection(sectionWith(si), echo, request, {});
}

int defaultsFile(const CalcRequest& request) {
  if (request.path.empty()) {
    return usageError("option '--file' needs a PATH");
  }
  SectionRecord s;
  const LoadResult load = bacaData(s, request.path);
  if (load.status != LoadStatus::Loaded) {
    message(load.message);
    return kExitTrouble;
  }
  // The file is in SI whatever the units asked for; they are those of the output.
  const OutputPlan plan = sectionPlan(scheduleOptions(request));
  std::array<Cell, kInputCount> echo{};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    echo[i] = Cell::of(fromSi(s.*kInputFields[i], plan.unit[i]));
  }
  return oneSection(s, echo, request, request.path);
}

// The input of --csv: a file, or standard input; the descriptor is closed with the program.
struct CsvInput {
  int fd = -1;
  std::string name;
  std::optional<std::uint64_t> size;  // of a regular file
  std::string problem;
};

CsvInput openCsvInput(const std::string& path) {
  if (path.empty() || path == "-") {
    return {kStandardInput, "standard input", std::nullopt, {}};
  }
  CsvInput input{::open(path.c_str(), O_RDONLY | O_CLOEXEC), path, std::nullopt, {}};
  if (input.fd < 0) {
    input.problem = joined({"cannot open ", path, ": ", std::generic_category().message(errno)});
    return input;
  }
  struct stat info {};
  if (::fstat(input.fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      input.problem = joined({path, " is a folder"});
    } else if (S_ISREG(info.st_mode)) {
      input.size = static_cast<std::uint64_t>(info.st_size);
    }
  }
  return input;
}

// "line 7: no force balance found" for the first row not solved.
std::string firstFailure(const BatchReport& report) {
  if (report.firstFailedReason.rfind("line ", 0) == 0) {
    return report.firstFailedReason;
  }
  return joined({"line ", decimalText(report.firstFailedLine), ": ", report.firstFailedReason});
}

// The tally's line, and the first row not solved where there is one.
std::string checkSummary(const BatchReport& report) {
  std::string summary =
      checkTallyText({report.rows, report.ok, report.notOk, report.invalid, report.unsolved,
                      report.worstUtilisation, report.worstLine, report.worstMark});
  if (report.solved != report.rows) {
    summary += joined({"; first not solved: ", firstFailure(report)});
  }
  return summary;
}

int batchStatus(const BatchReport& report, const CsvInput& input) {
  switch (report.end) {
    case BatchEnd::BadInput:
      message(joined({input.name, ": ", report.message}));
      return kExitTrouble;
    case BatchEnd::ReadFailed:
      message(joined({"cannot read ", input.name, ": ", report.message}));
      return kExitTrouble;
    case BatchEnd::WriteFailed:
      message(joined({"cannot write the output: ", report.message}));
      return kExitTrouble;
    case BatchEnd::OutOfMemory:
      message(joined({"out of memory; the output ends after ", decimalText(report.rows), " rows"}));
      return kExitTrouble;
    case BatchEnd::Finished:
      break;
  }
  if (report.checked) {
    message(checkSummary(report));
    return report.solved != report.rows ? kExitNotAllSolved
           : report.notOk > 0           ? kExitChecksFailed
                                        : kExitSolved;
  }
  if (report.solved == report.rows) {
    return kExitSolved;
  }
  message(joined({decimalText(report.rows - report.solved), " of ", decimalText(report.rows),
                  " sections not solved (", decimalText(report.invalid), " invalid, ",
                  decimalText(report.unsolved),
                  " without convergence); first: ", firstFailure(report)}));
  return kExitNotAllSolved;
}

int csvBatchOrThrow(const CalcRequest& request) {
#ifdef __GLIBC__
  // The buffers of long rows and of their output (up to a few MiB) go back to the system
  // when freed. glibc would raise its threshold for that after the first, and keep them in
  // each worker's arena: 300 rows of 1 MiB then peaked at 25 MB rather than 7 MB.
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  const CsvInput input = openCsvInput(request.path);
  if (!input.problem.empty()) {
    message(input.problem);
    return kExitTrouble;
  }
  FdSource source(input.fd);
  FdSink sink(kStandardOutput);
  const BatchOptions options{request.json ? OutputFormat::JsonLines : OutputFormat::Csv,
                             request.crlf, 0, scheduleOptions(request)};
  // Only a person watching a file go through wants a progress line (a pipe may never end),
  // and not between the rows when they come to the same screen.
  std::optional<ProgressLine> progress;
  if (input.fd != kStandardInput && ::isatty(kStandardError) == 1 &&
      ::isatty(kStandardOutput) != 1) {
    progress.emplace(kStandardError, input.size);
  }
  const BatchReport report = runBatch(source, sink, options, progress ? &*progress : nullptr);
  if (progress) {
    progress->clear();
  }
  return batchStatus(report, input);
}

int csvBatch(const CalcRequest& request) {
  try {
    return csvBatchOrThrow(request);
  } catch (const std::bad_alloc&) {
    FdSink(kStandardError).writeAll("tbeam-calc: out of memory\n");  // needs no memory of its own
    return kExitTrouble;
  }
}

}  // namespace

int runCalc(std::span<const std::string_view> arguments) {
  const CommandLine line = parseCommandLine(arguments);
  if (!line.problem.empty()) {
    return usageError(line.problem);
  }
  const CalcRequest& request = line.request;
  switch (request.mode) {
    case CalcMode::Help:
      return writeOut(helpText());
    case CalcMode::Version:
      return writeOut(versionText());
    case CalcMode::Section:
      return sectionOfArguments(request);
    case CalcMode::DefaultsFile:
      return defaultsFile(request);
    case CalcMode::Csv:
      return csvBatch(request);
  }
  return kExitTrouble;
}

}  // namespace tbeam
