// The real tbeam-calc: its arguments, exit statuses and messages, the three forms of
// output for the worked and published sections, and files it cannot use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "tests/cli/calc_program.h"
#include "tests/cli/engine_columns.h"
#include "tests/cli/output_parsing.h"
#include "tests/cli/run_program.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"
#include "tests/support/sheet_text.h"
#include "text/number_text.h"
#include "text/result_text.h"

namespace tbeam {
namespace {

namespace fs = std::filesystem;
using test::argumentsOf;
using test::calc;
using test::ProgramRun;

constexpr const char* kHeader = "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc";
constexpr const char* kGood = "400,100,200,30,200,450,982,400,25";

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class TemporaryFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() / ("tbeam-calc-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string file(const std::string& name, const std::string& text) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path folder_;
};

// ---------------------------------------------------------------------------
// Usage: exit status 2, one line on standard error, nothing on standard output.
// ---------------------------------------------------------------------------

struct UsageRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // after "tbeam-calc: ", before " (try 'tbeam-calc --help')"
};

class ProgramUsageTest : public testing::TestWithParam<UsageRow> {};

TEST_P(ProgramUsageTest, IsRefusedWithOneLine) {
  const ProgramRun run = calc(GetParam().arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tbeam-calc: " + GetParam().message + " (try 'tbeam-calc --help')\n");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramUsageTest,
    testing::Values(
        UsageRow{"Nothing", {}, "no section given: nine numbers, --file PATH or --csv [FILE]"},
        UsageRow{"UnknownOption", {"--frobnicate"}, "unrecognized option '--frobnicate'"},
        UsageRow{"EightNumbers",
                 {"400", "100", "200", "30", "200", "450", "982", "400"},
                 "expected 9 numbers (BF HF BW DPRIME ASPRIME D AS FY FC), got 8"},
        UsageRow{"TenNumbers",
                 {"400", "100", "200", "30", "200", "450", "982", "400", "25", "1"},
                 "expected 9 numbers (BF HF BW DPRIME ASPRIME D AS FY FC), got 10"},
        UsageRow{"TextForANumber",
                 {"400", "100", "abc", "30", "200", "450", "982", "400", "25"},
                 "BW 'abc' is not a number"},
        UsageRow{"DecimalComma",
                 {"400", "100", "200", "30", "200", "450", "982", "400", "27,5"},
                 "FC '27,5' is not a number"},
        UsageRow{"TooLarge",
                 {"400", "100", "200", "30", "200", "1e999", "982", "400", "25"},
                 "D '1e999' is out of range"},
        UsageRow{"FileAndCsv",
                 {"--file", "a", "--csv", "b"},
                 "--file and --csv cannot be used together"},
        UsageRow{"NumbersWithCsv", {"--csv", "a.csv", "400"}, "numbers cannot be given with --csv"},
        UsageRow{"FileWithoutPath", {"--file"}, "option '--file' needs a PATH"},
        UsageRow{"EmptyFilePath", {"--file="}, "option '--file' needs a PATH"},
        UsageRow{"CrLfForJson",
                 {"--json", "--crlf", "--csv", "a.csv"},
                 "--crlf applies to CSV output only"},
        UsageRow{"CrLfForOneSection",
                 {"--crlf", "400", "100", "200", "30", "200", "450", "982", "400", "25"},
                 "--crlf applies to CSV output only"}),
    test::RowName{});

TEST(ProgramUsage, HelpIsOnStandardOutputAndWinsOverMistakes) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--bogus", "--help"}, {"1", "--help"}}) {
    const ProgramRun run = calc(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(
                  "Usage: tbeam-calc [--json | --mu MU] BF HF BW DPRIME ASPRIME D AS FY FC\n", 0),
              0U);
  }
}

TEST(ProgramUsage, HelpFitsEightyColumns) {
  std::istringstream lines(calc({"--help"}).out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80U) << line;
  }
}

TEST(ProgramUsage, VersionNamesTheProgramThePackageAndTheLicence) {
  const ProgramRun run = calc({"--version"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "tbeam-calc (tbeam) " TBEAM_VERSION);
  EXPECT_NE(run.out.find("License MIT"), std::string::npos);
}

TEST(ProgramUsage, NegativeNumbersAreValuesNotOptions) {
  const ProgramRun run =
      calc({"--json", "400", "100", "-250", "30", "200", "450", "982", "400", "25"});
  ASSERT_EQ(lineCount(run.out), 1) << run.err;
  const test::JsonObject object = test::parseJsonObject(run.out.substr(0, run.out.size() - 1));
  EXPECT_EQ(object[2].second.text, "-250");
}

// ---------------------------------------------------------------------------
// One section: the calculation, and its exit status.
// ---------------------------------------------------------------------------

class ProgramReferenceTest : public testing::TestWithParam<test::ReferenceSection> {};

SectionAnalysis engineAnalysis(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return analyseSection(s, result);
}

TEST_P(ProgramReferenceTest, TextShowsTheWindowsResultAndThePrintedFigures) {
  const test::ReferenceSection& row = GetParam();
  SCOPED_TRACE(row.source);
  const ProgramRun run = calc(argumentsOf(row.inputs));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  const SectionAnalysis analysis = engineAnalysis(row.inputs);
  ASSERT_TRUE(analysis.values);
  const std::vector<std::string> lines = test::logicalLines(run.out);
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // After the verdict and the failed checks, if any: "Result: NOT OK: …; Mn = …".
  const std::string result = "Mn = " + resultText(analysis.values->Mn) + " kN-m, " +
                             row.failureCondition + "; " + row.strainClass + ", φ = ";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&result, &row](const std::string& line) {
    const std::string verdict = row.meetsStrainLimit ? "Result: OK: " : "Result: NOT OK: ";
    return line.rfind(verdict, 0) == 0 && line.find(result) != std::string::npos;
  })) << run.out;
  EXPECT_TRUE(has("   Class (Table 21.2.2) | " + std::string(row.strainClass)));
  for (const char* heading :
       {"1 Inputs", "2 Assumptions", "3 Scope of the code", "4 Strains, stresses and forces",
        "5 Steps", "6 Results", "7 Strain check (ACI 318-19)",
        "   5.10 Least net tensile strain of a beam [ACI 318-19 9.3.3.1]",
        "   5.11 Minimum tension steel [ACI 318-19 9.6.1.2]"}) {
    EXPECT_TRUE(has(heading)) << heading;
  }
  for (const std::string& text : test::physicalLines(run.out)) {
    EXPECT_LE(test::codePoints(text), 80U) << text;
  }
}

TEST_P(ProgramReferenceTest, JsonGivesTheEnginesBitsAndThePrintedFigures) {
  const test::ReferenceSection& row = GetParam();
  SCOPED_TRACE(row.source);
  std::vector<std::string> arguments = argumentsOf(row.inputs);
  arguments.insert(arguments.begin(), "--json");
  const ProgramRun run = calc(arguments);
  EXPECT_EQ(run.exitStatus, 0);
  const std::vector<test::JsonObject> objects = test::parseJsonLines(run.out);
  ASSERT_EQ(objects.size(), 1U);
  test::expectJsonValues(objects[0], 0, test::engineValues(row.inputs));
  const auto value = [&](const char* key) {
    for (const auto& [name, v] : objects[0]) {
      if (name == key) {
        return test::numberOf(v.text);
      }
    }
    ADD_FAILURE() << "no " << key;
    return 0.0;
  };
  EXPECT_TRUE(test::matchesPrinted(value("c"), row.c, row.relative)) << value("c");
  EXPECT_TRUE(test::matchesPrinted(value("Mn"), row.Mn, row.relative)) << value("Mn");
  EXPECT_TRUE(test::matchesPrinted(value("epsT"), row.epsT, row.relative)) << value("epsT");
  EXPECT_TRUE(test::matchesPrinted(value("phiMn"), row.phiMn, row.relative)) << value("phiMn");
}

TEST(ProgramReference, CsvOfAllOfThemGivesTheEnginesBits) {
  std::string schedule = "name," + std::string(kHeader) + "\n";
  for (const test::ReferenceSection& row : test::kReferenceSections) {
    schedule += std::string(row.name);
    for (const std::string& x : argumentsOf(row.inputs)) {
      schedule += "," + x;
    }
    schedule += "\n";
  }
  const ProgramRun run = calc({"--csv"}, schedule);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const test::CsvRows rows = test::parseCsv(run.out);
  ASSERT_EQ(rows.size(), test::kReferenceSections.size() + 1);
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) -
                                    rows[0].begin());
  };
  for (std::size_t i = 0; i < test::kReferenceSections.size(); ++i) {
    const test::ReferenceSection& r = test::kReferenceSections[i];
    EXPECT_EQ(rows[i + 1][0], r.name);
    test::expectCsvFields(rows[i + 1], 1, test::engineValues(r.inputs));
    // And figures from outside the program, which the engine's own values cannot be.
    for (const auto& [name, printed] : {std::pair{"c", r.c}, std::pair{"Mn", r.Mn},
                                        std::pair{"epsT", r.epsT}, std::pair{"phiMn", r.phiMn}}) {
      const double value = test::numberOf(rows[i + 1][column(name)]);
      EXPECT_TRUE(test::matchesPrinted(value, printed, r.relative))
          << r.source << ": " << name << " " << value << ", printed " << printed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Published, ProgramReferenceTest,
                         testing::ValuesIn(test::kReferenceSections), test::RowName{});

struct UnsolvedRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string reason;
};

class ProgramUnsolvedTest : public testing::TestWithParam<UnsolvedRow> {};

TEST_P(ProgramUnsolvedTest, ShowsTheReasonAndNoValuesAndExitsWithOne) {
  const ProgramRun run = calc(GetParam().arguments);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "tbeam-calc: the section was not solved: " + GetParam().reason + "\n");
  const std::vector<std::string> lines = test::logicalLines(run.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Result: Not solved: " + GetParam().reason),
            lines.end())
      << run.out;
  EXPECT_EQ(run.out.find("Strain check"), std::string::npos);
  // No value of a result (the title block names kN-m among the units).
  EXPECT_EQ(run.out.find("Mn ="), std::string::npos);
  EXPECT_EQ(run.out.find(" kN-m,"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ProgramUnsolvedTest,
    testing::Values(UnsolvedRow{"DNotPositive",
                                {"400", "100", "200", "30", "200", "0", "982", "400", "25"},
                                "d must be greater than 0"},
                    UnsolvedRow{"NoBalance",
                                {"400", "100", "200", "0", "3000", "450", "982", "400", "25"},
                                "no force balance found"},
                    UnsolvedRow{"MomentOverflows",
                                {"-1e305", "120", "300", "60", "402", "540", "982", "400", "25"},
                                "result out of range"}),
    test::RowName{});

// ---------------------------------------------------------------------------
// A bad row among good ones, each kind the documentation names.
// ---------------------------------------------------------------------------

struct BadRow {
  const char* name;
  std::string input;          // the data lines after the header "id,bf,...,fc"
  std::string status;         // of the row with id "bad"
  std::string reason;         // its reason, exactly
  std::string passedThrough;  // its id as written
};

class ProgramBadInputTest : public testing::TestWithParam<BadRow> {};

// Through the real program: the row's status and reason in place, the others written,
// the exit status, and one line on standard error that says where the first fault is.
TEST_P(ProgramBadInputTest, IsReportedInPlaceWithItsExitStatusAndNoRowIsLost) {
  const BadRow& row = GetParam();
  const std::string in =
      std::string("id,") + kHeader + "\nfirst," + kGood + "\n" + row.input + "last," + kGood + "\n";
  const ProgramRun run = calc({"--csv"}, in);
  const test::CsvRows rows = test::parseCsv(run.out);
  ASSERT_EQ(rows.size(), 4U) << run.out;  // header, first, the bad row, last
  EXPECT_EQ(rows[1][0], "first");
  EXPECT_EQ(rows[3][0], "last");
  EXPECT_EQ(rows[1][10], "solved");
  EXPECT_EQ(rows[3][10], "solved");
  EXPECT_EQ(rows[2][0], row.passedThrough);
  EXPECT_EQ(rows[2][10], row.status);
  EXPECT_EQ(rows[2][11], row.reason);
  if (row.status == "solved") {
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    return;
  }
  EXPECT_EQ(run.exitStatus, 1);
  const bool invalid = row.status == "invalid";
  const std::string where =
      row.reason.rfind("line ", 0) == 0 ? row.reason : "line 3: " + row.reason;
  EXPECT_EQ(run.err, std::string("tbeam-calc: 1 of 3 sections not solved (") +
                         (invalid ? "1 invalid, 0" : "0 invalid, 1") +
                         " without convergence); first: " + where + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramBadInputTest,
    testing::Values(
        BadRow{"MissingColumn", "bad,400,100,200,30,200,450,982,400\n", "invalid",
               "line 3, column 10 (fc) is missing: the row has 9 of the header's 10 columns",
               "bad"},
        BadRow{"ExtraValue", "bad,400,100,200,30,200,450,982,400,25,7\n", "invalid",
               "line 3, column 11: extra value \"7\", beyond the header's 10 columns", "bad"},
        BadRow{"TextInANumber", "bad,400,100,abc,30,200,450,982,400,25\n", "invalid",
               "line 3, column 4 (bw): \"abc\" is not a number", "bad"},
        BadRow{"DecimalComma", "bad,400,100,200,30,200,450,982,400,\"27,5\"\n", "invalid",
               "line 3, column 10 (fc): \"27,5\" is not a number", "bad"},
        BadRow{"EmptyValue", "bad,400,100,200,30,,450,982,400,25\n", "invalid",
               "line 3, column 6 (AsPrime) is empty", "bad"},
        BadRow{"OutOfRange", "bad,400,100,200,30,200,1e999,982,400,25\n", "invalid",
               "line 3, column 7 (d): \"1e999\" is out of range", "bad"},
        BadRow{"EmptyLine", "\n", "invalid", "line 3: empty line", ""},
        BadRow{"QuotedNumbersRead", "bad,\"400\",100,200,30,200,450,982,400,\"25\"\n", "solved", "",
               "bad"},
        BadRow{"QuotedIdWithLineBreak", "\"bad\nid\",400,100,200,30,200,450,982,400,25\n", "solved",
               "", "bad\nid"},
        BadRow{"RefusedBySolver", "bad,400,100,200,30,200,0,982,400,25\n", "invalid",
               "d must be greater than 0", "bad"},
        BadRow{"NoBalance", "bad,400,100,200,0,3000,450,982,400,25\n", "no-convergence",
               "no force balance found", "bad"}),
    test::RowName{});

// ---------------------------------------------------------------------------
// Files: the defaults file, CSV files and standard input.
// ---------------------------------------------------------------------------

using ProgramFileTest = TemporaryFolder;

TEST_F(ProgramFileTest, DefaultsFileGivesTheSameCalculationAsTheNumbers) {
  const std::string path = file("default.txt", "400,100,200,30,200,450,982\r\n400,25\r\n");
  const ProgramRun fromFile = calc({"--file", path});
  const ProgramRun fromNumbers =
      calc({"400", "100", "200", "30", "200", "450", "982", "400", "25"});
  EXPECT_EQ(fromFile.exitStatus, 0);
  // Its own line says where the section came from, however the width wraps it.
  std::vector<std::string> lines = test::logicalLines(fromFile.out);
  const auto source = std::find(lines.begin(), lines.end(), "Section from " + path);
  ASSERT_NE(source, lines.end()) << fromFile.out;
  lines.erase(source);
  EXPECT_EQ(lines, test::logicalLines(fromNumbers.out));
  EXPECT_EQ(calc({"--json", "--file=" + path}).out,
            calc({"--json", "400", "100", "200", "30", "200", "450", "982", "400", "25"}).out);
}

TEST_F(ProgramFileTest, DefaultsFileThatCannotBeUsedExitsWithTwo) {
  const ProgramRun missing = calc({"--file", (folder_ / "none.txt").string()});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.err, "tbeam-calc: none.txt not found\n");
  const ProgramRun malformed = calc({"--file", file("default.txt", "400,100,abc\n")});
  EXPECT_EQ(malformed.exitStatus, 2);
  EXPECT_EQ(malformed.err, "tbeam-calc: value 3 in default.txt is not a number\n");
  EXPECT_EQ(malformed.out, "");
}

TEST_F(ProgramFileTest, CsvFileThatCannotBeReadExitsWithTwoBeforeAnyOutput) {
  const std::string missing = (folder_ / "none.csv").string();
  const ProgramRun absent = calc({"--csv", missing});
  EXPECT_EQ(absent.exitStatus, 2);
  EXPECT_EQ(absent.err, "tbeam-calc: cannot open " + missing + ": No such file or directory\n");
  EXPECT_EQ(absent.out, "");
  const ProgramRun folder = calc({"--csv", folder_.string()});
  EXPECT_EQ(folder.exitStatus, 2);
  EXPECT_EQ(folder.err, "tbeam-calc: " + folder_.string() + " is a folder\n");
  const std::string empty = file("empty.csv", "");
  const ProgramRun nothing = calc({"--csv", empty});
  EXPECT_EQ(nothing.exitStatus, 2);
  EXPECT_EQ(nothing.err, "tbeam-calc: " + empty + ": the input is empty: no header\n");
  EXPECT_EQ(nothing.out, "");
}

TEST_F(ProgramFileTest, CsvHeaderWithoutAnInputExitsWithTwoBeforeAnyOutput) {
  const ProgramRun run = calc({"--csv", "-"}, "bf,hf,bw,dPrime,AsPrime,d,As,fy\n1,2,3,4,5,6,7,8\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tbeam-calc: standard input: the header does not name fc (it must name bf, hf, bw, "
            "dPrime, AsPrime, d, As, fy, fc)\n");
}

TEST_F(ProgramFileTest, CsvFromAFileAndFromStandardInputAreTheSame) {
  const std::string schedule = std::string("id,") + kHeader + "\nB1," + kGood + "\n";
  const ProgramRun fromFile = calc({"--csv", file("s.csv", schedule)});
  EXPECT_EQ(fromFile.exitStatus, 0);
  EXPECT_EQ(fromFile.err, "");
  EXPECT_EQ(lineCount(fromFile.out), 2);
  EXPECT_EQ(calc({"--csv"}, schedule).out, fromFile.out);
  EXPECT_EQ(calc({"--csv", "-"}, schedule).out, fromFile.out);
  EXPECT_EQ(calc({"--csv=-"}, schedule).out, fromFile.out);
}

TEST_F(ProgramFileTest, AByteOrderMarkAndCarriageReturnsGiveTheSameRows) {
  const std::string unix = std::string("id,") + kHeader + "\nB1," + kGood + "\n";
  const std::string windows = "\xEF\xBB\xBFid," + std::string(kHeader) + "\r\nB1," + kGood + "\r\n";
  const ProgramRun run = calc({"--csv", file("windows.csv", windows)});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, calc({"--csv"}, unix).out);
}

TEST(ProgramCsv, RowsNotSolvedExitWithOneAndSayWhereTheFirstIs) {
  const std::string schedule = std::string("id,") + kHeader + "\nB1," + kGood +
                               "\nB2,1,2,3\nB3,400,100,200,30,200,0,982,400,25\nB4," + kGood + "\n";
  const ProgramRun run = calc({"--csv"}, schedule);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(lineCount(run.out), 5);
  EXPECT_EQ(run.err,
            "tbeam-calc: 2 of 4 sections not solved (2 invalid, 0 without convergence); first: "
            "line 3, column 5 (dPrime) is missing: the row has 4 of the header's 10 columns\n");
  const ProgramRun solverFirst =
      calc({"--csv"}, std::string(kHeader) + "\n400,100,200,0,3000,450,982,400,25\n");
  EXPECT_EQ(solverFirst.err,
            "tbeam-calc: 1 of 1 sections not solved (0 invalid, 1 without convergence); first: "
            "line 2: no force balance found\n");
}

TEST(ProgramCsv, AProgressLineNeverGoesToAPipe) {
  // Standard error is a pipe here: not a terminal, so no progress at all.
  std::string schedule = std::string(kHeader) + "\n";
  for (int i = 0; i < 200000; ++i) {
    schedule += std::string(kGood) + "\n";
  }
  const ProgramRun run = calc({"--csv"}, schedule);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(lineCount(run.out), 200001);
}

TEST(ProgramCsv, AStandardInputThatCannotBeReadIsAReadErrorNotAnEmptyInput) {
  const ProgramRun run =
      test::runProgram("/bin/sh", {"-c", "exec \"$0\" --csv < /tmp", test::kCalcProgram});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tbeam-calc: cannot read standard input: Is a directory\n");
}

TEST(ProgramCsv, AnEndlessHeaderIsRefusedAtOnce) {
  const ProgramRun run =
      test::runProgram("/usr/bin/timeout", {"10", test::kCalcProgram, "--csv", "/dev/zero"});
  EXPECT_EQ(run.exitStatus, 2);  // timeout's would be 124
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tbeam-calc: /dev/zero: in the header, line 1: row longer than 1048576 bytes\n");
}

// More than a chunk's output buffer of 64 KiB in one chunk of rows.
TEST(ProgramCsv, RowsOfLongIdsComeOutWholeAndExitWithZero) {
  const std::string id(1070, 'i');
  std::string schedule = std::string("id,") + kHeader + "\n";
  for (int i = 0; i < 64; ++i) {
    schedule += id + "," + kGood + "\n";
  }
  const ProgramRun run = calc({"--csv"}, schedule);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.size(), 87536U);
  EXPECT_EQ(lineCount(run.out), 65);
}

// A caller that sends one row and waits for its answer before it sends the next, the input
// kept open all the while: each answer comes within a second (in about 10 ms, in fact).
TEST(ProgramConversation, EachRowSentGetsItsRowBackWhileTheInputStaysOpen) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON Lines" : "CSV");
    test::ProgramSession session(
        test::kCalcProgram,
        json ? std::vector<std::string>{"--json", "--csv"} : std::vector<std::string>{"--csv"});
    session.send(std::string("id,") + kHeader + "\n");
    const std::size_t header = json ? 0 : 1;
    EXPECT_EQ(lineCount(session.waitForLines(header, std::chrono::seconds(1))), header);
    for (std::size_t i = 1; i <= 5; ++i) {
      const std::string id = "B" + std::to_string(i);
      const auto sent = std::chrono::steady_clock::now();
      session.send(id + "," + kGood + "\n");
      const std::string out = session.waitForLines(header + i, std::chrono::seconds(1));
      EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1)) << id;
      ASSERT_EQ(static_cast<std::size_t>(lineCount(out)), header + i) << id;
      const std::size_t last = out.rfind('\n', out.size() - 2) + 1;
      EXPECT_EQ(out.substr(last, id.size() + 8), json ? "{\"id\":\"" + id + "\"" : id + ",400,100");
    }
    const ProgramRun run = session.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), static_cast<int>(header) + 5);
  }
}

}  // namespace
}  // namespace tbeam
