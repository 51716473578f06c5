// Where a window was drawn on through its contexts since its last present:
// a few rectangles rather than the box around all of them, for the present
// composes and compares again every pixel it is given. A canvas shows a
// scattering brush's event as a dozen or more runs of screen tiles spread
// over most of the picture; their box was four and more times their area.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/gdi_types.h"

class drawn_area {
public:
    // Rectangles kept apart at most; past that, one added grows the kept
    // one it adds least area to.
    static constexpr std::size_t most_rects = 32;

    // Adds the pixels of r (nothing for an empty one).
    void add(const RECT& r);
    void clear() { rects_.clear(); }
    bool empty() const { return rects_.empty(); }
    // Every pixel added lies in one of these at least; a pixel may lie in
    // more than one.
    const std::vector<RECT>& rects() const { return rects_; }
    // The box around every pixel added (empty when none).
    RECT bounds() const;

private:
    std::vector<RECT> rects_;
};
