#include "web/module/page_demand.h"

#include <algorithm>
#include <string_view>

#include "report/quantity_text.h"
#include "report/result_summary.h"
#include "report/sheet_summary.h"
#include "text/fixed_text.h"

namespace tbeam {

namespace {

constexpr const char* kFlexureClause = " (9.5.1.1)";
constexpr int kMostUtilisationDecimals = 15;

// The engine's reasons as the sheet words them, φ for "phi".
std::string reasonWords(std::string_view reason) {
  if (reason == kReasonOutsideScope) {
    return "φMn is not valid outside the code's scope";
  }
  if (reason == kReasonNoPhi) {
    return "no steel in tension at the solved depth, so no φ";
  }
  if (reason == kReasonNoYieldStrain) {
    return "no φ without a yield strength: fy must be above 0";
  }
  if (reason == kReasonNoCapacity) {
    return "φMn is 0";
  }
  return std::string(reason);
}

// "1.00", "1.000": a text that reads as 1 exactly.
bool printedIsOne(std::string_view text) {
  return text.starts_with("1.") && text.find_first_not_of('0', 2) == std::string_view::npos;
}

std::string muText(const MomentCheck& check) {
  return "Mu = " + inputText(check.Mu) + " kN-m";
}

std::string notValid(const MomentCheck& check) {
  return check.designStrengthValid ? "" : " (not valid)";
}

}  // namespace

MomentCheck checkSagging(const Calculation& calculation, double Mu) {
  const MomentSection section =
      saggingSection(calculation.section, std::nullopt, *calculation.analysis.profile);
  DemandScratch scratch;
  return checkMoment(section, Mu, true, scratch);
}

std::string utilisationText(double utilisation) {
  int decimals = 2;
  std::string text = fixedText(utilisation, decimals);
  // A utilisation above 1 fails; it never reads as 1.00, nor one below 1 as 1.00 that passes.
  while (utilisation != 1 && decimals < kMostUtilisationDecimals && printedIsOne(text)) {
    text = fixedText(utilisation, ++decimals);
  }
  return text;
}

SummaryCheck flexureCheck(const MomentCheck& check) {
  const bool holds = !check.failed.contains(DemandCheck::Flexure);
  const CheckVerdict verdict = holds ? CheckVerdict::Met : CheckVerdict::NotMet;
  if (!check.phiMn) {
    return {verdict, muText(check) + ": no φMn, " + reasonWords(check.reason) + kFlexureClause};
  }
  const std::string phiMn = "φMn = " + momentText(*check.phiMn) + notValid(check);
  if (!check.utilisation) {
    return {verdict, muText(check) + " > " + phiMn + kFlexureClause};
  }
  const std::string utilisation = ", utilisation " + utilisationText(*check.utilisation);
  if (!check.designStrengthValid) {
    return {verdict, muText(check) + ", " + phiMn + utilisation + ": " +
                         reasonWords(kReasonOutsideScope) + kFlexureClause};
  }
  return {verdict, muText(check) + (holds ? " ≤ " : " > ") + phiMn + utilisation + kFlexureClause};
}

std::string requiredSteelNote(const MomentCheck& check) {
  const std::string lead = "As required for " + muText(check);
  if (check.status == CheckStatus::NotSolved) {
    return lead + ": none found, the section was not solved";
  }
  if (check.status == CheckStatus::InvalidInput) {
    return lead + ": none found, " + reasonWords(check.reason);
  }
  if (check.required.As) {
    return lead + ", all else fixed: " + areaText(*check.required.As) + " (As = " +
           inputText(check.inputs[6]) + " mm²)";
  }
  return lead + ": none found, " + reasonWords(check.required.reason);
}

std::string failedChecksWords(FailedChecks failed) {
  std::string words;
  for (const DemandCheck each : kDemandChecks) {
    if (failed.contains(each)) {
      std::string name = demandCheckName(each);
      std::replace(name.begin(), name.end(), '-', ' ');
      words += (words.empty() ? "" : ", ") + name;
    }
  }
  return words;
}

void addDemand(CalculationSheet& sheet, const Calculation& calculation, const MomentCheck& check) {
  if (!sheet.solved || !calculation.analysis.values) {
    return;
  }
  const AnalysisValues& v = *calculation.analysis.values;
  std::vector<SummaryCheck>& checks = sheet.checksSummary;
  // Among the code's checks, after the minimum steel's and before the limits of the scope.
  const auto minimumSteel = std::find_if(checks.begin(), checks.end(), [](const SummaryCheck& c) {
    return c.text.find("(9.6.1.2)") != std::string::npos;
  });
  checks.insert(minimumSteel == checks.end() ? checks.end() : minimumSteel + 1,
                flexureCheck(check));
  sheet.summaryNotes.push_back(requiredSteelNote(check));
  sheet.passes = passesEveryCheck(v, checks);
  sheet.outcome = solvedOutcome(v, checks);
  sheet.summary = summaryLines(calculation, sheet);
}

}  // namespace tbeam
