// The point list of a stroke join: the pen points of two strokes merged
// into one list and smoothed, most strongly at the seam.
#pragma once

#include <vector>

namespace paint {

class c_pen_points;

class c_points {
public:
    struct c_point {
        double x = 0, y = 0, pressure = 0;
        double time = 0;                 // carried along
        c_pen_points* stroke = nullptr;  // the stroke the point came from
    };

    // Adds the stroke's pen points, merging those that fall between two
    // listed points. The pressure before the first peak (unless keep_start)
    // and after the last (unless keep_end) is raised to the peak. Nothing
    // for a stroke holding a value that is not a finite number.
    void append_stroke(c_pen_points* stroke, bool keep_start, bool keep_end, double scale);
    // The index of the pair of neighbours the point falls between; -1 when
    // none.
    int find_merge_segment(const c_point& p) const;
    // Merges the point into the first point of its pair, or appends it.
    void add_or_merge(const c_point& p, double max_pressure, double scale);
    // 30 passes over the triples; the weights restart at every seam
    // between strokes and fade along one stroke.
    void smooth();

    std::vector<c_point> points;
};

}  // namespace paint
