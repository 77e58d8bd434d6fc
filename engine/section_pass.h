#pragma once

// One pass of the solver: every force of the section at a trial depth c of the neutral
// axis. The bisection runs it for every trial and the analysis once more at the solved
// depth, so both see the same bits. Its operations keep the order and grouping that
// the design states; any other grouping could move the last bit of a force or of Mn.
//
// The forces of a pass, all that steers the bisection, are a template on the number
// type, as the laws are (engine/section_laws.h): on a double for one section, on a
// vector for one section a lane. The rest of a pass, the line of action of Cc and the
// moment, is formed only for the pass whose results are kept.

#include <utility>

#include "engine/code_profile.h"
#include "engine/section_constants.h"
#include "engine/section_laws.h"
#include "engine/section_record.h"

namespace tbeam {

// What a comparison of two Nums gives: bool for a double, a vector of all-ones or zero
// integers for a vector of doubles.
template <class Num>
using MaskOf = decltype(std::declval<Num>() < std::declval<Num>());

// What every pass of one solve reads: the inputs, and the same operations on the same
// inputs as a pass would repeat, formed once.
template <class Num>
struct PassConstantsOf {
  Num d, dPrime, As, AsPrime, fy;
  BlockOf<Num> block;
  Num beta1;        // the profile's β1 for f'c
  Num Es;           // MPa
  Num yieldStrain;  // fy / Es
};
using PassConstants = PassConstantsOf<double>;

inline PassConstants passConstants(const SectionRecord& s, const CodeProfile& profile) {
  return {s.d,
          s.dPrime,
          s.As,
          s.AsPrime,
          s.fy,
          blockOf(s),
          stressBlockFactor(profile, s.fc),
          profile.Es,
          s.fy / profile.Es};
}

// Every member is written by passForces.
template <class Num>
struct PassForcesOf {
  Num c;  // trial depth of the neutral axis, mm
  Num a;  // block depth β1·c, mm
  Num Cc;
  Num epsS, fs, T;         // the tension steel, elongation and tension positive
  MaskOf<Num> compressed;  // c > d': A's lies above the axis and pushes
  // A's: magnitudes, as the steel law takes them; `compressed` gives their sense.
  Num epsSPrime, fsPrime, Cs;
  Num sumC, sumT, imbalance;  // N; imbalance = sumT − sumC
};
using PassForces = PassForcesOf<double>;

template <class Num>
[[gnu::always_inline]] inline PassForcesOf<Num> passForces(const PassConstantsOf<Num>& k,
                                                           const Num& c) {
  PassForcesOf<Num> p;
  p.c = c;
  p.a = k.beta1 * c;
  p.Cc = blockForce(k.block, p.a);
  p.epsS = (kConcreteCrushingStrain * (k.d - c)) / c;
  p.fs = steelStress(p.epsS, k.fy, k.Es, k.yieldStrain);
  p.T = k.As * p.fs;
  p.compressed = c > k.dPrime;
  p.epsSPrime = (kConcreteCrushingStrain * (p.compressed ? c - k.dPrime : k.dPrime - c)) / c;
  p.fsPrime = steelStress(p.epsSPrime, k.fy, k.Es, k.yieldStrain);
  p.Cs = k.AsPrime * p.fsPrime;
  p.sumC = p.compressed ? p.Cc + p.Cs : p.Cc;
  p.sumT = p.compressed ? p.T : p.T + p.Cs;
  p.imbalance = p.sumT - p.sumC;
  return p;
}

struct SectionPass : PassForces {
  double yc = 0;                  // depth of Cc's line of action, mm
  double armConcreteTension = 0;  // d − yc, mm
  double armSteelPrime = 0;       // d − d' while A's pushes, d' − yc while it pulls
  double MnNmm = 0;
};

// The pass at c, whole: its forces, Cc's line of action and the moment.
inline SectionPass sectionPass(const PassConstants& k, double c) {
  SectionPass p{passForces(k, c)};
  p.yc = blockLineOfAction(k.block, p.a);
  p.armConcreteTension = k.d - p.yc;
  if (p.compressed) {
    p.armSteelPrime = k.d - k.dPrime;
    p.MnNmm = p.Cc * p.armConcreteTension + p.Cs * p.armSteelPrime;  // about the tension steel
  } else {
    p.armSteelPrime = k.dPrime - p.yc;
    p.MnNmm = p.T * p.armConcreteTension + p.Cs * p.armSteelPrime;  // about the line of Cc
  }
  return p;
}

}  // namespace tbeam
