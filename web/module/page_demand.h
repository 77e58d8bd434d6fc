#pragma once

#include <string>

#include "engine/demand_check.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"

// A factored moment Mu checked on the page beside the calculation: the engine's demand
// check of the sagging moment, and the lines the page adds for it to the sheet's checks
// summary, so that its headline, its summary and every rendering of it say whether the
// section carries Mu. The sheet's own parts are left as they are.
namespace tbeam {

// The sagging moment Mu (kN-m) checked on the section of calculation, as it was solved,
// with the tension steel it would need.
MomentCheck checkSagging(const Calculation& calculation, double Mu);

// The utilisation with two decimals, or more where two would show a failing one as 1.00:
// "0.79", "1.0000001".
std::string utilisationText(double utilisation);

// The summary's line for flexure, φMn ≥ Mu (9.5.1.1): "Mu = 150 kN-m ≤ φMn = 190.26 kN-m,
// utilisation 0.79 (9.5.1.1)", NOT OK above 1 and wherever φMn is not the code's or there
// is none.
SummaryCheck flexureCheck(const MomentCheck& check);

// What the steel required for Mu is: "As required for Mu = 150 kN-m, all else fixed:
// 760.12 mm² (As = 982 mm²)", or why there is none.
std::string requiredSteelNote(const MomentCheck& check);

// The names of the failed checks as a reader says them: "flexure, strain limit"; "" for none.
std::string failedChecksWords(FailedChecks failed);

// The sheet with the flexure line among its checks, after 9.6.1.2, and the note on the
// steel required: its outcome, its passing and its summary lines follow. An unsolved
// sheet, which has no checks, is left as it is.
void addDemand(CalculationSheet& sheet, const Calculation& calculation, const MomentCheck& check);

}  // namespace tbeam
