#include "text/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "text/shortest_decimal.h"

namespace tbeam {

namespace {

constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53: every whole double below is exact
constexpr std::uint64_t kExactSignificandLimit = std::uint64_t{1} << 53;

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSign(char c) {
  return c == '+' || c == '-';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A decimal number taken apart: value = ±significand · 10^exponent, the significand exact
// while there are at most 19 digits.
struct DecimalParts {
  bool valid = false;
  bool negative = false;
  std::uint64_t significand = 0;
  int digits = 0;  // leading zeros included
  long long exponent = 0;
};

// Takes the digits at p into parts; returns how many there were.
int takeDigits(const char*& p, const char* end, DecimalParts& parts) {
  const char* start = p;
  for (; p < end && isDigit(*p); ++p) {
    if (parts.digits < 19) {
      parts.significand = parts.significand * 10 + static_cast<unsigned>(*p - '0');
    }
    ++parts.digits;
  }
  return static_cast<int>(p - start);
}

// Reads the exponent after 'e'; false when no digits follow. Saturates far beyond any
// exponent a double can have.
bool readExponent(const char*& p, const char* end, long long& exponent) {
  bool negative = false;
  if (p < end && isSign(*p)) {
    negative = *p == '-';
    ++p;
  }
  const char* start = p;
  long long value = 0;
  for (; p < end && isDigit(*p); ++p) {
    value = value < 1000000 ? value * 10 + (*p - '0') : value;
  }
  exponent += negative ? -value : value;
  return p > start;
}

// Optional sign, digits with at most one point and at least one digit, optional exponent;
// nothing else. from_chars alone would also take "inf" and "nan", and stop quietly
// inside "1e" or "1,5".
DecimalParts decimalParts(std::string_view text) {
  DecimalParts parts;
  const char* p = text.data();
  const char* end = p + text.size();
  if (p < end && isSign(*p)) {
    parts.negative = *p == '-';
    ++p;
  }
  takeDigits(p, end, parts);
  if (p < end && *p == '.') {
    ++p;
    const int fraction = takeDigits(p, end, parts);
    parts.exponent -= fraction;
  }
  if (parts.digits == 0) {
    return parts;
  }
  if (p < end && (*p == 'e' || *p == 'E') && !readExponent(++p, end, parts.exponent)) {
    return parts;
  }
  parts.valid = p == end;
  return parts;
}

// Clinger's fast path: an exact significand and an exact power of ten give the correctly
// rounded value in one operation, the same double from_chars gives. Measured on a million
// fields typed with one decimal (1234.5), readNumber took 13 ns a field with it and 22 ns
// without; whole numbers 10 ns and 17 ns (GCC 12, -O2).
bool exactValue(const DecimalParts& parts, double& value) {
  if (parts.digits > 19 || parts.significand >= kExactSignificandLimit || parts.exponent < -22 ||
      parts.exponent > 22) {
    return false;
  }
  const double significand = static_cast<double>(parts.significand);
  const double power = kExactPowersOfTen[static_cast<std::size_t>(
      parts.exponent < 0 ? -parts.exponent : parts.exponent)];
  value = parts.exponent < 0 ? significand / power : significand * power;
  if (parts.negative) {
    value = -value;
  }
  return true;
}

// Writing

__extension__ using Uint128 = unsigned __int128;

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

int digitCount(std::uint64_t n) {
  n |= 1;  // 0 has one digit; the last bit changes no other count
  // 1233 / 4096 is just above log10(2): the estimate is the count or one more.
  const int estimate = (std::bit_width(n) * 1233) >> 12;
  return estimate + 1 - (n < kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// The eight digits of n < 10^8, leading zeros included, as byte values 0 to 9 with the
// first digit in the lowest byte. Each step splits every field of the word in two at once:
// 32-bit fields of four digits, 16-bit fields of two, bytes of one. A field v = q·d + r
// becomes q + r·2^w as v·2^w − q·(d·2^w − 1), no field spilling into the next; the
// quotients are multiplications by fixed-point reciprocals: n / 10^4 = (n · 3518437209) >>
// 45 for n < 2^32, v / 100 = (v · 10486) >> 20 for v < 10^4, v / 10 = (v · 103) >> 10 for
// v < 100.
std::uint64_t eightDigitValues(std::uint64_t n) {
  const std::uint64_t high = (n * 3518437209) >> 45;
  const std::uint64_t fours = (n << 32) - high * ((10000ull << 32) - 1);
  const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t twos = (fours << 16) - hundreds * ((100ull << 16) - 1);
  const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
  return (twos << 8) - tens * ((10ull << 8) - 1);
}

constexpr std::uint64_t kZeroCharacters = 0x3030303030303030;

// Seventeen digits as text: a first digit and sixteen more, the first of them in the
// lowest byte of rest.
struct DigitText {
  char first;
  Uint128 rest;
};

DigitText digitText(std::uint64_t seventeenDigits) {
  // The three parts straight from the number, not one from another, for a shorter wait.
  const std::uint64_t first = seventeenDigits / 10'000'000'000'000'000;
  const std::uint64_t high = seventeenDigits / 100'000'000;
  const std::uint64_t middle = high - first * 100'000'000;
  const std::uint64_t last = seventeenDigits - high * 100'000'000;
  return {static_cast<char>('0' + first), Uint128{eightDigitValues(last) | kZeroCharacters} << 64 |
                                              (eightDigitValues(middle) | kZeroCharacters)};
}

// Eight characters, the lowest byte first.
void storeEight(char* p, std::uint64_t text) {
  if constexpr (std::endian::native == std::endian::big) {
    text = __builtin_bswap64(text);
  }
  std::memcpy(p, &text, 8);
}

void storeSixteen(char* p, Uint128 text) {
  storeEight(p, static_cast<std::uint64_t>(text));
  storeEight(p + 8, static_cast<std::uint64_t>(text >> 64));
}

// The first digit, then a point after `before` more, then the rest: eighteen characters
// at p, with fixed-size stores only. The point goes in by shifting the digits after it one
// byte up within the 128-bit word.
void writeWithPoint(char* p, const DigitText& text, int before) {
  const Uint128 lowBytes = (Uint128{1} << (8 * before)) - 1;  // before <= 15
  const Uint128 withPoint =
      (text.rest & lowBytes) | Uint128{'.'} << (8 * before) | (text.rest & ~lowBytes) << 8;
  p[0] = text.first;
  storeSixteen(p + 1, withPoint);
  p[17] = static_cast<char>(text.rest >> 120);
}

// "00" to "99", for writing digits two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// e+05, e-10, e+308: two digits at least, as std::to_chars writes an exponent. Eight bytes
// are stored. Two digits or three is as good as random here: arithmetic, not a branch.
char* writeExponent(char* p, int exponent) {
  const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  const unsigned hundreds = magnitude / 100;
  const unsigned three = magnitude >= 100 ? 1 : 0;
  std::uint64_t pair = 0;
  std::memcpy(&pair, &kDigitPairs[2 * (magnitude - hundreds * 100)], 2);
  if constexpr (std::endian::native == std::endian::big) {
    pair = __builtin_bswap64(pair);
  }
  const std::uint64_t digits = pair << (8 * three) | three * ('0' + hundreds);
  const std::uint64_t sign = exponent < 0 ? '-' : '+';
  storeEight(p, 'e' | sign << 8 | digits << 16);
  return p + 4 + three;
}

// A whole number below 2^53 in plain digits: sixteen at most. The digits are made with
// their leading zeros and shifted down past them, so that they need not wait for the count.
// Whole numbers are much of what tbeam-calc writes, and exact, so their digits need no
// search. Measured with bench/number_bench (GCC 12, -O3, a shared AMD EPYC): whole numbers
// of 1 to 6 digits, 7 ns a number, against 25 through the search of writeShortest and 25
// by std::to_chars; the doubles of CSV rows, 21 ns a double with this path, 24.5 without.
char* writeWhole(char* p, std::uint64_t whole) {
  const int count = digitCount(whole);
  const std::uint64_t high = whole / 100'000'000;
  const std::uint64_t last = eightDigitValues(whole - high * 100'000'000) | kZeroCharacters;
  if (count <= 8) {
    storeEight(p, last >> (8 * (8 - count)));
    return p + count;
  }
  storeEight(p, (eightDigitValues(high) | kZeroCharacters) >> (8 * (16 - count)));
  storeEight(p + count - 8, last);
  return p + count;
}

// A value typed with a few decimals (229.5, 0.65, 1234.125): most of what tbeam-calc writes
// after whole numbers, with a cheaper way to its digits than the search of writeShortest.
// A decimal of at most 15 significant digits is the only decimal that short reading back
// as x: neighbours on its grid lie further apart than the doubles around x. So once one
// reads back (x·10^k, with 10^k exact, divided back in one rounding: Clinger's test), it is
// the shortest and the closest, as std::to_chars would choose. The smallest k that reads
// back is taken, so the digits never end in a zero. Measured as at writeWhole: values of
// 1 to 3 decimals, 21 ns a number against 32 through the search alone and 63 by
// std::to_chars; the doubles of CSV rows, 21 ns a double with this path, 26 without; a
// value of more digits pays 1.5 ns for the test that turns it away (30.5 against 29).
struct FewDecimals {
  std::uint64_t digits;  // value = digits / 10^decimals
  int decimals;          // 1 to 3
};

// Whether x is a whole number to within 2^-40 of itself. Rounded by adding and taking away
// 2^52 (exact below 2^52, and cheaper than a call to nearbyint).
bool nearlyWhole(double x, double& whole) {
  whole = x < 0x1p52 ? (x + 0x1p52) - 0x1p52 : x;
  return std::fabs(x - whole) <= x * 0x1p-40;
}

bool fewDecimals(double magnitude, FewDecimals& decimal) {
  // Below 10^-3 there are no such decimals, nor from 10^14 on (15 digits and one
  // decimal). A value of more digits is nowhere near a whole number at three decimals, and
  // one of fewer is near one there too: one test turns the others away, not three.
  constexpr double kMostDigits = 1e15;
  double whole = 0;
  if (!(magnitude >= 1e-3 && magnitude < kMostDigits / 10) ||
      !nearlyWhole(magnitude * 1e3, whole)) {
    return false;
  }
  for (int k = 1; k <= 3; ++k) {
    const double power = kExactPowersOfTen[static_cast<std::size_t>(k)];
    if (nearlyWhole(magnitude * power, whole) && whole >= 1 && whole < kMostDigits &&
        whole / power == magnitude) {
      decimal = {static_cast<std::uint64_t>(whole), k};
      return true;
    }
  }
  return false;
}

// In fixed notation, as std::to_chars chooses it here: an exponent would need four
// characters more ("e-03") and save at most three zeros, so it is never shorter.
// 1234 · 10^-2 is 12.34, 5 · 10^-3 is 0.005.
char* writeFewDecimals(char* p, double magnitude, const FewDecimals& decimal) {
  // The whole part of value is that of the decimal: a whole number between the two would
  // read back as value too, and value is not one.
  const auto whole = static_cast<std::uint64_t>(magnitude);
  const std::uint64_t fraction =
      decimal.digits - whole * kPowersOfTen[static_cast<std::size_t>(decimal.decimals)];
  p = writeWhole(p, whole);
  // the fraction's decimals as the first of three digits: 5 of one decimal as 500
  const std::uint64_t three =
      fraction * kPowersOfTen[static_cast<std::size_t>(3 - decimal.decimals)];
  const std::uint64_t hundreds = three / 100;
  p[0] = '.';
  p[1] = static_cast<char>('0' + hundreds);
  std::memcpy(p + 2, &kDigitPairs[2 * (three - hundreds * 100)], 2);
  return p + 1 + decimal.decimals;
}

// The shortest decimal of a positive finite value that is not a whole number below 2^53,
// laid out as std::to_chars lays it out: fixed notation unless scientific is strictly
// shorter. nullptr where that is fixed notation of a whole number of 17 digits or more,
// whose text std::to_chars gives in full (123456789012345683968, not ...680000).
// Measured as at writeWhole: values computed in [0, 1000), of 15 to 17 digits, 30.5 ns a
// number against 40.5 by std::to_chars; random bit patterns 38.5 against 50.5.
char* writeShortest(char* p, double magnitude) {
  const ShortestDecimal decimal = shortestDecimal(magnitude);
  const DigitText text = digitText(decimal.significand);
  const int digits = decimal.digits;
  const int exponent = decimal.exponent;
  const int point = digits > 1 ? 1 : 0;
  if (exponent >= 0 && magnitude < kExactWholeLimit) {
    // Not a whole number, so some digits come after the point.
    writeWithPoint(p, text, exponent);
    return p + digits + 1;
  }
  // Fixed notation takes 1 - exponent more characters than the digits below 1 ("0.00"
  // before them), exponent + 1 - digits above; scientific the point and 4 ("e-05"). An
  // exponent of three digits takes one more, but there fixed notation is far longer.
  const int scientificExtra = point + 4;
  if (exponent >= 0) {
    if (exponent + 1 - digits <= scientificExtra) {
      return nullptr;
    }
  } else if (1 - exponent <= scientificExtra) {
    std::memcpy(p, "0.000000", 8);  // exponent >= -4 here
    char* const start = p + 1 - exponent;
    start[0] = text.first;
    storeSixteen(start + 1, text.rest);
    return start + digits;
  }
  writeWithPoint(p, text, 0);
  return writeExponent(p + (digits == 1 ? 1 : digits + 1), exponent);
}

}  // namespace

NumberRead readNumber(std::string_view field) {
  std::string_view text = trimBlanks(field);
  if (text.empty()) {
    return {0, NumberProblem::Empty};
  }
  const DecimalParts parts = decimalParts(text);
  if (!parts.valid) {
    return {0, NumberProblem::NotANumber};
  }
  double value = 0;
  if (exactValue(parts, value)) {
    return {value, NumberProblem::None};
  }
  if (text.front() == '+') {
    text.remove_prefix(1);  // from_chars takes no plus sign
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return {0, NumberProblem::OutOfRange};
  }
  if (error != std::errc{} || end != text.data() + text.size()) {
    return {0, NumberProblem::NotANumber};
  }
  return {value, NumberProblem::None};
}

const char* numberProblemText(NumberProblem problem) {
  switch (problem) {
    case NumberProblem::Empty:
      return "is empty";
    case NumberProblem::NotANumber:
      return "is not a number";
    case NumberProblem::OutOfRange:
      return "is out of range";
    case NumberProblem::None:
      break;
  }
  return "";
}

char* writeNumber(char* first, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude <= std::numeric_limits<double>::max())) {
    return std::to_chars(first, first + kNumberTextCapacity, value).ptr;  // inf, nan
  }
  // The sign without a branch, for negative and positive values come mixed.
  *first = '-';
  char* p = first + (std::signbit(value) ? 1 : 0);
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    return writeWhole(p, static_cast<std::uint64_t>(magnitude));  // in plain digits
  }
  FewDecimals decimal{};
  if (fewDecimals(magnitude, decimal)) {
    return writeFewDecimals(p, magnitude, decimal);
  }
  char* const end = writeShortest(p, magnitude);
  return end != nullptr ? end : std::to_chars(first, first + kNumberTextCapacity, value).ptr;
}

std::string decimalText(std::uint64_t n) {
  std::array<char, 24> text{};
  char* end = std::to_chars(text.data(), text.data() + text.size(), n).ptr;
  return std::string(text.data(), end);
}

}  // namespace tbeam
