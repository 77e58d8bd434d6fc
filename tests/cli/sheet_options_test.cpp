// tbeam-calc's sheet of one section in US customary units, by another profile and against a
// factored moment: the real program run with --units, --profile and --mu, its sheet read back
// as a reader would, the published inch-pound examples' figures found in it, and the usage
// errors of the three options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/calc_program.h"
#include "tests/cli/run_program.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"
#include "tests/support/sheet_text.h"
#include "text/number_text.h"

namespace tbeam {
namespace {

using test::calc;
using test::ProgramRun;

std::vector<std::string> with(std::vector<std::string> options, const SectionInputs& inputs) {
  for (const double x : inputs) {
    char text[kNumberTextCapacity];
    options.emplace_back(text, writeNumber(text, x));
  }
  return options;
}

// The sheet's lines with its wrapped lines joined and its tables' rows as "a | b".
std::vector<std::string> sheetLines(const std::string& out) {
  return test::logicalLines(out);
}

// The logical line that starts with start (blanks before it aside), or "".
std::string lineStarting(const std::vector<std::string>& lines, std::string_view start) {
  for (const std::string& line : lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string::npos &&
        std::string_view(line).substr(indent, start.size()) == start) {
      return line.substr(indent);
    }
  }
  return {};
}

// The value of a table's row, "Nominal moment Mn | 656.87 kip-ft", as a number.
double rowNumber(const std::vector<std::string>& lines, std::string_view row) {
  const std::string line = lineStarting(lines, std::string(row) + " | ");
  return line.empty() ? std::nan("") : std::stod(line.substr(row.size() + 3));
}

std::string rowText(const std::vector<std::string>& lines, std::string_view row) {
  const std::string line = lineStarting(lines, std::string(row) + " | ");
  return line.empty() ? std::string() : line.substr(row.size() + 3);
}

bool near(double printed, double book, double relative, double halfUnit) {
  return std::isnan(book) || std::fabs(printed - book) <= relative * std::fabs(book) + halfUnit;
}

// --- The command of the problem: a US engineer's T beam

// Exercise 3-8's T beam of a floor, as a published solution gives it: a = 3.21 in, Mn = 656.9
// ft-k, φMn = 591.2 ft-k.
TEST(ProgramUsUnits, SectionInInchesAndPsiGivesTheBooksDesignMomentInKipFeet) {
  const ProgramRun run =
      calc({"--units", "us", "44", "4", "12", "2.5", "0", "23.5", "6.0", "60000", "3000"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(lineStarting(lines, "Code profile:"),
            "Code profile: aci318-19-us (ACI 318-19 in inch-pound units)");
  EXPECT_EQ(lineStarting(lines, "Units:"),
            "Units:        US customary: in, in², psi (f'c, fy, Es), ksi, kip, kip-ft");
  EXPECT_TRUE(near(rowNumber(lines, "Block depth a"), 3.21, 0, 0.005));
  EXPECT_TRUE(near(rowNumber(lines, "Nominal moment Mn"), 656.9, 0, 0.05));
  EXPECT_TRUE(near(rowNumber(lines, "Design moment φMn"), 591.2, 0, 0.05));
  EXPECT_EQ(rowText(lines, "Design moment φMn"), "591.18 kip-ft");
  EXPECT_EQ(rowText(lines, "Width of the flange | bf"), "44 | in");
  EXPECT_EQ(rowText(lines, "Yield strength of the steel | fy"), "60000 | psi");
}

class ProgramUsExampleTest : public testing::TestWithParam<test::UsCustomaryExample> {};

// Each published inch-pound example typed as its book gives it.
TEST_P(ProgramUsExampleTest, PrintsTheBooksFigures) {
  const test::UsCustomaryExample& row = GetParam();
  SCOPED_TRACE(row.source);
  const ProgramRun run = calc(with({"--units", "us"}, row.inputs));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_TRUE(near(rowNumber(lines, "Neutral-axis depth c"), row.c, row.relative, 0.0005));
  EXPECT_TRUE(near(rowNumber(lines, "Block depth a"), row.a, row.relative, 0.0005));
  EXPECT_TRUE(near(rowNumber(lines, "Nominal moment Mn"), row.Mn, row.relative, 0.005));
  EXPECT_TRUE(near(rowNumber(lines, "Net tensile strain εt"), row.epsT, row.relative, 5e-7));
  EXPECT_TRUE(near(rowNumber(lines, "Strength reduction factor φ"), row.phi, row.relative, 0.0005));
  EXPECT_TRUE(near(rowNumber(lines, "Design moment φMn"), row.phiMn, row.relative, 0.005));
  EXPECT_NE(rowText(lines, "Design moment φMn").find(" kip-ft"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Published, ProgramUsExampleTest,
                         testing::ValuesIn(test::kUsCustomaryExamples), test::RowName{});

// --- Other profiles

TEST(ProgramProfile, CodesProfileInSiGivesTheTablesBetaAndNamesIt) {
  const SectionInputs inputs = {400, 100, 200, 30, 200, 450, 982, 400, 35};
  const std::vector<std::string> code =
      sheetLines(calc(with({"--profile", "aci318-19"}, inputs)).out);
  EXPECT_EQ(lineStarting(code, "Code profile:"),
            "Code profile: aci318-19 (ACI 318-19 in SI units)");
  EXPECT_EQ(lineStarting(code, "Units:"), "Units:        SI: mm, mm², MPa, kN, kN-m");
  EXPECT_NE(lineStarting(code, "β1 = 0.85 − (f'c − 28) × 0.05 / 7").find("= 0.80 (ACI"),
            std::string::npos);
  const std::vector<std::string> program = sheetLines(calc(with({}, inputs)).out);
  EXPECT_EQ(lineStarting(program, "Code profile:"),
            "Code profile: program (the program's own rules)");
}

TEST(ProgramProfile, ProgramsRulesInUsUnitsAreNamedAndTheValuesInInches) {
  const ProgramRun run = calc({"--units=us", "--profile=program", "44", "4", "12", "2.5", "0",
                               "23.5", "6", "60000", "3000"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(lineStarting(lines, "Code profile:"),
            "Code profile: program (the program's own rules)");
  EXPECT_EQ(rowText(lines, "Neutral-axis depth c"), "3.775 in");
}

// The window's file holds SI values; the sheet of it in US units converts them.
TEST(ProgramUsUnits, DefaultsFileIsReadInSiAndWrittenInUsUnits) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tbeam-calc-us-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "400\n100\n200\n30\n200\n450\n982\n400\n25\n";
  const ProgramRun run = calc({"--units", "us", "--file", file.string()});
  std::filesystem::remove(file);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(rowText(lines, "Width of the flange | bf"), "15.748 | in");
  EXPECT_EQ(lineStarting(lines, "Code profile:"),
            "Code profile: aci318-19-us (ACI 318-19 in inch-pound units)");
}

// --- Against a factored moment

constexpr SectionInputs kWorked = test::kWorkedBlockWithinTheFlange;  // φMn = 151.47 kN-m

TEST(ProgramMoment, MomentTheSectionCarriesIsOkAndExitsWithZero) {
  const ProgramRun run = calc(with({"--mu", "150"}, kWorked));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(lineStarting(lines, "Result:"),
            "Result: OK: Mn = 168.30 kN-m, Under-reinforced Section; tension-controlled, φ = "
            "0.90, φMn = 151.47 kN-m; Mu = 150 kN-m, utilisation 0.990");
  EXPECT_EQ(rowText(lines, "Utilisation Mu/φMn"), "0.990");
  EXPECT_FALSE(rowText(lines, "Tension steel required As,req").empty());
}

TEST(ProgramMoment, MomentAboveTheDesignStrengthIsNotOkAndExitsWithThree) {
  const ProgramRun run = calc(with({"--mu", "160"}, kWorked));
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_EQ(run.err, "tbeam-calc: the section fails its checks for Mu: flexure\n");
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(lineStarting(lines, "NOT OK "),
            "NOT OK          Mu = 160 kN-m > φMn = 151.47 kN-m, utilisation 1.056 (9.5.1.1)");
}

// 700 kip-ft against the problem's φMn = 591.2 kip-ft.
TEST(ProgramMoment, InUsUnitsTheMomentIsInKipFeet) {
  const ProgramRun run = calc({"--units", "us", "--mu", "700", "44", "4", "12", "2.5", "0", "23.5",
                               "6.0", "60000", "3000"});
  EXPECT_EQ(run.exitStatus, 3);
  const std::vector<std::string> lines = sheetLines(run.out);
  EXPECT_EQ(lineStarting(lines, "NOT OK "),
            "NOT OK          Mu = 700 kip-ft > φMn = 591.18 kip-ft, utilisation 1.184 (9.5.1.1)");
  EXPECT_EQ(rowText(lines, "Factored moment Mu"), "700 kip-ft (sagging)");
}

// --- Usage

struct UsageRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;
};

class ProgramSheetOptionUsageTest : public testing::TestWithParam<UsageRow> {};

TEST_P(ProgramSheetOptionUsageTest, IsRefusedWithOneLine) {
  const ProgramRun run = calc(GetParam().arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tbeam-calc: " + GetParam().message + " (try 'tbeam-calc --help')\n");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramSheetOptionUsageTest,
    testing::Values(
        UsageRow{"UnknownUnits", with({"--units", "metric"}, kWorked),
                 "--units takes si or us, not 'metric'"},
        UsageRow{"UnitsWithoutAValue", {"--units"}, "option '--units' needs si or us"},
        UsageRow{"UnknownProfile", with({"--profile=eurocode"}, kWorked),
                 "unknown profile 'eurocode' (program, aci318-19, aci318-19-us)"},
        UsageRow{"MomentThatIsNoNumber", with({"--mu", "lots"}, kWorked),
                 "--mu 'lots' is not a number"},
        UsageRow{"NegativeMoment", with({"--mu", "-5"}, kWorked),
                 "--mu '-5' must not be negative: give the sagging moment as a positive number"},
        UsageRow{"MomentWithJson", with({"--json", "--mu", "100"}, kWorked),
                 "--mu applies to the text report of one section only; a schedule gives each "
                 "row's moments in its Mu and MuNeg columns"},
        UsageRow{"MomentWithCsv",
                 {"--mu", "100", "--csv", "a.csv"},
                 "--mu applies to the text report of one section only; a schedule gives each "
                 "row's moments in its Mu and MuNeg columns"}),
    test::RowName{});

}  // namespace
}  // namespace tbeam
