#include "report/step_numbers.h"

#include <cmath>

namespace tbeam {

namespace {

using S = Substitution;

constexpr double kThousand = 1000;
constexpr double kInchesPerFoot = 12;

}  // namespace

S StepNumbers::input(double si, Quantity quantity) const {
  if (this->si()) {
    return S::exact(si);
  }
  return S::trimmed(shown(si, quantity), writer_.inputDecimals(quantity));
}

S StepNumbers::rounded(double si, Quantity quantity) const {
  return S::rounded(shown(si, quantity), decimals(quantity));
}

S StepNumbers::strengthConstant(double MPa) const {
  const double value = shown(MPa, Quantity::Strength);
  const double whole = std::round(value);
  // 29,000,000 psi through MPa and back may miss the whole number by a unit of its last bit.
  return std::fabs(value - whole) <= 1e-9 * std::fabs(value) ? S::exact(whole)
                                                             : S::rounded(value, 2);
}

S StepNumbers::ruleStrength(const CodeProfile& profile, double MPa) const {
  if (si() && profile.ruleUnit == StressUnit::MPa) {
    return S::exact(MPa);
  }
  return S::trimmed(inRuleUnit(profile, MPa), 2);
}

S StepNumbers::stressAreaToForce(S product) const {
  return si() ? std::move(product) / S::exact(kThousand) : std::move(product);
}

S StepNumbers::strengthAreaToForce(S product) const {
  return std::move(product) / S::exact(kThousand);
}

S StepNumbers::strengthToStress(S strength) const {
  return si() ? std::move(strength) : std::move(strength) / S::exact(kThousand);
}

S StepNumbers::forceLengthToMoment(S product) const {
  return std::move(product) / S::exact(si() ? kThousand : kInchesPerFoot);
}

S StepNumbers::strengthAreaToBalanceForce(S product) const {
  return si() ? std::move(product) : std::move(product) / S::exact(kThousand);
}

const char* StepNumbers::balanceForceUnit() const {
  return si() ? "N" : "kip";
}

const char* StepNumbers::balanceForcePerLengthUnit() const {
  return si() ? "N/mm" : "kip/in";
}

std::string StepNumbers::result(const S& formula, double si, Quantity quantity) const {
  return substituted(formula, shown(si, quantity), decimals(quantity)) + " " +
         std::string(writer_.unit(quantity));
}

}  // namespace tbeam
