// The bar sizes, and where bars in layers lie: centres, As, d, dt, A's and d', and the
// refusals of a section the bars cannot be placed in.
#include "engine/bar_layers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/bar_sizes.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

std::uint64_t bitsOf(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

#define EXPECT_SAME_DOUBLE(actual, expected) EXPECT_EQ(bitsOf(actual), bitsOf(expected))

// π·d²/4 of the round bars used below, computed once as (π·(d·d))/4 in doubles.
constexpr double kAreaD16 = 0x1.921fb54442d18p+7;  // 201.06192982974676 mm2
constexpr double kAreaD20 = 0x1.3a28c59d5433bp+8;  // 314.1592653589793 mm2
constexpr double kAreaD25 = 0x1.eadfb4c5d390cp+8;  // 490.8738521234052 mm2
constexpr double kAreaD32 = 0x1.921fb54442d18p+9;  // 804.247719318987 mm2

BarSet barsOf(std::initializer_list<BarGroup> groups) {
  BarSet bars;
  for (const BarGroup& group : groups) {
    bars.add(group);
  }
  return bars;
}

BarGroup group(int layer, int count, double d, double area) {
  return {layer, count, d, area};
}

// --- The bar table --------------------------------------------------------------------

// ASTM A615M and A615, the nominal figures of each size.
struct AstmRow {
  const char* name;
  int number;
  double diameterMm, areaMm2;  // A615M
  double diameterIn, areaIn2;  // A615
  // The inch-pound figures in mm and mm2 by the exact factors, as exact decimals.
  double inchPoundMm, inchPoundMm2;
};

class AstmBarSizeTest : public testing::TestWithParam<AstmRow> {};

TEST_P(AstmBarSizeTest, HasItsNominalFiguresInBothTables) {
  const AstmRow& row = GetParam();
  const AstmBarSize* size = findAstmBarSize(row.number);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->number, row.number);
  EXPECT_EQ(size->diameterMm, row.diameterMm);
  EXPECT_EQ(size->areaMm2, row.areaMm2);
  EXPECT_EQ(size->diameterIn, row.diameterIn);
  EXPECT_EQ(size->areaIn2, row.areaIn2);

  const BarDimensions metric = astmBarDimensions(*size, BarSizeTable::Metric);
  EXPECT_EQ(metric.diameter, row.diameterMm);
  EXPECT_EQ(metric.area, row.areaMm2);
  const BarDimensions inchPound = astmBarDimensions(*size, BarSizeTable::InchPound);
  EXPECT_NEAR(inchPound.diameter, row.inchPoundMm, 1e-12 * row.inchPoundMm);
  EXPECT_NEAR(inchPound.area, row.inchPoundMm2, 1e-12 * row.inchPoundMm2);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AstmBarSizeTest,
    testing::Values(AstmRow{"No3", 3, 9.5, 71, 0.375, 0.11, 9.525, 70.9676},
                    AstmRow{"No4", 4, 12.7, 129, 0.500, 0.20, 12.7, 129.032},
                    AstmRow{"No5", 5, 15.9, 199, 0.625, 0.31, 15.875, 199.9996},
                    AstmRow{"No6", 6, 19.1, 284, 0.750, 0.44, 19.05, 283.8704},
                    AstmRow{"No7", 7, 22.2, 387, 0.875, 0.60, 22.225, 387.096},
                    AstmRow{"No8", 8, 25.4, 510, 1.000, 0.79, 25.4, 509.6764},
                    AstmRow{"No9", 9, 28.7, 645, 1.128, 1.00, 28.6512, 645.16},
                    AstmRow{"No10", 10, 32.3, 819, 1.270, 1.27, 32.258, 819.3532},
                    AstmRow{"No11", 11, 35.8, 1006, 1.410, 1.56, 35.814, 1006.4496},
                    AstmRow{"No14", 14, 43.0, 1452, 1.693, 2.25, 43.0022, 1451.61},
                    AstmRow{"No18", 18, 57.3, 2581, 2.257, 4.00, 57.3278, 2580.64}),
    test::RowName());

TEST(AstmBarSizes, AreOnlyTheElevenSizesOfTheStandard) {
  EXPECT_EQ(kAstmBarSizes.size(), 11U);
  for (const int absent : {-8, 0, 1, 2, 12, 13, 15, 16, 17, 19, 25, 57}) {
    EXPECT_EQ(findAstmBarSize(absent), nullptr) << "#" << absent;
  }
}

TEST(RoundBars, HaveTheAreaOfTheirDiameter) {
  EXPECT_SAME_DOUBLE(roundBarDimensions(25).area, kAreaD25);
  EXPECT_SAME_DOUBLE(roundBarDimensions(16).area, kAreaD16);
  EXPECT_EQ(roundBarDimensions(25).diameter, 25);
  // Against the closed form to 1e-15: π·25²/4 = 490.873852123405...
  EXPECT_NEAR(roundBarDimensions(25).area, 490.87385212340519, 1e-12);
}

// --- Bar sets --------------------------------------------------------------------------

TEST(BarSets, HoldUpToSixteenGroupsAndTellTheirLayers) {
  BarSet bars;
  EXPECT_TRUE(bars.empty());
  EXPECT_EQ(bars.layerCount(), 0);
  for (int i = 0; i < kMaxBarGroups; ++i) {
    EXPECT_TRUE(bars.add({i / 4, 1, 10, 78.5}));
  }
  EXPECT_FALSE(bars.add({4, 1, 10, 78.5}));
  EXPECT_EQ(bars.groupCount, kMaxBarGroups);
  EXPECT_EQ(bars.layerCount(), 4);
}

TEST(BarSets, TotalTheirAreaGroupByGroup) {
  // 4·490.87… + 2·314.15…, summed in that order.
  EXPECT_SAME_DOUBLE(totalBarArea(barsOf({group(0, 4, 25, kAreaD25), group(1, 2, 20, kAreaD20)})),
                     0x1.43fa0bca3ed55p+11);
  EXPECT_EQ(totalBarArea(BarSet{}), 0);
}

// --- Placing one face's bars -----------------------------------------------------------

struct LayoutRow {
  const char* name;
  BarSet bars;
  double h, cover, stirrup;
  std::optional<double> spacing;
  std::vector<double> centres;  // each group's, from the face
  double reach;
  double area, centroid, firstLayerCentroid;
};

class BarLayoutTest : public testing::TestWithParam<LayoutRow> {};

TEST_P(BarLayoutTest, PlacesEveryGroupAndWeighsTheCentresByArea) {
  const LayoutRow& row = GetParam();
  const FacePlacement placed = placeBars(row.bars, row.h, {row.cover, row.stirrup, row.spacing});
  ASSERT_EQ(placed.status, PlacementStatus::Placed) << placed.reason;
  EXPECT_STREQ(placed.reason, "");
  std::size_t i = 0;
  for (const double centre : row.centres) {
    EXPECT_SAME_DOUBLE(placed.centres[i], centre) << "group " << i;
    ++i;
  }
  EXPECT_EQ(i, static_cast<std::size_t>(row.bars.groupCount));
  EXPECT_SAME_DOUBLE(placed.reach, row.reach);
  EXPECT_SAME_DOUBLE(placed.room, row.h - (row.cover + row.stirrup));
  EXPECT_SAME_DOUBLE(placed.area, row.area);
  EXPECT_SAME_DOUBLE(placed.centroid, row.centroid);
  EXPECT_SAME_DOUBLE(placed.firstLayerCentroid, row.firstLayerCentroid);
}

// cover 40, stirrup 10 unless the name says otherwise: the first layer rests at 50 mm.
// Centroids worked by hand as fractions (the common π/4 cancels), then pinned as the
// doubles the stated order of operations gives.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BarLayoutTest,
    testing::Values(
        // 50 + 25/2.
        LayoutRow{"OneLayerRestsOnTheStirrup",
                  barsOf({group(0, 4, 25, kAreaD25)}),
                  500,
                  40,
                  10,
                  std::nullopt,
                  {62.5},
                  75,
                  0x1.eadfb4c5d390cp+10,
                  62.5,
                  62.5},
        // First layer 62.5 and 60; the second rests 25 mm over the D25s (75 + 25), 110;
        // (3·625·62.5 + 2·400·60 + 2·400·110) / 3475 = 72.8597…, first layer alone
        // (3·625·62.5 + 2·400·60) / 2675 = 61.7523…
        LayoutRow{"TwoLayersOfMixedSizes",
                  barsOf({group(0, 3, 25, kAreaD25), group(0, 2, 20, kAreaD20),
                          group(1, 2, 20, kAreaD20)}),
                  600,
                  40,
                  10,
                  std::nullopt,
                  {62.5, 60, 110},
                  120,
                  0x1.55284698d9702p+11,
                  0x1.2370586722fe3p+6,
                  0x1.ee04c8f8d28adp+5},
        // The gap given: 75 + 40 + 10.
        LayoutRow{"TheGapGivenReplacesTheDefault",
                  barsOf({group(0, 3, 25, kAreaD25), group(0, 2, 20, kAreaD20),
                          group(1, 2, 20, kAreaD20)}),
                  600,
                  40,
                  10,
                  40.0,
                  {62.5, 60, 125},
                  135,
                  0x1.55284698d9702p+11,
                  0x1.314075ded952ep+6,
                  0x1.ee04c8f8d28adp+5},
        // Default gap 32, the larger bar being in the upper layer: 70 + 32 + 16.
        LayoutRow{"TheDefaultGapIsTheLargerBarAbove",
                  barsOf({group(0, 2, 20, kAreaD20), group(1, 2, 32, kAreaD32)}),
                  600,
                  40,
                  10,
                  std::nullopt,
                  {60, 118},
                  134,
                  0x1.179a0c097675bp+11,
                  0x1.96d4da9b536a6p+6,
                  0x1.dffffffffffffp+5},
        // ...or in the lower one: 82 + 32 + 10.
        LayoutRow{"TheDefaultGapIsTheLargerBarBelow",
                  barsOf({group(0, 2, 32, kAreaD32), group(1, 2, 20, kAreaD20)}),
                  600,
                  40,
                  10,
                  std::nullopt,
                  {66, 124},
                  134,
                  0x1.179a0c097675bp+11,
                  0x1.492b2564ac959p+6,
                  66},
        // Bars under 25 mm: the gap is 25 mm. 66 + 25 + 8; (58 + 99) / 2 = 78.5.
        LayoutRow{"TheDefaultGapIsAtLeast25mm",
                  barsOf({group(0, 2, 16, kAreaD16), group(1, 2, 16, kAreaD16)}),
                  600,
                  40,
                  10,
                  std::nullopt,
                  {58, 99},
                  107,
                  0x1.921fb54442d18p+9,
                  78.5,
                  58},
        // #8, #8 and #6 of A615M in three layers: 62.7, 75.4 + 25.4 + 12.7 = 113.5 and
        // 126.2 + 25.4 + 9.55 = 161.15; (2040·62.7 + 1020·113.5 + 568·161.15) / 3628.
        LayoutRow{"ThreeLayers",
                  barsOf({{0, 4, 25.4, 510}, {1, 2, 25.4, 510}, {2, 2, 19.1, 284}}),
                  700,
                  40,
                  10,
                  std::nullopt,
                  {0x1.f59999999999ap+5, 0x1.c600000000001p+6, 0x1.424cccccccccep+7},
                  0x1.5566666666667p+7,
                  3628,
                  0x1.71951581e41d2p+6,
                  0x1.f59999999999ap+5},
        // No stirrup, no cover: the bars rest on the face.
        LayoutRow{"WithoutCoverTheBarsRestOnTheFace",
                  barsOf({group(0, 2, 16, kAreaD16)}),
                  300,
                  0,
                  0,
                  std::nullopt,
                  {8},
                  16,
                  0x1.921fb54442d18p+8,
                  8,
                  8}),
    test::RowName());

// Where the bars end exactly at the far stirrup they fit; any less room and they do not.
TEST(BarPlacement, FitsUpToTheInsideOfTheFarStirrup) {
  const BarSet bars = barsOf({group(0, 4, 25, kAreaD25)});
  const FacePlacement exact = placeBars(bars, 125, {40, 10, std::nullopt});
  EXPECT_EQ(exact.status, PlacementStatus::Placed);
  EXPECT_EQ(exact.reach, exact.room);

  const FacePlacement tight = placeBars(bars, std::nextafter(125.0, 0.0), {40, 10, std::nullopt});
  EXPECT_EQ(tight.status, PlacementStatus::DoesNotFit);
  EXPECT_STREQ(tight.reason, kReasonBarsDoNotFit);
  EXPECT_EQ(tight.reach, 75);  // still told, for the caller's message
}

// Every input that is positive is taken, however small: one bar, a bar of half a
// millimetre, a section 1 mm deep, layers half a millimetre apart, the sixteenth group.
TEST(BarPlacement, TakesEveryPositiveInputDownToTheSmallest) {
  const BarSet twoLayersOfD25 = barsOf({group(0, 2, 25, kAreaD25), group(1, 2, 25, kAreaD25)});
  BarSet sixteen;
  for (int i = 0; i < kMaxBarGroups; ++i) {
    ASSERT_TRUE(sixteen.add({i / 4, 1, 10, 78.5}));
  }
  const struct {
    const char* name;
    BarSet bars;
    double h, cover, stirrup;
    std::optional<double> spacing;
  } cases[] = {
      {"OneBar", barsOf({group(0, 1, 25, kAreaD25)}), 500, 40, 10, std::nullopt},
      {"HalfAMillimetreBars", barsOf({group(0, 2, 0.5, 0.2)}), 500, 40, 10, std::nullopt},
      {"OneMillimetreDeep", barsOf({group(0, 1, 0.5, 0.2)}), 1, 0, 0, std::nullopt},
      {"LayersHalfAMillimetreApart", twoLayersOfD25, 500, 40, 10, 0.5},
      {"SixteenGroups", sixteen, 1000, 40, 10, std::nullopt},
  };
  for (const auto& c : cases) {
    const FacePlacement placed = placeBars(c.bars, c.h, {c.cover, c.stirrup, c.spacing});
    EXPECT_EQ(placed.status, PlacementStatus::Placed) << c.name << ": " << placed.reason;
  }
}

struct RefusalRow {
  const char* name;
  BarSet bars;
  double h, cover, stirrup;
  std::optional<double> spacing;
  PlacementStatus status;
  const char* reason;
};

class BarRefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(BarRefusalTest, GivesAReasonInsteadOfAPlacement) {
  const RefusalRow& row = GetParam();
  const FacePlacement placed = placeBars(row.bars, row.h, {row.cover, row.stirrup, row.spacing});
  EXPECT_EQ(placed.status, row.status);
  EXPECT_STREQ(placed.reason, row.reason);
}

const BarSet kTwoLayers = barsOf({group(0, 4, 25, kAreaD25), group(1, 2, 20, kAreaD20)});
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using enum PlacementStatus;

INSTANTIATE_TEST_SUITE_P(
    Refusals, BarRefusalTest,
    testing::Values(
        RefusalRow{"NoBars", BarSet{}, 500, 40, 10, {}, InvalidInput, kReasonNoBars},
        RefusalRow{"ACountOfNone",
                   barsOf({group(0, 0, 25, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonBadBarGroup},
        RefusalRow{"ANegativeDiameter",
                   barsOf({group(0, 2, -25, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonBadBarGroup},
        RefusalRow{"AnAreaOfNone",
                   barsOf({group(0, 2, 25, 0)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonBadBarGroup},
        RefusalRow{"AnInfiniteDiameter",
                   barsOf({group(0, 2, kInf, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonBadBarGroup},
        RefusalRow{"ALayerSkipped",
                   barsOf({group(0, 2, 25, kAreaD25), group(2, 2, 25, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonLayersOutOfOrder},
        RefusalRow{"LayersBackwards",
                   barsOf({group(1, 2, 25, kAreaD25), group(0, 2, 25, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonLayersOutOfOrder},
        RefusalRow{"NoFirstLayer",
                   barsOf({group(1, 2, 25, kAreaD25)}),
                   500,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonLayersOutOfOrder},
        RefusalRow{"NoDepth", kTwoLayers, 0, 40, 10, {}, InvalidInput, kReasonHNotPositive},
        RefusalRow{
            "ANegativeDepth", kTwoLayers, -500, 40, 10, {}, InvalidInput, kReasonHNotPositive},
        RefusalRow{
            "ANegativeCover", kTwoLayers, 500, -40, 10, {}, InvalidInput, kReasonCoverNegative},
        RefusalRow{
            "ANegativeStirrup", kTwoLayers, 500, 40, -10, {}, InvalidInput, kReasonStirrupNegative},
        RefusalRow{"ANoughtGap", kTwoLayers, 500, 40, 10, 0.0, InvalidInput,
                   kReasonSpacingNotPositive},
        RefusalRow{"ANegativeGap", kTwoLayers, 500, 40, 10, -25.0, InvalidInput,
                   kReasonSpacingNotPositive},
        RefusalRow{"DepthNotANumber",
                   kTwoLayers,
                   kNaN,
                   40,
                   10,
                   {},
                   InvalidInput,
                   kReasonPlacementNotFinite},
        RefusalRow{"CoverInfinite",
                   kTwoLayers,
                   500,
                   kInf,
                   10,
                   {},
                   InvalidInput,
                   kReasonPlacementNotFinite},
        RefusalRow{"StirrupNotANumber",
                   kTwoLayers,
                   500,
                   40,
                   kNaN,
                   {},
                   InvalidInput,
                   kReasonPlacementNotFinite},
        RefusalRow{"GapInfinite", kTwoLayers, 500, 40, 10, kInf, InvalidInput,
                   kReasonPlacementNotFinite},
        // Reach 50 + 25 + 25 + 20 = 120 against 150 − 50 = 100.
        RefusalRow{"ASecondLayerBeyondTheStirrup",
                   kTwoLayers,
                   150,
                   40,
                   10,
                   {},
                   DoesNotFit,
                   kReasonBarsDoNotFit},
        RefusalRow{"CoverDeeperThanTheSection",
                   barsOf({group(0, 2, 16, kAreaD16)}),
                   60,
                   40,
                   10,
                   {},
                   DoesNotFit,
                   kReasonBarsDoNotFit},
        // 9999 bars of 1e305 mm2: the area has no double.
        RefusalRow{"AnAreaBeyondAnyDouble",
                   barsOf({group(0, 9999, 25, 1e305)}),
                   500,
                   40,
                   10,
                   {},
                   OutOfRange,
                   kReasonPlacementOutOfRange},
        // 1e307 mm2 is a double, but its moment about the face, 62.5 mm away, is not.
        RefusalRow{"AnAreaWhoseMomentHasNoDouble",
                   barsOf({group(0, 1, 25, 1e307)}),
                   500,
                   40,
                   10,
                   {},
                   OutOfRange,
                   kReasonPlacementOutOfRange}),
    test::RowName());

// --- Both faces ------------------------------------------------------------------------

// h 600, cover 40, stirrup 10: 3D25 + 2D20 / 2D20 at the bottom (as in the layout table),
// 3D20 / 2D16 at the top: 60, and 70 + 25 + 8 = 103; (3·400·60 + 2·256·103) / 1712.
TEST(SectionBarPlacement, GivesAsDAndDtFromTheBottomAndTheCompressionSteelFromTheTop) {
  const BarSet bottom =
      barsOf({group(0, 3, 25, kAreaD25), group(0, 2, 20, kAreaD20), group(1, 2, 20, kAreaD20)});
  const BarSet top = barsOf({group(0, 3, 20, kAreaD20), group(1, 2, 16, kAreaD16)});
  const SectionBars bars = placeSectionBars(600, {40, 10, std::nullopt}, bottom, top);
  ASSERT_EQ(bars.status, Placed) << bars.reason;
  EXPECT_SAME_DOUBLE(bars.As, 0x1.55284698d9702p+11);
  EXPECT_SAME_DOUBLE(bars.d, 0x1.0791f4f31ba04p+9);   // 600 − 72.8597… = 527.1402…
  EXPECT_SAME_DOUBLE(bars.dt, 0x1.0d1fb37072d75p+9);  // 600 − 61.7523… = 538.2476…
  EXPECT_SAME_DOUBLE(bars.AsPrime, 0x1.502681870fdb2p+10);
  EXPECT_SAME_DOUBLE(bars.dPrime, 0x1.237072d753bd0p+6);  // 72.8598…
  EXPECT_EQ(bars.top.status, Placed);
}

TEST(SectionBarPlacement, WithoutTopBarsHasNoCompressionSteel) {
  const SectionBars bars =
      placeSectionBars(500, {40, 10, std::nullopt}, barsOf({group(0, 4, 25, kAreaD25)}));
  ASSERT_EQ(bars.status, Placed);
  EXPECT_EQ(bars.d, 437.5);
  EXPECT_EQ(bars.dt, 437.5);  // one layer: dt = d
  EXPECT_EQ(bars.AsPrime, 0);
  EXPECT_EQ(bars.dPrime, 0);
}

TEST(SectionBarPlacement, NamesTheFaceThatCannotBePlaced) {
  const BarCover cover{40, 10, std::nullopt};
  const BarSet fits = barsOf({group(0, 2, 16, kAreaD16)});
  const BarSet bad = barsOf({group(0, 0, 16, kAreaD16)});

  const SectionBars noBottom = placeSectionBars(500, cover, BarSet{}, fits);
  EXPECT_EQ(noBottom.status, InvalidInput);
  EXPECT_STREQ(noBottom.reason, kReasonNoBars);
  EXPECT_EQ(noBottom.face, BarFace::Bottom);

  const SectionBars badTop = placeSectionBars(500, cover, fits, bad);
  EXPECT_EQ(badTop.status, InvalidInput);
  EXPECT_STREQ(badTop.reason, kReasonBadBarGroup);
  EXPECT_EQ(badTop.face, BarFace::Top);

  // 40 + 10 + 16 = 66 mm of reach in a section 60 deep: the face's own status, not a refusal.
  const SectionBars tooShallow = placeSectionBars(60, cover, fits, BarSet{});
  EXPECT_EQ(tooShallow.status, DoesNotFit);
  EXPECT_STREQ(tooShallow.reason, kReasonBarsDoNotFit);
  EXPECT_EQ(tooShallow.face, BarFace::Bottom);
}

// Each face fits within the other's stirrup, but together they would cross: bottom
// reach 50 + 25 + 25 + 20 = 120, top 50 + 32 = 82, in h 200.
TEST(SectionBarPlacement, RefusesTopAndBottomBarsThatOverlap) {
  const BarCover cover{40, 10, std::nullopt};
  const BarSet top = barsOf({group(0, 2, 32, kAreaD32)});
  const SectionBars crossing = placeSectionBars(200, cover, kTwoLayers, top);
  EXPECT_EQ(crossing.status, DoesNotFit);
  EXPECT_STREQ(crossing.reason, kReasonBarsOverlap);
  EXPECT_EQ(crossing.face, BarFace::Both);
  // Touching is not crossing.
  EXPECT_EQ(placeSectionBars(202, cover, kTwoLayers, top).status, Placed);
}

// --- Published examples ------------------------------------------------------------------

// McCormac & Brown, Design of Reinforced Concrete, 9th ed., Solutions Manual, Chapter 2:
// a 24 in beam with four #9 bars 3 in and two #9 bars 6 in above its bottom; "Centroid
// of tension steel bars is located at a distance from the bottom of the beam of
// [(4)(1.00 in2)(3 in) + (2)(1.00 in2)(6 in)]/6 = 4 in., or one inch above the bottom
// layer. Therefore d = 20 in." The bottom layer lies 21 in deep: dt. The solution gives
// the layers' centres; the cover, #3 stirrup and gap here are those that put #9 bars
// (1.128 in, inch-pound table) there: 2.061 + 0.375 + 0.564 = 3 in, and a clear 1.872 in.
TEST(PublishedBarLayouts, McCormacAndBrownTwoLayersOfNo9Bars) {
  constexpr double in = kMmPerInch;
  const BarDimensions no9 = astmBarDimensions(*findAstmBarSize(9), BarSizeTable::InchPound);
  const BarSet bars = barsOf({{0, 4, no9.diameter, no9.area}, {1, 2, no9.diameter, no9.area}});
  const BarCover cover{2.061 * in, 0.375 * in, 1.872 * in};
  const SectionBars placed = placeSectionBars(24 * in, cover, bars);
  ASSERT_EQ(placed.status, Placed) << placed.reason;
  EXPECT_NEAR(placed.bottom.centres[0], 3 * in, 1e-9);
  EXPECT_NEAR(placed.bottom.centres[1], 6 * in, 1e-9);
  EXPECT_NEAR(placed.As, 6.00 * 645.16, 1e-9);  // 6 in2
  EXPECT_NEAR(placed.d, 20 * in, 1e-9);
  EXPECT_NEAR(placed.dt, 21 * in, 1e-9);
}

}  // namespace
}  // namespace tbeam
