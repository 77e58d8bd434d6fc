#pragma once

// The exact factors between US customary units and the SI units the engine computes in
// (mm, mm2, MPa, N, kN-m). Each is the definition of the unit, so a value converted once
// at an edge carries no error beyond the rounding of that one operation. Where a factor is
// a product of others it is written as the exact decimal of that product, which the
// compiler rounds once; the product taken in doubles would round at each step
// (12 × 25.4 gives 304.79999999999995).

namespace tbeam {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kMmPerFoot = 304.8;          // 12 in
inline constexpr double kMm2PerSquareInch = 645.16;  // 25.4²
inline constexpr double kNewtonsPerPoundForce = 4.4482216152605;
inline constexpr double kNewtonsPerKip = 4448.2216152605;  // 1000 lbf
inline constexpr double kMPaPerPsi = kNewtonsPerPoundForce / kMm2PerSquareInch;
inline constexpr double kMPaPerKsi = kNewtonsPerKip / kMm2PerSquareInch;
inline constexpr double kKNmPerKipFoot = 1.3558179483314004;  // 4448.2216152605 N × 0.3048 m
inline constexpr double kKNmPerKipInch = 0.1129848290276167;  // 4448.2216152605 N × 0.0254 m

}  // namespace tbeam
