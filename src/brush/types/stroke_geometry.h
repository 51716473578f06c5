// Two geometry helpers of the brush types: the dab size at a pen pressure and
// the mirror point that completes a curve at its ends.
#pragma once

#include "foundation/geometry/geometry.h"

namespace paint {

// The maximum pen pressure.
constexpr double max_pressure = 4096.0;

// The dab size at pressure (0..4096) with the minimum of min_percent percent
// of size: min(size, (1 - d) size p / 4096 + d size), d = min_percent / 100;
// at least 0.5 unless allow_tiny.
double pressure_size(double size, double pressure, double min_percent, bool allow_tiny);

// (px, py) reflected across the perpendicular bisector of (x1, y1)-(x2, y2).
// Two equal points have no bisector: the result is then (x1 - 2 px,
// y1 - 2 py).
Pos2d mirror_point(double x1, double y1, double x2, double y2, double px, double py);

}  // namespace paint
