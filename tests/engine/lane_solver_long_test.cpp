// A million random sections of every regime for each profile, in every path the processor
// has, each ending as solveSection ends it. Label "long"; TBEAM_LANE_SECTIONS sets the
// count (the build's TBEAM_LANE_SECTIONS_DEFAULT otherwise).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/lane_solver.h"
#include "engine/moment_solver.h"
#include "tests/engine/lane_checks.h"
#include "tests/engine/random_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// A value in the environment wins over the build's default. Text that does not begin with a number
// reads as 0, and the loop over the chunks then has nothing to solve.
std::size_t sectionCount() {
  if (const char* count = std::getenv("TBEAM_LANE_SECTIONS")) {
    return std::strtoull(count, nullptr, 10);
  }
  return TBEAM_LANE_SECTIONS_DEFAULT;
}

struct ProfileRow {
  const char* name;
  const CodeProfile* profile;
};

class MillionSectionsTest : public testing::TestWithParam<ProfileRow> {};

// Chunks of sections, each solved one by one and then in the lanes of every path.
TEST_P(MillionSectionsTest, EndAsSolveSectionEndsThemInEveryPath) {
  const CodeProfile& profile = *GetParam().profile;
  std::vector<SolverLanes> paths;
  // Scalar is left out here; LaneSolverTest runs it. A path the processor lacks is printed and
  // passed over rather than skipping the test, so the other can still run.
  for (const SolverLanes lanes : {SolverLanes::Avx2, SolverLanes::Avx512}) {
    if (const std::string missing = test::missingLanes(lanes); missing.empty()) {
      paths.push_back(lanes);
    } else {
      std::printf("skipped: %s\n", missing.c_str());
    }
  }
  constexpr std::size_t kChunk = 8192;
  // Seeded inside the test, so the run for each profile starts the generator from the same state.
  std::mt19937_64 random(20270106);
  const std::size_t count = sectionCount();
  int failures = 0;
  // Only one chunk is held in memory at a time, and the last may be short: a count of 20000 gives
  // chunks of 8192, 8192 and 3616.
  for (std::size_t first = 0; first < count && failures < 10; first += kChunk) {
    std::vector<SectionRecord> inputs;
    for (std::size_t i = first; i < std::min(count, first + kChunk); ++i) {
      inputs.push_back(sectionWith(test::sectionOfAnyRegime(random)));
    }
    // Solving writes into the records, so the inputs stay untouched for each path to copy afresh.
    std::vector<SectionRecord> expected = inputs;
    std::vector<SolveResult> expectedResults(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      expectedResults[i] = solveSection(expected[i], profile);
    }
    for (const SolverLanes lanes : paths) {
      std::vector<SectionRecord> batch = inputs;
      std::vector<SolveResult> results(inputs.size());
      // solveSections falls back to narrower lanes where it must; stopping here keeps a comparison
      // from being credited to the wrong path.
      ASSERT_EQ(solveSections(batch, results, profile, lanes).lanes, lanes);
      // The failures add up over paths and chunks, so ten in all end the comparing.
      for (std::size_t i = 0; i < inputs.size() && failures < 10; ++i) {
        const testing::AssertionResult same =
            test::sameSolve(expected[i], expectedResults[i], batch[i], results[i]);
        if (!same) {
          // The index counts from the first section drawn: the sixth of the second chunk is 8192 +
          // 5 = 8197.
          ADD_FAILURE() << test::lanesName(lanes) << ", section " << first + i << ": "
                        << same.message();
          ++failures;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, MillionSectionsTest,
                         testing::Values(ProfileRow{"Program", &kProgramProfile},
                                         ProfileRow{"Aci318_19", &kAci318_19Profile},
                                         ProfileRow{"Aci318_19Us", &kAci318_19UsProfile}),
                         test::RowName{});

}  // namespace
}  // namespace tbeam
