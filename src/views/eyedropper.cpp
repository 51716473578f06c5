// The eyedropper of the picture views: the colour under a view point from
// the picture's composite, the current layer or the screen.
#include <cmath>
#include <cstdlib>

#include "brush/color_mgr.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/user/system_metrics.h"
#include "platform/vcl/controls.h"
#include "tools/tool_data.h"
#include "views/pic_view.h"

namespace paint {

namespace {

// Pick targets of setting::eyedropper_target.
enum pick_target { pick_all_layers = 1, pick_active_layer = 2, pick_screen_pixel = 3, pick_screen = 4 };

// Where the screen may differ from the document and still show its colour.
constexpr int screen_tolerance = 3;

bool close_colours(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= screen_tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= screen_tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= screen_tolerance;
}

}  // namespace

void pick_screen_color_fg(int x, int y) { set_select_color(read_screen_pixel(x, y)); }
void pick_screen_color_bg(int x, int y) { set_back_color(read_screen_pixel(x, y)); }

void PicView::pick_layer_color(int x, int y, bool back)
{
    if (!pic)
        return;
    const Pos2d p = view_to_pic(x, y);
    const int px = int(std::trunc(p.x)), py = int(std::trunc(p.y));
    Layer* layer = pic->current_layer();
    if (!pic->contains(px, py) || !layer)
        return;
    const layer_pixel c = get_layer_pixel(layer, px, py);
    if (c.alpha == 0)
        return;
    if (back)
        set_back_color(RGB(c.red, c.green, c.blue));
    else
        set_select_color(RGB(c.red, c.green, c.blue));
}

void PicView::pick_layer_color_fg(int x, int y) { pick_layer_color(x, y, false); }
void PicView::pick_layer_color_bg(int x, int y) { pick_layer_color(x, y, true); }

void PicView::pick_color(int x, int y)
{
    if (!pic)
        return;
    const Pos2d p = view_to_pic(x, y);
    const int px = int(std::trunc(p.x)), py = int(std::trunc(p.y));
    const bool on_picture = pic->contains(px, py);
    auto screen_point = [&] {
        const TPoint s = control ? control->ClientToScreen(TPoint(x, y)) : TPoint(x, y);
        return s;
    };
    auto composite = [&] {
        std::uint8_t rgb[3];
        pic->composite_color_at(px, py, rgb);
        return RGB(rgb[0], rgb[1], rgb[2]);
    };
    switch (spuit_target) {
    case pick_all_layers:
        if (on_picture)
            set_select_color(composite());
        return;
    case pick_active_layer:
        if (on_picture)
            pick_layer_color_fg(x, y);
        return;
    case pick_screen_pixel: {
        const TPoint s = screen_point();
        pick_screen_color_fg(s.x, s.y);
        return;
    }
    case pick_screen: {
        const TPoint s = screen_point();
        const bool in_control = x >= 0 && y >= 0 && x < width && y < height;
        if (!in_control || !on_picture) {
            pick_screen_color_fg(s.x, s.y);
            return;
        }
        // The document's own colour where the screen shows it; the screen's
        // where something drawn over the picture covers it.
        const COLORREF document = composite(), shown = read_screen_pixel(s.x, s.y);
        set_select_color(close_colours(document, shown) ? document : shown);
        return;
    }
    default: return;
    }
}

}  // namespace paint
