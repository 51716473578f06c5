// Pixel rules of lines, shapes, raster modes and blits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/memory_canvas.h"
#include "platform/gdi/pixel_access.h"
#include "platform/gdi/raster.h"
#include "support/ui_harness.h"

namespace {

constexpr COLORREF white = RGB(255, 255, 255), black = 0, red = RGB(255, 0, 0), blue = RGB(0, 0, 255);

using canvas = test::memory_canvas;

TEST(Raster, Line_LeavesOutItsEndPoint)
{
    struct line_case {
        int x0, y0, x1, y1;
        const char* expected;
    };
    const line_case cases[] = {
        {0, 0, 4, 0, "####.\n.....\n.....\n"},
        {4, 2, 0, 2, ".....\n.....\n.####\n"},
        {0, 0, 3, 3, "#....\n.#...\n..#..\n"},
        {1, 1, 1, 1, ".....\n.....\n.....\n"},
    };
    for (const line_case& c : cases) {
        canvas cv(5, 3);
        MoveToEx(cv.dc, c.x0, c.y0, nullptr);
        LineTo(cv.dc, c.x1, c.y1);
        EXPECT_EQ(cv.grid(5, 3), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

// The thin-pen path as it was first written, kept as the reference for the
// faster one: a Bresenham walk that calls back per pixel, the dash pattern
// and the clip tested for every pixel.
namespace reference {

void walk_line(int x0, int y0, int x1, int y1, const std::function<void(int, int)>& visit)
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

// Polyline with a pen of width 1 (points in logical coordinates).
void thin_polyline(HDC dc, const std::vector<POINT>& logical)
{
    if (dc->pen->style == PS_NULL)
        return;
    std::vector<POINT> points = logical;
    for (POINT& p : points) {
        p.x += dc->origin.x;
        p.y += dc->origin.y;
    }
    RECT clip = dc->device_clip();
    std::vector<int> pattern = dash_pattern(dc->pen->style);
    int period = 0, pattern_pos = 0;
    for (int v : pattern)
        period += v;
    for (std::size_t i = 1; i < points.size(); ++i)
        walk_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, [&](int x, int y) {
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
            if (!PtInRect(&clip, POINT{x, y}))
                return;
            gdi_bitmap& b = *dc->bitmap;
            if (dc->rop2 == R2_COPYPEN)
                gdi_detail::write_pixel(b, x, y, color);
            else if (dc->rop2 != R2_NOP)
                gdi_detail::write_pixel(b, x, y, gdi_detail::apply_rop2(dc->rop2, color, gdi_detail::read_pixel(b, x, y)));
        });
}

}  // namespace reference

TEST(Raster, ThinLines_MatchThePerPixelReference)
{
    // Rows and columns both ways (the fast path), slants, a point, lines cut
    // by the clip on every side or wholly outside it, and a path that
    // crosses itself (raster modes see some pixels twice).
    const std::vector<std::vector<POINT>> paths = {
        {{1, 1}, {30, 1}},   {{30, 3}, {1, 3}},    {{2, 0}, {2, 20}},   {{4, 20}, {4, 0}},
        {{0, 0}, {31, 19}},  {{31, 2}, {3, 17}},   {{5, 5}, {8, 19}},   {{9, 9}, {9, 9}},
        {{-8, 6}, {40, 6}},  {{40, 7}, {-8, 7}},   {{12, -6}, {12, 30}}, {{13, 30}, {13, -6}},
        {{-5, 40}, {-5, -3}}, {{0, 50}, {30, 50}},  {{20, 2}, {20, 15}, {3, 15}, {3, 4}, {25, 4}, {25, 18}},
        {{0, 10}, {31, 10}, {31, 11}, {0, 11}},
    };
    struct setup {
        int depth, rop2, style, bk_mode;
    };
    const setup setups[] = {
        {32, R2_COPYPEN, PS_SOLID, OPAQUE},     {24, R2_COPYPEN, PS_SOLID, OPAQUE},
        {8, R2_COPYPEN, PS_SOLID, OPAQUE},      {1, R2_COPYPEN, PS_SOLID, OPAQUE},
        {32, R2_XORPEN, PS_SOLID, OPAQUE},      {24, R2_NOT, PS_SOLID, OPAQUE},
        {32, R2_MERGEPENNOT, PS_SOLID, OPAQUE}, {32, R2_NOP, PS_SOLID, OPAQUE},
        {32, R2_COPYPEN, PS_DASH, OPAQUE},      {32, R2_XORPEN, PS_DOT, TRANSPARENT},
        {24, R2_COPYPEN, PS_DASHDOTDOT, OPAQUE}, {32, R2_COPYPEN, PS_INSIDEFRAME, OPAQUE},
    };
    // Each context as drawn: no offset, or an origin with a clip inside.
    for (const setup& s : setups)
        for (bool clipped : {false, true}) {
            canvas fast(32, 20, s.depth), slow(32, 20, s.depth);
            for (canvas* c : {&fast, &slow}) {
                // A palette of distinct colours for the 8-bit and 1-bit ones.
                for (int i = 0; i < 256; ++i)
                    c->bitmap->palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
                // A pattern underneath, so the raster modes meet both colours.
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 32; ++x)
                        SetPixel(c->dc, x, y, (x * 7 + y * 3) % 5 < 2 ? red : white);
                if (clipped) {
                    SetViewportOrgEx(c->dc, 3, 2, nullptr);
                    IntersectClipRect(c->dc, 1, 1, 24, 14);
                }
                SelectObject(c->dc, CreatePen(s.style, 1, blue));
                SetROP2(c->dc, s.rop2);
                SetBkMode(c->dc, s.bk_mode);
                SetBkColor(c->dc, RGB(0, 200, 0));
            }
            for (const std::vector<POINT>& path : paths) {
                if (path.size() == 2) {
                    MoveToEx(fast.dc, path[0].x, path[0].y, nullptr);
                    LineTo(fast.dc, path[1].x, path[1].y);
                } else {
                    Polyline(fast.dc, path.data(), int(path.size()));
                }
                reference::thin_polyline(slow.dc, path);
            }
            const gdi_bitmap& a = *fast.bitmap;
            const gdi_bitmap& b = *slow.bitmap;
            EXPECT_EQ(std::memcmp(a.bits(), b.bits(), std::size_t(a.stride()) * std::size_t(a.height())), 0)
                << "depth " << s.depth << ", mode " << s.rop2 << ", style " << s.style << (clipped ? ", clipped" : "");
            for (canvas* c : {&fast, &slow})
                DeleteObject(SelectObject(c->dc, GetStockObject(BLACK_PEN)));
        }
}

TEST(Raster, FillRow_WritesWhatWritePixelWritesPixelByPixel)
{
    // Spans of every length parity at both ends of odd-sized rows, over
    // bytes that are all different, so that a pixel written twice, one
    // missed, a neighbour touched or a 32-bit pixel's fourth byte changed
    // all show.
    const int spans[][2] = {{0, 0}, {3, 3}, {0, 1}, {0, 2}, {1, 2}, {1, 4}, {2, 7}, {0, 8}, {0, 9},
                            {5, 17}, {6, 23}, {0, 37}, {1, 37}, {36, 37}, {9, 34}};
    for (int depth : {32, 24, 8, 1})
        for (const auto& span : spans)
            for (COLORREF colour : {red, RGB(1, 2, 3), RGB(200, 100, 50)}) {
                canvas fast(37, 2, depth), slow(37, 2, depth);
                for (canvas* c : {&fast, &slow}) {
                    gdi_bitmap& b = *c->bitmap;
                    for (int i = 0; i < 256; ++i)
                        b.palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
                    for (int i = 0; i < b.stride() * b.height(); ++i)
                        b.bits()[i] = BYTE(i * 37 + 11);
                }
                gdi_detail::fill_row(*fast.bitmap, span[0], span[1], 1, colour);
                for (int x = span[0]; x < span[1]; ++x)
                    gdi_detail::write_pixel(*slow.bitmap, x, 1, colour);
                const gdi_bitmap& a = *fast.bitmap;
                EXPECT_EQ(std::memcmp(a.bits(), slow.bitmap->bits(), std::size_t(a.stride()) * 2), 0)
                    << "depth " << depth << ", pixels " << span[0] << " to " << span[1];
            }
}

// Text ink blended into a pixel as it was first written: read the pixel,
// mix each channel, write it back. The reference for the row blend.
void blend_pixel_reference(gdi_bitmap& b, int x, int y, COLORREF color, int coverage)
{
    if (coverage >= 255) {
        gdi_detail::write_pixel(b, x, y, color);
        return;
    }
    COLORREF d = gdi_detail::read_pixel(b, x, y);
    auto mix = [&](int s, int t) { return BYTE(t + ((s - t) * coverage + 127) / 255); };
    gdi_detail::write_pixel(b, x, y,
                            RGB(mix(GetRValue(color), GetRValue(d)), mix(GetGValue(color), GetGValue(d)),
                                mix(GetBValue(color), GetBValue(d))));
}

TEST(Raster, BlendRow_MixesAsPixelByPixelBlending)
{
    // Coverages at both ends of the range and between, over bytes that are
    // all different, at every start and length on odd-sized rows: a channel
    // rounded the other way, a pixel missed or a 32-bit pixel's fourth byte
    // changed all show.
    BYTE coverage[40];
    for (int i = 0; i < 40; ++i) {
        const BYTE levels[] = {0, 255, 1, 254, 128, 127, 37, 200};
        coverage[i] = levels[(i * 5 + i / 8) % 8];
    }
    for (int depth : {32, 24, 8, 1})
        for (int start : {0, 1, 3})
            for (int count = 0; count <= 33; ++count)
                for (COLORREF colour : {black, RGB(255, 255, 255), RGB(1, 2, 3), RGB(200, 100, 50)}) {
                    canvas fast(37, 2, depth), slow(37, 2, depth);
                    for (canvas* c : {&fast, &slow}) {
                        gdi_bitmap& b = *c->bitmap;
                        for (int i = 0; i < 256; ++i)
                            b.palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
                        for (int i = 0; i < b.stride() * b.height(); ++i)
                            b.bits()[i] = BYTE(i * 37 + 11);
                    }
                    gdi_detail::blend_row(*fast.bitmap, start, 1, coverage + start, count, colour);
                    for (int i = 0; i < count; ++i)
                        if (coverage[start + i])
                            blend_pixel_reference(*slow.bitmap, start + i, 1, colour, coverage[start + i]);
                    const gdi_bitmap& a = *fast.bitmap;
                    EXPECT_EQ(std::memcmp(a.bits(), slow.bitmap->bits(), std::size_t(a.stride()) * 2), 0)
                        << "depth " << depth << ", from " << start << ", pixels " << count << ", colour " << colour;
                }
}

TEST(Raster, Rectangle_OutlineOnFirstAndLastRowsWithBrushInside)
{
    canvas cv(6, 5);
    HPEN pen = CreatePen(PS_SOLID, 1, black);
    HBRUSH brush = CreateSolidBrush(red);
    SelectObject(cv.dc, pen);
    HGDIOBJ old_brush = SelectObject(cv.dc, brush);
    Rectangle(cv.dc, 0, 0, 5, 4);
    EXPECT_EQ(cv.grid(6, 5, {{white, '.'}, {black, '#'}, {red, 'r'}}),
              "#####.\n"
              "#rrr#.\n"
              "#rrr#.\n"
              "#####.\n"
              "......\n");
    // With the null pen the rectangle is one pixel smaller to the right and below.
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 6, 5};
    FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Rectangle(cv.dc, 1, 1, 5, 4);
    EXPECT_EQ(cv.grid(6, 5),
              "......\n"
              ".###..\n"
              ".###..\n"
              "......\n"
              "......\n");
    SelectObject(cv.dc, old_brush);
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Raster, MergePenNot_BlackPenTwiceRestoresThePixels)
{
    canvas cv(8, 6);
    // A pattern underneath: left half black, right half red.
    HBRUSH red_brush = CreateSolidBrush(red);
    RECT right{4, 0, 8, 6};
    RECT left{0, 0, 4, 6};
    FillRect(cv.dc, &right, red_brush);
    FillRect(cv.dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::string before = cv.grid(8, 6, {{black, '#'}, {red, 'r'}, {white, '.'}, {RGB(0, 255, 255), 'c'}});
    SetROP2(cv.dc, R2_MERGEPENNOT);
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    auto figure = [&] {
        Rectangle(cv.dc, 1, 1, 7, 5);
        MoveToEx(cv.dc, 0, 0, nullptr);
        LineTo(cv.dc, 8, 6);
    };
    figure();
    // Pen OR NOT screen with a black pen is NOT screen: black turns white and
    // red turns cyan.
    EXPECT_EQ(GetPixel(cv.dc, 1, 3), white);
    EXPECT_EQ(GetPixel(cv.dc, 6, 3), RGB(0, 255, 255));
    EXPECT_NE(cv.grid(8, 6, {{black, '#'}, {red, 'r'}, {white, '.'}, {RGB(0, 255, 255), 'c'}}), before);
    figure();
    EXPECT_EQ(cv.grid(8, 6, {{black, '#'}, {red, 'r'}, {white, '.'}, {RGB(0, 255, 255), 'c'}}), before);
    DeleteObject(red_brush);
}

TEST(Raster, Rop2Modes_FollowTheirTruthTables)
{
    struct rop_case {
        int mode;
        COLORREF pen, screen, expected;
    };
    const rop_case cases[] = {
        {R2_COPYPEN, red, blue, red},
        {R2_XORPEN, RGB(255, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)},
        {R2_NOT, red, RGB(0, 255, 0), RGB(255, 0, 255)},
        {R2_MERGEPENNOT, RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 255)},
        {R2_MASKPEN, RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0)},
        {R2_MERGEPEN, red, blue, RGB(255, 0, 255)},
        {R2_NOP, red, blue, blue},
        {R2_BLACK, red, blue, black},
        {R2_WHITE, red, blue, white},
        {R2_NOTCOPYPEN, red, blue, RGB(0, 255, 255)},
    };
    for (const rop_case& c : cases) {
        canvas cv(2, 1);
        SetPixel(cv.dc, 0, 0, c.screen);
        HPEN pen = CreatePen(PS_SOLID, 1, c.pen);
        HGDIOBJ old = SelectObject(cv.dc, pen);
        SetROP2(cv.dc, c.mode);
        MoveToEx(cv.dc, 0, 0, nullptr);
        LineTo(cv.dc, 1, 0);
        EXPECT_EQ(GetPixel(cv.dc, 0, 0), c.expected) << "mode " << c.mode;
        SelectObject(cv.dc, old);
        DeleteObject(pen);
    }
}

TEST(Raster, EllipsePolygonAndRoundRect_StayInsideTheirBoxes)
{
    canvas cv(12, 12);
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(cv.dc, 1, 1, 11, 11);
    // Symmetric, touching the box's middle row and column edges, corners empty.
    EXPECT_EQ(GetPixel(cv.dc, 1, 5), black);
    EXPECT_EQ(GetPixel(cv.dc, 10, 5), black);
    EXPECT_EQ(GetPixel(cv.dc, 5, 1), black);
    EXPECT_EQ(GetPixel(cv.dc, 5, 10), black);
    EXPECT_EQ(GetPixel(cv.dc, 1, 1), white);
    EXPECT_EQ(GetPixel(cv.dc, 11, 5), white);
    std::string g = cv.grid(12, 12);
    std::string mirrored;
    for (int y = 0; y < 12; ++y) {
        std::string row = g.substr(std::size_t(y) * 13 + 1, 10);
        mirrored += std::string(row.rbegin(), row.rend());
    }
    std::string original;
    for (int y = 0; y < 12; ++y)
        original += g.substr(std::size_t(y) * 13 + 1, 10);
    EXPECT_EQ(mirrored, original);

    canvas tri(7, 5);
    SelectObject(tri.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(tri.dc, GetStockObject(NULL_PEN));
    POINT p[3] = {{0, 0}, {6, 0}, {3, 3}};
    Polygon(tri.dc, p, 3);
    EXPECT_EQ(tri.grid(7, 5),
              "######.\n"
              ".####..\n"
              "..##...\n"
              ".......\n"
              ".......\n");

    canvas rr(8, 6);
    RoundRect(rr.dc, 0, 0, 8, 6, 4, 4);
    EXPECT_EQ(GetPixel(rr.dc, 0, 0), white);
    EXPECT_EQ(GetPixel(rr.dc, 7, 5), white);
    EXPECT_EQ(GetPixel(rr.dc, 0, 3), black);
    EXPECT_EQ(GetPixel(rr.dc, 4, 0), black);
}

// The ellipse as a pixel-by-pixel test over its box: inside the box's
// ellipse, the pen where not inside the ellipse shrunk by the pen's width,
// else the brush. pen_width 0 is the null pen.
std::string ellipse_reference(int w, int h, int left, int top, int right, int bottom, int pen_width, bool brush)
{
    auto inside = [](double x, double y, double l, double t, double r, double b) {
        const double ax = (r - l) / 2.0, ay = (b - t) / 2.0;
        if (ax <= 0 || ay <= 0)
            return false;
        const double u = (x - (l + r - 1) / 2.0) / ax, v = (y - (t + b - 1) / 2.0) / ay;
        return u * u + v * v <= 1.0 + 1e-9;
    };
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (pen_width == 0)
        --right, --bottom;
    std::string g;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            char c = '.';
            if (right > left && bottom > top && inside(x, y, left, top, right, bottom)) {
                const int k = pen_width;
                if (k > 0 && !inside(x, y, left + k, top + k, right - k, bottom - k))
                    c = '#';
                else if (brush)
                    c = 'r';
            }
            g += c;
        }
        g += '\n';
    }
    return g;
}

TEST(Raster, Ellipse_PaintsWhatThePixelByPixelTestGives)
{
    // Even and odd sizes, one or two pixels, thin, corners either way round,
    // and boxes cut by the canvas.
    const RECT boxes[] = {{1, 1, 11, 11}, {0, 0, 1, 1}, {3, 3, 5, 6}, {2, 1, 40, 9}, {4, 2, 5, 22},
                          {30, 20, 5, 2}, {-6, -3, 20, 14}, {10, 5, 45, 30}, {0, 0, 36, 24}, {7, 8, 8, 8}};
    constexpr int w = 36, h = 24;
    for (const RECT& b : boxes)
        for (int pen_width : {0, 1, 2, 5})
            for (bool brush : {false, true}) {
                canvas cv(w, h);
                HPEN pen = pen_width ? CreatePen(PS_SOLID, pen_width, black) : nullptr;
                HBRUSH fill = CreateSolidBrush(red);
                HGDIOBJ old_pen = SelectObject(cv.dc, pen ? pen : GetStockObject(NULL_PEN));
                HGDIOBJ old_brush = SelectObject(cv.dc, brush ? fill : GetStockObject(NULL_BRUSH));
                Ellipse(cv.dc, b.left, b.top, b.right, b.bottom);
                EXPECT_EQ(cv.grid(w, h, {{white, '.'}, {black, '#'}, {red, 'r'}}),
                          ellipse_reference(w, h, b.left, b.top, b.right, b.bottom, pen_width, brush))
                    << b.left << "," << b.top << " " << b.right << "," << b.bottom << " pen " << pen_width
                    << " brush " << brush;
                SelectObject(cv.dc, old_pen);
                SelectObject(cv.dc, old_brush);
                if (pen)
                    DeleteObject(pen);
                DeleteObject(fill);
            }
}

TEST(Raster, ClipAndOrigin_MoveAndCutDrawing)
{
    for (int depth : {24, 32}) {
        canvas cv(6, 4, depth);
        int saved = SaveDC(cv.dc);
        SetViewportOrgEx(cv.dc, 2, 1, nullptr);
        IntersectClipRect(cv.dc, 0, 0, 3, 2);
        RECT big{-5, -5, 20, 20};
        FillRect(cv.dc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RestoreDC(cv.dc, saved);
        EXPECT_EQ(cv.grid(6, 4),
                  "......\n"
                  "..###.\n"
                  "..###.\n"
                  "......\n")
            << depth;
        // A coloured brush lands byte for byte, and only inside its rectangle.
        HBRUSH red_brush = CreateSolidBrush(red);
        RECT small{1, 2, 4, 3};
        FillRect(cv.dc, &small, red_brush);
        DeleteObject(red_brush);
        EXPECT_EQ(cv.grid(6, 4, {{white, '.'}, {black, '#'}, {red, 'r'}}),
                  "......\n"
                  "..###.\n"
                  ".rrr#.\n"
                  "......\n")
            << depth;
    }
}

TEST(Blit, CopyUnlessKey_DoesWhatGetPixelAndSetPixelDo)
{
    // The pixel loop transparent glyphs were drawn with, kept as the
    // reference.
    auto reference = [](HDC dst, int x, int y, HDC src, int sx, int sy, int w, int h, COLORREF key) {
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                COLORREF c = GetPixel(src, sx + xx, sy + yy);
                if (c != key)
                    SetPixel(dst, x + xx, y + yy, c);
            }
    };
    struct copy_case {
        int x, y, sx, sy, w, h;
        bool clipped;   // both contexts with an origin and a clip
        bool keyed;     // the key is a colour of the source (else CLR_INVALID)
    };
    // Inside, cut by the destination on every side, reading past the source
    // (CLR_INVALID, written white), and both contexts moved and clipped.
    const copy_case cases[] = {
        {2, 3, 0, 0, 9, 7, false, true},  {-4, -2, 1, 1, 12, 9, false, true}, {18, 11, 0, 0, 9, 8, false, true},
        {3, 2, 6, 5, 9, 9, false, true},  {3, 2, 6, 5, 9, 9, false, false},   {1, 1, 0, 0, 11, 8, true, true},
        {-3, 4, 2, 0, 10, 6, true, false}, {5, 5, 0, 0, 0, 4, false, true},
    };
    for (int src_depth : {32, 24, 8, 1})
        for (int dst_depth : {32, 24})
            for (const copy_case& c : cases) {
                canvas glyph(11, 8, src_depth), fast(24, 16, dst_depth), slow(24, 16, dst_depth);
                for (int i = 0; i < 256; ++i)
                    glyph.bitmap->palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
                for (int yy = 0; yy < 8; ++yy)
                    for (int xx = 0; xx < 11; ++xx)
                        SetPixel(glyph.dc, xx, yy, (xx + yy) % 3 == 0 ? red : (xx * yy) % 4 == 1 ? blue : RGB(xx * 20, yy * 30, 7));
                for (canvas* cv : {&fast, &slow})
                    for (int yy = 0; yy < 16; ++yy)
                        for (int xx = 0; xx < 24; ++xx)
                            SetPixel(cv->dc, xx, yy, RGB(xx * 10, 100, yy * 15));
                if (c.clipped) {
                    SetViewportOrgEx(glyph.dc, 1, -1, nullptr);
                    IntersectClipRect(glyph.dc, 0, 1, 8, 6);
                    for (canvas* cv : {&fast, &slow}) {
                        SetViewportOrgEx(cv->dc, 2, 1, nullptr);
                        IntersectClipRect(cv->dc, 1, 0, 15, 10);
                    }
                }
                const COLORREF key = c.keyed ? GetPixel(glyph.dc, 0, 0) : CLR_INVALID;
                copy_unless_key(fast.dc, c.x, c.y, glyph.dc, c.sx, c.sy, c.w, c.h, key);
                reference(slow.dc, c.x, c.y, glyph.dc, c.sx, c.sy, c.w, c.h, key);
                EXPECT_EQ(std::memcmp(fast.bitmap->bits(), slow.bitmap->bits(),
                                      std::size_t(fast.bitmap->stride()) * 16),
                          0)
                    << src_depth << " to " << dst_depth << " bits, at " << c.x << "," << c.y << " from " << c.sx << ","
                    << c.sy << " size " << c.w << "x" << c.h << (c.clipped ? " clipped" : "");
            }
}

TEST(Blit, BitBltAndStretchDIBits_CopyWithWindowsOrientation)
{
    // A bottom-up 24-bit DIB of 2 × 2: top row red, blue; bottom row black, white.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    BYTE bits[2][8] = {{0, 0, 0, 255, 255, 255, 0, 0},      // bottom row first
                       {0, 0, 255, 255, 0, 0, 0, 0}};
    canvas cv(4, 4);
    StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    std::map<COLORREF, char> legend{{white, '.'}, {black, '#'}, {red, 'r'}, {blue, 'b'}};
    EXPECT_EQ(cv.grid(4, 4, legend),
              "rrbb\n"
              "rrbb\n"
              "##..\n"
              "##..\n");
    // A negative width mirrors; the source rectangle of a bottom-up DIB counts
    // rows from the bottom (y = 1, height 1 is the top row).
    canvas mirror(2, 1);
    StretchDIBits(mirror.dc, 2, 0, -2, 1, 0, 1, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(mirror.grid(2, 1, legend), "br\n");

    canvas copy(4, 4);
    BitBlt(copy.dc, 1, 1, 2, 2, cv.dc, 1, 1, SRCCOPY);
    EXPECT_EQ(copy.grid(4, 4, legend),
              "....\n"
              ".rb.\n"
              ".#..\n"
              "....\n");
    // Copying within one bitmap over itself reads the source as it was.
    BitBlt(cv.dc, 1, 0, 3, 4, cv.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(cv.grid(4, 4, legend),
              "rrrb\n"
              "rrrb\n"
              "###.\n"
              "###.\n");
}

TEST(GdiObjects, SelectedAndStockObjectsSurviveDeleteObject)
{
    canvas cv(2, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HGDIOBJ old = SelectObject(cv.dc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(cv.dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_NE(GetStockObject(BLACK_PEN), nullptr);
    // A bitmap goes into one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, cv.bitmap), nullptr);
    DeleteDC(other);
}

// A bitmap asked for with large pages starts zeroed and holds what is
// written to its last byte, mapped on its own (from 2 MiB) or from the heap
// (below); its bits are given back as they came (the sanitised builds check
// the heap's).
TEST(GdiObjects, BitmapsOnLargePagesStartZeroedAndHoldTheirPixels)
{
    for (const int height : {1000, 100, 0})
        for (const bool large_pages : {true, false}) {
            gdi_bitmap b(1600, height, 32, true, large_pages);
            const std::size_t bytes = std::size_t(b.stride()) * std::size_t(height);
            for (std::size_t i = 0; i < bytes; i += 4093)
                ASSERT_EQ(b.bits()[i], 0) << height << ", byte " << i;
            if (height == 0)
                continue;
            b.row(height - 1)[b.stride() - 1] = 7;
            b.row(0)[0] = 9;
            EXPECT_EQ(b.bits()[bytes - 1], 7);
            EXPECT_EQ(b.bits()[0], 9);
        }
}

}  // namespace

namespace {

// Every width from one pixel to past two steps of sixteen and one of eight,
// at every source and destination column, each way between the depths: each pixel lands
// where GetPixel says, the pixels beside the copy stay as they were, and so
// do the fourth bytes of a 32-bit destination under a 24-bit source.
TEST(Blit, UnscaledCopiesBetweenDepthsCopyEveryPixelOfEveryRowLength)
{
    std::mt19937 rng(5);
    for (int from : {24, 32})
        for (int to : {24, 32}) {
            canvas src(46, 2, from);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 46; ++x)
                    SetPixel(src.dc, x, y, RGB(rng() & 255, rng() & 255, rng() & 255));
            for (int width = 1; width <= 43; ++width)
                for (int sx : {0, 1, 46 - width})
                    for (int dx : {0, 2, 3}) {
                        canvas dst(48, 2, to);
                        for (int y = 0; y < 2; ++y)
                            for (int x = 0; x < 48; ++x)
                                SetPixel(dst.dc, x, y, RGB(rng() & 255, rng() & 255, rng() & 255));
                        gdi_bitmap& out = *dst.dc->bitmap;
                        if (to == 32)
                            for (int y = 0; y < 2; ++y)
                                for (int x = 0; x < 48; ++x)
                                    out.row(y)[x * 4 + 3] = BYTE(rng());
                        const std::vector<BYTE> before = dst.bits();
                        std::vector<COLORREF> expected;
                        for (int y = 0; y < 2; ++y)
                            for (int x = 0; x < 48; ++x)
                                expected.push_back(x >= dx && x < dx + width ? GetPixel(src.dc, sx + x - dx, y)
                                                                              : GetPixel(dst.dc, x, y));
                        BitBlt(dst.dc, dx, 0, width, 2, src.dc, sx, 0, SRCCOPY);
                        std::vector<COLORREF> got;
                        for (int y = 0; y < 2; ++y)
                            for (int x = 0; x < 48; ++x)
                                got.push_back(GetPixel(dst.dc, x, y));
                        const std::string at = std::to_string(from) + " -> " + std::to_string(to) + ", width " +
                                               std::to_string(width) + " from " + std::to_string(sx) + " to " +
                                               std::to_string(dx);
                        EXPECT_EQ(got, expected) << at;
                        if (from != 24 || to != 32)
                            continue;
                        for (int y = 0; y < 2; ++y)
                            for (int x = 0; x < 48; ++x) {
                                const std::size_t fourth = std::size_t(out.row(y) - out.bits()) + std::size_t(x) * 4 + 3;
                                EXPECT_EQ(out.row(y)[x * 4 + 3], before[fourth])
                                    << at << ", fourth byte of pixel " << x << ", " << y;
                            }
                    }
        }
}

TEST(Blit, UnscaledCopiesBetweenDepthsKeepPixelsOutsideTheSource)
{
    canvas src(3, 2, 24);
    SetPixel(src.dc, 0, 0, red);
    SetPixel(src.dc, 2, 1, blue);
    for (int depth : {24, 32}) {
        canvas dst(5, 3, depth);
        // The source's right part and below it: only its 3 × 2 pixels land.
        BitBlt(dst.dc, 1, 0, 4, 3, src.dc, 0, 0, SRCCOPY);
        EXPECT_EQ(dst.grid(5, 3, {{white, '.'}, {red, 'r'}, {blue, 'b'}}),
                  ".r...\n"
                  "...b.\n"
                  ".....\n")
            << depth;
    }
}

}  // namespace
