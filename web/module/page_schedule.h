#pragma once

#include <string>
#include <string_view>

#include "cli/batch_columns.h"
#include "cli/batch_rows.h"

// A beam schedule on the page: the CSV that tbeam-calc --csv reads, through tbeam-calc's own
// header check, row reader, solver and row writer, one chunk after another on the one thread
// a page has, so that the result is the CSV tbeam-calc writes for it, byte for byte.
namespace tbeam {

struct PageSchedule {
  bool read = false;     // false when the header cannot be used; problem says why
  std::string problem;   // "the header does not name …"
  std::string csv;       // the header and one row per input row, as tbeam-calc writes them
  bool checked = false;  // the header named moments
  RowCounts counts;
};

PageSchedule runPageSchedule(std::string_view csv, const ScheduleOptions& options);

// "212 beams: 209 OK, 3 NOT OK (worst utilisation 1.07 at B-14), 0 invalid", or without
// moments "1000 sections: 998 solved, 2 invalid, 0 without convergence".
std::string scheduleSummary(const PageSchedule& schedule);

}  // namespace tbeam
