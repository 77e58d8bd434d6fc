#include "cli/batch_columns.h"

#include <algorithm>

#include "text/text_join.h"

namespace tbeam {

namespace {

constexpr ColumnInfo plain(std::string_view name) {
  return {name, false, Quantity::Length};
}
constexpr ColumnInfo measured(std::string_view name, Quantity quantity) {
  return {name, true, quantity};
}

constexpr Quantity kLength = Quantity::Length, kArea = Quantity::Area,
                   kStrength = Quantity::Strength, kStress = Quantity::Stress,
                   kForce = Quantity::Force, kMoment = Quantity::Moment;

constexpr std::array<ColumnInfo, kColumnCount> kColumnTable = {{
    measured("bf", kLength),
    measured("hf", kLength),
    measured("bw", kLength),
    measured("dPrime", kLength),
    measured("AsPrime", kArea),
    measured("d", kLength),
    measured("As", kArea),
    measured("fy", kStrength),
    measured("fc", kStrength),
    measured("h", kLength),
    measured("cover", kLength),
    measured("stirrup", kLength),
    measured("spacing", kLength),
    plain("bottom"),
    plain("top"),
    measured("dt", kLength),
    measured("Mu", kMoment),
    measured("MuNeg", kMoment),
    plain("determinate"),
    plain("profile"),
    plain("status"),
    plain("reason"),
    measured("Mn", kMoment),
    plain("failureCondition"),
    plain("passes"),
    measured("c", kLength),
    measured("a", kLength),
    measured("ab", kLength),
    plain("epsT"),
    measured("fs", kStress),
    plain("epsSPrime"),
    measured("fsPrime", kStress),
    measured("Cc", kForce),
    measured("Cs", kForce),
    measured("T", kForce),
    plain("strainClass"),
    plain("phi"),
    measured("phiMn", kMoment),
    measured("AsMin", kArea),
    plain("meetsAsMin"),
    plain("meetsStrainLimit"),
    plain("check"),
    plain("failedChecks"),
    plain("utilisation"),
    measured("AsRequired", kArea),
    plain("AsRequiredReason"),
    plain("checkReason"),
    measured("negMn", kMoment),
    measured("negPhiMn", kMoment),
    plain("negUtilisation"),
    measured("negDt", kLength),
    plain("negEpsT"),
    plain("negStrainClass"),
    measured("negAsMin", kArea),
    measured("negAsRequired", kArea),
    plain("negAsRequiredReason"),
    plain("negCheckReason"),
}};

// The nine inputs and the results keep the names and the order they have everywhere else.
constexpr bool namesAgree() {
  for (std::size_t i = 0; i < kInputCount; ++i) {
    if (kColumnTable[at(Column::Bf) + i].name != kInputNames[i]) {
      return false;
    }
  }
  for (std::size_t i = 0; i < kResultColumnCount; ++i) {
    if (kColumnTable[at(Column::Status) + i].name != kResultNames[i]) {
      return false;
    }
  }
  return kColumnTable[at(Column::NegCheckReason)].name == "negCheckReason";
}
static_assert(namesAgree());

// Values computed by the program, held in SI until they are written.
bool computed(Column column) {
  return column == Column::Dt || at(column) >= at(Column::Status);
}

void addRange(OutputPlan& plan, Column first, Column last) {
  for (std::size_t i = at(first); i <= at(last); ++i) {
    plan.columns.push_back(static_cast<Column>(i));
  }
}

void addDemandColumns(OutputPlan& plan, const ColumnSet& inputs, bool requiredSteel) {
  if (!plan.demands) {
    return;
  }
  plan.columns.insert(plan.columns.end(), {Column::Check, Column::FailedChecks});
  if (inputs[at(Column::Mu)]) {
    plan.columns.push_back(Column::Utilisation);
    if (requiredSteel) {
      plan.columns.insert(plan.columns.end(), {Column::AsRequired, Column::AsRequiredReason});
    }
    plan.columns.push_back(Column::CheckReason);
  }
  if (inputs[at(Column::MuNeg)]) {
    plan.columns.insert(plan.columns.end(),
                        {Column::NegMn, Column::NegPhiMn, Column::NegUtilisation});
    if (inputs[at(Column::Top)]) {
      plan.columns.push_back(Column::NegDt);
    }
    plan.columns.insert(plan.columns.end(),
                        {Column::NegEpsT, Column::NegStrainClass, Column::NegAsMin});
    if (requiredSteel) {
      plan.columns.insert(plan.columns.end(), {Column::NegAsRequired, Column::NegAsRequiredReason});
    }
    plan.columns.push_back(Column::NegCheckReason);
  }
}

void nameColumns(OutputPlan& plan, UnitSystem units) {
  for (const Column column : plan.columns) {
    const ColumnInfo& info = kColumns[at(column)];
    plan.present[at(column)] = true;
    if (!info.measured) {
      plan.names.emplace_back(info.name);
      continue;
    }
    const Unit unit = defaultUnit(units, info.quantity);
    plan.unit[at(column)] = unit;
    plan.names.push_back(units == UnitSystem::Si ? std::string(info.name)
                                                 : joined({info.name, "[", unitName(unit), "]"}));
    if (computed(column) && siPerUnit(unit) != 1) {
      plan.converted.push_back(column);
    }
  }
}

}  // namespace

const std::array<ColumnInfo, kColumnCount> kColumns = kColumnTable;

std::optional<Column> findInputColumn(std::string_view name, bool schedule) {
  const std::size_t last = schedule ? at(Column::Determinate) : at(Column::Fc);
  for (std::size_t i = 0; i <= last; ++i) {
    if (kColumnTable[i].name == name && static_cast<Column>(i) != Column::Dt) {
      return static_cast<Column>(i);
    }
  }
  return std::nullopt;
}

OutputPlan planColumns(const ColumnSet& inputs, bool schedule, const ScheduleOptions& options) {
  OutputPlan plan;
  plan.schedule = schedule;
  plan.demands = schedule && (inputs[at(Column::Mu)] || inputs[at(Column::MuNeg)]);
  addRange(plan, Column::Bf, Column::Fc);
  if (schedule) {
    for (const Column column : {Column::H, Column::Cover, Column::Stirrup, Column::Spacing,
                                Column::Bottom, Column::Top}) {
      if (inputs[at(column)]) {
        plan.columns.push_back(column);
      }
    }
    if (inputs[at(Column::Bottom)]) {
      plan.columns.push_back(Column::Dt);
    }
    for (const Column column : {Column::Mu, Column::MuNeg, Column::Determinate}) {
      if (inputs[at(column)]) {
        plan.columns.push_back(column);
      }
    }
  }
  if (options.namesProfile) {
    plan.columns.push_back(Column::Profile);
  }
  addRange(plan, Column::Status, Column::MeetsStrainLimit);
  addDemandColumns(plan, inputs, options.findRequiredSteel);
  nameColumns(plan, options.units);
  return plan;
}

OutputPlan sectionPlan(const ScheduleOptions& options) {
  ColumnSet nine{};
  std::fill_n(nine.begin(), kInputCount, true);
  return planColumns(nine, false, options);
}

void convertFromSi(RowCells& cells, const OutputPlan& plan) {
  for (const Column column : plan.converted) {
    Cell& cell = cells[at(column)];
    if (cell.kind == Cell::Kind::Number) {
      cell.number = fromSi(cell.number, plan.unit[at(column)]);
    }
  }
}

}  // namespace tbeam
