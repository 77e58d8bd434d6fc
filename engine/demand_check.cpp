#include "engine/demand_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>

#include "engine/section_laws.h"

namespace tbeam {

namespace {

constexpr std::size_t kAsIndex = 6;  // As in SectionInputs

// The inputs by name.
struct Inputs {
  double bf, hf, bw, dPrime, AsPrime, d, As, fy, fc;
};

Inputs named(const SectionInputs& in) {
  return {in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]};
}

// Bounds of the concrete block for any profile: its stress is 0.85 f'c, and β1 ≤ 0.85.
constexpr double kBlockStressFactor = 0.85;
constexpr double kLargestBeta1 = 0.85;

// A part of the transition is dropped when even its bound misses Mu by more than the
// solver's own noise in Mn (its balance is within 0.0001 N).
constexpr double kBoundMargin = 1e-9;

double tensionSteelOf(const SectionInputs& inputs) {
  return inputs[kAsIndex];
}

// Mu / φMn; empty where there is no φ, or where it would not be a finite number (φMn = 0
// under a moment). No moment has utilisation 0 wherever φ exists.
std::optional<double> utilisationOf(double Mu, std::optional<double> phiMn) {
  if (!phiMn) {
    return std::nullopt;
  }
  if (Mu == 0) {
    return 0.0;
  }
  if (!(*phiMn > 0)) {
    return std::nullopt;
  }
  const double utilisation = Mu / *phiMn;
  if (!std::isfinite(utilisation)) {
    return std::nullopt;
  }
  return utilisation;
}

// Flexure holds where φMn is the code's and Mu / φMn ≤ 1.
bool flexureHolds(std::optional<double> utilisation, bool designStrengthValid) {
  return designStrengthValid && utilisation && *utilisation <= 1;
}

// One solve of the section with the tension steel As and its analysis, and what the checks
// read of them.
struct Trial {
  SolveStatus status = SolveStatus::InvalidInput;
  int solverPasses = 0;
  bool solved = false;  // solved and analysed: every value finite
  double c = 0;         // the solved depth of the neutral axis, mm
  double Mn = 0;
  StrainCheck strain{};
  ScopeIssues scope;
  bool designStrengthValid = false;
  std::optional<double> utilisation;

  bool flexureHolds() const {
    return solved && tbeam::flexureHolds(utilisation, designStrengthValid);
  }
  bool meetsStrainLimit() const { return solved && strain.strainLimit == CheckResult::Met; }
  bool passes() const { return flexureHolds() && meetsStrainLimit(); }
  bool tensionControlled() const {
    return solved && strain.strainClass == StrainClass::TensionControlled;
  }
};

double strainDepth(const MomentSection& section) {
  return section.dt.value_or(named(section.inputs).d);
}

// Solves and analyses the section with the tension steel As in the scratch record, with the
// section's profile and dt; the analysis's status and reason go to analysis.
Trial solveTrial(const MomentSection& section, double As, double Mu, DemandScratch& scratch,
                 SectionAnalysis& analysis) {
  SectionInputs inputs = section.inputs;
  inputs[kAsIndex] = As;
  SectionRecord& record = scratch.record;
  setInputs(record, inputs);
  const SolveResult result = solveSection(record, *section.profile);
  analysis = analyseSection(record, result, section.dt);
  Trial trial;
  trial.status = analysis.status;
  trial.solverPasses = result.passes;
  if (!analysis.values) {
    return trial;
  }
  const AnalysisValues& values = *analysis.values;
  trial.solved = true;
  trial.c = values.c;
  trial.Mn = values.Mn;
  trial.strain = values.strainCheck;
  trial.scope = values.scope;
  trial.designStrengthValid = values.designStrengthValid;
  trial.utilisation = utilisationOf(Mu, trial.strain.phiMn);
  return trial;
}

// --- The input checks --------------------------------------------------------------------

const char* refusalOfDemand(const MomentSection& section, double Mu) {
  const bool hogging = section.sense == BendingSense::Hogging;
  if (!std::isfinite(Mu)) {
    return hogging ? kReasonMuNegNotFinite : kReasonMuNotFinite;
  }
  if (Mu < 0) {
    return hogging ? kReasonMuNegNegative : kReasonMuNegative;
  }
  return nullptr;
}

// Refusals of the section itself that the solver would not make.
const char* refusalOfSection(const MomentSection& section) {
  if (section.refusal) {
    return section.refusal;
  }
  if (section.dt) {
    if (!std::isfinite(*section.dt)) {
      return kReasonDtNotFinite;
    }
    if (*section.dt < named(section.inputs).d) {
      return kReasonDtAboveD;
    }
  }
  if (tensionSteelOf(section.inputs) < 0) {
    return kReasonAsNegative;
  }
  return nullptr;
}

// --- As required --------------------------------------------------------------------------

// An As whose tension, at the depth where εt would be 0.004, exceeds anything the compressed
// side can give there, so that the section balances deeper and fails 9.3.3.1. Empty where
// the steel at d is not in tension at that depth.
std::optional<double> strainLimitBound(const MomentSection& section) {
  const Inputs in = named(section.inputs);
  const double dt = strainDepth(section);
  const double cLimit =
      (kConcreteCrushingStrain * dt) / (kConcreteCrushingStrain + kBeamStrainLimit);
  const double epsS = (kConcreteCrushingStrain * (in.d - cLimit)) / cLimit;
  const double Es = section.profile->Es;
  const double fs = steelStress(epsS, in.fy, Es, in.fy / Es);
  const double mostBlock =
      kBlockStressFactor * in.fc * std::max(in.bf, in.bw) * (kLargestBeta1 * cLimit);
  const double mostCompression = mostBlock + std::fabs(in.AsPrime) * std::fabs(in.fy);
  const double As = (mostCompression / fs) * 1.01 + 1;  // and a little more, for rounding
  if (!(fs > 0) || !std::isfinite(As)) {
    return std::nullopt;
  }
  return As;
}

struct Search {
  const MomentSection& section;
  double Mu;
  DemandScratch& scratch;
  int solves = 0;
  const char* failure = nullptr;  // why the search stopped short of an answer

  Trial at(double As) {
    ++solves;
    SectionAnalysis analysis;
    Trial trial = solveTrial(section, As, Mu, scratch, analysis);
    if (!trial.solved) {
      failure = kReasonTrialNotSolved;
    }
    return trial;
  }
  bool exhausted() const { return solves >= kMostRequiredSteelSolves; }
};

struct Bracket {
  double lo = 0, hi = 0;
  std::optional<Trial> atLo;  // empty while lo is 0, which is not solved
  Trial atHi;
  double top = 0;  // the first hi, where 9.3.3.1 fails
  Trial atTop;
};

// The top of the search: an As that fails 9.3.3.1, confirmed by a solve.
std::optional<Bracket> searchTop(Search& search) {
  const std::optional<double> bound = strainLimitBound(search.section);
  double As = bound.value_or(std::max(1.0, tensionSteelOf(search.section.inputs)));
  for (int doubling = 0; doubling < 32 && std::isfinite(As); ++doubling, As *= 2) {
    Trial top = search.at(As);
    if (search.failure) {
      return std::nullopt;
    }
    if (!top.meetsStrainLimit()) {
      return Bracket{0, As, std::nullopt, top, As, top};
    }
  }
  search.failure = kReasonSearchTooLong;
  return std::nullopt;
}

// Two smooth guides to where the test below turns, from a solved trial: 0.90·Mn − Mu, which
// rises with As and is φMn − Mu inside the range, and εt less the strain where the range
// ends, which falls with As. The test turns where the first of the two reaches 0.
struct Guide {
  double flexure;
  double strain;
};

Guide guideOf(const Trial& trial, double Mu) {
  const double rangeEnd = std::max(kBeamStrainLimit, trial.strain.epsTy + kTensionControlledMargin);
  const double epsT = trial.strain.epsT.value_or(std::numeric_limits<double>::quiet_NaN());
  return {kPhiTensionControlled * trial.Mn - Mu, epsT - rangeEnd};
}

struct Guides {
  std::optional<Guide> lo, hi;
};

// Where the line through (lo, a) and (hi, b) crosses 0, if a and b are numbers on either side.
std::optional<double> crossing(double lo, double a, double hi, double b) {
  const bool across = a < 0 ? b >= 0 : a >= 0 && b < 0;  // false for a NaN
  const double at = lo + (hi - lo) * (a / (a - b));
  if (!across || !std::isfinite(at)) {
    return std::nullopt;
  }
  return at;
}

// The next As to try, strictly inside the bracket: where the first guide crosses 0; the
// midpoint where no guide crosses, where the bracket is nearly closed, or where it has been
// closing slowly (which also brings in the end the crossings do not move).
double nextTrial(const Bracket& bracket, const Guides& guides, bool slow) {
  const double mid = (bracket.lo + bracket.hi) / 2;
  if (slow || bracket.hi - bracket.lo <= 2 * kRequiredSteelTolerance || !guides.lo || !guides.hi) {
    return mid;
  }
  const Guide& a = *guides.lo;
  const Guide& b = *guides.hi;
  const std::optional<double> flexure = crossing(bracket.lo, a.flexure, bracket.hi, b.flexure);
  const std::optional<double> strain = crossing(bracket.lo, a.strain, bracket.hi, b.strain);
  if (!flexure && !strain) {
    return mid;
  }
  const double first = std::min(flexure.value_or(INFINITY), strain.value_or(INFINITY));
  const double margin = kRequiredSteelTolerance / 4;
  return std::clamp(first, bracket.lo + margin, bracket.hi - margin);
}

// The least As, to 0.1 mm2, that has left the tension-controlled range where 9.3.3.1 holds
// or meets Mu in it: below it φ = 0.90 and φMn rises with As, so the test is monotone and
// the bracket [fails, passes] closes on it. The trials go where the guides point, and to
// the midpoint whenever the bracket has not halved in two trials, so that it never takes
// more than twice the solves of plain halving. As = 0 is taken as failing: it has no
// tension steel.
bool closeTensionControlled(Search& search, Bracket& bracket) {
  // As = 0 carries nothing; its strain is no number.
  const Guide none{-search.Mu, std::numeric_limits<double>::quiet_NaN()};
  Guides guides{none, guideOf(bracket.atHi, search.Mu)};
  double widthTwoBefore = INFINITY, widthBefore = INFINITY;
  while (bracket.hi - bracket.lo > kRequiredSteelTolerance) {
    const double width = bracket.hi - bracket.lo;
    if (search.exhausted()) {
      search.failure = kReasonSearchTooLong;
      return false;
    }
    const double As = nextTrial(bracket, guides, width > widthTwoBefore / 2);
    if (!(As > bracket.lo && As < bracket.hi)) {
      break;  // no double between them: as close as the areas can be written
    }
    widthTwoBefore = widthBefore;
    widthBefore = width;
    Trial trial = search.at(As);
    if (search.failure) {
      return false;
    }
    const bool stillInRange = trial.tensionControlled() && trial.meetsStrainLimit();
    if (stillInRange && !trial.flexureHolds()) {
      bracket.lo = As;
      guides.lo = guideOf(trial, search.Mu);
      bracket.atLo = trial;
    } else {
      bracket.hi = As;
      guides.hi = guideOf(trial, search.Mu);
      bracket.atHi = trial;
    }
  }
  return true;
}

// A part [lo, hi] of the transition whose lower end fails, with the nearest solved As
// on either side of it where there are any.
struct Part {
  double lo, hi;
  Trial atLo, atHi;
  std::optional<Trial> left, right;
};

// φ falls and Mn rises with As, so on [lo, hi] φMn is at most φ(lo)·Mn(hi).
double monotoneBound(const Part& part) {
  return *part.atLo.strain.phi * part.atHi.Mn;
}

// M(c) ≤ m + slope·(c − c0).
struct Line {
  double c0, m, slope;
};

// The most of (A + B/c)·line(c) over [ca, cb]: at an end, or where its slope is 0.
double mostOf(double A, double B, const Line& line, double ca, double cb) {
  const double alpha = line.m - line.slope * line.c0;
  const double beta = line.slope;
  const auto product = [&](double c) { return (A + B / c) * (alpha + beta * c); };
  double most = std::max(product(ca), product(cb));
  const double flat = (B * alpha) / (A * beta);
  if (flat > 0 && std::sqrt(flat) > ca && std::sqrt(flat) < cb) {
    most = std::max(most, product(std::sqrt(flat)));
  }
  return most;
}

// Mn that is a function of the depth alone and concave in it: with A's above the axis (or
// none), Mn = Cc·(d − yc) + Cs·(d − d') holds no As. The block's moment about the tension
// steel is concave in a wherever the width does not grow with depth (bf ≥ bw), and A's's
// force is a concave law of a concave strain while d' < d.
bool concaveInDepth(const Inputs& in, const Trial& trial) {
  const bool steelAbove = in.AsPrime == 0 || (trial.c > in.dPrime && in.dPrime < in.d);
  return trial.solved && in.bf >= in.bw && steelAbove;
}

// The most of (A + B/c)·min(lines) over [ca, cb]: the lines cross at most once a pair, and
// between crossings one of them is the least.
double mostUnderLines(double A, double B, std::span<const Line> lines, double ca, double cb) {
  std::array<double, 5> edges{};
  std::size_t count = 0;
  edges[count++] = ca;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const Line& p = lines[i];
      const Line& q = lines[j];
      if (p.slope == q.slope) {
        continue;
      }
      // p.m + p.slope·(c − p.c0) = q.m + q.slope·(c − q.c0)
      const double c = ((q.m - q.slope * q.c0) - (p.m - p.slope * p.c0)) / (p.slope - q.slope);
      if (c > ca && c < cb && count + 1 < edges.size()) {
        edges[count++] = c;
      }
    }
  }
  edges[count++] = cb;
  for (std::size_t k = 1; k < count; ++k) {  // a few edges: insertion
    for (std::size_t j = k; j > 0 && edges[j] < edges[j - 1]; --j) {
      std::swap(edges[j], edges[j - 1]);
    }
  }
  double most = -INFINITY;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const double middle = (edges[k] + edges[k + 1]) / 2;
    const Line* least = &lines[0];
    for (const Line& line : lines) {
      if (line.m + line.slope * (middle - line.c0) <
          least->m + least->slope * (middle - least->c0)) {
        least = &line;
      }
    }
    most = std::max(most, mostOf(A, B, *least, edges[k], edges[k + 1]));
  }
  return most;
}

// A chord of M through two solved depths, extended; for concave M it lies above M outside
// the two depths.
Line chord(const Trial& a, const Trial& b) {
  return {b.c, b.Mn, (b.Mn - a.Mn) / (b.c - a.c)};
}

// A bound of the second order where the section allows one: in the transition φ is
// 0.65 + 0.25·(εt − εty)/0.003 with εt = 0.003·(dt − c)/c, so φ = A + B/c, fitted here to
// the engine's φ at both ends; Mn(c) lies below M(hi) and below the chords from the
// neighbours. The most of φ·M over [c(lo), c(hi)] is taken piece by piece. Empty where
// these facts are not known to hold.
std::optional<double> concaveBound(const Inputs& in, const Part& part) {
  const Trial& lo = part.atLo;
  const Trial& hi = part.atHi;
  const bool affinePhi = lo.meetsStrainLimit() && hi.meetsStrainLimit() &&
                         !lo.tensionControlled() && !hi.tensionControlled() && hi.c > lo.c;
  if (!affinePhi || !concaveInDepth(in, lo) || !concaveInDepth(in, hi)) {
    return std::nullopt;
  }
  const double B = (*lo.strain.phi - *hi.strain.phi) / (1 / lo.c - 1 / hi.c);
  const double A = *lo.strain.phi - B / lo.c;
  std::array<Line, 3> lines{};
  int count = 0;
  lines[count++] = {hi.c, hi.Mn, 0};
  if (part.left && concaveInDepth(in, *part.left) && part.left->c < lo.c) {
    lines[count++] = chord(*part.left, lo);
  }
  if (part.right && concaveInDepth(in, *part.right) && part.right->c > hi.c) {
    lines[count++] = chord(*part.right, hi);
  }
  return mostUnderLines(A, B, std::span(lines.data(), static_cast<std::size_t>(count)), lo.c, hi.c);
}

// Whether some As in the part may meet Mu.
bool mayMeet(const Inputs& in, const Part& part, double Mu) {
  if (!part.atLo.meetsStrainLimit() || !part.atLo.strain.phi) {
    return false;  // nor does any larger As
  }
  const double bound = std::min(monotoneBound(part), concaveBound(in, part).value_or(INFINITY));
  return bound >= Mu * (1 - kBoundMargin);
}

// The least As in the transition that passes, leftmost first; see the top of the header.
// Every part on the stack lies to the right of those above it, so a pass clears it.
std::optional<double> searchTransition(Search& search, const Part& whole) {
  // The stack grows by one part a halving; 64 halvings take any ordinary bracket to 0.1 mm2.
  constexpr int kMostParts = 64;
  std::array<Part, kMostParts> stack;
  int size = 0;
  stack[size++] = whole;
  std::optional<double> least;
  const Inputs in = named(search.section.inputs);
  while (size > 0) {
    const Part part = stack[--size];
    if (part.hi - part.lo <= kRequiredSteelTolerance || !mayMeet(in, part, search.Mu)) {
      continue;
    }
    if (search.exhausted() || size + 2 > kMostParts) {
      search.failure = kReasonSearchTooLong;
      return std::nullopt;
    }
    const double mid = (part.lo + part.hi) / 2;
    Trial atMid = search.at(mid);
    if (search.failure) {
      return std::nullopt;
    }
    const Part lower{part.lo, mid, part.atLo, atMid, part.left, part.atHi};
    if (atMid.passes()) {
      least = mid;
      size = 0;
      stack[size++] = lower;
      continue;
    }
    stack[size++] = Part{mid, part.hi, atMid, part.atHi, part.atLo, part.right};
    stack[size++] = lower;
  }
  return least;
}

const char* refusalOfSearch(const MomentSection& section, double Mu) {
  if (const char* reason = refusalOfSection(section)) {
    return reason;
  }
  if (const char* reason = refusalOfDemand(section, Mu)) {
    return reason;
  }
  if (Mu == 0) {
    return kReasonNoDemand;
  }
  if (!section.tensionSteelPlaced) {
    return kReasonTensionSteelUnplaced;
  }
  if (!(named(section.inputs).fy > 0)) {
    return kReasonNoYieldStrain;  // Table 21.2.2 gives no φ at any As
  }
  if (!inputScopeIssues(sectionWith(section.inputs), *section.profile).empty()) {
    return kReasonOutsideScope;  // and so for every As
  }
  return nullptr;
}

SteelRequired searchRequiredSteel(Search& search) {
  std::optional<Bracket> bracket = searchTop(search);
  if (!bracket || !closeTensionControlled(search, *bracket)) {
    return {std::nullopt, search.failure, search.solves};
  }
  const Trial& atHi = bracket->atHi;
  if (atHi.passes()) {
    return {bracket->hi, "", search.solves};
  }
  if (!atHi.meetsStrainLimit()) {
    return {std::nullopt, kReasonStrainLimitCapsAs, search.solves};
  }
  // Tension control ended before Mu was met; the transition may still meet it.
  const std::optional<double> least = searchTransition(
      search, Part{bracket->hi, bracket->top, atHi, bracket->atTop, bracket->atLo, std::nullopt});
  if (least) {
    return {least, "", search.solves};
  }
  return {std::nullopt, search.failure ? search.failure : kReasonStrainLimitCapsAs, search.solves};
}

// --- The checks ---------------------------------------------------------------------------

std::optional<double> minimumSteelOf(const MomentSection& section) {
  SectionRecord s = sectionWith(section.inputs);
  s.bw = section.minimumSteelWidth;
  const std::optional<MinimumSteel> minimum = minimumSteel(s, *section.profile);
  if (!minimum) {
    return std::nullopt;
  }
  return minimum->AsMin;
}

void checkMinimumSteel(const MomentSection& section, MomentCheck& check) {
  check.AsMin = minimumSteelOf(section);
  if (!check.AsMin || !(tensionSteelOf(section.inputs) >= *check.AsMin)) {
    check.failed.add(DemandCheck::MinimumSteel);
  }
}

// Why flexure could not be shown to hold, if it could not; nullptr where Mu / φMn decided.
const char* flexureReason(const Trial& trial) {
  if (!trial.strain.phi) {
    return trial.strain.epsTy > 0 ? kReasonNoPhi : kReasonNoYieldStrain;
  }
  if (!trial.designStrengthValid) {
    return kReasonOutsideScope;
  }
  if (!trial.utilisation) {
    return kReasonNoCapacity;
  }
  return nullptr;
}

void takeSolvedTrial(const Trial& trial, MomentCheck& check) {
  check.Mn = trial.Mn;
  check.layer = trial.strain.layer;
  check.dt = trial.strain.dt.value_or(check.dt);
  check.epsT = trial.strain.epsT;
  check.strainClass = trial.strain.strainClass;
  check.phi = trial.strain.phi;
  check.phiMn = trial.strain.phiMn;
  check.utilisation = trial.utilisation;
  check.scope = trial.scope;
  check.designStrengthValid = trial.designStrengthValid;
  if (!trial.flexureHolds()) {
    check.failed.add(DemandCheck::Flexure);
    if (const char* reason = flexureReason(trial)) {
      check.reason = reason;
    }
  }
  if (!trial.meetsStrainLimit()) {
    check.failed.add(DemandCheck::StrainLimit);
  }
}

// The solver's reason as the constant it was made from, so that a check holds no string.
const char* solverReason(const std::string& reason) {
  for (const char* known : {kReasonNotFinite, kReasonDNotPositive, kReasonNoBalance,
                            kReasonOutOfRange, kReasonDtAboveD}) {
    if (reason == known) {
      return known;
    }
  }
  return kReasonNotSolved;
}

void checkStrength(const MomentSection& section, MomentCheck& check, DemandScratch& scratch) {
  const double As = tensionSteelOf(section.inputs);
  SectionAnalysis analysis;
  const Trial trial = solveTrial(section, As, check.Mu, scratch, analysis);
  // In sagging, without As the stretched A's may still be steel in tension, and then gives
  // the class, φ and φMn that the analysis and the sheet give the section; with none in
  // tension there is no strength. A support without top bars has none in hogging.
  const bool compressionSteelInTension =
      section.sense == BendingSense::Sagging && trial.solved &&
      trial.strain.layer == ExtremeTensionLayer::CompressionSteel;
  if (As == 0 && !compressionSteelInTension) {
    check.status = CheckStatus::Checked;
    check.reason = kReasonNoTensionSteel;
    check.failed.add(DemandCheck::Flexure);
    check.failed.add(DemandCheck::StrainLimit);
    return;
  }
  check.solveStatus = trial.status;
  check.passes = trial.solverPasses;
  if (!trial.solved) {
    check.status = CheckStatus::NotSolved;
    check.reason = solverReason(analysis.reason);
    check.failed.add(DemandCheck::Flexure);
    check.failed.add(DemandCheck::StrainLimit);
    return;
  }
  check.status = CheckStatus::Checked;
  takeSolvedTrial(trial, check);
}

MomentCheck refusedCheck(MomentCheck check, const char* reason) {
  check.status = CheckStatus::InvalidInput;
  check.reason = reason;
  for (const DemandCheck each : kDemandChecks) {
    check.failed.add(each);
  }
  check.required = {std::nullopt, reason, 0};
  return check;
}

}  // namespace

const char* demandCheckName(DemandCheck check) {
  switch (check) {
    case DemandCheck::Flexure:
      return "flexure";
    case DemandCheck::StrainLimit:
      return "strain-limit";
    case DemandCheck::MinimumSteel:
      return "minimum-steel";
  }
  return "";
}

const char* failedChecksText(FailedChecks failed) {
  // Indexed by the set's bits: flexure 1, strain-limit 2, minimum-steel 4.
  static constexpr std::array<const char*, 8> kTexts = {"",
                                                        "flexure",
                                                        "strain-limit",
                                                        "flexure strain-limit",
                                                        "minimum-steel",
                                                        "flexure minimum-steel",
                                                        "strain-limit minimum-steel",
                                                        "flexure strain-limit minimum-steel"};
  return kTexts[failed.bits & 7U];
}

const char* verdictText(Verdict verdict) {
  return verdict == Verdict::Ok ? "ok" : "not-ok";
}

BeamDepths beamDepths(const SectionBars& bars, double h) {
  BeamDepths depths;
  depths.h = h;
  if (bars.status != PlacementStatus::Placed) {
    return depths;
  }
  depths.dt = bars.dt;
  if (bars.top.status == PlacementStatus::Placed) {
    depths.dtNeg = h - bars.top.firstLayerCentroid;
  }
  return depths;
}

MomentSection saggingSection(const SectionRecord& s, std::optional<double> dt,
                             const CodeProfile& profile) {
  MomentSection section;
  section.sense = BendingSense::Sagging;
  section.profile = &profile;
  section.inputs = inputsOf(s);
  section.dt = dt;
  section.minimumSteelWidth = s.bw;
  return section;
}

MomentSection hoggingSection(const SectionRecord& s, const BeamDepths& depths, bool determinate,
                             const CodeProfile& profile) {
  MomentSection section;
  section.sense = BendingSense::Hogging;
  section.profile = &profile;
  if (!depths.h) {
    section.refusal = kReasonHoggingNeedsH;
    return section;
  }
  const double h = *depths.h;
  if (!std::isfinite(h)) {
    section.refusal = kReasonHNotFinite;
    return section;
  }
  if (!(h > s.d) || !(h > s.dPrime)) {
    section.refusal = kReasonHNotBeyondSteel;
    return section;
  }
  const double dPrimeNeg = s.As != 0 ? h - s.d : 0;
  section.inputs = {s.bw, h, s.bw, dPrimeNeg, s.As, h - s.dPrime, s.AsPrime, s.fy, s.fc};
  section.dt = depths.dtNeg;
  section.minimumSteelWidth = determinate ? std::max(s.bw, std::min(2 * s.bw, s.bf)) : s.bw;
  section.tensionSteelPlaced = s.AsPrime != 0 || s.dPrime > 0;
  return section;
}

SteelRequired requiredSteel(const MomentSection& section, double Mu, DemandScratch& scratch) {
  if (const char* reason = refusalOfSearch(section, Mu)) {
    return {std::nullopt, reason, 0};
  }
  Search search{section, Mu, scratch};
  return searchRequiredSteel(search);
}

MomentCheck checkMoment(const MomentSection& section, double Mu, bool findRequiredSteel,
                        DemandScratch& scratch) {
  MomentCheck check;
  check.sense = section.sense;
  check.Mu = Mu;
  check.inputs = section.inputs;
  check.dt = strainDepth(section);
  check.minimumSteelWidth = section.minimumSteelWidth;
  check.profile = section.profile;
  if (const char* reason = refusalOfSection(section)) {
    return refusedCheck(check, reason);
  }
  if (const char* reason = refusalOfDemand(section, Mu)) {
    return refusedCheck(check, reason);
  }
  checkStrength(section, check, scratch);
  checkMinimumSteel(section, check);
  if (findRequiredSteel) {
    check.required = requiredSteel(section, Mu, scratch);
  }
  check.check = check.failed.empty() ? Verdict::Ok : Verdict::NotOk;
  return check;
}

BeamCheck checkBeam(const SectionRecord& s, const BeamDepths& depths, const Demands& demands,
                    DemandScratch& scratch, const CodeProfile& profile) {
  BeamCheck beam;
  if (demands.Mu) {
    beam.sagging = checkMoment(saggingSection(s, depths.dt, profile), *demands.Mu,
                               demands.findRequiredSteel, scratch);
    beam.failed.add(beam.sagging->failed);
  }
  if (demands.MuNeg) {
    beam.hogging = checkMoment(hoggingSection(s, depths, demands.determinate, profile),
                               *demands.MuNeg, demands.findRequiredSteel, scratch);
    beam.failed.add(beam.hogging->failed);
  }
  if (!beam.sagging && !beam.hogging) {
    beam.reason = kReasonNoMoment;
    return beam;
  }
  beam.check = beam.failed.empty() ? Verdict::Ok : Verdict::NotOk;
  return beam;
}

}  // namespace tbeam
