/*
 * Two interchangeable HSV pickers and the wrapper that holds one of them. The ring style has a hue
 * ring around a saturation and value triangle; the square style has a saturation and value square
 * above a hue bar. Both read the select colour from the colour manager when they paint, write
 * picks back to it and listen to it for changes. Drawn bitmaps are cached and redrawn when the
 * hue, the size or the inverted setting makes them stale. The wrapper enters itself in the
 * manager's picker list, through which toggle_hsv_picker_style rebuilds the inner control.
 */
#include "panels/hsv_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/ui_colors.h"
#include "platform/vcl/canvas.h"
#include "ui/check_box.h"
#include "ui/gdi_utils.h"

using paint::hsv_control_inverted;
using paint::hsv_control_size;
using paint::hsv_picker_style;
using paint::ui_panel_color;

namespace {

// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double degrees = 180.0 / std::numbers::pi;

// The 13 x 13 marker of the square style: '1' black, '2' white.
const char* const square_marker[13] = {
    "0000111110000", "0001111111000", "0011222221100", "0112111112110", "0121100011210",
    "0121000001210", "0121000001210", "0121000001210", "0121100011210", "0112111112110",
    "0011222221100", "0001111111000", "0000111110000"};

// x and y are the marker's top left corner; callers subtract 6 from the point to centre the 13
// pixels on it.
void draw_square_marker(TCanvas* canvas, int x, int y)
{
    for (int row = 0; row < 13; ++row) sgui::draw_bit_row(canvas, x, y + row, square_marker[row], true);
}

void put_pixel(c_dib24& dib, int x, int y, const Rgb& c)
{
    // The bitmap stores blue first. The caller keeps x and y inside it.
    BYTE* p = dib.pixel_ptr(x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Sides below 1 are raised to 1. The result is null when the bitmap cannot be created, so callers
// test it before drawing.
std::unique_ptr<c_dib24> new_dib(int w, int h)
{
    auto dib = std::make_unique<c_dib24>();
    if (!dib->create(std::max(w, 1), std::max(h, 1)))
        return nullptr;
    return dib;
}

Rgb full_hue(int hue)
{
    Rgb out;
    hsv_to_rgb(out, c_hsv(hue, 255, 255));
    return out;
}

// Sets the back colour when Alt alone is held, else the select colour.
void set_picked_hsv(const c_hsv& hsv)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    if (key_state_matches("alt"))
        colors->set_back_hsv(hsv);
    else
        colors->set_select_hsv(hsv);
}

// With FP_TEST_PICKER_FILE set (the desktop tests), a ring picker writes
// its screen place and side there ("left top side") when it paints
// somewhere new, so that a test can click on it.
void report_ring_place(TControl* ring)
{
    // Read once, at the first paint of a ring; a later change of the variable has no effect.
    static const char* const path = std::getenv("FP_TEST_PICKER_FILE");
    if (!path || !*path)
        return;
    // One text shared by all rings, so that repainting in the same place does not write the file
    // again.
    static std::string last;
    const TPoint origin = ring->ClientToScreen(TPoint(0, 0));
    const std::string place =
        std::to_string(origin.x) + " " + std::to_string(origin.y) + " " + std::to_string(ring->Width()) + "\n";
    if (place == last)
        return;
    last = place;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs(place.c_str(), f);
        std::fclose(f);
    }
}

c_hsv select_hsv()
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    return colors ? colors->get_select_hsv() : c_hsv();
}

}  // namespace

// ---- ring style ----

v_hsv_ctrl2::v_hsv_ctrl2(TComponent* owner) : THSVControlBase(owner)
{
    SetBounds(Left(), Top(), 150, 150);
    erase_background = false;
    focus_on_click = false;
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->add_listener(&listener);
}

v_hsv_ctrl2::~v_hsv_ctrl2()
{
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->remove_listener(&listener);
}

void v_hsv_ctrl2::set_size(int n)
{
    SetBounds(Left(), Top(), n, n);
    redraw = 1;
}

// The cached ring stays valid; the flag makes the next render recolour the triangle for the new
// hue.
void v_hsv_ctrl2::on_color_changed()
{
    redraw = 1;
    Invalidate();
}

// Prefers the bitmap's width so that the geometry matches the pixels actually drawn.
int v_hsv_ctrl2::side() const { return display ? display->width : Width(); }

// An equilateral triangle inside the ring's inner circle, with an upright left edge at x1 and its
// tip at the right at x3. For c = 75 and r = 60 the edge is at 45, the tip at 135 and the half
// height is 51.96; step, the edge's slope per column, is 51.96 / 90 = 0.577.
v_hsv_ctrl2::triangle_geometry v_hsv_ctrl2::geometry() const
{
    triangle_geometry g;
    g.c = side() / 2.0;
    g.r = inner_ratio * g.c;
    const double half_height = g.r * std::sqrt(3.0) / 2;
    g.x1 = std::trunc(g.c - g.r / 2);
    g.x3 = g.c + g.r;
    g.y1 = g.c - half_height;
    g.y2 = g.c + half_height;
    g.step = g.x3 > g.x1 ? half_height / (g.x3 - g.x1) : 0;
    return g;
}

// Hue grows clockwise on screen and is 150 to the right of the centre. Straight up is -90 degrees,
// so hue 60; straight left is 180, so 330. Just above that, -179 gives -29, which wraps to 331.
// The centre itself counts as angle 0.
int v_hsv_ctrl2::hue_at(double x, double y) const
{
    const double c = side() / 2.0;
    const double dx = x - c, dy = y - c;
    const double length = std::sqrt(dx * dx + dy * dy);
    double theta = 0;
    if (length > 0) {
        // acos covers only 0 to 180, so the sign of dy picks the half. The clamp keeps a rounding
        // error just past 1 from giving a NaN.
        theta = std::acos(std::clamp(dx / length, -1.0, 1.0)) * degrees;
        if (dy < 0)
            theta = -theta;
    }
    int hue = int(std::trunc(theta)) + 150;
    if (hue < 0)
        hue += 360;
    if (hue >= 360)
        hue -= 360;
    return hue;
}

void v_hsv_ctrl2::create_bitmap()
{
    display = new_dib(Width(), Width());
    if (display)
        render_ring();
    // render_ring leaves the middle in the panel colour, so the triangle has to be drawn again.
    redraw = 1;
}

void v_hsv_ctrl2::render_ring()
{
    const int n = display->width;
    const double c = n / 2.0, outer = c, inner = inner_ratio * c;
    const Rgb face{BYTE(ui_panel_color.red), BYTE(ui_panel_color.green), BYTE(ui_panel_color.blue)};
    // Squared radii spare a square root per pixel. The two edge bands, one pixel wide each, are
    // where the ring blends into the panel colour.
    const double inner_sq = inner * inner, inner_edge = (inner + 1) * (inner + 1);
    const double outer_sq = outer * outer, outer_edge = (outer - 1) * (outer - 1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double m = (x - c) * (x - c) + (y - c) * (y - c);
            int w = -1;  // the background's weight in sixteenths; -1: background only
            if (m >= inner_sq && m < inner_edge) {
                w = 0;
                // Counts sixteenths of a pixel: right on the inner radius the background gets 15
                // of 16, half a pixel further out 7. The outer band below works the other way,
                // from 1 at its inner side up to 16.
                for (int k = 0; k < 16; ++k)
                    if (m < (inner + k / 16.0) * (inner + k / 16.0))
                        ++w;
            } else if (m >= outer_edge && m < outer_sq) {
                w = 0;
                for (int k = 0; k < 16; ++k)
                    if ((outer - 1 + k / 16.0) * (outer - 1 + k / 16.0) <= m)
                        ++w;
            } else if (m >= inner_edge && m < outer_edge) {
                w = 0;
            }
            if (w < 0) {
                put_pixel(*display, x, y, face);
                continue;
            }
            const Rgb hue = full_hue(hue_at(x, y));
            // For a hue channel of 255, a panel channel of 240 and w = 4 this gives (255 * 12 +
            // 240 * 4) / 16 = 251.
            put_pixel(*display, x, y,
                      Rgb{BYTE((hue.r * (16 - w) + face.r * w) / 16), BYTE((hue.g * (16 - w) + face.g * w) / 16),
                          BYTE((hue.b * (16 - w) + face.b * w) / 16)});
        }
}

// Stores for each pixel whether it lies in the triangle (byte 0), its value (byte 1) and its
// saturation (byte 2). None of this depends on the hue, so one map serves until the size changes.
void v_hsv_ctrl2::build_map()
{
    const int n = side();
    map = new_dib(n, n);
    if (!map)
        return;
    std::fill(map->bits, map->bits + std::ptrdiff_t(map->stride) * map->height, BYTE(0));
    const triangle_geometry g = geometry();
    const double cos30 = std::sqrt(3.0) / 2, sin30 = 0.5;
    for (int x = int(g.x1); x <= int(g.x3) && x < n; ++x) {
        if (x < 0)
            continue;
        // Rounding inwards keeps to pixels between the two edges, and the limits keep to the
        // bitmap.
        const int top = std::max(0, int(std::ceil(g.upper(x))));
        const int bottom = std::min(n - 1, int(std::floor(g.lower(x))));
        for (int y = top; y <= bottom; ++y) {
            // Turns the point by 30 degrees so that value becomes a plain distance from the black
            // corner. The right tip gets depth 1.5 r, so value 1 and saturation 1; the top left
            // corner gets value 1 and saturation 0, white; the bottom left corner gets depth 0,
            // black.
            const double xr = g.c + (x - g.c) * cos30 + (y - g.c) * sin30;
            const double yr = g.c - (x - g.c) * sin30 + (y - g.c) * cos30;
            const double depth = g.c + g.r - yr;
            const double v = std::clamp(depth / (1.5 * g.r), 0.0, 1.0);
            // Rows narrow towards the black corner, so the offset is stretched by 1.5 r / depth.
            // At depth 0 that would divide by zero, and as black has no visible saturation the
            // middle is taken.
            const double s =
                depth == 0 ? 0.5 : std::clamp(0.5 + (xr - g.c) / (std::sqrt(3.0) * g.r) * (1.5 * g.r / depth), 0.0, 1.0);
            BYTE* p = map->pixel_ptr(x, y);
            p[0] = 1;
            p[1] = BYTE(std::lround(v * 255));
            p[2] = BYTE(std::lround(s * 255));
        }
    }
}

// The order matters: the map takes its size from the display bitmap, and the triangle is coloured
// from the map. If the map cannot be made, redraw stays set and the next paint tries again.
void v_hsv_ctrl2::render()
{
    if (!display)
        create_bitmap();
    if (!display)
        return;
    if (!map || map->width != display->width)
        build_map();
    if (!redraw || !map)
        return;
    redraw = 0;
    const int hue = select_hsv().h;
    const int n = display->width;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const BYTE* m = map->pixel_ptr(x, y);
            // The packed argument has saturation in the low byte and value in the next. Pixels
            // outside the triangle keep the ring and the panel colour.
            if (m[0])
                put_pixel(*display, x, y, hsv_to_rgb_packed(hue, m[2] | m[1] << 8));
        }
}

// Gives a saturation and value for points outside the triangle too, so a drag can leave it. Past
// the tip is full colour, left of the edge and below it is black, and elsewhere the point is moved
// to the nearest edge of its column.
void v_hsv_ctrl2::point_to_sv(double x, double y, int& s, int& v)
{
    if (!map || (display && map->width != display->width))
        build_map();
    const triangle_geometry g = geometry();
    if (x < g.x1) {
        if (y >= g.y2) {
            s = v = 0;
            return;
        }
        x = g.x1;
    }
    if (x > g.x3) {
        s = v = 255;
        return;
    }
    const double upper = g.upper(x), lower = g.lower(x);
    const double pointer_y = y;
    y = std::clamp(y, upper, lower);
    const int mx = int(x), my = int(y);
    const BYTE* m = map && mx >= 0 && my >= 0 && mx < map->width && my < map->height ? map->pixel_ptr(mx, my) : nullptr;
    // The map gives exactly the colour painted there. A point on an edge can truncate to an
    // unmarked pixel: an upper edge at 30.4 gives row 30 while the map starts at 31. The same
    // formula as in build_map then fills in.
    if (m && m[0]) {
        s = m[2];
        v = m[1];
    } else {
        const double cos30 = std::sqrt(3.0) / 2, sin30 = 0.5;
        const double xr = g.c + (x - g.c) * cos30 + (y - g.c) * sin30;
        const double yr = g.c - (x - g.c) * sin30 + (y - g.c) * cos30;
        const double depth = g.c + g.r - yr;
        const double vv = std::clamp(depth / (1.5 * g.r), 0.0, 1.0);
        const double ss =
            depth == 0 ? 0.5 : std::clamp(0.5 + (xr - g.c) / (std::sqrt(3.0) * g.r) * (1.5 * g.r / depth), 0.0, 1.0);
        s = int(ss * 255);
        v = int(vv * 255);
    }
    // The lower edge joins black to the full colour, so all of it has full saturation; this makes
    // a pointer on or below it give exactly 255.
    if (pointer_y >= lower)
        s = 255;
}

// The reverse of hue_at, at 85 percent of the outer radius. With a side of 150, hue 150 is angle 0
// and lands at (138, 75).
POINT v_hsv_ctrl2::hue_marker() const
{
    const double c = side() / 2.0;
    const double angle = (select_hsv().h - 150) / degrees;
    return POINT{int(std::trunc(c + std::cos(angle) * c * 0.85)), int(std::trunc(c + std::sin(angle) * c * 0.85))};
}

// Searches the whole map for the pixel nearest in saturation and value, by squared difference. Of
// equal matches the first in row order wins. Without a map the result is (0, 0).
POINT v_hsv_ctrl2::triangle_marker()
{
    if (!map)
        build_map();
    POINT best{0, 0};
    if (!map)
        return best;
    const c_hsv hsv = select_hsv();
    int best_distance = -1;
    for (int y = 0; y < map->height; ++y)
        for (int x = 0; x < map->width; ++x) {
            const BYTE* m = map->pixel_ptr(x, y);
            if (!m[0])
                continue;
            const int ds = m[2] - hsv.s, dv = m[1] - hsv.v;
            const int d = ds * ds + dv * dv;
            if (best_distance < 0 || d < best_distance) {
                best_distance = d;
                best = POINT{x, y};
            }
        }
    return best;
}

void v_hsv_ctrl2::on_paint()
{
    render();
    if (!display)
        return;
    TCanvas* canvas = Canvas();
    sgui::blit_dib_to_canvas(canvas, display.get(), 0, 0);
    report_ring_place(this);
    // A white disc with a black centre stands out on light and dark colours alike.
    for (const POINT p : {triangle_marker(), hue_marker()}) {
        canvas->Pen()->SetColor(clWhite);
        canvas->Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
        canvas->Pen()->SetColor(clBlack);
        canvas->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    }
}

void v_hsv_ctrl2::on_resized()
{
    // Both bitmaps belong to the old size; the next paint makes them anew.
    display.reset();
    map.reset();
    redraw = 1;
}

void v_hsv_ctrl2::hue_step(int x, int y)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    c_hsv hsv = colors->get_select_hsv();
    hsv.h = hue_at(x, y);
    colors->set_select_hsv(hsv);
    redraw = 1;
    Invalidate();
}

void v_hsv_ctrl2::triangle_step(int x, int y)
{
    paint::ColorMgr* colors = paint::get_color_mgr();
    if (!colors)
        return;
    int s = 0, v = 0;
    point_to_sv(x, y, s, v);
    // Keeps the hue and replaces the other two components; hue_step does the opposite.
    colors->set_select_hsv(c_hsv(colors->get_select_hsv().h, BYTE(s), BYTE(v)));
    redraw = 1;
    Invalidate();
}

// The place of the press fixes what the whole drag changes, so the pointer may cross from the ring
// into the triangle without switching. Inside the ring, points beside the triangle count as the
// triangle; the corners outside the circle do nothing.
void v_hsv_ctrl2::on_left_down(int x, int y, int)
{
    const double c = Width() / 2.0, r = inner_ratio * c;
    const double m = (x - c) * (x - c) + (y - c) * (y - c);
    if (m > r * r && m < c * c) {
        drag_mode = 1;
        hue_step(x, y);
    } else if (m <= r * r) {
        drag_mode = 2;
        triangle_step(x, y);
    }
}

void v_hsv_ctrl2::on_left_drag(int x, int y, int)
{
    if (drag_mode == 1)
        hue_step(x, y);
    else if (drag_mode == 2)
        triangle_step(x, y);
}

void v_hsv_ctrl2::on_left_up(int, int, int) { drag_mode = 0; }

// ---- square style ----

namespace hsv_old {

TSVCtrl::TSVCtrl(TComponent* owner) : sgui::TGraphicControl2(owner)
{
    SetBounds(Left(), Top(), hsv_control_size, hsv_control_size);
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->add_listener(&listener);
}

TSVCtrl::~TSVCtrl()
{
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->remove_listener(&listener);
}

void TSVCtrl::set_size(int n)
{
    SetBounds(Left(), Top(), n, n);
    bitmap = new_dib(n, n);
    // Hues stay below 360, so 361 matches none and forces the next render to draw.
    rendered_hue = 361;
}

// Returns true only when the square was drawn anew; false means that it was still current or that
// no bitmap could be made.
bool TSVCtrl::render_if_needed()
{
    const int hue = select_hsv().h;
    if (bitmap && hue == rendered_hue && hsv_control_inverted == rendered_inverted)
        return false;
    if (!bitmap)
        bitmap = new_dib(Width(), Height());
    if (!bitmap)
        return false;
    rendered_hue = hue;
    rendered_inverted = hsv_control_inverted;
    const int n = bitmap->width, rows = bitmap->height;
    for (int j = 0; j < rows; ++j) {
        // With 200 rows, row 100 has value 128, or 127 when inverted. Black is thus at the top
        // normally and at the bottom when inverted.
        int v = j * 256 / rows;
        if (rendered_inverted)
            v = 255 - v;
        for (int i = 0; i < n; ++i) {
            Rgb c;
            hsv_to_rgb(c, c_hsv(hue, BYTE(i * 256 / n), BYTE(v)));
            put_pixel(*bitmap, i, j, c);
        }
    }
    return true;
}

void TSVCtrl::on_color_changed(c_color)
{
    render_if_needed();
    // Painted even if the bitmap was current, because the marker moves with saturation and value.
    paint_now();
}

void TSVCtrl::on_idle()
{
    // Changing the inverted setting does not call this control, so it is compared here while idle.
    if (hsv_control_inverted != rendered_inverted && render_if_needed())
        paint_now();
}

void TSVCtrl::pick(int x, int y)
{
    const int w = std::max(Width(), 1), h = std::max(Height(), 1);
    // A drag can leave the control, and x equal to the width would give 256, hence the clamp.
    const int s = std::clamp(x * 256 / w, 0, 255);
    int v = std::clamp(y * 256 / h, 0, 255);
    if (hsv_control_inverted)
        v = 255 - v;
    // The hue comes from the select colour even when Alt sends the pick to the back colour.
    set_picked_hsv(c_hsv(select_hsv().h, BYTE(s), BYTE(v)));
    paint_now();
}

void TSVCtrl::on_left_down(int x, int y, int)
{
    drag_x = x;
    drag_y = y;
    pick(x, y);
}

void TSVCtrl::on_left_drag(int x, int y, int) { pick(x, y); }

void TSVCtrl::on_paint() { paint_at(Canvas(), 0, 0); }

void TSVCtrl::paint_at(TCanvas* canvas, int x, int y)
{
    render_if_needed();
    if (!bitmap)
        return;
    sgui::blit_dib_to_canvas(canvas, bitmap.get(), x, y);
    const c_hsv hsv = select_hsv();
    // Flipped like the rows, so that the marker sits on its own colour.
    const int v = hsv_control_inverted ? 255 - hsv.v : hsv.v;
    draw_square_marker(canvas, x + Width() * hsv.s / 256 - 6, y + Height() * v / 256 - 6);
}

THCtrl::THCtrl(TComponent* owner) : sgui::TGraphicControl2(owner)
{
    SetBounds(Left(), Top(), hsv_control_size, 10);
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->add_listener(&listener);
}

THCtrl::~THCtrl()
{
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->remove_listener(&listener);
}

// The bar shows all hues at full strength and does not depend on the select colour, so it is drawn
// here and not on colour changes. With a width of 180, column 90 has hue 180.
void THCtrl::set_size(int n)
{
    SetBounds(Left(), Top(), n, 10);
    bitmap = new_dib(n, 10);
    if (!bitmap)
        return;
    for (int i = 0; i < n; ++i) {
        const Rgb c = full_hue(i * 360 / n);
        for (int j = 0; j < 10; ++j) put_pixel(*bitmap, i, j, c);
    }
}

void THCtrl::on_color_changed(c_color) { paint_now(); }

void THCtrl::pick(int x)
{
    const int n = std::max(Width(), 1);
    const c_hsv hsv = select_hsv();
    // The right border would give 360, one past the last hue, so it is held at 359.
    set_picked_hsv(c_hsv(std::clamp(int(std::trunc(x * 360.0 / n)), 0, 359), hsv.s, hsv.v));
    paint_now();
}

void THCtrl::on_left_down(int x, int y, int)
{
    drag_x = x;
    drag_y = y;
    pick(x);
}

void THCtrl::on_left_drag(int x, int, int) { pick(x); }

void THCtrl::on_paint() { paint_at(Canvas(), 0, 0); }

void THCtrl::paint_at(TCanvas* canvas, int x, int y)
{
    if (!bitmap)
        set_size(Width());
    if (!bitmap)
        return;
    sgui::blit_dib_to_canvas(canvas, bitmap.get(), x, y);
    draw_square_marker(canvas, x + Width() * select_hsv().h / 360 - 6, y + Height() / 2 - 6);
}

THSVControl::THSVControl(TComponent* owner) : THSVControlBase(owner)
{
    focus_on_click = false;
    sv = new TSVCtrl(this);
    sv->SetParent(this);
    hue = new THCtrl(this);
    hue->SetParent(this);
    set_size(hsv_control_size);
}

// Lays out a border of 5, the square, a gap of 5 and the bar of 10. For n = 200 the bar starts at
// 210 and the whole is 210 x 220.
void THSVControl::set_size(int n)
{
    n = std::max(n, 1);
    sv->set_size(n);
    sv->SetBounds(5, 5, n, n);
    hue->set_size(n);
    hue->SetBounds(5, n + 10, n, 10);
    SetBounds(Left(), Top(), n + 10, n + 20);
}

}  // namespace hsv_old

// ---- the wrapper ----

THSVControl::THSVControl(TComponent* owner) : sgui::TWinControl2(owner)
{
    focus_on_click = false;
    // Comes first because the outer size is taken from the inner control.
    make_inner(hsv_picker_style);
    outer_width = inner->Width() + 2 * margin;
    outer_height = inner->Height() + 2 * margin;
    SetBounds(Left(), Top(), outer_width, outer_height);
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->hsv_pickers.push_back(this);
}

THSVControl::~THSVControl()
{
    if (paint::ColorMgr* colors = paint::get_color_mgr())
        colors->hsv_pickers.remove(this);
}

// Style 1 is the ring, which needs a margin of 5 around it; other values give the square, whose
// size already includes its border.
void THSVControl::make_inner(int style)
{
    if (style == 1) {
        margin = 5;
        inner = new v_hsv_ctrl2(this);
    } else {
        margin = 0;
        inner = new hsv_old::THSVControl(this);
    }
    inner->SetParent(this);
    inner->SetBounds(margin, margin, inner->Width(), inner->Height());
}

void THSVControl::resize_inner(int n)
{
    inner->set_size(std::max(n, 1));
    outer_width = inner->Width() + 2 * margin;
    outer_height = inner->Height() + 2 * margin;
    SetBounds(Left(), Top(), outer_width, outer_height);
}

// Both styles are 10 pixels wider than n, through the margins or the square's own border: a width
// of 215 gives n = 205 and a picker 215 wide again.
void THSVControl::fit_width(int width) { resize_inner(std::max(10, width) - 10); }

void THSVControl::on_resized()
{
    if (inner)
        inner->SetBounds(margin, margin, std::max(Width() - 2 * margin, 1), std::max(Height() - 2 * margin, 1));
}

// Fits the other style into the outer size kept from before and leaves that size alone, so
// switching back restores the picker. A square style of n = 150 is 160 x 170; the ring gets
// min(150, 160) = 150, and the way back gives min(150, 150) = 150.
void THSVControl::rebuild(int style)
{
    // The old control takes itself off the manager's listeners as it is destroyed.
    delete inner;
    inner = nullptr;
    make_inner(style);
    if (style == 1)
        inner->set_size(std::max(std::min(outer_width - 10, outer_height - 10), 1));
    else
        inner->set_size(std::max(std::min(outer_width - 10, outer_height - 20), 1));
    inner->Invalidate();
}

namespace paint {

void toggle_hsv_picker_style()
{
    hsv_picker_style = 1 - hsv_picker_style;
    // rebuild replaces the inner control and not the wrapper, so the list does not change during
    // the loop.
    if (ColorMgr* colors = get_color_mgr())
        for (THSVControl* picker : colors->hsv_pickers) picker->rebuild(hsv_picker_style);
}

}  // namespace paint
