#include "engine/lane_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "engine/unit_factors.h"
#include "tests/engine/lane_checks.h"
#include "tests/engine/random_sections.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

using test::expectSolvedAsOneByOne;
using test::LanePath;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

struct RegimeSection {
  const char* name;
  SectionInputs inputs;
};

// Sections of every way a solve can end, the pathological ones included; the pinned
// tests of the solver give the passes and results of most of them.
constexpr RegimeSection kRegimeSections[] = {
    {"BlockWithinTheFlange", test::kWorkedBlockWithinTheFlange},
    {"BlockReachesIntoTheWeb", test::kWorkedBlockReachesIntoTheWeb},
    {"CompressionSteelBelowTheAxis", test::kWorkedCompressionSteelBelowTheAxis},
    {"OverReinforced", test::kWorkedOverReinforced},
    {"SecondTensionLayerInTheWeb", {400, 100, 200, 300, 402, 450, 3927, 400, 25}},
    {"CompressionSteelBelowTheTensionSteel", {400, 100, 200, 500, 200, 450, 982, 400, 25}},
    {"FlangeNarrowerThanTheWeb", {100, 100, 400, 30, 200, 450, 982, 400, 25}},
    {"NoFlange", {300, 0, 300, 50, 400, 500, 2000, 420, 28}},
    // f'c on each profile's slope, at its limits and on its floor
    {"ConcreteAt28MPa", {400, 100, 200, 30, 200, 450, 982, 400, 28}},
    {"ConcreteAt4000psi", {400, 100, 200, 30, 200, 450, 982, 400, 4000 * kMPaPerPsi}},
    {"ConcreteOnTheSlope", {400, 100, 200, 30, 200, 450, 982, 400, 45}},
    {"ConcreteAt55MPa", {400, 100, 200, 30, 200, 450, 982, 400, 55}},
    {"ConcreteAt58MPa", {400, 100, 200, 30, 200, 450, 982, 400, 58}},
    {"ConcreteOnTheFloor", {400, 100, 200, 30, 200, 450, 982, 400, 70}},
    // trials that land on d' and on the balanced block depth
    {"BalanceAtTheCompressionSteel", {0x1.829bb4cde7003p+6, 200, 50, 225, 200, 450, 982, 400, 25}},
    {"BlockAtTheBalancedDepth", {400, 100, 200, 30, 0, 450, 0, 600, 0}},
    // without steel, without any force, without concrete
    {"NoSteel", {400, 100, 200, 30, 0, 450, 0, 400, 25}},
    {"NoForceAtAll", {400, 100, 200, 30, 0, 450, 0, 400, 0}},
    {"OnlyTensionSteel", {0, 0, 0, 0, 0, 450, 982, 400, 0}},
    {"ZeroYieldStrength", {400, 100, 200, 30, 200, 450, 982, 0, 25}},
    {"PullOfTheTolerance", {400, 100, 200, 30, 0, 450, 0.0001, 1, 0}},
    // d itself tried, with and without a balance there
    {"BalanceAtTheDepthDItself", {400, 100, -250, 450, 0, 450, 1e15, 400, 0}},
    {"NothingPushesAtAnyDepth", {400, 100, 200, 500, 200, 450, 982, 400, 0}},
    // the balance relative to the forces: 1.85e-9, 0.46e-9 and exactly 1e-9 of them
    {"JumpOfTwiceTheRelativeLimit", {400, 100, 200, 30, -2e-6, 450, -541.875, -400, 25}},
    {"JumpOfHalfTheRelativeLimit", {400, 100, 200, 30, -0.5e-6, 450, -541.875, -400, 25}},
    {"ImbalanceOfTheRelativeLimit", {400, 100, 200, 0, -4999999995000, 450, -5000000005000, -1, 0}},
    {"ForcesTooLargeForTheTolerance", {4e6, 1e6, 2e6, 3e5, 2e8, 4.5e6, 9.8e8, 400, 25}},
    {"WebSectionTimes1e10", {2.5e12, 6e11, 1.5e12, 4e11, 1.57e22, 4.5e12, 9.82e22, 400, 20}},
    // no balance: 1,083 passes down to the smallest depths
    {"StrongerSteelAtTheTopFibre", {400, 100, 200, 0, 3000, 450, 982, 400, 25}},
    // d too small to halve, and two units of the smallest double
    {"DepthTooSmallToHalve", {400, 100, 200, 30, 200, kTiny, 982, 400, 25}},
    {"DepthOfTwoSmallestDoubles", {400, 100, 200, 30, 200, 2 * kTiny, 982, 400, 25}},
    {"TinyEverything", {kTiny, kTiny, kTiny, kTiny, kTiny, kTiny, kTiny, kTiny, kTiny}},
    // results out of range, after 34 to 1,319 passes
    {"HugeNegativeFlange", {-1e305, 120, 300, 60, 402, 540, 982, 400, 25}},
    {"HugeDepth", {750, 120, 300, 60, 402, 1e303, 982, 400, 25}},
    {"WorkedSectionTimes1e140", {4e142, 1e142, 2e142, 3e141, 2e282, 4.5e142, 9.82e282, 400, 25}},
    {"TensionBeyondTheLargestDouble", {400, 100, 200, 0, 200, 450, 1e306, -400, 25}},
    {"NoBalancedBlockDepth", {400, 100, 200, 30, 200, 450, -982, -600, 25}},
    {"StrainOfCompressionSteelOverflows", {1e177, 120, 300, 1e262, 402, 540, 982, 400, 25}},
    {"StrainOfTensionSteelOverflows", {1e174, 120, 300, 60, 402, 1e218, 982, 400, 25}},
    {"StrainOfCompressedLayerOverflows", {1e12, 100, 200, -1e308, 0, 450, 4.5, 400, 25}},
    {"LargestDoubles", {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax}},
    // negative values and zero widths
    {"NegativeAreas", {400, 100, 200, 30, -200, 450, -982, 400, 25}},
    {"NegativeStrengths", {400, 100, 200, 30, 200, 450, 982, -400, -25}},
    {"NegativeFlange", {400, -100, 200, 30, 200, 450, 982, 400, 25}},
    {"NegativeSteelDepth", {400, 100, 200, -30, 200, 450, 982, 400, 25}},
    {"ZeroWidths", {0, 100, 0, 30, 200, 450, 982, 400, 25}},
    {"ZeroWidthsNoFlange", {0, 0, 0, 30, 200, 450, 982, 400, 25}},
    // hostile draws of hundreds of passes
    {"Hostile332Passes",
     {272192.2041054432, -3.5974900409148029e+105, 4.9118895310139148e-71, 0, 0.0038911951899605096,
      5.7436069282414325e-222, 4.2488311338543815e-217, 2.1872760523337052e+146,
      1.1637429074115245e-280}},
    {"Hostile506Passes",
     {1.0927748266989339e-77, 7.0400640195202158e-207, 1.0003305780074161e+21,
      -1.7772296839848565e+55, 8.5925659997214819e-17, 918.24115871100116, 3.7483008909468077e-246,
      2.1975089069871382e-142, 2.2850155591400217e+124}},
    {"Hostile940Passes",
     {4.9384342645520373e-307, 1.7976931348623157e+308, 1.0362336207215993e+172,
      1.2177395750583541e+205, 1.2981050838222255e-244, 7.9420072591897582e+286, 0,
      3.2149350319376913e-125, 3.5829628019108506e+298}},
    // refused before any pass
    {"ZeroDepth", {400, 100, 200, 30, 200, 0, 982, 400, 25}},
    {"NegativeZeroDepth", {400, 100, 200, 30, 200, -0.0, 982, 400, 25}},
    {"NegativeDepth", {400, 100, 200, 30, 200, -450, 982, 400, 25}},
    {"NaNDepth", {400, 100, 200, 30, 200, kNaN, 982, 400, 25}},
    {"InfiniteFlangeWidth", {kInf, 100, 200, 30, 200, 450, 982, 400, 25}},
    {"NegativeInfiniteConcrete", {400, 100, 200, 30, 200, 450, 982, 400, -kInf}},
    {"NaNSteelArea", {400, 100, 200, 30, 200, 450, kNaN, 400, 25}},
};

std::vector<SectionRecord> recordsOf(std::span<const RegimeSection> rows) {
  std::vector<SectionRecord> records;
  for (const RegimeSection& row : rows) {
    records.push_back(sectionWith(row.inputs));
  }
  return records;
}

// The results of an earlier solve, which every ending overwrites or clears.
void fillWithOldResults(std::vector<SectionRecord>& records) {
  for (SectionRecord& s : records) {
    s.Mn = 12;
    s.Cc = 34;
    s.yc = 56;
    s.failureCondition = kUnderReinforced;
  }
}

TEST(RegimeSections, ReachEveryEndingOfASolve) {
  std::set<std::string> endings;
  int mostPasses = 0;
  for (const RegimeSection& row : kRegimeSections) {
    SectionRecord s = sectionWith(row.inputs);
    const SolveResult result = solveSection(s);
    endings.insert(std::to_string(static_cast<int>(result.status)) + result.reason);
    mostPasses = std::max(mostPasses, result.passes);
  }
  const std::set<std::string> every = {
      "0",  // Solved
      std::string("1") + kReasonNotFinite, std::string("1") + kReasonDNotPositive,
      std::string("1") + kReasonOutOfRange, std::string("2") + kReasonNoBalance};
  EXPECT_EQ(endings, every);
  EXPECT_EQ(mostPasses, 1319);
}

class LaneSolverTest : public testing::TestWithParam<LanePath> {
 protected:
  void SetUp() override {
    const std::string missing = test::missingLanes(GetParam().lanes);
    if (!missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  const CodeProfile& profile() const { return *GetParam().profile; }
  SolverLanes lanes() const { return GetParam().lanes; }
};

TEST_P(LaneSolverTest, EndsEverySectionOfEveryRegimeAsSolveSectionDoes) {
  std::vector<SectionRecord> records = recordsOf(kRegimeSections);
  fillWithOldResults(records);
  expectSolvedAsOneByOne(records, profile(), lanes());
}

// Batches of every size up to three times the widest lanes, each a stretch of the table
// (run in both directions) from its own start, so that each section meets other
// neighbours in the lanes and batches end part way through the lanes.
TEST_P(LaneSolverTest, GivesTheSameResultsInBatchesOfAnySize) {
  std::vector<SectionRecord> table = recordsOf(kRegimeSections);
  const std::vector<SectionRecord> reversed(table.rbegin(), table.rend());
  table.insert(table.end(), reversed.begin(), reversed.end());
  const int most = 3 * sectionsAtOnce(SolverLanes::Avx512) + 1;
  for (int count = 0; count <= most; ++count) {
    SCOPED_TRACE(testing::Message() << count << " sections");
    std::vector<SectionRecord> batch;
    for (int i = 0; i < count; ++i) {
      batch.push_back(table[static_cast<std::size_t>(count + i) % table.size()]);
    }
    expectSolvedAsOneByOne(batch, profile(), lanes());
  }
}

// Sections of the same passes all start together and end together, a lane's worth at a
// time.
TEST_P(LaneSolverTest, SolvesAsManySectionsAtOnceAsItHasLanes) {
  const SectionRecord section = sectionWith(test::kWorkedBlockWithinTheFlange);
  SectionRecord alone = section;
  const auto passes = static_cast<std::uint64_t>(solveSection(alone, profile()).passes);
  const std::vector<SectionRecord> batch(64, section);
  const LaneRun run = expectSolvedAsOneByOne(batch, profile(), lanes());
  const std::uint64_t atOnce = static_cast<std::uint64_t>(sectionsAtOnce(lanes()));
  EXPECT_EQ(run.rounds, passes * ((64 + atOnce - 1) / atOnce));
}

// The slowest sections first and fast ones behind them: the other lanes get through all
// the fast ones while the slowest runs, so the batch takes no more rounds than it does.
TEST_P(LaneSolverTest, SlowSectionsHoldBackNoOther) {
  std::vector<SectionRecord> batch = {
      sectionWith({1e174, 120, 300, 60, 402, 1e218, 982, 400, 25}),  // 1,319 passes
      sectionWith({400, 100, 200, 0, 3000, 450, 982, 400, 25}),      // 1,083
      sectionWith({750, 120, 300, 60, 402, 1e303, 982, 400, 25})};   // 1,033
  std::mt19937_64 random(23);
  std::vector<SectionRecord> fast;
  int fastPasses = 0;
  for (int i = 0; i < 300; ++i) {
    SectionRecord s = sectionWith(test::ordinarySection(random));
    batch.push_back(s);
    fastPasses += solveSection(s, profile()).passes;
  }
  const LaneRun run = expectSolvedAsOneByOne(batch, profile(), lanes());
  if (lanes() == SolverLanes::Scalar) {
    EXPECT_EQ(run.rounds, 1319u + 1083 + 1033 + static_cast<std::uint64_t>(fastPasses));
  } else {
    EXPECT_EQ(run.rounds, 1319u);
  }
}

TEST_P(LaneSolverTest, TwentyThousandRandomSectionsOfEveryRegimeEndAsSolveSectionEndsThem) {
  std::mt19937_64 random(20270105);
  std::vector<SectionRecord> records;
  for (int i = 0; i < 20000; ++i) {
    records.push_back(sectionWith(test::sectionOfAnyRegime(random)));
  }
  expectSolvedAsOneByOne(records, profile(), lanes());
}

// A schedule's chunk is solved into the results that the caller holds for it.
TEST_P(LaneSolverTest, SolvesOnlyAsManySectionsAsThereAreResults) {
  std::vector<SectionRecord> records = recordsOf(kRegimeSections);
  fillWithOldResults(records);
  const std::vector<SectionRecord> before = records;
  std::vector<SolveResult> results(10);
  solveSections(records, results, profile(), lanes());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SectionRecord expected = before[i];
    if (i < results.size()) {
      const SolveResult expectedResult = solveSection(expected, profile());
      EXPECT_TRUE(test::sameSolve(expected, expectedResult, records[i], results[i])) << i;
    } else {
      EXPECT_EQ(records[i].Mn, 12) << i;
      EXPECT_EQ(records[i].failureCondition, kUnderReinforced) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LaneSolverTest, testing::ValuesIn(test::kLanePaths),
                         test::RowName{});

// The processor's own list of what it has, as the system shows it: a flag stands only
// where the system also saves the registers.
std::set<std::string> processorFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      std::set<std::string> flags;
      for (std::string flag; words >> flag;) {
        flags.insert(flag);
      }
      return flags;
    }
  }
  return {};
}

TEST(LaneSolver, RunsTheWidestLanesTheProcessorHas) {
  const std::set<std::string> flags = processorFlags();
  if (flags.empty()) {
    GTEST_SKIP() << "no /proc/cpuinfo to read the processor's flags from";
  }
#if defined(__x86_64__)
  const SolverLanes expected = flags.contains("avx512f") ? SolverLanes::Avx512
                               : flags.contains("avx2")  ? SolverLanes::Avx2
                                                         : SolverLanes::Scalar;
#else
  const SolverLanes expected = SolverLanes::Scalar;
#endif
  EXPECT_EQ(widestLanes(), expected) << test::lanesName(widestLanes());
  std::vector<SectionRecord> records = {sectionWith(test::kWorkedBlockWithinTheFlange)};
  std::vector<SolveResult> results(1);
  EXPECT_EQ(solveSections(records, results).lanes, expected);
}

TEST(LaneSolver, RunsNarrowerLanesWhereTheProcessorLacksTheOnesAskedFor) {
  std::vector<SectionRecord> records = {sectionWith(test::kWorkedBlockWithinTheFlange)};
  std::vector<SolveResult> results(1);
  for (const SolverLanes asked : {SolverLanes::Scalar, SolverLanes::Avx2, SolverLanes::Avx512}) {
    EXPECT_EQ(solveSections(records, results, kProgramProfile, asked).lanes,
              std::min(asked, widestLanes()));
  }
}

TEST(LaneSolver, SolvesAnEmptyBatchInNoRounds) {
  const LaneRun run = solveSections({}, {}, kProgramProfile, widestLanes());
  EXPECT_EQ(run.rounds, 0u);
}

}  // namespace
}  // namespace tbeam
