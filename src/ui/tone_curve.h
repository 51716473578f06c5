// A curve that maps 0..1 to 0..1, kept both as a spline through control
// points and as a value table. The pressure curves of brush parameters and
// the channel curves of the tone dialogs are these; a curve in freehand mode
// is edited through its table alone.
#pragma once

#include <memory>
#include <vector>

#include "foundation/geometry/spline.h"

class c_tone_curve {
public:
    c_tone_curve();
    virtual ~c_tone_curve() = default;
    c_tone_curve(const c_tone_curve&) = delete;
    c_tone_curve& operator=(const c_tone_curve&) = delete;

    // n entries with output range r (r = n when -1), refilled with the identity.
    void reset(int n, int r = -1);
    // Replaces the spline; the curve owns it from now on.
    void set_spline(c_spline* replacement) { spline.reset(replacement); }

    int levels = 256;  // table values run 0..levels - 1
    int count = 256;   // number of table entries
    std::vector<int> table;
    bool freehand = false;
    std::unique_ptr<c_spline> spline;  // never null
};
