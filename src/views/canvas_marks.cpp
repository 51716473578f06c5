/*
 * Draws two temporary marks directly on the window, over the rendered picture. Each draw stores
 * the rectangle it covered in the mark's struct, and the hide function copies that area back from
 * the render buffer, so a mark must be hidden before its rectangle is replaced. draw_size_circle
 * does this itself, while show_popup draws over what is there. A render can paint over the marks,
 * so the view's idle step draws them again.
 */
#include "views/canvas_marks.h"

#include <algorithm>
#include <cmath>

#include "foundation/dib.h"
#include "foundation/services.h"
#include "image/document/pic.h"
#include "image/document/pic_thumbnails.h"
#include "image/layer/layer.h"
#include "platform/gdi/blit.h"
#include "platform/vcl/canvas.h"
#include "ui/gdi_utils.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

const TColor popup_frame = TColor(RGB(225, 10, 10));
constexpr int popup_font_size = 12;

}  // namespace

void restore_from_render_buffer(PicView& view, int x, int y, int w, int h)
{
    c_dib24* buffer = view.render_buffer;
    if (!buffer || !buffer->bitmap || !view.canvas)
        return;
    // The far edges are worked out before x and y are raised to 0, so a cut on the left also
    // shortens the copy: x = -5 with w = 20 ends at 15 and copies 15 columns from 0.
    const int right = std::min({x + w, buffer->width, view.width});
    const int bottom = std::min({y + h, buffer->height, view.height});
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right <= x || bottom <= y)
        return;
    HDC window_dc = view.canvas->Handle();
    HDC memory_dc = services().create_memory_dc();
    if (!window_dc || !memory_dc) {
        if (memory_dc)
            DeleteDC(memory_dc);
        return;
    }
    HGDIOBJ old = SelectObject(memory_dc, buffer->bitmap);
    BitBlt(window_dc, x, y, right - x, bottom - y, memory_dc, x, y, SRCCOPY);
    SelectObject(memory_dc, old);
    DeleteDC(memory_dc);
}

// ---- layer popup ----

Pos2d place_popup(c_layer_popup& popup, Layer* layer, int x, int y)
{
    const c_dib24* thumbnail = get_layer_thumbnail(layer);
    CanvasView* view = popup.view;
    const int w = thumbnail ? thumbnail->width : 0, h = thumbnail ? thumbnail->height : 0;
    const int th = view && view->canvas && layer ? view->canvas->TextHeight(layer->name) : 0;
    Pos2d p(x + 20, y + 10);
    // In a view 600 wide, a pointer at 500 with a thumbnail of 100 would need 620, so the popup
    // goes left, to 390.
    if (view && view->width < x + w + 20)
        p.x = x - w - 10;
    if (view && view->height < h + th + y + 10)
        p.y = y - h - 10;
    return p;
}

void show_popup(c_layer_popup& popup, Layer* layer, int x, int y)
{
    CanvasView* view = popup.view;
    if (!layer || !view || !view->pic || !view->canvas)
        return;
    // Stored before the thumbnail check, so the idle step can try again with the same layer and
    // point.
    popup.layer = layer;
    popup.x = x;
    popup.y = y;
    const c_dib24* thumbnail = get_layer_thumbnail(layer);
    if (!thumbnail)
        return;
    const Pos2d at = place_popup(popup, layer, x, y);
    const int px = int(at.x), py = int(at.y);
    TCanvas* canvas = view->canvas;
    const int old_size = canvas->Font()->Size();
    canvas->Font()->SetSize(popup_font_size);
    const AnsiString& name = layer->name;
    // The padding leaves 2 pixels on each side of the text, which starts at px + 2: a name of 50
    // by 14 gets a box of 54 by 18, and the thumbnail begins 18 below py.
    const int pad = name.IsEmpty() ? 0 : 4;
    popup.text_x = px;
    popup.text_y = py;
    popup.text_w = canvas->TextWidth(name) + pad;
    popup.text_h = canvas->TextHeight(name) + pad;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(px, py, px + popup.text_w, py + popup.text_h));
    canvas->Font()->SetColor(clBlack);
    canvas->TextOut(px + 2, py + 2, name);
    canvas->Font()->SetSize(old_size);
    popup.image_x = px;
    popup.image_y = py + popup.text_h;
    popup.image_w = thumbnail->width;
    popup.image_h = thumbnail->height;
    popup.shown = 1;
    view->popup_shown = 1;
    sgui::draw_dib_to_dc(canvas->Handle(), popup.image_x, popup.image_y, popup.image_w, popup.image_h, thumbnail, 0, 0);
    canvas->Brush()->SetColor(popup_frame);
    canvas->FrameRect(
        TRect(popup.image_x, popup.image_y, popup.image_x + popup.image_w, popup.image_y + popup.image_h));
}

void hide_popup(c_layer_popup& popup)
{
    if (popup.shown && popup.view) {
        restore_from_render_buffer(*popup.view, popup.image_x, popup.image_y, popup.image_w, popup.image_h);
        restore_from_render_buffer(*popup.view, popup.text_x, popup.text_y, popup.text_w, popup.text_h);
    }
    popup.shown = 0;
    if (popup.view)
        popup.view->popup_shown = 0;
}

// ---- size circle ----

void draw_size_circle(c_size_indicator& s)
{
    CanvasView* view = s.view;
    if (!view || !view->canvas)
        return;
    const double r = std::hypot(s.edge.x - s.center.x, s.edge.y - s.center.y);
    // With 20 drawn, 20.05 changes nothing and 20.2 redraws. last_radius is 0 while hidden, so a
    // radius of 0.1 or less draws no circle then.
    if (std::fabs(r - s.last_radius) <= 0.1)
        return;
    // Redrawing keeps a flash's timer running.
    const std::uint32_t shown_at = s.shown_at;
    // The old circle is wiped while left, right, top and bottom still hold its box; the new box is
    // written only afterwards.
    hide_size_circle(s);
    s.shown_at = shown_at;
    s.left = s.center.x - r;
    s.right = s.center.x + r;
    s.top = s.center.y - r;
    s.bottom = s.center.y + r;
    TCanvas* canvas = view->canvas;
    const TPenMode old_mode = canvas->Pen()->Mode();
    const TBrushStyle old_style = canvas->Brush()->Style();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    // Shows on any background: the pen merges with the screen inverted.
    canvas->Pen()->SetMode(pmMergePenNot);
    canvas->Ellipse(int(s.left), int(s.top), int(s.right), int(s.bottom));
    canvas->Pen()->SetMode(old_mode);
    canvas->Brush()->SetStyle(old_style);
    s.shown = 1;
    s.last_radius = r;
}

void hide_size_circle(c_size_indicator& s)
{
    // The wiped area reaches a pixel past the box on each side to take in the outline: a box from
    // 30 to 70 is restored from 29, 42 wide.
    if (s.shown && s.view)
        restore_from_render_buffer(*s.view, int(std::trunc(s.left - 1)), int(std::trunc(s.top - 1)),
            int(std::trunc(s.right - s.left + 2)), int(std::trunc(s.bottom - s.top + 2)));
    s.shown = 0;
    s.last_radius = 0;
    s.shown_at = 0;
}

void redraw_size_circle(c_size_indicator& s)
{
    if (!s.shown)
        return;
    s.last_radius = -1;  // no radius is within reach of this one
    draw_size_circle(s);
}

}  // namespace paint
