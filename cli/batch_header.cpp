#include "cli/batch_header.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch_reasons.h"
#include "cli/result_columns.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A header's name as an input's name and the unit in brackets after it: "fy [ksi]".
struct SplitName {
  std::string_view base;
  std::optional<std::string_view> unit;
};

SplitName splitUnit(std::string_view name) {
  const std::size_t open = name.rfind('[');
  if (name.empty() || name.back() != ']' || open == std::string_view::npos) {
    return {name, std::nullopt};
  }
  return {trimBlanks(name.substr(0, open)),
          trimBlanks(name.substr(open + 1, name.size() - open - 2))};
}

// The input a column names, if any.
std::optional<Column> inputOf(std::string_view name, bool schedule) {
  return findInputColumn(splitUnit(name).base, schedule);
}

// Bars or moments named anywhere in the header make it a schedule.
bool namesASchedule(const HeaderLayout& layout) {
  for (std::size_t column = 0; column < layout.columnCount(); ++column) {
    const std::optional<Column> input = inputOf(layout.name(column), true);
    if (input && makesASchedule(*input)) {
      return true;
    }
  }
  return false;
}

struct Repeat {
  std::size_t first, again;  // columns
};

// The first column whose name an earlier column has already given. The columns are
// sorted by name and then by column, rather than hashed, which costs four bytes a column;
// of two neighbours with one name, the later is a repeat, and the first repeat of all is
// the second column of its name.
std::optional<Repeat> firstRepeat(const HeaderLayout& layout) {
  std::vector<std::uint32_t> order(layout.columnCount());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = layout.name(a), y = layout.name(b);
    return x != y ? x < y : a < b;
  });
  std::optional<Repeat> repeat;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (layout.name(order[i]) == layout.name(order[i - 1]) &&
        (!repeat || order[i] < repeat->again)) {
      repeat = Repeat{order[i - 1], order[i]};
    }
  }
  return repeat;
}

std::string columnOfHeader(std::size_t column, std::string_view name) {
  return joined({"column ", decimalText(column + 1), " of the header, ", quoted(name)});
}

// Why the unit a column gives its input cannot be used; empty when it can. The unit is the
// one given, else the system's.
std::string placeUnit(HeaderLayout& layout, Column input, std::size_t column, UnitSystem units) {
  const ColumnInfo& info = kColumns[at(input)];
  const std::string_view name = layout.name(column);
  const std::optional<std::string_view> given = splitUnit(name).unit;
  if (!info.measured) {
    return given ? joined({columnOfHeader(column, name), ": ", info.name, " takes no unit"})
                 : std::string();
  }
  layout.inputUnit[at(input)] = defaultUnit(units, info.quantity);
  if (!given) {
    return {};
  }
  const Dimension dimension = dimensionOf(info.quantity);
  const std::string takes = joined(
      {" (", info.name, " takes ", dimensionText(dimension), ": ", unitNames(dimension), ")"});
  const std::optional<Unit> unit = findUnit(*given);
  if (!unit) {
    return joined({columnOfHeader(column, name), ": unknown unit ", quoted(*given), takes});
  }
  if (dimensionOf(*unit) != dimension) {
    return joined({columnOfHeader(column, name), ": ", *given, " is ",
                   dimensionText(dimensionOf(*unit)), takes});
  }
  layout.inputUnit[at(input)] = *unit;
  return {};
}

// A passed-through name that an output column has, with its unit or without.
bool isOutputName(const OutputPlan& plan, std::string_view name) {
  for (std::size_t i = 0; i < plan.columns.size(); ++i) {
    if (name == plan.names[i] || name == kColumns[at(plan.columns[i])].name) {
      return true;
    }
  }
  return false;
}

// The output columns the header's inputs ask for, from the columns before end.
OutputPlan planOf(const HeaderLayout& layout, std::size_t end, bool schedule,
                  const ScheduleOptions& options) {
  ColumnSet inputs{};
  for (std::size_t column = 0; column < end; ++column) {
    if (const std::optional<Column> input = inputOf(layout.name(column), schedule)) {
      inputs[at(*input)] = true;
    }
  }
  return planColumns(inputs, schedule, options);
}

// An input column placed; why it cannot be, or empty.
std::string placeInput(HeaderLayout& layout, Column input, std::size_t column, UnitSystem units) {
  std::uint32_t& placed = layout.inputColumn[at(input)];
  if (placed != kNoColumn) {
    return joined({"the header names ", quoted(kColumns[at(input)].name), " twice (columns ",
                   decimalText(placed + 1), " and ", decimalText(column + 1), ")"});
  }
  placed = static_cast<std::uint32_t>(column);
  return placeUnit(layout, input, column, units);
}

// Sorts the names up to the first repeat into the layout; the first reason the header
// cannot be used, in the order of its columns, or empty.
std::string placeColumns(HeaderLayout& layout, const ScheduleOptions& options) {
  const bool schedule = namesASchedule(layout);
  const std::optional<Repeat> repeat = firstRepeat(layout);
  const std::size_t end = repeat ? repeat->again : layout.columnCount();
  layout.plan = planOf(layout, end, schedule, options);
  for (std::size_t column = 0; column < end; ++column) {
    const std::string_view name = layout.name(column);
    if (const std::optional<Column> input = inputOf(name, schedule)) {
      if (std::string problem = placeInput(layout, *input, column, options.units);
          !problem.empty()) {
        return problem;
      }
    } else if (isOutputName(layout.plan, name)) {
      return joined(
          {columnOfHeader(column, name), ", is a column tbeam-calc writes itself; rename it"});
    } else {
      layout.passThroughColumns.push_back(static_cast<std::uint32_t>(column));
      if (layout.markColumn == kNoColumn && sameIgnoringCase(name, "mark")) {
        layout.markColumn = static_cast<std::uint32_t>(column);
      }
    }
  }
  if (repeat) {
    return joined({"the header names ", quoted(layout.name(repeat->again)), " twice (columns ",
                   decimalText(repeat->first + 1), " and ", decimalText(repeat->again + 1), ")"});
  }
  return {};
}

// The names of those inputs the header lacks, and a hint for each written in another case.
std::string missingNames(const HeaderLayout& layout, std::initializer_list<Column> inputs,
                         std::string& hints) {
  std::string missing;
  for (const Column input : inputs) {
    if (layout.names(input)) {
      continue;
    }
    const std::string_view wanted = kColumns[at(input)].name;
    missing.append(missing.empty() ? "" : ", ").append(wanted);
    for (std::size_t column = 0; column < layout.columnCount(); ++column) {
      if (sameIgnoringCase(splitUnit(layout.name(column)).base, wanted)) {
        hints += joined(
            {"; ", quoted(layout.name(column)), " is not ", wanted, ": names are case-sensitive"});
      }
    }
  }
  return missing;
}

std::string missingSectionInputs(const HeaderLayout& layout) {
  std::string hints;
  const std::string missing =
      missingNames(layout,
                   {Column::Bf, Column::Hf, Column::Bw, Column::DPrime, Column::AsPrime, Column::D,
                    Column::As, Column::Fy, Column::Fc},
                   hints);
  if (missing.empty()) {
    return {};
  }
  return joined({"the header does not name ", missing,
                 " (it must name bf, hf, bw, dPrime, AsPrime, d, As, fy, fc", hints, ")"});
}

// Of a pair of inputs given together, the one named without the other.
std::string unpaired(const HeaderLayout& layout, Column a, Column b) {
  if (layout.names(a) == layout.names(b)) {
    return {};
  }
  const auto [named, missing] = layout.names(a) ? std::pair{a, b} : std::pair{b, a};
  return joined({"the header names ", kColumns[at(named)].name, " without ",
                 kColumns[at(missing)].name, ": they give a layer of steel together"});
}

std::string missingScheduleInputs(const HeaderLayout& layout) {
  std::string hints;
  std::string missing =
      missingNames(layout, {Column::Bf, Column::Hf, Column::Bw, Column::Fy, Column::Fc}, hints);
  if (!missing.empty()) {
    return joined({"the header does not name ", missing,
                   " (a schedule with bars or moments must name bf, hf, bw, fy, fc", hints, ")"});
  }
  for (const auto& [a, b] : {std::pair{Column::D, Column::As}, {Column::DPrime, Column::AsPrime}}) {
    if (std::string problem = unpaired(layout, a, b); !problem.empty()) {
      return problem;
    }
  }
  if (!layout.names(Column::Bottom) && !layout.names(Column::D)) {
    return "the header names no tension steel: it needs d and As, or bottom";
  }
  if (layout.names(Column::Bottom) || layout.names(Column::Top)) {
    missing = missingNames(layout, {Column::H, Column::Cover, Column::Stirrup}, hints);
    if (!missing.empty()) {
      return joined({"the header names bars but not ", missing,
                     ": bars are placed from h, cover and stirrup", hints});
    }
  }
  if (layout.names(Column::MuNeg) && !layout.names(Column::H)) {
    return "the header names MuNeg but not h: a hogging check needs h";
  }
  return {};
}

std::string headerProblem(const CsvRecord& header) {
  if (header.blankLine) {
    return "the first line is empty; it must be the header, naming bf, hf, bw, dPrime, "
           "AsPrime, d, As, fy, fc";
  }
  return joined({"in the header, ", recordProblem(header)});
}

}  // namespace

std::string_view HeaderLayout::name(std::size_t column) const {
  return trimBlanks(header.field(column));
}

HeaderCheck checkHeader(CsvRecord header, const ScheduleOptions& options) {
  if (header.blankLine || (header.problem != CsvProblem::None && !header.cut())) {
    return {std::nullopt, headerProblem(header)};
  }
  HeaderLayout layout;
  layout.header = std::move(header);
  layout.inputColumn.fill(kNoColumn);
  if (std::string problem = placeColumns(layout, options); !problem.empty()) {
    return {std::nullopt, std::move(problem)};
  }
  if (layout.header.cut()) {
    return {std::nullopt, headerProblem(layout.header)};
  }
  std::string missing =
      layout.plan.schedule ? missingScheduleInputs(layout) : missingSectionInputs(layout);
  if (!missing.empty()) {
    return {std::nullopt, std::move(missing)};
  }
  return {std::move(layout), {}};
}

}  // namespace tbeam
