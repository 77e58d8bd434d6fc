#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/code_profile.h"
#include "engine/lane_solver.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"

// What the tests of the lane solver share: the paths, by name, and the check that a batch
// of sections ended exactly as solveSection ends each of them.
namespace tbeam::test {

inline const char* lanesName(SolverLanes lanes) {
  switch (lanes) {
    case SolverLanes::Scalar:
      return "Scalar";
    case SolverLanes::Avx2:
      return "Avx2";
    case SolverLanes::Avx512:
      return "Avx512";
  }
  return "?";
}

// A path and a profile, for the rows of the tests that run in each.
struct LanePath {
  const char* name;
  SolverLanes lanes;
  const CodeProfile* profile;
};

inline constexpr LanePath kLanePaths[] = {
    {"ScalarProgram", SolverLanes::Scalar, &kProgramProfile},
    {"ScalarAci318_19", SolverLanes::Scalar, &kAci318_19Profile},
    {"ScalarAci318_19Us", SolverLanes::Scalar, &kAci318_19UsProfile},
    {"Avx2Program", SolverLanes::Avx2, &kProgramProfile},
    {"Avx2Aci318_19", SolverLanes::Avx2, &kAci318_19Profile},
    {"Avx2Aci318_19Us", SolverLanes::Avx2, &kAci318_19UsProfile},
    {"Avx512Program", SolverLanes::Avx512, &kProgramProfile},
    {"Avx512Aci318_19", SolverLanes::Avx512, &kAci318_19Profile},
    {"Avx512Aci318_19Us", SolverLanes::Avx512, &kAci318_19UsProfile},
};

// Why this processor cannot run the path's lanes, or empty when it can.
inline std::string missingLanes(SolverLanes lanes) {
  if (lanes <= widestLanes()) {
    return {};
  }
  return std::string("this processor (or this build's machine) has no ") + lanesName(lanes) +
         "; its widest lanes are " + lanesName(widestLanes());
}

inline std::uint64_t bitsOf(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// Every field of the two records and of the two results, the doubles bit for bit.
inline testing::AssertionResult sameSolve(const SectionRecord& expected,
                                          const SolveResult& expectedResult,
                                          const SectionRecord& actual,
                                          const SolveResult& actualResult) {
  const auto differ = [](const char* what, const auto& want, const auto& got) {
    return testing::AssertionFailure()
           << what << ": solveSection gives " << testing::PrintToString(want) << ", the lanes "
           << testing::PrintToString(got);
  };
  for (int i = 0; i < kInputCount; ++i) {
    if (bitsOf(expected.*kInputFields[i]) != bitsOf(actual.*kInputFields[i])) {
      return differ("input", expected.*kInputFields[i], actual.*kInputFields[i]);
    }
  }
  const struct {
    const char* name;
    double want, got;
  } doubles[] = {
      {"Mn", expected.Mn, actual.Mn},          {"Cc", expected.Cc, actual.Cc},
      {"yc", expected.yc, actual.yc},          {"c", expectedResult.c, actualResult.c},
      {"a", expectedResult.a, actualResult.a}, {"ab", expectedResult.ab, actualResult.ab}};
  for (const auto& x : doubles) {
    if (bitsOf(x.want) != bitsOf(x.got)) {
      return differ(x.name, x.want, x.got);
    }
  }
  if (expected.failureCondition != actual.failureCondition) {
    return differ("failureCondition", expected.failureCondition, actual.failureCondition);
  }
  if (expectedResult.status != actualResult.status) {
    return differ("status", static_cast<int>(expectedResult.status),
                  static_cast<int>(actualResult.status));
  }
  if (expectedResult.passes != actualResult.passes) {
    return differ("passes", expectedResult.passes, actualResult.passes);
  }
  if (expectedResult.reason != actualResult.reason) {
    return differ("reason", expectedResult.reason, actualResult.reason);
  }
  if (expectedResult.profile != actualResult.profile) {
    return differ("profile", expectedResult.profile->name, actualResult.profile->name);
  }
  return testing::AssertionSuccess();
}

// Solves the records with the lanes, and each copy of them with solveSection, and
// compares them section by section; the records may carry results of an earlier solve.
// Returns the run, whose lanes must be the ones asked for.
inline LaneRun expectSolvedAsOneByOne(const std::vector<SectionRecord>& records,
                                      const CodeProfile& profile, SolverLanes lanes) {
  std::vector<SectionRecord> batch = records;
  std::vector<SolveResult> results(batch.size());
  const LaneRun run = solveSections(batch, results, profile, lanes);
  EXPECT_EQ(run.lanes, lanes) << lanesName(run.lanes) << " ran instead";
  int failures = 0;
  for (std::size_t i = 0; i < records.size() && failures < 10; ++i) {
    SectionRecord expected = records[i];
    const SolveResult expectedResult = solveSection(expected, profile);
    const testing::AssertionResult same = sameSolve(expected, expectedResult, batch[i], results[i]);
    if (!same) {
      ADD_FAILURE() << "section " << i << " of " << records.size() << ": " << same.message();
      ++failures;
    }
  }
  return run;
}

}  // namespace tbeam::test
