#pragma once

#include <optional>
#include <string>

#include "engine/bar_layers.h"
#include "engine/demand_check.h"
#include "report/calculation.h"
#include "text/units.h"

// What the page shows of the moments a section is checked against, beside the sheet: the
// sagging check the sheet itself carries (Calculation::demand), and the hogging check at a
// support, which the sheet does not hold, on the rectangle bw × h with the steels swapped.
namespace tbeam {

// The words of one moment's check, in the page's units.
struct MomentLines {
  std::string check;   // "OK" or "NOT OK"
  std::string line;    // "Mu = 150.00 kN-m ≤ φMn = 190.26 kN-m, utilisation 0.788 (9.5.1.1)"
  std::string failed;  // "flexure, strain limit"; "" for none
  std::string utilisation;  // "0.788"; "" where there is none
  std::string note;         // the steel required, or why there is none
};

// The sagging check as the sheet's summary words it.
MomentLines saggingLines(const MomentCheck& check, UnitSystem units);

// The hogging check in the same words, its moment named MuNeg and its strengths Mn−.
MomentLines hoggingLines(const MomentCheck& check, UnitSystem units);

// The hogging moment MuNeg (kN-m) checked on the section of calculation: the top bars in
// tension, with depths as bars or h give them.
MomentCheck checkHogging(const Calculation& calculation, const BeamDepths& depths, bool determinate,
                         double MuNeg);

// "flexure, strain limit": the failed checks as a reader says them; "" for none.
std::string failedChecksWords(FailedChecks failed);

}  // namespace tbeam
