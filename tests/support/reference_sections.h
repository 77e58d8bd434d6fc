#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/section_record.h"
#include "engine/unit_factors.h"

// Sections with figures printed by an independent source: the four worked sections of
// the program's design and published examples. Every test folder checks its faces
// against these, so each figure is written down once.
namespace tbeam::test {

inline constexpr double kNotPrinted = std::numeric_limits<double>::quiet_NaN();

// US customary units in SI, from the exact definitions.
inline constexpr double kInch = kMmPerInch;                          // mm
inline constexpr double kSquareInch = kMm2PerSquareInch;             // mm2
inline constexpr double kPsi = kMPaPerPsi;                           // MPa
inline constexpr double kKsi = 1000 * kPsi;                          // MPa
inline constexpr double kKip = 1000 * kNewtonsPerPoundForce;         // N
inline constexpr double kKipFoot = (kKip * (12 * kInch)) / 1000000;  // kN-m

inline constexpr const char* kTensionControlledText = "tension-controlled";
inline constexpr const char* kTransitionText = "transition";
inline constexpr const char* kCompressionControlledText = "compression-controlled";

// The four worked sections of the program's design (mm, mm2, MPa).
inline constexpr SectionInputs kWorkedBlockWithinTheFlange = {400, 100, 200, 30, 200,
                                                              450, 982, 400, 25};
inline constexpr SectionInputs kWorkedBlockReachesIntoTheWeb = {250, 60,  150, 40, 157,
                                                                450, 982, 400, 20};
inline constexpr SectionInputs kWorkedCompressionSteelBelowTheAxis = {600, 100, 250, 60, 402,
                                                                      450, 603, 400, 25};
inline constexpr SectionInputs kWorkedOverReinforced = {150, 50, 100, 40, 0, 250, 982, 400, 20};

// A section in SI units (mm, mm2, MPa) and the figures its source prints, in N, mm, MPa
// and kN-m; kNotPrinted where it prints none.
struct ReferenceSection {
  const char* name;
  const char* source;  // where the figures are printed, and how the method was matched
  SectionInputs inputs;
  double relative;  // tolerance that covers the printed rounding
  double c = kNotPrinted, a = kNotPrinted;
  double z = kNotPrinted;  // lever arm of Cc about T, d − yc
  double Mn = kNotPrinted;
  double fs = kNotPrinted;         // tension positive
  double fsPrime = kNotPrinted;    // compression positive
  double epsSPrime = kNotPrinted;  // compression positive
  double Cc = kNotPrinted;
  double flangeForce = kNotPrinted;  // the overhangs of a block in the web
  double webForce = kNotPrinted;     // the web strip bw·a
  double epsT = kNotPrinted, phi = kNotPrinted;
  double phiMn = kNotPrinted;
  double minSteelRatio = kNotPrinted;  // As,min / (bw·d)
  const char* strainClass = kTensionControlledText;
  bool meetsStrainLimit = true;  // εt ≥ 0.004
  const char* failureCondition = "Under-reinforced Section";
};

// A published example in inch-pound units: inputs in in, in2 and psi; figures in in,
// ksi, kip and kip-ft, with the same meanings as in ReferenceSection.
struct UsCustomaryExample {
  const char* name;
  const char* source;
  SectionInputs inputs;
  double relative;
  double c = kNotPrinted, a = kNotPrinted, z = kNotPrinted, Mn = kNotPrinted;
  double fs = kNotPrinted, fsPrime = kNotPrinted, epsSPrime = kNotPrinted;
  double Cc = kNotPrinted, flangeForce = kNotPrinted, webForce = kNotPrinted;
  double epsT = kNotPrinted, phi = kNotPrinted, phiMn = kNotPrinted;
  double minSteelRatio = kNotPrinted;
  const char* strainClass = kTensionControlledText;
  bool meetsStrainLimit = true;
};

// The inputs in SI: lengths times 25.4, areas times 645.16, stresses in MPa.
inline constexpr SectionInputs siInputs(const SectionInputs& us) {
  return {us[0] * kInch, us[1] * kInch,       us[2] * kInch, us[3] * kInch, us[4] * kSquareInch,
          us[5] * kInch, us[6] * kSquareInch, us[7] * kPsi,  us[8] * kPsi};
}

// A figure times a unit's factor; kNotPrinted stays itself, since clang takes no arithmetic
// that yields a NaN in a constant expression.
inline constexpr double scaled(double figure, double factor) {
  return figure != figure ? figure : figure * factor;
}

// An example and its figures converted to SI, for the profiles that read SI.
inline constexpr ReferenceSection inSi(const UsCustomaryExample& us) {
  return {us.name,
          us.source,
          siInputs(us.inputs),
          us.relative,
          scaled(us.c, kInch),
          scaled(us.a, kInch),
          scaled(us.z, kInch),
          scaled(us.Mn, kKipFoot),
          scaled(us.fs, kKsi),
          scaled(us.fsPrime, kKsi),
          us.epsSPrime,
          scaled(us.Cc, kKip),
          scaled(us.flangeForce, kKip),
          scaled(us.webForce, kKip),
          us.epsT,
          us.phi,
          scaled(us.phiMn, kKipFoot),
          us.minSteelRatio,
          us.strainClass,
          us.meetsStrainLimit};
}

// J. C. McCormac and R. H. Brown, Design of Reinforced Concrete, 9th ed. (ACI 318-11 Code
// Edition), Wiley 2014, chapter 5. It neglects the concrete that A's displaces, as we do,
// and takes Es = 29000 ksi. It prints three significant figures and carries its rounded
// c into εt: half a unit of the third figure is at most 0.5%, the tolerance of every
// row. Rectangular sections are entered with bf = bw and hf = d; a section without A's
// has d' = 0. Its f'c is at most 4000 psi, where every profile's β1 is 0.85.
inline constexpr UsCustomaryExample kMcCormacEx5_1{
    .name = "McCormacEx5_1",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.1: T beam bf "
        "60, hf 4, bw 10, d 24 in, As 6.00 in2, f'c 4000 psi, fy 60 ksi; T 360 k, a 1.76 "
        "in, c 2.07 in, epsT 0.0318, z 23.12 in, phiMn 624.2 ft-k",
    .inputs = {60, 4, 10, 0, 0, 24, 6.00, 60000, 4000},
    .relative = 0.005,
    .c = 2.07,
    .a = 1.76,
    .z = 23.12,
    .fs = 60,
    .Cc = 360,
    .epsT = 0.0318,
    .phi = 0.90,
    .phiMn = 624.2};

inline constexpr UsCustomaryExample kMcCormacEx5_2{
    .name = "McCormacEx5_2",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Examples 5.2 and 5.3: T "
        "beam bf 30, hf 4, bw 14, d 30 in, As 10.12 in2, f'c 4000 psi, fy 60 ksi; T 607.2 "
        "k, a 8.19 in, c 9.64 in, epsT 0.00634, z 26.66 in, Cf 217.6 k, Cw 389.8 k, Mn "
        "1349 ft-k, phiMn 1214 ft-k",
    .inputs = {30, 4, 14, 0, 0, 30, 10.12, 60000, 4000},
    .relative = 0.005,
    .c = 9.64,
    .a = 8.19,
    .z = 26.66,
    .Mn = 1349,
    .fs = 60,
    .Cc = 607.2,
    .flangeForce = 217.6,
    .webForce = 389.8,
    .epsT = 0.00634,
    .phi = 0.90,
    .phiMn = 1214};

inline constexpr UsCustomaryExample kMcCormacEx5_5{
    .name = "McCormacEx5_5",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.5, the trial "
        "As 9.08 in2 checked: T beam bf 54, hf 3, bw 15, d 24 in, f'c 3000 psi, fy 60 ksi; "
        "a 6.44 in, c 7.58 in, z 21.72 in, epsT 0.00650, phi 0.90",
    .inputs = {54, 3, 15, 0, 0, 24, 9.08, 60000, 3000},
    .relative = 0.005,
    .c = 7.58,
    .a = 6.44,
    .z = 21.72,
    .fs = 60,
    .epsT = 0.00650,
    .phi = 0.90};

inline constexpr UsCustomaryExample kMcCormacEx5_7{
    .name = "McCormacEx5_7",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.7: b 14, d 24, "
        "d' 2.5 in, As 6.25, A's 2.00 in2, f'c 3000 psi, fy 60 ksi; c 8.40 in, a 7.14 in, "
        "eps's 0.00211 so f's = fy, epsT 0.00557, phiMn 584.2 ft-k",
    .inputs = {14, 24, 14, 2.5, 2.00, 24, 6.25, 60000, 3000},
    .relative = 0.005,
    .c = 8.40,
    .a = 7.14,
    .fs = 60,
    .fsPrime = 60,
    .epsSPrime = 0.00211,
    .epsT = 0.00557,
    .phi = 0.90,
    .phiMn = 584.2};

// f's is elastic here, so the book's Es of 29000 ksi shows: the program's 200000 MPa is
// 0.03% stiffer, inside the rounding.
inline constexpr UsCustomaryExample kMcCormacEx5_8{
    .name = "McCormacEx5_8",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.8: b 14, d 24, "
        "d' 2.5 in, As 5.06, A's 1.20 in2, f'c 4000 psi, fy 60 ksi; c 6.00 in, a 5.10 in, "
        "eps's 0.00175, f's 50.75 ksi, epsT 0.0090, phiMn 488.6 ft-k",
    .inputs = {14, 24, 14, 2.5, 1.20, 24, 5.06, 60000, 4000},
    .relative = 0.005,
    .c = 6.00,
    .a = 5.10,
    .fs = 60,
    .fsPrime = 50.75,
    .epsSPrime = 0.00175,
    .epsT = 0.0090,
    .phi = 0.90,
    .phiMn = 488.6};

// The book's φ line starts at εt = 0.002 (ACI 318-11) and gives 0.855; ACI 318-19's
// starts at εty = fy/Es = 0.00207 and gives 0.850. That is the code's edition, not
// rounding, so φ and φMn (book 1020 ft-k, ours 1015) are left out.
inline constexpr UsCustomaryExample kMcCormacEx5_9FirstTrial{
    .name = "McCormacEx5_9FirstTrial",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.9, first bars "
        "checked: b 15, d 28, d' 3 in, As 10.12, A's 2.00 in2, f'c 4000 psi, fy 60 ksi; c "
        "11.24 in, a 9.55 in, eps's 0.00220 yields, epsT 0.00447",
    .inputs = {15, 28, 15, 3, 2.00, 28, 10.12, 60000, 4000},
    .relative = 0.005,
    .c = 11.24,
    .a = 9.55,
    .fs = 60,
    .fsPrime = 60,
    .epsSPrime = 0.00220,
    .epsT = 0.00447,
    .strainClass = kTransitionText};

// The book's own line gives 0.885 here and it prints 0.88; ACI 318-19's gives 0.879.
// Both lie within the printed 0.88's rounding, as does φMn = 0.88·Mn.
inline constexpr UsCustomaryExample kMcCormacEx5_9FinalBars{
    .name = "McCormacEx5_9FinalBars",
    .source =
        "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.9, final bars: "
        "b 15, d 28, d' 3 in, As 10.12, A's 2.36 in2, f'c 4000 psi, fy 60 ksi; c 10.74 in, "
        "eps's 0.00216 yields, epsT 0.00482, phi 0.88, Mn 1204.3 ft-k, phiMn 1059.9 ft-k",
    .inputs = {15, 28, 15, 3, 2.36, 28, 10.12, 60000, 4000},
    .relative = 0.005,
    .c = 10.74,
    .Mn = 1204.3,
    .fs = 60,
    .fsPrime = 60,
    .epsSPrime = 0.00216,
    .epsT = 0.00482,
    .phi = 0.88,
    .phiMn = 1059.9,
    .strainClass = kTransitionText};

inline constexpr std::array<ReferenceSection, 13> kReferenceSections = {{
    {.name = "WorkedBlockWithinTheFlange",
     .source = "worked section 1: c 48.1, a 40.9, Mn 168, fs 400, f's about 226, Cc about 348 kN; "
               "epsT from c = 0.0251",
     .inputs = kWorkedBlockWithinTheFlange,
     .relative = 0.005,
     .c = 48.1,
     .a = 40.9,
     .Mn = 168,
     .fs = 400,
     .fsPrime = 226,
     .Cc = 348000,
     .epsT = 0.0251,
     .phi = 0.90},
    {.name = "WorkedBlockReachesIntoTheWeb",
     .source = "worked section 2: c 107, a 90.9, Mn 161, f's about 376, Cc about 334 kN; epsT "
               "from c = 0.00962",
     .inputs = kWorkedBlockReachesIntoTheWeb,
     .relative = 0.005,
     .c = 107,
     .a = 90.9,
     .Mn = 161,
     .fs = 400,
     .fsPrime = 376,
     .Cc = 334000,
     .epsT = 0.00962,
     .phi = 0.90},
    {.name = "WorkedCompressionSteelBelowTheAxis",
     .source = "worked section 3: c 36.5, a 31.1, Mn 112, A's stretched at about 385 MPa; epsT "
               "from c = 0.0340",
     .inputs = kWorkedCompressionSteelBelowTheAxis,
     .relative = 0.005,
     .c = 36.5,
     .a = 31.1,
     .Mn = 112,
     .fs = 400,
     .fsPrime = -385,
     .epsT = 0.0340,
     .phi = 0.90},
    {.name = "WorkedOverReinforced",
     .source = "worked section 4: c 168, a 143, Mn 53.0, fs about 291; epsT from c = 0.00146, "
               "below fy/Es = 0.002",
     .inputs = kWorkedOverReinforced,
     .relative = 0.005,
     .c = 168,
     .a = 143,
     .Mn = 53.0,
     .fs = 291,
     .epsT = 0.00146,
     .phi = 0.65,
     .strainClass = kCompressionControlledText,
     .meetsStrainLimit = false,
     .failureCondition = "Over-reinforded Section"},
    // Worked out by hand from the second worked section with more tension steel.
    {.name = "WorkedWebBlockWithMoreSteelInTransition",
     .source = "the second worked section with As = 1800 mm2: epsT about 0.0023, phi about 0.67, "
               "below the 0.004 limit",
     .inputs = {250, 60, 150, 40, 157, 450, 1800, 400, 20},
     .relative = 0.02,
     .epsT = 0.0023,
     .phi = 0.67,
     .strainClass = kTransitionText,
     .meetsStrainLimit = false},
    inSi(kMcCormacEx5_1),
    inSi(kMcCormacEx5_2),
    inSi(kMcCormacEx5_5),
    inSi(kMcCormacEx5_7),
    inSi(kMcCormacEx5_8),
    inSi(kMcCormacEx5_9FirstTrial),
    inSi(kMcCormacEx5_9FinalBars),
    // In SI with f'c = 35 MPa, where ACI's β1 is 0.80 and the program's 0.814; the book
    // prints no figure that depends on β1 (not c), and εt ≈ 0.034 either way.
    {.name = "McCormacEx5_11SI",
     .source = "McCormac & Brown, Design of Reinforced Concrete, 9th ed., Example 5.11: T beam bf "
               "1200, hf 100, bw 300, d 550 mm, As 3060 mm2, f'c 35, fy 420 MPa; T 1 285 200 N, a "
               "36 mm, z 532 mm, rho min 0.00352, phiMn 615.3 kN-m",
     .inputs = {1200, 100, 300, 0, 0, 550, 3060, 420, 35},
     .relative = 0.005,
     .a = 36,
     .z = 532,
     .fs = 420,
     .Cc = 1285200,
     .phi = 0.90,
     .phiMn = 615.3,
     .minSteelRatio = 0.00352},
}};

// Published inch-pound examples for the aci318-19-us profile: McCormac's, whose Es and
// As,min are that profile's, and sections at 5000 psi and more, where its β1 is the
// table's in psi and not the program's.
inline constexpr std::array<UsCustomaryExample, 11> kUsCustomaryExamples = {{
    kMcCormacEx5_1,
    kMcCormacEx5_2,
    kMcCormacEx5_5,
    kMcCormacEx5_7,
    kMcCormacEx5_8,
    kMcCormacEx5_9FirstTrial,
    kMcCormacEx5_9FinalBars,
    // Department of the Navy, NAVFAC DM-2.08, Blast Resistant Structures (1986), the
    // worked beam of its chapter on reinforced concrete: fdy = 66,000 psi is its dynamic
    // yield strength. It takes K1 = 0.85 − 0.05 (5000 − 4000) / 1000 = 0.80 and carries
    // a rounded to 1.898 in into Mn.
    {.name = "NavfacDm2_08Beam5000psi",
     .source = "NAVFAC DM-2.08, Blast Resistant Structures (1986), reinforced-concrete beam: b 18, "
               "d 27.125 in, As 2.20 in2, f'dc 5000 psi, fdy 66000 psi; K1 0.80, a 1.898 in, Mn "
               "3,800,755 in-lb",
     .inputs = {18, 27.125, 18, 0, 0, 27.125, 2.20, 66000, 5000},
     .relative = 0.0005,
     .a = 1.898,
     .Mn = 3800755.0 / 12000,
     .fs = 66,
     .Cc = 145.2},
    // Exercises published with their given figures to six decimals (half a unit of the
    // last is at most 4e-5 of them), a and εs of a beam
    // b 14 in, d 21.5 in, fy 60,000 psi; εs follows from c = a / β1, so it checks β1.
    {.name = "Exercise5200psiOnTheLine",
     .source = "published exercise (gradepack.com): b 14, h 24, d 21.5 in, 5 No. 7 bars (3.00 "
               "in2), f'c 5200 psi, fy 60000 psi; a 2.908856 in, epsS 0.014517",
     .inputs = {14, 24, 14, 0, 0, 21.5, 3.00, 60000, 5200},
     .relative = 4e-5,
     .a = 2.908856,
     .epsT = 0.014517,
     .phi = 0.90},
    // A T beam of a floor: bf = bw + 8·hf = 44 in governs the effective width; the block lies
    // in the flange. Its solution prints a to two decimals and Mn, phiMn to four figures.
    {.name = "Exercise3_8TBeamOfAFloor",
     .source = "published solution of exercise 3-8 (askfilo.com): T beam bf 44, hf 4, bw 12, d "
               "23.5 in, 6 No. 9 bars (6.00 in2), f'c 3000 psi, fy 60000 psi; a 3.21 in, Mn "
               "656.9 ft-k, phiMn 591.2 ft-k",
     .inputs = {44, 4, 12, 2.5, 0, 23.5, 6.00, 60000, 3000},
     .relative = 0.002,
     .a = 3.21,
     .Mn = 656.9,
     .fs = 60,
     .phi = 0.90,
     .phiMn = 591.2},
    {.name = "Exercise8800psiOnTheFloor",
     .source = "published exercise (wikicram.com): b 14, h 24, d 21.5 in, 3 No. 6 bars (1.32 "
               "in2), f'c 8800 psi, fy 60000 psi; a 0.756303 in, epsS 0.052434",
     .inputs = {14, 24, 14, 0, 0, 21.5, 1.32, 60000, 8800},
     .relative = 4e-5,
     .a = 0.756303,
     .epsT = 0.052434,
     .phi = 0.90},
}};

// A printed figure, when there is one, within the source's rounding.
inline bool matchesPrinted(double actual, double printed, double relative) {
  return std::isnan(printed) || std::fabs(actual - printed) <= relative * std::fabs(printed);
}

// The reference section of that name; the first worked section when there is none, so a
// misspelt name fails on its figures rather than crashing.
inline const ReferenceSection& referenceSection(std::string_view name) {
  for (const ReferenceSection& section : kReferenceSections) {
    if (section.name == name) {
      return section;
    }
  }
  return kReferenceSections.front();
}

}  // namespace tbeam::test
