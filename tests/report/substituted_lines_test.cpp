// Every line of the working that puts numbers into a formula is recomputed here from the
// numbers it prints, in SI and in US customary units alike, by a small calculator written for the
// test alone (it shares nothing with report/substitution.h): the printed result must be what the
// printed numbers give, to nearer than half a unit of its last decimal, so that a checker rounding
// either way agrees. The neutral-axis step's polynomial is solved here too, and its root must be
// the c the sheet prints; the balance with the numbers in must hold at that root.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// --- A calculator for the sheet's notation: numbers, + − × / ( ), √x, x², and c·…

class Calculator {
 public:
  Calculator(std::string_view text, std::optional<double> c) : text_(text), c_(c) {}

  // The value of the whole text, or nothing when it is not an expression of the notation.
  std::optional<double> value() {
    const std::optional<double> result = sum();
    skipBlanks();
    if (!result || at_ != text_.size()) {
      return std::nullopt;
    }
    return result;
  }

 private:
  void skipBlanks() {
    while (at_ < text_.size() && text_[at_] == ' ') {
      ++at_;
    }
  }
  bool take(std::string_view token) {
    skipBlanks();
    if (text_.substr(at_, token.size()) == token) {
      at_ += token.size();
      return true;
    }
    return false;
  }
  bool takeMinus() { return take("\u2212") || take("-"); }

  std::optional<double> sum() {
    std::optional<double> left = product();
    while (left) {
      if (take("+")) {
        const std::optional<double> right = product();
        left = right ? std::optional<double>(*left + *right) : std::nullopt;
      } else if (takeMinus()) {
        const std::optional<double> right = product();
        left = right ? std::optional<double>(*left - *right) : std::nullopt;
      } else {
        break;
      }
    }
    return left;
  }

  std::optional<double> product() {
    std::optional<double> left = factor();
    while (left) {
      if (take("×") || take("·")) {
        const std::optional<double> right = factor();
        left = right ? std::optional<double>(*left * *right) : std::nullopt;
      } else if (take("/")) {
        const std::optional<double> right = factor();
        left = right ? std::optional<double>(*left / *right) : std::nullopt;
      } else {
        break;
      }
    }
    return left;
  }

  std::optional<double> factor() {
    if (takeMinus()) {
      const std::optional<double> inner = factor();
      return inner ? std::optional<double>(-*inner) : std::nullopt;
    }
    if (take("√")) {
      const std::optional<double> inner = factor();
      return inner ? std::optional<double>(std::sqrt(*inner)) : std::nullopt;
    }
    std::optional<double> base = primary();
    if (base && take("²")) {
      base = *base * *base;
    }
    return base;
  }

  std::optional<double> primary() {
    if (take("(")) {
      const std::optional<double> inner = sum();
      return inner && take(")") ? inner : std::nullopt;
    }
    if (c_ && take("c")) {
      return c_;
    }
    skipBlanks();
    const std::size_t start = at_;
    while (at_ < text_.size() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.')) {
      ++at_;
    }
    if (at_ == start) {
      return std::nullopt;
    }
    return std::stod(std::string(text_.substr(start, at_ - start)));
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::optional<double> c_;
};

// The number a text starts with and its decimals: "347.62 kN, at hf/2" gives 347.62 and 2.
struct Printed {
  double value;
  int decimals;
};

std::optional<Printed> leadingNumber(std::string_view text) {
  std::string number;
  std::size_t at = 0;
  if (text.substr(0, 3) == "\u2212") {
    number = "-";
    at = 3;
  }
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) {
    number += text[at++];
  }
  if (number.empty() || number == "-" || (at < text.size() && text[at] == 'e')) {
    return std::nullopt;
  }
  const std::size_t point = number.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
  return Printed{std::stod(number), decimals};
}

bool hasOperator(std::string_view text) {
  for (const std::string_view sign : {"+", "\u2212", "×", "/", "√", "²"}) {
    if (text.find(sign) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> segments(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = line.find(" = "); at != std::string_view::npos;
       at = line.find(" = ", start)) {
    pieces.push_back(line.substr(start, at - start));
    start = at + 3;
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

struct Recomputed {
  int checked = 0;
  std::vector<std::string> wrong;
};

// Each "numbers = result" in a line, recomputed from the numbers.
void recompute(const std::string& line, Recomputed& out) {
  const std::vector<std::string_view> pieces = segments(line);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (!hasOperator(pieces[i])) {
      continue;
    }
    const std::optional<double> computed = Calculator(pieces[i], std::nullopt).value();
    const std::optional<Printed> printed = leadingNumber(pieces[i + 1]);
    if (!computed || !printed) {
      continue;  // a formula of symbols, or a result that is no number
    }
    ++out.checked;
    const double halfUnit = 0.5 * std::pow(10.0, -printed->decimals);
    if (!(std::fabs(*computed - printed->value) < halfUnit * (1 - 1e-9))) {
      out.wrong.push_back(line + "  [the numbers give " + std::to_string(*computed) + "]");
    }
  }
}

const SheetStep* stepTitled(const CalculationSheet& sheet, std::string_view title) {
  for (const SheetPart& part : sheet.parts) {
    for (const SheetStep& step : part.steps) {
      if (step.title == title) {
        return &step;
      }
    }
  }
  return nullptr;
}

std::string printedC(const CalculationSheet& sheet) {
  for (const SheetPart& part : sheet.parts) {
    if (part.title == "Results" && part.table) {
      for (const std::vector<std::string>& row : part.table->rows) {
        if (row.front() == "Neutral-axis depth c") {
          return row[1];
        }
      }
    }
  }
  return {};
}

// The coefficients of "A·c² + B·c + C = 0" (any of them left out), read from the line.
struct Coefficients {
  double A = 0, B = 0, C = 0;
};

Coefficients polynomialIn(std::string_view line) {
  line = line.substr(line.find(": ") + 2);
  line = line.substr(0, line.rfind(" = 0"));
  Coefficients k;
  double sign = 1;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line.substr(at, 3) == "\u2212") {
      sign = -1;
      at += 3;
      continue;
    }
    if (line[at] == ' ' || line[at] == '+') {
      if (line[at] == '+') {
        sign = 1;
      }
      ++at;
      continue;
    }
    std::size_t end = line.find(' ', at);
    end = end == std::string_view::npos ? line.size() : end;
    const std::string_view term = line.substr(at, end - at);
    const double number = std::stod(std::string(term.substr(0, term.find("·"))));
    if (term.find("·c²") != std::string_view::npos) {
      k.A += sign * number;
    } else if (term.find("·c") != std::string_view::npos) {
      k.B += sign * number;
    } else {
      k.C += sign * number;
    }
    sign = 1;
    at = end;
  }
  return k;
}

// The root of the polynomial between 0 and d, solved here.
std::optional<double> rootBetween(const Coefficients& k, double d) {
  std::vector<double> roots;
  if (k.A == 0) {
    if (k.B != 0) {
      roots.push_back(-k.C / k.B);
    }
  } else {
    const double discriminant = k.B * k.B - 4 * k.A * k.C;
    if (discriminant >= 0) {
      roots.push_back((-k.B + std::sqrt(discriminant)) / (2 * k.A));
      roots.push_back((-k.B - std::sqrt(discriminant)) / (2 * k.A));
    }
  }
  for (const double root : roots) {
    if (root > 0 && root <= d * (1 + 1e-12)) {
      return root;
    }
  }
  return std::nullopt;
}

// --- The sections: the worked ones, and one for each regime of the balance

struct SectionRow {
  const char* name;
  SectionInputs inputs;
  const char* regime;  // the neutral-axis step's first line names it
  const CodeProfile* profile = &kProgramProfile;
  std::optional<double> Mu = std::nullopt;  // kN-m: the flexure step's utilisation line
};

using UnitsRow = std::tuple<SectionRow, UnitSystem>;

CalculationSheet sheetOf(const UnitsRow& row) {
  const auto& [section, units] = row;
  CalculationChoices choices;
  choices.units = units;
  choices.profile = section.profile;
  choices.Mu = section.Mu;
  return calculationSheet(calculationFor(sectionWith(section.inputs), choices));
}

// d in the sheet's units, where the root of the printed polynomial must lie.
double depthShown(const UnitsRow& row) {
  const double d = std::get<0>(row).inputs[5];
  return std::get<1>(row) == UnitSystem::Si ? d : d / 25.4;
}

class SubstitutedLinesTest : public testing::TestWithParam<UnitsRow> {};

TEST_P(SubstitutedLinesTest, GiveTheirPrintedResultsFromTheirPrintedNumbers) {
  const CalculationSheet sheet = sheetOf(GetParam());
  ASSERT_TRUE(sheet.solved);
  Recomputed recomputed;
  for (const SheetPart& part : sheet.parts) {
    for (const SheetStep& step : part.steps) {
      for (const std::string& line : step.lines) {
        recompute(line, recomputed);
      }
    }
  }
  // A product or sum in every step but the strain limit's, and several in most.
  EXPECT_GE(recomputed.checked, 15);
  for (const std::string& line : recomputed.wrong) {
    ADD_FAILURE() << line;
  }
}

TEST_P(SubstitutedLinesTest, SolveTheNeutralAxisInTheirRegimeByHand) {
  const CalculationSheet sheet = sheetOf(GetParam());
  const SheetStep* step = stepTitled(sheet, "Neutral axis");
  ASSERT_NE(step, nullptr);
  ASSERT_GE(step->lines.size(), 6u);
  EXPECT_EQ(step->lines[0], std::string("ΣC = ΣT with ") + std::get<0>(GetParam()).regime + ":");

  std::string polynomial, balance;
  for (std::size_t i = 0; i < step->lines.size(); ++i) {
    const std::string& line = step->lines[i];
    if (line.rfind("Times c, gathered: ", 0) == 0 || line.rfind("Gathered: ", 0) == 0) {
      polynomial = line;
      balance = step->lines[i - 1];
    }
  }
  ASSERT_FALSE(polynomial.empty());
  const std::optional<double> root = rootBetween(polynomialIn(polynomial), depthShown(GetParam()));
  ASSERT_TRUE(root) << polynomial;
  const std::optional<Printed> c = leadingNumber(printedC(sheet));
  ASSERT_TRUE(c);
  EXPECT_LT(std::fabs(*root - c->value), 0.5 * std::pow(10.0, -c->decimals)) << polynomial;

  // The balance with the numbers in holds at that root: the gathering is the algebra of it.
  const std::size_t equals = balance.find(" = ");
  const std::optional<double> compressions =
      Calculator(std::string_view(balance).substr(0, equals), *root).value();
  const std::optional<double> tensions =
      Calculator(std::string_view(balance).substr(equals + 3), *root).value();
  ASSERT_TRUE(compressions && tensions) << balance;
  EXPECT_NEAR(*compressions, *tensions, 1e-9 * (std::fabs(*compressions) + std::fabs(*tensions)))
      << balance;
}

const SectionRow kSectionRows[] = {
    {"WorkedBlockWithinTheFlange", test::referenceSection("WorkedBlockWithinTheFlange").inputs,
     "the block within the flange (a ≤ hf), A's above the axis and elastic, As yielded",
     &kProgramProfile, 150},
    {"WorkedBlockReachesIntoTheWeb", test::referenceSection("WorkedBlockReachesIntoTheWeb").inputs,
     "the block in the web (a > hf), A's above the axis and elastic, As yielded"},
    {"WorkedCompressionSteelBelowTheAxis",
     test::referenceSection("WorkedCompressionSteelBelowTheAxis").inputs,
     "the block within the flange (a ≤ hf), A's on or below it, stretched and elastic, As "
     "yielded"},
    {"WorkedOverReinforced", test::referenceSection("WorkedOverReinforced").inputs,
     "the block in the web (a > hf), As elastic"},
    {"WebBothYielded",
     {400, 80, 250, 50, 600, 500, 4000, 400, 25},
     "the block in the web (a > hf), A's above the axis and yielded, As yielded",
     &kProgramProfile,
     900},
    {"FlangeStretchedYielded",
     {600, 100, 250, 200, 402, 450, 603, 400, 25},
     "the block within the flange (a ≤ hf), A's on or below it, stretched and yielded, As yielded"},
    {"FlangeNoCompressionSteel",
     {800, 120, 300, 50, 0, 500, 1500, 420, 28},
     "the block within the flange (a ≤ hf), As yielded"},
    {"WebCompressedElasticTensionElastic",
     {300, 60, 200, 120, 400, 400, 6000, 420, 25},
     "the block in the web (a > hf), A's above the axis and elastic, As elastic"},
    {"WebCompressedYieldedTensionElastic",
     {300, 60, 200, 40, 600, 400, 6000, 420, 25},
     "the block in the web (a > hf), A's above the axis and yielded, As elastic"},
    {"StrengthBetweenTheBeta1Steps",
     {400, 100, 200, 30, 200, 450, 982, 400, 35},
     "the block within the flange (a ≤ hf), A's above the axis and elastic, As yielded"},
    {"OddInputsInTheWeb",
     {412.5, 87.5, 237.5, 47.5, 612.7, 517.3, 2941.3, 413.7, 27.3},
     "the block in the web (a > hf), A's above the axis and elastic, As yielded"},
    {"CodeProfileBetweenItsSteps",
     {400, 100, 200, 30, 200, 450, 982, 400, 35},
     "the block within the flange (a ≤ hf), A's above the axis and elastic, As yielded",
     &kAci318_19Profile},
    {"InchPoundProfile",
     {1117.6, 101.6, 304.8, 63.5, 0, 596.9, 3870.96, 413.685, 34.4738},
     "the block within the flange (a ≤ hf), As yielded",
     &kAci318_19UsProfile,
     700},
};

// The rows in SI keep their names; in US customary units they say so.
struct UnitsRowName {
  std::string operator()(const testing::TestParamInfo<UnitsRow>& info) const {
    const auto& [section, units] = info.param;
    return std::string(section.name) + (units == UnitSystem::Si ? "" : "InUsCustomaryUnits");
  }
};

INSTANTIATE_TEST_SUITE_P(Sections, SubstitutedLinesTest,
                         testing::Combine(testing::ValuesIn(kSectionRows),
                                          testing::Values(UnitSystem::Si, UnitSystem::UsCustomary)),
                         UnitsRowName{});

// The calculator reads the notation as a reader would.
TEST(SubstitutedLinesCalculator, ReadsTheSheetsNotation) {
  EXPECT_DOUBLE_EQ(*Calculator("21.25 × (400 − 250) × 80 / 1000", std::nullopt).value(), 255);
  EXPECT_DOUBLE_EQ(
      *Calculator("(272800 + √(272800² + 4 × 7225 × 3600000)) / (2 × 7225)", std::nullopt).value(),
      (272800 + std::sqrt(272800.0 * 272800 + 4.0 * 7225 * 3600000)) / 14450);
  EXPECT_DOUBLE_EQ(*Calculator("7225·c + 120000·(c − 30)/c", 2.0).value(), 14450 - 1680000);
  EXPECT_FALSE(Calculator("0.85·f'c·bf", std::nullopt).value());
  const Coefficients k = polynomialIn("Times c, gathered: 7225·c² − 272800·c − 3600000 = 0");
  EXPECT_EQ(k.A, 7225);
  EXPECT_EQ(k.B, -272800);
  EXPECT_EQ(k.C, -3600000);
}

}  // namespace
}  // namespace tbeam
