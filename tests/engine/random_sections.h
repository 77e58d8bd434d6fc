#pragma once

#include <random>

#include "engine/section_record.h"

// Sections drawn at random for the property tests of the solver and the analysis.

namespace tbeam::test {

// Every input a magnitude from the smallest to the largest doubles, of either sign.
SectionInputs hostileSection(std::mt19937_64& random);

// A T-beam as designers draw them: bw 150 to 500 mm, bf up to 1500 mm wider, hf 60 to
// 200, d' 30 to 80, A's up to 3000 mm2, d 250 to 1200, As 200 to 8000 mm2, fy 240 to 550
// and f'c 15 to 70 MPa.
SectionInputs ordinarySection(std::mt19937_64& random);

// A section of any regime the solver knows, each about as often as the next: ordinary
// and hostile ones; ordinary ones with one input zero, negative, not finite, at the
// edges of the double range or of a profile's β1 table; scaled far up or down; with the
// first trial depth on d'; with steel forces that do not depend on the depth (fy < 0),
// whose balances are the relative ones or none; and without concrete or without steel.
SectionInputs sectionOfAnyRegime(std::mt19937_64& random);

}  // namespace tbeam::test
