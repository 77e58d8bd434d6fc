// A beam schedule with bars and moments through runBatch: the columns a header asks for,
// the bars placed against layouts worked by hand, the checks of each moment against
// closed-form answers, each way a row or a header is refused, and the counts the summary
// line is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/byte_stream.h"
#include "tests/cli/output_parsing.h"
#include "tests/support/row_name.h"
#include "text/number_text.h"

namespace tbeam {
namespace {

using test::CsvRows;

// A schedule's output read back: its rows by column name.
struct Output : test::CsvTable {
  BatchReport report;
  std::string text;
};

Output schedule(const std::string& csv, const ScheduleOptions& options = {}) {
  StringSource source(csv);
  StringSink sink;
  Output out;
  out.report = runBatch(source, sink, {OutputFormat::Csv, false, 1, options});
  out.text = sink.text();
  out.rows = test::parseCsv(out.text);
  return out;
}

std::string numberText(double x) {
  char text[kNumberTextCapacity];
  return std::string(text, writeNumber(text, x));
}

std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    names.emplace_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      return names;
    }
    start = comma + 1;
  }
}

// The section of every row below unless it says otherwise: a T beam 1000 wide with a
// flange 120 thick on a web 300 wide, 500 deep, 40 cover to a 10 mm stirrup, fy 420 MPa,
// f'c 28 MPa.
constexpr const char* kHeader = "mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg";
std::string beam(const std::string& mark, const std::string& bottom, const std::string& top,
                 const std::string& Mu, const std::string& MuNeg) {
  return mark + ",1000,120,300,500,40,10," + bottom + "," + top + ",420,28," + Mu + "," + MuNeg +
         "\n";
}

// ---------------------------------------------------------------------------
// The columns: only those the header asks for, in the documented order.
// ---------------------------------------------------------------------------

struct ColumnsRow {
  const char* name;
  std::string header;
  ScheduleOptions options;
  std::string columns;  // the output's header line
};

class ScheduleColumnsTest : public testing::TestWithParam<ColumnsRow> {};

TEST_P(ScheduleColumnsTest, AreThoseTheHeaderAsksForInTheirOrder) {
  const Output out = schedule(GetParam().header + "\n", GetParam().options);
  ASSERT_EQ(out.report.end, BatchEnd::Finished) << out.report.message;
  ASSERT_EQ(out.rows.size(), 1U);
  EXPECT_EQ(out.rows[0], split(GetParam().columns));
}

constexpr const char* kResults =
    "status,reason,Mn,failureCondition,passes,c,a,ab,epsT,fs,epsSPrime,fsPrime,Cc,Cs,T,"
    "strainClass,phi,phiMn,AsMin,meetsAsMin,meetsStrainLimit";
constexpr const char* kUsResults =
    "status,reason,Mn[kip-ft],failureCondition,passes,c[in],a[in],ab[in],epsT,fs[ksi],epsSPrime,"
    "fsPrime[ksi],Cc[kip],Cs[kip],T[kip],strainClass,phi,phiMn[kip-ft],AsMin[in2],meetsAsMin,"
    "meetsStrainLimit";
constexpr const char* kNegColumns =
    "negMn,negPhiMn,negUtilisation,negDt,negEpsT,negStrainClass,negAsMin,negAsRequired,"
    "negAsRequiredReason,negCheckReason";

const ScheduleOptions kUs{UnitSystem::UsCustomary, &kAci318_19UsProfile, true, true};
const ScheduleOptions kWithoutSteelRequired{UnitSystem::Si, &kProgramProfile, false, false};
const ScheduleOptions kNamedProfile{UnitSystem::Si, &kAci318_19Profile, true, true};

INSTANTIATE_TEST_SUITE_P(
    Headers, ScheduleColumnsTest,
    testing::Values(
        ColumnsRow{"NineInputsAsToday",
                   "id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,cover",
                   {},
                   std::string("id,h,cover,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,") + kResults},
        ColumnsRow{"BarsAndBothMoments",
                   "mark,spacing,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg,determinate",
                   {},
                   std::string("mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,cover,stirrup,spacing,"
                               "bottom,top,dt,Mu,MuNeg,determinate,") +
                       kResults +
                       ",check,failedChecks,utilisation,AsRequired,AsRequiredReason,"
                       "checkReason," +
                       kNegColumns},
        ColumnsRow{"BarsWithoutMoments",
                   "bf,hf,bw,h,cover,stirrup,bottom,fy,fc",
                   {},
                   std::string("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,cover,stirrup,bottom,dt,") +
                       kResults},
        ColumnsRow{"AMomentOnTheNineInputs",
                   "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu",
                   {},
                   std::string("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu,") + kResults +
                       ",check,failedChecks,utilisation,AsRequired,AsRequiredReason,"
                       "checkReason"},
        ColumnsRow{"AHoggingMomentWithoutTopBarsHasNoNegDt",
                   "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,MuNeg",
                   {},
                   std::string("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,MuNeg,") + kResults +
                       ",check,failedChecks,negMn,negPhiMn,negUtilisation,negEpsT,"
                       "negStrainClass,negAsMin,negAsRequired,negAsRequiredReason,"
                       "negCheckReason"},
        ColumnsRow{"WithoutTheSteelRequired", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu",
                   kWithoutSteelRequired,
                   std::string("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu,") + kResults +
                       ",check,failedChecks,utilisation,checkReason"},
        ColumnsRow{"ANamedProfileBeforeTheResults", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc",
                   kNamedProfile,
                   std::string("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,profile,") + kResults},
        ColumnsRow{"UsCustomaryUnitsInBrackets", "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,Mu", kUs,
                   std::string("bf[in],hf[in],bw[in],dPrime[in],AsPrime[in2],d[in],As[in2],"
                               "fy[psi],fc[psi],h[in],cover[in],stirrup[in],bottom,dt[in],"
                               "Mu[kip-ft],profile,") +
                       kUsResults +
                       ",check,failedChecks,utilisation,AsRequired[in2],AsRequiredReason,"
                       "checkReason"}),
    test::RowName{});

TEST(ScheduleColumns, AreTheJsonKeysInTheSameOrder) {
  const std::string csv = std::string(kHeader) + "\n" + beam("B-1", "4D25", "2D16", "250", "120");
  StringSource source(csv);
  StringSink sink;
  runBatch(source, sink, {OutputFormat::JsonLines, false, 1, kUs});
  const test::JsonObject object =
      test::parseJsonObject(sink.text().substr(0, sink.text().size() - 1));
  const Output out = schedule(csv, kUs);
  ASSERT_EQ(object.size(), out.rows[0].size());
  for (std::size_t i = 0; i < object.size(); ++i) {
    EXPECT_EQ(object[i].first, out.rows[0][i]);
  }
}

// ---------------------------------------------------------------------------
// Bars placed: the As, d, dt, A's and d' written out, against layouts worked by hand.
// ---------------------------------------------------------------------------

struct PlacementRow {
  const char* name;
  std::string bottom, top;
  ScheduleOptions options;
  // In the output's units.
  double As, d, dt, AsPrime, dPrime;
};

class SchedulePlacementTest : public testing::TestWithParam<PlacementRow> {};

TEST_P(SchedulePlacementTest, WritesWhatTheBarsGive) {
  const PlacementRow& row = GetParam();
  const bool us = row.options.units == UnitSystem::UsCustomary;
  // The US section: 20 in deep, 1.5 in cover to a #3 stirrup (0.375 in).
  const std::string csv =
      us ? "bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc\n40,4,12,20,1.5,0.375," + row.bottom + "," +
               row.top + ",60000,4000\n"
         : "bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc\n1000,120,300,500,40,10," + row.bottom + "," +
               row.top + ",420,28\n";
  const Output out = schedule(csv, row.options);
  ASSERT_EQ(out.at(1, "status"), "solved") << out.at(1, "reason");
  const std::string in = us ? "[in]" : "", in2 = us ? "[in2]" : "";
  EXPECT_NEAR(out.number(1, "As" + in2), row.As, 1e-9 * row.As);
  EXPECT_NEAR(out.number(1, "d" + in), row.d, 1e-12 * row.d);
  EXPECT_NEAR(out.number(1, "dt" + in), row.dt, 1e-12 * row.dt);
  EXPECT_NEAR(out.number(1, "AsPrime" + in2), row.AsPrime, 1e-9 * row.AsPrime);
  EXPECT_NEAR(out.number(1, "dPrime" + in), row.dPrime, 1e-12 * row.dPrime);
}

// Areas are π·d²/4 a bar (4D25: 1963.50 mm²), # bars their table's; centres lie at
// cover + stirrup + db/2 in the first layer (50 + db/2 here), and a later layer rests the
// larger of 25 mm and the largest diameter above the largest bar of the one before.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SchedulePlacementTest,
    testing::Values(
        // 4D25 at 62.5: d = dt = 500 − 62.5.
        PlacementRow{"OneLayer", "4D25", "", {}, 1963.4954084936207, 437.5, 437.5, 0, 0},
        // 4D25 at 62.5 and 2D20 at 60 in the first layer, 2D16 on a 25 mm gap above the D25s:
        // at 50 + 25 + 25 + 8 = 108. d = 500 − (1963.50·62.5 + 628.32·60 + 402.12·108)
        // / 2993.94; dt = 500 − (1963.50·62.5 + 628.32·60) / 2591.81.
        PlacementRow{"TwoLayersOfMixedSizes",
                     "4D25 + 2D20 / 2D16",
                     "",
                     {},
                     2993.937798871073,
                     431.91343126967473,
                     438.1060606060606,
                     0,
                     0},
        // 2D16 at 50 + 8 from the top.
        PlacementRow{"TopAndBottom",
                     "4D25",
                     "2D16",
                     {},
                     1963.4954084936207,
                     437.5,
                     437.5,
                     402.1238596594935,
                     58},
        // A615M: #8 510 mm², 25.4 mm; #5 199 mm², 15.9 mm.
        PlacementRow{"AstmSizesInSi", "3#8", "2 #5", {}, 1530, 437.3, 437.3, 398, 57.95},
        // A615: #8 0.79 in², 1.000 in; #5 0.31 in², 0.625 in. Centres 1.875 + 0.5 and
        // 1.875 + 0.3125.
        PlacementRow{"AstmSizesInUsCustomaryUnits", "3#8", "2#5", kUs, 2.37, 17.625, 17.625, 0.62,
                     2.1875}),
    test::RowName{});

// ---------------------------------------------------------------------------
// A row gives each layer of steel one way: both ways is refused, naming both columns.
// ---------------------------------------------------------------------------

struct RefusedRow {
  const char* name;
  std::string header;
  std::string row;
  std::string reason;
};

class ScheduleRefusedRowTest : public testing::TestWithParam<RefusedRow> {};

TEST_P(ScheduleRefusedRowTest, IsInvalidWithItsReasonAndTheRestGoOn) {
  const RefusedRow& row = GetParam();
  const std::string line = row.row.ends_with('\n') ? row.row : row.row + "\n";
  const Output out = schedule(row.header + "\n" + line);
  ASSERT_EQ(out.rows.size(), 2U) << out.text;
  EXPECT_EQ(out.at(1, "status"), "invalid");
  EXPECT_EQ(out.at(1, "reason"), row.reason);
  EXPECT_EQ(out.at(1, "Mn"), "");
  EXPECT_EQ(out.report.invalid, 1U);
  EXPECT_EQ(out.report.firstFailedReason, row.reason);
}

constexpr const char* kBothHeader =
    "bf,hf,bw,h,cover,stirrup,dPrime,AsPrime,d,As,bottom,top,fy,fc,Mu";

INSTANTIATE_TEST_SUITE_P(
    BothWays, ScheduleRefusedRowTest,
    testing::Values(
        RefusedRow{"AsAndBottomBars", kBothHeader, "1000,120,300,500,40,10,,,,1963,4D25,,420,28,1",
                   "line 2: As (column 10) and bottom (column 11) both give the tension steel; "
                   "leave one of them empty"},
        RefusedRow{"DAndBottomBars", kBothHeader, "1000,120,300,500,40,10,,,437,,4D25,,420,28,1",
                   "line 2: d (column 9) and bottom (column 11) both give the tension steel; "
                   "leave one of them empty"},
        RefusedRow{"AsPrimeAndTopBars", kBothHeader,
                   "1000,120,300,500,40,10,,402,,,4D25,2D16,420,28,1",
                   "line 2: AsPrime (column 8) and top (column 12) both give the compression "
                   "steel; leave one of them empty"},
        RefusedRow{"DPrimeAndTopBars", kBothHeader,
                   "1000,120,300,500,40,10,58,,,,4D25,2D16,420,28,1",
                   "line 2: dPrime (column 7) and top (column 12) both give the compression "
                   "steel; leave one of them empty"},
        RefusedRow{"NoTensionSteelAtAll", kBothHeader, "1000,120,300,500,40,10,,,,,,,420,28,1",
                   "line 2, column 11 (bottom) is empty: give the bottom bars, or d and As"},
        RefusedRow{"DWithoutAs", kBothHeader, "1000,120,300,500,40,10,,,437,,,,420,28,1",
                   "line 2, column 10 (As) is empty"},
        RefusedRow{"AsPrimeWithoutDPrime", kBothHeader,
                   "1000,120,300,500,40,10,,402,,,4D25,,420,28,1",
                   "line 2, column 7 (dPrime) is empty"},
        RefusedRow{"BarsWithoutCover", kBothHeader, "1000,120,300,500,,10,,,,,4D25,,420,28,1",
                   "line 2, column 5 (cover) is empty"},
        RefusedRow{"AFlangeWidthThatIsNotANumber", kBothHeader,
                   "1m,120,300,500,40,10,,,,,4D25,,420,28,1",
                   "line 2, column 1 (bf): \"1m\" is not a number"},
        RefusedRow{"ASpacingThatIsNotANumber", std::string(kBothHeader) + ",spacing",
                   "1000,120,300,500,40,10,,,,,4D25,,420,28,1,wide",
                   "line 2, column 16 (spacing): \"wide\" is not a number"},
        RefusedRow{"ANegativeMoment", kBothHeader, "1000,120,300,500,40,10,,,,,4D25,,420,28,-1",
                   "line 2, column 15 (Mu): Mu must not be negative"},
        RefusedRow{"ANegativeHoggingMoment", "bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,MuNeg",
                   "1000,120,300,500,40,10,4D25,2D16,420,28,-120",
                   "line 2, column 11 (MuNeg): MuNeg must not be negative: give the hogging "
                   "moment as a positive number"},
        RefusedRow{"AHoggingMomentWithoutH", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,MuNeg",
                   "1000,120,300,58,402,437.5,1963,420,28,,120", "line 2, column 10 (h) is empty"},
        RefusedRow{"AnHNotBeyondTheSteel", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,MuNeg",
                   "1000,120,300,58,402,437.5,1963,420,28,400,120",
                   "line 2: h must be greater than the depths of both layers of steel"},
        RefusedRow{"ADeterminateThatIsNeitherYesNorNo",
                   "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,MuNeg,determinate",
                   "1000,120,300,500,40,10,4D25,420,28,120,maybe",
                   "line 2, column 11 (determinate): \"maybe\" is not yes or no"},
        RefusedRow{"BarsThatDoNotFit", "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,Mu",
                   "1000,120,300,100,40,10,4D25/4D25,420,28,1",
                   "line 2, column 7 (bottom): the bars do not fit inside the stirrup within h"},
        RefusedRow{"TopAndBottomBarsThatOverlap", "bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu",
                   "1000,120,300,140,40,10,4D25,2D25,420,28,1",
                   "line 2: the top and bottom bars overlap"},
        RefusedRow{"ANegativeCover", "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,Mu",
                   "1000,120,300,500,-40,10,4D25,420,28,1", "line 2: cover must not be negative"},
        RefusedRow{"AZeroDepthInCentimetres", "bf,hf,bw,h[cm],cover,stirrup,bottom,fy,fc,Mu",
                   "1000,120,300,0,40,10,4D25,420,28,1", "line 2: h must be greater than 0"}),
    test::RowName{});

// Each way readBarDesignation refuses a designation, with the column and the character.
INSTANTIATE_TEST_SUITE_P(
    Designations, ScheduleRefusedRowTest,
    testing::Values(
        RefusedRow{"NoSize", kHeader, beam("B-1", "4D", "", "1", ""),
                   "line 2, column 8 (bottom): no size after 'D' at character 2"},
        RefusedRow{"UnknownMark", kHeader, beam("B-1", "4Q25", "", "1", ""),
                   "line 2, column 8 (bottom): unknown bar mark 'Q' at character 2 (D, T, H, "
                   "\u00D8, \u03C6 or #)"},
        RefusedRow{"NoAstmSize", kHeader, beam("B-1", "4#13", "", "1", ""),
                   "line 2, column 8 (bottom): #13 at character 2 is not an ASTM bar size (#3 to "
                   "#11, #14, #18)"},
        RefusedRow{"EmptyLayer", kHeader, beam("B-1", "4D25//2D20", "", "1", ""),
                   "line 2, column 8 (bottom): empty layer before '/' at character 6"},
        RefusedRow{"ALeadingMinus", kHeader, beam("B-1", "-4D25", "", "1", ""),
                   "line 2, column 8 (bottom): unexpected '-' at character 1"},
        RefusedRow{"TwoGroupsWithoutAPlus", kHeader, beam("B-1", "4D25", "2D16 2D12", "1", ""),
                   "line 2, column 9 (top): unexpected '2' at character 6"}),
    test::RowName{});

// ---------------------------------------------------------------------------
// The moments: φMn, utilisation, the checks and the steel required, against closed forms.
// ---------------------------------------------------------------------------

// 4D25 + 2D20 / 2D16 (As 2993.94 mm², d 431.913, dt 438.106) with its block in the flange:
// T = As·fy = 1 257 454 N, a = T / (0.85·28·1000) = 52.834 mm, c = a / 0.85 = 62.158 mm,
// εt = 0.003·(dt − c)/c = 0.018145, Mn = T·(d − a/2) = 509.893 kN-m, φMn = 458.904 kN-m,
// 400 / 458.904 = 0.871643. The least As for 400 kN-m with φ = 0.9 and the block in the
// flange: As = (d − √(d² − 2·(Mu/φ)/(0.85·f'c·bf)))·0.85·f'c·bf/fy = 2586.7232 mm².
TEST(ScheduleMoments, SaggingGivesTheClosedFormAnswers) {
  const Output out =
      schedule(std::string(kHeader) + "\n" + beam("B-2", "4D25 + 2D20 / 2D16", "", "400", ""));
  ASSERT_EQ(out.at(1, "status"), "solved");
  EXPECT_NEAR(out.number(1, "epsT"), 0.018144836670102745, 1e-9);
  EXPECT_NEAR(out.number(1, "Mn"), 509.8929354981285, 1e-6);
  EXPECT_NEAR(out.number(1, "phiMn"), 458.9036419483157, 1e-6);
  EXPECT_NEAR(out.number(1, "utilisation"), 0.8716426792817875, 1e-9);
  EXPECT_EQ(out.at(1, "check"), "ok");
  EXPECT_EQ(out.at(1, "failedChecks"), "");
  const double required = out.number(1, "AsRequired");
  EXPECT_GE(required, 2586.723222000095 - 1e-6);
  EXPECT_LE(required, 2586.723222000095 + 0.1);
  EXPECT_EQ(out.at(1, "AsRequiredReason"), "");
  EXPECT_EQ(out.at(1, "checkReason"), "");
}

// The hogging section is the web 300 × 500 with the top bars 2D16 (402.12 mm²) in tension at
// d = 442 and the bottom bars 4D25 (1963.50 mm²) at d' = 62.5. By hand: with A's below the
// axis and elastic, 0.85·28·300·0.85·c² = T·c + 600·A's·(d' − c), T = 168 892 N, gives
// c = 54.860 mm, f's = 600·(d' − c)/c = 83.55 MPa of tension, and about the block's line
// Mn = T·(d − a/2) + A's·f's·(d' − a/2) = 77.14086 kN-m; εt = 0.003·(442 − c)/c = 0.021170.
// As,min = (1.4 / 420)·bw·d, since 1.4 > 0.25·√28: with bw = 300, 442 mm²; for a cantilever
// (determinate) the smaller of 2·300 and bf = 1000, so 884 mm².
TEST(ScheduleMoments, HoggingGivesTheHandWorkedAnswers) {
  const std::string header = std::string(kHeader) + ",determinate";
  // The last two fields: MuNeg and determinate.
  const Output out = schedule(header + "\n" + beam("B-1", "4D25", "2D16", "250", "60,no") +
                              beam("B-1c", "4D25", "2D16", "250", "60, YES"));
  ASSERT_EQ(out.at(1, "status"), "solved");
  EXPECT_NEAR(out.number(1, "negMn"), 77.14085878990754, 1e-8);
  EXPECT_NEAR(out.number(1, "negPhiMn"), 0.9 * 77.14085878990754, 1e-8);
  EXPECT_NEAR(out.number(1, "negUtilisation"), 60 / (0.9 * 77.14085878990754), 1e-9);
  EXPECT_NEAR(out.number(1, "negEpsT"), 0.02117043255878263, 1e-10);
  EXPECT_EQ(out.at(1, "negStrainClass"), "tension-controlled");
  EXPECT_DOUBLE_EQ(out.number(1, "negDt"), 442);
  EXPECT_NEAR(out.number(1, "negAsMin"), 442, 1e-9);
  EXPECT_NEAR(out.number(2, "negAsMin"), 884, 1e-9);
  EXPECT_EQ(out.at(1, "determinate"), "false");
  EXPECT_EQ(out.at(2, "determinate"), "true");
  // 402 mm² of top bars meet neither minimum: the check fails for the hogging moment alone.
  EXPECT_EQ(out.at(1, "check"), "not-ok");
  EXPECT_EQ(out.at(1, "failedChecks"), "minimum-steel");
  EXPECT_EQ(out.at(1, "negCheckReason"), "");
}

// Mn of a T in hogging is Mn of the rectangle bw × h with its steels swapped, its depths
// from the bottom: through the schedule's hogging columns and through the nine inputs.
TEST(ScheduleMoments, HoggingIsTheSwappedRectangleThroughBothPaths) {
  const Output hogging = schedule(
      "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,h,MuNeg\n"
      "1200,110,350,62,942,512,2945,460,35,580,100\n");
  // d' = 580 − 512, d = 580 − 62, A's and As swapped, bf = bw, hf = h.
  const Output rectangle =
      schedule("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n350,580,350,68,2945,518,942,460,35\n");
  EXPECT_EQ(hogging.at(1, "negMn"), rectangle.at(1, "Mn"));
  EXPECT_EQ(hogging.at(1, "negPhiMn"), rectangle.at(1, "phiMn"));
  EXPECT_EQ(hogging.at(1, "negEpsT"), rectangle.at(1, "epsT"));
  EXPECT_EQ(hogging.at(1, "negAsMin"), rectangle.at(1, "AsMin"));
}

// Mu one part in 10^12 below φMn passes flexure, as far above fails it.
TEST(ScheduleMoments, TheCheckFlipsExactlyAtPhiMn) {
  const std::string header = "mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu\n";
  const std::string section = ",400,100,200,30,200,450,982,400,25,";
  const double phiMn = schedule(header + "B" + section + "0\n").number(1, "phiMn");
  const Output out =
      schedule(header + "below" + section + numberText(phiMn * (1 - 1e-12)) + "\nat" + section +
               numberText(phiMn) + "\nabove" + section + numberText(phiMn * (1 + 1e-12)) + "\n");
  EXPECT_EQ(out.at(1, "check"), "ok");
  EXPECT_EQ(out.at(2, "check"), "ok");
  EXPECT_EQ(out.at(2, "utilisation"), "1");
  EXPECT_EQ(out.at(3, "check"), "not-ok");
  EXPECT_EQ(out.at(3, "failedChecks"), "flexure");
  EXPECT_GT(out.number(3, "utilisation"), 1);
}

// The steel required, put in place of As, carries Mu; 0.1 mm² less does not. The worked
// sections: the block in the flange, in the web, and A's stretched.
TEST(ScheduleMoments, TheSteelRequiredCarriesTheMomentAndATenthLessDoesNot) {
  struct Section {
    std::string beforeAs, afterAs;
  };
  const std::string header = "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu\n";
  for (const Section& s : {Section{"750,120,300,60,402,540,", ",400,25,420"},
                           Section{"250,60,150,40,157,450,", ",400,20,170"},
                           Section{"600,100,250,60,402,450,", ",400,25,150"}}) {
    SCOPED_TRACE(s.beforeAs + "As" + s.afterAs);
    const Output first = schedule(header + s.beforeAs + "982" + s.afterAs + "\n");
    ASSERT_NE(first.at(1, "AsRequired"), "") << first.at(1, "AsRequiredReason");
    const double required = first.number(1, "AsRequired");
    const Output check = schedule(header + s.beforeAs + numberText(required) + s.afterAs + "\n" +
                                  s.beforeAs + numberText(required - 0.1) + s.afterAs + "\n");
    EXPECT_EQ(check.at(1, "check"), "ok") << check.at(1, "failedChecks");
    EXPECT_EQ(check.at(2, "check"), "not-ok");
  }
}

TEST(ScheduleMoments, NoneCanCarryAMomentBeyondTheStrainLimit) {
  const Output out = schedule(
      "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mu\n"
      "250,60,150,0,0,450,982,400,20,900\n");
  EXPECT_EQ(out.at(1, "check"), "not-ok");
  EXPECT_EQ(out.at(1, "AsRequired"), "");
  EXPECT_EQ(out.at(1, "AsRequiredReason"),
            "no As meets Mu within the strain limit: compression steel or a larger section is "
            "needed");
}

TEST(ScheduleMoments, ARowWithNeitherMomentIsNotOkAndSaysWhy) {
  const Output out = schedule(std::string(kHeader) + "\n" + beam("B-9", "4D25", "2D16", "", ""));
  EXPECT_EQ(out.at(1, "status"), "solved");
  EXPECT_EQ(out.at(1, "check"), "not-ok");
  EXPECT_EQ(out.at(1, "failedChecks"), "");
  EXPECT_EQ(out.at(1, "checkReason"), "no moment given");
  EXPECT_EQ(out.at(1, "negCheckReason"), "no moment given");
  EXPECT_EQ(out.report.notOk, 1U);
}

// The strain check takes εt at the bottom bars' first layer: deeper than their centroid,
// so larger than at d.
TEST(ScheduleMoments, TheStrainIsTakenAtTheFirstLayer) {
  const Output bars = schedule(
      "bf,hf,bw,h,cover,stirrup,bottom,fy,fc\n"
      "1000,120,300,500,40,10,4D25 + 2D20 / 2D16,420,28\n");
  const Output numbers = schedule("bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n1000,120,300,0,0," +
                                  bars.at(1, "d") + "," + bars.at(1, "As") + ",420,28\n");
  EXPECT_EQ(bars.at(1, "Mn"), numbers.at(1, "Mn"));
  const double c = bars.number(1, "c");
  EXPECT_NEAR(bars.number(1, "epsT"), 0.003 * (438.1060606060606 - c) / c, 1e-15);
  EXPECT_NEAR(numbers.number(1, "epsT"), 0.003 * (431.91343126967473 - c) / c, 1e-15);
}

// ---------------------------------------------------------------------------
// Headers of a schedule that cannot be used.
// ---------------------------------------------------------------------------

struct HeaderRow {
  const char* name;
  std::string header;
  std::string message;
};

class ScheduleHeaderTest : public testing::TestWithParam<HeaderRow> {};

TEST_P(ScheduleHeaderTest, IsRefusedBeforeAnyOutput) {
  const Output out = schedule(GetParam().header + "\n1,2,3\n");
  EXPECT_EQ(out.report.end, BatchEnd::BadInput);
  EXPECT_EQ(out.report.message, GetParam().message);
  EXPECT_EQ(out.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ScheduleHeaderTest,
    testing::Values(
        HeaderRow{"NoFlangeWidth", "hf,bw,h,cover,stirrup,bottom,fy,fc,Mu",
                  "the header does not name bf (a schedule with bars or moments must name bf, "
                  "hf, bw, fy, fc)"},
        HeaderRow{"ANameInAnotherCase", "BF,hf,bw,d,As,fy,fc,Mu",
                  "the header does not name bf (a schedule with bars or moments must name bf, "
                  "hf, bw, fy, fc; \"BF\" is not bf: names are case-sensitive)"},
        HeaderRow{"NoTensionSteel", "bf,hf,bw,fy,fc,Mu",
                  "the header names no tension steel: it needs d and As, or bottom"},
        HeaderRow{"DWithoutAs", "bf,hf,bw,d,fy,fc,Mu",
                  "the header names d without As: they give a layer of steel together"},
        HeaderRow{"AsPrimeWithoutDPrime", "bf,hf,bw,d,As,AsPrime,fy,fc,Mu",
                  "the header names AsPrime without dPrime: they give a layer of steel together"},
        HeaderRow{"BarsWithoutTheirPlace", "bf,hf,bw,h,bottom,fy,fc",
                  "the header names bars but not cover, stirrup: bars are placed from h, cover "
                  "and stirrup"},
        HeaderRow{"AHoggingMomentWithoutH", "bf,hf,bw,d,As,dPrime,AsPrime,fy,fc,MuNeg",
                  "the header names MuNeg but not h: a hogging check needs h"},
        HeaderRow{"AnInputTwiceOnceWithItsUnit", "bf,hf,bw,d,As,fy,fc,Mu,bf[in]",
                  "the header names \"bf\" twice (columns 1 and 9)"},
        HeaderRow{"AnUnknownUnit", "bf,hf,bw,d,As,fy[Mpa],fc,Mu",
                  "column 6 of the header, \"fy[Mpa]\": unknown unit \"Mpa\" (fy takes a "
                  "stress: MPa, psi, ksi)"},
        HeaderRow{"AUnitOfAnotherQuantity", "bf[in2],hf,bw,d,As,fy,fc,Mu",
                  "column 1 of the header, \"bf[in2]\": in2 is an area (bf takes a length: mm, "
                  "cm, m, in, ft)"},
        HeaderRow{"AMomentInAForce", "bf,hf,bw,d,As,fy,fc,Mu[kN]",
                  "column 8 of the header, \"Mu[kN]\": kN is a force (Mu takes a moment: kN-m, "
                  "kip-ft, kip-in)"},
        HeaderRow{"AnEmptyUnit", "bf,hf,bw,d,As[],fy,fc,Mu",
                  "column 5 of the header, \"As[]\": unknown unit \"\" (As takes an area: mm2, "
                  "cm2, in2)"},
        HeaderRow{"BarsWithAUnit", "bf,hf,bw,h,cover,stirrup,bottom[mm],fy,fc",
                  "column 7 of the header, \"bottom[mm]\": bottom takes no unit"},
        HeaderRow{"AnOutputColumnOfTheSchedule", "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,dt",
                  "column 10 of the header, \"dt\", is a column tbeam-calc writes itself; rename "
                  "it"},
        HeaderRow{"TheCheckColumn", "check,bf,hf,bw,d,As,fy,fc,Mu",
                  "column 1 of the header, \"check\", is a column tbeam-calc writes itself; "
                  "rename it"}),
    test::RowName{});

// Without bars or moments, the schedule's names are passed through as they always were.
TEST(ScheduleHeader, WithoutBarsOrMomentsPassesTheirNamesThrough) {
  const Output out = schedule(
      "h,cover,check,dt,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n"
      "500,40,x,y,400,100,200,30,200,450,982,400,25\n");
  ASSERT_EQ(out.report.end, BatchEnd::Finished) << out.report.message;
  EXPECT_EQ(std::vector<std::string>(out.rows[1].begin(), out.rows[1].begin() + 4),
            (std::vector<std::string>{"500", "40", "x", "y"}));
}

// A unit in a header's brackets stands for that column alone; the values are converted as
// they are read, and written in the run's units.
TEST(ScheduleHeader, UnitsInBracketsAreReadAndWrittenInTheRunsUnits) {
  const Output metres = schedule(
      "bf[cm],hf[m],bw,h[cm],cover,stirrup,bottom,fy[MPa],fc,Mu[kN-m]\n"
      "100,0.12,300,50,40,10,4D25,420,28,250\n");
  const Output millimetres = schedule(
      "bf,hf,bw,h,cover,stirrup,bottom,fy,fc,Mu\n1000,120,300,500,40,10,4D25,420,28,250\n");
  ASSERT_EQ(metres.rows.size(), 2U);
  EXPECT_EQ(metres.rows[0], millimetres.rows[0]);
  EXPECT_EQ(metres.at(1, "bf"), "1000");
  EXPECT_EQ(metres.at(1, "h"), "500");
  for (const char* column : {"Mn", "phiMn", "c", "utilisation", "AsRequired", "d", "As"}) {
    EXPECT_EQ(metres.at(1, column), millimetres.at(1, column)) << column;
  }
}

// ---------------------------------------------------------------------------
// The counts behind the summary line.
// ---------------------------------------------------------------------------

TEST(ScheduleCounts, GiveTheOkAndNotOkRowsAndTheWorstUtilisationWithItsMark) {
  const std::string in =
      std::string(kHeader) + "\n" + beam("B-1", "4D25", "4D16", "250", "") +
      beam("B-14", "4D25", "4D16", "500", "") + beam("B-3", "4D25", "4D16", "100", "") +
      beam("B-15", "4D25", "4D16", "500", "") + beam("B-4", "4Q25", "", "100", "");
  for (const unsigned workers : {1U, 3U}) {
    StringSource source(in);
    StringSink sink;
    const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    EXPECT_TRUE(report.checked);
    EXPECT_EQ(report.rows, 5U);
    EXPECT_EQ(report.ok, 2U);
    EXPECT_EQ(report.notOk, 2U);
    EXPECT_EQ(report.invalid, 1U);
    ASSERT_TRUE(report.worstUtilisation);
    EXPECT_GT(*report.worstUtilisation, 1);
    EXPECT_EQ(report.worstMark, "B-14");  // the first of the two equal
    EXPECT_EQ(report.worstLine, 3U);
  }
}

TEST(ScheduleCounts, AreNotMadeWithoutMoments) {
  const Output out = schedule(
      "bf,hf,bw,h,cover,stirrup,bottom,fy,fc\n"
      "1000,120,300,500,40,10,4D25,420,28\n");
  EXPECT_FALSE(out.report.checked);
  EXPECT_EQ(out.report.ok + out.report.notOk, 0U);
}

}  // namespace
}  // namespace tbeam
