#include "engine/lane_solver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/bisection.h"
#include "engine/section_pass.h"

// The lanes are GCC's vector types (clang has them too), made into AVX2 or AVX-512 code
// inside functions compiled for that instruction set alone; the processor is asked at
// run time which it has. Neither set enables fused multiply-add, so nothing contracts.
#if defined(__x86_64__) && defined(__GNUC__)
#define TBEAM_VECTOR_LANES 1
#include <immintrin.h>
#else
#define TBEAM_VECTOR_LANES 0
#endif

namespace tbeam {

namespace {

// Lanes to a register, and registers whose passes overlap: four keep the dividers busier
// than one does, and more than four gain little.
constexpr int kAvx2Width = 4;
constexpr int kAvx512Width = 8;
constexpr int kGroups = 4;

LaneRun solveOneByOne(std::span<SectionRecord> sections, std::span<SolveResult> results,
                      const CodeProfile& profile) {
  LaneRun run{SolverLanes::Scalar, 0};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    results[i] = solveSection(sections[i], profile);
    run.rounds += static_cast<std::uint64_t>(results[i].passes);
  }
  return run;
}

#if TBEAM_VECTOR_LANES

// A register's lanes: a double each.
template <int Width>
struct VectorOf;
template <>
struct VectorOf<kAvx2Width> {
  typedef double Num __attribute__((vector_size(kAvx2Width * sizeof(double))));
};
template <>
struct VectorOf<kAvx512Width> {
  typedef double Num __attribute__((vector_size(kAvx512Width * sizeof(double))));
};

// Bit i set where lane i of m is. Each is compiled for its instruction set alone and
// inlined into the lanes' loop once that is made for the same set.
__attribute__((target("avx2"))) inline unsigned laneBits(
    const MaskOf<VectorOf<kAvx2Width>::Num>& m) {
  return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(__m256i(m))));
}
__attribute__((target("avx512f"))) inline unsigned laneBits(
    const MaskOf<VectorOf<kAvx512Width>::Num>& m) {
  return _mm512_test_epi64_mask(__m512i(m), __m512i(m));
}

// Writes one section's constants into lane i of every field. The two structures hold the
// same fields in the same order, one a double and the other a register of lanes.
template <class Num>
[[gnu::always_inline]] inline void setLane(PassConstantsOf<Num>& lanes, int i,
                                           const PassConstants& one) {
  constexpr std::size_t kFields = sizeof one / sizeof(double);
  constexpr std::size_t kWidth = sizeof(Num) / sizeof(double);
  static_assert(std::is_standard_layout_v<PassConstants> && sizeof lanes == kFields * sizeof(Num));
  auto* to = reinterpret_cast<unsigned char*>(&lanes);
  const auto* from = reinterpret_cast<const unsigned char*>(&one);
  for (std::size_t field = 0; field < kFields; ++field) {
    std::memcpy(to + (field * kWidth + static_cast<std::size_t>(i)) * sizeof(double),
                from + field * sizeof(double), sizeof(double));
  }
}

// A lane with no section left: every constant 1 and both bounds 1, so that its trial
// depth stays 1 and its passes, which nothing reads, keep to ordinary numbers.
constexpr PassConstants kIdleLane{1, 1, 1, 1, 1, {1, 1, 1, 1, 1}, 1, 1, 1};

// The passes of many sections at once: Groups registers of Width lanes, a section a lane.
// A pass is latency-bound (two divisions and the steel law on the way from the bounds to
// the imbalance), so the passes of several registers overlap in the processor.
template <int Width, int Groups>
class Lanes {
 public:
  using Num = typename VectorOf<Width>::Num;
  using Mask = MaskOf<Num>;
  static constexpr int kLanes = Width * Groups;
  static_assert(kLanes <= 32, "a lane is a bit of an unsigned");

  [[gnu::always_inline]] Lanes(std::span<SectionRecord> sections, std::span<SolveResult> results,
                               const CodeProfile& profile)
      : sections_(sections), results_(results), profile_(profile) {}

  // Each round, a pass in every lane: the bisection step of solveSection, lane by lane.
  [[gnu::always_inline]] LaneRun solve() {
    for (int i = 0; i < kLanes; ++i) {
      take(i, 0);
    }
    std::uint64_t round = 0;
    Num cBefore[Groups]{};  // each lane's depth of the round before
    while (busyLanes_ > 0) {
      Num c[Groups];
      Mask untried[Groups];
      unsigned done = 0;
      ++round;
#pragma GCC unroll 4
      for (int g = 0; g < Groups; ++g) {
        c[g] = trialDepth(bounds_[g]);
        untried[g] = isUntried(bounds_[g], c[g]);
        const Num imbalance = passForces(k_[g], c[g]).imbalance;
        narrow(bounds_[g], c[g], imbalance);
        done |= laneBits((~untried[g] | withinTolerance(imbalance)) & busy_[g]) << (g * Width);
      }
      if (done != 0) {
        finish(done, untried, c, cBefore, round);
      }
#pragma GCC unroll 4
      for (int g = 0; g < Groups; ++g) {
        cBefore[g] = c[g];
      }
    }
    return {Width == kAvx512Width ? SolverLanes::Avx512 : SolverLanes::Avx2, round};
  }

 private:
  // Ends the solves of the lanes in done as solveSection ends them, its last pass formed
  // again on its own, and gives each lane the next section. A lane whose depth this round
  // was untried ran its pass and met the tolerance; any other could go no further, and
  // its last pass was the round before.
  [[gnu::always_inline]] void finish(unsigned done, const Mask* untried, const Num* c,
                                     const Num* cBefore, std::uint64_t round) {
    for (; done != 0; done &= done - 1) {
      const int i = __builtin_ctz(done);
      const int g = i / Width;
      const int j = i % Width;
      BisectionEnd end;
      end.withinTolerance = untried[g][j] != 0;
      end.passes = static_cast<int>(round - start_[i] - (end.withinTolerance ? 0 : 1));
      end.lastC = end.withinTolerance ? c[g][j] : cBefore[g][j];
      const std::size_t s = section_[i];
      results_[s] = endOfSolve(sections_[s], profile_, constants_[i], end);
      --busyLanes_;
      take(i, round);
    }
  }

  // Puts the next section that needs passes into lane i, its first pass in the round
  // after `round`; sections refused on their inputs are done on the way.
  [[gnu::always_inline]] void take(int i, std::uint64_t round) {
    const int g = i / Width;
    const int j = i % Width;
    while (next_ < sections_.size()) {
      const std::size_t s = next_++;
      if (const char* reason = refusalReason(sections_[s])) {
        results_[s] = refusedSolve(sections_[s], profile_, reason);
        continue;
      }
      constants_[i] = passConstants(sections_[s], profile_);
      setLane(k_[g], j, constants_[i]);
      bounds_[g].cLow[j] = 0;
      bounds_[g].cHigh[j] = constants_[i].d;
      bounds_[g].cHighUntried[j] = -1;
      busy_[g][j] = -1;
      ++busyLanes_;
      section_[i] = s;
      start_[i] = round;
      return;
    }
    setLane(k_[g], j, kIdleLane);
    bounds_[g].cLow[j] = 1;
    bounds_[g].cHigh[j] = 1;
    busy_[g][j] = 0;
  }

  std::span<SectionRecord> sections_;
  std::span<SolveResult> results_;
  const CodeProfile& profile_;
  std::size_t next_ = 0;  // the first section no lane has taken
  int busyLanes_ = 0;

  PassConstantsOf<Num> k_[Groups]{};
  BoundsOf<Num> bounds_[Groups]{};
  Mask busy_[Groups]{};  // all ones in a lane that holds a section
  PassConstants constants_[kLanes]{};
  std::size_t section_[kLanes]{};
  std::uint64_t start_[kLanes]{};  // the round before the lane's section's first pass
};

__attribute__((target("avx2"))) LaneRun solveInAvx2Lanes(std::span<SectionRecord> sections,
                                                         std::span<SolveResult> results,
                                                         const CodeProfile& profile) {
  return Lanes<kAvx2Width, kGroups>(sections, results, profile).solve();
}

__attribute__((target("avx512f"))) LaneRun solveInAvx512Lanes(std::span<SectionRecord> sections,
                                                              std::span<SolveResult> results,
                                                              const CodeProfile& profile) {
  return Lanes<kAvx512Width, kGroups>(sections, results, profile).solve();
}

SolverLanes detectLanes() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) {
    return SolverLanes::Avx512;
  }
  if (__builtin_cpu_supports("avx2")) {
    return SolverLanes::Avx2;
  }
  return SolverLanes::Scalar;
}

#else

SolverLanes detectLanes() {
  return SolverLanes::Scalar;
}

#endif

}  // namespace

int sectionsAtOnce(SolverLanes lanes) {
  switch (lanes) {
    case SolverLanes::Scalar:
      return 1;
    case SolverLanes::Avx2:
      return kAvx2Width * kGroups;
    case SolverLanes::Avx512:
      return kAvx512Width * kGroups;
  }
  return 1;
}

SolverLanes widestLanes() {
  static const SolverLanes widest = detectLanes();
  return widest;
}

LaneRun solveSections(std::span<SectionRecord> sections, std::span<SolveResult> results,
                      const CodeProfile& profile) {
  return solveSections(sections, results, profile, widestLanes());
}

LaneRun solveSections(std::span<SectionRecord> sections, std::span<SolveResult> results,
                      const CodeProfile& profile, SolverLanes lanes) {
  const std::size_t count = std::min(sections.size(), results.size());
  sections = sections.first(count);
  results = results.first(count);
  switch (std::min(lanes, widestLanes())) {
#if TBEAM_VECTOR_LANES
    case SolverLanes::Avx512:
      return solveInAvx512Lanes(sections, results, profile);
    case SolverLanes::Avx2:
      return solveInAvx2Lanes(sections, results, profile);
#endif
    default:
      return solveOneByOne(sections, results, profile);
  }
}

}  // namespace tbeam
