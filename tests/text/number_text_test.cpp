// Numbers in and out of tbeam-calc: what reads as a number, and that every number written
// is the text std::to_chars writes without a precision, the shortest that reads back as
// the same double.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/row_name.h"
#include "tests/text/double_kinds.h"
#include "text/shortest_decimal.h"

namespace tbeam {
namespace {

// writeNumber returns the position just past its last character, so the string is built from the
// two pointers and the buffer needs no terminating zero.
std::string written(double x) {
  char text[kNumberTextCapacity];
  return std::string(text, writeNumber(text, x));
}

// The text the writer is held to. referenceText returns a length, not an end pointer, and that
// length counts from the start of the same buffer.
std::string standard(double x) {
  char text[64];
  return std::string(text, test::referenceText(x, text, sizeof text));
}

// One field as typed and what readNumber must make of it. In rows with a problem the value is a
// filler 0 that the test doesn't compare.
struct ReadRow {
  const char* name;
  const char* text;
  NumberProblem problem;
  double value;  // when it reads
};

class NumberReadingTest : public testing::TestWithParam<ReadRow> {};

TEST_P(NumberReadingTest, TakesOnlyWholeDecimalNumbers) {
  const ReadRow& row = GetParam();
  const NumberRead read = readNumber(row.text);
  EXPECT_EQ(read.problem, row.problem);
  if (row.problem == NumberProblem::None) {
    // Compared as bits because == holds -0.0 and 0.0 equal, so the row for "-0" would pass even if
    // the sign were lost.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read.value), std::bit_cast<std::uint64_t>(row.value));
  }
}

// The twenty-digit row has more digits than 64 bits hold (3.0e19 against 1.8e19). Its neighbours
// are about 0.29999999999999998890 and 0.30000000000000004441; the text lies nearer the lower,
// which is the row's value.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberReadingTest,
    testing::Values(ReadRow{"Whole", "400", NumberProblem::None, 400},
                    ReadRow{"BlanksAround", " \t250 ", NumberProblem::None, 250},
                    ReadRow{"OneBlankBefore", " 7", NumberProblem::None, 7},
                    ReadRow{"ThreeBlanksBeforeOneAfter", "   7 ", NumberProblem::None, 7},
                    ReadRow{"PlusSign", "+450", NumberProblem::None, 450},
                    ReadRow{"Negative", "-1e305", NumberProblem::None, -1e305},
                    ReadRow{"NegativeZeroKeepsItsSign", "-0", NumberProblem::None, -0.0},
                    ReadRow{"NoDigitBeforeThePoint", ".5", NumberProblem::None, 0.5},
                    ReadRow{"NoDigitAfterThePoint", "5.", NumberProblem::None, 5},
                    ReadRow{"Exponent", "1.5E-3", NumberProblem::None, 0.0015},
                    ReadRow{"OneTenthIsTheNearestDouble", "0.1", NumberProblem::None, 0.1},
                    ReadRow{"TwentyDigitsRoundOnce", "0.30000000000000000555", NumberProblem::None,
                            0x1.3333333333333p-2},
                    ReadRow{"SmallestDenormal", "5e-324", NumberProblem::None,
                            0x0.0000000000001p-1022},
                    ReadRow{"Empty", "", NumberProblem::Empty, 0},
                    ReadRow{"OnlyBlanks", "  ", NumberProblem::Empty, 0},
                    ReadRow{"DecimalComma", "27,5", NumberProblem::NotANumber, 0},
                    ReadRow{"ExponentWithoutDigits", "1e", NumberProblem::NotANumber, 0},
                    ReadRow{"ExponentSignWithoutDigits", "1e+", NumberProblem::NotANumber, 0},
                    ReadRow{"Text", "abc", NumberProblem::NotANumber, 0},
                    ReadRow{"TextAfterTheNumber", "12abc", NumberProblem::NotANumber, 0},
                    ReadRow{"BlankInside", "12 5", NumberProblem::NotANumber, 0},
                    ReadRow{"TwoPoints", "1.2.3", NumberProblem::NotANumber, 0},
                    ReadRow{"TwoSigns", "--5", NumberProblem::NotANumber, 0},
                    ReadRow{"SignAlone", "-", NumberProblem::NotANumber, 0},
                    ReadRow{"PointAlone", ".", NumberProblem::NotANumber, 0},
                    ReadRow{"Infinity", "inf", NumberProblem::NotANumber, 0},
                    ReadRow{"NotANumber", "nan", NumberProblem::NotANumber, 0},
                    ReadRow{"Hexadecimal", "0x10", NumberProblem::NotANumber, 0},
                    ReadRow{"TooLarge", "1e400", NumberProblem::OutOfRange, 0},
                    ReadRow{"TooLargeNegative", "-2e308", NumberProblem::OutOfRange, 0},
                    ReadRow{"TooSmall", "1e-400", NumberProblem::OutOfRange, 0}),
    test::RowName{});

// Takes only text that std::from_chars reads whole and in range, so no plus sign or blanks: its
// error code isn't looked at, and `expected` would stay 0. A failed ASSERT leaves just this
// function, and the calling loop goes on.
void expectAsFromChars(const std::string& text) {
  double expected = 0;
  std::from_chars(text.data(), text.data() + text.size(), expected);
  const NumberRead read = readNumber(text);
  ASSERT_EQ(read.problem, NumberProblem::None) << text;
  ASSERT_EQ(std::bit_cast<std::uint64_t>(read.value), std::bit_cast<std::uint64_t>(expected))
      << text;
}

// snprintf returns the length the full text would have, even when it is cut off, so a format must
// give at most 95 characters. The longest fraction printed below has 24 digits after "-0.".
std::string printed(const char* format, auto... values) {
  char text[96];
  const int length = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, static_cast<std::size_t>(length));
}

// Four shapes of text for each round: fixed, scientific, a whole significand with an exponent, and
// a negative fraction with leading zeros. The fixed seed draws from the same random sequence on
// every run.
TEST(NumberReading, GivesTheDoubleFromCharsGives) {
  // The exact path for short decimals must agree with the general one everywhere.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::uniform_real_distribution<double>(0, 10000)(random);
    const int digits = static_cast<int>(random() % 20);
    const int exponent = static_cast<int>(random() % 50) - 25;
    expectAsFromChars(printed("%.*f", digits, x));
    expectAsFromChars(printed("%.*e", digits, x * std::pow(10.0, exponent)));
    // Shifting 64 random bits right by 0 to 63 places gives significands of every size; unshifted
    // ones would nearly all have 19 or 20 digits, and short ones would hardly occur.
    expectAsFromChars(
        printed("%llue%d", static_cast<unsigned long long>(random() >> (random() % 64)), exponent));
    // The width pads with zeros after the point: width 5 and the number 42 give "-0.00042". A
    // number longer than the width is printed in full.
    expectAsFromChars(printed("-0.%0*llu", static_cast<int>(random() % 25),
                              static_cast<unsigned long long>(random() >> (random() % 64))));
  }
}

struct WriteRow {
  const char* name;
  double value;
  const char* text;
};

class NumberWritingTest : public testing::TestWithParam<WriteRow> {};

// The texts std::to_chars gives without a precision (fixed notation unless scientific is
// strictly shorter), but whole numbers below 2^53 in plain digits.
TEST_P(NumberWritingTest, WritesTheShortestTextWithWholesInPlainDigits) {
  EXPECT_EQ(written(GetParam().value), GetParam().text);
}

// The length rule in numbers: "0.0001" has 6 characters and "1e-04" 5, so scientific wins, while
// "0.00015" and "1.5e-04" both have 7, so fixed stays. 100000 is written out although "1e+05" is
// shorter, because it is a whole number below 2^53.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberWritingTest,
    testing::Values(
        WriteRow{"Whole", 400, "400"}, WriteRow{"WholeWithZerosInPlainDigits", 100000, "100000"},
        WriteRow{"TwoDigitWholeInPlainDigits", 15000000, "15000000"},
        WriteRow{"WholeBeyondAMillionInPlainDigits", 123456789, "123456789"},
        WriteRow{"TwoDigitSignificandWithANegativeExponent", 1.5e-5, "1.5e-05"},
        WriteRow{"TwoDigitSignificandBeyondTheExactWholes", 2.5e16, "2.5e+16"},
        WriteRow{"TwoDigitSignificandTieGoesToFixed", 0.00015, "0.00015"},
        WriteRow{"ThreeDecimalsBeyondAMillion", 1234567.125, "1234567.125"},
        WriteRow{"LeadingZerosAfterThePoint", 0.025, "0.025"},
        WriteRow{"NegativeWholeInPlainDigits", -2e15, "-2000000000000000"},
        WriteRow{"RoundWholeBeyondTwoToTheFiftyThreeWithAnExponent", 1e20, "1e+20"},
        WriteRow{"TieGoesToFixed", 10000, "10000"}, WriteRow{"OneDecimal", 229.5, "229.5"},
        WriteRow{"ThreeDecimals", 0.125, "0.125"}, WriteRow{"Thousandth", 0.001, "0.001"},
        WriteRow{"TenThousandthIsShorterWithAnExponent", 0.0001, "1e-04"},
        WriteRow{"Negative", -3.25, "-3.25"}, WriteRow{"Zero", 0, "0"},
        WriteRow{"NegativeZero", -0.0, "-0"},
        WriteRow{"SeventeenDigits", 168.29635678121227, "168.29635678121227"},
        WriteRow{"OneTenthPlusTwoTenths", 0.1 + 0.2, "0.30000000000000004"},
        WriteRow{"JustBelowTheExactWholes", 9007199254740991, "9007199254740991"},
        WriteRow{"LargeWholeInFull", 0x1.ac53a7e04bcdap+66, "123456789012345683968"},
        WriteRow{"Largest", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        WriteRow{"SmallestDenormal", 0x0.0000000000001p-1022, "5e-324"},
        WriteRow{"NegativeSmallestDenormal", -0x0.0000000000001p-1022, "-5e-324"},
        WriteRow{"LargestDenormal", 0x0.fffffffffffffp-1022, "2.225073858507201e-308"},
        WriteRow{"SmallestNormal", 0x1p-1022, "2.2250738585072014e-308"},
        WriteRow{"ThreeDigitNegativeExponent", 1e-100, "1e-100"},
        WriteRow{"ThreeDigitExponent", 1.5e100, "1.5e+100"},
        WriteRow{"TwoDigitExponentAtItsLargest", 9.5e99, "9.5e+99"},
        WriteRow{"OneDigitFromTheTwentySecondPlace", 1e21, "1e+21"},
        WriteRow{"NearestToTenToTheTwentyThree", 1e23, "1e+23"},
        // Fixed and scientific both 22 characters: fixed, with every digit of the whole
        // number (std::to_chars gives the exact value then); a place further, scientific.
        WriteRow{"SeventeenDigitsTieGoesToFixedInFull", 1.2345678901234568e21,
                 "1234567890123456774144"},
        WriteRow{"SeventeenDigitsAPlaceFurtherWithAnExponent", 1.2345678901234568e22,
                 "1.2345678901234568e+22"},
        WriteRow{"FiveDigitsTieGoesToFixed", 0.00012345, "0.00012345"},
        WriteRow{"FiveDigitsAPlaceFurtherWithAnExponent", 0.000012345, "1.2345e-05"},
        WriteRow{"OneDigitAfterSixZeros", 1e-7, "1e-07"},
        WriteRow{"FourDecimals", 0.0021, "0.0021"},
        WriteRow{"TwoDigitsAfterSixZeros", 2.1e-7, "2.1e-07"},
        WriteRow{"PointAfterSixteenDigits", 4503599627370495.5, "4503599627370495.5"},
        // Both 1125899906842624.2 and .3 read back as ...624.25, as near as each other.
        WriteRow{"TieBetweenTwoDecimalsGoesToTheEvenDigitBelow", 1125899906842624.25,
                 "1125899906842624.2"},
        WriteRow{"TieBetweenTwoDecimalsGoesToTheEvenDigitAbove", 1125899906842624.75,
                 "1125899906842624.8"},
        // The next double down is half as far as the next one up, so the interval below
        // is half as wide: 2.980232238769531e-08 lies in a symmetric one, but not in this.
        WriteRow{"PowerOfTwoWithACloserDoubleBelow", 0x1p-25, "2.9802322387695312e-08"},
        WriteRow{"LargePowerOfTwoWithACloserDoubleBelow", 0x1p85, "3.8685626227668134e+25"}),
    test::RowName{});

// Every kind of double against std::to_chars, a few hundred thousand in all; the same
// kinds, tens of millions of them, are the test labelled "long".
struct KindRow {
  const char* name;
  // Feeds one kind of double to the check. It is a plain function pointer, so a row's lambda must
  // capture nothing; counts and seeds are written inside it. The check comes by reference because
  // its tallies are read afterwards.
  void (*check)(test::WritingCheck& check);
};

class NumberWritingOfEveryKind : public testing::TestWithParam<KindRow> {};

TEST_P(NumberWritingOfEveryKind, GivesTheTextOfToChars) {
  test::WritingCheck check;
  GetParam().check(check);
  // Fails also when no double was checked, so a generator that yields nothing can't pass
  // unnoticed.
  EXPECT_TRUE(check.allAgreed());
  RecordProperty("doubles", std::to_string(check.checked()));
}

// The counts are draws, not doubles checked: WholeNumbers checks 0 to 100000, then both signs of
// 20000 random values and of 6 edges, 140013 in all. Each random kind has its own seed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NumberWritingOfEveryKind,
    testing::Values(KindRow{"RandomBitPatterns",
                            [](test::WritingCheck& c) { test::randomBitPatterns(100000, 1, c); }},
                    KindRow{"RandomDecimalsOfOneToSeventeenDigits",
                            [](test::WritingCheck& c) { test::randomDecimals(100000, 2, c); }},
                    KindRow{"PowersOfTenAndTwoAndTheirNeighbours",
                            [](test::WritingCheck& c) { test::powersAndNeighbours(c); }},
                    KindRow{"SubnormalsAndTheEdgesOfTheRange",
                            [](test::WritingCheck& c) { test::subnormalsAndEdges(10000, 3, c); }},
                    KindRow{"EveryLengthOfDecimalAtEveryPowerOfTen",
                            [](test::WritingCheck& c) { test::digitCountBoundaries(c); }},
                    KindRow{"WholeNumbers",
                            [](test::WritingCheck& c) { test::wholeNumbers(100000, 20000, 4, c); }},
                    KindRow{"ValuesWithAFewDecimals",
                            [](test::WritingCheck& c) { test::fewDecimals(30000, 5, c); }},
                    KindRow{"ValuesOfSectionsAndTheirAnalysis",
                            [](test::WritingCheck& c) { test::sectionValues(1000, 6, c); }}),
    test::RowName{});

// The writer stores whole words where it can, so it may touch the room after its text,
// but never past kNumberTextCapacity, on the longest texts of every layout.
TEST(NumberWriting, NeverWritesPastItsCapacity) {
  // A character that no number's text contains, so a stray digit, sign or point in the guarded
  // half shows up.
  constexpr char kUntouched = '#';
  std::size_t checked = 0;
  const auto check = [&](double x) {
    // Both signs, because the minus sign moves everything after it one place to the right, and
    // with it the end of any whole-word store.
    for (const double signed_ : {x, -x}) {
      // The second half of the array is the guard: a write that runs past the capacity by up to
      // that much lands in it, where the loop below finds it.
      std::array<char, 2 * kNumberTextCapacity> text{};
      text.fill(kUntouched);
      writeNumber(text.data(), signed_);
      for (std::size_t i = kNumberTextCapacity; i < text.size(); ++i) {
        ASSERT_EQ(text[i], kUntouched) << std::hexfloat << signed_;
      }
      ++checked;
    }
  };
  test::digitCountBoundaries(check);
  test::subnormalsAndEdges(1000, 7, check);
  test::randomBitPatterns(10000, 8, check);
  // Guards against generators that stop calling the check. Random patterns and subnormals give
  // only about 26000 of the count, both signs included, so digitCountBoundaries must have run as
  // well.
  EXPECT_GT(checked, 100000u);
}

// The message gives the double in hexadecimal, which names it exactly even when the text under
// test is wrong.
void expectAsToChars(double x) {
  ASSERT_EQ(written(x), standard(x)) << std::hexfloat << x;
}

TEST(NumberWriting, AgreesWithToCharsOnEveryKindOfDouble) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 300000; ++i) {
    const double any = std::bit_cast<double>(random());
    // About one pattern in 2048 has all exponent bits set and is an infinity or a NaN; it is
    // skipped, not drawn again.
    if (std::isfinite(any)) {
      expectAsToChars(any);
    }
    const double x = std::uniform_real_distribution<double>(0, 1000)(random);
    expectAsToChars(x);
    expectAsToChars(-x);
    for (const double scale : {10.0, 100.0, 1000.0, 10000.0}) {
      // The rounded product and the scale are both exact, so the one division gives the double
      // nearest to the decimal: 229.4567 at scale 10 becomes 2295 / 10, the double of 229.5.
      expectAsToChars(std::round(x * scale) / scale);  // typed with a few decimals
    }
    expectAsToChars(std::round(x * 1e12));
    // 1e-3 is not exact, so the product can fall beside the double nearest to the three-decimal
    // number and then needs many more digits.
    expectAsToChars(std::round(x) * 1e-3);
  }
  // The ends run past the range on purpose. 10^-325 is less than half the smallest subnormal and
  // rounds to 0; at 10^308 the multiples by 3 and 7 overflow to infinity, which the test below
  // skips.
  for (int e = -325; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    for (const double q : {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), 3 * p, 7 * p}) {
      if (std::isfinite(q)) {
        expectAsToChars(q);
      }
    }
  }
  // Each power of two from the smallest subnormal up, all exact. Among normal doubles these are
  // where the gap below is half the gap above.
  for (int e = -1074; e <= 1023; ++e) {
    expectAsToChars(std::ldexp(1.0, e));
  }
  // Counting in double is exact here, since whole numbers below 2^53 have no gaps.
  for (double whole = 1; whole < 1e6; ++whole) {
    expectAsToChars(whole);
  }
}

// Wholes of every size up to 2^53 and beyond, round ones (two significant digits, as
// 15000000 or 2.5e16) among them, and values with a few decimals beyond a million: the
// short path's domain and its edges, against std::to_chars.
TEST(NumberWriting, AgreesWithToCharsOnWholesBeyondAMillionAndRoundValues) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 300000; ++i) {
    // Drawing the exponent evenly gives each count of digits a like share; drawing the value
    // evenly would make about nine in ten values 17 digits long.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(6, 17)(random));
    const double whole = std::round(magnitude);
    expectAsToChars(whole);
    expectAsToChars(-whole);
    for (const double scale : {10.0, 100.0, 1000.0}) {
      // Dividing by 1e4 brings the value to between 100 and 10^13, which leaves bits for the
      // decimals: near 10^12 doubles are 2^-13 apart, finer than a thousandth.
      expectAsToChars(std::round(magnitude / 1e4 * scale) / scale);
    }
  }
  // 10^22 is the greatest power of ten that is exactly a double. Negative powers are inexact, so
  // the product may miss the double nearest to the short decimal by a little; checking the
  // neighbours too covers both sides of it.
  for (int exponent = -12; exponent <= 22; ++exponent) {
    for (int significand = 1; significand <= 99; ++significand) {
      const double value = significand * std::pow(10.0, exponent);
      expectAsToChars(value);
      expectAsToChars(std::nextafter(value, 0.0));
      expectAsToChars(std::nextafter(value, 2 * value));
    }
  }
  // 2^53 - 1 = 9007199254740991 is the last whole number with plain digits by rule; from 2^53 on
  // the shorter notation decides. 1e15 - 0.125 is the double just below 1e15.
  for (const double edge : {0x1p53, 0x1p53 - 1, 0x1p53 + 2, 0x1p52, 0x1p52 + 0.5, 1e15,
                            1e15 - 0.125, 999999999999999.9}) {
    expectAsToChars(edge);
    expectAsToChars(-edge);
  }
}

// Whole numbers of any size in 32-bit digits, the lowest first: enough to compute the
// powers of ten exactly, apart from the code under test.
class BigNumber {
 public:
  explicit BigNumber(std::uint32_t n) : digits_{n} {}

  static BigNumber powerOfTen(int p) {
    BigNumber power(1);
    for (int i = 0; i < p; ++i) {
      power.multiplyBy(10);
    }
    return power;
  }
  // Sets a single bit: for p = 40 there are two digits, and the upper one is 1 << 8. p must not be
  // negative.
  static BigNumber powerOfTwo(int p) {
    BigNumber power(0);
    power.digits_.assign(static_cast<std::size_t>(p / 32 + 1), 0);
    power.digits_.back() = std::uint32_t{1} << (p % 32);
    return power;
  }

  // The product can't overflow: (2^32 - 1) * (2^32 - 1) plus a carry of at most 2^32 - 1 is still
  // below 2^64. m must not be 0, since zeros at the top are not trimmed here.
  void multiplyBy(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& digit : digits_) {
      const std::uint64_t product = std::uint64_t{digit} * m + carry;
      digit = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      digits_.push_back(static_cast<std::uint32_t>(carry));
    }
  }
  // A negative difference keeps its low 32 bits, which adds 2^32, and borrows one from the next
  // digit: 5 - 7 leaves 4294967294 and a borrow of 1. Trimming afterwards is needed because
  // atLeast compares the number of digits first.
  void subtract(const BigNumber& other) {  // other <= *this
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < digits_.size(); ++i) {
      const std::int64_t difference =
          std::int64_t{digits_[i]} - borrow - (i < other.digits_.size() ? other.digits_[i] : 0);
      digits_[i] = static_cast<std::uint32_t>(difference);
      borrow = difference < 0 ? 1 : 0;
    }
    trim();
  }
  bool atLeast(const BigNumber& other) const {
    if (digits_.size() != other.digits_.size()) {
      return digits_.size() > other.digits_.size();
    }
    for (std::size_t i = digits_.size(); i-- > 0;) {
      if (digits_[i] != other.digits_[i]) {
        return digits_[i] > other.digits_[i];
      }
    }
    return true;
  }
  // For 10^10 = 2 * 2^32 + 1410065408 there are two digits and the upper one takes 2 bits, so the
  // length is 32 + 2 = 34. Zero has length 0.
  int bitLength() const {
    return static_cast<int>(32 * (digits_.size() - 1)) + std::bit_width(digits_.back());
  }
  // Positions outside the number read as 0, negative ones included, so expectedPowerOfTen can ask
  // for 128 bits of a power that has fewer.
  bool bit(int i) const {
    return i >= 0 && i < bitLength() &&
           (digits_[static_cast<std::size_t>(i / 32)] >> (i % 32) & 1) != 0;
  }

 private:
  void trim() {
    while (digits_.size() > 1 && digits_.back() == 0) {
      digits_.pop_back();
    }
  }
  // Never empty, and the last digit is nonzero unless the number is 0 itself; atLeast and
  // bitLength are right only while this holds.
  std::vector<std::uint32_t> digits_;
};

// 128 bits of a quotient or of a number's top, most significant first, plus one.
PowerOfTenBits roundedUp(const std::array<bool, 128>& bits) {
  PowerOfTenBits g{0, 0};
  for (std::size_t i = 0; i < 128; ++i) {
    // The first 64 bits are shifted into the high half and the rest into the low one, each pushing
    // the earlier bits up.
    std::uint64_t& half = i < 64 ? g.high : g.low;
    half = half << 1 | (bits[i] ? 1 : 0);
  }
  g.low += 1;
  // The low half is 0 after adding one only if it was all ones, and then the carry belongs in the
  // high half.
  g.high += g.low == 0 ? 1 : 0;
  return g;
}

// 10^p scaled into [2^127, 2^128), cut off below, plus one.
PowerOfTenBits expectedPowerOfTen(int p) {
  std::array<bool, 128> bits{};
  if (p >= 0) {
    const BigNumber power = BigNumber::powerOfTen(p);
    // Bits are taken from the leading one down. 10^3 has 10 bits, so bits 9 to 0 come first and
    // the other 118 are 0; a power longer than 128 bits loses its lowest ones. The one is added
    // even to an exact power: 10^0 gives high 2^63 and low 1.
    const int top = power.bitLength() - 1;
    for (int i = 0; i < 128; ++i) {
      bits[static_cast<std::size_t>(i)] = power.bit(top - i);
    }
    return roundedUp(bits);
  }
  // 2^(127 + b) / 10^-p by long division, 10^-p of b bits: 2^(b - 1) is what remains
  // after the quotient's leading zeros, then one bit of quotient for each of 128 steps.
  const BigNumber divisor = BigNumber::powerOfTen(-p);
  // For 10^-1 the divisor is 10 with b = 4, so the remainder starts at 8. Doubled it is 16: bit 1,
  // 6 left; then 12: bit 1, 2 left; then 4 and 8: bits 0 and 0. The first bit is always 1, because
  // 2^b exceeds a divisor of b bits.
  BigNumber remainder = BigNumber::powerOfTwo(divisor.bitLength() - 1);
  for (bool& bit : bits) {
    remainder.multiplyBy(2);
    bit = remainder.atLeast(divisor);
    if (bit) {
      // Keeps the remainder below the divisor, so that its double holds the divisor at most once
      // and one bit per step is enough.
      remainder.subtract(divisor);
    }
  }
  return roundedUp(bits);
}

// Recomputes each table entry with BigNumber, sharing no arithmetic with the table, and stops at
// the first power that differs.
TEST(ShortestDigits, HaveEveryPowerOfTenToOneHundredAndTwentyEightBitsRoundedUp) {
  for (int p = kLeastTablePower; p <= kGreatestTablePower; ++p) {
    const PowerOfTenBits expected = expectedPowerOfTen(p);
    const PowerOfTenBits table = powerOfTenBits(p);
    ASSERT_EQ(table.high, expected.high) << "10^" << p;
    ASSERT_EQ(table.low, expected.low) << "10^" << p;
  }
}

// Joins the writer to the reader without std::to_chars between them. Comparing bits demands the
// same double, not just a near one, and the same sign of zero.
TEST(NumberWriting, EveryTextReadsBackAsTheSameDouble) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x)) {
      continue;
    }
    const NumberRead read = readNumber(written(x));
    ASSERT_EQ(read.problem, NumberProblem::None) << written(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read.value), std::bit_cast<std::uint64_t>(x));
  }
}

}  // namespace
}  // namespace tbeam
