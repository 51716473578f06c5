// Small drawing and control helpers every control uses: bevel frames,
// polygons, DIB blits, control geometry that changes only when it must,
// menu items and button glyphs, and path strings.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/timer.h"
#include "platform/vcl/menus.h"
#include "foundation/dib.h"
#include "ui/resource_scopes.h"

namespace sgui {

// Dark (20, 20, 20) from (left, bottom - 1) up to (left, top) and across to
// (right - 1, top); light (240, 240, 240) down to (right - 1, bottom - 1)
// and back to (left, bottom - 1). Line ends are not drawn.
void draw_sunken_frame(TCanvas* canvas, int left, int top, int right, int bottom);
// The same path with the colours swapped.
void draw_raised_frame(TCanvas* canvas, int left, int top, int right, int bottom);
// Fills points[0 .. n] (at most 100 points) as one polygon with the canvas's
// pen and brush.
void draw_polygon(TCanvas* canvas, const TPoint* points, int n);

void stretch_dib_to_dc(HDC dc, const RECT& dest, const RECT& source, const c_dib24* dib);
void draw_dib_to_dc(HDC dc, int x, int y, int width, int height, const c_dib24* dib, int source_x, int source_y);
void blit_dib_to_canvas(TCanvas* canvas, const c_dib24* dib, int x, int y);
void blit_dib_to_dc(HDC dc, const c_dib24* dib, int x, int y);
void blit_from_dib_dc(HDC dc, int x, int y, int width, int height, const c_dib_dc& source);
void blit_dib_region(HDC dc, int x, int y, int width, int height, const c_dib24* dib);
void blit_bitmap_region(HDC dc, int x, int y, int width, int height, TBitmap* bitmap, int source_x, int source_y);
HDC get_canvas_dc(TCanvas* canvas);
void make_offset_rect(RECT& out, int left, int top, int right, int bottom, int dx, int dy);

// Sets and repaints only when the state changes.
void set_control_enabled(TControl* control, bool enabled);
int get_control_left(TControl* control);
int get_control_right(TControl* control);
int get_control_top(TControl* control);
int get_control_bottom(TControl* control);
void set_control_width(TControl* control, int width);
void set_control_height(TControl* control, int height);
// SetBounds only when one of the four differs.
void set_bounds_if_changed(TControl* control, int left, int top, int width, int height);
void set_timer_interval(TTimer* timer, unsigned ms);
void set_bitmap_size(TBitmap* bitmap, int width, int height);
// A new item (owned by the parent) with the caption and click handler,
// appended to the parent.
TMenuItem* add_menu_item(TMenuItem* parent, const AnsiString& caption, TNotifyEvent on_click);
// Loads the glyph when the file exists (a damaged file raises Exception).
void load_button_glyph(TSpeedButton* button, const AnsiString& path);

// The text with the character appended unless it already ends with it.
AnsiString ensure_trailing_char(const AnsiString& text, char c);

}  // namespace sgui
