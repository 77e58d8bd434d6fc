// Sections against their factored moments: the flexure check at its boundary, the strain
// limit at dt, the minimum steel and its width in hogging, hogging as the rectangle with the
// steels swapped, the reasons of checks that cannot be made, the least steel required, and
// a published example.
#include "engine/demand_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "engine/bar_layers.h"
#include "engine/bar_sizes.h"
#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "tests/engine/random_sections.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

using Inputs = SectionInputs;  // bf, hf, bw, d', A's, d, As, fy, fc

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr Inputs kFlangeBlock = {400, 100, 200, 30, 200, 450, 982, 400, 25};
constexpr Inputs kWebBlock = {250, 60, 150, 40, 157, 450, 982, 400, 20};
constexpr Inputs kLayerBelowAxis = {600, 100, 250, 60, 402, 450, 603, 400, 25};

const Inputs& referenceInputs(std::string_view name) {
  for (const test::ReferenceSection& section : test::kReferenceSections) {
    if (section.name == name) {
      return section.inputs;
    }
  }
  ADD_FAILURE() << "no reference section " << name;
  return test::kReferenceSections[0].inputs;
}

// McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.9, final bars: in
// the transition, with yielded compression steel.
const Inputs kMcCormac59Final = referenceInputs("McCormacEx5_9FinalBars");

MomentCheck checkSagging(const Inputs& inputs, double Mu, std::optional<double> dt = {},
                         bool findRequiredSteel = false) {
  DemandScratch scratch;
  return checkMoment(saggingSection(sectionWith(inputs), dt), Mu, findRequiredSteel, scratch);
}

// φMn as the check computes it for the section, whatever the moment.
double phiMnOf(const Inputs& inputs, std::optional<double> dt = {}) {
  const MomentCheck check = checkSagging(inputs, 0, dt);
  EXPECT_TRUE(check.phiMn.has_value());
  return check.phiMn.value_or(kNaN);
}

FailedChecks checksOf(std::initializer_list<DemandCheck> checks) {
  FailedChecks set;
  for (const DemandCheck check : checks) {
    set.add(check);
  }
  return set;
}

const FailedChecks kNone{};
const FailedChecks kFlexure = checksOf({DemandCheck::Flexure});
const FailedChecks kAllThree =
    checksOf({DemandCheck::Flexure, DemandCheck::StrainLimit, DemandCheck::MinimumSteel});

// --- Names ------------------------------------------------------------------------------

TEST(DemandCheckNames, AreTheOnesTheColumnsCarry) {
  EXPECT_STREQ(demandCheckName(DemandCheck::Flexure), "flexure");
  EXPECT_STREQ(demandCheckName(DemandCheck::StrainLimit), "strain-limit");
  EXPECT_STREQ(demandCheckName(DemandCheck::MinimumSteel), "minimum-steel");
  EXPECT_STREQ(verdictText(Verdict::Ok), "ok");
  EXPECT_STREQ(verdictText(Verdict::NotOk), "not-ok");
}

TEST(DemandCheckNames, ListEveryFailedSetInOrderSeparatedBySpaces) {
  const struct {
    FailedChecks set;
    const char* text;
  } rows[] = {
      {kNone, ""},
      {checksOf({DemandCheck::Flexure}), "flexure"},
      {checksOf({DemandCheck::StrainLimit}), "strain-limit"},
      {checksOf({DemandCheck::MinimumSteel}), "minimum-steel"},
      {checksOf({DemandCheck::StrainLimit, DemandCheck::Flexure}), "flexure strain-limit"},
      {checksOf({DemandCheck::MinimumSteel, DemandCheck::Flexure}), "flexure minimum-steel"},
      {checksOf({DemandCheck::MinimumSteel, DemandCheck::StrainLimit}),
       "strain-limit minimum-steel"},
      {kAllThree, "flexure strain-limit minimum-steel"},
  };
  for (const auto& row : rows) {
    EXPECT_STREQ(failedChecksText(row.set), row.text);
  }
}

// --- Flexure at its boundary --------------------------------------------------------------

struct NamedSection {
  const char* name;
  Inputs inputs;
  std::optional<double> dt;
};

class FlexureBoundaryTest : public testing::TestWithParam<NamedSection> {};

// Every section here meets the strain limit and As,min, so flexure alone decides.
TEST_P(FlexureBoundaryTest, FlipsExactlyAtPhiMn) {
  const NamedSection& row = GetParam();
  const double phiMn = phiMnOf(row.inputs, row.dt);
  const double below = phiMn * (1 - 1e-12);
  const double above = phiMn * (1 + 1e-12);
  ASSERT_LT(below, phiMn);
  ASSERT_GT(above, phiMn);
  const struct {
    double Mu;
    Verdict verdict;
  } cases[] = {
      {below, Verdict::Ok},    {std::nextafter(phiMn, 0.0), Verdict::Ok},
      {phiMn, Verdict::Ok},    {std::nextafter(phiMn, kInfinity), Verdict::NotOk},
      {above, Verdict::NotOk},
  };
  for (const auto& c : cases) {
    const MomentCheck check = checkSagging(row.inputs, c.Mu, row.dt);
    SCOPED_TRACE(c.Mu);
    EXPECT_EQ(check.status, CheckStatus::Checked);
    EXPECT_EQ(check.check, c.verdict);
    EXPECT_EQ(check.failed, c.verdict == Verdict::Ok ? kNone : kFlexure);
    EXPECT_STREQ(check.reason, "");
    // The utilisation shown agrees with the verdict, to the last bit.
    ASSERT_TRUE(check.utilisation.has_value());
    EXPECT_EQ(*check.utilisation <= 1, c.verdict == Verdict::Ok);
  }
  EXPECT_EQ(checkSagging(row.inputs, phiMn, row.dt).utilisation, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, FlexureBoundaryTest,
    testing::Values(NamedSection{"BlockWithinTheFlange", kFlangeBlock, std::nullopt},
                    NamedSection{"BlockReachesIntoTheWeb", kWebBlock, std::nullopt},
                    NamedSection{"CompressionSteelBelowTheAxis", kLayerBelowAxis, std::nullopt},
                    NamedSection{"McCormac59InTheTransition", kMcCormac59Final, std::nullopt},
                    NamedSection{"TwoLayersWithDtDeeperThanD", kWebBlock, 500.0}),
    test::RowName{});

TEST(Flexure, NoMomentHoldsWithUtilisationZero) {
  const MomentCheck check = checkSagging(kFlangeBlock, 0);
  EXPECT_EQ(check.utilisation, 0.0);
  EXPECT_EQ(check.check, Verdict::Ok);
}

// Mu / φMn for every Mu > 0: halving or doubling the moment halves or doubles it exactly,
// since φMn is the same and the scaling by 2 is exact in doubles.
TEST(Flexure, UtilisationScalesWithTheMomentDownToTheSmallest) {
  const double once = checkSagging(kFlangeBlock, 1).utilisation.value_or(kNaN);
  EXPECT_GT(once, 0);
  EXPECT_EQ(checkSagging(kFlangeBlock, 2).utilisation, 2 * once);
  EXPECT_EQ(checkSagging(kFlangeBlock, 0.5).utilisation, once / 2);
}

// 100 × 100 mm with 10 mm2 at d = 100: φMn = 0.9 × 10 × 400 × (100 − 1.88) N-mm, about
// 0.35 kN-m (and below As,min). A section that carries less than 1 kN-m still has its
// utilisation, and flexure holds.
TEST(Flexure, ASectionOfLessThanOneKilonewtonMetreHasItsUtilisation) {
  constexpr Inputs kTiny = {100, 50, 100, 0, 0, 100, 10, 400, 25};
  const double phiMn = phiMnOf(kTiny);
  ASSERT_GT(phiMn, 0.3);
  ASSERT_LT(phiMn, 0.4);
  const MomentCheck check = checkSagging(kTiny, 0.1);
  EXPECT_EQ(check.status, CheckStatus::Checked);
  ASSERT_TRUE(check.utilisation.has_value());
  EXPECT_GT(*check.utilisation, 0.25);
  EXPECT_LT(*check.utilisation, 0.34);
  EXPECT_EQ(check.failed, checksOf({DemandCheck::MinimumSteel}));
}

TEST(Flexure, ReportsTheSolversStatus) {
  EXPECT_EQ(checkSagging(kFlangeBlock, 100).solveStatus, SolveStatus::Solved);
  EXPECT_EQ(checkSagging({400, 100, 200, 30, 200, 0, 982, 400, 25}, 100).solveStatus,
            SolveStatus::InvalidInput);
}

// --- The strain limit at dt ----------------------------------------------------------------

// dt may be d itself (one layer of bars): it is taken as given, as if none were given.
TEST(StrainLimit, ADtAtDItselfIsTakenAsGiven) {
  const MomentCheck without = checkSagging(kFlangeBlock, 100);
  const MomentCheck atD = checkSagging(kFlangeBlock, 100, 450.0);
  EXPECT_EQ(atD.status, CheckStatus::Checked);
  EXPECT_STREQ(atD.reason, "");
  EXPECT_EQ(atD.dt, 450);
  EXPECT_EQ(atD.epsT, without.epsT);
  EXPECT_EQ(atD.failed, kNone);
}

// Solved in one pass at c = d/2 = 250 exactly: Cc = ((0.85 × 20) × 240) × 212.5 = 867000 N
// = As × fy. By hand: εt at d = 0.003·250/250 = 0.003 (εty = 0.002: transition,
// φ = 0.65 + 0.25 × 0.001/0.003); at dt = 600, εt = 0.003·350/250 = 0.0042.
constexpr Inputs kHalfDepthBalance = {240, 600, 240, 50, 0, 500, 2167.5, 400, 20};

TEST(StrainLimit, IsCheckedAtDtWhereTheBarsGiveIt) {
  const MomentCheck atD = checkSagging(kHalfDepthBalance, 100);
  ASSERT_EQ(atD.passes, 1);
  EXPECT_EQ(atD.dt, 500);
  EXPECT_EQ(atD.epsT, 0.003);
  EXPECT_NEAR(atD.phi.value(), 0.65 + 0.25 / 3, 1e-15);
  EXPECT_EQ(atD.failed, checksOf({DemandCheck::StrainLimit}));

  const MomentCheck atDt = checkSagging(kHalfDepthBalance, 100, 600.0);
  EXPECT_EQ(atDt.dt, 600);
  EXPECT_NEAR(atDt.epsT.value(), 0.0042, 1e-17);
  EXPECT_EQ(atDt.strainClass, StrainClass::Transition);
  EXPECT_NEAR(atDt.phi.value(), 0.65 + 0.25 * 2.2 / 3, 1e-15);
  EXPECT_EQ(atDt.Mn, atD.Mn);  // the moment does not depend on dt
  EXPECT_EQ(atDt.failed, kNone);
}

class AnalysisAgreementTest : public testing::TestWithParam<NamedSection> {};

// The check's εt, class, φ and φMn are the analysis's, to the bit, with dt or without.
TEST_P(AnalysisAgreementTest, TheStrainCheckIsTheAnalysis) {
  SectionRecord s = sectionWith(GetParam().inputs);
  const SectionAnalysis analysis = analyseSection(s, solveSection(s), GetParam().dt);
  ASSERT_TRUE(analysis.values.has_value());
  const StrainCheck& k = analysis.values->strainCheck;
  const MomentCheck check = checkSagging(GetParam().inputs, 50, GetParam().dt);
  EXPECT_EQ(check.dt, k.dt);
  EXPECT_EQ(check.Mn, analysis.values->Mn);
  EXPECT_EQ(check.epsT, k.epsT);
  EXPECT_EQ(check.strainClass, k.strainClass);
  EXPECT_EQ(check.phi, k.phi);
  EXPECT_EQ(check.phiMn, k.phiMn);
  EXPECT_EQ(check.passes, analysis.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, AnalysisAgreementTest,
    testing::Values(NamedSection{"BlockWithinTheFlange", kFlangeBlock, std::nullopt},
                    NamedSection{"BlockReachesIntoTheWeb", kWebBlock, std::nullopt},
                    NamedSection{"CompressionSteelBelowTheAxis", kLayerBelowAxis, std::nullopt},
                    NamedSection{
                        "OverReinforced", {150, 50, 100, 40, 0, 250, 982, 400, 20}, std::nullopt},
                    NamedSection{"McCormac59InTheTransition", kMcCormac59Final, std::nullopt},
                    NamedSection{"TwoLayersWithDtDeeperThanD", kWebBlock, 500.0}),
    test::RowName{});

// --- Minimum steel, and its width in hogging ------------------------------------------------

// f'c 25, fy 400: 1.4/fy = 0.0035 governs (0.25·√25/400 = 0.003125).
TEST(MinimumSteel, SaggingTakesTheWebWhateverTheSupport) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith({750, 120, 300, 60, 1473, 540, 1963, 400, 25});
  const MomentCheck check = checkMoment(saggingSection(s, std::nullopt), 100, false, scratch);
  EXPECT_NEAR(check.AsMin.value(), 567, 1e-9);  // 0.0035 × 300 × 540
  EXPECT_EQ(check.minimumSteelWidth, 300);
}

struct WidthRow {
  const char* name;
  double bf;
  bool determinate;
  double width;  // the bw that As,min takes, mm
  double AsMin;  // 0.0035 × width × d, d = 600 − 60 = 540 mm
};

class HoggingMinimumSteelTest : public testing::TestWithParam<WidthRow> {};

TEST_P(HoggingMinimumSteelTest, TakesTheWidthOfTheClause) {
  const WidthRow& row = GetParam();
  DemandScratch scratch;
  const SectionRecord s = sectionWith({row.bf, 120, 300, 60, 1473, 540, 1963, 400, 25});
  const BeamDepths depths{std::nullopt, 600.0, std::nullopt};
  const MomentCheck check =
      checkMoment(hoggingSection(s, depths, row.determinate), 100, false, scratch);
  EXPECT_EQ(check.minimumSteelWidth, row.width);
  EXPECT_NEAR(check.AsMin.value(), row.AsMin, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, HoggingMinimumSteelTest,
    testing::Values(WidthRow{"ContinuousTakesTheWeb", 750, false, 300, 567},
                    WidthRow{"DeterminateWideFlangeTakesTwiceTheWeb", 750, true, 600, 1134},
                    WidthRow{"DeterminateNarrowFlangeTakesTheFlange", 450, true, 450, 850.5},
                    WidthRow{"DeterminateRectangleTakesTheWeb", 300, true, 300, 567}),
    test::RowName{});

TEST(MinimumSteel, AsEqualToAsMinMeetsIt) {
  // As,min = 0.0035 × 200 × 400 = 280 mm2; the product is the double 280 itself.
  ASSERT_EQ((1.4 / 400 * 200) * 400, 280);
  const MomentCheck at = checkSagging({400, 100, 200, 30, 0, 400, 280, 400, 25}, 10);
  ASSERT_EQ(at.AsMin, 280);
  EXPECT_FALSE(at.failed.contains(DemandCheck::MinimumSteel));
  const MomentCheck below =
      checkSagging({400, 100, 200, 30, 0, 400, std::nextafter(280.0, 0.0), 400, 25}, 10);
  EXPECT_TRUE(below.failed.contains(DemandCheck::MinimumSteel));
}

// --- Hogging -------------------------------------------------------------------------------

// A T at a support: bf 750, hf 120, bw 300, h 600; bottom bars As 1963 at d 540, top bars
// A's 1473 at d' 60.
constexpr Inputs kSupportTee = {750, 120, 300, 60, 1473, 540, 1963, 400, 25};
constexpr double kSupportH = 600;
// The same section by hand: the rectangle 300 × 600, the top bars at 600 − 60 = 540 above
// the bottom face in tension, the bottom bars at 600 − 540 = 60 in compression.
constexpr Inputs kSupportRectangle = {300, 600, 300, 60, 1963, 540, 1473, 400, 25};

TEST(Hogging, IsTheRectangleWithTheSteelsSwappedThroughEveryPath) {
  DemandScratch scratch;
  const BeamDepths depths{std::nullopt, kSupportH, std::nullopt};
  const MomentCheck hogging =
      checkMoment(hoggingSection(sectionWith(kSupportTee), depths, false), 200, false, scratch);
  EXPECT_EQ(hogging.sense, BendingSense::Hogging);
  EXPECT_EQ(hogging.inputs, kSupportRectangle);

  const MomentCheck sagging = checkSagging(kSupportRectangle, 200);
  SectionRecord byHand = sectionWith(kSupportRectangle);
  ASSERT_EQ(solveSection(byHand).status, SolveStatus::Solved);
  ASSERT_TRUE(hogging.Mn.has_value());
  EXPECT_EQ(*hogging.Mn, byHand.Mn);
  EXPECT_EQ(hogging.Mn, sagging.Mn);
  EXPECT_EQ(hogging.epsT, sagging.epsT);
  EXPECT_EQ(hogging.phiMn, sagging.phiMn);
  EXPECT_EQ(hogging.utilisation, sagging.utilisation);
  EXPECT_EQ(hogging.AsMin, sagging.AsMin);
  // And it is not the T in sagging.
  EXPECT_NE(hogging.Mn, checkSagging(kSupportTee, 200).Mn);
}

TEST(Hogging, TakesItsDepthsFromBarsInLayers) {
  // Bottom 4D25 in one layer; top 3D25 / 2D20 in two. Cover 40, stirrup 10, h 600:
  // first layers' centres 40 + 10 + 12.5 = 62.5 from their faces; the top's second layer
  // rests on a 25 mm gap, 40 + 10 + 25 + 25 = 100, its centre at 110.
  BarSet bottom, top;
  bottom.add({0, 4, 25, roundBarDimensions(25).area});
  top.add({0, 3, 25, roundBarDimensions(25).area});
  top.add({1, 2, 20, roundBarDimensions(20).area});
  const SectionBars bars = placeSectionBars(kSupportH, {40, 10, std::nullopt}, bottom, top);
  ASSERT_EQ(bars.status, PlacementStatus::Placed);
  ASSERT_EQ(bars.top.centres[1], 110);
  const BeamDepths depths = beamDepths(bars, kSupportH);
  EXPECT_EQ(depths.dt, 537.5);
  EXPECT_EQ(depths.dtNeg, 537.5);

  SectionRecord s =
      sectionWith({750, 120, 300, bars.dPrime, bars.AsPrime, bars.d, bars.As, 400, 25});
  DemandScratch scratch;
  const MomentCheck hogging = checkMoment(hoggingSection(s, depths, false), 150, false, scratch);
  EXPECT_EQ(hogging.dt, 537.5);
  EXPECT_EQ(hogging.inputs[5], kSupportH - bars.dPrime);  // d: the top bars' centroid
  EXPECT_LT(hogging.inputs[5], hogging.dt);
  EXPECT_EQ(hogging.inputs[6], bars.AsPrime);
  EXPECT_EQ(hogging.inputs[3], kSupportH - bars.d);  // d': the bottom bars
  EXPECT_EQ(hogging.inputs[4], bars.As);
}

TEST(Hogging, WithoutTopBarsHasNoTensionSteelAndNoDepthToSearch) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith({750, 120, 300, 0, 0, 540, 1963, 400, 25});
  const MomentCheck check = checkMoment(
      hoggingSection(s, {std::nullopt, kSupportH, std::nullopt}, false), 50, true, scratch);
  EXPECT_EQ(check.status, CheckStatus::Checked);
  EXPECT_STREQ(check.reason, kReasonNoTensionSteel);
  EXPECT_EQ(check.failed, kAllThree);
  EXPECT_FALSE(check.required.As.has_value());
  EXPECT_STREQ(check.required.reason, kReasonTensionSteelUnplaced);
}

// As = 0 with A's below the axis: A's at 50 mm is the only steel in tension, εt = 0.00187,
// compression-controlled, φ = 0.65 (worked by hand in the review of the sheet). The check
// takes the φMn the analysis gives the section, so the sheet's headline and its Mu check
// say the same; a section with no steel in tension at all still has no strength.
TEST(Sagging, WithoutAsTheStretchedCompressionSteelGivesTheAnalysissStrength) {
  DemandScratch scratch;
  SectionRecord s = sectionWith({300, 100, 300, 50, 500, 500, 0, 420, 28});
  const MomentCheck check = checkMoment(saggingSection(s, std::nullopt), 50, false, scratch);
  const SolveResult result = solveSection(s);
  const SectionAnalysis analysis = analyseSection(s, result);
  ASSERT_TRUE(analysis.values);
  const StrainCheck& strain = analysis.values->strainCheck;
  ASSERT_EQ(strain.layer, ExtremeTensionLayer::CompressionSteel);
  EXPECT_EQ(check.status, CheckStatus::Checked);
  ASSERT_TRUE(check.phiMn);
  EXPECT_EQ(*check.phiMn, *strain.phiMn);
  EXPECT_EQ(check.strainClass, StrainClass::CompressionControlled);
  EXPECT_NEAR(*check.epsT, 0.00187, 0.000005);
  EXPECT_EQ(check.failed, kAllThree);  // 50 kN-m is far above φMn; εt < 0.004; As < As,min

  SectionRecord bare = sectionWith({300, 100, 300, 50, 0, 500, 0, 420, 28});
  const MomentCheck none = checkMoment(saggingSection(bare, std::nullopt), 50, false, scratch);
  EXPECT_STREQ(none.reason, kReasonNoTensionSteel);
  EXPECT_FALSE(none.phiMn);
}

// Top bars placed at d' = 60 with no area yet: there is a depth to search As at. Without
// bottom bars the rectangle has no compression steel, and its d' is 0 as well.
TEST(Hogging, TopBarsOfNoAreaAtADepthHaveSteelToSearch) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith({750, 120, 300, 60, 0, 540, 0, 400, 25});
  const MomentCheck check = checkMoment(
      hoggingSection(s, {std::nullopt, kSupportH, std::nullopt}, false), 50, true, scratch);
  EXPECT_STREQ(check.reason, kReasonNoTensionSteel);
  EXPECT_EQ(check.inputs[5], 540);  // d = h − d'
  EXPECT_EQ(check.inputs[3], 0);
  EXPECT_EQ(check.inputs[4], 0);
  EXPECT_TRUE(check.required.As.has_value()) << check.required.reason;
}

// --- Checks that cannot be made -------------------------------------------------------------

struct RefusalRow {
  const char* name;
  Inputs inputs;
  double Mu;
  std::optional<double> dt;
  CheckStatus status;
  const char* reason;
  FailedChecks failed;
};

class RefusalTest : public testing::TestWithParam<RefusalRow> {};

TEST_P(RefusalTest, FailsWithItsReasonAndNeverPassesInSilence) {
  const RefusalRow& row = GetParam();
  const MomentCheck check = checkSagging(row.inputs, row.Mu, row.dt);
  EXPECT_EQ(check.status, row.status);
  EXPECT_STREQ(check.reason, row.reason);
  EXPECT_EQ(check.failed, row.failed);
  EXPECT_EQ(check.check, Verdict::NotOk);
  EXPECT_FALSE(check.utilisation.has_value());
}

constexpr Inputs kNoBars = {400, 100, 200, 30, 0, 450, 0, 400, 25};
constexpr Inputs kNoYield = {400, 100, 200, 30, 200, 450, 982, 0, 25};
constexpr Inputs kNoDepth = {400, 100, 200, 30, 200, 0, 982, 400, 25};

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(RefusalRow{"MuNotANumber",
                               kFlangeBlock,
                               kNaN,
                               {},
                               CheckStatus::InvalidInput,
                               kReasonMuNotFinite,
                               kAllThree},
                    RefusalRow{"MuInfinite",
                               kFlangeBlock,
                               kInfinity,
                               {},
                               CheckStatus::InvalidInput,
                               kReasonMuNotFinite,
                               kAllThree},
                    RefusalRow{"MuNegative",
                               kFlangeBlock,
                               -1,
                               {},
                               CheckStatus::InvalidInput,
                               kReasonMuNegative,
                               kAllThree},
                    RefusalRow{"DtShallowerThanD", kFlangeBlock, 100, 449.0,
                               CheckStatus::InvalidInput, kReasonDtAboveD, kAllThree},
                    RefusalRow{"DtNotANumber", kFlangeBlock, 100, kNaN, CheckStatus::InvalidInput,
                               kReasonDtNotFinite, kAllThree},
                    RefusalRow{"NegativeSteel",
                               {400, 100, 200, 30, 200, 450, -1, 400, 25},
                               100,
                               {},
                               CheckStatus::InvalidInput,
                               kReasonAsNegative,
                               kAllThree},
                    RefusalRow{"NoTensionSteel",
                               kNoBars,
                               100,
                               {},
                               CheckStatus::Checked,
                               kReasonNoTensionSteel,
                               kAllThree},
                    RefusalRow{"NoYieldStrain",
                               kNoYield,
                               100,
                               {},
                               CheckStatus::Checked,
                               kReasonNoYieldStrain,
                               checksOf({DemandCheck::Flexure, DemandCheck::MinimumSteel})},
                    RefusalRow{"NoYieldStrainEvenWithoutAMoment",
                               kNoYield,
                               0,
                               {},
                               CheckStatus::Checked,
                               kReasonNoYieldStrain,
                               checksOf({DemandCheck::Flexure, DemandCheck::MinimumSteel})},
                    RefusalRow{"NoTensionSteelEvenWithoutAMoment",
                               kNoBars,
                               0,
                               {},
                               CheckStatus::Checked,
                               kReasonNoTensionSteel,
                               kAllThree},
                    RefusalRow{"RefusedBySolver",
                               kNoDepth,
                               100,
                               {},
                               CheckStatus::NotSolved,
                               kReasonDNotPositive,
                               kAllThree}),
    test::RowName{});

TEST(Refusals, HoggingNeedsAnOverallDepthBeyondBothSteels) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith(kSupportTee);
  for (const auto& [h, reason] :
       {std::pair{std::optional<double>{}, kReasonHoggingNeedsH},
        std::pair{std::optional<double>{kNaN}, kReasonHNotFinite},
        std::pair{std::optional<double>{540.0}, kReasonHNotBeyondSteel}}) {
    const MomentCheck check =
        checkMoment(hoggingSection(s, {std::nullopt, h, std::nullopt}, false), 10, true, scratch);
    EXPECT_EQ(check.status, CheckStatus::InvalidInput);
    EXPECT_STREQ(check.reason, reason);
    EXPECT_EQ(check.failed, kAllThree);
    EXPECT_STREQ(check.required.reason, reason);
  }
  // h beyond d but only as deep as d' (top bars below the bottom ones): refused too.
  const SectionRecord deepTop = sectionWith({750, 120, 300, 600, 1473, 540, 1963, 400, 25});
  const MomentCheck check = checkMoment(
      hoggingSection(deepTop, {std::nullopt, 600.0, std::nullopt}, false), 10, true, scratch);
  EXPECT_STREQ(check.reason, kReasonHNotBeyondSteel);
}

TEST(Refusals, HoggingNamesItsOwnMoment) {
  DemandScratch scratch;
  const MomentSection hogging =
      hoggingSection(sectionWith(kSupportTee), {std::nullopt, kSupportH, std::nullopt}, false);
  EXPECT_STREQ(checkMoment(hogging, -5, false, scratch).reason, kReasonMuNegNegative);
  EXPECT_STREQ(checkMoment(hogging, kNaN, false, scratch).reason, kReasonMuNegNotFinite);
}

// --- Both moments ----------------------------------------------------------------------------

TEST(BeamChecks, PassOnlyWhenEveryMomentGivenPasses) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith(kSupportTee);
  const BeamDepths depths{std::nullopt, kSupportH, std::nullopt};
  const BeamCheck both = checkBeam(s, depths, {100, 100, false, false}, scratch);
  ASSERT_TRUE(both.sagging && both.hogging);
  EXPECT_EQ(both.check, Verdict::Ok);

  const double hoggingCapacity = both.hogging->phiMn.value();
  const BeamCheck hoggingFails =
      checkBeam(s, depths, {100, hoggingCapacity * 1.01, false, false}, scratch);
  EXPECT_EQ(hoggingFails.sagging->check, Verdict::Ok);
  EXPECT_EQ(hoggingFails.hogging->failed, kFlexure);
  EXPECT_EQ(hoggingFails.failed, kFlexure);
  EXPECT_EQ(hoggingFails.check, Verdict::NotOk);

  const BeamCheck saggingOnly = checkBeam(s, {}, {100, std::nullopt, false, false}, scratch);
  EXPECT_FALSE(saggingOnly.hogging.has_value());
  EXPECT_EQ(saggingOnly.check, Verdict::Ok);

  const double saggingCapacity = both.sagging->phiMn.value();
  const BeamCheck saggingFails =
      checkBeam(s, depths, {saggingCapacity * 1.01, 100, false, false}, scratch);
  EXPECT_EQ(saggingFails.hogging->check, Verdict::Ok);
  EXPECT_EQ(saggingFails.sagging->failed, kFlexure);
  EXPECT_EQ(saggingFails.failed, kFlexure);
  EXPECT_EQ(saggingFails.check, Verdict::NotOk);
}

// What a check reports besides its verdict: the layer εt is taken at, dt even where the
// moment is refused, and no solves for a search it never ran.
TEST(BeamChecks, ReportTheLayerTheDepthAndTheSolvesOfEveryCheck) {
  const MomentCheck solved = checkSagging(kFlangeBlock, 100);
  EXPECT_EQ(solved.layer, ExtremeTensionLayer::TensionSteel);
  EXPECT_EQ(solved.dt, 450);
  DemandScratch scratch;
  const MomentCheck refused =
      checkMoment(saggingSection(sectionWith(kFlangeBlock), std::nullopt), kNaN, true, scratch);
  EXPECT_EQ(refused.status, CheckStatus::InvalidInput);
  EXPECT_EQ(refused.dt, 450);
  EXPECT_EQ(refused.layer, ExtremeTensionLayer::None);
  EXPECT_EQ(refused.required.solves, 0);
  EXPECT_STREQ(refused.required.reason, kReasonMuNotFinite);
}

TEST(BeamChecks, WithoutAMomentAreNotOk) {
  DemandScratch scratch;
  const BeamCheck none = checkBeam(sectionWith(kSupportTee), {}, {}, scratch);
  EXPECT_EQ(none.check, Verdict::NotOk);
  EXPECT_STREQ(none.reason, kReasonNoMoment);
}

// --- The steel required ----------------------------------------------------------------------

// Whether the section with tension steel As carries Mu within the strain limit.
bool carries(const MomentSection& section, double As, double Mu) {
  MomentSection trial = section;
  trial.inputs[6] = As;
  DemandScratch scratch;
  const MomentCheck check = checkMoment(trial, Mu, false, scratch);
  return check.status == CheckStatus::Checked && !check.failed.contains(DemandCheck::Flexure) &&
         !check.failed.contains(DemandCheck::StrainLimit);
}

// The least As that carries Mu found by walking up in steps: an independent answer, to the
// step.
std::optional<double> leastByWalking(const MomentSection& section, double Mu, double step,
                                     double most) {
  for (double As = step; As <= most; As += step) {
    if (carries(section, As, Mu)) {
      return As;
    }
  }
  return std::nullopt;
}

void expectLeastToTheTolerance(const MomentSection& section, double Mu, double As) {
  EXPECT_TRUE(carries(section, As, Mu)) << "As " << As;
  EXPECT_FALSE(carries(section, As - kRequiredSteelTolerance, Mu)) << "As " << As;
}

struct RequiredRow {
  const char* name;
  Inputs inputs;
  std::optional<double> dt;
  double MuOverPhiMn;  // Mu as a share of the section's own φMn
  StrainClass atRequired;
  // The solves the search takes, counted once: a change to where it tries next, or to
  // what it counts, shows here though the As it finds stays the same.
  int solves;
};

class RequiredSteelTest : public testing::TestWithParam<RequiredRow> {};

TEST_P(RequiredSteelTest, IsTheLeastAsThatCarriesMuToATenthOfASquareMillimetre) {
  const RequiredRow& row = GetParam();
  const MomentSection section = saggingSection(sectionWith(row.inputs), row.dt);
  const double Mu = phiMnOf(row.inputs, row.dt) * row.MuOverPhiMn;
  DemandScratch scratch;
  const SteelRequired required = requiredSteel(section, Mu, scratch);
  ASSERT_TRUE(required.As.has_value()) << required.reason;
  EXPECT_STREQ(required.reason, "");
  expectLeastToTheTolerance(section, Mu, *required.As);
  MomentSection at = section;
  at.inputs[6] = *required.As;
  EXPECT_EQ(checkMoment(at, Mu, false, scratch).strainClass, row.atRequired);
  const std::optional<double> walked = leastByWalking(section, Mu, 1, *required.As + 1);
  ASSERT_TRUE(walked.has_value());
  EXPECT_GT(*walked, *required.As - 1);
  EXPECT_LE(required.solves, 32);
  EXPECT_EQ(required.solves, row.solves);
}

// A rectangle 300 × 550 (d 500), f'c 25, fy 400. Tension control ends near As 2540 mm2
// (c = 3d/8) and 9.3.3.1 near 2900 (c = 3d/7); φMn rises through the transition, so the
// moment As 2700 carries is met only there.
constexpr Inputs kRectangle = {300, 550, 300, 0, 0, 500, 2000, 400, 25};
constexpr Inputs kRectangleInTransition = {300, 550, 300, 0, 0, 500, 2700, 400, 25};

INSTANTIATE_TEST_SUITE_P(
    Sections, RequiredSteelTest,
    testing::Values(RequiredRow{"TeeWithLessMomentThanItCarries", kFlangeBlock, std::nullopt, 0.7,
                                StrainClass::TensionControlled, 7},
                    RequiredRow{"TeeWithMoreMomentThanItCarries", kWebBlock, std::nullopt, 1.2,
                                StrainClass::TensionControlled, 11},
                    RequiredRow{"CompressionSteelBelowTheAxis", kLayerBelowAxis, std::nullopt, 1.5,
                                StrainClass::TensionControlled, 7},
                    RequiredRow{"TwoLayersWithDt", kWebBlock, 500.0, 1.3,
                                StrainClass::TensionControlled, 11},
                    RequiredRow{"RectangleInTheTransition", kRectangleInTransition, std::nullopt,
                                1.0, StrainClass::Transition, 26},
                    // Here φMn falls through the transition: the moment the book's bars carry is
                    // met by less steel while φ is still 0.90.
                    RequiredRow{"DoublyReinforcedWherePhiMnFallsInTheTransition", kMcCormac59Final,
                                std::nullopt, 1.0, StrainClass::TensionControlled, 11}),
    test::RowName{});

TEST(RequiredSteel, ForASectionsOwnPhiMnIsItsOwnAs) {
  for (const Inputs& inputs : {kFlangeBlock, kWebBlock, kLayerBelowAxis, kRectangle}) {
    const MomentSection section = saggingSection(sectionWith(inputs), std::nullopt);
    DemandScratch scratch;
    const SteelRequired required = requiredSteel(section, phiMnOf(inputs), scratch);
    ASSERT_TRUE(required.As.has_value());
    EXPECT_NEAR(*required.As, inputs[6], kRequiredSteelTolerance);
  }
}

TEST(RequiredSteel, IsEmptyWhereTheStrainLimitCapsAsBeforeMuIsMet) {
  // The T with its block in the web: φMn falls through the transition, so the most it
  // carries is where tension control ends; 2% above that, nothing carries it.
  const MomentSection section = saggingSection(sectionWith(kWebBlock), std::nullopt);
  DemandScratch scratch;
  double most = 0;
  for (double As = 10; carries(section, As, 0); As += 10) {
    MomentSection at = section;
    at.inputs[6] = As;
    most = std::max(most, checkMoment(at, 0, false, scratch).phiMn.value());
  }
  const SteelRequired beyond = requiredSteel(section, most * 1.02, scratch);
  EXPECT_FALSE(beyond.As.has_value());
  EXPECT_STREQ(beyond.reason, kReasonStrainLimitCapsAs);
  EXPECT_FALSE(leastByWalking(section, most * 1.02, 1, 20000).has_value());
  const SteelRequired within = requiredSteel(section, most * 0.999, scratch);
  ASSERT_TRUE(within.As.has_value());
  expectLeastToTheTolerance(section, most * 0.999, *within.As);
}

TEST(RequiredSteel, IsEmptyWhereOnlyAnAsBeyondTheStrainLimitCarriesMu) {
  // The rectangle's φMn rises up to the strain limit and on beyond it; 1% above the most it
  // carries within the limit, a larger As carries the moment but fails 9.3.3.1.
  const MomentSection section = saggingSection(sectionWith(kRectangle), std::nullopt);
  DemandScratch scratch;
  double most = 0, As = 10;
  for (; carries(section, As, 0); As += 10) {
    MomentSection at = section;
    at.inputs[6] = As;
    most = std::max(most, checkMoment(at, 0, false, scratch).phiMn.value());
  }
  MomentSection beyond = section;
  beyond.inputs[6] = As;
  while (beyond.inputs[6] < 20000 &&
         checkMoment(beyond, most * 1.01, false, scratch).failed.contains(DemandCheck::Flexure)) {
    beyond.inputs[6] += 100;
  }
  ASSERT_EQ(checkMoment(beyond, most * 1.01, false, scratch).failed,
            checksOf({DemandCheck::StrainLimit}));
  const SteelRequired required = requiredSteel(section, most * 1.01, scratch);
  EXPECT_FALSE(required.As.has_value());
  EXPECT_STREQ(required.reason, kReasonStrainLimitCapsAs);
}

TEST(RequiredSteel, IsEmptyWithoutAMomentSinceAsMinGoverns) {
  DemandScratch scratch;
  const MomentCheck check =
      checkMoment(saggingSection(sectionWith(kFlangeBlock), std::nullopt), 0, true, scratch);
  EXPECT_FALSE(check.required.As.has_value());
  EXPECT_STREQ(check.required.reason, kReasonNoDemand);
  EXPECT_EQ(check.required.solves, 0);
  EXPECT_TRUE(check.AsMin.has_value());
}

TEST(RequiredSteel, IsFoundForASectionWithoutTensionSteel) {
  DemandScratch scratch;
  const MomentSection section = saggingSection(sectionWith(kNoBars), std::nullopt);
  const MomentCheck check = checkMoment(section, 100, true, scratch);
  ASSERT_TRUE(check.required.As.has_value());
  expectLeastToTheTolerance(section, 100, *check.required.As);
}

TEST(RequiredSteel, IsEmptyWithoutAYieldStrain) {
  DemandScratch scratch;
  const SteelRequired required =
      requiredSteel(saggingSection(sectionWith(kNoYield), std::nullopt), 100, scratch);
  EXPECT_FALSE(required.As.has_value());
  EXPECT_STREQ(required.reason, kReasonNoYieldStrain);
}

TEST(RequiredSteel, ForHoggingIsTheTopSteel) {
  DemandScratch scratch;
  const MomentSection hogging =
      hoggingSection(sectionWith(kSupportTee), {std::nullopt, kSupportH, std::nullopt}, false);
  const SteelRequired required = requiredSteel(hogging, 300, scratch);
  ASSERT_TRUE(required.As.has_value());
  expectLeastToTheTolerance(hogging, 300, *required.As);
  // The same as for the rectangle by hand.
  const SteelRequired byHand =
      requiredSteel(saggingSection(sectionWith(kSupportRectangle), std::nullopt), 300, scratch);
  EXPECT_EQ(required.As, byHand.As);
}

// Random T-beams and moments, and moments close to the most a section can carry within the
// strain limit, where φMn is flattest and a search costs most.
TEST(RequiredSteel, OnRandomSectionsIsTheLeastWithinAFewSolves) {
  std::mt19937_64 random(20260);
  std::uniform_real_distribution<double> share(0.2, 1.6);
  DemandScratch scratch;
  int found = 0, solvesTotal = 0, solvesMost = 0, rows = 0;
  for (int i = 0; i < 150; ++i) {
    const Inputs inputs = test::ordinarySection(random);
    const MomentSection section = saggingSection(sectionWith(inputs), std::nullopt);
    const MomentCheck own = checkMoment(section, 0, false, scratch);
    if (!own.phiMn) {
      continue;
    }
    const double Mu = *own.phiMn * share(random);
    const SteelRequired required = requiredSteel(section, Mu, scratch);
    if (!own.designStrengthValid) {  // f'c below the program's least: φ is never the code's
      EXPECT_STREQ(required.reason, kReasonOutsideScope) << "row " << i;
      continue;
    }
    ++rows;
    solvesTotal += required.solves;
    solvesMost = std::max(solvesMost, required.solves);
    if (required.As) {
      ++found;
      expectLeastToTheTolerance(section, Mu, *required.As);
      const std::optional<double> walked = leastByWalking(section, Mu, 5, *required.As + 5);
      ASSERT_TRUE(walked.has_value());
      EXPECT_GT(*walked, *required.As - 5) << "row " << i;
    } else {
      EXPECT_STREQ(required.reason, kReasonStrainLimitCapsAs) << "row " << i;
      EXPECT_FALSE(leastByWalking(section, Mu, 5, 40000).has_value()) << "row " << i;
    }
  }
  EXPECT_GT(found, rows / 2);
  EXPECT_LE(solvesTotal, 10 * rows);
  EXPECT_LE(solvesMost, 32);
}

TEST(RequiredSteel, NearTheMostASectionCarriesStaysWithinAFewDozenSolves) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  DemandScratch scratch;
  int solvesMost = 0;
  for (int i = 0; i < 40; ++i) {
    // Rectangles and T-beams, with and without compression steel, two layers deep, within the
    // program's scope.
    const double bw = 200 + 300 * unit(random), d = 300 + 700 * unit(random);
    const bool tee = unit(random) < 0.5;
    const Inputs inputs = {tee ? bw + 1000 * unit(random) : bw,
                           tee ? 60 + 140 * unit(random) : d,
                           bw,
                           40 + 40 * unit(random),
                           unit(random) < 0.5 ? 0 : 3000 * unit(random),
                           d,
                           1000,
                           240 + 310 * unit(random),
                           17 + 53 * unit(random)};
    const MomentSection section = saggingSection(sectionWith(inputs), d + 60 * unit(random));
    double most = 0;
    for (double As = 20; carries(section, As, 0); As += 20) {
      MomentSection at = section;
      at.inputs[6] = As;
      most = std::max(most, checkMoment(at, 0, false, scratch).phiMn.value());
    }
    const double Mu = most * (0.97 + 0.04 * unit(random));
    const SteelRequired required = requiredSteel(section, Mu, scratch);
    solvesMost = std::max(solvesMost, required.solves);
    if (required.As) {
      expectLeastToTheTolerance(section, Mu, *required.As);
      const std::optional<double> walked = leastByWalking(section, Mu, 2, *required.As + 2);
      ASSERT_TRUE(walked.has_value());
      EXPECT_GT(*walked, *required.As - 2) << "row " << i;
    } else {
      EXPECT_STREQ(required.reason, kReasonStrainLimitCapsAs) << "row " << i;
      EXPECT_FALSE(leastByWalking(section, Mu, 2, 40000).has_value()) << "row " << i;
    }
  }
  EXPECT_LE(solvesMost, 40);
}

// --- The code's scope and profiles ------------------------------------------------------------

TEST(Scope, OutsideItFlexureFailsWhateverTheUtilisation) {
  // fy 600 MPa lies above the greatest of the program's profile (550).
  DemandScratch scratch;
  const MomentSection section =
      saggingSection(sectionWith({400, 100, 200, 30, 200, 450, 982, 600, 25}), std::nullopt);
  const MomentCheck check = checkMoment(section, 10, true, scratch);
  EXPECT_EQ(check.status, CheckStatus::Checked);
  ASSERT_TRUE(check.utilisation.has_value());
  EXPECT_LT(*check.utilisation, 0.1);
  EXPECT_FALSE(check.designStrengthValid);
  EXPECT_TRUE(check.scope.contains(ScopeIssue::SteelAboveGreatest));
  EXPECT_EQ(check.failed, kFlexure);
  EXPECT_STREQ(check.reason, kReasonOutsideScope);
  EXPECT_FALSE(check.required.As.has_value());
  EXPECT_STREQ(check.required.reason, kReasonOutsideScope);
  // The same section with fy 550 is within it.
  Inputs within = section.inputs;
  within[7] = 550;
  EXPECT_EQ(checkSagging(within, 10).check, Verdict::Ok);
}

// Compression steel elastic at the solved depth and f'c 40 MPa, where the profiles' β1
// differ (0.80 in the program's, 0.764 in ACI 318-19's), so c and Mn differ.
constexpr Inputs kElasticCompressionSteel = {300, 600, 300, 70, 1200, 540, 2400, 420, 40};

TEST(Profiles, ReachEverySolveOfBothMoments) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith(kElasticCompressionSteel);
  SectionRecord program = s, code = s;
  solveSection(program, kProgramProfile);
  solveSection(code, kAci318_19Profile);
  ASSERT_NE(program.Mn, code.Mn);
  const BeamDepths depths{std::nullopt, 600.0, std::nullopt};
  const BeamCheck beam = checkBeam(s, depths, {300, 200, false, true}, scratch, kAci318_19Profile);
  EXPECT_EQ(beam.sagging->Mn, code.Mn);
  EXPECT_EQ(beam.sagging->profile, &kAci318_19Profile);
  SectionRecord hoggingByHand = sectionWith(beam.hogging->inputs);
  solveSection(hoggingByHand, kAci318_19Profile);
  EXPECT_EQ(beam.hogging->Mn, hoggingByHand.Mn);
  // The steel required is searched with the same rules.
  const MomentSection section = saggingSection(s, std::nullopt, kAci318_19Profile);
  expectLeastToTheTolerance(section, 300, beam.sagging->required.As.value());
  const SteelRequired underProgram = requiredSteel(saggingSection(s, std::nullopt), 300, scratch);
  EXPECT_NE(underProgram.As, beam.sagging->required.As);
}

// McCormac & Brown, 9th ed., Example 5.1: bw 10 in, d 24 in, f'c 4000 psi, fy 60 ksi. In
// inch-pound units As,min = (200/fy)·bw·d = 0.80 in2, since 3·√4000 = 190 < 200; the SI rule
// 1.4/fy (fy = 413.7 MPa) gives 1.5% more.
TEST(Profiles, GiveTheMinimumSteelOfTheirUnits) {
  DemandScratch scratch;
  const SectionRecord s = sectionWith(referenceInputs("McCormacEx5_1"));
  const MomentCheck us =
      checkMoment(saggingSection(s, std::nullopt, kAci318_19UsProfile), 100, false, scratch);
  EXPECT_NEAR(us.AsMin.value(), 0.80 * test::kSquareInch, 1e-6 * 0.80 * test::kSquareInch);
  const MomentCheck si = checkMoment(saggingSection(s, std::nullopt), 100, false, scratch);
  EXPECT_GT(si.AsMin.value(), 1.01 * us.AsMin.value());
}

// --- A published example -----------------------------------------------------------------------

// J. C. McCormac and R. H. Brown, Design of Reinforced Concrete, 9th ed., Wiley 2014,
// Example 5.9: a rectangular beam b 15, d 28, d' 3 in, f'c 4000 psi, fy 60 ksi, for
// MD 325 and ML 400 ft-k, so Mu = 1.2 × 325 + 1.6 × 400 = 1030 ft-k. With As 10.12 in2
// and A's 2.00 in2 the book finds φMn 1020 ft-k, short of Mu; with A's 2.36 in2, 1059.9
// ft-k, enough. Its φ line starts at 0.002 (ACI 318-11) where ours starts at fy/Es, which
// puts the first trial at 1015 ft-k; both are short. Both bar sets meet εt ≥ 0.004 (0.00447
// and 0.00482) and As,min (200/fy·b·d = 1.40 in2).
TEST(PublishedExamples, McCormacAndBrownExample59AgainstItsMu) {
  const double Mu = 1030 * test::kKipFoot;
  Inputs trial = kMcCormac59Final;
  trial[4] = 2.00 * test::kSquareInch;
  const MomentCheck first = checkSagging(trial, Mu);
  EXPECT_EQ(first.check, Verdict::NotOk);
  EXPECT_EQ(first.failed, kFlexure);
  EXPECT_GT(first.utilisation.value(), 1);
  EXPECT_NEAR(first.utilisation.value(), 1030.0 / 1015, 0.005);

  const MomentCheck final = checkSagging(kMcCormac59Final, Mu);
  EXPECT_EQ(final.check, Verdict::Ok);
  EXPECT_EQ(final.failed, kNone);
  EXPECT_NEAR(final.utilisation.value(), 1030 / 1059.9, 0.005 * 1030 / 1059.9);
  EXPECT_NEAR(final.phiMn.value(), 1059.9 * test::kKipFoot, 0.005 * 1059.9 * test::kKipFoot);
}

}  // namespace
}  // namespace tbeam
