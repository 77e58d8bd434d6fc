#pragma once

// The bisection's rules and the two ends of a solve, which solveSection and the lane
// solver (engine/lane_solver.h) share: what they do between is the passes, one section
// at a time or one section a lane. Templates on the number type as the pass is
// (engine/section_pass.h).

#include <cmath>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "engine/section_pass.h"
#include "engine/section_record.h"

namespace tbeam {

inline constexpr double kTolerance = 0.0001;  // N, on the force balance

// The bounds of the neutral-axis depth. The upper bound is d, which no pass has tried,
// until a pass moves it.
template <class Num>
struct BoundsOf {
  Num cLow{}, cHigh{};
  MaskOf<Num> cHighUntried{};
};

inline double magnitude(double x) {
  return std::fabs(x);
}

// |x| of each lane of a vector: its sign bit cleared, as fabs does. A builtin rather than
// std::bit_cast, which an unoptimised build would call across the lanes' instruction sets.
template <class Num>
[[gnu::always_inline]] inline Num magnitude(const Num& x) {
  using Bits = MaskOf<Num>;
  return __builtin_bit_cast(Num, __builtin_bit_cast(Bits, x) & 0x7fffffffffffffffLL);
}

template <class Num>
[[gnu::always_inline]] inline Num trialDepth(const BoundsOf<Num>& b) {
  return (b.cLow + b.cHigh) / 2;
}

// A trial depth is worth a pass only if no pass has tried it: strictly between the
// bounds, or the upper bound while that is still d. The lower bound is 0 (where the
// strains divide by zero) or a depth already tried, and a midpoint that overflows lies
// beyond the upper bound.
template <class Num>
[[gnu::always_inline]] inline MaskOf<Num> isUntried(const BoundsOf<Num>& b, const Num& c) {
  return (b.cLow < c) & ((c < b.cHigh) | ((c == b.cHigh) & b.cHighUntried));
}

// More compression than tension moves the upper bound, anything else (0 included) the
// lower one.
template <class Num>
[[gnu::always_inline]] inline void narrow(BoundsOf<Num>& b, const Num& c, const Num& imbalance) {
  const MaskOf<Num> compressionWins = imbalance < 0;
  b.cHigh = compressionWins ? c : b.cHigh;
  b.cLow = compressionWins ? b.cLow : c;
  b.cHighUntried = compressionWins ? MaskOf<Num>{} : b.cHighUntried;
}

template <class Num>
[[gnu::always_inline]] inline MaskOf<Num> withinTolerance(const Num& imbalance) {
  return magnitude(imbalance) < kTolerance;
}

// How the passes of a solve ended.
struct BisectionEnd {
  int passes = 0;
  bool withinTolerance = false;
  double lastC = 0;  // the depth of the last pass
};

// Why the inputs of s are refused before any pass ("inputs must be finite", "d must be
// greater than 0"), or nullptr.
const char* refusalReason(const SectionRecord& s);

// The solve of s refused for that reason: no pass run, and no result left in the record.
SolveResult refusedSolve(SectionRecord& s, const CodeProfile& profile, const char* reason);

// Ends the solve of s whose passes ended so: runs the last pass once more, whole (the
// same operations give the same bits), writes Mn, Cc, yc and failureCondition from it,
// and says how the solve went.
SolveResult endOfSolve(SectionRecord& s, const CodeProfile& profile, const PassConstants& k,
                       const BisectionEnd& end);

}  // namespace tbeam
