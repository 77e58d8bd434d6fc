#include "ui/sheet_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <array>
#include <cerrno>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/batch_header.h"
#include "cli/batch_schedule.h"
#include "cli/byte_stream.h"
#include "cli/csv_reader.h"
#include "defaults/defaults_file.h"
#include "defaults/sheet_fields_file.h"
#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/title_options.h"
#include "text/number_text.h"
#include "ui/calculation_actions.h"
#include "ui/calculation_document.h"
#include "ui/sheet_choices.h"

namespace tbeam {

namespace {

constexpr std::size_t kLongestMark = 200;  // bytes of a mark kept in a file name

QString qPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What became of the sheets so far, for the exit status and the closing line.
struct SheetCounts {
  std::uint64_t rows = 0, passed = 0, failedCheck = 0, unsolved = 0, invalid = 0, unwritten = 0;

  void count(const Calculation& calculation, const CalculationSheet& sheet) {
    ++rows;
    if (!calculation.analysis.values) {
      ++unsolved;
    } else if (sheet.passes) {
      ++passed;
    } else {
      ++failedCheck;
    }
  }

  int status() const {
    if (unwritten > 0) {
      return kSheetsTrouble;
    }
    if (unsolved > 0 || invalid > 0) {
      return kSheetsNotAllSolved;
    }
    return failedCheck > 0 ? kSheetsFailedCheck : kSheetsPassed;
  }
};

// Solves the section, fills in its title block and writes its sheet; false when the sheet
// could not be written, which messages then says.
bool writeSheet(const SectionRecord& s, const CalculationChoices& choices, const TitleBlock& title,
                const std::string& note, const std::filesystem::path& path,
                const std::filesystem::path& defaultsFile, SheetCounts& counts,
                std::ostream& messages) {
  Calculation calculation = calculationFor(s, choices);
  calculation.title = title;
  SheetStamp stamp = sheetStampNow();
  stamp.notes.push_back(note);
  const SheetSaveResult saved = writeSheetPdf(qPath(path), calculation, stamp, defaultsFile);
  if (!saved.ok) {
    messages << "tbeam: " << path.string() << " not written: " << saved.message.toStdString()
             << '\n';
    ++counts.unwritten;
    return false;
  }
  const CalculationSheet sheet = calculationSheet(calculation);
  counts.count(calculation, sheet);
  if (!sheet.passes) {
    messages << "tbeam: " << path.string() << ": " << sheet.outcome << '\n';
  }
  return true;
}

std::string where(const CsvRecord& record) {
  return "line " + std::to_string(record.line);
}

// A row of the schedule as tbeam-calc reads it: the nine inputs or the bars, the moments,
// a column's unit in brackets; held in SI.
std::optional<ScheduleRow> rowOf(const CsvRecord& record, const HeaderLayout& layout,
                                 std::string& problem) {
  if (record.problem != CsvProblem::None || record.blankLine) {
    problem = where(record) + ": not a row of the schedule";
    return std::nullopt;
  }
  if (record.fieldCount() != layout.columnCount()) {
    problem = where(record) + ": " + std::to_string(record.fieldCount()) + " fields where the " +
              "header has " + std::to_string(layout.columnCount());
    return std::nullopt;
  }
  RowCells cells{};
  ScheduleRow row;
  problem = readScheduleRow(layout, record, ScheduleOptions{}, cells, row);
  if (!problem.empty()) {
    return std::nullopt;
  }
  return row;
}

// The file name of a row, the line added where an earlier row took the same name.
std::string uniqueName(std::string_view mark, std::uint64_t line, std::set<std::string>& taken) {
  std::string name = sheetFileName(mark, line);
  if (!taken.insert(name).second) {
    name = name.substr(0, name.size() - 4) + "-line-" + std::to_string(line) + ".pdf";
    taken.insert(name);
  }
  return name;
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "tbeam: 12 sheets written to out: 10 OK, 1 NOT OK, 1 not solved; 1 row invalid".
std::string closingLine(const SheetCounts& counts, const std::string& folder) {
  std::string line = "tbeam: " + counted(counts.rows, "sheet", "sheets") + " written to " + folder +
                     ": " + std::to_string(counts.passed) + " OK, " +
                     std::to_string(counts.failedCheck) + " NOT OK, " +
                     std::to_string(counts.unsolved) + " not solved";
  if (counts.invalid > 0) {
    line += "; " + counted(counts.invalid, "row", "rows") + " invalid";
  }
  if (counts.unwritten > 0) {
    line += "; " + counted(counts.unwritten, "sheet", "sheets") + " not written";
  }
  return line;
}

class ScheduleInput {
 public:
  explicit ScheduleInput(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), source_(fd_), reader_(source_) {}
  ScheduleInput(const ScheduleInput&) = delete;
  ScheduleInput& operator=(const ScheduleInput&) = delete;
  ~ScheduleInput() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  bool opened() const { return fd_ >= 0; }
  CsvReader& reader() { return reader_; }

 private:
  int fd_;
  FdSource source_;
  CsvReader reader_;
};

int writeRows(ScheduleInput& input, const CommandLine& line, const HeaderLayout& layout,
              const std::filesystem::path& defaultsFile, std::ostream& messages) {
  const std::filesystem::path folder(line.output);
  std::set<std::string> taken;
  SheetCounts counts;
  if (layout.names(Column::MuNeg)) {
    messages << "tbeam: the sheets check Mu (sagging) only; tbeam-calc --csv checks MuNeg\n";
  }
  CsvRecord record;
  while (input.reader().next(record)) {
    std::string problem;
    const std::optional<ScheduleRow> row = rowOf(record, layout, problem);
    if (!row) {
      messages << "tbeam: " << problem << '\n';
      ++counts.invalid;
      continue;
    }
    const std::string_view markText = layout.markColumn == kNoColumn
                                          ? std::string_view()
                                          : trimmed(record.field(layout.markColumn));
    TitleBlock title = line.title;
    if (!markText.empty()) {
      title.member = std::string(markText);
    }
    const std::string note = "From " + where(record) + " of " + line.csv;
    CalculationChoices choices;
    choices.Mu = row->demands.Mu;
    choices.dt = row->dt;
    writeSheet(sectionWith(row->inputs), choices, title, note,
               folder / uniqueName(markText, record.line, taken), defaultsFile, counts, messages);
  }
  if (input.reader().error()) {
    messages << "tbeam: cannot read " << line.csv << ": " << input.reader().error().message()
             << '\n';
    return kSheetsTrouble;
  }
  messages << closingLine(counts, line.output) << '\n';
  return counts.status();
}

}  // namespace

std::string sheetFileName(std::string_view mark, std::uint64_t line) {
  std::string name;
  for (const char ch : trimmed(mark)) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool unsafe = byte < 0x20 || byte == 0x7F || ch == '/' || ch == '\\';
    name += unsafe || (ch == '.' && name.find_first_not_of('_') == std::string::npos) ? '_' : ch;
  }
  if (name.size() > kLongestMark) {
    std::size_t keep = kLongestMark;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
      --keep;  // not inside a UTF-8 sequence
    }
    name.resize(keep);
  }
  return (name.empty() ? "line-" + std::to_string(line) : name) + ".pdf";
}

int writeSheetOfDefaults(const CommandLine& line, const std::filesystem::path& defaultsFile,
                         std::ostream& messages) {
  const std::filesystem::path file =
      line.file.empty() ? defaultsFile : std::filesystem::path(line.file);
  SectionRecord s;
  const LoadResult load = bacaData(s, file);
  if (load.status != LoadStatus::Loaded) {
    messages << "tbeam: " << load.message << '\n';
    return kSheetsTrouble;
  }
  // The window's title block, kept beside the defaults file, under what the options say; and
  // the view's units, rules and Mu, so that the sheet is the one the view saves.
  const SheetFieldsLoad side = loadSheetFields(sheetFieldsFileBeside(file));
  const TitleBlock title = overlaid(titleBlockOf(side.fields), line.title);
  SheetCounts counts;
  if (!writeSheet(s, calculationChoices(sheetChoicesOf(side.fields)), title,
                  "Section from " + file.string(), line.output, defaultsFile, counts, messages)) {
    return kSheetsTrouble;
  }
  return counts.status();
}

int writeSheetsOfSchedule(const CommandLine& line, const std::filesystem::path& defaultsFile,
                          std::ostream& messages) {
  std::error_code error;
  std::filesystem::create_directories(line.output, error);
  if (!std::filesystem::is_directory(line.output, error)) {
    messages << "tbeam: " << line.output << " is not a folder that sheets can be written to\n";
    return kSheetsTrouble;
  }
  ScheduleInput input(line.csv);
  if (!input.opened()) {
    messages << "tbeam: cannot open " << line.csv << ": " << std::generic_category().message(errno)
             << '\n';
    return kSheetsTrouble;
  }
  CsvRecord first;
  if (!input.reader().next(first)) {
    messages << "tbeam: " << line.csv << ": no header\n";
    return kSheetsTrouble;
  }
  const HeaderCheck header = checkHeader(first);
  if (!header.layout) {
    messages << "tbeam: " << line.csv << ": " << header.problem << '\n';
    return kSheetsTrouble;
  }
  return writeRows(input, line, *header.layout, defaultsFile, messages);
}

}  // namespace tbeam
