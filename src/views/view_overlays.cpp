/*
 * Draws curves and lines straight into a 24-bit pixel buffer, and quad edges onto the view's
 * window canvas. A path goes down through its sub-paths to single Bezier segments, whose points
 * are turned into view coordinates before they are split, so the splitting stops at buffer pixels
 * at whatever zoom. Each drawn dot ends in one bounds-checked pixel write. The quad edge pair
 * shares one set of quarter points, so that restoring copies back from the render buffer the
 * strips the drawing passed through.
 */
#include "views/view_overlays.h"

#include <algorithm>
#include <cmath>

#include "foundation/dib.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/path/path.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/raster.h"
#include "platform/vcl/canvas.h"
#include "tools/tool_data.h"
#include "views/pic_view.h"

namespace paint {

namespace {

// Deeper than this a curve piece is far below a pixel on any screen.
constexpr int max_split_depth = 24;

COLORREF setting_color(const int rgb[3]) { return RGB(rgb[0], rgb[1], rgb[2]); }

void plot(c_dib24_base* bitmap, double x, double y, COLORREF color)
{
    // Tested on the doubles, because int(-0.5) is 0 and would land inside; the negated form also
    // turns away NaN.
    if (!(x >= 0 && x < bitmap->width && y >= 0 && y < bitmap->height))
        return;
    BYTE* p = bitmap->pixel_ptr(int(x), int(y));
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
}

bool finite(Pos2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Pos2d mid(Pos2d a, Pos2d b) { return Pos2d{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

void bezier(c_dib24_base* bitmap, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, COLORREF color, int depth)
{
    const double w = bitmap->width, h = bitmap->height;
    // A Bezier curve stays within the hull of its four points, so when all four lie beyond one
    // side nothing can show and the whole branch of splits is dropped.
    if ((p0.x < 0 && p1.x < 0 && p2.x < 0 && p3.x < 0) || (p0.y < 0 && p1.y < 0 && p2.y < 0 && p3.y < 0) ||
        (p0.x > w && p1.x > w && p2.x > w && p3.x > w) || (p0.y > h && p1.y > h && p2.y > h && p3.y > h))
        return;
    // Only the piece's start is plotted, since its end is the start of the next piece. With points
    // at x = 0, 1, 2, 3 the lengths go 3, 1.5, 0.75, and the starts 0, 0.75, 1.5, 2.25 fill
    // columns 0, 0, 1, 2; column 3 is left to the following segment.
    if ((std::fabs(p3.y - p0.y) < 1 && std::fabs(p3.x - p0.x) < 1) || depth >= max_split_depth) {
        plot(bitmap, p0.x, p0.y, color);
        return;
    }
    // De Casteljau's split at the middle: m0123 lies on the curve and is shared by both halves, so
    // they join without a gap.
    Pos2d m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
    Pos2d m012 = mid(m01, m12), m123 = mid(m12, m23);
    Pos2d m0123 = mid(m012, m123);
    bezier(bitmap, p0, m01, m012, m0123, color, depth + 1);
    bezier(bitmap, m0123, m123, m23, p3, color, depth + 1);
}

}  // namespace

void draw_bezier_into(c_dib24_base* bitmap, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, COLORREF color)
{
    // NaN fails every comparison in bezier, so neither the clip nor the length test would stop it
    // and it would split down to the depth limit, millions of calls.
    if (!bitmap || !bitmap->bits || !finite(p0) || !finite(p1) || !finite(p2) || !finite(p3))
        return;
    bezier(bitmap, p0, p1, p2, p3, color, 0);
}

void draw_sub_path_into(const PicView& view, c_dib24_base* bitmap, const SubPath* sub_path, COLORREF color)
{
    if (!sub_path)
        return;
    const auto& items = sub_path->items;
    // Each pair of neighbours makes one segment, so a sub-path of zero or one item draws nothing,
    // and the last item is not joined back to the first.
    for (int i = 0; i + 1 < items.size(); ++i) {
        const c_path_item* a = items.at(i);
        const c_path_item* b = items.at(i + 1);
        draw_bezier_into(bitmap, view.pic_to_view(a->anchor.x, a->anchor.y), view.pic_to_view(a->out.x, a->out.y),
            view.pic_to_view(b->in.x, b->in.y), view.pic_to_view(b->anchor.x, b->anchor.y), color);
    }
}

void draw_path_into(const PicView& view, c_dib24_base* bitmap, const Path* path, COLORREF color)
{
    if (!path)
        return;
    for (const SubPath* sub_path : path->sub_paths)
        draw_sub_path_into(view, bitmap, sub_path, color);
}

void PicView::draw_overlay_paths(c_dib24_base* buffer)
{
    if (!buffer || !buffer->bits)
        return;
    if (pic && pic->work_subpath)
        draw_sub_path_into(*this, buffer, pic->work_subpath, RGB(255, 0, 0));
    // Later paths overwrite earlier ones where they cross, so this order decides which colour
    // stays on top.
    draw_path_into(*this, buffer, ruler_path.get(), setting_color(view_background2));
    draw_path_into(*this, buffer, overlay_path.get(), RGB(227, 0, 0));
    draw_path_into(*this, buffer, guide_path.get(), RGB(67, 67, 185));
    if (pic && pic->path_count() > 0)
        draw_path_into(*this, buffer, pic->path_at(0), RGB(0, 0, 255));
    short current = get_current_tool();
    if (current == 2 || current == 3 || current == 5 || current == 6)
        draw_path_into(*this, buffer, cursor_path.get(), setting_color(view_background1));
}

// Walks the longer axis so that step 1 leaves no gaps; a larger step gives a dotted line. From (0,
// 0) to (6, 3) with step 2 the slope is 0.5 and the dots are (0, 0), (2, 1), (4, 2); the far end
// is excluded.
void draw_dib_line(c_dib24_base* bitmap, double x0, double y0, double x1, double y1, COLORREF color, int step)
{
    // A step of 0 would never advance the loops below.
    if (!bitmap || !bitmap->bits || step < 1)
        return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    const int w = bitmap->width, h = bitmap->height;
    if (std::fabs(y1 - y0) < std::fabs(x1 - x0)) {
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        double slope = (y1 - y0) / (x1 - x0), y = y0;
        // Starts at the border instead of walking up to it: from x0 = -4, y0 = 0 with slope 0.5, y
        // becomes 2 at x = 0.
        if (x0 < 0) {
            y += -x0 * slope;
            x0 = 0;
        }
        const double end = std::min(double(w), std::trunc(x1));
        for (double x = std::trunc(x0); x < end; x += step, y += step * slope)
            if (y >= 0 && y < h)
                plot(bitmap, x, std::trunc(y), color);
    } else {
        // The steep branch also takes equal differences, so equal y here means both ends coincide,
        // and the slope would divide by zero.
        if (y1 == y0)
            return;
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        double slope = (x1 - x0) / (y1 - y0), x = x0;
        if (y0 < 0) {
            x += -y0 * slope;
            y0 = 0;
        }
        const double end = std::min(double(h), std::trunc(y1));
        for (double y = std::trunc(y0); y < end; y += step, x += step * slope)
            if (x >= 0 && x < w)
                plot(bitmap, std::trunc(x), y, color);
    }
}

namespace {

// The edge's end points and its three inner quarter points.
void quarter_points(double x0, double y0, double x1, double y1, Pos2d out[5])
{
    out[0] = Pos2d{x0, y0};
    out[4] = Pos2d{x1, y1};
    out[2] = mid(out[0], out[4]);
    out[1] = mid(out[0], out[2]);
    out[3] = mid(out[2], out[4]);
}

}  // namespace

// Four small boxes cover a slanted edge with far less copying than one: from (0, 0) to (400, 400)
// each is 102 pixels square, against 402 for a single box.
void restore_quad_edge(PicView& view, double x0, double y0, double x1, double y1)
{
    if (!view.canvas || !view.render_buffer || !view.render_buffer->bits)
        return;
    Pos2d p[5];
    quarter_points(x0, y0, x1, y1, p);
    HDC window_dc = view.canvas->Handle();
    HDC memory_dc = services().create_memory_dc();
    if (!window_dc || !memory_dc)
        return;
    HGDIOBJ old = SelectObject(memory_dc, view.render_buffer->bitmap);
    for (int i = 0; i < 4; ++i) {
        // The extra pixel on each side covers the rounding to whole pixels in draw_quad_edge.
        int left = int(std::min(p[i].x, p[i + 1].x) - 1), top = int(std::min(p[i].y, p[i + 1].y) - 1);
        int right = int(std::max(p[i].x, p[i + 1].x) + 1), bottom = int(std::max(p[i].y, p[i + 1].y) + 1);
        BitBlt(window_dc, left, top, right - left, bottom - top, memory_dc, left, top, SRCCOPY);
    }
    // The buffer's bitmap must leave the memory DC before that is deleted, as GDI lets a bitmap be
    // selected into only one DC at a time.
    SelectObject(memory_dc, old);
    DeleteDC(memory_dc);
}

// Goes through the quarter points rather than straight to the end, so each rounded piece stays
// inside the box that restore_quad_edge copies for the same end points.
void draw_quad_edge(PicView& view, double x0, double y0, double x1, double y1)
{
    if (!view.canvas)
        return;
    Pos2d p[5];
    quarter_points(x0, y0, x1, y1, p);
    view.canvas->MoveTo(int(p[0].x), int(p[0].y));
    for (int i = 1; i < 5; ++i)
        view.canvas->LineTo(int(p[i].x), int(p[i].y));
}

}  // namespace paint
