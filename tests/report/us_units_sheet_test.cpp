// The sheet in US customary units: the published inch-pound examples read off the sheet as
// their books print them; every figure of the US sheet, converted back by hand with the
// definitions of the inch and the pound, is the SI sheet's figure; the title block names
// the profile and the units; the aci318-19-us profile states its rules in psi in the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_profile.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

Calculation inUnits(const SectionInputs& si, UnitSystem units, const CodeProfile& profile) {
  CalculationChoices choices;
  choices.units = units;
  choices.profile = &profile;
  return calculationFor(sectionWith(si), choices);
}

CalculationSheet usSheet(const SectionInputs& si,
                         const CodeProfile& profile = kAci318_19UsProfile) {
  return calculationSheet(inUnits(si, UnitSystem::UsCustomary, profile));
}

const SheetPart* partTitled(const CalculationSheet& sheet, std::string_view title) {
  const auto found = std::find_if(sheet.parts.begin(), sheet.parts.end(),
                                  [title](const SheetPart& part) { return part.title == title; });
  return found == sheet.parts.end() ? nullptr : &*found;
}

// The cell of a two-column table ("Quantity", "Value") in the row whose first cell is row.
std::string valueOf(const CalculationSheet& sheet, std::string_view part, std::string_view row) {
  const SheetPart* found = partTitled(sheet, part);
  if (found == nullptr || !found->table) {
    return {};
  }
  for (const std::vector<std::string>& cells : found->table->rows) {
    if (cells.front() == row) {
      return cells.back();
    }
  }
  return {};
}

struct Printed {
  double value = std::numeric_limits<double>::quiet_NaN();
  int decimals = 0;
  std::string unit;  // the word after the number
};

Printed printed(const std::string& text) {
  Printed p;
  const char* end = text.data() + text.size();
  const auto [after, error] = std::from_chars(text.data(), end, p.value);
  if (error != std::errc()) {
    return p;
  }
  const std::string_view number(text.data(), static_cast<std::size_t>(after - text.data()));
  const std::size_t point = number.find('.');
  p.decimals = point == std::string_view::npos ? 0 : static_cast<int>(number.size() - point - 1);
  const std::string_view rest(after, static_cast<std::size_t>(end - after));
  if (rest.size() > 1 && rest.front() == ' ') {
    p.unit = std::string(rest.substr(1, rest.find(' ', 1) - 1));
  }
  return p;
}

// A figure as the book prints it (within its rounding) and as the sheet prints it (within
// half a unit of the sheet's last decimal).
void expectBooksFigure(const std::string& text, double book, double relative, const char* unit,
                       const char* what) {
  if (std::isnan(book)) {
    return;
  }
  const Printed p = printed(text);
  EXPECT_EQ(p.unit, unit) << what << ": " << text;
  const double slack = relative * std::fabs(book) + 0.5 * std::pow(10.0, -p.decimals);
  EXPECT_LE(std::fabs(p.value - book), slack)
      << what << ": the sheet prints " << text << ", the book " << book;
}

const test::UsCustomaryExample& usExample(std::string_view name) {
  for (const test::UsCustomaryExample& example : test::kUsCustomaryExamples) {
    if (example.name == name) {
      return example;
    }
  }
  return test::kUsCustomaryExamples.front();
}

// --- The published inch-pound examples, read off the US sheet

class UsExampleSheetTest : public testing::TestWithParam<test::UsCustomaryExample> {};

TEST_P(UsExampleSheetTest, PrintsTheBooksDepthsStrainPhiAndDesignMomentInItsUnits) {
  const test::UsCustomaryExample& row = GetParam();
  SCOPED_TRACE(row.source);
  const CalculationSheet sheet = usSheet(test::siInputs(row.inputs));
  ASSERT_TRUE(sheet.solved);
  expectBooksFigure(valueOf(sheet, "Results", "Neutral-axis depth c"), row.c, row.relative, "in",
                    "c");
  expectBooksFigure(valueOf(sheet, "Results", "Block depth a"), row.a, row.relative, "in", "a");
  expectBooksFigure(valueOf(sheet, "Results", "Nominal moment Mn"), row.Mn, row.relative, "kip-ft",
                    "Mn");
  const std::string strainCheck = "Strain check (ACI 318-19)";
  expectBooksFigure(valueOf(sheet, strainCheck, "Net tensile strain εt"), row.epsT, row.relative,
                    "", "εt");
  expectBooksFigure(valueOf(sheet, strainCheck, "Strength reduction factor φ"), row.phi,
                    row.relative, "", "φ");
  expectBooksFigure(valueOf(sheet, strainCheck, "Design moment φMn"), row.phiMn, row.relative,
                    "kip-ft", "φMn");
  // "0.031777 elongation, 60.00 ksi tension, yielded"
  const std::string steel = valueOf(sheet, "Results", "Tension steel");
  expectBooksFigure(steel.substr(steel.find(", ") + 2), row.fs, row.relative, "ksi", "fs");
  EXPECT_EQ(valueOf(sheet, strainCheck, "Class (Table 21.2.2)"), row.strainClass);
}

INSTANTIATE_TEST_SUITE_P(Published, UsExampleSheetTest,
                         testing::ValuesIn(test::kUsCustomaryExamples), test::RowName{});

// --- The US sheet against the SI sheet of the same computation, figure by figure

// The SI value of one of a unit, from the definitions: 1 in = 25.4 mm, 1 lbf = 4.4482216152605 N,
// 1 ft = 12 in; and SI's own units, written in kN and kN-m.
double siPerUnit(const std::string& unit) {
  constexpr double lbf = 4.4482216152605;
  if (unit == "in") {
    return 25.4;
  }
  if (unit == "in²") {
    return 25.4 * 25.4;
  }
  if (unit == "psi") {
    return lbf / (25.4 * 25.4);
  }
  if (unit == "ksi") {
    return 1000 * lbf / (25.4 * 25.4);
  }
  if (unit == "kip") {
    return lbf;  // kN per kip
  }
  if (unit == "kip-ft") {
    return lbf * 0.3048;  // kN-m per kip-ft
  }
  return 1;
}

struct Figure {
  const char* part;
  const char* row;
  const char* siUnit;
  const char* usUnit;
};

constexpr Figure kFigures[] = {
    {"Results", "Nominal moment Mn", "kN-m", "kip-ft"},
    {"Results", "Neutral-axis depth c", "mm", "in"},
    {"Results", "Block depth a", "mm", "in"},
    {"Results", "Balanced block depth ab", "mm", "in"},
    {"Strain check (ACI 318-19)", "Extreme layer of steel in tension", "mm", "in"},
    {"Strain check (ACI 318-19)", "Design moment φMn", "kN-m", "kip-ft"},
    {"Strain check (ACI 318-19)", "Net tensile strain εt", "", ""},
};

struct SameSectionRow {
  const char* name;
  SectionInputs inputs;
  const CodeProfile* profile;
};

class UsAgainstSiSheetTest : public testing::TestWithParam<SameSectionRow> {};

TEST_P(UsAgainstSiSheetTest, EveryFigureConvertedBackIsTheSiSheets) {
  const SameSectionRow& row = GetParam();
  const CalculationSheet si = calculationSheet(inUnits(row.inputs, UnitSystem::Si, *row.profile));
  const CalculationSheet us =
      calculationSheet(inUnits(row.inputs, UnitSystem::UsCustomary, *row.profile));
  ASSERT_TRUE(si.solved && us.solved);
  for (const Figure& figure : kFigures) {
    std::string siText = valueOf(si, figure.part, figure.row);
    std::string usText = valueOf(us, figure.part, figure.row);
    // "the tension steel, dt = 450.00 mm"
    siText = siText.substr(siText.find_first_of("0123456789"));
    usText = usText.substr(usText.find_first_of("0123456789"));
    const Printed s = printed(siText);
    const Printed u = printed(usText);
    EXPECT_EQ(s.unit, figure.siUnit) << figure.row;
    EXPECT_EQ(u.unit, figure.usUnit) << figure.row;
    const double back = u.value * siPerUnit(u.unit);
    const double slack = 0.5 * std::pow(10.0, -s.decimals) +
                         0.5 * std::pow(10.0, -u.decimals) * siPerUnit(u.unit) + 1e-9 * s.value;
    EXPECT_LE(std::fabs(back - s.value), slack)
        << figure.row << ": " << siText << " against " << usText;
  }
  // The inputs' table: each input in its unit, to four decimals (two in psi), converted back.
  const SheetTable& siInputs = *partTitled(si, "Inputs")->table;
  const SheetTable& usInputs = *partTitled(us, "Inputs")->table;
  for (std::size_t i = 0; i < siInputs.rows.size(); ++i) {
    const std::string& unit = usInputs.rows[i][3];
    const double back = printed(usInputs.rows[i][2]).value * siPerUnit(unit);
    const double halfUnit = 0.5 * (unit == "psi" ? 1e-2 : 1e-4);
    EXPECT_NEAR(back, printed(siInputs.rows[i][2]).value, halfUnit * siPerUnit(unit) + 1e-9)
        << siInputs.rows[i][1] << " in " << unit;
  }
}

const SameSectionRow kSameSectionRows[] = {
    {"WorkedBlockWithinTheFlange", test::kWorkedBlockWithinTheFlange, &kProgramProfile},
    {"WorkedBlockReachesIntoTheWeb", test::kWorkedBlockReachesIntoTheWeb, &kProgramProfile},
    {"WorkedCompressionSteelBelowTheAxis", test::kWorkedCompressionSteelBelowTheAxis,
     &kProgramProfile},
    {"WorkedOverReinforcedByTheCode", test::kWorkedOverReinforced, &kAci318_19Profile},
    {"McCormacEx5_8ByTheInchPoundProfile", test::siInputs(test::kMcCormacEx5_8.inputs),
     &kAci318_19UsProfile},
};

INSTANTIATE_TEST_SUITE_P(Sections, UsAgainstSiSheetTest, testing::ValuesIn(kSameSectionRows),
                         test::RowName{});

// --- What the US sheet says of its units and its profile

std::string textOf(const CalculationSheet& sheet) {
  return sheetPlainText(sheet, {"tbeam", "9.9.9", "", {}}, 100000);
}

TEST(UsUnitsSheet, TitleBlockNamesTheProfileAndTheUnits) {
  const CalculationSheet sheet = usSheet(test::siInputs(test::kMcCormacEx5_1.inputs));
  ASSERT_EQ(sheet.titleBlock.size(), 10u);
  EXPECT_EQ(sheet.titleBlock[8].value, "aci318-19-us (ACI 318-19 in inch-pound units)");
  EXPECT_EQ(sheet.titleBlock[9].value,
            "US customary: in, in², psi (f'c, fy, Es), ksi, kip, kip-ft");
  EXPECT_EQ(sheet.titleLine, "profile aci318-19-us, US customary units");
  const CalculationSheet program =
      usSheet(test::siInputs(test::kMcCormacEx5_1.inputs), kProgramProfile);
  EXPECT_EQ(program.titleLine, "profile program, US customary units");
}

// The last assumption says how the values were converted; an SI sheet has no such line.
TEST(UsUnitsSheet, AssumptionsSayTheProgramComputesInSiAndHowItConverts) {
  const SectionInputs worked = test::referenceSection("WorkedBlockWithinTheFlange").inputs;
  const CalculationSheet usSheetOfWorked = usSheet(worked);
  const CalculationSheet siSheetOfWorked =
      calculationSheet(inUnits(worked, UnitSystem::Si, kAci318_19Profile));
  const SheetPart* us = partTitled(usSheetOfWorked, "Assumptions");
  const SheetPart* si = partTitled(siSheetOfWorked, "Assumptions");
  ASSERT_NE(us, nullptr);
  ASSERT_NE(si, nullptr);
  ASSERT_EQ(us->bullets.size(), si->bullets.size() + 1);
  EXPECT_EQ(us->bullets.back().rfind("The program computes in SI units (mm, mm², MPa, N); each "
                                     "value is written here in US customary units, converted "
                                     "once with the exact factors 1 in = 25.4 mm and 1 lbf = "
                                     "4.4482216152605 N.",
                                     0),
            0u)
      << us->bullets.back();
}

// ab's rule in psi: 0.003 × 29,000,000 psi = 87,000 psi stands where the SI sheet of the
// program's rules writes 600 MPa; and β1
// with its four decimals where it has them (f'c = 35 MPa: 0.85 − 5 × 0.05 / 7 = 0.8143).
TEST(UsUnitsSheet, BalancedBlockDepthNamesTheStrainTimesEsInPsi) {
  const auto abLine = [](const CalculationSheet& sheet) {
    const SheetPart* steps = partTitled(sheet, "Steps");
    for (const SheetStep& step : steps ? steps->steps : std::vector<SheetStep>{}) {
      for (const std::string& line : step.lines) {
        if (line.rfind("ab = ", 0) == 0) {
          return line;
        }
      }
    }
    return std::string();
  };
  SectionInputs worked = test::referenceSection("WorkedBlockWithinTheFlange").inputs;
  const std::string us = abLine(usSheet(worked));
  EXPECT_EQ(us.rfind("ab = β1·(0.003·Es)·d / (0.003·Es + fy) = 0.85 × 87000 × ", 0), 0u) << us;
  // The program's 600 MPa is written in psi too.
  const std::string program = abLine(usSheet(worked, kProgramProfile));
  EXPECT_EQ(program.rfind("ab = β1·(0.003·Es)·d / (0.003·Es + fy) = 0.85 × ", 0), 0u) << program;
  worked[8] = 35;
  EXPECT_EQ(abLine(calculationSheet(inUnits(worked, UnitSystem::Si, kProgramProfile))),
            "ab = β1·600·d / (600 + fy) = 0.8143 × 600 × 450 / (600 + 400) = 219.86 mm");
}

TEST(UsUnitsSheet, InputsAreShownInInchesSquareInchesAndPsi) {
  const CalculationSheet sheet = usSheet(test::siInputs(test::kMcCormacEx5_8.inputs));
  const SheetTable& table = *partTitled(sheet, "Inputs")->table;
  const std::vector<std::string> values = {"14", "24",   "14",    "2.5", "1.2",
                                           "24", "5.06", "60000", "4000"};
  const std::vector<std::string> units = {"in", "in", "in", "in", "in²", "in", "in²", "psi", "psi"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(table.rows[i][2], values[i]) << table.rows[i][1];
    EXPECT_EQ(table.rows[i][3], units[i]) << table.rows[i][1];
  }
  const SheetTable& depths = *partTitled(sheet, "Strains, stresses and forces")->table;
  EXPECT_EQ(depths.header, (std::vector<std::string>{"At", "Depth (in)", "Strain", "Stress (ksi)",
                                                     "Force (kip)"}));
}

// NAVFAC DM-2.08's beam at 5000 psi, worked by hand in psi: β1 = 0.85 − (5000 − 4000) ×
// 0.05 / 1000 = 0.80; εty = 66000 / 29000000 = 0.002276; 3·√5000 / 66000 = 0.003214 and
// 200 / 66000 = 0.003030, so the root governs: 0.003214 × 18 × 27.125 = 1.569 in²; ab =
// 0.80 × 87000 × 27.125 / (87000 + 66000) = 12.339 in.
TEST(UsUnitsSheet, InchPoundProfileStatesItsRulesInPsi) {
  const std::string text =
      textOf(usSheet(test::siInputs(usExample("NavfacDm2_08Beam5000psi").inputs)));
  for (const char* line :
       {"β1 = 0.85 − (f'c − 4000) × 0.05 / 1000 = 0.85 − (5000 − 4000) × 0.05 / 1000 = 0.80 (ACI "
        "318-19 Table 22.2.2.4.3, in psi; the program's rule gives 0.818)",
        "εty = fy/Es = 66000 / 29000000 = 0.002276",
        "3·√f'c / fy = 3 × √5000 / 66000 = 0.003214; 200 / fy = 200 / 66000 = 0.003030: the first "
        "governs",
        "As,min = (3·√f'c / fy)·bw·d = 0.003214 × 18 × 27.125 = 1.569 in²",
        "ab = β1·(0.003·Es)·d / (0.003·Es + fy) = 0.8 × 87000 × 27.125 / (87000 + 66000) = "
        "12.339 in",
        "Es = 29000000 psi and the one yield strength fy",
        "0.85·f'c = 0.85 × 5000 / 1000 = 4.25 ksi"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// The program's rules in a US sheet stay in MPa, where they are written, the sheet's psi
// beside them converted.
TEST(UsUnitsSheet, ProgramsRulesKeepTheirMegapascals) {
  const std::string text =
      textOf(usSheet(test::siInputs(usExample("NavfacDm2_08Beam5000psi").inputs), kProgramProfile));
  for (const char* line :
       {"(the program's rule; ACI 318-19 Table 22.2.2.4.3 in psi gives 0.80)",
        "1.4 / fy = 1.4 / 455.05 = 0.003077 (f'c and fy in MPa): the first governs",
        "Es = 200000 MPa (29007547.55 psi) and the one yield strength fy"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// The problem's T beam by hand: T = 6 × 60 = 360 kip; 0.85 × 3 ksi × 44 in = 112.2 kip/in
// over a, or 95.37 kip/in over c with β1 = 0.85; c = 360 / 95.37 = 3.775 in; Mn = 360 ×
// (23.5 − 3.2086 / 2) / 12 = 656.87 kip-ft.
TEST(UsUnitsSheet, BalanceAndMomentAreWrittenInKipsAndInches) {
  const std::string text =
      textOf(usSheet(test::siInputs(usExample("Exercise3_8TBeamOfAFloor").inputs)));
  for (const char* line : {"0.85·f'c·bf·β1 = 0.85 × 3000 × 44 × 0.85 / 1000 = 95.37 kip/in",
                           "As·fy = 6 × 60000 / 1000 = 360 kip", "c = 360 / 95.37 = 3.775 in",
                           "T = As·fs = 6 × 60.00 = 360.00 kip",
                           "Mn = Cc·(d − yc) = 360.00 × (23.5 − 1.6043) / 12 = 656.87 kip-ft",
                           "φMn = φ·Mn = 0.90 × 656.87 = 591.18 kip-ft"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// An SI section in a US sheet: its inputs are not whole in inches, and show four decimals.
TEST(UsUnitsSheet, SiInputsConvertedShowFourDecimals) {
  const CalculationSheet sheet = usSheet(test::kWorkedBlockWithinTheFlange, kProgramProfile);
  const SheetTable& table = *partTitled(sheet, "Inputs")->table;
  EXPECT_EQ(table.rows[0][2], "15.748");   // 400 mm
  EXPECT_EQ(table.rows[4][2], "0.31");     // 200 mm²
  EXPECT_EQ(table.rows[6][2], "1.5221");   // 982 mm²
  EXPECT_EQ(table.rows[7][2], "58015.1");  // 400 MPa: 58015.095 psi
  EXPECT_EQ(table.rows[8][2], "3625.94");  // 25 MPa
}

}  // namespace
}  // namespace tbeam
