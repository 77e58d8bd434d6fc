#pragma once

#include <string>

#include "engine/section_record.h"

namespace tbeam {

enum class SolveStatus { Solved, InvalidInput, NoConvergence };

struct SolveResult {
  SolveStatus status;
  int passes;  // bisection passes run (0 when the input was refused)
  // Neutral-axis depth, block depth and balanced block depth of the last pass (mm).
  double c, a, ab;
  std::string reason;  // empty when Solved; a short text for the window otherwise
};

inline constexpr const char* kUnderReinforced = "Under-reinforced Section";
inline constexpr const char* kOverReinforced = "Over-reinforded Section";

inline constexpr const char* kReasonDNotPositive = "d must be greater than 0";
inline constexpr const char* kReasonNotFinite = "inputs must be finite";
inline constexpr const char* kReasonNoBalance = "no force balance found";

// Finds the neutral axis of s by bisection on the balance of forces and writes
// Mn (kN-m), Cc, yc and failureCondition, all from the last pass. Refused and
// unsolved sections leave failureCondition empty. Always returns: the bisection
// stops as soon as its bounds can no longer move.
SolveResult solveSection(SectionRecord& s);

}  // namespace tbeam
