#pragma once

// The three laws of the section, defined here once. They are inline so that the
// solver's pass (engine/section_pass.h) runs them without a call in every build type;
// everyone else calls the very same functions.
//
// The steel law and the block's force are templates on the number type: double, or a
// vector of doubles whose lanes hold sections of their own (engine/lane_solver.cpp).
// A comparison of vectors gives a mask, and a ?: on a mask picks lane by lane, so the
// same source does the same IEEE operations in every lane as it does on one double.
// They are always inlined, so that the lanes' code is made for the processor that runs it.

#include "engine/code_profile.h"
#include "engine/section_constants.h"
#include "engine/section_record.h"

namespace tbeam {

// Stress-block depth factor for a concrete strength fc (MPa), the program's rule:
// 0.85 up to and including 30, 0.65 above 58, 0.85 − ((fc − 30) × 0.05) / 7 between.
// Its constants are those of the program profile.
inline double Beta1(double fc) {
  return stressBlockFactor(kProgramProfile, fc);
}

// The steel law with its yield strain already formed: reg × Es (MPa) below the yield
// strain, fy from it on. Negative strains have no lower limit.
template <class Num>
[[gnu::always_inline]] inline Num steelStress(const Num& reg, const Num& fy, const Num& Es,
                                              const Num& yieldStrain) {
  return reg < yieldStrain ? reg * Es : fy;
}

// Steel stress (MPa) for the strain reg: elastic with Es = 200000 MPa below the
// yield strain s.fy / Es, s.fy from it on.
inline double fSteel(const SectionRecord& s, double reg) {
  return steelStress<double>(reg, s.fy, kSteelModulus, s.fy / kSteelModulus);
}

// What the concrete block reads of a section, with the products of inputs alone that
// every block of the section shares.
template <class Num>
struct BlockOf {
  Num hf, bw, fc;
  Num flangeForcePerDepth;  // (0.85 × fc) × bf: Cc of a block within the flange over a, N/mm
  Num overhangArea;         // hf × (bf − bw), mm2: the flange beside the web
};
using Block = BlockOf<double>;

inline Block blockOf(const SectionRecord& s) {
  return {s.hf, s.bw, s.fc, (0.85 * s.fc) * s.bf, s.hf * (s.bf - s.bw)};
}

// Resultant Cc (N) of the block of depth a (mm). Below the flange the area is
// Aweb + Aoverhang with Aweb = bw × a, and Cc = (Acomp × 0.85) × fc; within it,
// Cc = ((0.85 × fc) × bf) × a. The products are grouped differently in the two cases,
// as the design states them.
template <class Num>
[[gnu::always_inline]] inline Num blockForce(const BlockOf<Num>& b, const Num& a) {
  return a > b.hf ? ((b.bw * a + b.overhangArea) * 0.85) * b.fc : b.flangeForcePerDepth * a;
}

// Depth y0 (mm) of the line of action of the block of depth a below the top fibre.
inline double blockLineOfAction(const Block& b, double a) {
  if (a > b.hf) {
    const double Aweb = b.bw * a;
    const double Acomp = Aweb + b.overhangArea;
    // A block with no area has no line of action; put it at the top fibre.
    return Acomp == 0 ? 0 : ((Aweb * a) / 2 + (b.overhangArea * b.hf) / 2) / Acomp;
  }
  return a / 2;
}

// Resultant Cc (N) of the concrete block of depth a (mm) and the depth y0 (mm) of
// its line of action below the top fibre. Reads bf, hf, bw and fc; writes both
// outputs on every call.
inline void HitungBlokDesak(const SectionRecord& s, double a, double& Cc, double& y0) {
  const Block b = blockOf(s);
  Cc = blockForce(b, a);
  y0 = blockLineOfAction(b, a);
}

}  // namespace tbeam
