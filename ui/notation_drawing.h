#pragma once

class QPainter;

namespace tbeam {

// The notation drawing is this many logical pixels.
inline constexpr int kNotationWidth = 390;
inline constexpr int kNotationHeight = 384;

// Draws the section's notation (outline, stirrup, bars, dimension lines and their
// labels) on a white ground, with its top-left corner at the painter's origin, one
// unit to a picture pixel. The caller's painter state is restored afterwards.
void drawNotation(QPainter& painter);

}  // namespace tbeam
