/*
 * Small helpers over GDI and the VCL controls: frames, copies of DIBs and bitmaps to a device
 * context, and setters that skip needless work. The DIB copies come in two kinds: the
 * StretchDIBits ones read the header and bits directly, while the BitBlt ones go through a memory
 * context and need the DIB's bitmap handle. Many helpers quietly do nothing on a null argument,
 * but the plain position and size ones require a control.
 */
#include "ui/gdi_utils.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/streams/byte_text.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/raster.h"

namespace sgui {

namespace {

// The DIB's header as the blit calls take it (a 24-bit DIB has no palette
// after the header).
const BITMAPINFO* info_of(const c_dib24* dib) { return reinterpret_cast<const BITMAPINFO*>(dib->header); }

// right and bottom lie just outside the frame. For (0, 0, 10, 10) the first colour runs from (0,
// 9) up to (0, 0) and across to (9, 0), the second down to (9, 9) and back. LineTo leaves out its
// end point, so with a one-pixel pen the corner (9, 0) gets the second colour and (0, 9) keeps the
// first.
void frame_path(TCanvas* canvas, int left, int top, int right, int bottom, TColor first, TColor second)
{
    // Only the colour changes: width, style and mode stay the caller's.
    canvas->Pen()->SetColor(first);
    canvas->MoveTo(left, bottom - 1);
    canvas->LineTo(left, top);
    canvas->LineTo(right - 1, top);
    canvas->Pen()->SetColor(second);
    canvas->LineTo(right - 1, bottom - 1);
    canvas->LineTo(left, bottom - 1);
}

constexpr TColor frame_dark = 0x141414;    // (20, 20, 20)
constexpr TColor frame_light = 0xF0F0F0;   // (240, 240, 240)

}  // namespace

// Dark on the left and top with light on the right and bottom looks pressed in; the raised frame
// swaps the two colours.
void draw_sunken_frame(TCanvas* canvas, int left, int top, int right, int bottom)
{
    frame_path(canvas, left, top, right, bottom, frame_dark, frame_light);
}

void draw_raised_frame(TCanvas* canvas, int left, int top, int right, int bottom)
{
    frame_path(canvas, left, top, right, bottom, frame_light, frame_dark);
}

void draw_polygon(TCanvas* canvas, const TPoint* points, int n)
{
    if (!canvas || !points || n < 0)
        return;
    // Room for 100 points; more are left out.
    int last = std::min(n, 99);
    std::vector<TPoint> copy(points, points + last + 1);
    canvas->Polygon(copy.data(), last);
}

void stretch_dib_to_dc(HDC dc, const RECT& dest, const RECT& source, const c_dib24* dib)
{
    if (!dib || !dib->bits || !dib->header)
        return;
    // The rectangles hold edges while the call wants sizes, hence the subtractions; different
    // sizes scale the picture.
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.left, source.top,
                  source.right - source.left, source.bottom - source.top, dib->bits, info_of(dib), DIB_RGB_COLORS,
                  SRCCOPY);
}

void draw_dib_to_dc(HDC dc, int x, int y, int width, int height, const c_dib24* dib, int source_x, int source_y)
{
    if (!dib || !dib->bits || !dib->header)
        return;
    // The same width and height on both sides means a plain copy without scaling.
    StretchDIBits(dc, x, y, width, height, source_x, source_y, width, height, dib->bits, info_of(dib),
                  DIB_RGB_COLORS, SRCCOPY);
}

void blit_dib_to_dc(HDC dc, const c_dib24* dib, int x, int y)
{
    if (!dib || !dib->bitmap)
        return;
    c_dib_dc source(dc, dib);
    BitBlt(dc, x, y, dib->width, dib->height, source.dc, 0, 0, SRCCOPY);
}

void blit_dib_to_canvas(TCanvas* canvas, const c_dib24* dib, int x, int y)
{
    if (canvas)
        blit_dib_to_dc(get_canvas_dc(canvas), dib, x, y);
}

void blit_from_dib_dc(HDC dc, int x, int y, int width, int height, const c_dib_dc& source)
{
    // x and y serve as both target and source position, so the target must share the DIB's
    // coordinates: a region at (30, 20) is read from (30, 20).
    BitBlt(dc, x, y, width, height, source.dc, x, y, SRCCOPY);
}

void blit_dib_region(HDC dc, int x, int y, int width, int height, const c_dib24* dib)
{
    c_dib_dc source(dc, dib);
    blit_from_dib_dc(dc, x, y, width, height, source);
}

void blit_bitmap_region(HDC dc, int x, int y, int width, int height, TBitmap* bitmap, int source_x, int source_y)
{
    if (!bitmap || !bitmap->Handle())
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap->Handle());
    BitBlt(dc, x, y, width, height, memory, source_x, source_y, SRCCOPY);
    // The bitmap is taken out of the memory context before that is deleted. It stays the caller's
    // and can then be selected elsewhere, as GDI allows a bitmap in only one context at a time.
    if (old)
        SelectObject(memory, old);
    DeleteDC(memory);
}

HDC get_canvas_dc(TCanvas* canvas) { return canvas ? canvas->Handle() : nullptr; }

void make_offset_rect(RECT& out, int left, int top, int right, int bottom, int dx, int dy)
{
    out = RECT{left + dx, top + dy, right + dx, bottom + dy};
}

void set_control_enabled(TControl* control, bool enabled)
{
    // An unchanged state returns early, so calling this often, as from an idle update, causes no
    // repaint.
    if (!control || control->Enabled() == enabled)
        return;
    control->SetEnabled(enabled);
    control->Repaint();
}

int get_control_left(TControl* control) { return control->Left(); }
// One past the last column: Left() = 10 and Width() = 50 give 60. The bottom edge works the same
// way.
int get_control_right(TControl* control) { return control->Left() + control->Width(); }
int get_control_top(TControl* control) { return control->Top(); }
int get_control_bottom(TControl* control) { return control->Top() + control->Height(); }
void set_control_width(TControl* control, int width) { control->SetWidth(width); }
void set_control_height(TControl* control, int height) { control->SetHeight(height); }

void set_bounds_if_changed(TControl* control, int left, int top, int width, int height)
{
    // One differing value is enough to set all four; equal bounds cause no new layout or paint.
    if (control->Left() != left || control->Top() != top || control->Width() != width ||
        control->Height() != height)
        control->SetBounds(left, top, width, height);
}

void set_timer_interval(TTimer* timer, unsigned ms)
{
    if (timer)
        timer->SetInterval(ms);
}

void set_bitmap_size(TBitmap* bitmap, int width, int height)
{
    if (bitmap)
        bitmap->SetSize(width, height);
}

TMenuItem* add_menu_item(TMenuItem* parent, const AnsiString& caption, TNotifyEvent on_click)
{
    // The parent owns the item and frees it. With a null parent the item is returned unattached,
    // and the caller has to place or free it.
    auto* item = new TMenuItem(parent);
    item->Caption = caption;
    item->OnClick = std::move(on_click);
    if (parent)
        parent->Add(item);
    return item;
}

void load_button_glyph(TSpeedButton* button, const AnsiString& path)
{
    std::error_code ec;
    // The error-code form reports a bad path as false instead of throwing; the button then keeps
    // its glyph.
    if (button && std::filesystem::is_regular_file(path.str(), ec))
        button->Glyph()->LoadFromFile(path);
}

AnsiString ensure_trailing_char(const AnsiString& text, char c)
{
    // With '/' as c, "a/b" becomes "a/b/", "a/b/" stays as it is, and an empty text becomes "/".
    if (last_char(text) == c && !text.IsEmpty())
        return text;
    return text + AnsiString(c);
}

}  // namespace sgui
