#include "engine/moment_solver.h"

#include <cmath>

#include "engine/bisection.h"
#include "engine/section_constants.h"
#include "engine/section_pass.h"

namespace tbeam {

namespace {

// When the bounds can no longer move, a balance this close relative to the forces
// is the best a double can give.
constexpr double kRelativeBalance = 1e-9;

bool inputsFinite(const SectionRecord& s) {
  for (const auto field : kInputFields) {
    if (!std::isfinite(s.*field)) {
      return false;
    }
  }
  return true;
}

// Called only for a finite imbalance: an infinite one would pass (inf <= inf).
bool nearlyBalanced(const SectionPass& p) {
  return std::fabs(p.imbalance) <= kRelativeBalance * (std::fabs(p.sumT) + std::fabs(p.sumC));
}

// Everything a solve reports, and the imbalance it is judged on, is a finite number.
bool resultsFinite(const SectionRecord& s, const SectionPass& p, double ab) {
  for (const double value : {p.imbalance, s.Mn, s.Cc, s.yc, p.c, p.a, ab}) {
    if (!std::isfinite(value)) {
      return false;
    }
  }
  return true;
}

// Ended without a result: nothing of this or an earlier solve is left standing.
SolveResult withoutResult(SectionRecord& s, const CodeProfile& profile, SolveStatus status,
                          int passes, const char* reason) {
  s.Mn = 0;
  s.Cc = 0;
  s.yc = 0;
  s.failureCondition.clear();
  return {status, passes, 0, 0, 0, reason, &profile};
}

// a where the imbalance is negative and b otherwise, chosen in a register of two lanes
// rather than by a branch: which way the bisection turns is a coin toss to the
// processor, and each wrong guess would cost more than the choice.
double whereCompressionWins(double imbalance, double a, double b) {
  typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
  const Pair x = {imbalance, imbalance};
  return (x < 0.0 ? Pair{a, a} : Pair{b, b})[0];
}

// The passes of the solve; they end on the tolerance, or when the next trial depth
// would repeat one already tried, since the same pass would then repeat for ever. Only
// the imbalance of a pass steers the bisection, so the compiler forms nothing else of
// it. The two depths that can come next are formed while the pass runs, so that only
// the choice between them waits for its imbalance. Not inlined: the constants are read
// from memory, and the registers are left to the pass.
[[gnu::noinline]] BisectionEnd bisect(const PassConstants& k) {
  BoundsOf<double> bounds{0, k.d, true};
  BisectionEnd end;
  double c = trialDepth(bounds);
  for (;;) {
    if (!isUntried(bounds, c)) {
      return end;
    }
    const double towardTop = trialDepth(BoundsOf<double>{bounds.cLow, c, false});
    const double towardD = trialDepth(BoundsOf<double>{c, bounds.cHigh, bounds.cHighUntried});
    const double imbalance = passForces(k, c).imbalance;
    ++end.passes;
    end.lastC = c;
    narrow(bounds, c, imbalance);
    if (withinTolerance(imbalance)) {
      end.withinTolerance = true;
      return end;
    }
    c = whereCompressionWins(imbalance, towardTop, towardD);
  }
}

// The end of every solve that ran passes; always inlined into solveSection, whose solve
// is the window's, and called by the lane solver through endOfSolve.
[[gnu::always_inline]] inline SolveResult ended(SectionRecord& s, const CodeProfile& profile,
                                                const PassConstants& k, const BisectionEnd& end) {
  if (end.passes == 0) {
    // d too small to halve
    return withoutResult(s, profile, SolveStatus::NoConvergence, 0, kReasonNoBalance);
  }
  const SectionPass last = sectionPass(k, end.lastC);
  s.Cc = last.Cc;
  s.yc = last.yc;
  s.Mn = last.MnNmm / kNmmPerkNm;
  const double balanced = balancedStress(profile);  // 600 MPa for Es = 200000 MPa
  const double ab = ((k.beta1 * balanced) * s.d) / (balanced + s.fy);
  if (!resultsFinite(s, last, ab)) {
    return withoutResult(s, profile, SolveStatus::InvalidInput, end.passes, kReasonOutOfRange);
  }
  if (!end.withinTolerance && !nearlyBalanced(last)) {
    s.failureCondition.clear();  // no verdict without a balance
    return {SolveStatus::NoConvergence, end.passes, last.c, last.a, ab, kReasonNoBalance, &profile};
  }
  // A steel strain overflows when c is vanishingly small against d or d'. The steel law
  // still gives fy there, but a balance whose strains cannot be shown is no result.
  if (!std::isfinite(last.epsS) || !std::isfinite(last.epsSPrime)) {
    return withoutResult(s, profile, SolveStatus::InvalidInput, end.passes, kReasonOutOfRange);
  }
  s.failureCondition = last.a <= ab ? kUnderReinforced : kOverReinforced;
  return {SolveStatus::Solved, end.passes, last.c, last.a, ab, {}, &profile};
}

}  // namespace

const char* refusalReason(const SectionRecord& s) {
  if (!inputsFinite(s)) {
    return kReasonNotFinite;
  }
  if (!(s.d > 0)) {
    return kReasonDNotPositive;
  }
  return nullptr;
}

SolveResult refusedSolve(SectionRecord& s, const CodeProfile& profile, const char* reason) {
  return withoutResult(s, profile, SolveStatus::InvalidInput, 0, reason);
}

SolveResult endOfSolve(SectionRecord& s, const CodeProfile& profile, const PassConstants& k,
                       const BisectionEnd& end) {
  return ended(s, profile, k, end);
}

SolveResult solveSection(SectionRecord& s, const CodeProfile& profile) {
  if (const char* reason = refusalReason(s)) {
    return refusedSolve(s, profile, reason);
  }
  const PassConstants k = passConstants(s, profile);
  return ended(s, profile, k, bisect(k));
}

}  // namespace tbeam
