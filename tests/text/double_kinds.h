#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"
#include "tests/engine/random_sections.h"
#include "text/number_text.h"

// Doubles of every kind, for the test that writeNumber gives the text std::to_chars gives
// (everyday counts in number_text_test.cpp, tens of millions in number_text_long_test.cpp).
// Each kind calls check(x) on its doubles; `count` is how many a random kind draws.
namespace tbeam::test {

// The reference: std::to_chars without a precision, but whole numbers below 2^53 in
// plain digits, as the fixed form writes them.
inline std::size_t referenceText(double x, char* text, std::size_t size) {
  const bool plainWhole = std::fabs(x) < 0x1p53 && std::trunc(x) == x;
  const std::to_chars_result end =
      plainWhole ? std::to_chars(text, text + size, x, std::chars_format::fixed)
                 : std::to_chars(text, text + size, x);
  return static_cast<std::size_t>(end.ptr - text);
}

// Compares writeNumber with the reference on every double it is given, counting those that
// differ and keeping the first few to show.
class WritingCheck {
 public:
  void operator()(double x) {
    ++checked_;
    std::array<char, kNumberTextCapacity> text{};
    std::array<char, 64> reference{};
    const auto length = static_cast<std::size_t>(writeNumber(text.data(), x) - text.data());
    const std::size_t expected = referenceText(x, reference.data(), reference.size());
    if (length == expected && std::memcmp(text.data(), reference.data(), length) == 0) {
      return;
    }
    if (++differing_ <= 5) {
      std::array<char, 160> line{};
      std::snprintf(line.data(), line.size(), "\n  %a: wrote \"%.*s\", std::to_chars \"%.*s\"", x,
                    static_cast<int>(length), text.data(), static_cast<int>(expected),
                    reference.data());
      examples_ += line.data();
    }
  }

  std::size_t checked() const { return checked_; }

  testing::AssertionResult allAgreed() const {
    if (checked_ == 0) {
      return testing::AssertionFailure() << "no double was checked";
    }
    if (differing_ == 0) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << differing_ << " of " << checked_ << " doubles differ, among them:" << examples_;
  }

 private:
  std::size_t checked_ = 0;
  std::size_t differing_ = 0;
  std::string examples_;
};

// Any 64 bits that are a finite double: every exponent, either sign, subnormals too.
template <typename Check>
void randomBitPatterns(std::size_t count, std::uint64_t seed, Check&& check) {
  std::mt19937_64 random(seed);
  for (std::size_t i = 0; i < count;) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) {
      check(x);
      ++i;
    }
  }
}

// The double nearest to a decimal of 1 to 17 random digits with a random exponent
// anywhere in the range of doubles, as a person or another program may have written it.
template <typename Check>
void randomDecimals(std::size_t count, std::uint64_t seed, Check&& check) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> digitCount(1, 17);
  std::uniform_int_distribution<int> exponent(-340, 310);
  std::array<char, 48> text{};
  for (std::size_t i = 0; i < count;) {
    const int digits = digitCount(random);
    std::uint64_t least = 1;
    for (int d = 1; d < digits; ++d) {
      least *= 10;
    }
    const std::uint64_t significand =
        std::uniform_int_distribution<std::uint64_t>(least, least * 10 - 1)(random);
    const int length =
        std::snprintf(text.data(), text.size(), "%llue%d",
                      static_cast<unsigned long long>(significand), exponent(random));
    double x = 0;
    std::from_chars(text.data(), text.data() + length, x);
    if (std::isfinite(x) && x != 0) {
      check(x);
      ++i;
    }
  }
}

// x and the doubles just below and above it.
template <typename Check>
void withNeighbours(double x, Check&& check) {
  for (const double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 2 * x)}) {
    if (std::isfinite(y) && y != 0) {
      check(y);
    }
  }
}

// Every power of ten and of two a double can come near, with their neighbours: where the
// count of digits and the spacing of doubles change.
template <typename Check>
void powersAndNeighbours(Check&& check) {
  std::array<char, 16> text{};
  for (int e = -324; e <= 308; ++e) {
    const int length = std::snprintf(text.data(), text.size(), "1e%d", e);
    double power = 0;
    std::from_chars(text.data(), text.data() + length, power);
    withNeighbours(power, check);
  }
  for (int e = -1074; e <= 1023; ++e) {
    withNeighbours(std::ldexp(1.0, e), check);
  }
}

// The smallest and the largest subnormals in order, random ones between, and the edges of
// the range: the least normal, the largest double.
template <typename Check>
void subnormalsAndEdges(std::size_t count, std::uint64_t seed, Check&& check) {
  constexpr std::uint64_t kLargestSubnormal = (std::uint64_t{1} << 52) - 1;
  for (std::uint64_t bits = 1; bits <= count; ++bits) {
    check(std::bit_cast<double>(bits));
    check(std::bit_cast<double>(kLargestSubnormal + 1 - bits));
  }
  std::mt19937_64 random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    check(std::bit_cast<double>((random() & kLargestSubnormal) | 1));
  }
  withNeighbours(std::numeric_limits<double>::min(), check);
  withNeighbours(std::numeric_limits<double>::max(), check);
  check(std::numeric_limits<double>::denorm_min());
}

// Decimals of every length at every power of ten, and their neighbours: 1 to 17 digits
// of 9s (the largest of that length, the next one up a power of ten), 1s and mixed digits,
// each at every exponent. Here the choice between fixed and scientific notation, the
// count of exponent digits and the count of significant digits all change.
template <typename Check>
void digitCountBoundaries(Check&& check) {
  std::array<char, 48> text{};
  for (int digits = 1; digits <= 17; ++digits) {
    const std::string nines(static_cast<std::size_t>(digits), '9');
    const std::string ones(static_cast<std::size_t>(digits), '1');
    const std::string mixed = std::string("12345678901234567").substr(0, digits);
    for (const std::string* significand : {&nines, &ones, &mixed}) {
      for (int e = -340; e <= 310; ++e) {
        const int length =
            std::snprintf(text.data(), text.size(), "%se%d", significand->c_str(), e);
        double x = 0;
        std::from_chars(text.data(), text.data() + length, x);
        withNeighbours(x, check);
      }
    }
  }
}

// Whole numbers: every one below `through`, random ones of every size to 2^53 and beyond
// it to 2^70, and -x of each random one.
template <typename Check>
void wholeNumbers(std::uint64_t through, std::size_t count, std::uint64_t seed, Check&& check) {
  for (std::uint64_t n = 0; n <= through; ++n) {
    check(static_cast<double>(n));
  }
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> magnitude(0, 70);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = std::round(std::exp2(magnitude(random)));
    check(x);
    check(-x);
  }
  for (const double edge : {0x1p53 - 1, 0x1p53, 0x1p53 + 2, 0x1p52, 0x1p52 + 1, 0x1p52 - 0.5}) {
    check(edge);
    check(-edge);
  }
}

// Values with 1 to 5 decimals from 10^-4 to 10^15, as people type them (229.5, 0.0021),
// and their neighbours: the short path for a few decimals, its edges and just past them.
template <typename Check>
void fewDecimals(std::size_t count, std::uint64_t seed, Check&& check) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> magnitude(-4, 15);
  std::uniform_int_distribution<int> decimals(1, 5);
  for (std::size_t i = 0; i < count; ++i) {
    const double scale = std::pow(10.0, decimals(random));
    const double x = std::round(std::pow(10.0, magnitude(random)) * scale) / scale;
    if (x != 0) {
      withNeighbours(x, check);
    }
  }
}

// What the program writes: the nine inputs as typed (whole or one decimal) and every
// value of the analysis of the section (forces in N, moments in kN-m, strains, depths,
// stresses), of random designer's sections.
template <typename Check>
void sectionValues(std::size_t sections, std::uint64_t seed, Check&& check) {
  std::mt19937_64 random(seed);
  for (std::size_t i = 0; i < sections; ++i) {
    SectionInputs inputs = ordinarySection(random);
    const double typed = i % 2 == 0 ? 1 : 10;  // whole, or one decimal
    for (double& x : inputs) {
      x = std::round(x * typed) / typed;
      check(x);
    }
    SectionRecord s = sectionWith(inputs);
    const SectionAnalysis analysis = analyseSection(s, solveSection(s));
    if (analysis.values) {
      forEachValue(*analysis.values, [&](double x) {
        check(x);
        check(-x);
      });
    }
  }
}

}  // namespace tbeam::test
