/*
 * Computes the dab size at a pen pressure and mirrors points by turning the segment onto the x
 * axis, negating x and turning back.
 */
#include "brush/types/stroke_geometry.h"

#include <algorithm>
#include <cmath>

namespace paint {

double pressure_size(double size, double pressure, double min_percent, bool allow_tiny)
{
    // Size 100, minimum 20, pressure 2048: 0.8 * 100 * 0.5 + 20 = 60.
    double d = min_percent * 0.01;
    double s = std::min(size, (1 - d) * size * (pressure / max_pressure) + d * size);
    return allow_tiny ? s : std::max(0.5, s);
}

Pos2d mirror_point(double x1, double y1, double x2, double y2, double px, double py)
{
    if (x1 == x2 && y1 == y2)
        return Pos2d(x1 - 2 * px, y1 - 2 * py);
    double mx = (x1 + x2) / 2;
    double my = (y1 + y2) / 2;
    double ux = x2 - mx;
    double uy = y2 - my;
    double theta = std::acos(std::clamp(ux / std::sqrt(ux * ux + uy * uy), -1.0, 1.0));
    // acos yields only 0 to pi, so the sign comes from uy.
    if (uy < 0)
        theta = -theta;
    Pos2d q = pos_rotate(px - mx, py - my, -theta);
    q.x = -q.x;
    Pos2d back = pos_rotate(q.x, q.y, theta);
    return Pos2d(mx + back.x, my + back.y);
}

}  // namespace paint
