#include "report/sheet_units.h"

#include <array>
#include <cstddef>

#include "engine/unit_factors.h"

namespace tbeam {

namespace {

struct QuantityUnits {
  std::string_view si, us;
  double siPerSiShown;  // the SI value of one shown SI unit: 1000 N to the kN
  double siPerUs;       // the SI value of one US unit
};

// In the order of Quantity.
constexpr std::array<QuantityUnits, 6> kQuantityUnits = {{
    {"mm", "in", 1, kMmPerInch},
    {"mm²", "in²", 1, kMm2PerSquareInch},
    {"MPa", "psi", 1, kMPaPerPsi},
    {"MPa", "ksi", 1, kMPaPerKsi},
    {"kN", "kip", 1000, kNewtonsPerKip},
    {"kN-m", "kip-ft", 1, kKNmPerKipFoot},
}};

const QuantityUnits& unitsOf(Quantity quantity) {
  return kQuantityUnits[static_cast<std::size_t>(quantity)];
}

}  // namespace

std::string_view unitSymbol(Quantity quantity, UnitSystem units) {
  return units == UnitSystem::Si ? unitsOf(quantity).si : unitsOf(quantity).us;
}

double shownValue(double si, Quantity quantity, UnitSystem units) {
  const QuantityUnits& u = unitsOf(quantity);
  return si / (units == UnitSystem::Si ? u.siPerSiShown : u.siPerUs);
}

}  // namespace tbeam
