#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_columns.h"
#include "cli/csv_reader.h"
#include "text/units.h"

// The header of a beam schedule: which column holds each input and in which unit, which
// are passed through, and the output columns it asks for.
namespace tbeam {

inline constexpr std::uint32_t kNoColumn = UINT32_MAX;

// Where the columns of a header go. It keeps the header's record, so that it costs a few
// bytes a column beside the names themselves, however many columns there are.
struct HeaderLayout {
  CsvRecord header;
  // The header's column of each input column (Column::Bf ... Column::Determinate), kNoColumn
  // where it names none; and the unit of a measured input's values as read.
  std::array<std::uint32_t, kColumnCount> inputColumn{};
  std::array<Unit, kColumnCount> inputUnit{};
  std::vector<std::uint32_t> passThroughColumns;  // the others, in their order
  std::uint32_t markColumn = kNoColumn;  // the first passed through named "mark", in any case
  OutputPlan plan;

  bool names(Column input) const { return inputColumn[at(input)] != kNoColumn; }
  std::size_t columnCount() const { return header.fieldCount(); }
  std::string_view name(std::size_t column) const;  // as written, blanks around it trimmed
};

struct HeaderCheck {
  std::optional<HeaderLayout> layout;
  std::string problem;  // why the header cannot be used, when layout is empty
};

// The header must name each of the nine inputs once, or, in a schedule with bars or moments,
// bf, hf, bw, fy, fc and the tension steel (d and As, or bottom); other names are passed
// through, but no name may repeat or be one that tbeam-calc writes itself. An input's name
// may give its unit in brackets, "fy[ksi]"; one the program does not know, or of another
// quantity, is refused. A header cut short at a limit of the reader is refused; when a name
// repeats before the limit, that is the reason given.
HeaderCheck checkHeader(CsvRecord header, const ScheduleOptions& options = {});

}  // namespace tbeam
