// A vector stroke: the pen positions with pressure, the bounds, the brush it
// was drawn with, its colour and, once fitted, its bezier path. Its pixels
// live in an image object of its own attached to the layer.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ptrvector.h"

namespace vec {
class Path;
}

namespace paint {

class c_vec_object;
class i_stroke_brush;

// One pen position.
class c_pen_point {
public:
    c_pen_point(double x, double y, double pressure, double time) : x(x), y(y), pressure(pressure), time(time) {}
    virtual ~c_pen_point() = default;

    double x;
    double y;
    double pressure;
    double time;  // pen time from the engine; 0 for points made by flattening
    std::int32_t tag = 0;
};

class c_pen_points {
public:
    c_pen_points();
    virtual ~c_pen_points();
    c_pen_points(const c_pen_points&) = delete;
    c_pen_points& operator=(const c_pen_points&) = delete;

    // Widens the bounds by every point of the first list; never resets them.
    virtual void update_bounds();

    // Refills both point lists by flattening the path. False, and the lists
    // untouched, when the path holds a coordinate or pressure that is not a
    // finite number; true otherwise (also when there is no path, which
    // leaves the lists alone).
    bool build_segments();

    // Appends the same point to both lists.
    void add_point(double x, double y, double pressure, double time);
    // Deletes every point of both lists.
    void clear_points();

    // Smallest distance from (x, y) to a curve point; 1e7 when there is none.
    double distance_to_point(double x, double y) const;
    // Smallest distance_to_point from a to the points of b's first list;
    // 1e11 when b has none; -1 when either stroke is null.
    static double distance_to_stroke(const c_pen_points* a, const c_pen_points* b);

    // Deepest halving of one bezier segment while flattening; a segment
    // never yields more than 2^max_flatten_depth points, whatever its
    // coordinates (strokes come from files and scripts).
    static constexpr int max_flatten_depth = 16;

    c_vec_object* object = nullptr;   // not owned: the layer owns its objects
    std::unique_ptr<vec::Path> path;  // null until fitted
    double min_x = 1e12;
    double min_y = 1e10;
    double max_x = -1e7;
    double max_y = -1e7;
    std::unique_ptr<i_stroke_brush> brush;  // a copy
    std::int16_t color[3] = {0, 0, 0}; // blue, green, red, 16-bit
    owned_ptrvector<c_pen_point> points;
    owned_ptrvector<c_pen_point> curve_points;  // the same sequence

private:
    struct flat_point {
        double x, y;
    };
    void flatten(flat_point a, flat_point b, flat_point c, flat_point d, double p, double q, int depth);
};

}  // namespace paint
