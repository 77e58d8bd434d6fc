#include "web/module/tbeam_module.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result_columns.h"
#include "engine/demand_check.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "report/result_summary.h"
#include "report/sheet_html.h"
#include "report/sheet_stamp.h"
#include "report/title_options.h"
#include "text/bar_designation.h"
#include "text/box_text.h"
#include "text/number_text.h"
#include "text/result_text.h"
#include "web/module/page_demand.h"
#include "web/module/page_figures.h"

namespace tbeam {

namespace {

// The page's own fields, after tbeam-calc's columns.
enum PageField : std::uint32_t {
  kResultTextField = kResultColumnCount,  // what the window's result label shows
  kVerdictField,                          // what the window's failure-condition label shows
  kSummaryField,
  kTitleLineField,
  kDocumentField,
  kHtmlField,
  kFiguresField,
  kDemandLineField,
  kDemandVerdictField,
  kDemandCheckField,
  kDemandFailedField,
  kDemandPhiMnField,
  kDemandUtilisationField,
  kDemandUtilisationTextField,
  kDemandAsRequiredField,
  kDemandNoteField,
  kFieldCount
};

constexpr std::array<std::string_view, kFieldCount - kResultColumnCount> kPageFieldNames = {
    "resultText",        "verdict",          "summary",
    "titleLine",         "document",         "html",
    "figures",           "demandLine",       "demandVerdict",
    "demandCheck",       "demandFailed",     "demandPhiMn",
    "demandUtilisation", "demandUtilisationText", "demandAsRequired",
    "demandNote"};

// Names as NUL-terminated texts for the script, built once.
std::array<std::string, kFieldCount> fieldNames() {
  std::array<std::string, kFieldCount> names;
  for (std::size_t i = 0; i < kResultColumnCount; ++i) {
    names[i] = std::string(kResultNames[i]);
  }
  for (std::size_t i = 0; i < kPageFieldNames.size(); ++i) {
    names[kResultColumnCount + i] = std::string(kPageFieldNames[i]);
  }
  return names;
}

// The demand's texts, kept where the fields' views point.
struct DemandTexts {
  MomentCheck check;
  std::string line;
  std::string verdict;
  std::string failed;
  std::string utilisation;
  std::string note;
};

// One computation and what the page reads of it.
struct Computation {
  Calculation calculation;
  CalculationSheet sheet;
  ResultCells cells{};
  std::string resultText;
  std::string verdict;
  std::string summary;
  std::optional<DemandTexts> demand;
  // Made when first asked for.
  std::optional<std::string> document;
  std::optional<std::string> html;
  std::optional<std::string> figures;
};

struct ModuleState {
  std::vector<char> scratch;
  std::string answer;
  SectionInputs inputs{};
  std::string date;
  TitleBlock title;
  std::optional<double> Mu;
  std::optional<Computation> last;
  std::array<std::string, kFieldCount> names = fieldNames();
};

ModuleState& state() {
  static ModuleState module;
  return module;
}

std::string_view textOf(const char* text, std::uint32_t size) {
  return {text, size};
}

SheetStamp pageStamp() {
  return {"tbeam", TBEAM_VERSION, state().date, {}};
}

DemandTexts demandOf(const Calculation& calculation, double Mu) {
  DemandTexts demand{checkSagging(calculation, Mu), {}, {}, {}, {}, {}};
  const MomentCheck& check = demand.check;
  const SummaryCheck line = flexureCheck(check);
  demand.line = line.text;
  demand.verdict = verdictWord(line.verdict);
  demand.failed = failedChecksWords(check.failed);
  demand.utilisation = check.utilisation ? utilisationText(*check.utilisation) : std::string();
  demand.note = requiredSteelNote(check);
  return demand;
}

// Filled where it stays: the cells' texts point into the calculation's own.
void computeInto(Computation& computation, const ModuleState& module) {
  SectionRecord section = sectionWith(module.inputs);
  const SolveResult result = solveSection(section);
  computation.calculation = calculationOf(section, result);
  computation.calculation.title = module.title;
  computation.cells = resultCells(outcomeOf(computation.calculation.analysis));
  // The window shows a number only for a solved section, and otherwise why not.
  const bool solved = result.status == SolveStatus::Solved;
  computation.resultText = solved ? resultText(section.Mn) : std::string();
  computation.verdict = solved ? section.failureCondition : result.reason;
  computation.sheet = calculationSheet(computation.calculation);
  if (module.Mu) {
    computation.demand = demandOf(computation.calculation, *module.Mu);
    addDemand(computation.sheet, computation.calculation, computation.demand->check);
  }
  computation.summary = resultSummary(computation.sheet);
}

const std::string& made(std::optional<std::string>& text, auto make) {
  if (!text) {
    text = make();
  }
  return *text;
}

Cell numberCell(const std::optional<double>& value) {
  return value ? Cell::of(*value) : Cell::absent();
}

// A demand field; absent without a demand.
Cell demandCell(const Computation& computation, std::uint32_t index) {
  if (!computation.demand) {
    return Cell::absent();
  }
  const DemandTexts& demand = *computation.demand;
  switch (index) {
    case kDemandLineField:
      return Cell::textOf(demand.line);
    case kDemandVerdictField:
      return Cell::textOf(demand.verdict);
    case kDemandCheckField:
      return Cell::textOf(demand.check.check == Verdict::Ok ? "OK" : "NOT OK");
    case kDemandFailedField:
      return Cell::textOf(demand.failed);
    case kDemandPhiMnField:
      return numberCell(demand.check.phiMn);
    case kDemandUtilisationField:
      return numberCell(demand.check.utilisation);
    case kDemandUtilisationTextField:
      return demand.check.utilisation ? Cell::textOf(demand.utilisation) : Cell::absent();
    case kDemandAsRequiredField:
      return numberCell(demand.check.required.As);
    case kDemandNoteField:
      return Cell::textOf(demand.note);
    default:
      break;
  }
  return Cell::absent();
}

// A page field of the last computation.
Cell pageCell(Computation& c, std::uint32_t index) {
  switch (index) {
    case kResultTextField:
      return Cell::textOf(c.resultText);
    case kVerdictField:
      return Cell::textOf(c.verdict);
    case kSummaryField:
      return Cell::textOf(c.summary);
    case kTitleLineField:
      return Cell::textOf(c.sheet.titleLine);
    case kDocumentField:
      return Cell::textOf(made(c.document, [&] { return sheetPlainText(c.sheet, pageStamp()); }));
    case kHtmlField:
      return Cell::textOf(made(c.html, [&] {
        const SheetStamp stamp = pageStamp();
        return sheetHtmlBody(c.sheet, &stamp, SheetFigures::Marked);
      }));
    case kFiguresField:
      return Cell::textOf(made(c.figures, [&] { return figuresJson(c.calculation, c.sheet); }));
    default:
      break;
  }
  return demandCell(c, index);
}

// Any field of the last computation; absent before the first or for an index out of range.
Cell cellOf(std::uint32_t index) {
  std::optional<Computation>& last = state().last;
  if (!last || index >= kFieldCount) {
    return Cell::absent();
  }
  return index < kResultColumnCount ? last->cells[index] : pageCell(*last, index);
}

bool setTitleField(std::string_view name, std::string_view value) {
  for (const TitleOption& option : kTitleOptions) {
    if (option.name.substr(2) == name) {
      state().title.*option.field = std::string(value);
      return true;
    }
  }
  return false;
}

}  // namespace

}  // namespace tbeam

extern "C" {

char* tbeam_scratch(std::uint32_t size) {
  std::vector<char>& scratch = tbeam::state().scratch;
  if (scratch.size() < size) {
    scratch.resize(size);
  }
  return scratch.data();
}

double tbeam_read_box(const char* text, std::uint32_t size) {
  return tbeam::boxTextToNumber(tbeam::textOf(text, size));
}

std::int32_t tbeam_box_is_whole(const char* text, std::uint32_t size) {
  return tbeam::readsWhollyAsNumber(tbeam::textOf(text, size)) ? 1 : 0;
}

void tbeam_box_text(double value) {
  tbeam::state().answer = tbeam::numberToBoxText(value);
}

const char* tbeam_answer() {
  return tbeam::state().answer.data();
}

std::uint32_t tbeam_answer_size() {
  return static_cast<std::uint32_t>(tbeam::state().answer.size());
}

double tbeam_read_number(const char* text, std::uint32_t size) {
  const tbeam::NumberRead read = tbeam::readNumber(tbeam::textOf(text, size));
  tbeam::state().answer = tbeam::numberProblemText(read.problem);
  return read.problem == tbeam::NumberProblem::None ? read.value : 0;
}

double tbeam_read_bars(const char* text, std::uint32_t size) {
  const tbeam::BarDesignationRead read = tbeam::readBarDesignation(tbeam::textOf(text, size));
  if (read.problem != tbeam::BarProblem::None) {
    tbeam::state().answer = read.message;
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double area = read.designation.totalArea;
  tbeam::state().answer =
      tbeam::barDesignationText(read.designation) + " = " + tbeam::barAreaText(area);
  return area;
}

std::int32_t tbeam_set_input(std::uint32_t index, double value) {
  if (index >= tbeam::kInputCount) {
    return 0;
  }
  tbeam::state().inputs[index] = value;
  return 1;
}

std::int32_t tbeam_set_option(const char* name, std::uint32_t nameSize, const char* value,
                              std::uint32_t valueSize) {
  const std::string_view option = tbeam::textOf(name, nameSize);
  const std::string_view text = tbeam::textOf(value, valueSize);
  if (option == "date") {
    tbeam::state().date = std::string(text);
    return 1;
  }
  return tbeam::setTitleField(option, text) ? 1 : 0;
}

void tbeam_set_demand(std::int32_t given, double Mu) {
  tbeam::state().Mu = given != 0 ? std::optional<double>(Mu) : std::nullopt;
}

std::int32_t tbeam_run() {
  tbeam::ModuleState& module = tbeam::state();
  tbeam::computeInto(module.last.emplace(), module);
  return static_cast<std::int32_t>(module.last->calculation.result.status);
}

std::uint32_t tbeam_field_count() {
  return tbeam::kFieldCount;
}

const char* tbeam_field_name(std::uint32_t index) {
  return index < tbeam::kFieldCount ? tbeam::state().names[index].c_str() : nullptr;
}

std::int32_t tbeam_field_kind(std::uint32_t index) {
  switch (tbeam::cellOf(index).kind) {
    case tbeam::Cell::Kind::Number:
      return kTbeamNumber;
    case tbeam::Cell::Kind::Integer:
      return kTbeamInteger;
    case tbeam::Cell::Kind::Boolean:
      return kTbeamBoolean;
    case tbeam::Cell::Kind::Text:
    case tbeam::Cell::Kind::Unreadable:
      return kTbeamText;
    case tbeam::Cell::Kind::Absent:
      break;
  }
  return kTbeamAbsent;
}

double tbeam_field_number(std::uint32_t index) {
  const tbeam::Cell cell = tbeam::cellOf(index);
  switch (cell.kind) {
    case tbeam::Cell::Kind::Number:
      return cell.number;
    case tbeam::Cell::Kind::Integer:
      return static_cast<double>(cell.integer);
    case tbeam::Cell::Kind::Boolean:
      return cell.boolean ? 1 : 0;
    default:
      break;
  }
  return 0;
}

const char* tbeam_field_text(std::uint32_t index) {
  const tbeam::Cell cell = tbeam::cellOf(index);
  const bool text = cell.kind == tbeam::Cell::Kind::Text || cell.kind == tbeam::Cell::Kind::Unreadable;
  return text ? cell.text.data() : "";
}

std::uint32_t tbeam_field_text_size(std::uint32_t index) {
  const tbeam::Cell cell = tbeam::cellOf(index);
  const bool text = cell.kind == tbeam::Cell::Kind::Text || cell.kind == tbeam::Cell::Kind::Unreadable;
  return text ? static_cast<std::uint32_t>(cell.text.size()) : 0;
}

}  // extern "C"
