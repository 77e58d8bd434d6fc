#pragma once

// Reinforcing bar sizes: the ASTM A615 bars #3 to #18 in both of their published tables,
// and round bars given by their diameter. Every figure the program knows of a bar size is
// here, once.

#include <array>
#include <numbers>

#include "engine/unit_factors.h"

namespace tbeam {

// Which published figures an ASTM size takes: the soft-metric ones of ASTM A615M (mm and
// mm2, as engineers in SI use them) or the inch-pound ones of ASTM A615 (in and in2).
enum class BarSizeTable { Metric, InchPound };

struct AstmBarSize {
  int number;         // the inch-pound designation: 8 for #8
  double diameterMm;  // nominal diameter, mm (A615M)
  double areaMm2;     // nominal area, mm2 (A615M)
  double diameterIn;  // nominal diameter, in (A615)
  double areaIn2;     // nominal area, in2 (A615)
};

inline constexpr std::array<AstmBarSize, 11> kAstmBarSizes = {{
    {3, 9.5, 71, 0.375, 0.11},
    {4, 12.7, 129, 0.500, 0.20},
    {5, 15.9, 199, 0.625, 0.31},
    {6, 19.1, 284, 0.750, 0.44},
    {7, 22.2, 387, 0.875, 0.60},
    {8, 25.4, 510, 1.000, 0.79},
    {9, 28.7, 645, 1.128, 1.00},
    {10, 32.3, 819, 1.270, 1.27},
    {11, 35.8, 1006, 1.410, 1.56},
    {14, 43.0, 1452, 1.693, 2.25},
    {18, 57.3, 2581, 2.257, 4.00},
}};

// One bar as the layers take it.
struct BarDimensions {
  double diameter;  // mm
  double area;      // mm2
};

// The size #number, or nullptr where ASTM has none (#12, #13, #15...).
constexpr const AstmBarSize* findAstmBarSize(int number) {
  for (const AstmBarSize& size : kAstmBarSizes) {
    if (size.number == number) {
      return &size;
    }
  }
  return nullptr;
}

// The size's figures from the chosen table, in mm and mm2: the inch-pound ones are
// converted with the exact factors of unit_factors.h, once, here.
constexpr BarDimensions astmBarDimensions(const AstmBarSize& size, BarSizeTable table) {
  if (table == BarSizeTable::InchPound) {
    return {size.diameterIn * kMmPerInch, size.areaIn2 * kMm2PerSquareInch};
  }
  return {size.diameterMm, size.areaMm2};
}

// A round bar of diameter d mm: its area is π·d²/4, evaluated as (π·(d·d))/4.
constexpr BarDimensions roundBarDimensions(double d) {
  return {d, std::numbers::pi * (d * d) / 4};
}

}  // namespace tbeam
