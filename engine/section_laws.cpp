#include "engine/section_laws.h"

#include "engine/section_laws_inline.h"

namespace tbeam {

double Beta1(double fc) {
  return laws::beta1(fc);
}

double fSteel(const SectionRecord& s, double reg) {
  return laws::steelStress(s, reg);
}

void HitungBlokDesak(const SectionRecord& s, double a, double& Cc, double& y0) {
  laws::compressionBlock(s, a, Cc, y0);
}

}  // namespace tbeam
