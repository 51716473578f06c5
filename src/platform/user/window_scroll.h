// Scrolling a window's surface: the pixels already shown move, and the
// caller learns which part was uncovered and needs drawing.
#pragma once

#include "platform/gdi/region.h"
#include "platform/user/window.h"

constexpr UINT SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004;

// Moves the pixels of the window's client area (or of scroll, cut to the
// client) by (dx, dy), keeping them inside clip (null: the same rectangle).
// The uncovered part is added to update_region and its bounding box goes to
// update_rect (either may be null); SW_INVALIDATE also invalidates it
// (SW_ERASE with erasing). The pixels uncovered keep their old values until
// drawn. Children do not move. Returns SIMPLEREGION, COMPLEXREGION,
// NULLREGION when nothing was uncovered, or ERROR_REGION for a window that
// does not exist.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_region,
    RECT* update_rect, UINT flags);
