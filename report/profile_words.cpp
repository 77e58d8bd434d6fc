#include "report/profile_words.h"

#include "report/quantity_text.h"
#include "report/substitution.h"
#include "text/fixed_text.h"

namespace tbeam {

const char* ruleUnitName(const CodeProfile& profile) {
  return profile.ruleUnit == StressUnit::psi ? "psi" : "MPa";
}

std::string profileTitle(const CodeProfile& profile) {
  switch (profile.id) {
    case ProfileId::Program:
      return std::string(profile.name) + " (the program's own rules)";
    case ProfileId::Aci318_19:
      return std::string(profile.name) + " (ACI 318-19 in SI units)";
    case ProfileId::Aci318_19Us:
      break;
  }
  return std::string(profile.name) + " (ACI 318-19 in inch-pound units)";
}

std::string beta1Source(const CodeProfile& profile) {
  switch (profile.id) {
    case ProfileId::Program:
      return "the program's rule";
    case ProfileId::Aci318_19:
      return "ACI 318-19 Table 22.2.2.4.3";
    case ProfileId::Aci318_19Us:
      break;
  }
  return "ACI 318-19 Table 22.2.2.4.3, in psi";
}

std::string beta1TableName(const CodeProfile& code) {
  return code.id == ProfileId::Aci318_19Us ? "ACI 318-19 Table 22.2.2.4.3 in psi"
                                           : "ACI 318-19 Table 22.2.2.4.3";
}

bool rulesInSheetUnits(const CodeProfile& profile, UnitSystem units) {
  return (profile.ruleUnit == StressUnit::MPa) == (units == UnitSystem::Si);
}

std::string ruleStressText(const CodeProfile& profile, double stressMPa, UnitSystem units) {
  if (rulesInSheetUnits(profile, units)) {
    return QuantityWriter(units).inputText(stressMPa, Quantity::Strength);
  }
  return trimmedText(inRuleUnit(profile, stressMPa), 2) + " " + ruleUnitName(profile);
}

std::string beta1RuleSentence(const CodeProfile& profile) {
  const Beta1Rule& rule = profile.beta1;
  const std::string unit = std::string(" ") + ruleUnitName(profile);
  const std::string steps =
      "0.85 up to f'c = " + inputText(rule.plateauLimit) + unit + ", 0.05 less for every " +
      inputText(rule.step) + unit + " above that, and 0.65 " +
      (rule.floorIncludesLimit ? "from " : "above ") + inputText(rule.floorLimit) + unit;
  if (profile.id == ProfileId::Program) {
    return "β1 is the program's: " + steps +
           " (ACI 318-19 Table 22.2.2.4.3 steps at 28 and 55 MPa instead).";
  }
  return "β1 is that of " + beta1Source(profile) + ": " + steps + ".";
}

std::string steelModulusText(const CodeProfile& profile, UnitSystem units) {
  const std::string own =
      "Es = " + inputText(inRuleUnit(profile, profile.Es)) + " " + ruleUnitName(profile);
  if (rulesInSheetUnits(profile, units)) {
    return own;
  }
  const QuantityWriter writer(units);
  const double shown = writer.shown(profile.Es, Quantity::Strength);
  return own + " (" + fixedText(shown, 2) + " " + std::string(writer.unit(Quantity::Strength)) +
         ")";
}

std::string minimumSteelRuleText(const CodeProfile& profile) {
  const MinimumSteelRule& rule = profile.minimumSteel;
  return "max(" + inputText(rule.rootFactor) + "·√f'c, " + inputText(rule.fixedFactor) +
         ")·bw·d / fy with f'c and fy in " + ruleUnitName(profile);
}

std::string beta1Text(double beta1) {
  std::string text = trimmedText(beta1, 4);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    text += ".00";
  } else if (text.size() - point < 3) {
    text.append(3 - (text.size() - point), '0');
  }
  return text;
}

}  // namespace tbeam
