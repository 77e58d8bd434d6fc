#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/calculation.h"
#include "report/calculation_sheet.h"

// The top of the sheet: what a checking engineer reads first. The title block, the checks
// summary, the one-line outcome and the tooltip's lines.
namespace tbeam {

// Project, job number, member, revision, made by and date, checked by and date, the code
// profile and the units: in pairs, as a grid of two fields a row shows them.
std::vector<TitleBlockField> titleFields(const Calculation& calculation);

// "Bridge Street · job 1234 · member B-14 · rev. A · made by AB 2026-01-31 · profile
// program, SI units": the fields filled in, then the profile and the units.
std::string titleLine(const Calculation& calculation);

// One line per check of a solved section: the class and φ, the flexure check against Mu where
// there is a moment, 9.3.3.1, 9.6.1.2, then each limit of the code's scope that the section
// lies outside, or one line that it lies within.
std::vector<SummaryCheck> checksSummary(const Calculation& calculation, const AnalysisValues& v);

// The profile a sheet is compared with: the program's for the code's profiles, and for the
// program's the code's in the sheet's units (aci318-19 in SI, aci318-19-us in US units).
const CodeProfile& comparedProfile(const CodeProfile& profile, UnitSystem units);

// Where the profile's and the compared profile's rules (β1, Es) give the section a different
// Mn or class as printed: both answers and why.
std::optional<std::string> profileNote(const Calculation& calculation, const AnalysisValues& v);

// "OK: Mn = …" or "NOT OK: <each failed check>; Mn = …", with Mu and the utilisation after
// φMn where there is a moment.
std::string solvedOutcome(const Calculation& calculation, const AnalysisValues& v,
                          const std::vector<SummaryCheck>& checks);

// Whether the section has a design strength (a φ) and no line of the summary is NOT OK.
bool passesEveryCheck(const AnalysisValues& v, const std::vector<SummaryCheck>& checks);

}  // namespace tbeam
