/*
 * Shifts a rectangle of a window's 32-bit surface in place and works out which pixels the shift
 * left without new content. Three rectangles carry the work: area is what may move, limit is where
 * pixels may land, and target is the shifted area cut to limit. The copy fills target, and limit
 * minus target becomes the uncovered list, which feeds the invalidation, both outputs and the
 * return value.
 */
#include "platform/user/window_scroll.h"

#include <cstring>

#include "platform/user/window_impl.h"

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
    RECT* update_rect, UINT flags)
{
    if (!IsWindow(hwnd))
        return ERROR_REGION;
    RECT client{0, 0, hwnd->width(), hwnd->height()};
    RECT area = client;
    if (scroll && !IntersectRect(&area, scroll, &client))
        area = RECT{};
    RECT limit = area;
    if (clip && !IntersectRect(&limit, clip, &area))
        limit = RECT{};

    // What moves: the area shifted, cut to the limit.
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT target{};
    // With a 100 by 80 client and dy = -10, moved is (0,-10,100,70) and target (0,0,100,70),
    // leaving the strip (0,70,100,80) uncovered. If nothing lands inside limit, all of limit stays
    // uncovered.
    bool any = IntersectRect(&target, &moved, &limit);

    gdi_region uncovered;
    region_add_rect(uncovered, limit);
    if (any) {
        gdi_bitmap* surface = hwnd->surface.get();
        if (surface && surface->bits_per_pixel() == 32) {
            int w = target.right - target.left;
            std::size_t bytes = std::size_t(w) * 4;
            // Rows in an order that never overwrites a row still to be read.
            int h = target.bottom - target.top;
            for (int i = 0; i < h; ++i) {
                int y = dy > 0 ? target.bottom - 1 - i : target.top + i;
                BYTE* to = surface->row(y) + std::size_t(target.left) * 4;
                const BYTE* from = surface->row(y - dy) + std::size_t(target.left - dx) * 4;
                // With dy = 0 source and destination share a row and may overlap, which memmove
                // allows and memcpy does not.
                std::memmove(to, from, bytes);
            }
        }
        gdi_region rest;
        std::vector<RECT> pieces;
        // Top and bottom pieces take the full width, side pieces only the height of the overlap,
        // so pieces cut from one rectangle never overlap.
        for (const RECT& r : uncovered.rects) {
            RECT i;
            if (!IntersectRect(&i, &r, &target)) {
                rest.rects.push_back(r);
                continue;
            }
            if (r.top < i.top)
                rest.rects.push_back(RECT{r.left, r.top, r.right, i.top});
            if (i.bottom < r.bottom)
                rest.rects.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
            if (r.left < i.left)
                rest.rects.push_back(RECT{r.left, i.top, i.left, i.bottom});
            if (i.right < r.right)
                rest.rects.push_back(RECT{i.right, i.top, r.right, i.bottom});
        }
        uncovered.rects.swap(rest.rects);
        platform::mark_dirty(hwnd, target);
    }

    RECT box{};
    for (const RECT& r : uncovered.rects) {
        if (box.left >= box.right || box.top >= box.bottom)
            box = r;
        else
            UnionRect(&box, &box, &r);
        if (flags & SW_INVALIDATE)
            InvalidateRect(hwnd, &r, (flags & SW_ERASE) != 0);
    }
    if (update_region) {
        update_region->rects.clear();
        for (const RECT& r : uncovered.rects)
            region_add_rect(*update_region, r);
    }
    if (update_rect)
        *update_rect = box;
    if (uncovered.rects.empty())
        return NULLREGION;
    return uncovered.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
