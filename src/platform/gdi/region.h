// Regions: a set of pixels kept as non-overlapping rectangles. Only what
// scrolling needs: a rectangle region, the union of two, a hit test and the
// bounding box. DeleteObject frees one like any other GDI object.
#pragma once

#include <vector>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_types.h"

class gdi_region : public gdi_object {
public:
    UINT object_type() const override { return OBJ_REGION; }
    std::vector<RECT> rects;  // disjoint, none empty
};
using HRGN = gdi_region*;

constexpr int RGN_OR = 2;

// A region of the rectangle (an empty one for left >= right or top >= bottom).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The region becomes that rectangle.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// dst := a OR b (only RGN_OR). Returns NULLREGION, SIMPLEREGION,
// COMPLEXREGION or ERROR_REGION.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
// Whether any pixel of the rectangle lies in the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
// The bounding box; NULLREGION for an empty region.
int GetRgnBox(HRGN region, RECT* box);
// Adds a rectangle to a region, keeping the rectangles disjoint.
void region_add_rect(gdi_region& region, const RECT& rect);

constexpr int COMPLEXREGION = 3;
