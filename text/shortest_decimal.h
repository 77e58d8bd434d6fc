#pragma once

#include <cstdint>

// The digits of the shortest decimal that reads back as a double, by the Schubfach method
// (R. Giulietti, "The Schubfach way to render doubles", 2020): the double's rounding
// interval scaled by a power of ten taken from a table, and of the few decimals of the
// right length near it the one that lies in the interval and is nearest. writeNumber lays
// the digits out; this is its arithmetic.
namespace tbeam {

// The decimal as a fixed-width layout wants it: its digits followed by zeros, seventeen
// in all, so 0.0625 comes as 62500000000000000, 3 digits, exponent -2.
struct ShortestDecimal {
  std::uint64_t significand;  // 10^16 <= significand < 10^17
  int digits;                 // the decimal's own, 1 to 17: the last of them is not 0
  int exponent;               // of the first digit: value ≈ significand · 10^(exponent - 16)
};

// For a positive finite value: the decimal of fewest significant digits that reads back as
// value, and of those the nearest to it (an even last digit where two are as near), as
// std::to_chars chooses it.
ShortestDecimal shortestDecimal(double value);

// 10^p as g · 2^e with 2^127 <= g < 2^128, g rounded up: its whole part plus one, in two
// halves. For kLeastTablePower <= p <= kGreatestTablePower, the powers a double needs.
struct PowerOfTenBits {
  std::uint64_t high;
  std::uint64_t low;
};
inline constexpr int kLeastTablePower = -292;
inline constexpr int kGreatestTablePower = 324;
PowerOfTenBits powerOfTenBits(int p);

}  // namespace tbeam
