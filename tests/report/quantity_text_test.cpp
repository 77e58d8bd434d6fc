// How the sheet writes each kind of quantity: the decimals and the unit of each, so that a
// decimal more or less, or a lost unit, fails here whichever line shows it.
#include "report/quantity_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/row_name.h"
#include "text/fixed_text.h"

namespace tbeam {
namespace {

// A row gives a writer, a value and the exact text expected of it. The name and the text point at
// string literals, which live as long as the program, so copying a row into the suite is harmless.
struct QuantityRow {
  const char* name;
  // A std::function takes both the free functions, such as lengthText, and the lambdas that call
  // QuantityWriter's inputText with a Quantity already chosen. A free function listed by its bare
  // name must have one overload only, or the row no longer compiles.
  std::function<std::string(double)> write;
  double value;
  const char* text;
};

class QuantityTextTest : public testing::TestWithParam<QuantityRow> {};

TEST_P(QuantityTextTest, WritesItsDecimalsAndItsUnit) {
  // The writer returns a std::string, so the characters are compared and not the pointers: 0.002
  // must give 0.002000 with its zeros, and 400 as an input must give 400 without a point.
  EXPECT_EQ(GetParam().write(GetParam().value), GetParam().text);
}

// The values are those of the first worked section (c, a, Cc, ...) and neighbours that
// tell the rounding apart.
const QuantityRow kQuantityRows[] = {
    {"InputAsTheBoxShowsIt", inputText, 750.125, "750.125"},
    {"InputWholeWithoutAPoint", inputText, 400, "400"},
    // d and As worked out from bars: 4D25 + 2D20 / 2D16 in a 500 mm beam.
    {"InputLengthOfBarsToFourDecimals", inputText, 431.913431269675, "431.9134"},
    {"InputAreaOfBarsToFourDecimals",
     [](double v) { return QuantityWriter().inputText(v, Quantity::Area); }, 2993.937798871073,
     "2993.9378 mm²"},
    // Four decimals would lose it: as typed.
    {"InputSmallLengthAsTyped", inputText, 0.000125, "0.000125"},
    // A moment keeps the box's fifteen digits, so Mu a trillionth above φMn reads above it.
    {"InputMomentAsTyped", [](double v) { return QuantityWriter().inputText(v, Quantity::Moment); },
     151.4667211030926, "151.466721103093 kN-m"},
    {"LengthToHundredths", lengthText, 48.11384589993395, "48.11 mm"},
    {"LengthNumberAlone", lengthNumber, 40.89676901494386, "40.90"},
    {"AreaToHundredthsInSquareMillimetres", areaText, 315, "315.00 mm²"},
    {"StressToHundredths", stressText, 225.88704, "225.89 MPa"},
    {"StressNumberAlone", stressNumber, 21.25, "21.25"},
    {"ForceInKilonewtons", forceText, 347622.5366270228, "347.62 kN"},
    {"ForceNumberInKilonewtons", forceNumber, 45177.46331300982, "45.18"},
    {"MomentToHundredths", momentText, 168.29635678121227, "168.30 kN-m"},
    {"MomentNumberAlone", momentNumber, 151.46672110309104, "151.47"},
    {"MomentInNewtonMillimetresWhole", momentNmmText, 168296356.78121227, "168296357 N-mm"},
    {"StrainToSixDecimals", strainText, 0.025058400718929437, "0.025058"},
    {"StrainKeepsItsZeros", strainText, 0.002, "0.002000"},
    {"FactorDropsTrailingZeros", factorText, 0.85, "0.85"},
    {"FactorToFourDecimals", factorText, 0.8142857142857143, "0.8143"},
    {"FactorWhole", factorText, 1, "1"},
    {"PhiTensionControlled", phiText, 0.9, "0.90"},
    {"PhiCompressionControlled", phiText, 0.65, "0.65"},
    {"PhiTransitionToThreeDecimals", phiText, 0.67241, "0.672"},
    {"PhiTransitionRoundsUp", phiText, 0.67253, "0.673"},
    {"ImbalanceWithAnExponent", imbalanceText, 5.99674e-05, "6.0e-05 N"},
    {"ImbalanceNegative", imbalanceText, -4.54e-06, "-4.5e-06 N"},
    {"ImbalanceNone", imbalanceText, 0, "0 N"},
};

// Googletest wants test names that are unique within a suite and made of letters, digits and
// underscores, so a new row needs a name of its own in that form.
INSTANTIATE_TEST_SUITE_P(Quantities, QuantityTextTest, testing::ValuesIn(kQuantityRows),
                         test::RowName{});

// --- In US customary units: the same SI values, converted once with the definitions of the
// inch (25.4 mm) and the pound-force (4.4482216152605 N); the quotients worked by hand.

struct UsQuantityRow {
  const char* name;
  // The writer comes first so that a pointer to a member function fits as it is: std::function
  // calls it on that writer. inputText also needs a Quantity, which its rows supply through a
  // lambda.
  std::function<std::string(const QuantityWriter&, double)> write;
  double si;  // mm, mm², MPa, N, kN-m
  const char* text;
};

class UsQuantityTextTest : public testing::TestWithParam<UsQuantityRow> {};

TEST_P(UsQuantityTextTest, ConvertsOnceAndWritesItsDecimalsAndItsUnit) {
  // The unit system is fixed when the writer is made, so the rows pass plain SI values and name no
  // system themselves.
  const QuantityWriter us(UnitSystem::UsCustomary);
  EXPECT_EQ(GetParam().write(us, GetParam().si), GetParam().text);
}

// Each value is in SI and each text in US units. Trailing zeros go from an input but stay in a
// result: 400 / 25.4 = 15.74803 is 15.7480 to four decimals and reads 15.748 in, while 44 inches
// has no point at all.
const UsQuantityRow kUsQuantityRows[] = {
    // 48.11384589993395 / 25.4 = 1.8942459
    {"LengthInInchesToThousandths", &QuantityWriter::lengthText, 48.11384589993395, "1.894 in"},
    // 315 / 645.16 = 0.4882510
    {"AreaInSquareInchesToThousandths", &QuantityWriter::areaText, 315, "0.488 in²"},
    // 21.25 / 6.8947573 = 3.0820537
    {"StressInKsiToHundredths", &QuantityWriter::stressText, 21.25, "3.08 ksi"},
    // 347622.5366 / 4448.2216 = 78.148476
    {"ForceInKips", &QuantityWriter::forceText, 347622.5366270228, "78.15 kip"},
    // 168.2963568 / 1.3558179 = 124.12913
    {"MomentInKipFeet", &QuantityWriter::momentText, 168.29635678121227, "124.13 kip-ft"},
    // 1117.6 / 25.4 = 44, whatever the last bit of the quotient
    {"InputInInchesAsItWasTyped",
     [](const QuantityWriter& w, double mm) { return w.inputText(mm, Quantity::Length); }, 1117.6,
     "44 in"},
    {"InputInInchesToFourDecimals",
     [](const QuantityWriter& w, double mm) { return w.inputText(mm, Quantity::Length); }, 400,
     "15.748 in"},
    // 25 / 0.0068947573 = 3625.9425
    {"StrengthInPsiToTwoDecimals",
     [](const QuantityWriter& w, double MPa) { return w.inputText(MPa, Quantity::Strength); }, 25,
     "3625.94 psi"},
    // −4.54e-06 N / 4448.2216 = −1.0206e-09 kip
    {"ImbalanceInKips", &QuantityWriter::imbalanceText, -4.54e-06, "-1.0e-09 kip"},
    {"NoImbalanceInKips", &QuantityWriter::imbalanceText, 0, "0 kip"},
};

INSTANTIATE_TEST_SUITE_P(UsQuantities, UsQuantityTextTest, testing::ValuesIn(kUsQuantityRows),
                         test::RowName{});

TEST(QuantityWriterTest, SiWriterIsTheSheetsOwn) {
  // Made without an argument, the writer uses SI, which the lambdas of kQuantityRows rely on too.
  const QuantityWriter si;
  // This compares the member with the free function, not with a literal; the row
  // LengthToHundredths fixes the text itself as 48.11 mm, so the two tests together hold both to
  // it.
  EXPECT_EQ(si.lengthText(48.11384589993395), lengthText(48.11384589993395));
  EXPECT_EQ(si.forceText(347622.5366270228), "347.62 kN");
  EXPECT_EQ(si.imbalanceText(5.99674e-05), "6.0e-05 N");
  EXPECT_EQ(si.inputText(27.5, Quantity::Strength), "27.5 MPa");
  EXPECT_EQ(si.systemText(), "SI: mm, mm², MPa, kN, kN-m");
}

// Two neighbouring words of a line, and whether the second has to stay on the line of the first
// when the text is wrapped.
struct KeepRow {
  const char* name;
  const char* before;
  const char* word;
  bool keeps;
};

class KeepsWithWordBeforeTest : public testing::TestWithParam<KeepRow> {};

// The word before matters only where the unit could also be an English word: 23.5 in is a length,
// block in is prose.
TEST_P(KeepsWithWordBeforeTest, KeepsAUnitWithItsNumberAndTheWordInWhereItIsEnglish) {
  EXPECT_EQ(keepsWithWordBefore(GetParam().before, GetParam().word), GetParam().keeps);
}

// Punctuation after the word must not change the answer, hence in: after 4 and in, after lies. The
// last row shows that a number before is not enough: inches is not one of the units.
const KeepRow kKeepRows[] = {
    {"InchesAfterANumber", "23.5", "in", true},
    {"InchesAfterANumberBeforeAColon", "4", "in:", true},
    {"InAfterAWord", "block", "in", false},
    {"InAfterAWordBeforeAComma", "lies", "in,", false},
    {"SquareInchesAfterAnything", "6", "in²", true},
    {"KipFeetWithItsNumber", "591.18", "kip-ft", true},
    {"KilonewtonMetres", "168.30", "kN-m", true},
    {"NoUnit", "23.5", "inches", false},
};

INSTANTIATE_TEST_SUITE_P(Words, KeepsWithWordBeforeTest, testing::ValuesIn(kKeepRows),
                         test::RowName{});

struct FixedRow {
  const char* name;
  double value;
  int decimals;
  const char* text;
};

// These rows test fixedText by itself, without a unit, so that a failure here points at the
// rounding and not at a quantity's choice of decimals.
class FixedTextTest : public testing::TestWithParam<FixedRow> {};

TEST_P(FixedTextTest, WritesTheNumberWithAPeriodAndNoStrayMinus) {
  EXPECT_EQ(fixedText(GetParam().value, GetParam().decimals), GetParam().text);
}

// The sign is judged after rounding: -0.004 to two decimals is zero and loses its minus, while
// -1.5 keeps it. The last two rows enclose the change of notation: twelve digits are still written
// out, 1.5e15 gets an exponent and then ignores the two decimals asked for.
const FixedRow kFixedRows[] = {
    {"Plain", 48.114, 2, "48.11"},
    {"RoundsUp", 2.0256, 3, "2.026"},
    {"WholeNumberGetsItsZeros", 400, 2, "400.00"},
    {"Negative", -1.5, 2, "-1.50"},
    {"NegativeZero", -0.0, 2, "0.00"},
    {"TinyNegativeRoundsToAnUnsignedZero", -0.004, 2, "0.00"},
    {"NoDecimals", 168296357.4, 0, "168296357"},
    {"JustBelowTheExponent", 999999999999.0, 0, "999999999999"},
    {"HugeGetsAnExponent", 1.5e15, 2, "1.50000e+15"},
};

INSTANTIATE_TEST_SUITE_P(Numbers, FixedTextTest, testing::ValuesIn(kFixedRows), test::RowName{});

}  // namespace
}  // namespace tbeam
