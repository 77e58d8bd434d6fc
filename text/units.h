#pragma once

// Units of the quantities tbeam-calc reads and writes, their names, and the conversions
// between them and the SI units the engine computes in: mm, mm2, MPa, N and kN-m.
//
// A value is converted once at each edge: to SI as it is read (value × SI per unit) and
// from SI as it is written (value ÷ SI per unit), with the exact factors of
// engine/unit_factors.h. An SI unit's factor is 1, and multiplying or dividing by 1 is
// exact, so a value in SI goes through unchanged to the last bit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/unit_factors.h"

namespace tbeam {

// What a unit measures.
enum class Dimension : std::uint8_t { Length, Area, Stress, Force, Moment };

enum class Unit : std::uint8_t {
  Millimetre,
  Centimetre,
  Metre,
  Inch,
  Foot,
  SquareMillimetre,
  SquareCentimetre,
  SquareInch,
  MPa,
  Psi,
  Ksi,
  Newton,
  Kilonewton,
  Kip,
  KilonewtonMetre,
  KipFoot,
  KipInch,
};

struct UnitInfo {
  Unit unit;
  std::string_view name;  // as a header writes it: "mm", "in2", "kip-ft"
  Dimension dimension;
  double siPerUnit;  // the value in SI of one of the unit
};

// Every unit, in the order of the enumeration and, within a dimension, from the SI unit on.
inline constexpr std::array<UnitInfo, 17> kUnits = {{
    {Unit::Millimetre, "mm", Dimension::Length, 1},
    {Unit::Centimetre, "cm", Dimension::Length, 10},
    {Unit::Metre, "m", Dimension::Length, 1000},
    {Unit::Inch, "in", Dimension::Length, kMmPerInch},
    {Unit::Foot, "ft", Dimension::Length, kMmPerFoot},
    {Unit::SquareMillimetre, "mm2", Dimension::Area, 1},
    {Unit::SquareCentimetre, "cm2", Dimension::Area, 100},
    {Unit::SquareInch, "in2", Dimension::Area, kMm2PerSquareInch},
    {Unit::MPa, "MPa", Dimension::Stress, 1},
    {Unit::Psi, "psi", Dimension::Stress, kMPaPerPsi},
    {Unit::Ksi, "ksi", Dimension::Stress, kMPaPerKsi},
    {Unit::Newton, "N", Dimension::Force, 1},
    {Unit::Kilonewton, "kN", Dimension::Force, 1000},
    {Unit::Kip, "kip", Dimension::Force, kNewtonsPerKip},
    {Unit::KilonewtonMetre, "kN-m", Dimension::Moment, 1},
    {Unit::KipFoot, "kip-ft", Dimension::Moment, kKNmPerKipFoot},
    {Unit::KipInch, "kip-in", Dimension::Moment, kKNmPerKipInch},
}};

constexpr const UnitInfo& unitInfo(Unit unit) {
  return kUnits[static_cast<std::size_t>(unit)];
}
constexpr std::string_view unitName(Unit unit) {
  return unitInfo(unit).name;
}
constexpr Dimension dimensionOf(Unit unit) {
  return unitInfo(unit).dimension;
}
constexpr double siPerUnit(Unit unit) {
  return unitInfo(unit).siPerUnit;
}

// A value in the unit, in SI; and back.
constexpr double toSi(double value, Unit unit) {
  return value * siPerUnit(unit);
}
constexpr double fromSi(double value, Unit unit) {
  return value / siPerUnit(unit);
}

// The unit of that name, exactly as kUnits writes it (case counts: "MPa", "kN-m"); empty
// for any other name.
std::optional<Unit> findUnit(std::string_view name);

// "a length", "an area", "a stress", "a force", "a moment".
std::string_view dimensionText(Dimension dimension);

// The names of a dimension's units: "mm, cm, m, in, ft".
std::string unitNames(Dimension dimension);

// What a value is, which decides its unit in a system: strengths of the materials (fy,
// f'c) and the stresses computed from them share a dimension but not, in US customary
// units, a unit (psi and ksi).
enum class Quantity : std::uint8_t { Length, Area, Strength, Stress, Force, Moment };

constexpr Dimension dimensionOf(Quantity quantity) {
  switch (quantity) {
    case Quantity::Length:
      return Dimension::Length;
    case Quantity::Area:
      return Dimension::Area;
    case Quantity::Strength:
    case Quantity::Stress:
      return Dimension::Stress;
    case Quantity::Force:
      return Dimension::Force;
    case Quantity::Moment:
      return Dimension::Moment;
  }
  return Dimension::Length;  // not reached: every quantity is named above
}

enum class UnitSystem : std::uint8_t { Si, UsCustomary };

// The unit of a quantity in a system. SI: mm, mm2, MPa, MPa, N, kN-m. US customary: in,
// in2, psi, ksi, kip, kip-ft.
constexpr Unit defaultUnit(UnitSystem system, Quantity quantity) {
  const bool us = system == UnitSystem::UsCustomary;
  switch (quantity) {
    case Quantity::Length:
      return us ? Unit::Inch : Unit::Millimetre;
    case Quantity::Area:
      return us ? Unit::SquareInch : Unit::SquareMillimetre;
    case Quantity::Strength:
      return us ? Unit::Psi : Unit::MPa;
    case Quantity::Stress:
      return us ? Unit::Ksi : Unit::MPa;
    case Quantity::Force:
      return us ? Unit::Kip : Unit::Newton;
    case Quantity::Moment:
      return us ? Unit::KipFoot : Unit::KilonewtonMetre;
  }
  return Unit::Millimetre;  // not reached
}

// "si" or "us", as --units takes them; empty for any other name.
std::optional<UnitSystem> findUnitSystem(std::string_view name);

// "SI (mm, mm², MPa, kN-m)" or "US customary (in, in², psi, kip-ft)": the system and the
// units of its inputs and moments, for a person to read.
std::string_view unitSystemText(UnitSystem system);

}  // namespace tbeam
