#include "engine/section_laws.h"

namespace tbeam {

double Beta1(double fc) {
  if (fc <= 30) {
    return 0.85;
  }
  if (fc > 58) {
    return 0.65;
  }
  return 0.85 - ((fc - 30) * 0.05) / 7;
}

double fSteel(const SectionRecord& s, double reg) {
  const double Es = 200000;
  const double yieldStrain = s.fy / Es;
  if (reg < yieldStrain) {
    return reg * Es;
  }
  return s.fy;
}

void HitungBlokDesak(const SectionRecord& s, double a, double& Cc, double& y0) {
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

}  // namespace tbeam
