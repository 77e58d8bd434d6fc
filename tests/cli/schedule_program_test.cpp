// A beam schedule through the real tbeam-calc: a spreadsheet's CSV of marks, dimensions,
// bars and moments in, As, d, dt, φMn, the utilisations, the verdicts and the steel
// required out, in CSV and JSON; the exit statuses and the summary line; and the bytes of
// a schedule of the nine inputs, which stay those written before schedules had bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/calc_program.h"
#include "tests/cli/output_parsing.h"
#include "tests/cli/run_program.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

using test::calc;
using test::ProgramRun;

using Table = test::CsvTable;

// As a spreadsheet saves "CSV UTF-8": a byte order mark, CR LF, its own capitals, a field
// quoted where the program chose to, blanks in the bars as people type them. The section
// of each beam: a flange 1000 × 120 on a web 300 × 500, 40 cover to a 10 mm stirrup,
// fy 420 MPa, f'c 28 MPa.
const std::string kSpreadsheet =
    "\xEF\xBB\xBFMark,Span,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg\r\n"
    "B-1,end,1000,120,300,500,40,10,4D25,3D16,420,28,250,60\r\n"
    "B-2,inner,1000,120,300,500,40,10,\"4D25 + 2D20 / 2D16\",,420,28,400,\r\n"
    "B-3,inner,1000,120,300,500,40,10,3 #8,,420,28,300,\r\n"
    "B-4,end,1000,120,300,500,40,10,4D25x,2D16,420,28,250,60\r\n";

// The figures each beam's bars and moments give, worked by hand (see the test).
TEST(ScheduleProgram, ASpreadsheetsBeamsComeBackWithTheirBarsMomentsAndVerdicts) {
  const ProgramRun run = calc({"--csv"}, kSpreadsheet);
  const Table out(run.out);
  ASSERT_EQ(out.rows.size(), 5U) << run.out;
  EXPECT_EQ(out.rows[0][0], "Mark");
  EXPECT_EQ(out.rows[0][1], "Span");
  EXPECT_EQ(out.at(1, "Mark"), "B-1");
  // B-1: 4D25 at 40 + 10 + 12.5 from the bottom, 3D16 at 40 + 10 + 8 from the top.
  EXPECT_NEAR(out.number(1, "As"), 1963.4954084936207, 1e-9);
  EXPECT_EQ(out.at(1, "d"), "437.5");
  EXPECT_EQ(out.at(1, "dt"), "437.5");
  EXPECT_NEAR(out.number(1, "AsPrime"), 603.1857894892403, 1e-9);
  EXPECT_NEAR(out.number(1, "dPrime"), 58, 1e-12);
  // Sagging with A's below the axis and elastic: 0.85·28·1000·0.85·c² = T·c + 600·A's·(58 − c)
  // gives c = 45.620 mm, and Mn = T·(d − a/2) + A's·f's·(d' − a/2) = 348.596 kN-m.
  EXPECT_NEAR(out.number(1, "phiMn"), 313.73608431788136, 1e-6);
  EXPECT_NEAR(out.number(1, "utilisation"), 250 / 313.73608431788136, 1e-9);
  // Hogging, the web 300 × 500 with 3D16 in tension at 442 and 4D25 at 62.5: c = 57.741 mm,
  // Mn = 109.444 kN-m.
  EXPECT_NEAR(out.number(1, "negPhiMn"), 98.49973995272988, 1e-6);
  EXPECT_NEAR(out.number(1, "negUtilisation"), 0.609138664008596, 1e-9);
  EXPECT_EQ(out.at(1, "check"), "ok");
  EXPECT_EQ(out.at(1, "failedChecks"), "");
  EXPECT_NE(out.at(1, "AsRequired"), "");
  EXPECT_NE(out.at(1, "negAsRequired"), "");
  EXPECT_LT(out.number(1, "negAsRequired"), out.number(1, "AsPrime"));
  // B-2: two layers, d 431.913 and dt 438.106; φMn 458.904 kN-m (the closed form of a block
  // in the flange); no hogging moment.
  EXPECT_NEAR(out.number(2, "d"), 431.91343126967473, 1e-12);
  EXPECT_NEAR(out.number(2, "dt"), 438.1060606060606, 1e-12);
  EXPECT_NEAR(out.number(2, "phiMn"), 458.9036419483157, 1e-6);
  EXPECT_EQ(out.at(2, "check"), "ok");
  EXPECT_EQ(out.at(2, "negMn"), "");
  // B-3: 3 #8 of A615M, 1530 mm² at 437.3: a = 27.0 mm, Mn = T·(d − a/2) = 272.334 kN-m,
  // φMn = 245.100 against 300 kN-m; the least As is
  // (d − √(d² − 2·(Mu/φ)/(0.85·f'c·bf)))·0.85·f'c·bf/fy = 1886.71 mm².
  EXPECT_EQ(out.at(3, "As"), "1530");
  EXPECT_NEAR(out.number(3, "phiMn"), 245.10049200000003, 1e-6);
  EXPECT_NEAR(out.number(3, "utilisation"), 1.2239877511139388, 1e-9);
  EXPECT_EQ(out.at(3, "check"), "not-ok");
  EXPECT_EQ(out.at(3, "failedChecks"), "flexure");
  EXPECT_GE(out.number(3, "AsRequired"), 1886.7134761761636);
  EXPECT_LE(out.number(3, "AsRequired"), 1886.7134761761636 + 0.1);
  // B-4: the bars cannot be read; the row says where and is still written.
  EXPECT_EQ(out.at(4, "status"), "invalid");
  EXPECT_EQ(out.at(4, "reason"), "line 5, column 9 (bottom): unexpected 'x' at character 5");
  EXPECT_EQ(out.at(4, "bottom"), "4D25x");
  EXPECT_EQ(out.at(4, "check"), "");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "tbeam-calc: 4 beams: 2 OK, 1 NOT OK (worst utilisation 1.22 at B-3), 1 invalid; "
            "first not solved: line 5, column 9 (bottom): unexpected 'x' at character 5\n");
}

TEST(ScheduleProgram, JsonGivesTheSameValuesUnderTheSameKeys) {
  const ProgramRun csv = calc({"--csv"}, kSpreadsheet);
  const ProgramRun json = calc({"--json", "--csv"}, kSpreadsheet);
  EXPECT_EQ(json.exitStatus, csv.exitStatus);
  EXPECT_EQ(json.err, csv.err);
  const Table table(csv.out);
  const std::vector<test::JsonObject> objects = test::parseJsonLines(json.out);
  ASSERT_EQ(objects.size(), table.rows.size() - 1);
  for (std::size_t row = 0; row < objects.size(); ++row) {
    ASSERT_EQ(objects[row].size(), table.rows[0].size());
    for (std::size_t i = 0; i < objects[row].size(); ++i) {
      const auto& [key, value] = objects[row][i];
      EXPECT_EQ(key, table.rows[0][i]);
      const std::string& field = table.rows[row + 1][i];
      switch (value.kind) {
        case test::JsonValue::Kind::Null:
          EXPECT_TRUE(field.empty() || key == "bottom") << key << " " << field;
          break;
        case test::JsonValue::Kind::Boolean:
          EXPECT_EQ(field, value.boolean ? "true" : "false") << key;
          break;
        default:
          EXPECT_EQ(field, value.text) << key;
      }
    }
  }
  EXPECT_EQ(objects[0][0].second.text, "B-1");
  EXPECT_EQ(objects[2][0].second.text, "B-3");
}

// ---------------------------------------------------------------------------
// Exit statuses and the summary line.
// ---------------------------------------------------------------------------

struct StatusRow {
  const char* name;
  std::string rows;  // after the header
  int exitStatus;
  std::string summary;  // standard error
};

class ScheduleStatusTest : public testing::TestWithParam<StatusRow> {};

constexpr const char* kStatusHeader = "mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu\n";

TEST_P(ScheduleStatusTest, SaysWhatBecameOfTheBeams) {
  const ProgramRun run = calc({"--csv"}, kStatusHeader + GetParam().rows);
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(run.err, "tbeam-calc: " + GetParam().summary + "\n");
}

// The first worked section: φMn = 151.467 kN-m.
INSTANTIATE_TEST_SUITE_P(
    Schedules, ScheduleStatusTest,
    testing::Values(
        StatusRow{"AllOk",
                  "B1,400,100,200,30,200,450,982,400,25,100\n"
                  "B2,400,100,200,30,200,450,982,400,25,140\n",
                  0, "2 beams: 2 OK, 0 NOT OK (worst utilisation 0.92 at B2), 0 invalid"},
        StatusRow{"OneNotOk",
                  "B1,400,100,200,30,200,450,982,400,25,100\n"
                  "B-14,400,100,200,30,200,450,982,400,25,162\n"
                  "B3,400,100,200,30,200,450,982,400,25,155\n",
                  3, "3 beams: 1 OK, 2 NOT OK (worst utilisation 1.07 at B-14), 0 invalid"},
        StatusRow{"NotOkAndInvalid",
                  "B1,400,100,200,30,200,450,982,400,25,162\n"
                  "B2,400,100,200,30,200,0,982,400,25,100\n",
                  1,
                  "2 beams: 0 OK, 1 NOT OK (worst utilisation 1.07 at B1), 1 invalid; first not "
                  "solved: line 3: d must be greater than 0"},
        StatusRow{"WithoutConvergence",
                  "B1,400,100,200,30,200,450,982,400,25,100\n"
                  "B2,400,100,200,0,3000,450,982,400,25,100\n",
                  1,
                  "2 beams: 1 OK, 0 NOT OK (worst utilisation 0.66 at B1), 0 invalid, 1 without "
                  "convergence; first not solved: line 3: no force balance found"},
        StatusRow{"WithoutAMarkTheLine",
                  "B1,400,100,200,30,200,450,982,400,25,100\n"
                  ",400,100,200,30,200,450,982,400,25,160\n",
                  3, "2 beams: 1 OK, 1 NOT OK (worst utilisation 1.06 at line 3), 0 invalid"},
        StatusRow{"NotOkWithoutAUtilisation", "B1,400,100,200,30,200,450,0,400,25,100\n", 3,
                  "1 beam: 0 OK, 1 NOT OK, 0 invalid"}),
    test::RowName{});

TEST(ScheduleProgramStatus, ASummaryOfAnEmptyScheduleCountsNoBeams) {
  const ProgramRun run = calc({"--csv"}, kStatusHeader);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "tbeam-calc: 0 beams: 0 OK, 0 NOT OK, 0 invalid\n");
}

// Without moments there is nothing to be OK or not: the nine inputs' statuses and messages.
TEST(ScheduleProgramStatus, BarsWithoutMomentsKeepTheStatusesOfTheNineInputs) {
  const ProgramRun run = calc({"--csv"},
                              "bf,hf,bw,h,cover,stirrup,bottom,fy,fc\n"
                              "1000,120,300,500,40,10,4D25,420,28\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
}

// A mark is written as it stands, cut short and with no line breaks.
TEST(ScheduleProgramStatus, TheWorstMarkStaysOnTheSummarysLine) {
  const ProgramRun run =
      calc({"--csv"}, std::string(kStatusHeader) + "\"B\n" + std::string(50, '7') +
                          "\",400,100,200,30,200,450,982,400,25,162\n");
  EXPECT_EQ(run.err, "tbeam-calc: 1 beam: 0 OK, 1 NOT OK (worst utilisation 1.07 at B?" +
                         std::string(38, '7') + "...), 0 invalid\n");
}

struct UsageRow {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;
};

class ScheduleUsageTest : public testing::TestWithParam<UsageRow> {};

TEST_P(ScheduleUsageTest, IsRefusedWithOneLine) {
  const ProgramRun run = calc(GetParam().arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tbeam-calc: " + GetParam().message + " (try 'tbeam-calc --help')\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, ScheduleUsageTest,
    testing::Values(
        UsageRow{"UnitsWithoutAValue", {"--csv", "--units"}, "option '--units' needs si or us"},
        UsageRow{
            "UnknownUnits", {"--units", "metric", "--csv"}, "--units takes si or us, not 'metric'"},
        UsageRow{"UnitsInCapitals", {"--units=US", "--csv"}, "--units takes si or us, not 'US'"},
        UsageRow{"ProfileWithoutAName", {"--csv", "--profile"}, "option '--profile' needs a NAME"},
        UsageRow{"UnknownProfile",
                 {"--profile", "aci318-14", "--csv"},
                 "unknown profile 'aci318-14' (program, aci318-19, aci318-19-us)"},
        UsageRow{"NoSteelRequiredForOneSection",
                 {"--no-as-required", "400", "100", "200", "30", "200", "450", "982", "400", "25"},
                 "--no-as-required applies to --csv only"}),
    test::RowName{});

TEST(ScheduleProgram, WithoutTheSteelRequiredLeavesItsColumnsOut) {
  const ProgramRun run = calc({"--csv", "--no-as-required"}, kSpreadsheet);
  const Table out(run.out);
  for (const char* column : {"AsRequired", "AsRequiredReason", "negAsRequired"}) {
    EXPECT_EQ(std::find(out.rows[0].begin(), out.rows[0].end(), column), out.rows[0].end())
        << column;
  }
  const Table whole(calc({"--csv"}, kSpreadsheet).out);
  EXPECT_EQ(out.at(3, "utilisation"), whole.at(3, "utilisation"));
  EXPECT_EQ(out.at(1, "negPhiMn"), whole.at(1, "negPhiMn"));
}

// ---------------------------------------------------------------------------
// A schedule of the nine inputs: the bytes before schedules had bars.
// ---------------------------------------------------------------------------

// "12.3" from an integer count of tenths, so that the text is the same on every machine.
std::string tenths(std::uint64_t n) {
  std::string text = std::to_string(n / 10);
  if (n % 10 != 0) {
    text.append(".").append(std::to_string(n % 10));
  }
  return text;
}

// Sections of every kind a schedule holds, made from the raw outputs of a seeded generator
// (its distributions would be the library's own): whole and decimal values, no A's, a few
// rows refused, unsolved, unreadable, short, long and blank, marks that need quotes.
std::string generatedNineColumnSchedule() {
  std::mt19937_64 random(20261222);
  const auto between = [&](std::uint64_t low, std::uint64_t high) {
    return tenths(10 * low + random() % (10 * (high - low) + 1));
  };
  std::string text = "id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,note\n";
  for (int i = 0; i < 20000; ++i) {
    text.append("B").append(std::to_string(i)).append(",");
    if (i % 997 == 5) {
      text += "400,100,200,0,3000,450,982,400,25,\n";  // never balances
    } else if (i % 991 == 7) {
      text += "400,100,200,30,200,0,982,400,25,x\n";  // d not positive
    } else if (i % 983 == 3) {
      text += "400,100,abc,30,200,450,982,400,25,\n";
    } else if (i % 977 == 1) {
      text += "400,100\n";
    } else if (i % 971 == 2) {
      text += "400,100,200,30,200,450,982,400,25,a,b\n";
    } else if (i % 967 == 4) {
      text += "\n";
    } else {
      // Drawn one by one, in the order of the columns but bw first: the order in which the
      // operands of one expression are evaluated is the compiler's.
      const std::string bw = between(150, 500);
      const std::string bf = between(500, 2000), hf = between(60, 250);
      const std::string dPrime = between(30, 80);
      const std::string AsPrime = i % 4 == 0 ? "0" : between(0, 2500);
      const std::string d = between(250, 1200), As = between(200, 8000);
      const std::string fy = between(240, 500), fc = between(17, 70);
      for (const std::string* value : {&bf, &hf, &bw, &dPrime, &AsPrime, &d, &As, &fy, &fc}) {
        text.append(*value).append(",");
      }
      if (i % 13 == 0) {
        text.append("\"beam, level ").append(std::to_string(i % 7)).append("\"");
      }
      text += '\n';
    }
  }
  return text;
}

// FNV-1a, 64 bits.
std::uint64_t digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325U;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3U;
  }
  return hash;
}

struct BytesRow {
  const char* name;
  std::vector<std::string> arguments;
  std::uint64_t digest;
  std::size_t size;
};

class NineColumnBytesTest : public testing::TestWithParam<BytesRow> {};

// The digests and sizes of the output of the program as it was before schedules had bars
// and units, on this schedule; its standard error and exit status too.
TEST_P(NineColumnBytesTest, AreTheBytesWrittenBeforeSchedulesHadBars) {
  const ProgramRun run = calc(GetParam().arguments, generatedNineColumnSchedule());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "tbeam-calc: 126 of 20000 sections not solved (105 invalid, 21 without convergence); "
            "first: line 3, column 4 (bw) is missing: the row has 3 of the header's 11 columns\n");
  EXPECT_EQ(run.out.size(), GetParam().size);
  EXPECT_EQ(digest(run.out), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NineColumnBytesTest,
    testing::Values(BytesRow{"Csv", {"--csv"}, 16159336153974354347U, 6759815},
                    BytesRow{"CsvWithCrLf", {"--crlf", "--csv"}, 8114870954482509544U, 6779816},
                    BytesRow{"JsonLines", {"--json", "--csv"}, 4670125392063150033U, 12026269},
                    BytesRow{"UnitsSiAsTheDefault",
                             {"--units", "si", "--csv"},
                             16159336153974354347U,
                             6759815}),
    test::RowName{});

}  // namespace
}  // namespace tbeam
