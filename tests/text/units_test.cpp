// Units: every name, its dimension and its factor against the unit's definition, the
// default units of each system, and values converted there and back.
#include "text/units.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// Doubles between a and b: 0 when they are the same, 1 for neighbours.
std::uint64_t ulpsApart(double a, double b) {
  const auto ordered = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t x = ordered(a), y = ordered(b);
  return x > y ? static_cast<std::uint64_t>(x - y) : static_cast<std::uint64_t>(y - x);
}

struct UnitRow {
  const char* name;  // of the test
  const char* text;  // the unit's name
  Unit unit;
  Dimension dimension;
  // The SI value of one of the unit, its exact decimal by the unit's definition (NIST SP 811,
  // Appendix B: 1 in = 0.0254 m, 1 lbf = 4.4482216152605 N); the compiler rounds it once.
  double definition;
  std::uint64_t ulps;  // how far the factor may lie from the rounded definition
};

class UnitTest : public testing::TestWithParam<UnitRow> {};

TEST_P(UnitTest, IsFoundByItsNameAndHasItsDimension) {
  const UnitRow& row = GetParam();
  ASSERT_EQ(findUnit(row.text), row.unit);
  EXPECT_EQ(unitName(row.unit), row.text);
  EXPECT_EQ(dimensionOf(row.unit), row.dimension);
}

TEST_P(UnitTest, ConvertsByTheExactFactorOfItsDefinition) {
  const UnitRow& row = GetParam();
  EXPECT_LE(ulpsApart(siPerUnit(row.unit), row.definition), row.ulps)
      << siPerUnit(row.unit) << " against " << row.definition;
  EXPECT_EQ(toSi(1, row.unit), siPerUnit(row.unit));
  EXPECT_EQ(fromSi(siPerUnit(row.unit), row.unit), 1);
}

// psi: the engine's factor is 4.4482216152605 / 645.16 in doubles, a unit of the last place
// from the exact quotient rounded; every other factor is the definition rounded once.
INSTANTIATE_TEST_SUITE_P(
    Names, UnitTest,
    testing::Values(
        UnitRow{"Millimetre", "mm", Unit::Millimetre, Dimension::Length, 1, 0},
        UnitRow{"Centimetre", "cm", Unit::Centimetre, Dimension::Length, 10, 0},
        UnitRow{"Metre", "m", Unit::Metre, Dimension::Length, 1000, 0},
        UnitRow{"Inch", "in", Unit::Inch, Dimension::Length, 25.4, 0},
        UnitRow{"Foot", "ft", Unit::Foot, Dimension::Length, 304.8, 0},
        UnitRow{"SquareMillimetre", "mm2", Unit::SquareMillimetre, Dimension::Area, 1, 0},
        UnitRow{"SquareCentimetre", "cm2", Unit::SquareCentimetre, Dimension::Area, 100, 0},
        UnitRow{"SquareInch", "in2", Unit::SquareInch, Dimension::Area, 645.16, 0},
        UnitRow{"MPa", "MPa", Unit::MPa, Dimension::Stress, 1, 0},
        UnitRow{"Psi", "psi", Unit::Psi, Dimension::Stress, 0.0068947572931683613367226734, 1},
        UnitRow{"Ksi", "ksi", Unit::Ksi, Dimension::Stress, 6.8947572931683613367226734, 0},
        UnitRow{"Newton", "N", Unit::Newton, Dimension::Force, 1, 0},
        UnitRow{"Kilonewton", "kN", Unit::Kilonewton, Dimension::Force, 1000, 0},
        UnitRow{"Kip", "kip", Unit::Kip, Dimension::Force, 4448.2216152605, 0},
        UnitRow{"KilonewtonMetre", "kN-m", Unit::KilonewtonMetre, Dimension::Moment, 1, 0},
        UnitRow{"KipFoot", "kip-ft", Unit::KipFoot, Dimension::Moment, 1.3558179483314004, 0},
        UnitRow{"KipInch", "kip-in", Unit::KipInch, Dimension::Moment, 0.1129848290276167, 0}),
    test::RowName{});

TEST(UnitNames, AreExactAndCaseSensitive) {
  for (const char* name : {"", "MM", "Mm", "mpa", "Mpa", "KSI", "kn-m", "kNm", "kN·m", "kN m",
                           "in²", "mm^2", "inch", " mm", "mm ", "kips", "lbf", "ft-kip"}) {
    EXPECT_FALSE(findUnit(name)) << name;
  }
}

TEST(UnitNames, OfEachDimensionAreListedFromTheSiUnitOn) {
  EXPECT_EQ(unitNames(Dimension::Length), "mm, cm, m, in, ft");
  EXPECT_EQ(unitNames(Dimension::Area), "mm2, cm2, in2");
  EXPECT_EQ(unitNames(Dimension::Stress), "MPa, psi, ksi");
  EXPECT_EQ(unitNames(Dimension::Force), "N, kN, kip");
  EXPECT_EQ(unitNames(Dimension::Moment), "kN-m, kip-ft, kip-in");
  EXPECT_EQ(dimensionText(Dimension::Area), "an area");
  EXPECT_EQ(dimensionText(Dimension::Moment), "a moment");
}

struct SystemRow {
  const char* name;
  Quantity quantity;
  Unit si, us;
};

class UnitSystemTest : public testing::TestWithParam<SystemRow> {};

TEST_P(UnitSystemTest, GivesEachQuantityItsUnit) {
  const SystemRow& row = GetParam();
  EXPECT_EQ(defaultUnit(UnitSystem::Si, row.quantity), row.si);
  EXPECT_EQ(defaultUnit(UnitSystem::UsCustomary, row.quantity), row.us);
  EXPECT_EQ(dimensionOf(row.si), dimensionOf(row.quantity));
  EXPECT_EQ(siPerUnit(row.si), 1);
}

// US customary: the strengths of the materials in psi, the stresses computed in ksi.
INSTANTIATE_TEST_SUITE_P(
    Quantities, UnitSystemTest,
    testing::Values(SystemRow{"Length", Quantity::Length, Unit::Millimetre, Unit::Inch},
                    SystemRow{"Area", Quantity::Area, Unit::SquareMillimetre, Unit::SquareInch},
                    SystemRow{"Strength", Quantity::Strength, Unit::MPa, Unit::Psi},
                    SystemRow{"Stress", Quantity::Stress, Unit::MPa, Unit::Ksi},
                    SystemRow{"Force", Quantity::Force, Unit::Newton, Unit::Kip},
                    SystemRow{"Moment", Quantity::Moment, Unit::KilonewtonMetre, Unit::KipFoot}),
    test::RowName{});

TEST(UnitSystems, AreNamedAsTheOptionTakesThem) {
  EXPECT_EQ(findUnitSystem("si"), UnitSystem::Si);
  EXPECT_EQ(findUnitSystem("us"), UnitSystem::UsCustomary);
  for (const char* name : {"", "SI", "US", "metric", "imperial", "us-customary"}) {
    EXPECT_FALSE(findUnitSystem(name)) << name;
  }
  EXPECT_EQ(unitSystemText(UnitSystem::UsCustomary), "US customary (in, in\u00B2, psi, kip-ft)");
  EXPECT_EQ(unitSystemText(UnitSystem::Si), "SI (mm, mm\u00B2, MPa, kN-m)");
}

// An SI unit's factor is 1, so a value passes to the last bit, the sign of a zero too.
TEST(UnitConversion, LeavesEveryBitOfAValueInSi) {
  std::mt19937_64 random(21);
  for (const Unit unit :
       {Unit::Millimetre, Unit::SquareMillimetre, Unit::MPa, Unit::Newton, Unit::KilonewtonMetre}) {
    for (int i = 0; i < 10000; ++i) {
      const double x = std::bit_cast<double>(random());
      if (std::isnan(x)) {
        continue;
      }
      EXPECT_EQ(std::bit_cast<std::uint64_t>(toSi(x, unit)), std::bit_cast<std::uint64_t>(x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(fromSi(x, unit)), std::bit_cast<std::uint64_t>(x));
    }
  }
  EXPECT_TRUE(std::signbit(toSi(-0.0, Unit::Millimetre)));
}

// To SI and back, a value comes within one unit of its last place, whatever the unit:
// each way rounds once.
TEST(UnitConversion, ThereAndBackLosesAtMostTheLastPlace) {
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> exponent(-6, 9);
  for (const UnitInfo& info : kUnits) {
    for (int i = 0; i < 20000; ++i) {
      const double x = std::pow(10.0, exponent(random)) * (random() % 2 == 0 ? 1 : -1);
      EXPECT_LE(ulpsApart(fromSi(toSi(x, info.unit), info.unit), x), 1U) << info.name << " " << x;
      EXPECT_LE(ulpsApart(toSi(fromSi(x, info.unit), info.unit), x), 1U) << info.name << " " << x;
    }
  }
}

// The published equivalences, each through the conversions: a value in one unit, the same
// quantity in another.
TEST(UnitConversion, GivesThePublishedEquivalences) {
  EXPECT_DOUBLE_EQ(toSi(1, Unit::Foot), toSi(12, Unit::Inch));
  EXPECT_DOUBLE_EQ(fromSi(toSi(1, Unit::Ksi), Unit::Psi), 1000);
  EXPECT_DOUBLE_EQ(fromSi(toSi(1, Unit::KipFoot), Unit::KipInch), 12);
  EXPECT_DOUBLE_EQ(fromSi(toSi(1, Unit::SquareInch), Unit::SquareCentimetre), 6.4516);
  EXPECT_DOUBLE_EQ(fromSi(toSi(60000, Unit::Psi), Unit::MPa), 413.68543759010166);
  EXPECT_DOUBLE_EQ(fromSi(toSi(100, Unit::KipFoot), Unit::KilonewtonMetre), 135.58179483314004);
  EXPECT_DOUBLE_EQ(fromSi(toSi(1, Unit::Kip), Unit::Kilonewton), 4.4482216152605);
  EXPECT_DOUBLE_EQ(fromSi(toSi(2.5, Unit::Metre), Unit::Centimetre), 250);
}

}  // namespace
}  // namespace tbeam
