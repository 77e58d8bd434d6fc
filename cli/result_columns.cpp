#include "cli/result_columns.h"

#include <algorithm>

namespace tbeam {

namespace {

Cell optionalNumber(const std::optional<double>& x) {
  return x ? Cell::of(*x) : Cell::absent();
}

// The columns only a solved section fills.
void solvedCells(const AnalysisValues& v, std::span<Cell, kResultColumnCount> cells) {
  const std::optional<CompressionSteel>& layer = v.compression;
  const StrainCheck& check = v.strainCheck;
  cells[kMnColumn] = Cell::of(v.Mn);
  cells[kFailureConditionColumn] = Cell::textOf(v.failureCondition);
  cells[kCColumn] = Cell::of(v.c);
  cells[kAColumn] = Cell::of(v.a);
  cells[kAbColumn] = Cell::of(v.ab);
  cells[kEpsTColumn] = optionalNumber(check.epsT);
  cells[kFsColumn] = Cell::of(v.tension.fs);
  cells[kEpsSPrimeColumn] = layer ? Cell::of(layer->epsSPrime) : Cell::absent();
  cells[kFsPrimeColumn] = layer ? Cell::of(layer->fsPrime) : Cell::absent();
  cells[kCcColumn] = Cell::of(v.block.Cc);
  cells[kCsColumn] = Cell::of(layer ? layer->Cs : 0.0);  // no layer, no force
  cells[kTColumn] = Cell::of(v.tension.T);
  cells[kStrainClassColumn] = check.strainClass == StrainClass::NotApplicable
                                  ? Cell::absent()
                                  : Cell::textOf(strainClassText(check.strainClass));
  cells[kPhiColumn] = optionalNumber(check.phi);
  cells[kPhiMnColumn] = optionalNumber(check.phiMn);
  cells[kAsMinColumn] = v.minimumSteel ? Cell::of(v.minimumSteel->AsMin) : Cell::absent();
  cells[kMeetsAsMinColumn] =
      v.minimumSteel ? Cell::flag(v.minimumSteel->meetsAsMin) : Cell::absent();
  cells[kMeetsStrainLimitColumn] = check.strainLimit == CheckResult::NotApplicable
                                       ? Cell::absent()
                                       : Cell::flag(check.strainLimit == CheckResult::Met);
}

}  // namespace

SectionOutcome outcomeOf(const SectionAnalysis& analysis) {
  const AnalysisValues* values = analysis.values ? &*analysis.values : nullptr;
  return {analysis.status, analysis.reason, analysis.passes, values};
}

SectionOutcome unreadRow(std::string_view reason) {
  return {SolveStatus::InvalidInput, reason, std::nullopt, nullptr};
}

std::string_view statusText(SolveStatus status) {
  switch (status) {
    case SolveStatus::Solved:
      return "solved";
    case SolveStatus::InvalidInput:
      break;
    case SolveStatus::NoConvergence:
      return "no-convergence";
  }
  return "invalid";
}

void fillResultCells(const SectionOutcome& outcome, std::span<Cell, kResultColumnCount> cells) {
  const bool solved = outcome.values != nullptr;
  if (!solved) {
    std::fill(cells.begin(), cells.end(), Cell::absent());
  }
  cells[kStatusColumn] = Cell::textOf(statusText(outcome.status));
  cells[kReasonColumn] = solved ? Cell::absent() : Cell::textOf(outcome.reason);
  cells[kPassesColumn] = outcome.passes ? Cell::count(*outcome.passes) : Cell::absent();
  if (solved) {
    solvedCells(*outcome.values, cells);
  }
}

ResultCells resultCells(const SectionOutcome& outcome) {
  ResultCells cells{};
  fillResultCells(outcome, cells);
  return cells;
}

}  // namespace tbeam
