#include "report/scope_words.h"

#include "report/profile_words.h"
#include "report/quantity_text.h"

namespace tbeam {

namespace {

std::string limitText(const CodeProfile& profile, double limit) {
  return inputText(limit) + " " + ruleUnitName(profile);
}

std::string leastFc(const CodeProfile& profile) {
  return limitText(profile, profile.scope.leastFc);
}

std::string greatestFy(const CodeProfile& profile) {
  return limitText(profile, profile.scope.greatestFy);
}

std::string lengthInput(const char* symbol, double mm, UnitSystem units) {
  return std::string(symbol) + " = " + QuantityWriter(units).inputText(mm, Quantity::Length);
}

enum InputField : std::size_t { kBf, kHf, kBw, kDPrime, kAsPrime, kD, kAs, kFy, kFc };

}  // namespace

std::string scopeIssueLine(ScopeIssue issue, const SectionRecord& s, const CodeProfile& profile,
                           const AnalysisValues& v, UnitSystem units) {
  switch (issue) {
    case ScopeIssue::ConcreteBelowLeast:
      return "f'c = " + ruleStressText(profile, s.fc, units) + " < " + leastFc(profile) +
             ", the least for structural concrete (Table 19.2.1.1)";
    case ScopeIssue::SteelAboveGreatest:
      return "fy = " + ruleStressText(profile, s.fy, units) + " > " + greatestFy(profile) +
             ", the greatest for flexure (20.2.2.4)";
    case ScopeIssue::FlangeNarrowerThanWeb:
      return lengthInput("bf", s.bf, units) + " < " + lengthInput("bw", s.bw, units) +
             ": the flange is narrower than the web";
    case ScopeIssue::CompressionSteelNotAbove:
      return lengthInput("d'", s.dPrime, units) + " ≥ " + lengthInput("d", s.d, units) +
             ": A's does not lie above the tension steel";
    case ScopeIssue::FlangeNotAboveSteel:
      return lengthInput("hf", s.hf, units) + " ≥ " + lengthInput("d", s.d, units) +
             ": the flange reaches the tension steel";
    case ScopeIssue::NoSteelInTension:
      return "no steel in tension at the solved depth (Table 21.2.2 and 9.3.3.1 do not apply)";
    case ScopeIssue::NoConcreteForce:
      break;
  }
  return "no concrete force at the solved depth (Cc = " +
         QuantityWriter(units).forceText(v.block.Cc) + ")";
}

std::string scopeIssueSentence(ScopeIssue issue, const SectionRecord& s, const CodeProfile& profile,
                               const AnalysisValues& v, UnitSystem units) {
  switch (issue) {
    case ScopeIssue::ConcreteBelowLeast:
      return "f'c = " + ruleStressText(profile, s.fc, units) + " is below " + leastFc(profile) +
             ", the least compressive strength of structural concrete in ACI 318-19 Table "
             "19.2.1.1.";
    case ScopeIssue::SteelAboveGreatest:
      return "fy = " + ruleStressText(profile, s.fy, units) + " is above " + greatestFy(profile) +
             ", the greatest yield strength that ACI 318-19 20.2.2.4 (Table 20.2.2.4(a)) allows "
             "for flexure.";
    case ScopeIssue::FlangeNarrowerThanWeb:
      return lengthInput("bf", s.bf, units) + " is less than " + lengthInput("bw", s.bw, units) +
             ": the flange is narrower than the web, which a T beam's rules do not foresee.";
    case ScopeIssue::CompressionSteelNotAbove:
      return lengthInput("d'", s.dPrime, units) + " is not less than " +
             lengthInput("d", s.d, units) +
             ": the compression steel A's does not lie above the tension steel.";
    case ScopeIssue::FlangeNotAboveSteel:
      return lengthInput("hf", s.hf, units) + " is not less than " + lengthInput("d", s.d, units) +
             ": the flange reaches down to the tension steel.";
    case ScopeIssue::NoSteelInTension:
      return "No steel is in tension at the solved depth: εt, the class and φ of ACI 318-19 "
             "Table 21.2.2 and the limit of 9.3.3.1 do not apply.";
    case ScopeIssue::NoConcreteForce:
      break;
  }
  return "The concrete carries no compression at the solved depth (Cc = " +
         QuantityWriter(units).forceText(v.block.Cc) +
         "): the section is no reinforced-concrete beam in the sense of ACI 318-19 22.2.";
}

std::string scopeInputNote(std::size_t field, const ScopeIssues& issues,
                           const CodeProfile& profile) {
  switch (field) {
    case kFc:
      return issues.contains(ScopeIssue::ConcreteBelowLeast)
                 ? "below " + leastFc(profile) + " (Table 19.2.1.1)"
                 : "";
    case kFy:
      return issues.contains(ScopeIssue::SteelAboveGreatest)
                 ? "above " + greatestFy(profile) + " (20.2.2.4)"
                 : "";
    case kBf:
      return issues.contains(ScopeIssue::FlangeNarrowerThanWeb) ? "less than bw" : "";
    case kDPrime:
      return issues.contains(ScopeIssue::CompressionSteelNotAbove) ? "not less than d" : "";
    case kHf:
      return issues.contains(ScopeIssue::FlangeNotAboveSteel) ? "not less than d" : "";
    default:
      break;
  }
  return "";
}

std::string withinScopeLine(const CodeProfile& profile) {
  return "f'c ≥ " + leastFc(profile) + ", fy ≤ " + greatestFy(profile) +
         " and the shape within the scope of ACI 318-19 (Table 19.2.1.1, 20.2.2.4)";
}

std::string withinScopeSentence(const CodeProfile& profile) {
  return "The section lies within the scope of ACI 318-19: f'c ≥ " + leastFc(profile) +
         " (Table 19.2.1.1), fy ≤ " + greatestFy(profile) +
         " for flexure (20.2.2.4), bf ≥ bw, d' < d where A's > 0, hf < d where bf > bw, and at "
         "the solved depth steel in tension and concrete in compression.";
}

}  // namespace tbeam
