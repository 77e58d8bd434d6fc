#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result_columns.h"
#include "engine/code_profile.h"
#include "text/units.h"

// The columns tbeam-calc writes after those passed through: every one that can appear, in
// the order they come, with the quantity their values are; and a run's plan of them, the
// columns its header and options ask for, each named with its unit when the units are not
// SI. A schedule of the nine inputs in SI with the program's profile has the nine and the
// results, and nothing else.
namespace tbeam {

enum class Column : std::uint8_t {
  // The nine inputs, in canonical order (kInputNames); with bars, d, As, d' and A's are
  // the values the bars give.
  Bf,
  Hf,
  Bw,
  DPrime,
  AsPrime,
  D,
  As,
  Fy,
  Fc,
  // A schedule's other inputs, and the depth of the bottom bars' first layer.
  H,
  Cover,
  Stirrup,
  Spacing,
  Bottom,
  Top,
  Dt,
  Mu,
  MuNeg,
  Determinate,
  Profile,
  // The results (kResultNames), in their order.
  Status,
  Reason,
  Mn,
  FailureCondition,
  Passes,
  C,
  A,
  Ab,
  EpsT,
  Fs,
  EpsSPrime,
  FsPrime,
  Cc,
  Cs,
  T,
  StrainClass,
  Phi,
  PhiMn,
  AsMin,
  MeetsAsMin,
  MeetsStrainLimit,
  // The demand check: both moments, then the sagging one, then the hogging one.
  Check,
  FailedChecks,
  Utilisation,
  AsRequired,
  AsRequiredReason,
  CheckReason,
  NegMn,
  NegPhiMn,
  NegUtilisation,
  NegDt,
  NegEpsT,
  NegStrainClass,
  NegAsMin,
  NegAsRequired,
  NegAsRequiredReason,
  NegCheckReason,
};

inline constexpr std::size_t kColumnCount = 57;

constexpr std::size_t at(Column column) {
  return static_cast<std::size_t>(column);
}

struct ColumnInfo {
  std::string_view name;
  bool measured;  // its values have a unit, the quantity's
  Quantity quantity;
};

// Indexed by Column.
extern const std::array<ColumnInfo, kColumnCount> kColumns;

// One cell for every column, indexed by Column; a row fills those of its plan.
using RowCells = std::array<Cell, kColumnCount>;

// The columns a header names that make it a schedule, beyond the nine inputs: bars or
// moments. Without them h, cover, stirrup, spacing and determinate are passed through.
constexpr bool makesASchedule(Column column) {
  return column == Column::Bottom || column == Column::Top || column == Column::Mu ||
         column == Column::MuNeg;
}

// The input column of that name: one of the nine, or in a schedule one of its other inputs.
std::optional<Column> findInputColumn(std::string_view name, bool schedule);

// The choices of a run that decide its columns and values.
struct ScheduleOptions {
  UnitSystem units = UnitSystem::Si;
  const CodeProfile* profile = &kProgramProfile;
  bool namesProfile = false;      // a profile column on every row
  bool findRequiredSteel = true;  // the AsRequired columns and their search
};

using ColumnSet = std::array<bool, kColumnCount>;

struct OutputPlan {
  std::vector<Column> columns;     // in their order
  std::vector<std::string> names;  // of each: "Mn", or "Mn[kip-ft]" when not SI
  ColumnSet present{};
  std::array<Unit, kColumnCount> unit{};  // of each measured column's values as written
  // The computed columns whose values are held in SI and converted as they are written;
  // none in SI.
  std::vector<Column> converted;
  bool schedule = false;  // bars or moments
  bool demands = false;   // Mu or MuNeg, so a check of each row

  bool has(Column column) const { return present[at(column)]; }
};

// The plan for a header that names these input columns (in a schedule or not).
OutputPlan planColumns(const ColumnSet& inputs, bool schedule, const ScheduleOptions& options);

// The plan of the nine inputs alone: one section, or a schedule without bars or moments.
OutputPlan sectionPlan(const ScheduleOptions& options);

// The computed values of the row, held in SI, in the plan's units.
void convertFromSi(RowCells& cells, const OutputPlan& plan);

}  // namespace tbeam
