#pragma once

#include <string_view>

#include "text/units.h"

// The one conversion of each SI value the engine gives (mm, mm², MPa, N, kN-m) into the
// units a calculation document is written in, with the exact factors of
// engine/unit_factors.h. The engine's values are never converted back: a document in US
// customary units is the same calculation, written in other units.
namespace tbeam {

// The unit of a quantity as the document writes it: mm, mm², MPa, MPa, kN, kN-m in SI;
// in, in², psi, ksi, kip, kip-ft in US customary units.
std::string_view unitSymbol(Quantity quantity, UnitSystem units);

// An SI value (mm, mm², MPa, MPa, N, kN-m) in the quantity's unit. A force is written in kN
// in SI, so it is divided by 1000; every other SI value goes through unchanged.
double shownValue(double si, Quantity quantity, UnitSystem units);

}  // namespace tbeam
