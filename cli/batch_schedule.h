#pragma once

#include <optional>
#include <string>

#include "cli/batch_columns.h"
#include "cli/batch_header.h"
#include "cli/csv_reader.h"
#include "engine/demand_check.h"
#include "engine/section_record.h"

// The inputs of one row of a schedule: the nine numbers, or the section's dimensions and
// its bars placed in layers, and the moments it is checked against; read in the header's
// units and held in SI.
//
// In a schedule (bars or moments in the header) a row gives each layer of steel one way:
// the tension steel as d and As or as bottom bars, the compression steel as dPrime and
// AsPrime, as top bars, or not at all (none). A row that gives a layer both ways is
// refused, naming both columns. Bars need h, cover and stirrup; a hogging moment needs h.
// An empty Mu or MuNeg is no moment of that sense; determinate is yes or no (true or false),
// empty for no.
namespace tbeam {

struct ScheduleRow {
  SectionInputs inputs{};    // bf, hf, bw, d', A's, d, As, fy, fc in mm, mm2 and MPa
  std::optional<double> dt;  // the bottom bars' first layer below the top face, mm
  BeamDepths depths;         // h and the top bars' first layer, for a hogging moment
  Demands demands;           // kN-m
};

// Reads the row's inputs into row, and every input cell of the plan into cells: a number as
// read, in the plan's unit; with bars, d, As, d' and A's as the bars give them. Returns why
// the row cannot be solved ("line 7, column 3 (bottom): unexpected '-' at character 1"),
// empty when it can. The row's shape (its count of fields, a record the reader refused) is
// the caller's to check first. Allocates nothing for a row it takes.
std::string readScheduleRow(const HeaderLayout& layout, const CsvRecord& record,
                            const ScheduleOptions& options, RowCells& cells, ScheduleRow& row);

}  // namespace tbeam
