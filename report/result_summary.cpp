#include "report/result_summary.h"

#include "report/demand_words.h"
#include "report/quantity_text.h"

namespace tbeam {

std::vector<std::string> summaryLines(const Calculation& calculation,
                                      const CalculationSheet& sheet) {
  const SectionAnalysis& analysis = calculation.analysis;
  if (!analysis.values) {
    const bool balanced = calculation.result.status == SolveStatus::Solved;
    return {(balanced ? "No strain check: " : "No result: ") + analysis.reason};
  }
  const AnalysisValues& v = *analysis.values;
  std::vector<std::string> lines;
  for (const SummaryCheck& check : sheet.checksSummary) {
    lines.push_back(std::string(verdictWord(check.verdict)) + ": " + check.text);
  }
  const QuantityWriter writer(calculation.units);
  lines.push_back("c = " + writer.lengthText(v.c));
  if (const auto& phiMn = v.strainCheck.phiMn) {
    lines.push_back("φMn = " + writer.momentText(*phiMn) +
                    (v.designStrengthValid ? "" : " (not valid)"));
  }
  if (calculation.demand) {
    lines.push_back(requiredSteelLine(*calculation.demand, calculation.units));
  }
  lines.insert(lines.end(), sheet.summaryNotes.begin(), sheet.summaryNotes.end());
  return lines;
}

std::string resultSummary(const CalculationSheet& sheet) {
  std::string text;
  for (const std::string& line : sheet.summary) {
    if (!text.empty()) {
      text += '\n';
    }
    text += line;
  }
  return text;
}

}  // namespace tbeam
