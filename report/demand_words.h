#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/demand_check.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"

// The sheet's words for a section checked against its factored moment Mu: the flexure check
// of ACI 318-19 9.5.1.1 (φMn ≥ Mu) with the utilisation Mu/φMn, and the tension steel that
// the moment requires, each in the sheet's units.
namespace tbeam {

// The summary's line of the flexure check: "Mu = 120.00 kN-m ≤ φMn = 144.72 kN-m, utilisation
// 0.829 (9.5.1.1)", OK or NOT OK as the engine's check has it.
SummaryCheck flexureSummaryCheck(const MomentCheck& check, UnitSystem units);

// The row of the checks table: "Mu ≤ φMn (9.5.1.1)" and its verdict.
SheetCheck flexureSheetCheck(const MomentCheck& check);

// "Mu = 120.00 kN-m, utilisation 0.829": what the outcome adds after φMn.
std::string demandOutcomePart(const MomentCheck& check, UnitSystem units);

// The steps of the demand: the flexure check with its utilisation, and As required, shown
// with the section solved again at that As (and at 0.1 mm² less) so that a checker can run
// the sheet's steps with it.
std::vector<SheetStep> demandSteps(const Calculation& calculation, const AnalysisValues& v,
                                   const MomentCheck& check);

// The results' rows: Mu, the utilisation and As required.
std::vector<std::vector<std::string>> demandResultRows(const MomentCheck& check, UnitSystem units);

// "As,req = 812.40 mm²", or "As,req: none (…)": a line of the tooltip's summary.
std::string requiredSteelLine(const MomentCheck& check, UnitSystem units);

// The utilisation with three decimals, more where it is near 1 and the three would hide on
// which side of it it lies: 0.829, 1.0004.
std::string utilisationText(double utilisation);

}  // namespace tbeam
