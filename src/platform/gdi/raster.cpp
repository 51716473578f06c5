#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdi/pixel_access.h"

using gdi_detail::apply_rop2;
using gdi_detail::read_pixel;
using gdi_detail::write_pixel;

namespace {

// What a shape's pixel takes.
enum : std::uint8_t { none = 0, brush_px = 1, pen_px = 2, gap_px = 3 };

// A shape laid out over its box (device pixels, already cut to the clip),
// then painted once per pixel.
struct shape_mask {
    RECT box;
    std::vector<std::uint8_t> cells;

    explicit shape_mask(const RECT& b) : box(b)
    {
        if (!IsRectEmpty(&box))
            cells.assign(std::size_t(box.right - box.left) * std::size_t(box.bottom - box.top), none);
        else
            box = RECT{};
    }
    bool contains(int x, int y) const { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; }
    void set(int x, int y, std::uint8_t v)
    {
        if (contains(x, y))
            cells[std::size_t(y - box.top) * std::size_t(box.right - box.left) + std::size_t(x - box.left)] = v;
    }
    std::uint8_t get(int x, int y) const
    {
        return cells[std::size_t(y - box.top) * std::size_t(box.right - box.left) + std::size_t(x - box.left)];
    }
};

bool pen_visible(HDC dc) { return dc->pen && dc->pen->style != PS_NULL; }
bool brush_visible(HDC dc) { return dc->brush && dc->brush->style != BS_NULL; }
int pen_width(HDC dc) { return dc->pen && dc->pen->width > 1 ? dc->pen->width : 1; }

void paint_pixel(HDC dc, int x, int y, COLORREF color)
{
    gdi_bitmap& b = *dc->bitmap;
    if (dc->rop2 == R2_COPYPEN)
        write_pixel(b, x, y, color);
    else if (dc->rop2 != R2_NOP)
        write_pixel(b, x, y, apply_rop2(dc->rop2, color, read_pixel(b, x, y)));
}

void paint_mask(HDC dc, const shape_mask& m)
{
    if (m.cells.empty())
        return;
    note_drawn(dc, m.box);
    COLORREF pen = dc->pen ? dc->pen->color : 0;
    COLORREF brush = dc->brush ? dc->brush->color : 0;
    for (int y = m.box.top; y < m.box.bottom; ++y)
        for (int x = m.box.left; x < m.box.right; ++x) {
            switch (m.get(x, y)) {
            case brush_px: paint_pixel(dc, x, y, brush); break;
            case pen_px: paint_pixel(dc, x, y, pen); break;
            case gap_px: paint_pixel(dc, x, y, dc->bk_color); break;
            default: break;
            }
        }
}

// The on/off run lengths of the cosmetic pen styles.
std::vector<int> dash_pattern(int style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Every pixel of the one-pixel line from (x0, y0) towards (x1, y1), the end
// point left out (Bresenham; the middle of a tie goes to the lower index).
// The visitor is a template parameter: it runs once per pixel, where a
// std::function would cost an indirect call (and a heap block for a large
// capture) per line drawn.
template <typename Visit>
void walk_line(int x0, int y0, int x1, int y1, Visit&& visit)
{
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int steps = std::max(dx, dy);
    int x = x0, y = y0;
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < steps; ++i) {
            visit(x, y);
            if (err > 0 || (err == 0 && sy < 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < steps; ++i) {
            visit(x, y);
            if (err > 0 || (err == 0 && sx < 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

// A solid one-pixel line along a row or a column, cut to the clip: the
// pixels walk_line visits (the end point left out), painted in the same
// order, without the per-pixel clip test. False for a slanted line.
bool paint_straight_line(HDC dc, const RECT& clip, int x0, int y0, int x1, int y1, COLORREF color)
{
    if (y0 == y1) {
        // x0 .. x1 - 1 going right, x0 down to x1 + 1 going left.
        if (y0 < clip.top || y0 >= clip.bottom)
            return true;
        const int from = std::max(x0 < x1 ? x0 : x1 + 1, int(clip.left));
        const int to = std::min(x0 < x1 ? x1 : x0 + 1, int(clip.right));
        if (from >= to)
            return true;
        if (dc->rop2 == R2_COPYPEN) {
            gdi_detail::fill_row(*dc->bitmap, from, to, y0, color);
        } else if (x0 < x1) {
            for (int x = from; x < to; ++x)
                paint_pixel(dc, x, y0, color);
        } else {
            for (int x = to - 1; x >= from; --x)
                paint_pixel(dc, x, y0, color);
        }
        return true;
    }
    if (x0 == x1) {
        if (x0 < clip.left || x0 >= clip.right)
            return true;
        const int from = std::max(y0 < y1 ? y0 : y1 + 1, int(clip.top));
        const int to = std::min(y0 < y1 ? y1 : y0 + 1, int(clip.bottom));
        if (dc->rop2 == R2_COPYPEN) {
            // Each pixel is written alone, so the direction does not matter.
            for (int y = from; y < to; ++y)
                gdi_detail::write_pixel(*dc->bitmap, x0, y, color);
        } else if (y0 < y1) {
            for (int y = from; y < to; ++y)
                paint_pixel(dc, x0, y, color);
        } else {
            for (int y = to - 1; y >= from; --y)
                paint_pixel(dc, x0, y, color);
        }
        return true;
    }
    return false;
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    double vx = bx - ax, vy = by - ay;
    double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0, 1.0) : 0.0;
    double cx = ax + t * vx - px, cy = ay + t * vy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Marks the pen's pixels of one segment (device pixels) in the mask. A wide
// pen covers every pixel whose centre lies within half its width of the
// segment (round ends and joins).
void mark_segment(HDC dc, shape_mask& m, int x0, int y0, int x1, int y1, int& pattern_pos)
{
    int w = pen_width(dc);
    if (w > 1) {
        double r = w / 2.0;
        int l = std::min(x0, x1) - w, rr = std::max(x0, x1) + w, t = std::min(y0, y1) - w, b = std::max(y0, y1) + w;
        for (int y = std::max(t, int(m.box.top)); y <= std::min(b, int(m.box.bottom) - 1); ++y)
            for (int x = std::max(l, int(m.box.left)); x <= std::min(rr, int(m.box.right) - 1); ++x)
                if (distance_to_segment(x, y, x0, y0, x1, y1) < r)
                    m.set(x, y, pen_px);
        return;
    }
    std::vector<int> pattern = dash_pattern(dc->pen->style);
    int period = 0;
    for (int v : pattern)
        period += v;
    walk_line(x0, y0, x1, y1, [&](int x, int y) {
        std::uint8_t kind = pen_px;
        if (period) {
            int p = pattern_pos++ % period, i = 0;
            while (p >= pattern[i]) {
                p -= pattern[i];
                ++i;
            }
            kind = (i % 2 == 0) ? pen_px : (dc->bk_mode == OPAQUE ? gap_px : none);
        }
        if (kind != none)
            m.set(x, y, kind);
    });
}

RECT clip_box(HDC dc, RECT box)
{
    RECT clip = dc->device_clip(), r;
    IntersectRect(&r, &box, &clip);
    return r;
}

// The path of points (device pixels) as pen lines, each end point left out.
void stroke_path(HDC dc, const POINT* points, std::size_t count)
{
    if (!pen_visible(dc) || count < 2)
        return;
    int w = pen_width(dc);
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (std::size_t i = 0; i < count; ++i) {
        const POINT& p = points[i];
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    if (w == 1) {
        // Thin lines go straight to the pixels: consecutive segments share
        // no pixel, since each leaves out its end point.
        RECT clip = dc->device_clip();
        note_drawn(dc, RECT{box.left, box.top, box.right + 1, box.bottom + 1});
        std::vector<int> pattern = dash_pattern(dc->pen->style);
        int period = 0, pattern_pos = 0;
        for (int v : pattern)
            period += v;
        for (std::size_t i = 1; i < count; ++i) {
            const POINT& a = points[i - 1];
            const POINT& b = points[i];
            if (!period && paint_straight_line(dc, clip, a.x, a.y, b.x, b.y, dc->pen->color))
                continue;
            walk_line(a.x, a.y, b.x, b.y, [&](int x, int y) {
                COLORREF color = dc->pen->color;
                if (period) {
                    int p = pattern_pos++ % period, k = 0;
                    while (p >= pattern[k]) {
                        p -= pattern[k];
                        ++k;
                    }
                    if (k % 2) {
                        if (dc->bk_mode != OPAQUE)
                            return;
                        color = dc->bk_color;
                    }
                }
                if (PtInRect(&clip, POINT{x, y}))
                    paint_pixel(dc, x, y, color);
            });
        }
        return;
    }
    box.left -= w;
    box.top -= w;
    box.right += w + 1;
    box.bottom += w + 1;
    RECT cut = clip_box(dc, box);
    if (IsRectEmpty(&cut))
        return;
    shape_mask m(cut);
    int pattern_pos = 0;
    for (std::size_t i = 1; i < count; ++i)
        mark_segment(dc, m, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pattern_pos);
    paint_mask(dc, m);
}

bool ellipse_inside(double x, double y, double l, double t, double r, double b)
{
    double ax = (r - l) / 2.0, ay = (b - t) / 2.0;
    if (ax <= 0 || ay <= 0)
        return false;
    double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    double u = (x - cx) / ax, v = (y - cy) / ay;
    return u * u + v * v <= 1.0 + 1e-9;
}

// A rectangle with rounded corners: corner ellipses of cw × ch.
bool round_rect_inside(int x, int y, int l, int t, int r, int b, int cw, int ch)
{
    if (x < l || x >= r || y < t || y >= b)
        return false;
    cw = std::min(cw, r - l);
    ch = std::min(ch, b - t);
    if (cw <= 1 || ch <= 1)
        return true;
    int hx = cw / 2, hy = ch / 2;
    if (x < l + hx && y < t + hy)
        return ellipse_inside(x, y, l, t, l + cw, t + ch);
    if (x >= r - hx && y < t + hy)
        return ellipse_inside(x, y, r - cw, t, r, t + ch);
    if (x < l + hx && y >= b - hy)
        return ellipse_inside(x, y, l, b - ch, l + cw, b);
    if (x >= r - hx && y >= b - hy)
        return ellipse_inside(x, y, r - cw, b - ch, r, b);
    return true;
}

// Fills a shape given by an inside test over its box: the outline ring of
// the pen's width takes the pen, the rest the brush. Where the shape's inside,
// and its inside shrunk by the pen's width, cut each row in one run of pixels
// (row_convex: an ellipse's test grows with the distance from the centre, in
// floating point too), each row's outline pixels are found from its two ends
// and the pixels between them are not tested: without a brush (the rubber
// band's outline) only the ring is tested instead of every pixel of the box.
template <typename Inside>
void fill_shape(HDC dc, RECT box, Inside inside_shrunk, bool row_convex = false)
{
    bool pen = pen_visible(dc), brush = brush_visible(dc);
    if (!pen && !brush)
        return;
    RECT cut = clip_box(dc, box);
    if (IsRectEmpty(&cut))
        return;
    int w = pen ? pen_width(dc) : 0;
    shape_mask m(cut);
    for (int y = cut.top; y < cut.bottom; ++y) {
        if (!row_convex) {
            for (int x = cut.left; x < cut.right; ++x) {
                if (!inside_shrunk(x, y, 0))
                    continue;
                if (pen && !inside_shrunk(x, y, w))
                    m.set(x, y, pen_px);
                else if (brush)
                    m.set(x, y, brush_px);
            }
            continue;
        }
        // The row's inside run, first..last.
        int first = cut.left;
        while (first < cut.right && !inside_shrunk(first, y, 0))
            ++first;
        if (first == cut.right)
            continue;
        int last = cut.right - 1;
        while (!inside_shrunk(last, y, 0))
            --last;
        // The run inside the pen's ring, from..to, when there is one.
        int from = first, to = last;
        if (pen) {
            while (from <= last && !inside_shrunk(from, y, w))
                m.set(from++, y, pen_px);
            if (from > last)
                continue;
            while (!inside_shrunk(to, y, w))
                m.set(to--, y, pen_px);
        }
        if (brush)
            for (int x = from; x <= to; ++x)
                m.set(x, y, brush_px);
    }
    paint_mask(dc, m);
}

// The box of a rectangle, ellipse or rounded rectangle call on the bitmap:
// corners in either order, moved by the origin; without a pen the right and
// bottom edges are left out. False when nothing of it is left to draw.
bool device_box(HDC dc, int& left, int& top, int& right, int& bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left += dc->origin.x;
    right += dc->origin.x;
    top += dc->origin.y;
    bottom += dc->origin.y;
    if (!pen_visible(dc)) {
        --right;
        --bottom;
    }
    return right > left && bottom > top;
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!dc || !dc->bitmap)
        return FALSE;
    const POINT ends[2] = {{dc->position.x + dc->origin.x, dc->position.y + dc->origin.y},
                           {x + dc->origin.x, y + dc->origin.y}};
    stroke_path(dc, ends, 2);
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!dc || !dc->bitmap || !points || count < 2)
        return FALSE;
    std::vector<POINT> path(points, points + count);
    for (POINT& p : path) {
        p.x += dc->origin.x;
        p.y += dc->origin.y;
    }
    stroke_path(dc, path.data(), path.size());
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc || !dc->bitmap)
        return FALSE;
    if (!device_box(dc, left, top, right, bottom))
        return TRUE;
    const bool pen = pen_visible(dc);
    RECT box{left, top, right, bottom};
    if (pen && pen_width(dc) == 1 && dc->pen->style != PS_SOLID && dc->pen->style != PS_INSIDEFRAME) {
        // Styled outline: the pattern runs round the frame.
        RECT cut = clip_box(dc, box);
        if (IsRectEmpty(&cut))
            return TRUE;
        shape_mask m(cut);
        if (brush_visible(dc))
            for (int y = top + 1; y < bottom - 1; ++y)
                for (int x = left + 1; x < right - 1; ++x)
                    m.set(x, y, brush_px);
        int pos = 0;
        POINT c[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        for (int i = 0; i < 4; ++i)
            mark_segment(dc, m, c[i].x, c[i].y, c[i + 1].x, c[i + 1].y, pos);
        if (right - left == 1 || bottom - top == 1)
            m.set(left, top, pen_px);
        paint_mask(dc, m);
        return TRUE;
    }
    fill_shape(dc, box, [&](int x, int y, int inset) {
        return x >= left + inset && x < right - inset && y >= top + inset && y < bottom - inset;
    });
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc || !dc->bitmap)
        return FALSE;
    if (!device_box(dc, left, top, right, bottom))
        return TRUE;
    fill_shape(
        dc, RECT{left, top, right, bottom},
        [&](int x, int y, int inset) {
            return ellipse_inside(x, y, left + inset, top + inset, right - inset, bottom - inset);
        },
        true);
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int corner_width, int corner_height)
{
    if (!dc || !dc->bitmap)
        return FALSE;
    if (!device_box(dc, left, top, right, bottom))
        return TRUE;
    int cw = std::abs(corner_width), ch = std::abs(corner_height);
    fill_shape(dc, RECT{left, top, right, bottom}, [&](int x, int y, int inset) {
        return round_rect_inside(x, y, left + inset, top + inset, right - inset, bottom - inset,
                                 std::max(0, cw - 2 * inset), std::max(0, ch - 2 * inset));
    });
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!dc || !dc->bitmap || !points || count < 2)
        return FALSE;
    std::vector<POINT> p(points, points + count);
    RECT box{p[0].x, p[0].y, p[0].x, p[0].y};
    for (POINT& q : p) {
        q.x += dc->origin.x;
        q.y += dc->origin.y;
        box.left = std::min(box.left, q.x);
        box.top = std::min(box.top, q.y);
        box.right = std::max(box.right, q.x);
        box.bottom = std::max(box.bottom, q.y);
    }
    if (box.left == box.right && box.top == box.bottom && count > 0) {
        box.left = p[0].x;
        box.top = p[0].y;
    }
    int w = pen_width(dc);
    RECT grown{box.left - w, box.top - w, box.right + w + 1, box.bottom + w + 1};
    RECT cut = clip_box(dc, grown);
    if (IsRectEmpty(&cut))
        return TRUE;
    shape_mask m(cut);
    if (brush_visible(dc)) {
        // Alternate (even-odd) fill sampled at whole coordinates (where GDI puts
        // pixel centres): left and top edges are in, right and bottom out.
        std::vector<double> xs;
        for (int y = cut.top; y < cut.bottom; ++y) {
            double yc = y;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& a = p[i];
                const POINT& b = p[(i + 1) % count];
                if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                    xs.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                int from = int(std::ceil(xs[i])), to = int(std::ceil(xs[i + 1]));
                for (int x = std::max(from, int(cut.left)); x < std::min(to, int(cut.right)); ++x)
                    m.set(x, y, brush_px);
            }
        }
    }
    if (pen_visible(dc)) {
        int pos = 0;
        for (int i = 0; i < count; ++i) {
            const POINT& a = p[i];
            const POINT& b = p[(i + 1) % count];
            mark_segment(dc, m, a.x, a.y, b.x, b.y, pos);
        }
    }
    paint_mask(dc, m);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !dc->bitmap || !rect || !brush)
        return 0;
    if (brush->style == BS_NULL)
        return 1;
    RECT r{rect->left + dc->origin.x, rect->top + dc->origin.y, rect->right + dc->origin.x,
           rect->bottom + dc->origin.y};
    RECT cut = clip_box(dc, r);
    note_drawn(dc, cut);
    for (int y = cut.top; y < cut.bottom; ++y)
        gdi_detail::fill_row(*dc->bitmap, cut.left, cut.right, y, brush->color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect || !brush || IsRectEmpty(rect))
        return 0;
    RECT sides[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                     {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                     {rect->left, rect->top + 1, rect->left + 1, rect->bottom - 1},
                     {rect->right - 1, rect->top + 1, rect->right, rect->bottom - 1}};
    for (const RECT& s : sides)
        FillRect(dc, &s, brush);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!dc || !dc->bitmap || !rect)
        return FALSE;
    RECT r{rect->left + dc->origin.x, rect->top + dc->origin.y, rect->right + dc->origin.x,
           rect->bottom + dc->origin.y};
    RECT cut = clip_box(dc, r);
    note_drawn(dc, cut);
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            write_pixel(*dc->bitmap, x, y, ~read_pixel(*dc->bitmap, x, y) & 0xFFFFFF);
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!dc || !dc->bitmap)
        return CLR_INVALID;
    x += dc->origin.x;
    y += dc->origin.y;
    RECT clip = dc->device_clip();
    if (!PtInRect(&clip, POINT{x, y}))
        return CLR_INVALID;
    note_drawn(dc, RECT{x, y, x + 1, y + 1});
    write_pixel(*dc->bitmap, x, y, color & 0xFFFFFF);
    return read_pixel(*dc->bitmap, x, y);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    if (!dc || !dc->bitmap)
        return CLR_INVALID;
    x += dc->origin.x;
    y += dc->origin.y;
    RECT clip = dc->device_clip();
    if (!PtInRect(&clip, POINT{x, y}))
        return CLR_INVALID;
    return read_pixel(*dc->bitmap, x, y);
}
