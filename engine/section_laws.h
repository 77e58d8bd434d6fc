#pragma once

#include "engine/section_record.h"

namespace tbeam {

// Stress-block depth factor for a concrete strength fc (MPa).
double Beta1(double fc);

// Steel stress (MPa) for the strain reg: elastic with Es = 200000 MPa below the
// yield strain, s.fy from it on. Negative strains have no lower limit.
double fSteel(const SectionRecord& s, double reg);

// Resultant Cc (N) of the concrete block of depth a (mm) and the depth y0 (mm) of
// its line of action below the top fibre. Reads bf, hf, bw and fc; writes both
// outputs on every call.
void HitungBlokDesak(const SectionRecord& s, double a, double& Cc, double& y0);

}  // namespace tbeam
