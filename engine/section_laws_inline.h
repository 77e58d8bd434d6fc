#pragma once

// The section laws themselves, kept inline so that the solver's bisection loop,
// which calls them four times a pass, pays no call overhead. Everyone else calls
// the functions of section_laws.h.

#include "engine/section_record.h"

namespace tbeam::laws {

inline double beta1(double fc) {
  if (fc <= 30) {
    return 0.85;
  }
  if (fc > 58) {
    return 0.65;
  }
  return 0.85 - ((fc - 30) * 0.05) / 7;
}

inline double steelStress(const SectionRecord& s, double reg) {
  const double Es = 200000;
  const double yieldStrain = s.fy / Es;
  if (reg < yieldStrain) {
    return reg * Es;
  }
  return s.fy;
}

inline void compressionBlock(const SectionRecord& s, double a, double& Cc, double& y0) {
  if (a > s.hf) {
    const double Aweb = s.bw * a;
    const double Aoverhang = s.hf * (s.bf - s.bw);
    const double Acomp = Aweb + Aoverhang;
    // A block with no area has no line of action; put it at the top fibre.
    y0 = Acomp == 0 ? 0 : ((Aweb * a) / 2 + (Aoverhang * s.hf) / 2) / Acomp;
    Cc = (Acomp * 0.85) * s.fc;
    return;
  }
  Cc = ((0.85 * s.fc) * s.bf) * a;
  y0 = a / 2;
}

}  // namespace tbeam::laws
