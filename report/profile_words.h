#pragma once

#include <string>

#include "engine/code_profile.h"
#include "report/sheet_units.h"

// How the sheet names a code profile and states its rules, so that the assumptions, the
// steps and the title block say the same of the profile the section was solved with.
namespace tbeam {

// "MPa" or "psi": the unit in which the profile's rules read f'c and fy.
const char* ruleUnitName(const CodeProfile& profile);

// "program (the program's own rules)", "aci318-19 (ACI 318-19 in SI units)".
std::string profileTitle(const CodeProfile& profile);

// Where β1 comes from, for a step: "the program's rule", "ACI 318-19 Table 22.2.2.4.3".
std::string beta1Source(const CodeProfile& profile);

// The code's table of a code's profile, named beside another rule's value: "ACI 318-19 Table
// 22.2.2.4.3", "ACI 318-19 Table 22.2.2.4.3 in psi".
std::string beta1TableName(const CodeProfile& code);

// The β1 rule as an assumption states it.
std::string beta1RuleSentence(const CodeProfile& profile);

// "Es = 200000 MPa", or "Es = 29000000 psi (199947.96 MPa)": in the profile's unit, and in
// the sheet's where it differs.
std::string steelModulusText(const CodeProfile& profile, UnitSystem units = UnitSystem::Si);

// "max(0.25·√f'c, 1.4)·bw·d / fy with f'c and fy in MPa".
std::string minimumSteelRuleText(const CodeProfile& profile);

// An input stress in MPa as the profile's rules read it: "35 MPa", or "5076.32 psi"; as
// the inputs show it where the sheet's units are the rule's, else to two decimals.
std::string ruleStressText(const CodeProfile& profile, double stressMPa,
                           UnitSystem units = UnitSystem::Si);

// Whether the profile's rules read f'c and fy in the unit the sheet writes them in.
bool rulesInSheetUnits(const CodeProfile& profile, UnitSystem units);

// β1 with two to four decimals: 0.85, 0.80, 0.8143.
std::string beta1Text(double beta1);

}  // namespace tbeam
