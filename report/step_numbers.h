#pragma once

#include <string>

#include "engine/code_profile.h"
#include "report/quantity_text.h"
#include "report/substitution.h"

namespace tbeam {

// The numbers a step puts into its formulas, in the sheet's units, and the conversions a
// formula writes out where its units call for one: in SI a force in kN is MPa × mm² / 1000
// and a moment in kN-m is kN × mm / 1000; in US customary units a force in kip is ksi × in²
// (or psi × in² / 1000) and a moment in kip-ft is kip × in / 12. Every value comes in the
// engine's SI units.
class StepNumbers {
 public:
  explicit StepNumbers(UnitSystem units) : writer_(units) {}
  const QuantityWriter& writer() const { return writer_; }
  bool si() const { return writer_.units() == UnitSystem::Si; }

  // An input: whole in SI, as the box shows it; converted and trimmed in US units.
  Substitution input(double si, Quantity quantity) const;
  Substitution inputLength(double mm) const { return input(mm, Quantity::Length); }
  Substitution inputArea(double mm2) const { return input(mm2, Quantity::Area); }
  Substitution inputStrength(double MPa) const { return input(MPa, Quantity::Strength); }
  // A computed value, rounded to the writer's decimals for its quantity.
  Substitution rounded(double si, Quantity quantity) const;
  Substitution length(double mm) const { return rounded(mm, Quantity::Length); }
  Substitution stress(double MPa) const { return rounded(MPa, Quantity::Stress); }
  Substitution force(double newtons) const { return rounded(newtons, Quantity::Force); }
  Substitution moment(double kNm) const { return rounded(kNm, Quantity::Moment); }
  // A constant of a profile in the sheet's strength unit (MPa or psi): whole where it is.
  Substitution strengthConstant(double MPa) const;
  // f'c or fy as the profile's rule reads it: in MPa or psi, whatever the sheet's units.
  Substitution ruleStrength(const CodeProfile& profile, double MPa) const;

  // A stress times an area, as a force.
  Substitution stressAreaToForce(Substitution product) const;
  // A strength (MPa, psi) times an area, as a force: / 1000 in both systems.
  Substitution strengthAreaToForce(Substitution product) const;
  // A strength (MPa, psi) as a stress (MPa, ksi).
  Substitution strengthToStress(Substitution strength) const;
  // A force times a length, as a moment.
  Substitution forceLengthToMoment(Substitution product) const;
  // A strength times an area (or a length, per unit depth), as the balance of forces writes
  // it: in N in SI, in kip in US units.
  Substitution strengthAreaToBalanceForce(Substitution product) const;
  const char* balanceForceUnit() const;           // "N", "kip"
  const char* balanceForcePerLengthUnit() const;  // "N/mm", "kip/in"

  // A value in the quantity's unit, and its decimals.
  double shown(double si, Quantity quantity) const { return writer_.shown(si, quantity); }
  int decimals(Quantity quantity) const { return writer_.decimals(quantity); }
  // "formula's numbers = result unit", the result at the quantity's decimals.
  std::string result(const Substitution& formula, double si, Quantity quantity) const;

 private:
  QuantityWriter writer_;
};

}  // namespace tbeam
