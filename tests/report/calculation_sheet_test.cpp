#include "report/calculation_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/moment_solver.h"
#include "engine/section_laws.h"
#include "report/calculation.h"
#include "report/plain_text.h"
#include "report/result_summary.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

// The sheet as data, which every face renders. These tests read it the way a reader would,
// by its parts, rows and columns, and check its figures against the worked sections whose
// results are known from elsewhere.

namespace tbeam {
namespace {

Calculation computed(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return calculationOf(s, result);
}

const SheetPart* partTitled(const CalculationSheet& sheet, std::string_view title) {
  const auto found = std::find_if(sheet.parts.begin(), sheet.parts.end(),
                                  [title](const SheetPart& part) { return part.title == title; });
  return found == sheet.parts.end() ? nullptr : &*found;
}

// The cell in the row whose first cell is `row`, in the column headed `column`.
std::string cell(const CalculationSheet& sheet, std::string_view part, std::string_view row,
                 std::string_view column) {
  const SheetPart* found = partTitled(sheet, part);
  if (!found || !found->table) {
    return "<no table in " + std::string(part) + ">";
  }
  const SheetTable& table = *found->table;
  const auto columnAt = std::find(table.header.begin(), table.header.end(), column);
  for (const std::vector<std::string>& cells : table.rows) {
    if (cells.front() == row && columnAt != table.header.end()) {
      return cells[static_cast<std::size_t>(columnAt - table.header.begin())];
    }
  }
  return "<no row " + std::string(row) + ">";
}

std::string result(const CalculationSheet& sheet, std::string_view row) {
  return cell(sheet, "Results", row, "Value");
}
std::string strainCheck(const CalculationSheet& sheet, std::string_view row) {
  return cell(sheet, "Strain check (ACI 318-19)", row, "Value");
}
std::string atDepth(const CalculationSheet& sheet, std::string_view row, std::string_view column) {
  return cell(sheet, "Strains, stresses and forces", row, column);
}

// The number a text starts with; NaN when it starts with none.
double leadingNumber(const std::string& text) {
  double value = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<std::string> stepLines(const CalculationSheet& sheet) {
  std::vector<std::string> lines;
  if (const SheetPart* steps = partTitled(sheet, "Steps")) {
    for (const SheetStep& step : steps->steps) {
      lines.insert(lines.end(), step.lines.begin(), step.lines.end());
    }
  }
  return lines;
}

bool hasStepLine(const CalculationSheet& sheet, std::string_view text) {
  const std::vector<std::string> lines = stepLines(sheet);
  return std::any_of(lines.begin(), lines.end(), [text](const std::string& line) {
    return line.find(text) != std::string::npos;
  });
}

// The inputs of a worked section, as the reference sections give them.
const SectionInputs& worked(std::string_view name) {
  return test::referenceSection(name).inputs;
}

// --- The worked sections: c, Mn, the verdict and the class against the reference sections

class WorkedSectionTest : public testing::TestWithParam<test::ReferenceSection> {};

TEST_P(WorkedSectionTest, ShowsTheKnownDepthMomentVerdictAndClass) {
  const test::ReferenceSection& w = GetParam();
  const CalculationSheet sheet = calculationSheet(computed(w.inputs));

  ASSERT_TRUE(sheet.solved);
  EXPECT_TRUE(
      test::matchesPrinted(leadingNumber(result(sheet, "Neutral-axis depth c")), w.c, w.relative));
  EXPECT_TRUE(
      test::matchesPrinted(leadingNumber(result(sheet, "Nominal moment Mn")), w.Mn, w.relative));
  EXPECT_TRUE(test::matchesPrinted(leadingNumber(strainCheck(sheet, "Design moment φMn")), w.phiMn,
                                   w.relative));
  EXPECT_EQ(result(sheet, "Failure condition"), w.failureCondition);
  EXPECT_EQ(strainCheck(sheet, "Class (Table 21.2.2)"), w.strainClass);
  EXPECT_NE(sheet.outcome.find(w.failureCondition), std::string::npos) << sheet.outcome;
}

INSTANTIATE_TEST_SUITE_P(Sections, WorkedSectionTest, testing::ValuesIn(test::kReferenceSections),
                         test::RowName{});

TEST(CalculationSheetTest, BlockWithinTheFlangeShowsYieldedTensionAndElasticCompressionSteel) {
  const CalculationSheet sheet = calculationSheet(computed(worked("WorkedBlockWithinTheFlange")));

  EXPECT_EQ(atDepth(sheet, "Tension steel T", "Stress (MPa)"), "400.00 tension");
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Compression steel Cs", "Stress (MPa)")), 226, 0.5);
  EXPECT_NE(atDepth(sheet, "Compression steel Cs", "Stress (MPa)").find("compression"),
            std::string::npos);
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Concrete block Cc", "Force (kN)")), 348, 0.5);
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Concrete block Cc", "Depth (mm)")), 20.4, 0.1);
  EXPECT_TRUE(hasStepLine(sheet, "a ≤ hf = 100 mm: the block lies within the flange"));
  EXPECT_EQ(atDepth(sheet, "Concrete, flange overhangs Cf", "Force (kN)"),
            "<no row Concrete, flange overhangs Cf>");
  EXPECT_TRUE(hasStepLine(
      sheet, "εs ≥ εy = fy/Es = 400 / 200000 = 0.002000: yielded, fs = fy = 400.00 MPa"));
  EXPECT_TRUE(hasStepLine(sheet, "ε's < εy = 0.002000: elastic"));
}

// With 1 mm2 of steel the block is a = 400 / (0.85 × 25 × 400) = 0.047 mm deep: the rows
// go down the section from the top fibre all the same.
TEST(CalculationSheetTest, RowsGoDownFromTheTopFibreAboveABlockThinnerThanAMillimetre) {
  const CalculationSheet sheet =
      calculationSheet(computed({400, 100, 200, 30, 0, 450, 1, 400, 25}));
  const SheetPart* part = partTitled(sheet, "Strains, stresses and forces");
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->table.has_value());
  std::vector<std::string> order;
  for (const std::vector<std::string>& row : part->table->rows) {
    order.push_back(row.front());
  }
  const std::vector<std::string> expected = {
      "Top fibre", "Concrete block Cc", "Bottom of the block", "Neutral axis", "Tension steel T"};
  EXPECT_EQ(order, expected);
}

// With f'c = 0 the block has no force to weigh its parts by: yc is the centroid of its
// shape. (150 × 345.658 × 172.829 + 100 × 60 × 30) / (150 × 345.658 + 100 × 60) = 158.015.
TEST(CalculationSheetTest, BlockWithoutForceInTheWebHasTheCentroidOfItsShape) {
  const CalculationSheet sheet =
      calculationSheet(computed({250, 60, 150, 40, 157, 450, 982, 400, 0}));
  EXPECT_TRUE(hasStepLine(sheet, "a > hf = 60 mm: the block reaches into the web"));
  EXPECT_TRUE(hasStepLine(sheet,
                          "yc = (bw·a·a/2 + (bf − bw)·hf·hf/2) / (bw·a + (bf − bw)·hf) = (150 × "
                          "345.658 × 172.829 + (250 − 150) × 60 × 30.00) / (150 × 345.658 + (250 "
                          "− 150) × 60) = 158.01 mm"));
}

// εt at dt = 500 below the tension steel's centroid at d = 450, where c = 106.96 mm:
// 0.003 × (500 − 106.96) / 106.96 = 0.011024.
TEST(CalculationSheetTest, StrainAtADeeperLayerIsWorkedOutFromItsDepth) {
  const SectionRecord s = sectionWith(worked("WorkedBlockReachesIntoTheWeb"));
  SectionRecord solved = s;
  const SolveResult result = solveSection(solved);
  const CalculationSheet sheet =
      calculationSheet({solved, result, analyseSection(solved, result, 500.0)});
  EXPECT_TRUE(hasStepLine(sheet,
                          "dt = 500.00 mm, the deepest tension bars: εt = 0.003·(dt − c)/c = "
                          "0.003 × (500.00 − 106.96) / 106.96 = 0.011024"));
}

// Block in the web: hand sums with the inputs 250, 60, 150, 40, 157, 450, 982, 400, 20.
TEST(CalculationSheetTest, BlockInTheWebShowsItsFlangeAndWebParts) {
  const CalculationSheet sheet = calculationSheet(computed(worked("WorkedBlockReachesIntoTheWeb")));

  // 0.85 × 20 × (250 − 150) × 60 = 102000 N, at 60 / 2 = 30 mm.
  EXPECT_EQ(atDepth(sheet, "Concrete, flange overhangs Cf", "Force (kN)"), "102.00 compression");
  EXPECT_EQ(atDepth(sheet, "Concrete, flange overhangs Cf", "Depth (mm)"), "30.00");
  EXPECT_TRUE(
      hasStepLine(sheet,
                  "Cf = 0.85·f'c·(bf − bw)·hf = 17.00 × (250 − 150) × 60 / 1000 = 102.00 kN, "
                  "at hf/2 = 60 / 2 = 30.00 mm"));
  EXPECT_TRUE(hasStepLine(sheet, "a > hf = 60 mm: the block reaches into the web"));
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Concrete block Cc", "Force (kN)")), 334, 0.5);
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Concrete block Cc", "Depth (mm)")), 40.7, 0.05);
  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Compression steel Cs", "Stress (MPa)")), 376, 0.5);
  // 0.85 × 600 × 450 / (600 + 400) = 229.5 mm.
  EXPECT_EQ(result(sheet, "Balanced block depth ab"), "229.50 mm");
  // max(0.25 × √20 / 400, 1.4 / 400) × 150 × 450 = 0.0035 × 67500 = 236.25 mm².
  EXPECT_EQ(strainCheck(sheet, "As ≥ As,min = 236.25 mm² (9.6.1.2)"), "met");
}

TEST(CalculationSheetTest, StretchedCompressionSteelIsShownAsATension) {
  const CalculationSheet sheet =
      calculationSheet(computed(worked("WorkedCompressionSteelBelowTheAxis")));

  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Compression steel T'", "Stress (MPa)")), 385, 0.5);
  EXPECT_NE(atDepth(sheet, "Compression steel T'", "Force (kN)").find("tension"),
            std::string::npos);
  EXPECT_NE(atDepth(sheet, "Compression steel T'", "Strain").find("elongation"), std::string::npos);
  EXPECT_TRUE(hasStepLine(sheet, "c ≤ d' = 60 mm: A's lies on or below the neutral axis"));
  EXPECT_TRUE(hasStepLine(sheet, "ΣT = T + T' = "));
  EXPECT_TRUE(hasStepLine(sheet, "Moments about the line of action of Cc"));
  EXPECT_TRUE(hasStepLine(sheet, "T·(d − yc) = "));
  EXPECT_TRUE(hasStepLine(sheet, "T'·(d' − yc) = "));
}

// On the axis (c = d') A's is unstrained and counts as stretched: the sheet analysed at
// the depth c = 30 mm of the first worked section's A's.
TEST(CalculationSheetTest, CompressionSteelOnTheAxisIsUnstrainedAndCountsAsStretched) {
  const SectionRecord s = sectionWith(worked("WorkedBlockWithinTheFlange"));
  const SolveResult onAxis{SolveStatus::Solved, 1, 30, Beta1(25) * 30, 229.5, {}};
  const CalculationSheet sheet = calculationSheet({s, onAxis, analyseSection(s, onAxis)});

  ASSERT_TRUE(sheet.solved);
  EXPECT_EQ(atDepth(sheet, "Compression steel T'", "Strain"), "0.000000 elongation");
  EXPECT_EQ(result(sheet, "Compression steel"), "0.000000 elongation, 0.00 MPa tension, elastic");
  EXPECT_TRUE(hasStepLine(
      sheet, "ε's = 0.003·(d' − c)/c = 0.003 × (30 − 30.00) / 30.00 = 0.000000 elongation"));
  // At the same depth the rows keep their order: the neutral axis, then the steel on it.
  const SheetPart* part = partTitled(sheet, "Strains, stresses and forces");
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(part->table.has_value());
  std::vector<std::string> order;
  for (const std::vector<std::string>& row : part->table->rows) {
    order.push_back(row.front());
  }
  const std::vector<std::string> expected = {
      "Top fibre",    "Concrete block Cc",    "Bottom of the block",
      "Neutral axis", "Compression steel T'", "Tension steel T"};
  EXPECT_EQ(order, expected);
}

TEST(CalculationSheetTest, OverReinforcedSectionShowsElasticTensionSteelAndNoCompressionSteel) {
  const CalculationSheet sheet = calculationSheet(computed(worked("WorkedOverReinforced")));

  EXPECT_NEAR(leadingNumber(atDepth(sheet, "Tension steel T", "Stress (MPa)")), 291, 0.5);
  EXPECT_NEAR(leadingNumber(result(sheet, "Balanced block depth ab")), 128, 0.5);
  EXPECT_EQ(result(sheet, "Compression steel"), "none (A's = 0)");
  EXPECT_TRUE(hasStepLine(sheet, "A's = 0: no compression steel, Cs = 0"));
  EXPECT_TRUE(hasStepLine(sheet, "a = 143.10 mm > ab: Over-reinforded Section"));
  EXPECT_FALSE(hasStepLine(sheet, "Cs·(d − d')"));  // no term for steel that is not there
  EXPECT_EQ(strainCheck(sheet, "Class (Table 21.2.2)"), "compression-controlled");
  EXPECT_EQ(strainCheck(sheet, "Strength reduction factor φ"), "0.65");
}

// The section the window calls under-reinforced although ACI 318-19 does not permit it as a
// beam: εt about 0.0023, φ about 0.67, below the 0.004 of 9.3.3.1.
TEST(CalculationSheetTest, UnderReinforcedBeamBelowTheStrainLimitIsFlaggedAndExplained) {
  const CalculationSheet sheet =
      calculationSheet(computed({250, 60, 150, 40, 157, 450, 1800, 400, 20}));

  EXPECT_EQ(result(sheet, "Failure condition"), kUnderReinforced);
  EXPECT_NEAR(leadingNumber(strainCheck(sheet, "Net tensile strain εt")), 0.0023, 0.00005);
  EXPECT_EQ(strainCheck(sheet, "Class (Table 21.2.2)"), "transition");
  EXPECT_NEAR(leadingNumber(strainCheck(sheet, "Strength reduction factor φ")), 0.67, 0.005);
  EXPECT_EQ(strainCheck(sheet, "εt ≥ 0.004 (9.3.3.1)"), "not met");
  EXPECT_TRUE(hasStepLine(sheet, "< 0.004: not met; not permitted for a beam"));
  const SheetPart* check = partTitled(sheet, "Strain check (ACI 318-19)");
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(check->paragraphs.size(), 1u);
  EXPECT_NE(check->paragraphs.front().find("9.3.3.1"), std::string::npos);
}

TEST(CalculationSheetTest, BeamThatMeetsTheStrainLimitCarriesNoWarning) {
  const CalculationSheet sheet = calculationSheet(computed(worked("WorkedBlockWithinTheFlange")));

  const SheetPart* check = partTitled(sheet, "Strain check (ACI 318-19)");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->paragraphs.empty());
  EXPECT_EQ(strainCheck(sheet, "Class (Table 21.2.2)"), "tension-controlled");
  EXPECT_EQ(strainCheck(sheet, "Strength reduction factor φ"), "0.90");
  EXPECT_EQ(strainCheck(sheet, "εt ≥ 0.004 (9.3.3.1)"), "met");
}

// Minimum steel: 0.25·√f'c / fy passes 1.4 / fy once f'c is above 31.36 MPa.
struct MinimumSteelRow {
  const char* name;
  double fc;
  double As;
  const char* governs;
  const char* verdict;
};

class MinimumSteelTest : public testing::TestWithParam<MinimumSteelRow> {};

TEST_P(MinimumSteelTest, SaysWhichBranchGovernsAndWhetherAsMeetsIt) {
  const MinimumSteelRow& row = GetParam();
  const CalculationSheet sheet =
      calculationSheet(computed({400, 100, 200, 30, 200, 450, row.As, 400, row.fc}));

  EXPECT_TRUE(hasStepLine(sheet, row.governs));
  EXPECT_TRUE(hasStepLine(sheet, row.verdict));
}

// bw·d = 90000 mm²: 1.4 / 400 gives 315 mm²; at f'c = 64, 0.25 × 8 / 400 gives 450 mm².
const MinimumSteelRow kMinimumSteelRows[] = {
    {"FixedRatioGovernsAndIsMet", 25, 982, ": the second governs", "As = 982 mm² ≥ As,min: met"},
    {"FixedRatioGovernsAndIsNotMet", 25, 300, "= 315.00 mm²", "As = 300 mm² < As,min: not met"},
    {"SquareRootGovernsAndIsMet", 64, 982, ": the first governs", "= 450.00 mm²"},
    {"SquareRootGovernsAndIsNotMet", 64, 400, ": the first governs", "< As,min: not met"},
};

INSTANTIATE_TEST_SUITE_P(Branches, MinimumSteelTest, testing::ValuesIn(kMinimumSteelRows),
                         test::RowName{});

TEST(CalculationSheetTest, SteelWithoutYieldStrengthHasNoStrengthReductionFactor) {
  const CalculationSheet sheet =
      calculationSheet(computed({400, 100, 200, 30, 200, 450, 982, 0, 25}));

  ASSERT_TRUE(sheet.solved);
  EXPECT_EQ(strainCheck(sheet, "Class (Table 21.2.2)"), "not applicable");
  EXPECT_EQ(strainCheck(sheet, "Strength reduction factor φ"), "none");
  EXPECT_EQ(strainCheck(sheet, "Design moment φMn"), "none");
  EXPECT_TRUE(hasStepLine(sheet, "Table 21.2.2 does not apply"));
  // Without φ there is no design strength to call OK.
  EXPECT_FALSE(sheet.passes);
  EXPECT_EQ(sheet.outcome.rfind("NOT OK: class and φ (Table 21.2.2): no yield strength; Mn = ", 0),
            0u)
      << sheet.outcome;
  EXPECT_EQ(sheet.outcome.find("φMn"), std::string::npos) << sheet.outcome;
}

// --- Sections without a result show their inputs and the reason, and no number of a result.

struct UnsolvedRow {
  const char* name;
  SectionInputs inputs;
  const char* reason;
};

class UnsolvedSectionTest : public testing::TestWithParam<UnsolvedRow> {};

TEST_P(UnsolvedSectionTest, ShowsTheInputsAndWhyThereIsNoResult) {
  const UnsolvedRow& row = GetParam();
  const Calculation calculation = computed(row.inputs);
  const CalculationSheet sheet = calculationSheet(calculation);
  const std::string text = sheetPlainText(sheet, {"tbeam", "1.1.0", "2025-01-31", {}});

  EXPECT_FALSE(sheet.solved);
  EXPECT_EQ(sheet.outcome, std::string("Not solved: ") + row.reason);
  EXPECT_NE(partTitled(sheet, "Inputs"), nullptr);
  EXPECT_EQ(partTitled(sheet, "Steps"), nullptr);
  EXPECT_EQ(partTitled(sheet, "Results"), nullptr);
  EXPECT_EQ(text.find("Mn ="), std::string::npos);
  EXPECT_EQ(text.find("φ ="), std::string::npos);
  EXPECT_NE(text.find(row.reason), std::string::npos);
  EXPECT_EQ(resultSummary(sheet), std::string("No result: ") + row.reason);
}

const UnsolvedRow kUnsolvedRows[] = {
    {"DepthZero", {150, 50, 100, 40, 0, 0, 982, 400, 20}, kReasonDNotPositive},
    {"DepthNegative", {150, 50, 100, 40, 0, -250, 982, 400, 20}, kReasonDNotPositive},
    {"InfiniteInput",
     {std::numeric_limits<double>::infinity(), 50, 100, 40, 0, 250, 982, 400, 20},
     kReasonNotFinite},
};

INSTANTIATE_TEST_SUITE_P(Sections, UnsolvedSectionTest, testing::ValuesIn(kUnsolvedRows),
                         test::RowName{});

// The solver balanced the forces at a depth whose values no double holds.
TEST(CalculationSheetTest, BalancedSectionWithoutFiniteValuesHasNoAnalysis) {
  const SectionRecord s = sectionWith(worked("WorkedBlockWithinTheFlange"));
  const SolveResult tiny{SolveStatus::Solved, 1, 1e-310, Beta1(25) * 1e-310, 229.5, {}};
  const CalculationSheet sheet = calculationSheet({s, tiny, analyseSection(s, tiny)});

  EXPECT_FALSE(sheet.solved);
  EXPECT_EQ(sheet.outcome, std::string("No analysis: ") + kReasonOutOfRange);
  EXPECT_EQ(partTitled(sheet, "Steps"), nullptr);
}

TEST(CalculationSheetTest, NothingComputedYetSaysSo) {
  const CalculationSheet sheet = calculationSheet(Calculation{});

  EXPECT_FALSE(sheet.solved);
  EXPECT_EQ(sheet.outcome, std::string("Not solved: ") + kReasonNotComputed);
}

// --- The inputs as the boxes show them, with their units.

TEST(CalculationSheetTest, InputsAreShownAsTheBoxesShowThemWithUnits) {
  const CalculationSheet sheet =
      calculationSheet(computed({750.125, 120, 300, 60, 402, 540, 982, 400, 27.5}));

  EXPECT_EQ(cell(sheet, "Inputs", "Width of the flange", "Value"), "750.125");
  EXPECT_EQ(cell(sheet, "Inputs", "Width of the flange", "Unit"), "mm");
  EXPECT_EQ(cell(sheet, "Inputs", "Area of the compression steel", "Symbol"), "A's");
  EXPECT_EQ(cell(sheet, "Inputs", "Area of the compression steel", "Unit"), "mm²");
  EXPECT_EQ(cell(sheet, "Inputs", "Compressive strength of the concrete", "Value"), "27.5");
  EXPECT_EQ(cell(sheet, "Inputs", "Compressive strength of the concrete", "Unit"), "MPa");
}

// --- The tooltip's lines: the checks summary with its words, then c and φMn
// (0.90 × 168.30 = 151.47; As,min = 1.4/400 × 200 × 450 = 315).

std::vector<std::string> summaryOf(const SectionInputs& inputs) {
  return calculationSheet(computed(inputs)).summary;
}

TEST(ResultSummaryTest, GivesTheAxisTheStrainTheClassWithPhiAndThePhiMoment) {
  const std::vector<std::string> expected = {
      "OK: tension-controlled, φ = 0.90 (Table 21.2.2)",
      "OK: εt = 0.025058 ≥ 0.004 (9.3.3.1)",
      "OK: As = 982 mm² ≥ As,min = 315.00 mm² (9.6.1.2)",
      "OK: f'c ≥ 17 MPa, fy ≤ 550 MPa and the shape within the scope of ACI 318-19 (Table "
      "19.2.1.1, 20.2.2.4)",
      "c = 48.11 mm",
      "φMn = 151.47 kN-m"};
  const CalculationSheet sheet = calculationSheet(computed(worked("WorkedBlockWithinTheFlange")));

  EXPECT_EQ(sheet.summary, expected);
  EXPECT_EQ(
      resultSummary(sheet).rfind("OK: tension-controlled, φ = 0.90 (Table 21.2.2)\nOK: εt", 0), 0u);
}

TEST(ResultSummaryTest, GivesTheTransitionFactorToThreeDecimals) {
  const std::vector<std::string> summary = summaryOf({250, 60, 150, 40, 157, 450, 1800, 400, 20});
  ASSERT_EQ(summary.size(), 6u);
  EXPECT_EQ(summary[0], "OK: transition, φ = 0.673 (Table 21.2.2)");
  EXPECT_EQ(summary[1], "NOT OK: εt = 0.002270 < 0.004 (9.3.3.1)");
  EXPECT_EQ(summary[5], "φMn = 173.51 kN-m");
}

TEST(ResultSummaryTest, WithoutAYieldStrengthHasNoPhi) {
  const std::vector<std::string> summary = summaryOf({400, 100, 200, 30, 200, 450, 982, 0, 25});
  ASSERT_EQ(summary.size(), 5u);
  EXPECT_EQ(summary[0], "not applicable: class and φ (Table 21.2.2): no yield strength");
  EXPECT_EQ(summary[4].rfind("c = ", 0), 0u);
}

TEST(ResultSummaryTest, SaysWhyABalancedSectionHasNoStrainCheck) {
  const SectionRecord s = sectionWith(worked("WorkedBlockWithinTheFlange"));
  const SolveResult tiny{SolveStatus::Solved, 1, 1e-310, Beta1(25) * 1e-310, 229.5, {}};
  const CalculationSheet sheet = calculationSheet({s, tiny, analyseSection(s, tiny)});

  EXPECT_EQ(resultSummary(sheet), std::string("No strain check: ") + kReasonOutOfRange);
}

// --- The code's checks, as data for every face

struct ChecksRow {
  const char* name;
  SectionInputs inputs;
  CheckVerdict strainLimit;  // 9.3.3.1
  const char* minimumSteel;  // the requirement of 9.6.1.2
  CheckVerdict minimumSteelVerdict;
};

class SheetChecksTest : public testing::TestWithParam<ChecksRow> {};

TEST_P(SheetChecksTest, ListTheStrainLimitAndTheMinimumSteelWithTheirVerdicts) {
  const ChecksRow& row = GetParam();
  const CalculationSheet sheet = calculationSheet(computed(row.inputs));

  ASSERT_EQ(sheet.checks.size(), 2u);
  EXPECT_EQ(sheet.checks[0].requirement, "εt ≥ 0.004");
  EXPECT_EQ(sheet.checks[0].clause, "9.3.3.1");
  EXPECT_EQ(sheet.checks[0].verdict, row.strainLimit);
  EXPECT_EQ(sheet.checks[1].requirement, row.minimumSteel);
  EXPECT_EQ(sheet.checks[1].clause, "9.6.1.2");
  EXPECT_EQ(sheet.checks[1].verdict, row.minimumSteelVerdict);
}

// As,min = 1.4/400 × bw × d: 315 mm² for 200 × 450, 87.5 mm² for 100 × 250.
const ChecksRow kChecksRows[] = {
    {"BothMet",
     {400, 100, 200, 30, 200, 450, 982, 400, 25},
     CheckVerdict::Met,
     "As ≥ As,min = 315.00 mm²",
     CheckVerdict::Met},
    {"StrainLimitNotMet",
     {150, 50, 100, 40, 0, 250, 982, 400, 20},
     CheckVerdict::NotMet,
     "As ≥ As,min = 87.50 mm²",
     CheckVerdict::Met},
    {"MinimumSteelNotMet",
     {400, 100, 200, 30, 200, 450, 300, 400, 25},
     CheckVerdict::Met,
     "As ≥ As,min = 315.00 mm²",
     CheckVerdict::NotMet},
};

INSTANTIATE_TEST_SUITE_P(Sections, SheetChecksTest, testing::ValuesIn(kChecksRows),
                         test::RowName{});

TEST(SheetChecksTest, LeaveOutTheMinimumSteelWhereTheClauseHasNoMeaning) {
  const CalculationSheet sheet =
      calculationSheet(computed({400, 100, 200, 30, 200, 450, 982, 0, 25}));

  ASSERT_EQ(sheet.checks.size(), 1u);
  EXPECT_EQ(sheet.checks[0].clause, "9.3.3.1");
}

TEST(SheetChecksTest, AreNoneForASectionWithoutValues) {
  EXPECT_TRUE(calculationSheet(computed({150, 50, 100, 40, 0, 0, 982, 400, 20})).checks.empty());
}

TEST(SheetChecksTest, HaveOneWordForEachVerdict) {
  EXPECT_STREQ(verdictText(CheckVerdict::Met), "met");
  EXPECT_STREQ(verdictText(CheckVerdict::NotMet), "not met");
  EXPECT_STREQ(verdictText(CheckVerdict::NotApplicable), "not applicable");
}

}  // namespace
}  // namespace tbeam
