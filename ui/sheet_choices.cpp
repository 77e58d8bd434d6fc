#include "ui/sheet_choices.h"

namespace tbeam {

const CodeProfile& profileFor(RulesChoice rules, UnitSystem units) {
  if (rules == RulesChoice::Program) {
    return kProgramProfile;
  }
  return units == UnitSystem::UsCustomary ? kAci318_19UsProfile : kAci318_19Profile;
}

CalculationChoices calculationChoices(const SheetChoices& choices) {
  CalculationChoices chosen;
  chosen.units = choices.units;
  chosen.profile = &profileFor(choices.rules, choices.units);
  if (choices.Mu) {
    chosen.Mu = toSi(choices.Mu->value, choices.Mu->unit);
  }
  return chosen;
}

}  // namespace tbeam
