#include "text/units.h"

#include "text/text_join.h"

namespace tbeam {

std::optional<Unit> findUnit(std::string_view name) {
  for (const UnitInfo& info : kUnits) {
    if (info.name == name) {
      return info.unit;
    }
  }
  return std::nullopt;
}

std::string_view dimensionText(Dimension dimension) {
  switch (dimension) {
    case Dimension::Length:
      return "a length";
    case Dimension::Area:
      return "an area";
    case Dimension::Stress:
      return "a stress";
    case Dimension::Force:
      return "a force";
    case Dimension::Moment:
      return "a moment";
  }
  return "";
}

std::string unitNames(Dimension dimension) {
  std::string names;
  for (const UnitInfo& info : kUnits) {
    if (info.dimension == dimension) {
      names = names.empty() ? std::string(info.name) : joined({names, ", ", info.name});
    }
  }
  return names;
}

std::optional<UnitSystem> findUnitSystem(std::string_view name) {
  if (name == "si") {
    return UnitSystem::Si;
  }
  if (name == "us") {
    return UnitSystem::UsCustomary;
  }
  return std::nullopt;
}

std::string_view unitSystemText(UnitSystem system) {
  return system == UnitSystem::UsCustomary ? "US customary (in, in\u00B2, psi, kip-ft)"
                                           : "SI (mm, mm\u00B2, MPa, kN-m)";
}

}  // namespace tbeam
