/*
 * Keeps a set of pixels as disjoint rectangles and answers union, hit-test and bounding-box
 * questions about it. Rectangles enter through region_add_rect, which cuts a new one against each
 * stored one and appends just what is left, so no pixel is held twice and no empty rectangle gets
 * in. The region's type can therefore be read from the number of rectangles.
 */
#include "platform/gdi/region.h"

#include "platform/gdi/device_context.h"

namespace {

bool empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The parts of a that b does not cover (at most four rectangles).
void subtract(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    // The top and bottom strips take a's full width, the side pieces just the height of the
    // overlap, so the pieces are disjoint. With a = (0,0,10,10) and b = (3,3,6,6) they are
    // (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6).
    RECT i;
    if (!IntersectRect(&i, &a, &b)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top)
        out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

int kind(const gdi_region& r)
{
    return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

void region_add_rect(gdi_region& region, const RECT& rect)
{
    if (empty(rect))
        return;
    // Keep only the parts of the new rectangle no existing one covers.
    std::vector<RECT> pieces{rect};
    for (const RECT& have : region.rects) {
        std::vector<RECT> rest;
        for (const RECT& p : pieces)
            subtract(p, have, rest);
        pieces.swap(rest);
        if (pieces.empty())
            return;
    }
    region.rects.insert(region.rects.end(), pieces.begin(), pieces.end());
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* region = new gdi_region;
    SetRectRgn(region, left, top, right, bottom);
    return region;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    if (!region)
        return FALSE;
    region->rects.clear();
    region_add_rect(*region, RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    if (!dst || !a || !b || mode != RGN_OR)
        return ERROR_REGION;
    // Built apart from dst, so dst may be a or b itself: both are read before the swap.
    gdi_region result;
    for (const RECT& r : a->rects)
        region_add_rect(result, r);
    for (const RECT& r : b->rects)
        region_add_rect(result, r);
    dst->rects.swap(result.rects);
    return kind(*dst);
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    if (!region || !rect)
        return FALSE;
    for (const RECT& r : region->rects) {
        RECT i;
        if (IntersectRect(&i, &r, rect))
            return TRUE;
    }
    return FALSE;
}

int GetRgnBox(HRGN region, RECT* box)
{
    if (!region || !box)
        return ERROR_REGION;
    *box = RECT{};
    for (const RECT& r : region->rects)
        if (empty(*box))
            *box = r;
        else
            UnionRect(box, box, &r);
    return kind(*region);
}
