#include "brush/engine/ruler_constraint.h"

#include <cmath>

namespace paint {

namespace {

double squared(const Pos2d& a, const Pos2d& b)
{
    double dx = a.x - b.x;
    double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Pos2d midpoint(const Pos2d& a, const Pos2d& b) { return Pos2d((a.x + b.x) / 2, (a.y + b.y) / 2); }

// A squared distance as the whole number the search compares end points by;
// kept inside the range a 64-bit integer holds.
double whole(double d) { return std::trunc(std::fmin(d, 9.0e18)); }

bool finite(const Pos2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Each halving at least halves the distance between the ends; 64 levels
// take any representable curve far below 0.05.
constexpr int max_depth = 64;

void search(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, const Pos2d& target, Pos2d& best,
            double& best_distance, int depth)
{
    if ((std::fabs(p3.y - p0.y) < 0.05 && std::fabs(p3.x - p0.x) < 0.05) || depth >= max_depth) {
        double d = squared(p0, target);
        if (d < best_distance) {
            best_distance = d;
            best = p0;
        }
        return;
    }
    double a = whole(squared(p0, target));
    double e = whole(squared(p3, target));

    Pos2d p01 = midpoint(p0, p1);
    Pos2d p12 = midpoint(p1, p2);
    Pos2d p23 = midpoint(p2, p3);
    Pos2d p012 = midpoint(p01, p12);
    Pos2d p123 = midpoint(p12, p23);
    Pos2d m = midpoint(p012, p123);

    auto first_half = [&] {
        if (a < best_distance || squared(p01, target) < best_distance || squared(p012, target) < best_distance ||
            squared(m, target) < best_distance)
            search(p0, p01, p012, m, target, best, best_distance, depth + 1);
    };
    auto second_half = [&] {
        if (squared(m, target) < best_distance || squared(p123, target) < best_distance ||
            squared(p23, target) < best_distance || e < best_distance)
            search(m, p123, p23, p3, target, best, best_distance, depth + 1);
    };
    if (a < e) {
        first_half();
        second_half();
    } else {
        second_half();
        first_half();
    }
}

}  // namespace

void foot_on_ruler_line(double x1, double y1, double x2, double y2, double& x, double& y)
{
    if (x2 == x1) {
        x = x2;
        return;
    }
    if (y2 == y1) {
        y = y2;
        return;
    }
    double m = (y2 - y1) / (x2 - x1);
    double b = y1 - x1 * m;
    double n = -1 / m;
    double fx = -(b - (y - n * x)) / (m - n);
    x = fx;
    y = b + m * fx;
}

void nearest_point_on_bezier(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3,
                             const Pos2d& target, Pos2d& best, double& best_distance)
{
    // A point that is not a number anywhere would never split down to 0.05.
    if (!finite(p0) || !finite(p1) || !finite(p2) || !finite(p3) || !finite(target))
        return;
    search(p0, p1, p2, p3, target, best, best_distance, 0);
}

}  // namespace paint
