#include "report/sheet_steps.h"

#include <cmath>
#include <string>
#include <utility>

#include "report/balance_equation.h"
#include "report/demand_words.h"
#include "report/profile_words.h"
#include "report/quantity_text.h"
#include "report/sheet_summary.h"
#include "report/sheet_words.h"
#include "report/step_numbers.h"
#include "report/substitution.h"
#include "text/fixed_text.h"

namespace tbeam {

namespace {

using S = Substitution;
using Q = Quantity;

constexpr int kStrainDecimals = 6;
constexpr int kMostPartDecimals = 8;

// What every step reads: the inputs, the values at the solved depth, the profile's rules and
// the sheet's units.
struct Steps {
  const SectionRecord& s;
  const AnalysisValues& v;
  const CodeProfile& profile;
  StepNumbers n;

  const QuantityWriter& writer() const { return n.writer(); }
  std::string unit(Q quantity) const { return std::string(writer().unit(quantity)); }
  // " mm", " in": after a number.
  std::string afterNumber(Q quantity) const { return " " + unit(quantity); }
  std::string inputLengthText(double mm) const { return writer().inputText(mm, Q::Length); }
};

S strain(double value) {
  return S::rounded(value, kStrainDecimals);
}
S constant(double value) {
  return S::exact(value);
}

// The decimals with which parts, as printed, add up to the total as printed.
int partDecimals(double first, double second, double total, int decimals) {
  for (int d = decimals; d <= kMostPartDecimals; ++d) {
    const double sum = printedNumber(fixedText(first, d)) + printedNumber(fixedText(second, d));
    if (givesPrinted(sum, fixedText(total, decimals))) {
      return d;
    }
  }
  return decimals;
}

SheetStep neutralAxisStep(const Steps& t) {
  SheetStep step{"Neutral axis", "ACI 318-19 22.2.1.1, 22.2.1.2",
                 balanceEquationLines(t.s, t.v, t.profile, t.writer().units())};
  step.lines.push_back("By bisection between 0 and d = " + t.inputLengthText(t.s.d) +
                       ": c = " + t.writer().lengthText(t.v.c) +
                       ", ΣT − ΣC = " + t.writer().imbalanceText(t.v.equilibrium.imbalance));
  return step;
}

// The β1 of the profile beside the one the sheet compares it with (sheet_summary.h): the
// code's table beside the program's rule, the program's rule beside the code's table.
std::string beta1Comparison(const Steps& t) {
  const CodeProfile& other = comparedProfile(t.profile, t.writer().units());
  const double theirs = stressBlockFactor(other, t.s.fc);
  if (t.profile.id == ProfileId::Program) {
    const std::string table = beta1TableName(other);
    return theirs != t.v.beta1 ? "; " + table + " gives " + beta1Text(theirs)
                               : ", the same as " + table;
  }
  return theirs != t.v.beta1 ? "; the program's rule gives " + beta1Text(theirs) : "";
}

// β1 by the profile's rule, in the rule's own unit, with the other SI rule's value beside it
// where they differ.
std::string beta1Line(const Steps& t) {
  const Beta1Rule& rule = t.profile.beta1;
  const double x = inRuleUnit(t.profile, t.s.fc);
  const std::string unit = std::string(" ") + ruleUnitName(t.profile);
  const std::string fc = "f'c = " + ruleStressText(t.profile, t.s.fc, t.writer().units());
  std::string line;
  if (x <= rule.plateauLimit) {
    line = "β1 = 0.85 for " + fc + " ≤ " + inputText(rule.plateauLimit) + unit;
  } else if (rule.floorIncludesLimit ? x >= rule.floorLimit : x > rule.floorLimit) {
    line = "β1 = 0.65 for " + fc + (rule.floorIncludesLimit ? " ≥ " : " > ") +
           inputText(rule.floorLimit) + unit;
  } else {
    const S formula = constant(0.85) - S::grouped(t.n.ruleStrength(t.profile, t.s.fc) -
                                                  constant(rule.plateauLimit)) *
                                           constant(0.05) / constant(rule.step);
    line = "β1 = 0.85 − (f'c − " + inputText(rule.plateauLimit) + ") × 0.05 / " +
           inputText(rule.step) + " = " + reproducingText(formula, beta1Text(t.v.beta1)) + " = " +
           beta1Text(t.v.beta1);
  }
  return line + " (" + beta1Source(t.profile) + beta1Comparison(t) + ")";
}

SheetStep blockDepthStep(const Steps& t) {
  const std::string hf = t.inputLengthText(t.s.hf);
  return {
      "Depth of the stress block",
      "ACI 318-19 22.2.2.4.1, Table 22.2.2.4.3",
      {beta1Line(t),
       "a = β1·c = " + t.n.result(S::trimmed(t.v.beta1, 4) * t.n.length(t.v.c), t.v.a, Q::Length),
       t.v.block.reachesWeb ? "a > hf = " + hf + ": the block reaches into the web"
                            : "a ≤ hf = " + hf + ": the block lies within the flange"}};
}

// yc of a block in the web: from the forces where there are any, else from the areas, as
// the program forms it.
std::string resultantDepthLine(const Steps& t) {
  const SectionRecord& s = t.s;
  const AnalysisValues& v = t.v;
  const StepNumbers& n = t.n;
  const ConcreteBlock::Parts& parts = *v.block.parts;
  if (v.block.Cc != 0) {
    const S moments = n.force(parts.flange.force) * n.length(parts.flange.depth) +
                      n.force(parts.web.force) * n.length(parts.web.depth);
    return "yc = (Cf·hf/2 + Cw·a/2) / Cc = " +
           n.result(S::grouped(moments) / n.force(v.block.Cc), v.block.yc, Q::Length);
  }
  const S overhang = S::grouped(n.inputLength(s.bf) - n.inputLength(s.bw)) * n.inputLength(s.hf);
  const S web = n.inputLength(s.bw) * n.length(v.a);
  const S moments = web * n.length(v.a / 2) + overhang * n.length(s.hf / 2);
  return "yc = (bw·a·a/2 + (bf − bw)·hf·hf/2) / (bw·a + (bf − bw)·hf) = " +
         n.result(S::grouped(moments) / S::grouped(web + overhang), v.block.yc, Q::Length);
}

// The overhangs, the web strip, their sum and the depth of their resultant.
void blockPartLines(SheetStep& step, const Steps& t, const S& stress) {
  const SectionRecord& s = t.s;
  const AnalysisValues& v = t.v;
  const StepNumbers& n = t.n;
  const ConcreteBlock::Parts& parts = *v.block.parts;
  const double flange = n.shown(parts.flange.force, Q::Force);
  const double web = n.shown(parts.web.force, Q::Force);
  const double total = n.shown(v.block.Cc, Q::Force);
  const int d = partDecimals(flange, web, total, n.decimals(Q::Force));
  const SubstitutedText cf = substitution(
      n.stressAreaToForce(stress * S::grouped(n.inputLength(s.bf) - n.inputLength(s.bw)) *
                          n.inputLength(s.hf)),
      flange, d);
  const SubstitutedText cw =
      substitution(n.stressAreaToForce(stress * n.inputLength(s.bw) * n.length(v.a)), web, d);
  const std::string force = t.afterNumber(Q::Force);
  step.lines.push_back(
      "Cf = 0.85·f'c·(bf − bw)·hf = " + cf.numbers + " = " + cf.result + force +
      ", at hf/2 = " + n.result(n.inputLength(s.hf) / constant(2), s.hf / 2, Q::Length));
  step.lines.push_back("Cw = 0.85·f'c·bw·a = " + cw.numbers + " = " + cw.result + force +
                       ", at a/2 = " + n.result(n.length(v.a) / constant(2), v.a / 2, Q::Length));
  step.lines.push_back(
      "Cc = Cf + Cw = " +
      substituted(S::printed(cf.result) + S::printed(cw.result), total, n.decimals(Q::Force)) +
      force);
  step.lines.push_back(resultantDepthLine(t));
}

SheetStep concreteStep(const Steps& t) {
  const SectionRecord& s = t.s;
  const ConcreteBlock& block = t.v.block;
  const StepNumbers& n = t.n;
  SheetStep step{
      "Concrete compression",
      "ACI 318-19 22.2.2.4.1",
      {"0.85·f'c = " + n.result(n.strengthToStress(constant(0.85) * n.inputStrength(s.fc)),
                                block.stress, Q::Stress)}};
  const S stress = n.stress(block.stress);
  if (block.parts) {
    blockPartLines(step, t, stress);
  } else if (block.reachesWeb) {  // the parts overflow, though their sum does not
    step.lines.push_back("Cc = 0.85·f'c·((bf − bw)·hf + bw·a) = " + t.writer().forceText(block.Cc) +
                         " at yc = " + t.writer().lengthText(block.yc));
  } else {
    step.lines.push_back(
        "Cc = 0.85·f'c·bf·a = " +
        n.result(n.stressAreaToForce(stress * n.inputLength(s.bf) * n.length(t.v.a)), block.Cc,
                 Q::Force));
    step.lines.push_back("yc = a/2 = " +
                         n.result(n.length(t.v.a) / constant(2), block.yc, Q::Length));
  }
  return step;
}

std::string yieldStrainLine(const Steps& t) {
  return "fy/Es = " + substituted(t.n.inputStrength(t.s.fy) / t.n.strengthConstant(t.profile.Es),
                                  t.v.strainCheck.epsTy, kStrainDecimals);
}

// "elastic, f's = Es·ε's = 200000 × 0.001129 = 225.85 MPa" or "yielded, f's = fy = 400.00 MPa".
std::string stressLine(const Steps& t, const char* stressName, const char* strainName,
                       double strainValue, double stressValue, bool yielded) {
  if (yielded) {
    return std::string(yieldWord(true)) + ", " + stressName +
           " = fy = " + t.writer().stressText(stressValue);
  }
  const S stress = t.n.strengthToStress(t.n.strengthConstant(t.profile.Es) * strain(strainValue));
  return std::string(yieldWord(false)) + ", " + stressName + " = Es·" + strainName + " = " +
         t.n.result(stress, stressValue, Q::Stress);
}

SheetStep tensionSteelStep(const Steps& t) {
  const TensionSteel& steel = t.v.tension;
  const StepNumbers& n = t.n;
  const S c = n.length(t.v.c);
  return {"Tension steel",
          "ACI 318-19 22.2.1.2, 20.2.2.1, 20.2.2.2",
          {"εs = 0.003·(d − c)/c = " +
               substituted(constant(0.003) * S::grouped(n.inputLength(t.s.d) - c) / c, steel.epsS,
                           kStrainDecimals),
           std::string(steel.yielded ? "εs ≥ εy = " : "εs < εy = ") + yieldStrainLine(t) + ": " +
               stressLine(t, "fs", "εs", steel.epsS, steel.fs, steel.yielded),
           "T = As·fs = " + n.result(n.stressAreaToForce(n.inputArea(t.s.As) * n.stress(steel.fs)),
                                     steel.T, Q::Force)}};
}

void compressionSteelLines(SheetStep& step, const Steps& t, const CompressionSteel& layer) {
  const StepNumbers& n = t.n;
  const S c = n.length(t.v.c);
  const S dPrime = n.inputLength(t.s.dPrime);
  const double magnitude = std::fabs(layer.epsSPrime);
  const std::string sense = std::string(" ") + strainSenseWord(-layer.epsSPrime);
  const std::string depth = t.inputLengthText(t.s.dPrime);
  if (layer.compressed) {
    step.lines.push_back("c > d' = " + depth + ": A's lies above the neutral axis");
    step.lines.push_back(
        "ε's = 0.003·(c − d')/c = " +
        substituted(constant(0.003) * S::grouped(c - dPrime) / c, magnitude, kStrainDecimals) +
        sense);
  } else {
    step.lines.push_back("c ≤ d' = " + depth +
                         ": A's lies on or below the neutral axis and is stretched");
    step.lines.push_back(
        "ε's = 0.003·(d' − c)/c = " +
        substituted(constant(0.003) * S::grouped(dPrime - c) / c, magnitude, kStrainDecimals) +
        sense);
  }
  const std::string yieldStrain = strainText(t.v.strainCheck.epsTy);
  const double stress = std::fabs(layer.fsPrime);
  const std::string word = std::string(" ") + forceSenseWord(layer.compressed);
  step.lines.push_back(std::string(layer.yielded ? "ε's ≥ εy = " : "ε's < εy = ") + yieldStrain +
                       ": " + stressLine(t, "f's", "ε's", magnitude, stress, layer.yielded) + word);
  step.lines.push_back(std::string(layer.compressed ? "Cs" : "T'") + " = A's·f's = " +
                       n.result(n.stressAreaToForce(n.inputArea(t.s.AsPrime) * n.stress(stress)),
                                std::fabs(layer.Cs), Q::Force) +
                       word);
}

SheetStep compressionSteelStep(const Steps& t) {
  SheetStep step{"Compression steel", "ACI 318-19 22.2.1.2, 20.2.2.1", {}};
  if (!t.v.compression) {
    step.lines.push_back("A's = 0: no compression steel, Cs = 0");
  } else {
    compressionSteelLines(step, t, *t.v.compression);
  }
  return step;
}

SheetStep equilibriumStep(const Steps& t) {
  const AnalysisValues& v = t.v;
  const StepNumbers& n = t.n;
  const bool stretched = v.compression && !v.compression->compressed;
  const bool compressed = v.compression && v.compression->compressed;
  const Equilibrium& e = v.equilibrium;
  const int decimals = n.decimals(Q::Force);
  const std::string sumC =
      compressed ? "ΣC = Cc + Cs = " + substituted(n.force(v.block.Cc) + n.force(v.compression->Cs),
                                                   n.shown(e.sumC, Q::Force), decimals)
                 : "ΣC = Cc = " + t.writer().forceNumber(e.sumC);
  const std::string sumT =
      stretched ? "ΣT = T + T' = " + substituted(n.force(v.tension.T) + n.force(-v.compression->Cs),
                                                 n.shown(e.sumT, Q::Force), decimals)
                : "ΣT = T = " + t.writer().forceNumber(e.sumT);
  const std::string force = t.afterNumber(Q::Force);
  return {"Equilibrium",
          "ACI 318-19 22.2.1.1",
          {sumC + force, sumT + force, "ΣT − ΣC = " + t.writer().imbalanceText(e.imbalance)}};
}

// The two couples of the moment sum, each as force × arm, and their sum.
SheetStep momentStep(const Steps& t) {
  const SectionRecord& s = t.s;
  const AnalysisValues& v = t.v;
  const StepNumbers& n = t.n;
  const MomentSum& sum = v.moment;
  const bool aboutSteel = sum.axis == MomentAxis::TensionSteel;
  SheetStep step{"Nominal moment",
                 "ACI 318-19 22.3.1.1",
                 {aboutSteel ? "Moments about the tension steel, at d = " + t.inputLengthText(s.d)
                             : "Moments about the line of action of Cc, at yc = " +
                                   t.writer().lengthText(sum.axisDepth)}};
  const double force = aboutSteel ? v.block.Cc : v.tension.T;
  const double first = n.shown(force * sum.armConcreteTension / 1e6, Q::Moment);
  const S arm = S::grouped(n.inputLength(s.d) - n.length(v.block.yc));
  const std::string couple = aboutSteel ? "Cc·(d − yc) = " : "T·(d − yc) = ";
  const std::string moment = t.afterNumber(Q::Moment);
  const int decimals = n.decimals(Q::Moment);
  if (!v.compression) {
    step.lines.push_back("Mn = " + couple +
                         n.result(n.forceLengthToMoment(n.force(force) * arm), v.Mn, Q::Moment));
    return step;
  }
  const double steelForce = std::fabs(v.compression->Cs);
  const double second = n.shown(steelForce * sum.armSteelPrime / 1e6, Q::Moment);
  const double total = n.shown(v.Mn, Q::Moment);
  const int d = partDecimals(first, second, total, decimals);
  const SubstitutedText one = substitution(n.forceLengthToMoment(n.force(force) * arm), first, d);
  const S steelArm = aboutSteel ? S::grouped(n.inputLength(s.d) - n.inputLength(s.dPrime))
                                : S::grouped(n.inputLength(s.dPrime) - n.length(v.block.yc));
  const SubstitutedText two =
      substitution(n.forceLengthToMoment(n.force(steelForce) * steelArm), second, d);
  step.lines.push_back(couple + one.numbers + " = " + one.result + moment);
  step.lines.push_back((aboutSteel ? "Cs·(d − d') = " : "T'·(d' − yc) = ") + two.numbers + " = " +
                       two.result + moment);
  step.lines.push_back(
      "Mn = " + substituted(S::printed(one.result) + S::printed(two.result), total, decimals) +
      moment);
  return step;
}

SheetStep failureConditionStep(const Steps& t) {
  const StepNumbers& n = t.n;
  const double balanced = balancedStress(t.profile);
  const bool sixHundred = n.si() && balanced == 600;
  const S stress = n.strengthConstant(balanced);
  const S formula = S::trimmed(t.v.beta1, 4) * stress * n.inputLength(t.s.d) /
                    S::grouped(stress + n.inputStrength(t.s.fy));
  return {"Failure condition (the program's test)",
          "",
          {std::string(sixHundred ? "ab = β1·600·d / (600 + fy) = "
                                  : "ab = β1·(0.003·Es)·d / (0.003·Es + fy) = ") +
               n.result(formula, t.v.ab, Q::Length),
           "a = " + t.writer().lengthText(t.v.a) + (t.v.underReinforced ? " ≤ ab: " : " > ab: ") +
               t.v.failureCondition}};
}

std::string phiLine(const StrainCheck& check) {
  const std::string limit = strainText(check.epsTy + kTensionControlledMargin);
  const std::string words = classWords(check);
  switch (check.strainClass) {
    case StrainClass::TensionControlled:
      return "εt ≥ εty + 0.003 = " + limit + ": " + words + ", φ = " + phiText(*check.phi);
    case StrainClass::Transition: {
      const S formula = constant(0.65) + constant(0.25) *
                                             S::grouped(strain(*check.epsT) - strain(check.epsTy)) /
                                             constant(kTensionControlledMargin);
      return "εty < εt < εty + 0.003 = " + limit + ": " + words +
             ", φ = 0.65 + 0.25·(εt − εty)/0.003 = " +
             reproducingText(formula, phiText(*check.phi)) + " = " + phiText(*check.phi);
    }
    case StrainClass::CompressionControlled:
      return "εt ≤ εty: " + words + ", φ = " + phiText(*check.phi);
    case StrainClass::NotApplicable:
      break;
  }
  if (check.layer == ExtremeTensionLayer::None) {
    return "Table 21.2.2 does not apply: no steel is in tension, so no φ";
  }
  return "Table 21.2.2 does not apply (no yield strain): no φ";
}

// εt and the layer it is taken at.
std::string epsTLine(const Steps& t) {
  const StrainCheck& check = t.v.strainCheck;
  const StepNumbers& n = t.n;
  switch (check.layer) {
    case ExtremeTensionLayer::TensionSteel:
      if (*check.dt == t.s.d) {
        return "dt = d = " + t.inputLengthText(t.s.d) +
               ", the tension steel: εt = εs = " + strainText(*check.epsT);
      }
      return "dt = " + t.writer().lengthText(*check.dt) +
             ", the deepest tension bars: εt = 0.003·(dt − c)/c = " +
             substituted(constant(0.003) * S::grouped(n.length(*check.dt) - n.length(t.v.c)) /
                             n.length(t.v.c),
                         *check.epsT, kStrainDecimals);
    case ExtremeTensionLayer::CompressionSteel:
      return "dt = d' = " + t.inputLengthText(t.s.dPrime) +
             ", A's, the deepest steel in tension (As lies above the axis or is 0): εt = ε's "
             "= " +
             strainText(*check.epsT);
    case ExtremeTensionLayer::None:
      break;
  }
  return "No steel is in tension at c = " + t.writer().lengthText(t.v.c) +
         ": εt, the class and φ do not apply";
}

// φ as the class gives it: 0.90 and 0.65 as printed, a transition value rounded.
S phiFigure(const StrainCheck& check) {
  return check.strainClass == StrainClass::Transition ? S::rounded(*check.phi, 3)
                                                      : S::printed(phiText(*check.phi));
}

// " (not valid, see the scope)" where a scope issue applies.
std::string validity(const AnalysisValues& v) {
  return v.designStrengthValid ? std::string() : std::string(" (not valid, see the scope)");
}

SheetStep strainClassStep(const Steps& t) {
  const StrainCheck& check = t.v.strainCheck;
  SheetStep step{"Strength reduction factor",
                 "ACI 318-19 21.2.1, 21.2.2.1, Table 21.2.2",
                 {epsTLine(t), "εty = " + yieldStrainLine(t),
                  phiLine(check) + (check.phi ? validity(t.v) : std::string())}};
  if (check.phiMn) {
    step.lines.push_back(
        "φMn = φ·Mn = " +
        t.n.result(phiFigure(check) * t.n.moment(t.v.Mn), *check.phiMn, Q::Moment) + validity(t.v));
  }
  return step;
}

SheetStep strainLimitStep(const AnalysisValues& v) {
  const StrainCheck& check = v.strainCheck;
  const std::string epsT = "εt = " + epsTText(check);
  switch (check.strainLimit) {
    case CheckResult::Met:
      return {"Least net tensile strain of a beam",
              "ACI 318-19 9.3.3.1",
              {epsT + " ≥ 0.004: " + verdictText(CheckVerdict::Met)}};
    case CheckResult::NotMet:
      return {
          "Least net tensile strain of a beam",
          "ACI 318-19 9.3.3.1",
          {epsT + " < 0.004: " + verdictText(CheckVerdict::NotMet) + "; not permitted for a beam"}};
    case CheckResult::NotApplicable:
      break;
  }
  return {"Least net tensile strain of a beam",
          "ACI 318-19 9.3.3.1",
          {"No steel is in tension: " + std::string(verdictText(CheckVerdict::NotApplicable))}};
}

SheetStep minimumSteelStep(const Steps& t) {
  SheetStep step{"Minimum tension steel", "ACI 318-19 9.6.1.2", {}};
  if (!t.v.minimumSteel) {
    step.lines.push_back("Not applicable: the clause needs f'c, fy, bw and d greater than 0");
    return step;
  }
  const StepNumbers& n = t.n;
  const MinimumSteel& least = *t.v.minimumSteel;
  const MinimumSteelRule& rule = t.profile.minimumSteel;
  const S fc = n.ruleStrength(t.profile, t.s.fc);
  const S fy = n.ruleStrength(t.profile, t.s.fy);
  const std::string unit = rulesInSheetUnits(t.profile, t.writer().units())
                               ? ""
                               : std::string(" (f'c and fy in ") + ruleUnitName(t.profile) + ")";
  const std::string root = inputText(rule.rootFactor) + "·√f'c / fy";
  const std::string fixed = inputText(rule.fixedFactor) + " / fy";
  const std::string governing = "(" + (least.sqrtFcGoverns ? root : fixed) + ")";
  step.lines.push_back(
      root + " = " +
      substituted(constant(rule.rootFactor) * S::squareRoot(fc) / fy, least.sqrtFcRatio,
                  kStrainDecimals) +
      "; " + fixed + " = " +
      substituted(constant(rule.fixedFactor) / fy, least.fixedRatio, kStrainDecimals) + unit +
      (least.sqrtFcGoverns ? ": the first governs" : ": the second governs"));
  const double ratio = least.sqrtFcGoverns ? least.sqrtFcRatio : least.fixedRatio;
  step.lines.push_back(
      "As,min = " + governing + "·bw·d = " +
      n.result(strain(ratio) * n.inputLength(t.s.bw) * n.inputLength(t.s.d), least.AsMin, Q::Area));
  step.lines.push_back("As = " + t.writer().inputText(t.s.As, Q::Area) +
                       (least.meetsAsMin ? " ≥ As,min: " : " < As,min: ") +
                       verdictText(least.meetsAsMin ? CheckVerdict::Met : CheckVerdict::NotMet));
  return step;
}

}  // namespace

SheetPart stepsPart(const Calculation& calculation, const AnalysisValues& values) {
  const Steps t{calculation.section, values, *calculation.analysis.profile,
                StepNumbers(calculation.units)};
  SheetPart part;
  part.title = "Steps";
  part.steps = {neutralAxisStep(t),      blockDepthStep(t),       concreteStep(t),
                tensionSteelStep(t),     compressionSteelStep(t), equilibriumStep(t),
                momentStep(t),           failureConditionStep(t), strainClassStep(t),
                strainLimitStep(values), minimumSteelStep(t)};
  if (calculation.demand) {
    for (SheetStep& step : demandSteps(calculation, values, *calculation.demand)) {
      part.steps.push_back(std::move(step));
    }
  }
  return part;
}

}  // namespace tbeam
