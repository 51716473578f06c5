// Device contexts: the drawing state (selected bitmap, pen, brush, font,
// colours, raster mode, origin and clip) that every drawing call reads.
//
// A window's context draws on the window's own surface (a 32-bit top-down
// bitmap the window system owns); a memory context draws on the bitmap
// selected into it, a 1 × 1 monochrome one until something else is.
#pragma once

#include <vector>

#include "platform/gdi/drawn_area.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/pen_brush.h"

class device_context {
public:
    device_context();
    ~device_context();
    device_context(const device_context&) = delete;
    device_context& operator=(const device_context&) = delete;

    // The clip rectangle in device pixels, cut to the bitmap.
    RECT device_clip() const;

    HBITMAP bitmap = nullptr;
    HBITMAP default_bitmap = nullptr;   // memory contexts only
    bool memory = false;
    void* window = nullptr;             // the window of a window context
    POINT origin;                       // logical (0, 0) in device pixels
    bool clipped = false;
    RECT clip;                          // device pixels, when clipped
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT text_align = 0;
    int stretch_mode = BLACKONWHITE;
    POINT position;                     // the current position of MoveToEx/LineTo
    // A window context's record of where it drew (device pixels), which the
    // window reads at its next present; null when nothing needs to know.
    drawn_area* drawn = nullptr;

    struct saved_state {
        POINT origin;
        bool clipped;
        RECT clip;
        HPEN pen;
        HBRUSH brush;
        HFONT font;
        COLORREF text_color, bk_color;
        int bk_mode, rop2;
        UINT text_align;
        POINT position;
    };
    std::vector<saved_state> saved;
};

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Makes a context drawing on a bitmap the caller owns (window surfaces).
HDC create_bitmap_dc(HBITMAP target, void* window);
// Adds pixels a drawing call may have written (device pixels) to the
// context's record of where it drew. Every call that writes to a context's
// bitmap reports what it wrote, or a box around it.
void note_drawn(HDC dc, const RECT& device_rect);
// Selects a bitmap, pen, brush or font; returns the one it replaces (null on
// failure: a bitmap into a window context, or a bitmap selected elsewhere).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// True while the object is selected into some context (DeleteObject refuses then).
bool is_selected_anywhere(HGDIOBJ object);

int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
// Logical coordinates; cuts the clip region down to the rectangle.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Logical coordinates of the visible part of the clip region.
int GetClipBox(HDC dc, RECT* box);
constexpr int NULLREGION = 1, SIMPLEREGION = 2, ERROR_REGION = 0;

int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
int SetStretchBltMode(HDC dc, int mode);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
