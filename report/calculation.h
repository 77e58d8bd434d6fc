#pragma once

#include <optional>

#include "engine/code_profile.h"
#include "engine/demand_check.h"
#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"
#include "report/sheet_units.h"
#include "report/title_block.h"

namespace tbeam {

// The reason a Calculation gives before anything was computed.
inline constexpr const char* kReasonNotComputed = "nothing computed yet";

// One computation as a face shows it: the record as the solver left it (its nine inputs
// are those of the computation, whatever the window's boxes hold since), the solver's
// result and the analysis of both, the title block it is filed under, the units it is
// written in and the moment it is checked against. Every rendering of the calculation sheet
// starts here. The values are the engine's, in SI, whatever the units of the sheet.
struct Calculation {
  SectionRecord section;
  SolveResult result{SolveStatus::NoConvergence, 0, 0, 0, 0, kReasonNotComputed};
  SectionAnalysis analysis{SolveStatus::NoConvergence, kReasonNotComputed, 0, std::nullopt};
  TitleBlock title = {};  // as the user filled it in; calculationOf leaves it empty
  UnitSystem units = UnitSystem::Si;
  // The sagging moment Mu checked with the section's profile, As required searched; empty
  // where no moment was given.
  std::optional<MomentCheck> demand = std::nullopt;
  // The deepest layer of the tension bars, where bars lie in layers: εt is taken there.
  std::optional<double> dt = std::nullopt;
};

// Analyses a solved record; result is what solveSection returned for it, dt as above.
Calculation calculationOf(const SectionRecord& solved, const SolveResult& result,
                          std::optional<double> dt = std::nullopt);

// What a reader chooses of a calculation: the units it is written in, the profile it is
// solved with, and the factored moment it is checked against.
struct CalculationChoices {
  UnitSystem units = UnitSystem::Si;
  const CodeProfile* profile = &kProgramProfile;
  std::optional<double> Mu;  // sagging, kN-m
  std::optional<double> dt;  // the deepest layer of the tension bars, mm, where known
};

// Solves the nine inputs of s with the chosen profile, analyses them and checks the moment.
Calculation calculationFor(const SectionRecord& s, const CalculationChoices& choices);

// The same for a record the program's profile has solved already (result): its solve is kept
// where the choices name that profile.
Calculation calculationFor(const SectionRecord& solved, const SolveResult& result,
                           const CalculationChoices& choices);

// The sagging check of Mu on the calculation's section and profile: φMn, the utilisation, the
// checks and As required.
MomentCheck demandCheck(const Calculation& calculation, double Mu);

}  // namespace tbeam
