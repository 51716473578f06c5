/*
 * Turns mouse input into edits of the current curve and draws the result. In spline mode a press
 * grabs or inserts a control point and passes on to drag_to, whose edits end in after_edit. In
 * freehand mode a drag writes interpolated values straight into the curve's table. Both modes and
 * the painting rely on the plot size that on_resized derives from the margins. drag_index ties the
 * events of one spline drag together and is -1 while no point is held.
 */
#include "ui/spline_ctrl.h"

#include <algorithm>
#include <memory>

#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"
#include "ui/double_buffer.h"

namespace sgui {

namespace {

double clamp_unit(double v) { return std::min(1.0, std::max(0.0, v)); }

// Two points this close in x count as exactly min_spacing apart: the text
// form keeps coordinates in 4096ths, so decimal gaps never come out exact.
constexpr double spacing_slack = 1e-9;

const TColor disabled_grey = TColor(RGB(150, 150, 150));

}  // namespace

// curves owns the objects and current merely points at one of them. One curve is made here so that
// there is something to edit at once.
TSplineCtrl::TSplineCtrl(TComponent* owner) : TGraphicControl2(owner)
{
    curves.push_back(std::make_unique<c_tone_curve>());
    current = curves[0];
    font_size = get_ui_int("curve_control_font_size", 9);
    font_name = get_ui_string("curve_control_font_name", "MSゴシック");
    SetHeight(get_ui_int("curve_control_height", 100));
}

TSplineCtrl::~TSplineCtrl() = default;

void TSplineCtrl::add_curve() { curves.push_back(std::make_unique<c_tone_curve>()); }

void TSplineCtrl::select_curve(int i)
{
    if (i < 0 || i >= curves.size()) return;
    current = curves[static_cast<unsigned>(i)];
    drag_index = -1;
    Invalidate();
}

void TSplineCtrl::set_curve_text(const AnsiString& text)
{
    if (!current) return;
    std::unique_ptr<c_spline> parsed(spline_from_text(text));
    current->set_spline(parsed.release());
    // The dragged point may no longer exist in the new list.
    drag_index = -1;
    Invalidate();
}

int TSplineCtrl::point_x_to_pixel(double x) const { return static_cast<int>(plot_width * x + margin_left); }

// Pixels grow downward and y grows upward, hence the subtraction. The clamp keeps a spline that
// swings beyond 0..1 on the plot's edge: with a height of 80 and a top margin of 10, y = 1.2 gives
// pixel 10, as y = 1 does.
int TSplineCtrl::point_y_to_pixel(double y) const
{
    return static_cast<int>(margin_top + std::min<double>(plot_height, std::max(0.0, plot_height - plot_height * y)));
}

double TSplineCtrl::pixel_to_x(int px) const
{
    return plot_width == 0 ? 0 : static_cast<double>(px - margin_left) / plot_width;
}

double TSplineCtrl::pixel_to_y(int py) const
{
    return plot_height == 0 ? 0 : static_cast<double>(plot_height - (py - margin_top)) / plot_height;
}

// Multiplies before dividing to keep the integer precision: 100 pixels into a 200 pixel plot, 256
// entries give 100 * 255 / 200 = 127. A pointer outside the plot can give an index outside the
// table.
int TSplineCtrl::pixel_to_entry(int px) const
{
    const int count = current ? current->count : 0;
    return plot_width == 0 ? 0 : (px - margin_left) * (count - 1) / plot_width;
}

// value_to_pixel goes the other way, but both truncate, so a round trip can shift by a pixel: with
// Height() 100, margins of 10 and 256 levels, pixel 50 gives 127, and 127 gives pixel 51.
int TSplineCtrl::pixel_to_value(int py) const
{
    const int levels = current ? current->levels : 0;
    return plot_height == 0 ? 0 : (Height() - margin_bottom - py) * (levels - 1) / plot_height;
}

int TSplineCtrl::value_to_pixel(int value) const
{
    const int levels = current ? current->levels : 0;
    if (levels <= 1) return Height() - margin_bottom;
    return Height() - margin_bottom - plot_height * value / (levels - 1);
}

void TSplineCtrl::press(int x, int y)
{
    drag_index = -1;
    if (!current || !has_plot()) return;
    auto& points = current->spline->points;
    const int n = points.size();
    if (n == 0) return;

    // The grab box reaches 5 pixels each way. For y the lower bound comes from the larger pixel,
    // because y points up.
    const double x0 = pixel_to_x(x - 5), x1 = pixel_to_x(x + 5);
    const double y0 = pixel_to_y(y + 5), y1 = pixel_to_y(y - 5);
    for (int i = 0; i < n; ++i) {
        const c_spline_point* p = points[static_cast<unsigned>(i)];
        if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1) {
            drag_index = i;
            return;
        }
    }

    const double px = pixel_to_x(x);
    int segment = 0;
    if (px <= points[0]->x) {
        segment = 0;
    } else if (px >= points[static_cast<unsigned>(n - 1)]->x) {
        segment = n - 1;
    } else {
        for (int i = 0; i + 1 < n; ++i)
            if (points[static_cast<unsigned>(i)]->x <= px && px <= points[static_cast<unsigned>(i + 1)]->x) {
                segment = i;
                break;
            }
    }
    // A press at or beyond the last point has no segment to its right, and a lone point has none
    // at all.
    if (segment >= n - 1) return;
    const double gap = points[static_cast<unsigned>(segment + 1)]->x - points[static_cast<unsigned>(segment)]->x;
    // A new point needs min_spacing on both sides. At 0.02 a gap of 0.03 would make the limits in
    // drag_to cross: left + 0.02 would lie above right - 0.02.
    if (gap > 2 * min_spacing + spacing_slack) {
        current->spline->insert_point(px, pixel_to_y(y), segment + 1);
        drag_index = segment + 1;
        // The point went in at the raw pointer position; drag_to applies the spacing and y limits,
        // then solves and reports.
        drag_to(x, y);
    }
}

void TSplineCtrl::drag_to(int x, int y)
{
    const int r = drag_index;
    if (r == -1 || !current || !has_plot()) return;
    auto& points = current->spline->points;
    const int n = points.size();
    if (r < 0 || r >= n) {
        drag_index = -1;
        return;
    }
    c_spline_point* p = points[static_cast<unsigned>(r)];
    if (r == 0 || r == n - 1) {
        p->y = clamp_unit(pixel_to_y(y));
    } else {
        const c_spline_point* left = points[static_cast<unsigned>(r - 1)];
        const c_spline_point* right = points[static_cast<unsigned>(r + 1)];
        // The neighbour test is done in pixels, the spacing in curve units. With the left
        // neighbour at 0.25 on a 200 pixel plot with a margin of 10, its pixel is 60: a pointer at
        // 60 holds the point at 0.27, one at 59 deletes it.
        if (x >= point_x_to_pixel(left->x) && x <= point_x_to_pixel(right->x)) {
            p->x = std::max(left->x + min_spacing, std::min(pixel_to_x(x), right->x - min_spacing));
            p->y = clamp_unit(pixel_to_y(y));
        } else {
            current->spline->delete_point(r);
            // The rest of this drag then does nothing, rather than pulling the point that took the
            // deleted one's place.
            drag_index = -1;
        }
    }
    after_edit();
}

// The painter evaluates the spline, so it is solved first; the callback comes last and finds the
// solved curve.
void TSplineCtrl::after_edit()
{
    current->spline->solve();
    paint_now();
    on_changed();
}

void TSplineCtrl::on_changed()
{
    if (on_change) on_change(this);
}

void TSplineCtrl::on_left_down(int x, int y, int)
{
    if (!current) return;
    if (current->freehand) {
        last_x = x;
        last_y = y;
    } else {
        press(x, y);
    }
}

void TSplineCtrl::on_left_drag(int x, int y, int)
{
    if (!current) return;
    if (!current->freehand) {
        drag_to(x, y);
        return;
    }
    if (!has_plot()) return;
    freehand_line(last_x, last_y, x, y);
    paint_now();
    on_changed();
    last_x = x;
    last_y = y;
}

// Fills every entry between two pointer positions, so a fast stroke leaves no holes. From entry 10
// at 100 to entry 14 at 120 it writes 100, 105, 110, 115 and 120.
void TSplineCtrl::freehand_line(int x0, int y0, int x1, int y1)
{
    int e0 = pixel_to_entry(x0), e1 = pixel_to_entry(x1);
    int v0 = pixel_to_value(y0), v1 = pixel_to_value(y1);
    auto& table = current->table;
    const int top = current->levels - 1;
    auto put = [&](int entry, double value) {
        if (entry < 0 || entry >= current->count || entry >= static_cast<int>(table.size())) return;
        const int v = static_cast<int>(value);
        table[static_cast<size_t>(entry)] = std::max(0, std::min(top, v));
    };
    // Within one entry the newest value wins; the interpolation below would divide by zero.
    if (e0 == e1) {
        put(e1, v1);
        return;
    }
    if (e0 > e1) {
        std::swap(e0, e1);
        std::swap(v0, v1);
    }
    for (int i = e0; i <= e1; ++i)
        put(i, v0 + static_cast<double>(v1 - v0) * (i - e0) / (e1 - e0));
}

void TSplineCtrl::on_right_down(int, int, int)
{
    set_curve_text("");
    // set_curve_text does not report a change, so the user's reset does it here.
    on_changed();
}

void TSplineCtrl::on_resized()
{
    plot_width = Width() - margin_left - margin_right;
    plot_height = Height() - margin_top - margin_bottom;
}

void TSplineCtrl::on_paint()
{
    // A paint started from inside a paint is ignored. The flag is cleared on an exception too, or
    // the control would not draw again.
    if (painting) return;
    painting = true;
    try {
        c_canvas_double_buffer buffer(Canvas(), 0, 0, Width(), Height());
        draw(buffer.bitmap->Canvas());
    } catch (...) {
        painting = false;
        throw;
    }
    painting = false;
}

void TSplineCtrl::draw(TCanvas* canvas)
{
    const bool enabled = Enabled();
    canvas->Font()->SetSize(font_size);
    canvas->Font()->SetName(font_name);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));

    if (has_plot()) {
        canvas->Pen()->SetColor(enabled ? TColor(RGB(128, 128, 128)) : disabled_grey);
        for (int k = 1; k < 4; ++k) {
            const int y = margin_top + plot_height * k / 4;
            canvas->MoveTo(margin_left, y);
            canvas->LineTo(margin_left + plot_width, y);
            const int x = margin_left + plot_width * k / 4;
            canvas->MoveTo(x, margin_top);
            canvas->LineTo(x, margin_top + plot_height);
        }
    }

    canvas->Pen()->SetColor(enabled ? TColor(RGB(50, 50, 50)) : disabled_grey);
    const TColor ink = enabled ? clBlack : disabled_grey;
    if (current && has_plot()) {
        if (current->freehand) {
            const auto& table = current->table;
            for (int i = 0; i < plot_width; ++i) {
                const int entry = i * (current->count - 1) / plot_width;
                if (entry < 0 || entry >= static_cast<int>(table.size())) continue;
                canvas->SetPixel(margin_left + i, value_to_pixel(table[static_cast<size_t>(entry)]), ink);
            }
        } else {
            c_spline* spline = current->spline.get();
            canvas->MoveTo(margin_left, point_y_to_pixel(spline->evaluate(0)));
            for (int i = 0; i <= plot_width; ++i)
                canvas->LineTo(margin_left + i, point_y_to_pixel(spline->evaluate(static_cast<double>(i) / plot_width)));
            canvas->Pen()->SetColor(ink);
            // A clear brush leaves the curve visible inside the point squares.
            canvas->Brush()->SetStyle(bsClear);
            for (const c_spline_point* p : spline->points) {
                const int px = point_x_to_pixel(p->x), py = point_y_to_pixel(p->y);
                canvas->Rectangle(px - 3, py - 3, px + 3, py + 3);
            }
        }
    }

    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(enabled ? clBlack : TColor(RGB(90, 90, 90)));
    canvas->TextOut(margin_left + 2, margin_top + 2, caption);

    canvas->Pen()->SetColor(ink);
    // Rectangle leaves out its right and bottom edges, so the extra 1 puts the lower frame line on
    // the row where y = 0 is drawn.
    const int right = Width() - margin_right, bottom = Height() - margin_bottom + 1;
    if (right - margin_left >= 2 && bottom - margin_top >= 2) {
        canvas->Rectangle(margin_left, margin_top, right, bottom);
    } else {
        // A collapsed plot still shows where its frame lies: a line along it.
        canvas->MoveTo(margin_left, margin_top);
        canvas->LineTo(std::max(right, margin_left + 1), std::max(bottom, margin_top + 1));
    }
}

}  // namespace sgui
