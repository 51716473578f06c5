// Pixel rules of lines, shapes, raster modes and blits.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/raster.h"
#include "support/ui_harness.h"

namespace {

constexpr COLORREF white = RGB(255, 255, 255), black = 0, red = RGB(255, 0, 0), blue = RGB(0, 0, 255);

// A memory context drawing on a fresh white 32-bit bitmap.
struct canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;

    canvas(int w, int h, int bpp = 32)
    {
        BITMAPINFO info;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biBitCount = WORD(bpp);
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::string grid(int w, int h, std::map<COLORREF, char> legend = {{white, '.'}, {black, '#'}})
    {
        return test::ui_harness::grid(dc, RECT{0, 0, w, h}, legend);
    }
};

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

}  // namespace

namespace {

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
