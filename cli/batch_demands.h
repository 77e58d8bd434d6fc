#pragma once

#include <optional>

#include "cli/batch_columns.h"
#include "engine/demand_check.h"

// The demand check of a solved row as output cells: the verdict of both moments and what
// each moment gave, in SI.
namespace tbeam {

// Fills the cells of the check and of each moment checked; depths gives negDt.
void fillDemandCells(const BeamCheck& beam, const BeamDepths& depths, RowCells& cells);

// The largest utilisation of the row's moments; empty where none has one.
std::optional<double> worstUtilisation(const BeamCheck& beam);

}  // namespace tbeam
