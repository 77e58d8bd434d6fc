// The sheet of a section checked against its factored moment Mu: the flexure line of the
// checks summary on each side of φMn, the headline, the steps' utilisation and the steel
// required (against a hand solution), the results' rows, and the words where there is no
// design strength to compare. Expected texts written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_profile.h"
#include "engine/unit_factors.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// The first worked section: φMn = 0.90 × 168.30 = 151.47 kN-m.
constexpr SectionInputs kWorked = test::kWorkedBlockWithinTheFlange;
// The same without A's: the block in the flange, As yielded, so φMn = 0.9·As·fy·(d − a/2)
// with a = As·fy / (0.85·f'c·bf), which is solved by hand for As below.
constexpr SectionInputs kWorkedWithoutCompressionSteel = {400, 100, 200, 30, 0, 450, 982, 400, 25};

Calculation checked(const SectionInputs& inputs, std::optional<double> Mu,
                    UnitSystem units = UnitSystem::Si,
                    const CodeProfile& profile = kProgramProfile) {
  CalculationChoices choices;
  choices.units = units;
  choices.profile = &profile;
  choices.Mu = Mu;
  return calculationFor(sectionWith(inputs), choices);
}

CalculationSheet sheetOf(const SectionInputs& inputs, std::optional<double> Mu,
                         UnitSystem units = UnitSystem::Si,
                         const CodeProfile& profile = kProgramProfile) {
  return calculationSheet(checked(inputs, Mu, units, profile));
}

std::vector<std::string> checkLines(const CalculationSheet& sheet) {
  std::vector<std::string> lines;
  for (const SummaryCheck& check : sheet.checksSummary) {
    lines.push_back(std::string(verdictWord(check.verdict)) + ": " + check.text);
  }
  return lines;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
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

std::string resultRow(const CalculationSheet& sheet, std::string_view row) {
  for (const SheetPart& part : sheet.parts) {
    if (part.title == "Results" && part.table) {
      for (const std::vector<std::string>& cells : part.table->rows) {
        if (cells.front() == row) {
          return cells.back();
        }
      }
    }
  }
  return "<no row>";
}

// The number after marker in text: "φMn = " in "…, φMn = 149.99 kN-m < Mu".
double numberAfter(const std::string& text, std::string_view marker) {
  const std::size_t at = text.find(marker);
  double value = std::numeric_limits<double>::quiet_NaN();
  if (at != std::string::npos) {
    const char* start = text.data() + at + marker.size();
    std::from_chars(start, text.data() + text.size(), value);
  }
  return value;
}

// --- The flexure line, on each side of φMn

struct FlexureRow {
  const char* name;
  double Mu;         // kN-m
  const char* line;  // the summary's line
  bool passes;
};

class FlexureLineTest : public testing::TestWithParam<FlexureRow> {};

TEST_P(FlexureLineTest, SaysOkUpToTheDesignStrengthAndNotOkAboveIt) {
  const CalculationSheet sheet = sheetOf(kWorked, GetParam().Mu);
  ASSERT_TRUE(sheet.solved);
  EXPECT_TRUE(holds(checkLines(sheet), GetParam().line))
      << testing::PrintToString(checkLines(sheet));
  EXPECT_EQ(sheet.passes, GetParam().passes);
  EXPECT_EQ(sheet.outcome.rfind(GetParam().passes ? "OK: " : "NOT OK: ", 0), 0u) << sheet.outcome;
}

// 150 / 151.4667 = 0.9903; 160 / 151.4667 = 1.0563.
const FlexureRow kFlexureRows[] = {
    {"BelowTheDesignStrength", 150,
     "OK: Mu = 150 kN-m ≤ φMn = 151.47 kN-m, utilisation 0.990 (9.5.1.1)", true},
    {"AboveTheDesignStrength", 160,
     "NOT OK: Mu = 160 kN-m > φMn = 151.47 kN-m, utilisation 1.056 (9.5.1.1)", false},
    {"NoMoment", 0, "OK: Mu = 0 kN-m ≤ φMn = 151.47 kN-m, utilisation 0.000 (9.5.1.1)", true},
    // Within a hundredth of φMn both ways: the printed φMn still reads on its side of Mu.
    {"JustAboveTheDesignStrength", 151.47,
     "NOT OK: Mu = 151.47 kN-m > φMn = 151.467 kN-m, utilisation 1.00002 (9.5.1.1)", false},
    {"JustBelowTheDesignStrength", 151.46,
     "OK: Mu = 151.46 kN-m ≤ φMn = 151.47 kN-m, utilisation 1.000 (9.5.1.1)", true},
};

INSTANTIATE_TEST_SUITE_P(Moments, FlexureLineTest, testing::ValuesIn(kFlexureRows),
                         test::RowName{});

// The flexure step: the moment, then Mu / φMn worked out and its verdict, or why there is
// nothing to divide by. 150 / 151.47 = 0.990, 160 / 151.47 = 1.056.
struct FlexureStepRow {
  const char* name;
  SectionInputs inputs;
  double Mu;
  std::vector<std::string> lines;
};

class FlexureStepTest : public testing::TestWithParam<FlexureStepRow> {};

TEST_P(FlexureStepTest, WorksOutTheUtilisationOrSaysWhyThereIsNone) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs, GetParam().Mu);
  const SheetStep* step = stepTitled(sheet, "Flexure against the factored moment");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, FlexureStepTest,
    testing::Values(
        FlexureStepRow{"BelowTheDesignStrength",
                       kWorked,
                       150,
                       {"Mu = 150 kN-m, sagging: the flange in compression",
                        "utilisation = Mu / φMn = 150 / 151.47 = 0.990", "Mu ≤ φMn: met"}},
        FlexureStepRow{"AboveTheDesignStrength",
                       kWorked,
                       160,
                       {"Mu = 160 kN-m, sagging: the flange in compression",
                        "utilisation = Mu / φMn = 160 / 151.47 = 1.056",
                        "Mu > φMn: not met; the section does not carry Mu"}},
        // f'c = 12 MPa is below the code's least: φMn is given but is not the code's.
        FlexureStepRow{"OutsideTheScope",
                       {400, 100, 200, 30, 200, 450, 982, 400, 12},
                       100,
                       {"Mu = 100 kN-m, sagging: the flange in compression",
                        "φMn = 146.13 kN-m is not the code's outside its scope: not met"}},
        FlexureStepRow{"WithoutAYieldStrength",
                       {400, 100, 200, 30, 200, 450, 982, 0, 25},
                       100,
                       {"Mu = 100 kN-m, sagging: the flange in compression",
                        "no design strength, for the class and φ do not apply: not met"}}),
    test::RowName{});

// A moment a part in 10^12 above φMn fails, as the engine's check does, and its line shows
// it failing in its printed numbers: φMn with the decimals it takes to read below Mu, the
// utilisation with those it takes to read above 1.
TEST(DemandSheet, MomentAPartInATrillionAboveTheDesignStrengthReadsAboveItAsPrinted) {
  const Calculation plain = checked(kWorked, std::nullopt);
  const double phiMn = *plain.analysis.values->strainCheck.phiMn;
  const CalculationSheet at = sheetOf(kWorked, phiMn);
  EXPECT_TRUE(at.passes);
  // Mu = φMn itself: on φMn's side, a utilisation of 1.000.
  EXPECT_NE(at.checksSummary[1].text.find(" ≤ φMn = 151.47 kN-m"), std::string::npos)
      << at.checksSummary[1].text;
  const SheetStep* step = stepTitled(at, "Flexure against the factored moment");
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->lines.size(), 3u);
  EXPECT_TRUE(endsWith(step->lines[1], " = 1.000")) << step->lines[1];
  EXPECT_EQ(step->lines[2], "Mu ≤ φMn: met");
  const CalculationSheet above = sheetOf(kWorked, phiMn * (1 + 1e-12));
  ASSERT_FALSE(above.passes);
  const std::string& line = above.checksSummary[1].text;
  EXPECT_LT(numberAfter(line, "> φMn = "), numberAfter(line, "Mu = ")) << line;
  EXPECT_GT(numberAfter(line, "utilisation "), 1) << line;
}

TEST(DemandSheet, HeadlineOfAFailingMomentLeadsWithItsFlexureLineAndSaysItOnce) {
  const CalculationSheet failing = sheetOf(kWorked, 160);
  EXPECT_EQ(failing.outcome,
            "NOT OK: Mu = 160 kN-m > φMn = 151.47 kN-m, utilisation 1.056 (9.5.1.1); Mn = 168.30 "
            "kN-m, Under-reinforced Section; tension-controlled, φ = 0.90, φMn = 151.47 kN-m");
  const CalculationSheet passing = sheetOf(kWorked, 150);
  EXPECT_EQ(passing.outcome,
            "OK: Mn = 168.30 kN-m, Under-reinforced Section; tension-controlled, φ = 0.90, φMn = "
            "151.47 kN-m; Mu = 150 kN-m, utilisation 0.990");
  EXPECT_EQ(passing.subject,
            "T beam with double rebar: nominal moment, strain check and flexure against Mu");
}

TEST(DemandSheet, ChecksTableAndResultsCarryTheMoment) {
  const CalculationSheet sheet = sheetOf(kWorked, 160);
  ASSERT_FALSE(sheet.checks.empty());
  EXPECT_EQ(sheet.checks.front().requirement, "Mu ≤ φMn");
  EXPECT_EQ(sheet.checks.front().clause, "9.5.1.1");
  EXPECT_EQ(sheet.checks.front().verdict, CheckVerdict::NotMet);
  EXPECT_EQ(resultRow(sheet, "Factored moment Mu"), "160 kN-m (sagging)");
  EXPECT_EQ(resultRow(sheet, "Utilisation Mu/φMn"), "1.056");
  const SheetStep* step = stepTitled(sheet, "Flexure against the factored moment");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->clause, "ACI 318-19 9.5.1.1, 21.2.1");
  EXPECT_EQ(step->lines,
            (std::vector<std::string>{"Mu = 160 kN-m, sagging: the flange in compression",
                                      "utilisation = Mu / φMn = 160 / 151.47 = 1.056",
                                      "Mu > φMn: not met; the section does not carry Mu"}));
}

TEST(DemandSheet, SheetWithoutAMomentHasNoneOfItsLines) {
  const CalculationSheet sheet = sheetOf(kWorked, std::nullopt);
  EXPECT_EQ(stepTitled(sheet, "Flexure against the factored moment"), nullptr);
  EXPECT_EQ(stepTitled(sheet, "Tension steel required"), nullptr);
  EXPECT_EQ(resultRow(sheet, "Factored moment Mu"), "<no row>");
  EXPECT_EQ(sheet.checksSummary.size(), 4u);
  EXPECT_EQ(sheet.subject, "T beam with double rebar: nominal moment and strain check");
}

// --- The steel required, against the hand solution

// 0.9·As·400·(450 − As·400 / (1.7 × 25 × 400)) = 150e6 N-mm: 9.4117647·As² − 180000·As +
// 166666667 = 0, As = 975.7036 mm²; then a = 45.92 mm in the flange, c = 54.02 mm and
// εt = 0.0220, tension-controlled, so the least As is that root.
TEST(DemandSheet, SteelRequiredIsTheLeastAreaThatCarriesTheMoment) {
  const CalculationSheet sheet = sheetOf(kWorkedWithoutCompressionSteel, 150);
  const std::string row = resultRow(sheet, "Tension steel required As,req");
  const double As = numberAfter(row, "");
  EXPECT_GE(As, 975.7036 - 0.005) << row;
  EXPECT_LE(As, 975.7036 + 0.1 + 0.005) << row;
  EXPECT_NE(row.find(" mm²"), std::string::npos) << row;

  const SheetStep* step = stepTitled(sheet, "Tension steel required");
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->lines.size(), 3u);
  EXPECT_EQ(numberAfter(step->lines[0], "As,req = "), As);
  EXPECT_TRUE(endsWith(step->lines[0], "found with the same solver to 0.1 mm²")) << step->lines[0];
  for (const std::string& line : {step->lines[1], step->lines[2]}) {
    EXPECT_NE(line.find(", φ = 0.90, φMn = "), std::string::npos) << line;
  }
  // The section at As,req carries Mu, and at 0.1 mm² less it does not, as printed.
  EXPECT_EQ(numberAfter(step->lines[1], "With As = "), As);
  EXPECT_GE(numberAfter(step->lines[1], "φMn = "), 150) << step->lines[1];
  EXPECT_NEAR(numberAfter(step->lines[2], "With As = "), As - 0.1, 1e-9) << step->lines[2];
  EXPECT_LT(numberAfter(step->lines[2], "φMn = "), 150) << step->lines[2];
  EXPECT_NE(step->lines[2].find(" < Mu"), std::string::npos) << step->lines[2];
  // And the tooltip's lines give it.
  EXPECT_NE(std::find(sheet.summary.begin(), sheet.summary.end(), "As,req = " + row),
            sheet.summary.end());
}

struct NoSteelRow {
  const char* name;
  SectionInputs inputs;
  double Mu;
  const char* line;  // the step's line
};

class NoRequiredSteelTest : public testing::TestWithParam<NoSteelRow> {};

TEST_P(NoRequiredSteelTest, SaysWhyThereIsNone) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs, GetParam().Mu);
  const SheetStep* step = stepTitled(sheet, "Tension steel required");
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->lines, std::vector<std::string>{GetParam().line});
}

const NoSteelRow kNoSteelRows[] = {
    {"NoMoment", kWorked, 0,
     "As,req: none, Mu = 0: no steel is needed for strength, and As,min governs (9.6.1.2)"},
    // The flange alone gives at most 0.85 × 25 × 400 × 100 = 850 kN, about 300 kN-m.
    {"MoreThanTheStrainLimitAllows", kWorked, 2000,
     "As,req: none, no As meets Mu with εt ≥ 0.004 (9.3.3.1): compression steel or a larger "
     "section is needed"},
    {"OutsideTheScope",
     {400, 100, 200, 30, 200, 450, 982, 400, 12},
     100,
     "As,req: none, not searched: the section lies outside the code's scope"},
};

INSTANTIATE_TEST_SUITE_P(Reasons, NoRequiredSteelTest, testing::ValuesIn(kNoSteelRows),
                         test::RowName{});

// --- Where there is no design strength to compare Mu with

TEST(DemandSheet, OutsideTheScopeTheMomentFailsForWantOfTheCodesDesignStrength) {
  const CalculationSheet sheet = sheetOf({400, 100, 200, 30, 200, 450, 982, 400, 12}, 100);
  ASSERT_TRUE(sheet.solved);
  const std::string& line = sheet.checksSummary[1].text;
  EXPECT_EQ(sheet.checksSummary[1].verdict, CheckVerdict::NotMet);
  EXPECT_EQ(line.rfind("Mu = 100 kN-m: φMn = ", 0), 0u) << line;
  EXPECT_NE(line.find(" kN-m is not the code's outside its scope (9.5.1.1)"), std::string::npos)
      << line;
  EXPECT_EQ(resultRow(sheet, "Utilisation Mu/φMn"), "none");
}

// No steel at all: no steel in tension, so no φ and nothing to compare.
TEST(DemandSheet, WithoutTensionSteelTheMomentIsNotOk) {
  const CalculationSheet sheet = sheetOf({300, 100, 300, 50, 0, 500, 0, 420, 28}, 100);
  ASSERT_TRUE(sheet.solved);
  EXPECT_EQ(sheet.checksSummary[1].verdict, CheckVerdict::NotMet);
  EXPECT_EQ(sheet.checksSummary[1].text,
            "Mu = 100 kN-m: no design strength, for the class and φ do not apply (9.5.1.1)");
  EXPECT_FALSE(sheet.passes);
}

TEST(DemandSheet, UnsolvedSectionSaysItsMomentIsNotChecked) {
  const CalculationSheet sheet = sheetOf({400, 100, 200, 30, 200, 0, 982, 400, 25}, 100);
  ASSERT_FALSE(sheet.solved);
  const SheetPart& result = sheet.parts.back();
  ASSERT_EQ(result.paragraphs.size(), 2u);
  EXPECT_EQ(result.paragraphs[1],
            "Mu = 100 kN-m is not checked: a section that is not solved has no design strength.");
}

// --- In US customary units: Mu in kip-ft, As required in in²

// McCormac & Brown's Example 5.1 with φMn = 624.2 ft-k: Mu = 600 ft-k gives 600 / 624.2 =
// 0.961, and 0.1 mm² is 0.000155 in², so the areas show the decimals that tell them apart.
TEST(DemandSheet, InUsUnitsTheMomentIsInKipFeetAndTheSteelInSquareInches) {
  const SectionInputs inputs = test::siInputs(test::kMcCormacEx5_1.inputs);
  const CalculationSheet sheet =
      sheetOf(inputs, 600 * kKNmPerKipFoot, UnitSystem::UsCustomary, kAci318_19UsProfile);
  EXPECT_TRUE(holds(checkLines(sheet),
                    "OK: Mu = 600 kip-ft ≤ φMn = 624.18 kip-ft, utilisation 0.961 (9.5.1.1)"))
      << testing::PrintToString(checkLines(sheet));
  const SheetStep* step = stepTitled(sheet, "Tension steel required");
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->lines.size(), 3u);
  const double area = numberAfter(step->lines[1], "With As = ");
  const double less = numberAfter(step->lines[2], "With As = ");
  EXPECT_LT(less, area);
  EXPECT_NEAR(area - less, 0.1 / kMm2PerSquareInch, 0.6e-4) << step->lines[1];
  EXPECT_NE(step->lines[0].find(" in²: "), std::string::npos) << step->lines[0];
  EXPECT_TRUE(endsWith(step->lines[0], "to 0.1 mm² (0.000155 in²)")) << step->lines[0];
  EXPECT_NE(step->lines[1].find(" kip-ft ≥ Mu = 600 kip-ft"), std::string::npos) << step->lines[1];
}

}  // namespace
}  // namespace tbeam
