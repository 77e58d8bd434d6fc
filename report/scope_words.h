#pragma once

#include <string>

#include "engine/code_profile.h"
#include "engine/code_scope.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"
#include "report/sheet_units.h"

// The sheet's words for the limits of the code's scope (engine/code_scope.h), each with
// the clause that sets it, in the profile's own stress unit; lengths and forces in the
// sheet's units.
namespace tbeam {

// The summary's line: "f'c = 12 MPa < 17 MPa, the least for structural concrete (Table
// 19.2.1.1)".
std::string scopeIssueLine(ScopeIssue issue, const SectionRecord& s, const CodeProfile& profile,
                           const AnalysisValues& v, UnitSystem units = UnitSystem::Si);

// The scope part's sentence for the same issue.
std::string scopeIssueSentence(ScopeIssue issue, const SectionRecord& s, const CodeProfile& profile,
                               const AnalysisValues& v, UnitSystem units = UnitSystem::Si);

// What the inputs table notes beside an input that lies outside the scope, or "".
// field is the index of the input in canonical order (bf, hf, bw, d', A's, d, As, fy, f'c).
std::string scopeInputNote(std::size_t field, const ScopeIssues& issues,
                           const CodeProfile& profile);

// The summary's line for a section within every limit.
std::string withinScopeLine(const CodeProfile& profile);
std::string withinScopeSentence(const CodeProfile& profile);

}  // namespace tbeam
