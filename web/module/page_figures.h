#pragma once

#include <string>

#include "report/calculation.h"
#include "report/calculation_sheet.h"

// What the page's figures draw, as JSON for its script: the section drawing's steel, and for
// a solved section the depths, strains, stresses and forces of the diagrams with their labels
// written as the sheet writes them, so that the script lays out and draws and writes no
// number itself. Every number is a finite double written to the last bit.
//
//   {"solved": true, "compressionSteel": true, "tensionSteel": true,
//    "deepest": 540, "hf": 120, "c": 38.76…, "a": 32.94…,
//    "top": {"name": "εcu", "head": "εcu = 0.003", "tail": "shortening"},
//    "cLabel": {...}, "stress": 21.25, "stressLabel": {...}, "reachesWeb": false,
//    "steel": [{"name": "εs", "depth": 540, "strain": 0.0388, "head": …, "tail": …}, …],
//    "forces": [{"name": "Cc", "depth": 16.47…, "compression": 525020.…, "head": "Cc =",
//                "tail": "525.02 kN"}, …],
//    "description": "Top fibre: depth 0.00 mm, …"}
//
// Strains are elongation positive; a force is compression positive, a tension negative. The
// steel lists the tension steel, then A's where there is any; the forces the block (Cc, or
// its flange overhangs Cf and web Cw), then A's (Cs, or T' where it is stretched), then T.
// For a section without values: {"solved": false, "compressionSteel": …, "tensionSteel": …,
// "reason": …, "description": …}.
namespace tbeam {

std::string figuresJson(const Calculation& calculation, const CalculationSheet& sheet);

// What the figures show, in words, for a reader who cannot see them: the rows of the sheet's
// table of strains, stresses and forces, or why there are no diagrams.
std::string figuresDescription(const Calculation& calculation, const CalculationSheet& sheet);

// text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

}  // namespace tbeam
