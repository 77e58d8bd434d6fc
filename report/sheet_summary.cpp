#include "report/sheet_summary.h"

#include <algorithm>

#include "engine/moment_solver.h"
#include "report/demand_words.h"
#include "report/profile_words.h"
#include "report/quantity_text.h"
#include "report/scope_words.h"
#include "report/sheet_words.h"

namespace tbeam {

namespace {

constexpr const char* kNotValid = " (not valid)";

std::string notValid(const AnalysisValues& v) {
  return v.designStrengthValid ? "" : kNotValid;
}

// Why Table 21.2.2 gives no class: no steel in tension, or steel without a yield strength.
std::string noClassReason(const StrainCheck& check) {
  return check.layer == ExtremeTensionLayer::None ? "no steel in tension" : "no yield strength";
}

SummaryCheck classCheck(const AnalysisValues& v) {
  const StrainCheck& check = v.strainCheck;
  if (!check.phi) {
    return {CheckVerdict::NotApplicable, "class and φ (Table 21.2.2): " + noClassReason(check)};
  }
  return {v.designStrengthValid ? CheckVerdict::Met : CheckVerdict::NotMet,
          classWords(check) + ", φ = " + phiText(*check.phi) + " (Table 21.2.2)" +
              (v.designStrengthValid ? "" : ", not valid")};
}

SummaryCheck strainLimitCheck(const AnalysisValues& v) {
  const StrainCheck& check = v.strainCheck;
  switch (check.strainLimit) {
    case CheckResult::Met:
      return {CheckVerdict::Met, "εt = " + epsTText(check) + " ≥ 0.004 (9.3.3.1)"};
    case CheckResult::NotMet:
      return {CheckVerdict::NotMet, "εt = " + epsTText(check) + " < 0.004 (9.3.3.1)"};
    case CheckResult::NotApplicable:
      break;
  }
  return {CheckVerdict::NotApplicable, "εt ≥ 0.004 (9.3.3.1): no steel in tension"};
}

SummaryCheck minimumSteelCheck(const SectionRecord& s, const AnalysisValues& v,
                               const QuantityWriter& w) {
  if (!v.minimumSteel) {
    return {CheckVerdict::NotApplicable,
            "As ≥ As,min (9.6.1.2): the clause needs f'c, fy, bw and d greater than 0"};
  }
  const bool meets = v.minimumSteel->meetsAsMin;
  return {meets ? CheckVerdict::Met : CheckVerdict::NotMet,
          "As = " + w.inputText(s.As, Quantity::Area) + (meets ? " ≥ " : " < ") +
              "As,min = " + w.areaText(v.minimumSteel->AsMin) + " (9.6.1.2)"};
}

std::string strengthPart(const AnalysisValues& v, const QuantityWriter& w) {
  const StrainCheck& check = v.strainCheck;
  if (!check.phi) {
    return "class and φ not applicable";
  }
  return classWords(check) + ", φ = " + phiText(*check.phi) + notValid(v) +
         ", φMn = " + w.momentText(*check.phiMn) + notValid(v);
}

std::string modulusWords(const CodeProfile& profile) {
  return inputText(inRuleUnit(profile, profile.Es)) + " " + ruleUnitName(profile);
}

bool anyElasticSteel(const AnalysisValues& v) {
  return !v.tension.yielded || (v.compression && !v.compression->yielded);
}

// Why the code's and the program's answers differ: their β1, their Es where a layer of steel
// is elastic; empty where neither differs.
std::string differences(const Calculation& calculation, const CodeProfile& code,
                        const AnalysisValues& byCode, const AnalysisValues& byProgram) {
  std::string why;
  if (byCode.beta1 != byProgram.beta1) {
    why = "β1 = " + beta1Text(byCode.beta1) + " by " + beta1TableName(code) + ", " +
          beta1Text(byProgram.beta1) + " by the program's rule (f'c = " +
          QuantityWriter(calculation.units).inputText(calculation.section.fc, Quantity::Strength) +
          ")";
  }
  if (code.Es != kProgramProfile.Es && (anyElasticSteel(byCode) || anyElasticSteel(byProgram))) {
    why += (why.empty() ? "" : "; ") + std::string("Es = ") + modulusWords(code) +
           " by the code, " + modulusWords(kProgramProfile) + " by the program";
  }
  return why;
}

}  // namespace

const CodeProfile& comparedProfile(const CodeProfile& profile, UnitSystem units) {
  if (profile.id != ProfileId::Program) {
    return kProgramProfile;
  }
  return units == UnitSystem::Si ? kAci318_19Profile : kAci318_19UsProfile;
}

std::vector<TitleBlockField> titleFields(const Calculation& calculation) {
  const TitleBlock& t = calculation.title;
  return {{"Project", t.project},
          {"Job no.", t.jobNumber},
          {"Member", t.member},
          {"Revision", t.revision},
          {"Made by", t.madeBy},
          {"Date made", t.madeDate},
          {"Checked by", t.checkedBy},
          {"Date checked", t.checkedDate},
          {"Code profile", profileTitle(*calculation.analysis.profile)},
          {"Units", QuantityWriter(calculation.units).systemText()}};
}

std::string titleLine(const Calculation& calculation) {
  const TitleBlock& t = calculation.title;
  std::string line;
  const auto add = [&line](const std::string& lead, const std::string& value) {
    if (!value.empty()) {
      line += (line.empty() ? "" : " · ") + lead + value;
    }
  };
  add("", t.project);
  add("job ", t.jobNumber);
  add("member ", t.member);
  add("rev. ", t.revision);
  add("made by ", t.madeBy + (t.madeDate.empty() ? "" : " " + t.madeDate));
  add("checked by ", t.checkedBy + (t.checkedDate.empty() ? "" : " " + t.checkedDate));
  add("profile ",
      std::string(calculation.analysis.profile->name) +
          (calculation.units == UnitSystem::Si ? ", SI units" : ", US customary units"));
  return line;
}

std::vector<SummaryCheck> checksSummary(const Calculation& calculation, const AnalysisValues& v) {
  const SectionRecord& s = calculation.section;
  const CodeProfile& profile = *calculation.analysis.profile;
  const QuantityWriter writer(calculation.units);
  std::vector<SummaryCheck> checks = {classCheck(v)};
  if (calculation.demand) {
    checks.push_back(flexureSummaryCheck(*calculation.demand, calculation.units));
  }
  checks.push_back(strainLimitCheck(v));
  checks.push_back(minimumSteelCheck(s, v, writer));
  if (v.scope.empty()) {
    checks.push_back({CheckVerdict::Met, withinScopeLine(profile)});
  }
  for (const ScopeIssue issue : v.scope.list()) {
    checks.push_back(
        {CheckVerdict::NotMet, scopeIssueLine(issue, s, profile, v, calculation.units)});
  }
  return checks;
}

std::optional<std::string> profileNote(const Calculation& calculation, const AnalysisValues& v) {
  const CodeProfile& profile = *calculation.analysis.profile;
  const CodeProfile& other = comparedProfile(profile, calculation.units);
  if (stressBlockFactor(other, calculation.section.fc) == v.beta1 && other.Es == profile.Es) {
    return std::nullopt;
  }
  // Solved again with the other rules; shown where an answer differs as printed.
  SectionRecord again = calculation.section;
  const SolveResult result = solveSection(again, other);
  const SectionAnalysis analysis = analyseSection(again, result);
  if (!analysis.values) {
    return std::nullopt;
  }
  const bool otherIsCode = other.id != ProfileId::Program;
  const CodeProfile& code = otherIsCode ? other : profile;
  const AnalysisValues& byCode = otherIsCode ? *analysis.values : v;
  const AnalysisValues& byProgram = otherIsCode ? v : *analysis.values;
  const QuantityWriter w(calculation.units);
  const bool sameClass = byCode.strainCheck.strainClass == byProgram.strainCheck.strainClass;
  const std::string why = differences(calculation, code, byCode, byProgram);
  if ((w.momentText(byCode.Mn) == w.momentText(byProgram.Mn) && sameClass) || why.empty()) {
    return std::nullopt;
  }
  std::string note = why + ": Mn = " + w.momentText(byCode.Mn) + " by the code, " +
                     w.momentText(byProgram.Mn) + " by the program";
  if (!sameClass) {
    note += "; " + classWords(byCode.strainCheck) + " by the code, " +
            classWords(byProgram.strainCheck) + " by the program";
  }
  return note;
}

std::string solvedOutcome(const Calculation& calculation, const AnalysisValues& v,
                          const std::vector<SummaryCheck>& checks) {
  std::string failed;
  // The first line, the class, fails only for want of scope, which the lines after it say.
  for (std::size_t i = 1; i < checks.size(); ++i) {
    if (checks[i].verdict == CheckVerdict::NotMet) {
      failed += (failed.empty() ? "" : "; ") + checks[i].text;
    }
  }
  // Without φ there is no design strength to pass; say why, unless a failure says more.
  if (failed.empty() && !v.strainCheck.phi) {
    failed = checks.front().text;
  }
  const QuantityWriter w(calculation.units);
  std::string result =
      "Mn = " + w.momentText(v.Mn) + ", " + v.failureCondition + "; " + strengthPart(v, w);
  // Where the flexure check failed, its line above says all of it.
  if (calculation.demand && !calculation.demand->failed.contains(DemandCheck::Flexure)) {
    result += "; " + demandOutcomePart(*calculation.demand, calculation.units);
  }
  return failed.empty() ? "OK: " + result : "NOT OK: " + failed + "; " + result;
}

bool passesEveryCheck(const AnalysisValues& v, const std::vector<SummaryCheck>& checks) {
  return v.strainCheck.phi &&
         std::none_of(checks.begin(), checks.end(), [](const SummaryCheck& check) {
           return check.verdict == CheckVerdict::NotMet;
         });
}

}  // namespace tbeam
