#pragma once

#include <string>
#include <vector>

#include "engine/code_profile.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"
#include "report/sheet_units.h"

namespace tbeam {

// The lines of the neutral-axis step: the balance ΣC = ΣT as it holds in the regime of the
// solved depth (the block in the flange or the web; A's compressed or stretched, elastic or
// yielded; As yielded or elastic), with the symbols, then with the numbers in, gathered
// into a polynomial in c (a quadratic wherever a steel layer is elastic) and its root, so
// that a reader can solve it by hand. The coefficients are printed with as many digits as
// it takes for the root of the printed polynomial to give the printed c. Where no such
// equation can be written (no concrete force and no steel force that depends on c), the
// lines say so, and c is the bisection's. The forces are in N in SI and in kip in US
// customary units, the depths in mm or in.
std::vector<std::string> balanceEquationLines(const SectionRecord& s, const AnalysisValues& v,
                                              const CodeProfile& profile,
                                              UnitSystem units = UnitSystem::Si);

}  // namespace tbeam
