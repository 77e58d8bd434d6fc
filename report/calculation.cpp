#include "report/calculation.h"

namespace tbeam {

Calculation calculationOf(const SectionRecord& solved, const SolveResult& result,
                          std::optional<double> dt) {
  Calculation calculation;
  calculation.section = solved;
  calculation.result = result;
  calculation.analysis = analyseSection(solved, result, dt);
  calculation.dt = dt;
  return calculation;
}

MomentCheck demandCheck(const Calculation& calculation, double Mu) {
  DemandScratch scratch;
  Demands demands;
  demands.Mu = Mu;
  BeamDepths depths;
  depths.dt = calculation.dt;
  const BeamCheck beam =
      checkBeam(calculation.section, depths, demands, scratch, *calculation.analysis.profile);
  return *beam.sagging;
}

Calculation calculationFor(const SectionRecord& solved, const SolveResult& result,
                           const CalculationChoices& choices) {
  Calculation calculation;
  if (choices.profile->id == result.profile->id) {
    calculation = calculationOf(solved, result, choices.dt);
  } else {
    SectionRecord again = solved;
    const SolveResult byChoice = solveSection(again, *choices.profile);
    calculation = calculationOf(again, byChoice, choices.dt);
  }
  calculation.units = choices.units;
  if (choices.Mu) {
    calculation.demand = demandCheck(calculation, *choices.Mu);
  }
  return calculation;
}

Calculation calculationFor(const SectionRecord& s, const CalculationChoices& choices) {
  SectionRecord solved = s;
  const SolveResult result = solveSection(solved, *choices.profile);
  return calculationFor(solved, result, choices);
}

}  // namespace tbeam
