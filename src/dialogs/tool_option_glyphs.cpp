/*
 * Draws small button glyphs in code instead of loading them. draw_tool_option_glyph finds the name
 * in a table, clears the bitmap to the key colour, lets draw_outline paint the shape and then
 * restores the corner pixel. set_tool_option_glyph does this on a button's own glyph bitmap and
 * repaints the button only if the name was known.
 */
#include "dialogs/tool_option_glyphs.h"

#include <cstring>
#include <string>

#include "platform/vcl/bitmap.h"
#include "platform/vcl/buttons.h"

namespace {

constexpr int glyph_size = 16;
const TColor key_colour = TColor(RGB(255, 0, 255));
const TColor ink = TColor(RGB(0, 0, 0));
const TColor fill_colour = TColor(RGB(40, 90, 200));
const TColor white = TColor(RGB(255, 255, 255));

// The two gradients paint their own colours and ignore the filled and dashed flags.
enum class outline { ellipse, rect, curve, poly, trace, lasso, line_gradient, circle_gradient };

// Points are in glyph pixels, so coordinates must stay within 0 to 15. The drawing calls get the
// last index, not the count, as the VCL's Polygon and Polyline expect: 3 for these four points.
const TPoint poly_points[] = {{2, 12}, {6, 2}, {13, 5}, {11, 13}};
const TPoint trace_points[] = {{2, 13}, {3, 6}, {6, 3}, {9, 8}, {12, 3}, {14, 12}};
const TPoint lasso_points[] = {{3, 5}, {7, 2}, {12, 3}, {14, 7}, {11, 11}, {6, 12}, {3, 9}};
const TPoint curve_points[] = {{2, 12}, {3, 7}, {5, 4}, {8, 3}, {11, 4}, {13, 7}, {14, 12}};

// The shape's outline (selection glyphs: every other pixel, like ants),
// or the shape filled.
void draw_outline(TCanvas* c, outline shape, bool filled, bool dashed)
{
    c->Pen()->SetColor(ink);
    c->Brush()->SetColor(filled ? fill_colour : key_colour);
    // The clear brush leaves the inside of an unfilled shape in the key colour that the caller
    // laid down.
    c->Brush()->SetStyle(filled ? bsSolid : bsClear);
    switch (shape) {
    case outline::ellipse: c->Ellipse(2, 3, 14, 13); break;
    case outline::rect: c->Rectangle(2, 3, 14, 13); break;
    // Unfilled, the curve stays open between its last and first points; filled, Polygon closes it.
    // The trace shape works the same way.
    case outline::curve:
        if (filled)
            c->Polygon(curve_points, int(std::size(curve_points)) - 1);
        else
            c->Polyline(curve_points, int(std::size(curve_points)) - 1);
        break;
    case outline::poly: c->Polygon(poly_points, int(std::size(poly_points)) - 1); break;
    case outline::trace:
        if (filled)
            c->Polygon(trace_points, int(std::size(trace_points)) - 1);
        else
            c->Polyline(trace_points, int(std::size(trace_points)) - 1);
        break;
    case outline::lasso: c->Polygon(lasso_points, int(std::size(lasso_points)) - 1); break;
    case outline::line_gradient:
        // Twelve one-pixel columns run from blue to white: x = 2 gives level 0 and x = 13 gives 11
        // * 255 / 11 = 255.
        for (int x = 2; x < 14; ++x) {
            const int level = (x - 2) * 255 / 11;
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(TColor(RGB(level, level, 255)));
            c->FillRect(TRect(x, 3, x + 1, 13));
        }
        return;
    case outline::circle_gradient:
        // The largest circle comes first so that each smaller one lies on top. Level rises from 15
        // at r = 6 to 215 at r = 1, which makes the centre the lightest.
        for (int r = 6; r >= 1; --r) {
            const int level = 255 - r * 40;
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(TColor(RGB(level, level, 255)));
            c->Pen()->SetColor(TColor(RGB(level, level, 255)));
            c->Ellipse(8 - r, 8 - r, 8 + r, 8 + r);
        }
        return;
    }
    // Visits the pixels whose x + y is even and turns only the ink ones white, so the background
    // is untouched. This relies on the outline having been drawn in exactly the ink colour.
    if (dashed)
        for (int y = 0; y < glyph_size; ++y)
            for (int x = (y & 1); x < glyph_size; x += 2)
                if (c->Pixel(x, y) == ink)
                    c->SetPixel(x, y, white);
}

struct glyph_entry {
    const char* name;
    outline shape;
    bool filled;
    bool dashed;
};

// Searched from the top by exact name. Several names may share a drawing, as curve_icon and
// bezier_icon do; a new glyph needs a row here and, for a new shape, a case in draw_outline.
const glyph_entry glyph_entries[] = {
    {"circle_icon", outline::ellipse, false, false},    {"rect_icon", outline::rect, false, false},
    {"curve_icon", outline::curve, false, false},       {"bezier_icon", outline::curve, false, false},
    {"trace_bezier_icon", outline::trace, false, false}, {"lasso_fill_icon", outline::lasso, true, false},
    {"lasso_select_icon", outline::lasso, false, true}, {"circle_sel_icon", outline::ellipse, false, true},
    {"rect_sel_icon", outline::rect, false, true},      {"curve_sel_icon", outline::curve, false, true},
    {"poly_sel_icon", outline::poly, false, true},      {"trace_sel_icon", outline::trace, false, true},
    {"circle_fill_icon", outline::ellipse, true, false}, {"rect_fill_icon", outline::rect, true, false},
    {"curve_fill_icon", outline::curve, true, false},   {"poly_fill_icon", outline::poly, true, false},
    {"trace_fill_icon", outline::trace, true, false},   {"grad_linear_icon", outline::line_gradient, false, false},
    {"grad_circle_icon", outline::circle_gradient, false, false},
};

}  // namespace

bool draw_tool_option_glyph(TBitmap* bitmap, const AnsiString& name)
{
    // The bitmap is changed only after a match, so an unknown name leaves it as it was.
    for (const glyph_entry& g : glyph_entries) {
        if (name != g.name)
            continue;
        bitmap->SetSize(glyph_size, glyph_size);
        TCanvas* c = bitmap->Canvas();
        // Set again for each glyph, because draw_outline leaves the brush clear after an unfilled
        // shape.
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(key_colour);
        c->FillRect(TRect(0, 0, glyph_size, glyph_size));
        c->Pen()->SetStyle(psSolid);
        draw_outline(c, g.shape, g.filled, g.dashed);
        // The key colour stays in the corner whatever the shape covers.
        c->SetPixel(0, 0, key_colour);
        return true;
    }
    return false;
}

// A null button is ignored.
void set_tool_option_glyph(TSpeedButton* button, const AnsiString& name)
{
    if (button && draw_tool_option_glyph(button->Glyph(), name))
        button->Invalidate();
}
