// What the native build gives, for the page's module to be checked against bit for bit:
// sections drawn across every regime and the reference sections, solved and analysed, with
// every result column, the window's result texts and, for some, the calculation sheet; and
// box texts read and numbers written by the text layer. Doubles are written as the 16 hex
// digits of their bits, texts with \\, \t and \n escaped.
//
// reference_data sections COUNT SEED DOCUMENT_EVERY
// reference_data references
// reference_data texts COUNT SEED

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "cli/batch_columns.h"
#include "cli/result_columns.h"
#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "report/result_summary.h"
#include "report/sheet_html.h"
#include "report/sheet_stamp.h"
#include "report/title_options.h"
#include "tests/engine/random_sections.h"
#include "tests/support/reference_sections.h"
#include "text/box_text.h"
#include "text/result_text.h"
#include "text/units.h"
#include "web/module/page_figures.h"
#include "web/module/page_moments.h"

namespace tbeam::test {

namespace {

// The date the page's module is given for the same sheets.
constexpr const char* kSheetDate = "2026-01-01";

std::string bits(double value) {
  std::array<char, 17> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + 16, std::bit_cast<std::uint64_t>(value), 16).ptr;
  return std::string(16 - static_cast<std::size_t>(end - text.data()), '0') +
         std::string(text.data(), end);
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string hexBytes(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

// A result column as the module's field kinds tell them apart.
std::string cellText(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Number:
      return "n" + bits(cell.number);
    case Cell::Kind::Integer:
      return "i" + std::to_string(cell.integer);
    case Cell::Kind::Boolean:
      return cell.boolean ? "b1" : "b0";
    case Cell::Kind::Text:
    case Cell::Kind::Unreadable:
      return "t" + escaped(cell.text);
    case Cell::Kind::Absent:
      break;
  }
  return "-";
}

double between(std::mt19937_64& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

double pick(std::mt19937_64& random, std::initializer_list<double> values) {
  std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
  return *(values.begin() + index(random));
}

// A title block whose fields hold what HTML, JSON and the plain text must each escape or
// keep: quotes, angle brackets, an ampersand, a tab, letters beyond ASCII; one field empty.
TitleBlock hostileTitle() {
  TitleBlock title;
  title.project = "Bridge \"Street\" <car park> & Co";
  title.jobNumber = "1234";
  title.member = "B-14 <script>alert(1)</script>";
  title.revision = "C\t2";
  title.madeBy = "A. Bé";
  title.madeDate = "2026-01-31";
  title.checkedDate = "2026-02-01";
  return title;
}

// The title block's fields in the order of kTitleOptions, each escaped, for the test to give
// the module the same.
std::string titleFields(const TitleBlock& title) {
  std::string line;
  for (const TitleOption& option : kTitleOptions) {
    line += "\t" + escaped(title.*option.field);
  }
  return line;
}

std::string optionalBits(const std::optional<double>& value) {
  return value ? bits(*value) : std::string("-");
}

// The sheet as the page renders it: its plain text, its HTML and its figures, the page's
// demand line in its summary where there is one.
std::string sheetFields(const Calculation& calculation, const CalculationSheet& sheet) {
  const SheetStamp stamp{"tbeam", TBEAM_VERSION, kSheetDate, {}};
  return "\t" + escaped(sheetPlainText(sheet, stamp)) + "\t" +
         escaped(sheetHtmlBody(sheet, &stamp, SheetFigures::Marked)) + "\t" +
         escaped(figuresJson(calculation, sheet));
}

// What Mu the page might be given for a section (kN-m): below, at, just past and above its
// φMn, none at all, and refused.
double drawnDemand(std::mt19937_64& random, const Calculation& calculation) {
  const std::optional<AnalysisValues>& values = calculation.analysis.values;
  const double phiMn = values && values->strainCheck.phiMn ? *values->strainCheck.phiMn : 0;
  switch (std::uniform_int_distribution<int>(0, 6)(random)) {
    case 0:
      return 0;
    case 1:
      return phiMn;
    case 2:
      return std::nextafter(phiMn, std::numeric_limits<double>::infinity());
    case 3:
      return -5;
    case 4:
      return between(random, 0, 1.5) * phiMn;
    default:
      return between(random, 0, 2000);
  }
}

// The choices a page's user makes of units and profile: "" for the units' own.
struct PageChoice {
  UnitSystem units;
  const char* profile;
};

constexpr std::array<PageChoice, 5> kPageChoices = {{{UnitSystem::Si, ""},
                                                     {UnitSystem::Si, "aci318-19"},
                                                     {UnitSystem::UsCustomary, ""},
                                                     {UnitSystem::UsCustomary, "program"},
                                                     {UnitSystem::Si, "aci318-19-us"}}};

const CodeProfile& profileOf(const PageChoice& choice) {
  if (*choice.profile != '\0') {
    return *findCodeProfile(choice.profile);
  }
  return choice.units == UnitSystem::UsCustomary ? kAci318_19UsProfile : kProgramProfile;
}

std::string shownBits(const std::optional<double>& si, Quantity quantity, UnitSystem units) {
  return si ? bits(fromSi(*si, defaultUnit(units, quantity))) : std::string("-");
}

// A line of the section before it in the page's units and profile, checked against Mu, with
// the hostile title: the choice, Mu and the inputs as the page gives them, the title's fields,
// the page's demand fields, the window's texts, the summary and the sheet's renderings.
void writeDemand(const std::string& name, const SectionInputs& si, const PageChoice& choice,
                 double MuSi) {
  const UnitSystem units = choice.units;
  const double Mu = fromSi(MuSi, defaultUnit(units, Quantity::Moment));
  std::string out = "D\t" + name + "\t" + (units == UnitSystem::Si ? "si" : "us") + "\t" +
                    choice.profile + "\t" + bits(Mu);
  SectionInputs shown{};
  SectionInputs again{};
  for (std::size_t i = 0; i < kInputCount; ++i) {
    // As the page reads its boxes: in its units, then in SI as the module converts them.
    shown[i] = fromSi(si[i], defaultUnit(units, kColumns[i].quantity));
    again[i] = toSi(shown[i], defaultUnit(units, kColumns[i].quantity));
    out += "\t" + bits(shown[i]);
  }
  CalculationChoices choices;
  choices.units = units;
  choices.profile = &profileOf(choice);
  choices.Mu = toSi(Mu, defaultUnit(units, Quantity::Moment));
  Calculation calculation = calculationFor(sectionWith(again), choices);
  calculation.title = hostileTitle();
  const CalculationSheet sheet = calculationSheet(calculation);
  const MomentCheck& check = *calculation.demand;
  const MomentLines lines = saggingLines(check, units);
  out += titleFields(calculation.title);
  for (const std::string& text :
       {lines.check, lines.line, lines.failed, lines.utilisation, lines.note}) {
    out += "\t" + escaped(text);
  }
  out += "\t" + shownBits(check.phiMn, Quantity::Moment, units) + "\t" +
         optionalBits(check.utilisation) + "\t" +
         shownBits(check.required.As, Quantity::Area, units) + "\t" +
         shownBits(check.Mn, Quantity::Moment, units);
  const bool solved = calculation.result.status == SolveStatus::Solved;
  const double shownMn = fromSi(calculation.section.Mn, defaultUnit(units, Quantity::Moment));
  out += "\t" + escaped(solved ? resultText(shownMn) : std::string());
  out += "\t" + escaped(solved ? calculation.section.failureCondition : calculation.result.reason);
  out += "\t" + escaped(resultSummary(sheet)) + "\t" + escaped(sheet.titleLine);
  std::puts((out + sheetFields(calculation, sheet)).c_str());
}

// One line: kind, name, the nine inputs, every column, the window's two texts, the summary
// and the sheet's plain text, HTML and figures (each "-" where they are left out).
Calculation writeSection(const char* kind, const std::string& name, const SectionInputs& inputs,
                         bool withSheet) {
  SectionRecord section = sectionWith(inputs);
  const SolveResult result = solveSection(section);
  const Calculation calculation = calculationOf(section, result);
  const CalculationSheet sheet = calculationSheet(calculation);
  const ResultCells cells = resultCells(outcomeOf(calculation.analysis));
  std::string line = std::string(kind) + "\t" + name;
  for (const double input : inputs) {
    line += "\t" + bits(input);
  }
  for (const Cell& cell : cells) {
    line += "\t" + cellText(cell);
  }
  const bool solved = result.status == SolveStatus::Solved;
  line += "\t" + escaped(solved ? resultText(section.Mn) : std::string());
  line += "\t" + escaped(solved ? section.failureCondition : result.reason);
  line += "\t" + escaped(resultSummary(sheet));
  line += withSheet ? sheetFields(calculation, sheet) : std::string("\t-\t-\t-");
  std::puts(line.c_str());
  return calculation;
}

// An ordinary section pushed into one regime or onto one edge.
SectionInputs regimeSection(std::mt19937_64& random) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  SectionInputs s = ordinarySection(random);
  auto& [bf, hf, bw, dPrime, AsPrime, d, As, fy, fc] = s;
  switch (std::uniform_int_distribution<int>(0, 11)(random)) {
    case 0:  // over-reinforced: much steel in a small web
      bw = between(random, 100, 250);
      bf = bw + between(random, 0, 300);
      As = between(random, 6000, 40000);
      break;
    case 1:  // the block deep in the web
      hf = between(random, 20, 80);
      bf = bw + between(random, 0, 150);
      As = between(random, 3000, 15000);
      break;
    case 2:  // A's near or below the neutral axis: stretched
      dPrime = between(random, 0.2, 0.98) * d;
      AsPrime = between(random, 100, 4000);
      break;
    case 3:  // A's close to the top: compressed, often elastic
      dPrime = between(random, 5, 40);
      fy = between(random, 400, 700);
      break;
    case 4:
      AsPrime = 0;
      break;
    case 5:
      As = pick(random, {0, 0, between(random, 1, 100)});
      break;
    case 6:  // f'c at and around the steps of beta1
      fc = pick(random,
                {28, 30, 55, 58, std::nextafter(30.0, 0.0), std::nextafter(30.0, 99.0),
                 std::nextafter(58.0, 0.0), std::nextafter(58.0, 99.0), between(random, 25, 65)});
      break;
    case 7:  // refused: d not positive, or an input not finite
      s[std::uniform_int_distribution<std::size_t>(0, 8)(random)] =
          pick(random, {kNaN, kInf, -kInf});
      d = pick(random, {d, d, 0, -d, -0.0});
      break;
    case 8:  // A's at the top fibre outweighing the tension steel: no balance
      dPrime = 0;
      AsPrime = between(random, 2000, 20000);
      As = between(random, 100, 2000);
      break;
    case 9:  // zeros and negatives where a user may type them
      s[std::uniform_int_distribution<std::size_t>(0, 8)(random)] = pick(random, {0, -1, -250});
      s[std::uniform_int_distribution<std::size_t>(0, 8)(random)] = 0;
      break;
    case 10:  // outside the code's range: bf < bw, hf ≥ d, d' ≥ d, weak or strong materials
      bf = between(random, 0.2, 1) * bw;
      hf = pick(random, {hf, between(random, 1, 1.5) * d});
      dPrime = pick(random, {dPrime, between(random, 1, 1.3) * d});
      fc = pick(random, {fc, between(random, 0.5, 17), between(random, 70, 150)});
      fy = pick(random, {fy, between(random, 550, 1000)});
      break;
    default:  // a depth too small to halve, or tiny and huge sizes
      d = pick(random, {std::numeric_limits<double>::denorm_min(),
                        2 * std::numeric_limits<double>::denorm_min(), between(random, 1e-9, 1),
                        between(random, 1e6, 1e12)});
      break;
  }
  return s;
}

SectionInputs drawnSection(std::mt19937_64& random) {
  const int kind = std::uniform_int_distribution<int>(0, 9)(random);
  if (kind < 4) {
    return ordinarySection(random);
  }
  if (kind == 4) {
    return hostileSection(random);
  }
  return regimeSection(random);
}

// The names of the result columns, in the order the lines give them.
void writeHeader() {
  std::string line = "H";
  for (const std::string_view name : kResultNames) {
    line += "\t" + std::string(name);
  }
  std::puts(line.c_str());
}

// Every documentEvery-th section with its sheet, and checked against a Mu.
void writeSections(long count, std::uint64_t seed, long documentEvery) {
  writeHeader();
  std::mt19937_64 random(seed);
  std::mt19937_64 demands(seed + 1);  // apart, so the sections stay those of the seed
  for (long i = 0; i < count; ++i) {
    const bool withSheet = i % documentEvery == 0;
    const std::string name = std::to_string(i);
    const SectionInputs inputs = drawnSection(random);
    const Calculation calculation = writeSection("S", name, inputs, withSheet);
    if (withSheet) {
      const PageChoice& choice = kPageChoices[std::uniform_int_distribution<std::size_t>(
          0, kPageChoices.size() - 1)(demands)];
      writeDemand(name, inputs, choice, drawnDemand(demands, calculation));
    }
  }
}

void writeReferences() {
  writeHeader();
  for (const ReferenceSection& reference : kReferenceSections) {
    // The printed figures first, as a line of their own.
    std::string line = std::string("P\t") + reference.name + "\t" + bits(reference.relative);
    for (const double printed : {reference.c, reference.Mn, reference.epsT, reference.phiMn}) {
      line += "\t" + bits(printed);
    }
    line += std::string("\t") + reference.strainClass + "\t" + reference.failureCondition;
    std::puts(line.c_str());
    writeSection("R", reference.name, reference.inputs, true);
    for (const PageChoice& choice : kPageChoices) {
      writeDemand(reference.name, reference.inputs, choice, 150);
    }
  }
}

// Texts a user might type, and texts made to be hard: long digit strings, values halfway
// between two doubles, the edges of the double range, blanks and junk inside.
std::string drawnText(std::mt19937_64& random) {
  static constexpr std::array<const char*, 24> kHard = {"9007199254740993",
                                                        "2.2250738585072011e-308",
                                                        "2.2250738585072012e-308",
                                                        "4.9406564584124654e-324",
                                                        "2.4703282292062327e-324",
                                                        "2.4703282292062328e-324",
                                                        "1.7976931348623157e308",
                                                        "1.7976931348623158e308",
                                                        "1.7976931348623159e308",
                                                        "1e23",
                                                        "8.98846567431158e307",
                                                        "0.1",
                                                        "27,5",
                                                        "6 0abc",
                                                        "abc",
                                                        "-",
                                                        "1e",
                                                        ".5",
                                                        "+450",
                                                        "1.2.3",
                                                        "1e99999999999999999999",
                                                        "-1e-99999999999999999",
                                                        "0x10",
                                                        "inf"};
  std::uniform_int_distribution<int> kind(0, 6);
  std::uniform_int_distribution<int> digit(0, 9);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += static_cast<char>('0' + digit(random));
    }
    return text;
  };
  switch (kind(random)) {
    case 0:
      return kHard[std::uniform_int_distribution<std::size_t>(0, kHard.size() - 1)(random)];
    case 1:  // many digits, some past where a double can tell them apart
      return digits(std::uniform_int_distribution<int>(1, 40)(random)) + "." +
             digits(std::uniform_int_distribution<int>(0, 800)(random));
    case 2: {  // an exponent anywhere in the range and beyond it
      const int exponent = std::uniform_int_distribution<int>(-345, 330)(random);
      return digits(1) + "." + digits(std::uniform_int_distribution<int>(0, 25)(random)) + "e" +
             std::to_string(exponent);
    }
    case 3: {  // the exact midpoint between two neighbouring doubles, or just past it
      const int exponent = std::uniform_int_distribution<int>(-60, 60)(random);
      const double low = std::ldexp(between(random, 1, 2), exponent);
      const double high = std::nextafter(low, 2 * low);
      // Both sums are exact in a long double, whose significand has 64 bits here.
      const long double middle = (static_cast<long double>(low) + high) / 2;
      std::array<char, 400> text{};
      std::snprintf(text.data(), text.size(), "%.140Lf", middle);
      std::string written(text.data());
      written.erase(written.find_last_not_of('0') + 1);
      return pick(random, {0, 1}) == 0 ? written : written + "000001";
    }
    case 4: {  // blanks, signs and junk around a number
      std::string text = pick(random, {0, 1}) == 0 ? "-" : "";
      text += digits(std::uniform_int_distribution<int>(0, 4)(random));
      text += pick(random, {0, 1}) == 0 ? " \t" : "";
      text += digits(2) + "." + digits(3);
      text += pick(random, {0, 1, 2}) == 0 ? "\n5kg" : ",25";
      return text;
    }
    case 5: {  // what a user types: a few digits, sometimes a point
      std::string text = digits(std::uniform_int_distribution<int>(1, 5)(random));
      if (pick(random, {0, 1}) == 0) {
        text += "." + digits(std::uniform_int_distribution<int>(1, 4)(random));
      }
      return text;
    }
    default:
      return "";
  }
}

// Any double: uniformly drawn bits, which gives every exponent, subnormals and zeros among
// them; not-a-number and the infinities are left out, since no box is written with them.
double drawnDouble(std::mt19937_64& random) {
  for (;;) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) {
      return value;
    }
  }
}

void writeTexts(long count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  for (long i = 0; i < count; ++i) {
    const std::string text = drawnText(random);
    const double read = boxTextToNumber(text);
    std::printf("T\t%s\t%s\t%d\n", hexBytes(text).c_str(), bits(read).c_str(),
                readsWhollyAsNumber(text) ? 1 : 0);
    const double value = i % 2 == 0 ? drawnDouble(random) : read;
    if (std::isfinite(value)) {
      std::printf("N\t%s\t%s\n", bits(value).c_str(), numberToBoxText(value).c_str());
    }
  }
}

int usage() {
  std::fputs(
      "usage: reference_data sections COUNT SEED DOCUMENT_EVERY | references | texts COUNT SEED\n",
      stderr);
  return 2;
}

}  // namespace

}  // namespace tbeam::test

int main(int argc, char** argv) {
  using namespace tbeam::test;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "sections" && argc == 5) {
    writeSections(std::atol(argv[2]), std::strtoull(argv[3], nullptr, 10), std::atol(argv[4]));
  } else if (mode == "references" && argc == 2) {
    writeReferences();
  } else if (mode == "texts" && argc == 4) {
    writeTexts(std::atol(argv[2]), std::strtoull(argv[3], nullptr, 10));
  } else {
    return usage();
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
