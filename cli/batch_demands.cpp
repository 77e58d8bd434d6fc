#include "cli/batch_demands.h"

#include <algorithm>

#include "engine/section_analysis.h"

namespace tbeam {

namespace {

Cell optionalNumber(const std::optional<double>& x) {
  return x ? Cell::of(*x) : Cell::absent();
}

// A reason, or nothing where there is none.
Cell reasonCell(const char* reason) {
  return reason != nullptr && *reason != '\0' ? Cell::textOf(reason) : Cell::absent();
}

void saggingCells(const MomentCheck& check, RowCells& cells) {
  cells[at(Column::Utilisation)] = optionalNumber(check.utilisation);
  cells[at(Column::AsRequired)] = optionalNumber(check.required.As);
  cells[at(Column::AsRequiredReason)] = reasonCell(check.required.reason);
  cells[at(Column::CheckReason)] = reasonCell(check.reason);
}

void hoggingCells(const MomentCheck& check, const BeamDepths& depths, RowCells& cells) {
  cells[at(Column::NegMn)] = optionalNumber(check.Mn);
  cells[at(Column::NegPhiMn)] = optionalNumber(check.phiMn);
  cells[at(Column::NegUtilisation)] = optionalNumber(check.utilisation);
  cells[at(Column::NegDt)] = optionalNumber(depths.dtNeg);
  cells[at(Column::NegEpsT)] = optionalNumber(check.epsT);
  cells[at(Column::NegStrainClass)] = check.strainClass == StrainClass::NotApplicable
                                          ? Cell::absent()
                                          : Cell::textOf(strainClassText(check.strainClass));
  cells[at(Column::NegAsMin)] = optionalNumber(check.AsMin);
  cells[at(Column::NegAsRequired)] = optionalNumber(check.required.As);
  cells[at(Column::NegAsRequiredReason)] = reasonCell(check.required.reason);
  cells[at(Column::NegCheckReason)] = reasonCell(check.reason);
}

}  // namespace

void fillDemandCells(const BeamCheck& beam, const BeamDepths& depths, RowCells& cells) {
  cells[at(Column::Check)] = Cell::textOf(verdictText(beam.check));
  cells[at(Column::FailedChecks)] = Cell::textOf(failedChecksText(beam.failed));
  if (beam.sagging) {
    saggingCells(*beam.sagging, cells);
  }
  if (beam.hogging) {
    hoggingCells(*beam.hogging, depths, cells);
  }
  if (!beam.sagging && !beam.hogging) {
    // Neither moment given: the row is not ok, and each moment's column says why.
    cells[at(Column::CheckReason)] = reasonCell(beam.reason);
    cells[at(Column::NegCheckReason)] = reasonCell(beam.reason);
  }
}

std::optional<double> worstUtilisation(const BeamCheck& beam) {
  std::optional<double> worst;
  for (const std::optional<MomentCheck>* check : {&beam.sagging, &beam.hogging}) {
    if (*check && (*check)->utilisation && (!worst || *(*check)->utilisation > *worst)) {
      worst = (*check)->utilisation;
    }
  }
  return worst;
}

}  // namespace tbeam
