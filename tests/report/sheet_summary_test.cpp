// The top of the sheet, which a checking engineer reads first: a line per check with its
// word, from sections built to lie on each side of each limit; the headline that says which
// check fails; the scope warnings with their clauses and φ marked not valid; the extreme
// layer of steel in tension; the title block; the profile's own rules; and both answers
// where the program's β1 and the code's differ. Expected texts written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// The first worked section: 400, 100, 200, 30, 200, 450, 982, 400, 25 (mm, mm², MPa).
constexpr SectionInputs kWorked = {400, 100, 200, 30, 200, 450, 982, 400, 25};

SectionInputs with(SectionInputs inputs, std::size_t field, double value) {
  inputs[field] = value;
  return inputs;
}

enum Field : std::size_t { kBf, kHf, kBw, kDPrime, kAsPrime, kD, kAs, kFy, kFc };

Calculation computed(const SectionInputs& inputs, const CodeProfile& profile = kProgramProfile) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s, profile);
  return calculationOf(s, result);
}

CalculationSheet sheetOf(const SectionInputs& inputs,
                         const CodeProfile& profile = kProgramProfile) {
  return calculationSheet(computed(inputs, profile));
}

// The summary's lines as the tooltip gives them: "WORD: text".
std::vector<std::string> checkLines(const CalculationSheet& sheet) {
  std::vector<std::string> lines;
  for (const SummaryCheck& check : sheet.checksSummary) {
    lines.push_back(std::string(verdictWord(check.verdict)) + ": " + check.text);
  }
  return lines;
}

// The sheet in lines too long to wrap.
std::string sheetText(const CalculationSheet& sheet) {
  return sheetPlainText(sheet, {"tbeam", "9.9.9", "", {}}, 100000);
}

bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- Each check, on each side of its limit

struct LimitRow {
  const char* name;
  SectionInputs inputs;
  std::string line;  // the summary line this side of the limit gives
  bool passes;
};

class SummaryLimitTest : public testing::TestWithParam<LimitRow> {};

TEST_P(SummaryLimitTest, GivesTheCheckItsWordOnEachSideOfTheLimit) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs);
  ASSERT_TRUE(sheet.solved);
  const std::vector<std::string> lines = checkLines(sheet);
  EXPECT_TRUE(holds(lines, GetParam().line)) << testing::PrintToString(lines);
  EXPECT_EQ(sheet.passes, GetParam().passes);
  EXPECT_EQ(sheet.outcome.rfind(GetParam().passes ? "OK: " : "NOT OK: ", 0), 0u) << sheet.outcome;
}

const std::string kWithin =
    "OK: f'c ≥ 17 MPa, fy ≤ 550 MPa and the shape within the scope of ACI 318-19 (Table "
    "19.2.1.1, 20.2.2.4)";

const LimitRow kLimitRows[] = {
    // 9.3.3.1: εt = 0.025058 of the worked section; 0.002270 where As = 1800 mm² in the web.
    {"StrainLimitMet", kWorked, "OK: εt = 0.025058 ≥ 0.004 (9.3.3.1)", true},
    {"StrainLimitNotMet",
     {250, 60, 150, 40, 157, 450, 1800, 400, 20},
     "NOT OK: εt = 0.002270 < 0.004 (9.3.3.1)",
     false},
    // 9.6.1.2: As,min = 1.4/400 × 200 × 450 = 315 mm².
    {"MinimumSteelJustMet", with(kWorked, kAs, 316),
     "OK: As = 316 mm² ≥ As,min = 315.00 mm² (9.6.1.2)", true},
    {"MinimumSteelJustNotMet", with(kWorked, kAs, 314),
     "NOT OK: As = 314 mm² < As,min = 315.00 mm² (9.6.1.2)", false},
    // The class and φ of Table 21.2.2.
    {"ClassTensionControlled", kWorked, "OK: tension-controlled, φ = 0.90 (Table 21.2.2)", true},
    {"ClassTransition",
     {250, 60, 150, 40, 157, 450, 1800, 400, 20},
     "OK: transition, φ = 0.673 (Table 21.2.2)",
     false},
    // Table 19.2.1.1: 17 MPa itself lies within it.
    {"ConcreteAtTheLeast", with(kWorked, kFc, 17), kWithin, true},
    {"ConcreteBelowTheLeast", with(kWorked, kFc, 16.9),
     "NOT OK: f'c = 16.9 MPa < 17 MPa, the least for structural concrete (Table 19.2.1.1)", false},
    // 20.2.2.4: 550 MPa itself lies within it.
    {"SteelAtTheGreatest", with(kWorked, kFy, 550), kWithin, true},
    {"SteelAboveTheGreatest", with(kWorked, kFy, 550.5),
     "NOT OK: fy = 550.5 MPa > 550 MPa, the greatest for flexure (20.2.2.4)", false},
    {"FlangeAsWideAsTheWeb", with(kWorked, kBf, 200), kWithin, true},
    {"FlangeNarrowerThanTheWeb", with(kWorked, kBf, 199),
     "NOT OK: bf = 199 mm < bw = 200 mm: the flange is narrower than the web", false},
    {"CompressionSteelJustAbove", with(kWorked, kDPrime, 449), kWithin, true},
    {"CompressionSteelAtTheTensionSteel", with(kWorked, kDPrime, 450),
     "NOT OK: d' = 450 mm ≥ d = 450 mm: A's does not lie above the tension steel", false},
    {"FlangeJustAboveTheSteel", with(kWorked, kHf, 449), kWithin, true},
    {"FlangeDownToTheSteel", with(kWorked, kHf, 450),
     "NOT OK: hf = 450 mm ≥ d = 450 mm: the flange reaches the tension steel", false},
    // No steel at all: nothing is in tension, so the class and 9.3.3.1 do not apply.
    {"NoSteelInTension",
     {300, 100, 300, 50, 0, 500, 0, 420, 28},
     "NOT OK: no steel in tension at the solved depth (Table 21.2.2 and 9.3.3.1 do not apply)",
     false},
    {"NoSteelInTensionHasNoClass",
     {300, 100, 300, 50, 0, 500, 0, 420, 28},
     "not applicable: class and φ (Table 21.2.2): no steel in tension",
     false},
    {"NoSteelInTensionHasNoStrainLimit",
     {300, 100, 300, 50, 0, 500, 0, 420, 28},
     "not applicable: εt ≥ 0.004 (9.3.3.1): no steel in tension",
     false},
    // f'c = 0: nothing pushes but A's.
    {"NoConcreteForce", with(kWorked, kFc, 0),
     "NOT OK: no concrete force at the solved depth (Cc = 0.00 kN)", false},
};

INSTANTIATE_TEST_SUITE_P(Limits, SummaryLimitTest, testing::ValuesIn(kLimitRows), test::RowName{});

// --- The headline and the marks of a section outside the code's scope

TEST(SheetHeadline, OfAFailedCheckSaysWhichCheckFailsFirst) {
  const CalculationSheet sheet = sheetOf({250, 60, 150, 40, 157, 450, 1800, 400, 20});
  EXPECT_EQ(sheet.outcome,
            "NOT OK: εt = 0.002270 < 0.004 (9.3.3.1); Mn = 257.99 kN-m, Under-reinforced "
            "Section; transition, φ = 0.673, φMn = 173.51 kN-m");
}

TEST(SheetHeadline, OfASectionOutsideTheScopeMarksPhiAndPhiMnNotValidEverywhere) {
  const CalculationSheet sheet = sheetOf(with(kWorked, kFc, 0));
  EXPECT_EQ(sheet.outcome.rfind("NOT OK: εt = 0.000407 < 0.004 (9.3.3.1); f'c = 0 MPa < 17 MPa", 0),
            0u)
      << sheet.outcome;
  EXPECT_NE(sheet.outcome.find("φ = 0.65 (not valid), φMn = 21.84 kN-m (not valid)"),
            std::string::npos)
      << sheet.outcome;
  EXPECT_EQ(checkLines(sheet).front(),
            "NOT OK: compression-controlled, φ = 0.65 (Table 21.2.2), not valid");
  EXPECT_TRUE(holds(sheet.summary, "φMn = 21.84 kN-m (not valid)"));
  const std::string text = sheetText(sheet);
  EXPECT_NE(text.find("φMn = φ·Mn = 0.65 × 33.60 = 21.84 kN-m (not valid"), std::string::npos);
}

TEST(SheetHeadline, OfAPassingSectionSaysOK) {
  EXPECT_EQ(sheetOf(kWorked).outcome,
            "OK: Mn = 168.30 kN-m, Under-reinforced Section; tension-controlled, φ = 0.90, "
            "φMn = 151.47 kN-m");
}

TEST(SheetScope, HasAPartWithEachIssueAndItsClauseAndMarksTheInput) {
  const CalculationSheet sheet = sheetOf(with(with(kWorked, kFc, 16.9), kFy, 600));
  const auto part = std::find_if(sheet.parts.begin(), sheet.parts.end(),
                                 [](const SheetPart& p) { return p.title == "Scope of the code"; });
  ASSERT_NE(part, sheet.parts.end());
  EXPECT_EQ(part->bullets,
            std::vector<std::string>(
                {"f'c = 16.9 MPa is below 17 MPa, the least compressive strength of structural "
                 "concrete in ACI 318-19 Table 19.2.1.1.",
                 "fy = 600 MPa is above 550 MPa, the greatest yield strength that ACI 318-19 "
                 "20.2.2.4 (Table 20.2.2.4(a)) allows for flexure."}));
  const SheetTable& inputs = *sheet.parts.front().table;
  EXPECT_EQ(inputs.header.back(), "Note");
  EXPECT_EQ(inputs.rows[kFc].back(), "below 17 MPa (Table 19.2.1.1)");
  EXPECT_EQ(inputs.rows[kFy].back(), "above 550 MPa (20.2.2.4)");
  EXPECT_EQ(inputs.rows[kBf].back(), "");
}

TEST(SheetScope, WithinEveryLimitTheInputsHaveNoNotes) {
  EXPECT_EQ(sheetOf(kWorked).parts.front().table->header.size(), 4u);
}

TEST(SheetScope, RefusedSectionMarksTheBadInput) {
  const CalculationSheet sheet = sheetOf(with(kWorked, kD, 0));
  EXPECT_EQ(sheet.outcome, "Not solved: d must be greater than 0");
  const SheetTable& inputs = *sheet.parts.front().table;
  EXPECT_EQ(inputs.rows[kD].back(), "not accepted: must be greater than 0");
  EXPECT_EQ(inputs.rows[kFc].back(), "");
  EXPECT_TRUE(sheet.checksSummary.empty());
}

// Only the input that is no number is marked; the others, finite, are not.
TEST(SheetScope, SectionWithAnInputThatIsNoNumberMarksThatInputAlone) {
  for (const double bad :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    const CalculationSheet sheet = sheetOf(with(kWorked, kAsPrime, bad));
    EXPECT_EQ(sheet.outcome, "Not solved: inputs must be finite");
    const SheetTable& inputs = *sheet.parts.front().table;
    ASSERT_EQ(inputs.rows.size(), kInputCount);
    for (std::size_t field = 0; field < kInputCount; ++field) {
      EXPECT_EQ(inputs.rows[field].back(),
                field == kAsPrime ? "not accepted: not a finite number" : "")
          << field;
    }
  }
}

// --- εt at the extreme layer of steel in tension

std::string strainTable(const CalculationSheet& sheet, std::string_view row) {
  for (const SheetPart& part : sheet.parts) {
    if (part.title == "Strain check (ACI 318-19)") {
      for (const std::vector<std::string>& cells : part.table->rows) {
        if (cells.front() == row) {
          return cells[1];
        }
      }
    }
  }
  return "<none>";
}

TEST(ExtremeTensionLayer, IsTheStretchedCompressionSteelWhereThereIsNoTensionSteel) {
  // As = 0, A's stretched at 50 mm: εt = 0.003 × (50 − 30.80)/30.80 = 0.00187 < εty = 0.0021.
  const CalculationSheet sheet = sheetOf({300, 100, 300, 50, 500, 500, 0, 420, 28});
  EXPECT_EQ(strainTable(sheet, "Extreme layer of steel in tension"), "A's, dt = d' = 50.00 mm");
  EXPECT_EQ(strainTable(sheet, "Net tensile strain εt"), "0.001869");
  EXPECT_EQ(strainTable(sheet, "Class (Table 21.2.2)"), "compression-controlled");
  EXPECT_EQ(strainTable(sheet, "Strength reduction factor φ"), "0.65");
}

TEST(ExtremeTensionLayer, IsTheCompressionSteelWhereItLiesBelowTheTensionSteel) {
  const CalculationSheet sheet = sheetOf(with(kWorked, kDPrime, 500));
  EXPECT_EQ(strainTable(sheet, "Extreme layer of steel in tension"), "A's, dt = d' = 500.00 mm");
}

TEST(ExtremeTensionLayer, IsNoneAndTheClassNotApplicableWithoutSteelInTension) {
  const CalculationSheet sheet = sheetOf({300, 100, 300, 50, 0, 500, 0, 420, 28});
  EXPECT_EQ(strainTable(sheet, "Extreme layer of steel in tension"), "none: no steel in tension");
  EXPECT_EQ(strainTable(sheet, "Class (Table 21.2.2)"), "not applicable");
  EXPECT_EQ(strainTable(sheet, "Strength reduction factor φ"), "none");
}

TEST(ExtremeTensionLayer, IsTheTensionSteelAtDOtherwise) {
  EXPECT_EQ(strainTable(sheetOf(kWorked), "Extreme layer of steel in tension"),
            "the tension steel, dt = 450.00 mm");
}

// --- The title block

TEST(SheetTitleBlock, GivesEveryFieldThenTheProfileAndUnits) {
  Calculation calculation = computed(kWorked);
  calculation.title = {"Bridge Street", "1234", "B-14", "AB", "2026-01-31", "CD", "", "A"};
  const CalculationSheet sheet = calculationSheet(calculation);

  std::vector<std::string> fields;
  for (const TitleBlockField& field : sheet.titleBlock) {
    fields.push_back(field.label + ": " + field.value);
  }
  EXPECT_EQ(fields, std::vector<std::string>(
                        {"Project: Bridge Street", "Job no.: 1234", "Member: B-14", "Revision: A",
                         "Made by: AB", "Date made: 2026-01-31", "Checked by: CD",
                         "Date checked: ", "Code profile: program (the program's own rules)",
                         "Units: SI: mm, mm², MPa, kN, kN-m"}));
  EXPECT_EQ(sheet.titleLine,
            "Bridge Street · job 1234 · member B-14 · rev. A · made by AB 2026-01-31 · checked "
            "by CD · profile program, SI units");
}

TEST(SheetTitleBlock, LineOfAnEmptyBlockStillNamesTheProfileAndUnits) {
  EXPECT_EQ(sheetOf(kWorked).titleLine, "profile program, SI units");
  EXPECT_EQ(sheetOf(kWorked, kAci318_19UsProfile).titleLine, "profile aci318-19-us, SI units");
}

// --- The profile's own rules, and the other rule's answer beside it

std::vector<std::string> assumptions(const CalculationSheet& sheet) {
  return sheet.parts[1].bullets;
}

TEST(SheetProfile, AssumptionsStateTheCodesRulesInSI) {
  const std::vector<std::string> bullets = assumptions(sheetOf(kWorked, kAci318_19Profile));
  EXPECT_TRUE(holds(bullets,
                    "β1 is that of ACI 318-19 Table 22.2.2.4.3: 0.85 up to f'c = 28 MPa, 0.05 less "
                    "for every 7 MPa above that, and 0.65 from 55 MPa."));
}

TEST(SheetProfile, AssumptionsAndStepsStateTheInchPoundRules) {
  const CalculationSheet sheet = sheetOf(kWorked, kAci318_19UsProfile);
  const std::vector<std::string> bullets = assumptions(sheet);
  EXPECT_TRUE(holds(bullets,
                    "β1 is that of ACI 318-19 Table 22.2.2.4.3, in psi: 0.85 up to f'c = 4000 psi, "
                    "0.05 less for every 1000 psi above that, and 0.65 from 8000 psi."));
  // 29,000,000 psi × 0.00689475729 MPa/psi = 199947.96 MPa.
  const auto es = std::find_if(bullets.begin(), bullets.end(), [](const std::string& b) {
    return b.find("Es = 29000000 psi (199947.96 MPa)") != std::string::npos;
  });
  EXPECT_NE(es, bullets.end());
  const auto asMin = std::find_if(bullets.begin(), bullets.end(), [](const std::string& b) {
    return b.find("As,min = max(3·√f'c, 200)·bw·d / fy with f'c and fy in psi.") !=
           std::string::npos;
  });
  EXPECT_NE(asMin, bullets.end());
  EXPECT_EQ(sheet.titleBlock[8].value, "aci318-19-us (ACI 318-19 in inch-pound units)");
}

TEST(SheetProfile, BetaStepCitesTheTableAndTheProgramsValueBesideIt) {
  const std::string text = sheetText(sheetOf(with(kWorked, kFc, 35), kAci318_19Profile));
  // 0.85 − (35 − 28) × 0.05 / 7 = 0.80; the program's 0.85 − 5 × 0.05 / 7 = 0.8143.
  EXPECT_NE(text.find("β1 = 0.85 − (f'c − 28) × 0.05 / 7 = 0.85 − (35 − 28) × 0.05 / 7 = 0.80 "
                      "(ACI 318-19 Table 22.2.2.4.3; the program's rule gives 0.8143)"),
            std::string::npos);
}

// A rectangle 300 × 500 with As = 4400 mm² and f'c = 56 MPa: β1 = 0.6643 by the program,
// 0.65 by the table. a = 1760000/(0.85 × 56 × 300) = 123.25 mm either way, so Mn =
// 1760000 × (500 − 61.62) = 771.54 kN-m both; but c = 185.54 mm gives εt = 0.005085
// (tension-controlled), and c = 189.61 mm gives εt = 0.004911 (transition).
TEST(SheetProfile, SummaryGivesBothAnswersAndWhyWhereTheRulesOfBetaDiffer) {
  const CalculationSheet sheet = sheetOf({300, 200, 300, 40, 0, 500, 4400, 400, 56});
  ASSERT_EQ(sheet.summaryNotes.size(), 1u);
  EXPECT_EQ(sheet.summaryNotes[0],
            "β1 = 0.65 by ACI 318-19 Table 22.2.2.4.3, 0.6643 by the program's rule (f'c = 56 "
            "MPa): Mn = 771.54 kN-m by the code, 771.54 kN-m by the program; transition by the "
            "code, tension-controlled by the program");
  EXPECT_EQ(sheet.summary.back(), sheet.summaryNotes[0]);
}

// The note names Es only where the code's modulus differs from the program's (in psi:
// 29,000,000 psi is 199,948 MPa) and some steel is elastic, so that Es enters Mn.
struct ModulusNoteRow {
  const char* name;
  SectionInputs inputs;
  UnitSystem units;
  const char* noteStart;
  bool namesEs;
};

class ModulusNoteTest : public testing::TestWithParam<ModulusNoteRow> {};

TEST_P(ModulusNoteTest, NamesEsWhereItDiffersAndSomeSteelIsElastic) {
  const ModulusNoteRow& row = GetParam();
  CalculationChoices choices;
  choices.units = row.units;
  choices.profile = &kProgramProfile;
  const CalculationSheet sheet = calculationSheet(calculationFor(sectionWith(row.inputs), choices));
  ASSERT_EQ(sheet.summaryNotes.size(), 1u);
  const std::string& note = sheet.summaryNotes[0];
  EXPECT_EQ(note.rfind(row.noteStart, 0), 0u) << note;
  EXPECT_EQ(
      note.find("Es = 29000000 psi by the code, 200000 MPa by the program") != std::string::npos,
      row.namesEs)
      << note;
  EXPECT_EQ(note.find("Es = 200000 MPa"), std::string::npos) << note;
}

// 8000 mm2 in a 300 × 450 rectangle is over-reinforced: the tension steel is elastic. 4400
// mm2 yields. At f'c = 56 MPa the rules of β1 differ too.
INSTANTIATE_TEST_SUITE_P(Sections, ModulusNoteTest,
                         testing::Values(
                             ModulusNoteRow{
                                 "UsElasticTensionSteel",
                                 {300, 500, 300, 0, 0, 450, 8000, 400, 25},
                                 UnitSystem::UsCustomary,
                                 "Es = 29000000 psi by the code, 200000 MPa by the program: Mn = ",
                                 true},
                             ModulusNoteRow{"UsYieldedSteelWithBetaDiffering",
                                            {300, 200, 300, 40, 0, 500, 4400, 400, 56},
                                            UnitSystem::UsCustomary,
                                            "β1 = 0.65 by ",
                                            false},
                             ModulusNoteRow{"SiElasticSteelWithBetaDiffering",
                                            {300, 500, 300, 0, 0, 450, 8000, 400, 56},
                                            UnitSystem::Si,
                                            "β1 = 0.65 by ",
                                            false}),
                         test::RowName{});

// The β1 line at each end of the sloping part of each rule: ACI 318-19 Table 22.2.2.4.3
// (0.85 up to 28 MPa, 0.65 from 55 MPa on) and the program's (0.85 up to 30 MPa, the slope
// down to 0.65, which it reaches at 58 MPa).
TEST(SheetProfile, BetaLineAtTheEndsOfEachRule) {
  const struct {
    double fc;
    const CodeProfile* profile;
    const char* line;
  } cases[] = {
      {28, &kAci318_19Profile, "β1 = 0.85 for f'c = 28 MPa ≤ 28 MPa (ACI 318-19 Table 22.2.2.4.3)"},
      {30, &kProgramProfile,
       "β1 = 0.85 for f'c = 30 MPa ≤ 30 MPa (the program's rule; ACI 318-19 Table 22.2.2.4.3 "
       "gives 0.8357)"},
      {55, &kAci318_19Profile,
       "β1 = 0.65 for f'c = 55 MPa ≥ 55 MPa (ACI 318-19 Table 22.2.2.4.3; the program's rule "
       "gives 0.6714)"},
      {58, &kProgramProfile,
       "β1 = 0.85 − (f'c − 30) × 0.05 / 7 = 0.85 − (58 − 30) × 0.05 / 7 = 0.65 (the program's "
       "rule; ACI 318-19 Table 22.2.2.4.3 gives 0.65)"},
  };
  for (const auto& c : cases) {
    const std::string text = sheetText(sheetOf(with(kWorked, kFc, c.fc), *c.profile));
    EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.fc << "\n" << text;
  }
}

TEST(SheetProfile, SummaryHasNoNoteWhereTheAnswersAgreeAsPrinted) {
  // β1 differs at 35 MPa, but Mn prints 170.33 kN-m and the class is the same by both.
  EXPECT_TRUE(sheetOf(with(kWorked, kFc, 35)).summaryNotes.empty());
  EXPECT_TRUE(sheetOf(kWorked).summaryNotes.empty());  // 25 MPa: the same β1
}

}  // namespace
}  // namespace tbeam
