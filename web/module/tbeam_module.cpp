/*
 * Keeps one set of page settings and the last computation in a single static state, and lets the
 * page's script work on them through C functions. Setters only store what they are given, in the
 * page's units. tbeam_run converts to SI, places any bars, calls the engine and replaces the last
 * computation, so settings made after a run show in the results only once it runs again. The
 * fields are then read by index through cellOf, which picks either an engine column or one of the
 * page's own. Texts that are not fields go back through one shared answer string, which the next
 * answering call overwrites.
 */
#include "web/module/tbeam_module.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_columns.h"
#include "cli/result_columns.h"
#include "engine/bar_layers.h"
#include "engine/code_profile.h"
#include "engine/demand_check.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "report/quantity_text.h"
#include "report/result_summary.h"
#include "report/sheet_html.h"
#include "report/sheet_stamp.h"
#include "report/title_options.h"
#include "text/bar_designation.h"
#include "text/box_text.h"
#include "text/fixed_text.h"
#include "text/number_text.h"
#include "text/result_text.h"
#include "text/units.h"
#include "web/module/page_figures.h"
#include "web/module/page_moments.h"
#include "web/module/page_schedule.h"

namespace tbeam {

namespace {

// The page's own fields, after tbeam-calc's columns.
enum PageField : std::uint32_t {
  // Numbering goes on where the engine's columns stop, so one index covers both sets and cellOf
  // tells them apart by comparing with kResultColumnCount.
  kResultTextField = kResultColumnCount,  // what the window's result label shows
  kVerdictField,                          // what the window's failure-condition label shows
  kUnitsField,
  kProfileField,
  kMnShownField,
  kSummaryField,
  kTitleLineField,
  kDocumentField,
  kHtmlField,
  kFiguresField,
  kBarsLineField,
  kBarsAsField,
  kBarsDField,
  kBarsDtField,
  kBarsAsPrimeField,
  kBarsDPrimeField,
  kCheckField,
  // momentCell is given an index counted from this field, so these nine must keep the order of
  // MomentFields. For example kDemandPhiMnField is 5 after kDemandCheckField, and kMomentPhiMn is
  // 5.
  kDemandCheckField,  // the sagging moment's fields, in the order of MomentFields
  kDemandLineField,
  kDemandFailedField,
  kDemandUtilisationTextField,
  kDemandNoteField,
  kDemandPhiMnField,
  kDemandUtilisationField,
  kDemandAsRequiredField,
  kDemandMnField,
  // This block has to stay last: pageCell takes any index from here up as a hogging field, with no
  // upper test.
  kNegCheckField,  // the hogging moment's, likewise
  kNegLineField,
  kNegFailedField,
  kNegUtilisationTextField,
  kNegNoteField,
  kNegPhiMnField,
  kNegUtilisationField,
  kNegAsRequiredField,
  kNegMnField,
  kFieldCount
};

// A moment's fields, counted from its first.
enum MomentFields : std::uint32_t {
  kMomentCheck,
  kMomentLine,
  kMomentFailed,
  kMomentUtilisationText,
  kMomentNote,
  kMomentPhiMn,
  kMomentUtilisation,
  kMomentAsRequired,
  kMomentMn,
  kMomentFieldCount
};
// These two checks catch a field added to one moment's block and not to the other or to
// MomentFields. They compare only lengths, so a swapped order still compiles.
static_assert(kNegCheckField - kDemandCheckField == kMomentFieldCount);
static_assert(kFieldCount - kNegCheckField == kMomentFieldCount);

// Matched to PageField by position alone. The array's size makes the compiler refuse a name too
// many, but a missing one would shift the names after it and leave the last one empty.
constexpr std::array<std::string_view, kFieldCount - kResultColumnCount> kPageFieldNames = {
    "resultText",
    "verdict",
    "units",
    "profile",
    "MnShown",
    "summary",
    "titleLine",
    "document",
    "html",
    "figures",
    "barsLine",
    "barsAs",
    "barsD",
    "barsDt",
    "barsAsPrime",
    "barsDPrime",
    "check",
    "demandCheck",
    "demandLine",
    "demandFailed",
    "demandUtilisationText",
    "demandNote",
    "demandPhiMn",
    "demandUtilisation",
    "demandAsRequired",
    "demandMn",
    "negCheck",
    "negLine",
    "negFailed",
    "negUtilisationText",
    "negNote",
    "negPhiMn",
    "negUtilisation",
    "negAsRequired",
    "negMn"};

// Names as NUL-terminated texts for the script, built once.
std::array<std::string, kFieldCount> fieldNames() {
  // The sources are string views, which need not end in a NUL, while tbeam_field_name hands out
  // c_str(); hence the copies into strings.
  std::array<std::string, kFieldCount> names;
  for (std::size_t i = 0; i < kResultColumnCount; ++i) {
    names[i] = std::string(kResultNames[i]);
  }
  for (std::size_t i = 0; i < kPageFieldNames.size(); ++i) {
    names[kResultColumnCount + i] = std::string(kPageFieldNames[i]);
  }
  return names;
}

// A moment checked, with its words.
struct MomentShown {
  MomentCheck check;
  MomentLines lines;
};

// What bars gave the section.
struct BarsShown {
  std::string line;
  std::optional<double> As, d, dt, AsPrime, dPrime;  // SI
};

// One computation and what the page reads of it.
struct Computation {
  // Why nothing was computed (bars that cannot be read or placed); empty when it was.
  std::string refusal;
  // Left as default-constructed when refusal is set, so readers test refusal before they use this,
  // the sheet or the cells.
  Calculation calculation;
  CalculationSheet sheet;
  // The engine's columns in SI, whatever units the page has; only the page's own fields are
  // converted.
  ResultCells cells{};
  std::string resultText;
  std::string verdict;
  std::string summary;
  std::optional<BarsShown> bars;
  // Each is empty when that moment was not given, which makes its whole block of fields absent.
  std::optional<MomentShown> sagging, hogging;
  // Made when first asked for.
  std::optional<std::string> document;
  std::optional<std::string> html;
  std::optional<std::string> figures;
};

// The page's numbers beyond the nine inputs, in its units.
struct PageValues {
  // An empty value means not given, which differs from 0: an empty MuNeg makes no hogging check,
  // an empty h refuses bars.
  std::optional<double> Mu, MuNeg, h, cover, stirrup, spacing;
};

// Settings outlive a run and stay until they are set again. last and schedule are independent:
// running a schedule leaves the fields of the last computation as they were. Numbers and bar texts
// are kept as the page gave them and converted or read only at a run, so units may be set before
// or after them.
struct ModuleState {
  std::vector<char> scratch;
  std::string answer;
  SectionInputs inputs{};
  UnitSystem units = UnitSystem::Si;
  const CodeProfile* profile = nullptr;  // nullptr: the units' own
  std::string bottom, top;
  bool determinate = false;
  PageValues values;
  std::string date;
  TitleBlock title;
  std::optional<Computation> last;
  std::optional<PageSchedule> schedule;
  std::array<std::string, kFieldCount> names = fieldNames();
};

// Built at the first call, names included, and then shared by all the exported functions.
ModuleState& state() {
  static ModuleState module;
  return module;
}

// A view, not a copy: the bytes must stay in place for the length of the call, and what is to be
// kept is copied into a string by the setter.
std::string_view textOf(const char* text, std::uint32_t size) {
  return {text, size};
}

SheetStamp pageStamp() {
  return {"tbeam", TBEAM_VERSION, state().date, {}};
}

// With no profile chosen the result follows the units, so switching units also switches the
// profile. The reference is to a profile object that outlives the call, and its address is passed
// on to the engine and the schedule.
const CodeProfile& profileOf(const ModuleState& module) {
  if (module.profile != nullptr) {
    return *module.profile;
  }
  return module.units == UnitSystem::UsCustomary ? kAci318_19UsProfile : kProgramProfile;
}

double inSi(double value, Quantity quantity, UnitSystem units) {
  return toSi(value, defaultUnit(units, quantity));
}

// An absent value stays absent instead of turning into 0.
std::optional<double> inSi(const std::optional<double>& value, Quantity quantity,
                           UnitSystem units) {
  return value ? std::optional(inSi(*value, quantity, units)) : std::nullopt;
}

// The nine inputs in SI.
SectionInputs siInputs(const ModuleState& module) {
  SectionInputs si{};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    // The quantity of each column chooses its unit, so lengths, areas and strengths each get their
    // own factor.
    si[i] = inSi(module.inputs[i], kColumns[i].quantity, module.units);
  }
  return si;
}

// Shared by readFace and tbeam_read_bars, so a bar size previewed in the box is the one the
// computation uses under the same units.
BarSizeTable barTable(UnitSystem units) {
  return units == UnitSystem::UsCustomary ? BarSizeTable::InchPound : BarSizeTable::Metric;
}

// The bars of one face, or why they cannot be read ("bottom bars: unexpected …").
std::string readFace(std::string_view name, const std::string& text, UnitSystem units,
                     BarSet& bars) {
  // An empty box, or one with only spaces and tabs, means no bars and is no problem; bars is left
  // as the caller made it, empty.
  if (text.find_first_not_of(" \t") == std::string::npos) {
    return {};
  }
  const BarDesignationRead read = readBarDesignation(text, barTable(units));
  if (read.problem != BarProblem::None) {
    return std::string(name) + " bars: " + read.message;
  }
  bars = read.designation.bars;
  return {};
}

// The line of what the bars gave, in the page's units.
std::string barsLine(const BarsShown& bars, UnitSystem units) {
  const QuantityWriter writer(units);
  std::string line;
  // Skips what the bars did not give and puts the comma only between items, so top bars alone
  // yield just A's and d'.
  const auto add = [&](std::string_view name, const std::optional<double>& value, Quantity q) {
    if (value) {
      line += (line.empty() ? "" : ", ") + std::string(name) + " = " +
              (q == Quantity::Area ? writer.areaText(*value) : writer.lengthText(*value));
    }
  };
  add("As", bars.As, Quantity::Area);
  add("d", bars.d, Quantity::Length);
  add("dt", bars.dt, Quantity::Length);
  add("A's", bars.AsPrime, Quantity::Area);
  add("d'", bars.dPrime, Quantity::Length);
  return line;
}

// Places the bars of the boxes into si and depths; a refusal, or "" when there was nothing
// to refuse. Without bars, only h is taken, for a hogging moment.
std::string placeBoxBars(const ModuleState& module, SectionInputs& si, BeamDepths& depths,
                         std::optional<BarsShown>& shown) {
  const UnitSystem units = module.units;
  const PageValues& v = module.values;
  // Taken before any return below, since the hogging check uses depths even when there are no
  // bars.
  depths.h = inSi(v.h, Quantity::Length, units);
  BarSet bottom, top;
  // The bottom face is read first, and the top one only if it had no problem, so one refusal is
  // reported at a time.
  std::string problem = readFace("bottom", module.bottom, units, bottom);
  if (problem.empty()) {
    problem = readFace("top", module.top, units, top);
  }
  if (!problem.empty() || (bottom.empty() && top.empty())) {
    return problem;
  }
  // Placing needs these three, and they are dereferenced below. Spacing may be missing and is
  // passed on as absent.
  if (!v.h || !v.cover || !v.stirrup) {
    return "bars need h, cover and stirrup";
  }
  const BarCover cover{*inSi(v.cover, Quantity::Length, units),
                       *inSi(v.stirrup, Quantity::Length, units),
                       inSi(v.spacing, Quantity::Length, units)};
  BarsShown bars;
  // Only top bars: d and As keep the values of the boxes, and only d' and A's are replaced.
  if (bottom.empty()) {
    const FacePlacement placed = placeBars(top, *depths.h, cover);
    if (placed.status != PlacementStatus::Placed) {
      return std::string("top bars: ") + placed.reason;
    }
    // Indices follow the canonical input order bf, hf, bw, d', A's, d, As, fy, fc: 3 is d', 4 is
    // A's, 5 is d and 6 is As. Each assignment fills both the shown value and the engine's input,
    // so the two cannot differ.
    si[4] = *(bars.AsPrime = placed.area);
    si[3] = *(bars.dPrime = placed.centroid);
    // The first top layer's depth as measured from the bottom face, which is the compressed one
    // under a hogging moment. With h = 600 mm and the layer 62.5 mm from the top, dtNeg = 537.5
    // mm.
    depths.dtNeg = *depths.h - placed.firstLayerCentroid;
  } else {
    const SectionBars placed = placeSectionBars(*depths.h, cover, bottom, top);
    if (placed.status != PlacementStatus::Placed) {
      // When the problem concerns both faces the name is empty, and the reason is then given
      // without a "bars:" prefix.
      const char* face = placed.face == BarFace::Top    ? "top"
                         : placed.face == BarFace::Both ? ""
                                                        : "bottom";
      return (*face != '\0' ? std::string(face) + " bars: " : std::string()) + placed.reason;
    }
    si[6] = *(bars.As = placed.As);
    si[5] = *(bars.d = placed.d);
    bars.dt = placed.dt;
    // Without top bars the boxes' A's and d' stay in force, and those two bar fields stay absent.
    if (!top.empty()) {
      si[4] = *(bars.AsPrime = placed.AsPrime);
      si[3] = *(bars.dPrime = placed.dPrime);
    }
    // Replaces the whole of depths, h included, so it has to come after the placement and nothing
    // set earlier survives unless beamDepths gives it again.
    depths = beamDepths(placed, *depths.h);
  }
  bars.line = barsLine(bars, units);
  // Set only once every placement has succeeded, so a refused run shows no bar fields.
  shown = std::move(bars);
  return {};
}

// Fills what the page shows of the calculation once it is made.
void describe(Computation& c, const ModuleState& module, const BeamDepths& depths) {
  const Calculation& calculation = c.calculation;
  c.cells = resultCells(outcomeOf(calculation.analysis));
  const bool solved = calculation.result.status == SolveStatus::Solved;
  // Computed in either case but used only when solved; otherwise the result text is empty.
  const double shownMn =
      fromSi(calculation.section.Mn, defaultUnit(module.units, Quantity::Moment));
  c.resultText = solved ? resultText(shownMn) : std::string();
  // One field serves both outcomes: the failure condition of a solved section, or the reason there
  // is no solution.
  c.verdict = solved ? calculation.section.failureCondition : calculation.result.reason;
  c.sheet = calculationSheet(calculation);
  c.summary = resultSummary(c.sheet);
  if (calculation.demand) {
    c.sagging = MomentShown{*calculation.demand, saggingLines(*calculation.demand, module.units)};
  }
  // CalculationChoices is given only the sagging moment, so the hogging one is checked here, on
  // the finished calculation, with the depths the bars gave.
  if (module.values.MuNeg) {
    const double MuNeg = inSi(*module.values.MuNeg, Quantity::Moment, module.units);
    const MomentCheck check = checkHogging(calculation, depths, module.determinate, MuNeg);
    c.hogging = MomentShown{check, hoggingLines(check, module.units)};
  }
}

// Bars come first because they overwrite inputs and can refuse the run; the calculation follows,
// and describe last, since it reads the finished calculation. Expects a fresh Computation, as
// tbeam_run makes it.
void computeInto(Computation& c, const ModuleState& module) {
  SectionInputs si = siInputs(module);
  BeamDepths depths;
  c.refusal = placeBoxBars(module, si, depths, c.bars);
  if (!c.refusal.empty()) {
    // The refusal doubles as the verdict, so the page shows the reason in the same place as an
    // engine's.
    c.verdict = c.refusal;
    return;
  }
  CalculationChoices choices;
  choices.units = module.units;
  choices.profile = &profileOf(module);
  choices.Mu = inSi(module.values.Mu, Quantity::Moment, module.units);
  choices.dt = depths.dt;
  c.calculation = calculationFor(sectionWith(si), choices);
  // Has to precede describe, which builds the sheet from the calculation.
  c.calculation.title = module.title;
  describe(c, module, depths);
}

// Runs make once and keeps its text in the computation. The reference returned, and pointers into
// it, last until the next run replaces that computation.
const std::string& made(std::optional<std::string>& text, auto make) {
  if (!text) {
    text = make();
  }
  return *text;
}

// An SI value in the page's units.
Cell shownCell(const std::optional<double>& si, Quantity quantity) {
  // Uses the units set at the moment of reading, while resultText and the lines were written at
  // the run; after a change of units, run before reading fields.
  return si ? Cell::of(fromSi(*si, defaultUnit(state().units, quantity))) : Cell::absent();
}

// index counts from the moment's first field, so one switch serves both blocks: kNegNoteField -
// kNegCheckField = 4 = kMomentNote.
Cell momentCell(const std::optional<MomentShown>& moment, std::uint32_t index) {
  if (!moment) {
    return Cell::absent();
  }
  const MomentCheck& check = moment->check;
  const MomentLines& lines = moment->lines;
  switch (index) {
    case kMomentCheck:
      return Cell::textOf(lines.check);
    case kMomentLine:
      return Cell::textOf(lines.line);
    case kMomentFailed:
      return Cell::textOf(lines.failed);
    case kMomentUtilisationText:
      // An empty utilisation counts as no value; the other texts are given even when empty.
      return lines.utilisation.empty() ? Cell::absent() : Cell::textOf(lines.utilisation);
    case kMomentNote:
      return Cell::textOf(lines.note);
    case kMomentPhiMn:
      return shownCell(check.phiMn, Quantity::Moment);
    case kMomentUtilisation:
      return check.utilisation ? Cell::of(*check.utilisation) : Cell::absent();
    case kMomentAsRequired:
      return shownCell(check.required.As, Quantity::Area);
    case kMomentMn:
      return shownCell(check.Mn, Quantity::Moment);
    default:
      break;
  }
  return Cell::absent();
}

Cell barsCell(const Computation& c, std::uint32_t index) {
  if (!c.bars) {
    return Cell::absent();
  }
  const BarsShown& bars = *c.bars;
  switch (index) {
    case kBarsLineField:
      return Cell::textOf(bars.line);
    case kBarsAsField:
      return shownCell(bars.As, Quantity::Area);
    case kBarsDField:
      return shownCell(bars.d, Quantity::Length);
    case kBarsDtField:
      return shownCell(bars.dt, Quantity::Length);
    case kBarsAsPrimeField:
      return shownCell(bars.AsPrime, Quantity::Area);
    case kBarsDPrimeField:
      return shownCell(bars.dPrime, Quantity::Length);
    default:
      break;
  }
  return Cell::absent();
}

// OK where every moment given passed, NOT OK where one did not; absent without one.
Cell checkCell(const Computation& c) {
  if (!c.sagging && !c.hogging) {
    return Cell::absent();
  }
  // A moment that was not given does not count against the section. With sagging OK and hogging
  // not, the answer is NOT OK; with sagging OK alone, OK.
  const bool ok = (!c.sagging || c.sagging->check.check == Verdict::Ok) &&
                  (!c.hogging || c.hogging->check.check == Verdict::Ok);
  return Cell::textOf(ok ? "OK" : "NOT OK");
}

// Takes the computation as non-const because the three long texts are made here on first request.
// Even asking only for a field's kind makes its text.
Cell sheetCell(Computation& c, std::uint32_t index) {
  switch (index) {
    case kSummaryField:
      return Cell::textOf(c.summary);
    case kTitleLineField:
      return Cell::textOf(c.sheet.titleLine);
    case kDocumentField:
      // The stamp's date is the one set when the text is first made; a later date shows only after
      // another run.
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
  return Cell::absent();
}

// A page field of the last computation.
Cell pageCell(Computation& c, std::uint32_t index) {
  // These four are answered before the refusal test, so the page can still show why a run was
  // refused and under which units and profile.
  switch (index) {
    case kResultTextField:
      return Cell::textOf(c.resultText);
    case kVerdictField:
      return Cell::textOf(c.verdict);
    case kUnitsField:
      return Cell::textOf(state().units == UnitSystem::UsCustomary ? "us" : "si");
    case kProfileField:
      return Cell::textOf(profileOf(state()).name);
    default:
      break;
  }
  if (!c.refusal.empty()) {
    return Cell::absent();
  }
  if (index == kMnShownField) {
    // An unsolved section has no Mn to show, so the field is absent rather than 0.
    return c.calculation.result.status == SolveStatus::Solved
               ? shownCell(c.calculation.section.Mn, Quantity::Moment)
               : Cell::absent();
  }
  if (index >= kBarsLineField && index <= kBarsDPrimeField) {
    return barsCell(c, index);
  }
  if (index == kCheckField) {
    return checkCell(c);
  }
  // The hogging block is tested before the sagging one because neither test has an upper bound;
  // the other way round, hogging indices would be taken as sagging ones. What remains after both
  // lies before kBarsLineField and belongs to the sheet.
  if (index >= kNegCheckField) {
    return momentCell(c.hogging, index - kNegCheckField);
  }
  if (index >= kDemandCheckField) {
    return momentCell(c.sagging, index - kDemandCheckField);
  }
  return sheetCell(c, index);
}

// Any field of the last computation; absent before the first or for an index out of range.
Cell cellOf(std::uint32_t index) {
  // A reference, not a copy: the texts made on demand must be stored in the computation itself.
  std::optional<Computation>& last = state().last;
  if (!last || index >= kFieldCount) {
    return Cell::absent();
  }
  if (index < kResultColumnCount) {
    // After a refusal the cells hold only their initial values, so they are reported as absent.
    return last->refusal.empty() ? last->cells[index] : Cell::absent();
  }
  return pageCell(*last, index);
}

bool setTitleField(std::string_view name, std::string_view value) {
  for (const TitleOption& option : kTitleOptions) {
    // Drops the two leading dashes of the command-line name, so "--job" matches "job". A new entry
    // in kTitleOptions is accepted here without further change.
    if (option.name.substr(2) == name) {
      state().title.*option.field = std::string(value);
      return true;
    }
  }
  return false;
}

bool setChoice(std::string_view name, std::string_view value) {
  ModuleState& module = state();
  if (name == "units") {
    const std::optional<UnitSystem> units = findUnitSystem(value);
    // An unknown name keeps the units already set and answers false.
    module.units = units.value_or(module.units);
    return units.has_value();
  }
  if (name == "profile") {
    const CodeProfile* profile = findCodeProfile(value);
    // A name that is not found stores nullptr, which means the units' own profile; the answer is
    // true for that only when the value was empty, the way to ask for it.
    module.profile = profile;
    return profile != nullptr || value.empty();
  }
  if (name == "determinate") {
    // Any value but "yes" turns the option off, though only "yes" and the empty text are answered
    // as known.
    module.determinate = value == "yes";
    return value == "yes" || value.empty();
  }
  // Stored unread, so the answer is true for any text; a designation that cannot be read shows up
  // as the refusal of the next run.
  if (name == "bottom" || name == "top") {
    (name == "bottom" ? module.bottom : module.top) = std::string(value);
    return true;
  }
  if (name == "date") {
    module.date = std::string(value);
    return true;
  }
  return setTitleField(name, value);
}

// Returns the place itself, so that the caller can set or clear it, and nullptr for an unknown
// name. Names are matched with their case.
std::optional<double>* valueNamed(std::string_view name) {
  PageValues& v = state().values;
  for (const auto& [known, field] :
       {std::pair{"Mu", &PageValues::Mu}, std::pair{"MuNeg", &PageValues::MuNeg},
        std::pair{"h", &PageValues::h}, std::pair{"cover", &PageValues::cover},
        std::pair{"stirrup", &PageValues::stirrup}, std::pair{"spacing", &PageValues::spacing}}) {
    if (name == known) {
      return &(v.*field);
    }
  }
  return nullptr;
}

// An unreadable cell carries its text too, and tbeam_field_kind reports it as text; the three
// functions have to agree on this.
bool isTextCell(const Cell& cell) {
  return cell.kind == Cell::Kind::Text || cell.kind == Cell::Kind::Unreadable;
}

}  // namespace

}  // namespace tbeam

extern "C" {

// The buffer only grows. A request that enlarges it may move it, so pointers from earlier calls
// must be fetched again; two texts needed at once, such as an option's name and value, have to be
// covered by one request.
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

// Fetch the pointer and the size after the call that answers, and copy the text before the next
// such call replaces it.
const char* tbeam_answer() {
  return tbeam::state().answer.data();
}

std::uint32_t tbeam_answer_size() {
  return static_cast<std::uint32_t>(tbeam::state().answer.size());
}

double tbeam_convert(double value, std::uint32_t quantity, std::int32_t toUs) {
  // Moment is the last quantity, number 5, so 6 and above give NaN and never reach the cast to the
  // enum.
  if (quantity > static_cast<std::uint32_t>(tbeam::Quantity::Moment)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const tbeam::Unit us =
      tbeam::defaultUnit(tbeam::UnitSystem::UsCustomary, static_cast<tbeam::Quantity>(quantity));
  return toUs != 0 ? tbeam::fromSi(value, us) : tbeam::toSi(value, us);
}

void tbeam_number_text(double value) {
  std::array<char, tbeam::kNumberTextCapacity> text{};
  // writeNumber returns the length it wrote, and the text is cut by that and not by a NUL.
  tbeam::state().answer = std::string(text.data(), tbeam::writeNumber(text.data(), value));
}

void tbeam_fixed(double value, std::int32_t decimals) {
  tbeam::state().answer = tbeam::fixedText(value, decimals);
}

double tbeam_read_number(const char* text, std::uint32_t size) {
  const tbeam::NumberRead read = tbeam::readNumber(tbeam::textOf(text, size));
  tbeam::state().answer = tbeam::numberProblemText(read.problem);
  // A text that reads as zero and one that is no number both return 0; only an empty answer tells
  // them apart.
  return read.problem == tbeam::NumberProblem::None ? read.value : 0;
}

double tbeam_read_bars(const char* text, std::uint32_t size) {
  tbeam::ModuleState& module = tbeam::state();
  const tbeam::BarDesignationRead read =
      tbeam::readBarDesignation(tbeam::textOf(text, size), tbeam::barTable(module.units));
  if (read.problem != tbeam::BarProblem::None) {
    module.answer = read.message;
    return std::numeric_limits<double>::quiet_NaN();
  }
  // The total is in SI. The writer converts it for the answer and fromSi for the returned number,
  // both by the same units: four 25 mm bars give 4 × 490.87 = 1963.50 mm².
  const double area = read.designation.totalArea;
  const tbeam::QuantityWriter writer(module.units);
  module.answer = tbeam::barDesignationText(read.designation) + " = " + writer.areaText(area);
  return tbeam::fromSi(area, tbeam::defaultUnit(module.units, tbeam::Quantity::Area));
}

std::int32_t tbeam_set_input(std::uint32_t index, double value) {
  if (index >= tbeam::kInputCount) {
    return 0;
  }
  // Stored without any check of the value; judging it is left to the run.
  tbeam::state().inputs[index] = value;
  return 1;
}

std::int32_t tbeam_set_option(const char* name, std::uint32_t nameSize, const char* value,
                              std::uint32_t valueSize) {
  return tbeam::setChoice(tbeam::textOf(name, nameSize), tbeam::textOf(value, valueSize)) ? 1 : 0;
}

std::int32_t tbeam_set_value(const char* name, std::uint32_t nameSize, std::int32_t given,
                             double value) {
  std::optional<double>* field = tbeam::valueNamed(tbeam::textOf(name, nameSize));
  if (field == nullptr) {
    return 0;
  }
  *field = given != 0 ? std::optional<double>(value) : std::nullopt;
  return 1;
}

std::int32_t tbeam_run() {
  tbeam::ModuleState& module = tbeam::state();
  // emplace destroys the previous computation before the new one is filled, so field texts fetched
  // earlier are no longer valid, and nothing in computeInto may read module.last.
  tbeam::computeInto(module.last.emplace(), module);
  // A refused run never reached the engine and so has no status of its own; it is reported as
  // invalid input.
  if (!module.last->refusal.empty()) {
    return static_cast<std::int32_t>(tbeam::SolveStatus::InvalidInput);
  }
  return static_cast<std::int32_t>(module.last->calculation.result.status);
}

std::int32_t tbeam_schedule(const char* text, std::uint32_t size) {
  tbeam::ModuleState& module = tbeam::state();
  tbeam::ScheduleOptions options;
  options.units = module.units;
  options.profile = &tbeam::profileOf(module);
  // As tbeam-calc: a profile column whenever one was asked for or it is not the program's.
  options.namesProfile = module.profile != nullptr || options.profile != &tbeam::kProgramProfile;
  // The whole result, counts included, is kept for a later tbeam_schedule_summary.
  module.schedule = tbeam::runPageSchedule(tbeam::textOf(text, size), options);
  tbeam::PageSchedule& schedule = *module.schedule;
  // Moves the CSV out instead of copying it, as it can be large; the problem text is copied.
  module.answer = schedule.read ? std::move(schedule.csv) : schedule.problem;
  // A moved-from string has no defined content, so it is emptied explicitly. The summary relies on
  // the rest of the schedule, which stays.
  schedule.csv.clear();
  return schedule.read ? 1 : 0;
}

// Overwrites tbeam_answer(), so the schedule's CSV has to be copied out before this is called. The
// answer is empty when there has been no schedule or its header could not be used.
void tbeam_schedule_summary() {
  tbeam::ModuleState& module = tbeam::state();
  module.answer = module.schedule && module.schedule->read
                      ? tbeam::scheduleSummary(*module.schedule)
                      : std::string();
}

std::uint32_t tbeam_field_count() {
  return tbeam::kFieldCount;
}

const char* tbeam_field_name(std::uint32_t index) {
  // The names are built once with the state and not changed here afterwards, so the script may
  // keep these pointers.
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
    // Absent and text fields give 0 as well, so the kind has to be asked first to tell a real 0
    // from none.
    default:
      break;
  }
  return 0;
}

const char* tbeam_field_text(std::uint32_t index) {
  const tbeam::Cell cell = tbeam::cellOf(index);
  // The cell is a local that ends with this call, so its text has to point at storage that
  // outlasts it: a string in the last computation, a profile's name or a literal.
  return tbeam::isTextCell(cell) ? cell.text.data() : "";
}

std::uint32_t tbeam_field_text_size(std::uint32_t index) {
  // Looks the cell up anew; texts made on demand are kept from their first request, so size and
  // pointer describe the same text as long as no run comes between the two calls.
  const tbeam::Cell cell = tbeam::cellOf(index);
  return tbeam::isTextCell(cell) ? static_cast<std::uint32_t>(cell.text.size()) : 0;
}

}  // extern "C"
