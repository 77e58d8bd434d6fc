#include "report/demand_words.h"

#include <array>
#include <cstring>
#include <utility>

#include "report/quantity_text.h"
#include "report/sheet_words.h"
#include "report/step_numbers.h"
#include "report/substitution.h"
#include "text/fixed_text.h"

namespace tbeam {

namespace {

using S = Substitution;
using Q = Quantity;

constexpr int kUtilisationDecimals = 3;
constexpr int kMostMoreDecimals = 10;
constexpr const char* kFlexureClause = "9.5.1.1";

// The text of a value on one side of a limit with the fewest decimals, from decimals on, at
// which it still reads on that side: 1.0004 rather than 1.000 above 1, 399.995 rather than
// 400.00 below 400.
std::string textAbove(double value, double limit, int decimals) {
  for (int d = decimals; d <= decimals + kMostMoreDecimals; ++d) {
    const std::string text = fixedText(value, d);
    if (printedNumber(text) > limit) {
      return text;
    }
  }
  return fixedText(value, decimals);
}

std::string textBelow(double value, double limit, int decimals) {
  for (int d = decimals; d <= decimals + kMostMoreDecimals; ++d) {
    const std::string text = fixedText(value, d);
    if (printedNumber(text) < limit) {
      return text;
    }
  }
  return fixedText(value, decimals);
}

// The same pair written with one count of decimals: the fewest from decimals on at which the
// larger reads as larger.
std::pair<std::string, std::string> textsApart(double larger, double smaller, int decimals) {
  for (int d = decimals; d <= decimals + kMostMoreDecimals; ++d) {
    const std::string one = fixedText(larger, d);
    const std::string two = fixedText(smaller, d);
    if (printedNumber(one) > printedNumber(two)) {
      return {one, two};
    }
  }
  return {fixedText(larger, decimals), fixedText(smaller, decimals)};
}

bool flexureFailed(const MomentCheck& check) {
  return check.failed.contains(DemandCheck::Flexure);
}

CheckVerdict flexureVerdict(const MomentCheck& check) {
  return flexureFailed(check) ? CheckVerdict::NotMet : CheckVerdict::Met;
}

std::string muText(const MomentCheck& check, const QuantityWriter& writer) {
  return "Mu = " + writer.inputText(check.Mu, Q::Moment);
}

// Mu as printed, the value a reader compares φMn with.
double printedMu(const MomentCheck& check, const QuantityWriter& writer) {
  return printedNumber(writer.inputNumber(check.Mu, Q::Moment));
}

// A φMn below Mu, written so that it reads below Mu as printed.
std::string phiMnBelowMu(double phiMn, const MomentCheck& check, const QuantityWriter& writer) {
  return textBelow(writer.shown(phiMn, Q::Moment), printedMu(check, writer),
                   writer.decimals(Q::Moment)) +
         " " + std::string(writer.unit(Q::Moment));
}

// "≤ φMn = 144.72 kN-m" or "> φMn = 144.72 kN-m", Mu's side of the design strength.
std::string comparedWithPhiMn(const MomentCheck& check, const QuantityWriter& writer) {
  const double phiMn = *check.phiMn;
  if (check.Mu <= phiMn) {
    return " ≤ φMn = " + writer.momentText(phiMn);
  }
  return " > φMn = " + phiMnBelowMu(phiMn, check, writer);
}

// Why there is no utilisation to compare: the check was not made, or φMn is missing, zero or
// not the code's.
std::string flexureProblem(const MomentCheck& check, const QuantityWriter& writer) {
  if (check.status != CheckStatus::Checked) {
    return std::string("not checked: ") + check.reason;
  }
  if (!check.phiMn) {
    return "no design strength, for the class and φ do not apply";
  }
  if (!check.designStrengthValid) {
    return "φMn = " + writer.momentText(*check.phiMn) + " is not the code's outside its scope";
  }
  return "φMn = " + writer.momentText(*check.phiMn);
}

bool comparable(const MomentCheck& check) {
  return check.status == CheckStatus::Checked && check.phiMn && check.designStrengthValid;
}

// The section of the check with another area of tension steel, solved and analysed.
std::optional<AnalysisValues> valuesWith(const Calculation& calculation, double As) {
  SectionRecord s = calculation.section;
  s.As = As;
  const SolveResult result = solveSection(s, *calculation.analysis.profile);
  SectionAnalysis analysis = analyseSection(s, result);
  return std::move(analysis.values);
}

struct ReasonWords {
  const char* reason;
  const char* words;
};

// The engine's reasons for an empty As required, as the sheet says them.
constexpr std::array<ReasonWords, 6> kRequiredSteelReasons = {{
    {kReasonNoDemand, "Mu = 0: no steel is needed for strength, and As,min governs (9.6.1.2)"},
    {kReasonStrainLimitCapsAs,
     "no As meets Mu with εt ≥ 0.004 (9.3.3.1): compression steel or a larger section is "
     "needed"},
    {kReasonOutsideScope, "not searched: the section lies outside the code's scope"},
    {kReasonNoYieldStrain, "not searched: there is no yield strain, fy must be above 0"},
    {kReasonTrialNotSolved, "a trial As could not be solved"},
    {kReasonSearchTooLong, "no answer within the search's solves"},
}};

std::string requiredSteelReason(const char* reason) {
  for (const ReasonWords& each : kRequiredSteelReasons) {
    if (std::strcmp(each.reason, reason) == 0) {
      return each.words;
    }
  }
  return reason;
}

SheetStep flexureStep(const MomentCheck& check, UnitSystem units) {
  const QuantityWriter writer(units);
  const StepNumbers n(units);
  SheetStep step{"Flexure against the factored moment",
                 "ACI 318-19 9.5.1.1, 21.2.1",
                 {muText(check, writer) + ", sagging: the flange in compression"}};
  if (!comparable(check) || !check.utilisation) {
    step.lines.push_back(flexureProblem(check, writer) + ": " + verdictText(flexureVerdict(check)));
    return step;
  }
  const std::string printed = utilisationText(*check.utilisation);
  const int decimals = static_cast<int>(printed.size() - printed.find('.') - 1);
  const S formula = n.input(check.Mu, Q::Moment) / n.moment(*check.phiMn);
  step.lines.push_back("utilisation = Mu / φMn = " +
                       substituted(formula, *check.utilisation, decimals));
  step.lines.push_back(std::string(flexureFailed(check) ? "Mu > φMn: " : "Mu ≤ φMn: ") +
                       verdictText(flexureVerdict(check)) +
                       (flexureFailed(check) ? "; the section does not carry Mu" : ""));
  return step;
}

// "With As = 812.40 mm²: c = …, εt = …, φ = 0.90, φMn = 120.08 kN-m"
std::string solvedWithLine(const std::string& area, const AnalysisValues& v,
                           const QuantityWriter& writer) {
  const StrainCheck& check = v.strainCheck;
  std::string line = "With As = " + area + " " + std::string(writer.unit(Q::Area)) +
                     ": c = " + writer.lengthText(v.c) + ", εt = " + epsTText(check);
  if (check.phi) {
    line += ", φ = " + phiText(*check.phi);
  }
  return line;
}

SheetStep requiredSteelStep(const Calculation& calculation, const MomentCheck& check) {
  const QuantityWriter writer(calculation.units);
  SheetStep step{"Tension steel required", "ACI 318-19 9.5.1.1, 9.3.3.1", {}};
  const SteelRequired& required = check.required;
  if (!required.As) {
    step.lines.push_back("As,req: none, " + requiredSteelReason(required.reason));
    return step;
  }
  const double As = *required.As;
  const double less = As - kRequiredSteelTolerance;
  const auto [area, lessArea] =
      textsApart(writer.shown(As, Q::Area), writer.shown(less, Q::Area), writer.decimals(Q::Area));
  const std::string unit = " " + std::string(writer.unit(Q::Area));
  step.lines.push_back("As,req = " + area + unit +
                       ": the least As, all else as given, with φMn ≥ Mu and εt ≥ 0.004, "
                       "found with the same solver to 0.1 mm²" +
                       (writer.units() == UnitSystem::Si ? "" : " (0.000155 in²)"));
  const std::string mu = writer.inputText(check.Mu, Q::Moment);
  if (const std::optional<AnalysisValues> at = valuesWith(calculation, As);
      at && at->strainCheck.phiMn) {
    step.lines.push_back(solvedWithLine(area, *at, writer) +
                         ", φMn = " + writer.momentText(*at->strainCheck.phiMn) + " ≥ Mu = " + mu);
  }
  if (const std::optional<AnalysisValues> below =
          less > 0 ? valuesWith(calculation, less) : std::nullopt;
      below && below->strainCheck.phiMn) {
    step.lines.push_back(solvedWithLine(lessArea, *below, writer) + ", φMn = " +
                         phiMnBelowMu(*below->strainCheck.phiMn, check, writer) + " < Mu");
  }
  return step;
}

}  // namespace

std::string utilisationText(double utilisation) {
  return utilisation > 1 ? textAbove(utilisation, 1, kUtilisationDecimals)
                         : fixedText(utilisation, kUtilisationDecimals);
}

SummaryCheck flexureSummaryCheck(const MomentCheck& check, UnitSystem units) {
  const QuantityWriter writer(units);
  const std::string clause = std::string(" (") + kFlexureClause + ")";
  if (!comparable(check) || !check.utilisation) {
    return {flexureVerdict(check),
            muText(check, writer) + ": " + flexureProblem(check, writer) + clause};
  }
  return {flexureVerdict(check), muText(check, writer) + comparedWithPhiMn(check, writer) +
                                     ", utilisation " + utilisationText(*check.utilisation) +
                                     clause};
}

SheetCheck flexureSheetCheck(const MomentCheck& check) {
  return {"Mu ≤ φMn", kFlexureClause, flexureVerdict(check)};
}

std::string demandOutcomePart(const MomentCheck& check, UnitSystem units) {
  const QuantityWriter writer(units);
  std::string part = muText(check, writer);
  if (check.utilisation && comparable(check)) {
    part += ", utilisation " + utilisationText(*check.utilisation);
  }
  return part;
}

std::vector<SheetStep> demandSteps(const Calculation& calculation, const AnalysisValues& /*v*/,
                                   const MomentCheck& check) {
  return {flexureStep(check, calculation.units), requiredSteelStep(calculation, check)};
}

std::vector<std::vector<std::string>> demandResultRows(const MomentCheck& check, UnitSystem units) {
  const QuantityWriter writer(units);
  std::vector<std::vector<std::string>> rows = {
      {"Factored moment Mu", writer.inputText(check.Mu, Q::Moment) + " (sagging)"}};
  rows.push_back({"Utilisation Mu/φMn", check.utilisation && comparable(check)
                                            ? utilisationText(*check.utilisation)
                                            : std::string("none")});
  rows.push_back({"Tension steel required As,req",
                  check.required.As ? writer.areaText(*check.required.As)
                                    : "none: " + requiredSteelReason(check.required.reason)});
  return rows;
}

std::string requiredSteelLine(const MomentCheck& check, UnitSystem units) {
  if (check.required.As) {
    return "As,req = " + QuantityWriter(units).areaText(*check.required.As);
  }
  return "As,req: none, " + requiredSteelReason(check.required.reason);
}

}  // namespace tbeam
