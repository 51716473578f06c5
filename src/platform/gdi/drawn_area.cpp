/*
 * Gathers drawn rectangles into a short list that covers every pixel added. add() drops what is
 * already covered, merges where the result is exact, and lets a rectangle grow over undrawn pixels
 * only when the list is full.
 */
#include "platform/gdi/drawn_area.h"

#include <algorithm>

namespace {

bool contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

RECT box_of(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Widened before multiplying, as 65536 x 65536 does not fit in 32 bits.
long long area(const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

// Two rectangles whose box holds no pixel outside them: side by side on the
// same rows, or one above the other over the same columns, touching or
// overlapping.
bool join_exactly(const RECT& a, const RECT& b)
{
    if (a.top == b.top && a.bottom == b.bottom)
        return a.left <= b.right && b.left <= a.right;
    if (a.left == b.left && a.right == b.right)
        return a.top <= b.bottom && b.top <= a.bottom;
    return false;
}

}  // namespace

void drawn_area::add(const RECT& added)
{
    if (added.right <= added.left || added.bottom <= added.top)
        return;
    RECT r = added;
    // Each further pass has taken one rectangle off the list, so the loop ends. With 0..10 and
    // 20..30 kept on the same rows, adding 10..20 joins one, then the other, leaving 0..30.
    for (;;) {
        if (std::any_of(rects_.begin(), rects_.end(), [&](const RECT& kept) { return contains(kept, r); }))
            return;
        std::erase_if(rects_, [&](const RECT& kept) { return contains(r, kept); });
        const auto joined = std::find_if(rects_.begin(), rects_.end(), [&](const RECT& kept) { return join_exactly(kept, r); });
        if (joined == rects_.end())
            break;
        // The two make one rectangle, which may join another in turn.
        r = box_of(*joined, r);
        rects_.erase(joined);
    }
    if (rects_.size() < most_rects) {
        rects_.push_back(r);
        return;
    }
    // Undrawn pixels count as growth too: a 10 x 10 box stretched to 14 x 10 grows by 40.
    auto grows = [&](const RECT& kept) { return area(box_of(kept, r)) - area(kept); };
    RECT& nearest = *std::min_element(rects_.begin(), rects_.end(),
                                      [&](const RECT& a, const RECT& b) { return grows(a) < grows(b); });
    nearest = box_of(nearest, r);
}

RECT drawn_area::bounds() const
{
    if (rects_.empty())
        return RECT{};
    // Starting from a real rectangle keeps the point (0, 0) out of the box.
    RECT box = rects_.front();
    for (const RECT& r : rects_)
        box = box_of(box, r);
    return box;
}
