// US customary units and code profiles through the real tbeam-calc: published inch-pound
// examples in kip-ft, the same sections in SI and in US units agreeing in every value, bars
// of the inch-pound table, the units of a header, and the profile named on every output.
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
#include "tests/cli/output_parsing.h"
#include "tests/cli/run_program.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"
#include "tests/support/sheet_text.h"
#include "text/number_text.h"

namespace tbeam {
namespace {

using test::argumentsOf;
using test::calc;
using test::ProgramRun;

std::string csvLine(const SectionInputs& inputs) {
  std::string line;
  for (const std::string& x : argumentsOf(inputs)) {
    line += (line.empty() ? "" : ",") + x;
  }
  return line;
}

// A JSON object's value of a key, as a number; NaN where it is null or absent.
double numberAt(const test::JsonObject& object, std::string_view key) {
  for (const auto& [name, value] : object) {
    if (name == key) {
      return value.kind == test::JsonValue::Kind::Number ? test::numberOf(value.text) : NAN;
    }
  }
  ADD_FAILURE() << "no " << key;
  return NAN;
}

std::string textAt(const test::JsonObject& object, std::string_view key) {
  for (const auto& [name, value] : object) {
    if (name == key) {
      return value.text;
    }
  }
  ADD_FAILURE() << "no " << key;
  return {};
}

// ---------------------------------------------------------------------------
// Published inch-pound examples, in kip-ft, with the profile named.
// ---------------------------------------------------------------------------

class UsExampleTest : public testing::TestWithParam<test::UsCustomaryExample> {};

TEST_P(UsExampleTest, OneSectionInUsUnitsGivesTheBooksFigures) {
  const test::UsCustomaryExample& row = GetParam();
  SCOPED_TRACE(row.source);
  std::vector<std::string> arguments = argumentsOf(row.inputs);
  arguments.insert(arguments.begin(), {"--json", "--units", "us"});
  const ProgramRun run = calc(arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const test::JsonObject object = test::parseJsonLines(run.out).at(0);
  EXPECT_EQ(textAt(object, "profile"), "aci318-19-us");
  EXPECT_EQ(textAt(object, "strainClass"), row.strainClass);
  // The inputs come back as they were given.
  EXPECT_EQ(numberAt(object, "fy[psi]"), row.inputs[7]);
  EXPECT_EQ(numberAt(object, "d[in]"), row.inputs[5]);
  for (const auto& [key, printed] :
       {std::pair{"c[in]", row.c}, std::pair{"a[in]", row.a}, std::pair{"Mn[kip-ft]", row.Mn},
        std::pair{"fs[ksi]", row.fs}, std::pair{"fsPrime[ksi]", row.fsPrime},
        std::pair{"Cc[kip]", row.Cc}, std::pair{"epsT", row.epsT}, std::pair{"phi", row.phi},
        std::pair{"phiMn[kip-ft]", row.phiMn}}) {
    EXPECT_TRUE(test::matchesPrinted(numberAt(object, key), printed, row.relative))
        << key << " " << numberAt(object, key) << ", printed " << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(Published, UsExampleTest, testing::ValuesIn(test::kUsCustomaryExamples),
                         test::RowName{});

TEST(UsExamples, AScheduleInUsUnitsGivesTheBooksMomentsInKipFeet) {
  std::string schedule = "example,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n";
  for (const test::UsCustomaryExample& row : test::kUsCustomaryExamples) {
    schedule += std::string(row.name) + "," + csvLine(row.inputs) + "\n";
  }
  const ProgramRun run = calc({"--csv", "--units", "us"}, schedule);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const test::CsvRows rows = test::parseCsv(run.out);
  ASSERT_EQ(rows.size(), test::kUsCustomaryExamples.size() + 1);
  const auto column = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) -
                                    rows[0].begin());
  };
  for (std::size_t i = 0; i < test::kUsCustomaryExamples.size(); ++i) {
    const test::UsCustomaryExample& row = test::kUsCustomaryExamples[i];
    SCOPED_TRACE(row.source);
    EXPECT_EQ(rows[i + 1][column("profile")], "aci318-19-us");
    const double phiMn = test::numberOf(rows[i + 1][column("phiMn[kip-ft]")]);
    EXPECT_TRUE(test::matchesPrinted(phiMn, row.phiMn, row.relative)) << phiMn;
    const double Mn = test::numberOf(rows[i + 1][column("Mn[kip-ft]")]);
    EXPECT_TRUE(test::matchesPrinted(Mn, row.Mn, row.relative)) << Mn;
  }
}

// A T beam of 44 × 4 in on a 12 in web, d 23.5 in, 6.0 in² of fy 60 ksi, f'c 3000 psi,
// worked by hand: T = 6.0·60 = 360 kip; a = 360 / (0.85·3·44) = 3.2086 in, within the 4 in
// flange; Mn = 360·(23.5 − a/2) = 7882.5 kip-in = 656.87 kip-ft; c = a / 0.85 = 3.775 in,
// εt = 0.003·(23.5 − c)/c = 0.01568, tension-controlled, φMn = 0.9·656.87 = 591.18 kip-ft.
TEST(UsExamples, TheSectionOfTheIssueGivesItsHandWorkedMoment) {
  const std::vector<std::string> section = {"44",   "4",   "12",    "2.5", "0",
                                            "23.5", "6.0", "60000", "3000"};
  std::vector<std::string> json = {"--units", "us", "--json"};
  json.insert(json.end(), section.begin(), section.end());
  const ProgramRun run = calc(json);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const test::JsonObject object = test::parseJsonLines(run.out).at(0);
  EXPECT_NEAR(numberAt(object, "a[in]"), 360.0 / (0.85 * 3 * 44), 1e-9);
  EXPECT_NEAR(numberAt(object, "Mn[kip-ft]"), 360 * (23.5 - 180.0 / (0.85 * 3 * 44)) / 12, 1e-6);
  EXPECT_NEAR(numberAt(object, "phiMn[kip-ft]"), 591.1845, 1e-4);
  EXPECT_NEAR(numberAt(object, "epsT"), 0.015677, 1e-6);
  EXPECT_EQ(textAt(object, "profile"), "aci318-19-us");

  std::vector<std::string> text = {"--units", "us"};
  text.insert(text.end(), section.begin(), section.end());
  // The sheet names its profile and units and writes its moments in kip-ft.
  const std::string sheet = calc(text).out;
  for (const char* said : {"Code profile: aci318-19-us (ACI 318-19 in inch-pound units)",
                           "Units:        US customary: in, in\u00B2, psi", "591.18 kip-ft"}) {
    EXPECT_NE(sheet.find(said), std::string::npos) << said;
  }
}

// McCormac & Brown's Example 5.1 with its 6.00 in² as six #9 bars of the inch-pound table
// (1.00 in² each, 1.128 in) in one layer, h chosen so that d is the book's 24 in:
// 24 + 1.5 cover + 0.375 stirrup + 0.564.
TEST(UsExamples, BarsOfTheInchPoundTableGiveTheBooksMoment) {
  const test::UsCustomaryExample& book = test::kMcCormacEx5_1;
  const ProgramRun run = calc({"--csv", "--units", "us"},
                              "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,Mu\n"
                              "60,4,10,26.439,1.5,0.375,6#9,60000,4000,600\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const test::CsvRows rows = test::parseCsv(run.out);
  const auto at = [&](std::string_view name) {
    return rows[1][static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) -
                                            rows[0].begin())];
  };
  EXPECT_NEAR(test::numberOf(at("As[in2]")), 6.00, 1e-12);
  EXPECT_NEAR(test::numberOf(at("d[in]")), 24, 1e-12);
  EXPECT_NEAR(test::numberOf(at("dt[in]")), 24, 1e-12);
  const double phiMn = test::numberOf(at("phiMn[kip-ft]"));
  EXPECT_TRUE(test::matchesPrinted(phiMn, book.phiMn, book.relative)) << book.source << phiMn;
  EXPECT_NEAR(test::numberOf(at("utilisation")), 600 / phiMn, 1e-12);
  EXPECT_EQ(at("check"), "ok");
}

// ---------------------------------------------------------------------------
// The same sections in SI and in US units: every value the same to 1e-12.
// ---------------------------------------------------------------------------

constexpr double kIn = test::kInch, kIn2 = test::kSquareInch, kPsi = test::kPsi;

SectionInputs inUs(const SectionInputs& si) {
  return {si[0] / kIn, si[1] / kIn,  si[2] / kIn,  si[3] / kIn, si[4] / kIn2,
          si[5] / kIn, si[6] / kIn2, si[7] / kPsi, si[8] / kPsi};
}

// Sections of every regime: the worked and published ones, and a spread of others.
std::vector<SectionInputs> sectionsOfEveryRegime() {
  std::vector<SectionInputs> sections;
  for (const test::ReferenceSection& r : test::kReferenceSections) {
    sections.push_back(r.inputs);
  }
  sections.insert(sections.end(), {
                                      {250, 60, 150, 40, 157, 450, 1800, 400, 20},    // transition
                                      {400, 100, 200, 450, 982, 450, 0, 400, 25},     // only A's
                                      {600, 80, 250, 60, 1200, 500, 4000, 500, 40},   // web block
                                      {300, 300, 300, 50, 3000, 600, 6000, 420, 60},  // β1 floor
                                      {900, 150, 300, 60, 0, 700, 2500, 420, 45},     // β1 line
                                  });
  return sections;
}

TEST(UnitAgreement, EveryValueInUsUnitsIsTheSiValueConverted) {
  const std::vector<SectionInputs> sections = sectionsOfEveryRegime();
  std::string si = "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n", us = si;
  for (const SectionInputs& s : sections) {
    si += csvLine(s) + "\n";
    us += csvLine(inUs(s)) + "\n";
  }
  const test::CsvRows siRows = test::parseCsv(calc({"--csv", "--profile", "aci318-19-us"}, si).out);
  const test::CsvRows usRows = test::parseCsv(calc({"--csv", "--units", "us"}, us).out);
  ASSERT_EQ(siRows.size(), sections.size() + 1);
  ASSERT_EQ(usRows.size(), siRows.size());
  ASSERT_EQ(siRows[0].size(), usRows[0].size());
  // SI per unit of each US column, from its bracket.
  const auto factorOf = [](const std::string& name) {
    const std::size_t open = name.find('[');
    const std::string unit = open == std::string::npos ? "" : name.substr(open + 1);
    return unit == "in]"       ? kIn
           : unit == "in2]"    ? kIn2
           : unit == "psi]"    ? kPsi
           : unit == "ksi]"    ? test::kKsi
           : unit == "kip]"    ? test::kKip
           : unit == "kip-ft]" ? test::kKipFoot
                               : 1.0;
  };
  for (std::size_t row = 1; row < siRows.size(); ++row) {
    SCOPED_TRACE("section " + csvLine(sections[row - 1]));
    for (std::size_t i = 0; i < siRows[0].size(); ++i) {
      const std::string& name = usRows[0][i];
      const std::string &a = siRows[row][i], &b = usRows[row][i];
      if (name == "passes" || a.empty() || b.empty() ||
          readNumber(a).problem != NumberProblem::None) {
        EXPECT_EQ(a.empty(), b.empty()) << name;
        if (name != "passes" && readNumber(a).problem != NumberProblem::None) {
          EXPECT_EQ(a, b) << name;
        }
        continue;
      }
      const double x = test::numberOf(a), y = test::numberOf(b) * factorOf(name);
      EXPECT_LE(std::fabs(x - y), 1e-12 * std::max(std::fabs(x), std::fabs(y)) + 1e-300)
          << name << ": " << a << " in SI, " << b << " in US";
    }
  }
}

// ---------------------------------------------------------------------------
// Units of a header, the defaults file, and profiles named.
// ---------------------------------------------------------------------------

// A moment in kN-m in a US schedule: read in kN-m, written in kip-ft, checked the same.
TEST(UnitsOfAHeader, OverrideTheRunsUnitsForThatColumn) {
  const std::string section = "400,100,200,30,200,450,982,400,25,140";
  const ProgramRun si = calc({"--csv", "--profile", "aci318-19-us"},
                             "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu\n" + section + "\n");
  const ProgramRun us = calc({"--csv", "--units", "us"},
                             "bf[mm],hf[mm],bw[mm],dPrime[mm],AsPrime[mm2],d[mm],As[mm2],fy[MPa],"
                             "fc[MPa],Mu[kN-m]\n" +
                                 section + "\n");
  const test::CsvRows a = test::parseCsv(si.out), b = test::parseCsv(us.out);
  ASSERT_EQ(a.size(), 2U);
  ASSERT_EQ(b.size(), 2U);
  const auto at = [](const test::CsvRows& rows, std::string_view name) {
    return test::numberOf(rows[1][static_cast<std::size_t>(
        std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin())]);
  };
  EXPECT_NEAR(at(b, "bf[in]"), 400 / kIn, 1e-12);
  EXPECT_NEAR(at(b, "Mu[kip-ft]") * test::kKipFoot, 140, 1e-12);
  EXPECT_EQ(at(b, "utilisation"), at(a, "utilisation"));
  EXPECT_NEAR(at(b, "Mn[kip-ft]") * test::kKipFoot, at(a, "Mn"), 1e-12 * at(a, "Mn"));
}

TEST(UnitsOfAHeader, ThatTheProgramDoesNotKnowStopTheRun) {
  const ProgramRun run =
      calc({"--csv"}, "bf,hf,bw,dPrime,AsPrime,d,As[sqin],fy,fc\n1,2,3,4,5,6,7,8,9\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tbeam-calc: standard input: column 7 of the header, \"As[sqin]\": unknown unit "
            "\"sqin\" (As takes an area: mm2, cm2, in2)\n");
}

// default.txt is in SI whatever the units; they are those of the output.
TEST(UnitsOfTheDefaultsFile, AreSiAndItsSectionIsWrittenInUsUnits) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tbeam-units-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "400,100,200,30,200,450,982,400,25\n";
  const ProgramRun us = calc({"--json", "--units", "us", "--file", file.string()});
  const ProgramRun si = calc({"--json", "--file", file.string()});
  std::filesystem::remove(file);
  ASSERT_EQ(us.exitStatus, 0) << us.err;
  const test::JsonObject a = test::parseJsonLines(si.out).at(0);
  const test::JsonObject b = test::parseJsonLines(us.out).at(0);
  EXPECT_EQ(numberAt(b, "bf[in]"), 400 / kIn);
  EXPECT_EQ(numberAt(b, "fy[psi]"), 400 / kPsi);
  EXPECT_EQ(textAt(b, "profile"), "aci318-19-us");
  // At 25 MPa every profile's β1 is 0.85; the US profile's Es is 29 000 ksi, 199 948 MPa.
  EXPECT_NEAR(numberAt(b, "Mn[kip-ft]") * test::kKipFoot, numberAt(a, "Mn"), 1e-3);
}

// ACI's β1 at 35 MPa is 0.80, the program's 0.814: c differs, and the profile is named.
TEST(Profiles, TheCodesProfileInSiIsNamedAndGivesTheCodesDepth) {
  const test::ReferenceSection& book = test::referenceSection("McCormacEx5_11SI");
  std::vector<std::string> arguments = argumentsOf(book.inputs);
  arguments.insert(arguments.begin(), {"--json", "--profile", "aci318-19"});
  const test::JsonObject aci = test::parseJsonLines(calc(arguments).out).at(0);
  arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
  const test::JsonObject program = test::parseJsonLines(calc(arguments).out).at(0);
  EXPECT_EQ(textAt(aci, "profile"), "aci318-19");
  EXPECT_TRUE(std::none_of(program.begin(), program.end(),
                           [](const auto& entry) { return entry.first == "profile"; }));
  // Both carry the same block a = T / (0.85 f'c b); c = a / β1.
  EXPECT_NEAR(numberAt(aci, "a"), numberAt(program, "a"), 1e-6);
  EXPECT_NEAR(numberAt(aci, "c"), numberAt(aci, "a") / 0.80, 1e-9);
  EXPECT_GT(std::fabs(numberAt(aci, "c") - numberAt(program, "c")), 0.5);
  EXPECT_TRUE(test::matchesPrinted(numberAt(aci, "phiMn"), book.phiMn, book.relative))
      << book.source;
  arguments.erase(arguments.begin());
  arguments.insert(arguments.begin(), {"--profile", "aci318-19"});
  const std::string sheet = calc(arguments).out;
  EXPECT_NE(sheet.find("Code profile: aci318-19 (ACI 318-19 in SI units)"), std::string::npos);
  EXPECT_NE(sheet.find("Units:        SI: mm, mm\u00B2, MPa, kN, kN-m"), std::string::npos);
}

TEST(Profiles, AnyProfileMayBeNamedWithUsUnits) {
  const ProgramRun run = calc({"--json", "--units", "us", "--profile", "program", "44", "4", "12",
                               "2.5", "0", "23.5", "6.0", "60000", "3000"});
  EXPECT_EQ(textAt(test::parseJsonLines(run.out).at(0), "profile"), "program");
}

}  // namespace
}  // namespace tbeam
