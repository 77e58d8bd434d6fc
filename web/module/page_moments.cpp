#include "web/module/page_moments.h"

#include <algorithm>
#include <string_view>

#include "report/demand_words.h"
#include "report/quantity_text.h"
#include "report/sheet_words.h"

namespace tbeam {

namespace {

constexpr std::string_view kFlexureClause = " (9.5.1.1)";

// The engine's reasons, "phi" as φ, for the page's lines.
std::string reasonWords(std::string_view reason) {
  std::string words(reason);
  for (std::size_t at = words.find("phi"); at != std::string::npos; at = words.find("phi", at)) {
    words.replace(at, 3, "φ");
  }
  return words;
}

std::string checkWord(const MomentCheck& check) {
  return check.check == Verdict::Ok ? "OK" : "NOT OK";
}

std::string hoggingLine(const MomentCheck& check, const QuantityWriter& writer) {
  const std::string Mu = "MuNeg = " + writer.momentText(check.Mu);
  if (!check.phiMn) {
    const char* why = *check.reason != '\0' ? check.reason : kReasonNoPhi;
    return Mu + ": no φMn−, " + reasonWords(why) + std::string(kFlexureClause);
  }
  const bool holds = !check.failed.contains(DemandCheck::Flexure);
  std::string line = Mu + (holds ? " ≤ " : " > ") + "φMn− = " + writer.momentText(*check.phiMn);
  if (check.utilisation) {
    line += ", utilisation " + utilisationText(*check.utilisation);
  }
  if (!check.designStrengthValid) {
    line += ": " + reasonWords(kReasonOutsideScope);
  }
  return line + std::string(kFlexureClause);
}

std::string hoggingNote(const MomentCheck& check, const QuantityWriter& writer) {
  if (check.required.As) {
    return "As,req (top bars) = " + writer.areaText(*check.required.As);
  }
  const char* why = *check.required.reason != '\0' ? check.required.reason : check.reason;
  return std::string("As,req (top bars): none (") + reasonWords(why) + ")";
}

}  // namespace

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

MomentLines saggingLines(const MomentCheck& check, UnitSystem units) {
  return {checkWord(check), flexureSummaryCheck(check, units).text, failedChecksWords(check.failed),
          check.utilisation ? utilisationText(*check.utilisation) : std::string(),
          requiredSteelLine(check, units)};
}

MomentLines hoggingLines(const MomentCheck& check, UnitSystem units) {
  const QuantityWriter writer(units);
  return {checkWord(check), hoggingLine(check, writer), failedChecksWords(check.failed),
          check.utilisation ? utilisationText(*check.utilisation) : std::string(),
          hoggingNote(check, writer)};
}

MomentCheck checkHogging(const Calculation& calculation, const BeamDepths& depths, bool determinate,
                         double MuNeg) {
  DemandScratch scratch;
  Demands demands;
  demands.MuNeg = MuNeg;
  demands.determinate = determinate;
  const BeamCheck beam =
      checkBeam(calculation.section, depths, demands, scratch, *calculation.analysis.profile);
  return *beam.hogging;
}

}  // namespace tbeam
