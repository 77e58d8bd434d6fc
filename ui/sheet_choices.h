#pragma once

#include "defaults/sheet_fields_file.h"
#include "engine/code_profile.h"
#include "report/calculation.h"

// The reader's choices of a sheet, as the side file keeps them, turned into what a
// calculation is computed with. The view, its copy and PDF, and tbeam --sheet all go
// through here, so that they give one sheet for one section and one side file.
namespace tbeam {

// The code profile of the rules in the units: ACI 318-19 in the edition of the units, its
// inch-pound one with US customary units.
const CodeProfile& profileFor(RulesChoice rules, UnitSystem units);

// What the sheet is computed with: the units, profileFor the rules, and Mu in kN-m.
CalculationChoices calculationChoices(const SheetChoices& choices);

}  // namespace tbeam
