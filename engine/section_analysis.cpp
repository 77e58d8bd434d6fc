#include "engine/section_analysis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/section_constants.h"
#include "engine/section_pass.h"

namespace tbeam {

namespace {

// The flange overhangs and the web strip, grouped as HitungBlokDesak groups its area.
ConcreteBlock::Parts blockParts(const SectionRecord& s, double a) {
  const double overhang = s.hf * (s.bf - s.bw);
  const double web = s.bw * a;
  return {{(overhang * 0.85) * s.fc, s.hf / 2}, {(web * 0.85) * s.fc, a / 2}};
}

ConcreteBlock concreteBlock(const SectionRecord& s, const SectionPass& p) {
  ConcreteBlock block{0.85 * s.fc, p.Cc, p.yc, p.a > s.hf, std::nullopt};
  if (block.reachesWeb) {
    const ConcreteBlock::Parts parts = blockParts(s, p.a);
    if (std::isfinite(parts.flange.force) && std::isfinite(parts.web.force)) {
      block.parts = parts;
    }
  }
  return block;
}

// 0 − x rather than −x, so that an unstrained layer reads +0 and not −0.
double negated(double x) {
  return 0.0 - x;
}

CompressionSteel compressionSteel(const SectionRecord& s, const SectionPass& p, double epsTy) {
  const bool yielded = p.epsSPrime >= epsTy;
  if (p.compressed) {
    return {s.dPrime, p.epsSPrime, p.fsPrime, p.Cs, true, yielded};
  }
  return {s.dPrime, negated(p.epsSPrime), negated(p.fsPrime), negated(p.Cs), false, yielded};
}

MomentSum momentSum(const SectionRecord& s, const SectionPass& p) {
  if (p.compressed) {
    return {MomentAxis::TensionSteel, s.d, p.armConcreteTension, p.armSteelPrime, p.MnNmm};
  }
  return {MomentAxis::ConcreteResultant, p.yc, p.armConcreteTension, p.armSteelPrime, p.MnNmm};
}

struct ExtremeLayer {
  ExtremeTensionLayer layer;
  double depth;
  double epsT;
};

// The deepest layer of steel that lies below the neutral axis at the pass's depth.
ExtremeLayer extremeTensionLayer(const SectionRecord& s, const SectionPass& p, double dt) {
  const bool tensionSteel = s.As > 0 && dt > p.c;
  const bool stretchedSteel = s.AsPrime > 0 && s.dPrime > p.c;  // then the pass stretched it
  if (tensionSteel && !(stretchedSteel && s.dPrime > dt)) {
    return {ExtremeTensionLayer::TensionSteel, dt, (kConcreteCrushingStrain * (dt - p.c)) / p.c};
  }
  if (stretchedSteel) {
    return {ExtremeTensionLayer::CompressionSteel, s.dPrime, p.epsSPrime};
  }
  return {ExtremeTensionLayer::None, 0, 0};
}

StrainCheck strainCheck(const ExtremeLayer& extreme, double epsTy, double Mn) {
  StrainCheck check{extreme.layer,
                    std::nullopt,
                    std::nullopt,
                    epsTy,
                    StrainClass::NotApplicable,
                    std::nullopt,
                    std::nullopt,
                    CheckResult::NotApplicable};
  if (extreme.layer == ExtremeTensionLayer::None) {
    return check;
  }
  check.dt = extreme.depth;
  check.epsT = extreme.epsT;
  check.strainClass = classifyStrain(extreme.epsT, epsTy);
  check.phi = strengthReductionFactor(extreme.epsT, epsTy);
  if (check.phi) {
    check.phiMn = *check.phi * Mn;
  }
  check.strainLimit = extreme.epsT >= kBeamStrainLimit ? CheckResult::Met : CheckResult::NotMet;
  return check;
}

bool allFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

AnalysisValues valuesAt(const SectionRecord& s, const SolveResult& result, double dt) {
  const CodeProfile& profile = *result.profile;
  const PassConstants constants = passConstants(s, profile);
  const SectionPass p = sectionPass(constants, result.c);
  const double epsTy = constants.yieldStrain;
  const double Mn = p.MnNmm / kNmmPerkNm;
  const bool under = p.a <= result.ab;
  AnalysisValues v{result.c,
                   constants.beta1,
                   p.a,
                   result.ab,
                   Mn,
                   under,
                   under ? kUnderReinforced : kOverReinforced,
                   concreteBlock(s, p),
                   {s.d, p.epsS, p.fs, p.T, p.epsS >= epsTy},
                   std::nullopt,
                   {p.sumC, p.sumT, p.imbalance},
                   momentSum(s, p),
                   strainCheck(extremeTensionLayer(s, p, dt), epsTy, Mn),
                   minimumSteel(s, profile),
                   {},
                   false};
  if (s.AsPrime != 0) {
    v.compression = compressionSteel(s, p, epsTy);
  }
  v.scope = scopeIssues(s, profile, v);
  v.designStrengthValid = v.scope.empty();
  return v;
}

}  // namespace

const char* strainClassText(StrainClass strainClass) {
  switch (strainClass) {
    case StrainClass::TensionControlled:
      return "tension-controlled";
    case StrainClass::Transition:
      return "transition";
    case StrainClass::CompressionControlled:
      return "compression-controlled";
    case StrainClass::NotApplicable:
      break;
  }
  return "";
}

StrainClass classifyStrain(double epsT, double epsTy) {
  // Written so that a NaN falls out as NotApplicable.
  if (!(epsTy > 0) || !(epsT >= 0)) {
    return StrainClass::NotApplicable;
  }
  if (epsT >= epsTy + kTensionControlledMargin) {
    return StrainClass::TensionControlled;
  }
  if (epsT <= epsTy) {
    return StrainClass::CompressionControlled;
  }
  return StrainClass::Transition;
}

std::optional<double> strengthReductionFactor(double epsT, double epsTy) {
  switch (classifyStrain(epsT, epsTy)) {
    case StrainClass::TensionControlled:
      return kPhiTensionControlled;
    case StrainClass::CompressionControlled:
      return kPhiCompressionControlled;
    case StrainClass::Transition: {
      const double phi = 0.65 + (0.25 * (epsT - epsTy)) / kTensionControlledMargin;
      return std::clamp(phi, kPhiCompressionControlled, kPhiTensionControlled);
    }
    case StrainClass::NotApplicable:
      break;
  }
  return std::nullopt;
}

std::optional<MinimumSteel> minimumSteel(const SectionRecord& s, const CodeProfile& profile) {
  if (!(s.fc > 0) || !(s.fy > 0) || !(s.bw > 0) || !(s.d > 0)) {
    return std::nullopt;
  }
  const MinimumSteelRule& rule = profile.minimumSteel;
  const double fc = inRuleUnit(profile, s.fc);
  const double fy = inRuleUnit(profile, s.fy);
  MinimumSteel m{};
  m.sqrtFcRatio = (rule.rootFactor * std::sqrt(fc)) / fy;
  m.fixedRatio = rule.fixedFactor / fy;
  m.sqrtFcGoverns = m.sqrtFcRatio > m.fixedRatio;
  const double ratio = m.sqrtFcGoverns ? m.sqrtFcRatio : m.fixedRatio;
  m.AsMin = (ratio * s.bw) * s.d;
  m.meetsAsMin = s.As >= m.AsMin;
  if (!allFinite({m.sqrtFcRatio, m.fixedRatio, m.AsMin})) {
    return std::nullopt;
  }
  return m;
}

ScopeIssues scopeIssues(const SectionRecord& s, const CodeProfile& profile,
                        const AnalysisValues& v) {
  ScopeIssues issues = inputScopeIssues(s, profile);
  if (v.strainCheck.layer == ExtremeTensionLayer::None) {
    issues.add(ScopeIssue::NoSteelInTension);
  }
  if (!(v.block.Cc > 0)) {
    issues.add(ScopeIssue::NoConcreteForce);
  }
  return issues;
}

bool valuesFinite(const AnalysisValues& v) {
  bool finite = true;
  forEachValue(v, [&finite](double x) { finite = finite && std::isfinite(x); });
  return finite;
}

SectionAnalysis analyseSection(const SectionRecord& s, const SolveResult& result,
                               std::optional<double> dt) {
  if (result.status != SolveStatus::Solved) {
    return {result.status, result.reason, result.passes, std::nullopt, result.profile};
  }
  if (dt && !std::isfinite(*dt)) {
    return {SolveStatus::InvalidInput, kReasonNotFinite, result.passes, std::nullopt,
            result.profile};
  }
  if (dt && *dt < s.d) {
    return {SolveStatus::InvalidInput, kReasonDtAboveD, result.passes, std::nullopt,
            result.profile};
  }
  AnalysisValues values = valuesAt(s, result, dt.value_or(s.d));
  if (!valuesFinite(values)) {
    return {SolveStatus::InvalidInput, kReasonOutOfRange, result.passes, std::nullopt,
            result.profile};
  }
  return {SolveStatus::Solved, {}, result.passes, std::move(values), result.profile};
}

}  // namespace tbeam
