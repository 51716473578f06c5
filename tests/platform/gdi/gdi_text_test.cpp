// Fonts through fontconfig and FreeType: face mapping, Windows-style metrics,
// text output with clear and opaque backgrounds, and the kept font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/c_font.h"
#include "platform/gdi/memory_canvas.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

namespace {

using text_canvas = test::memory_canvas;

TEST(Fonts, ProgramFaceNamesMapToInstalledFonts)
{
    // Debian installs the IPA fonts also under the fonts-japanese-* names.
    struct face_case {
        const char* face;
        const char* file_part;
        const char* other_file_part;
    };
    const face_case cases[] = {
        {"MSゴシック", "ipag.ttf", "fonts-japanese-gothic"},
        {"ＭＳ Ｐゴシック", "ipagp.ttf", "ipagp.ttf"},
        {"MS明朝", "ipam.ttf", "fonts-japanese-mincho"},
        {"Tahoma", "DejaVuSans", "DejaVuSans"},
    };
    for (const face_case& c : cases) {
        std::string file = platform::resolved_font_file(c.face, false, false);
        EXPECT_TRUE(file.find(c.file_part) != std::string::npos || file.find(c.other_file_part) != std::string::npos)
            << c.face << " -> " << file;
    }
}

TEST(Fonts, JapaneseFaceHasWindowsStyleMetrics)
{
    text_canvas cv(64, 32);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, "MSゴシック");
    HGDIOBJ old = SelectObject(cv.dc, font);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(cv.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_LE(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    // A fixed-pitch Japanese face: half-width Latin, full-width kana.
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    SIZE latin, kana;
    GetTextExtentPoint32A(cv.dc, "ab", -1, &latin);
    GetTextExtentPoint32A(cv.dc, "あい", -1, &kana);
    EXPECT_EQ(latin.cx, 16);
    EXPECT_EQ(kana.cx, 32);
    EXPECT_EQ(kana.cy, tm.tmHeight);
    SelectObject(cv.dc, old);
    DeleteObject(font);

    // A positive height asks for the cell height.
    HFONT cell = CreateFontA(20, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MSゴシック");
    old = SelectObject(cv.dc, cell);
    GetTextMetricsA(cv.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    SelectObject(cv.dc, old);
    DeleteObject(cell);
}

TEST(Fonts, TextOut_ClearBackgroundKeepsPixelsOpaqueFillsTheCell)
{
    text_canvas cv(80, 24);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ old = SelectObject(cv.dc, font);
    SetTextColor(cv.dc, RGB(0, 0, 0));
    SetBkMode(cv.dc, TRANSPARENT);
    TextOutA(cv.dc, 2, 2, "Hi", 2);
    int inked = cv.count(RGB(0, 0, 0), 80, 24);
    EXPECT_GT(inked, 10);
    // The background stays where no glyph is.
    EXPECT_EQ(GetPixel(cv.dc, 0, 0), RGB(255, 255, 255));

    SetBkMode(cv.dc, OPAQUE);
    SetBkColor(cv.dc, RGB(0, 0, 255));
    SIZE size;
    GetTextExtentPoint32A(cv.dc, "Hi", 2, &size);
    TextOutA(cv.dc, 40, 0, "Hi", 2);
    // The cell's corner takes the background colour; beside it stays white.
    EXPECT_EQ(GetPixel(cv.dc, 40, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(cv.dc, 40 + size.cx - 1, size.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(cv.dc, 40 + size.cx, 0), RGB(255, 255, 255));
    SelectObject(cv.dc, old);
    DeleteObject(font);
}

// A text far longer than its canvas (a file's name of tens of thousands of
// characters) draws exactly its visible part, from either end, and
// measures as the sum of its characters.
TEST(Fonts, TextOut_TextFarPastTheCanvasDrawsItsVisiblePart)
{
    const std::string start = "Brush set 漢字 name, ever on";
    const std::string tail(50000, 'x');
    const std::string text = start + tail;
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
    struct align_case {
        UINT align;
        int x;
        std::string visible;  // what shows of the long text
    };
    const align_case cases[] = {{TA_LEFT, 2, start}, {TA_RIGHT, 78, std::string(40, 'x')}};
    for (const align_case& c : cases) {
        text_canvas whole(80, 24), part(80, 24);
        for (text_canvas* cv : {&whole, &part}) {
            SelectObject(cv->dc, font);
            SetTextColor(cv->dc, RGB(0, 0, 0));
            SetBkMode(cv->dc, TRANSPARENT);
            SetTextAlign(cv->dc, c.align);
        }
        TextOutA(whole.dc, c.x, 2, text.c_str(), int(text.size()));
        TextOutA(part.dc, c.x, 2, c.visible.c_str(), int(c.visible.size()));
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                differing += GetPixel(whole.dc, x, y) != GetPixel(part.dc, x, y);
        EXPECT_EQ(differing, 0) << "alignment " << c.align;
        EXPECT_LT(part.count(RGB(255, 255, 255), 80, 24), 80 * 24 - 20) << "ink is drawn";
        SelectObject(whole.dc, GetStockObject(SYSTEM_FONT));
        SelectObject(part.dc, GetStockObject(SYSTEM_FONT));
    }

    text_canvas cv(8, 8);
    SelectObject(cv.dc, font);
    SIZE all, first, x;
    GetTextExtentPoint32A(cv.dc, text.c_str(), int(text.size()), &all);
    GetTextExtentPoint32A(cv.dc, start.c_str(), int(start.size()), &first);
    GetTextExtentPoint32A(cv.dc, "x", 1, &x);
    EXPECT_GT(x.cx, 0);
    EXPECT_EQ(all.cx, first.cx + 50000 * x.cx);
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Fonts, KeptGlyphs_DrawWhatFreshlyRenderedGlyphsDraw)
{
    // Each text drawn twice in a font with the glyphs kept (the second time
    // from the table) must give the pixels of drawing it with every glyph
    // rendered afresh: grey and monochrome fonts, synthetic bold and
    // italic, glyphs too large for the table, colliding table slots,
    // clipped texts, clear and opaque backgrounds, 32- and 24-bit pixels.
    struct font_case {
        int height;
        int weight;
        DWORD italic;
        DWORD quality;
        const char* face;
    };
    const font_case fonts[] = {
        {-12, FW_NORMAL, 0, DEFAULT_QUALITY, "MSゴシック"},
        {-11, FW_NORMAL, 0, NONANTIALIASED_QUALITY, "Tahoma"},
        {-13, FW_BOLD, 1, DEFAULT_QUALITY, "Tahoma"},
        {-40, FW_NORMAL, 0, DEFAULT_QUALITY, "MS明朝"},
    };
    struct text_case {
        const char* text;
        int x, y;
        bool opaque;
    };
    // "A", "Ł" (U+0141) and "Ɂ" (U+0241) share a slot of the table.
    const text_case texts[] = {
        {"Brush 1_g", 2, 3, false},   {"ブラシ消しゴム", 1, 2, true}, {"AŁAɁŁA", 0, 0, false},
        {"clipped at the left", -9, -4, false}, {"Wy|", 70, 20, true}, {"", 3, 3, false},
    };
    for (int depth : {32, 24})
        for (const font_case& f : fonts)
            for (const text_case& t : texts) {
                HFONT font = CreateFontA(f.height, 0, 0, 0, f.weight, f.italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                         CLIP_DEFAULT_PRECIS, f.quality, VARIABLE_PITCH, f.face);
                std::vector<BYTE> images[3];
                for (int pass = 0; pass < 3; ++pass) {
                    platform::keep_rendered_glyphs(pass > 0);
                    text_canvas cv(80, 30, depth);
                    HGDIOBJ old = SelectObject(cv.dc, font);
                    SetTextColor(cv.dc, RGB(200, 30, 90));
                    SetBkColor(cv.dc, RGB(10, 220, 40));
                    SetBkMode(cv.dc, t.opaque ? OPAQUE : TRANSPARENT);
                    RECT band{0, 0, 80, 10};
                    FillRect(cv.dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    TextOutA(cv.dc, t.x, t.y, t.text, -1);
                    images[pass] = cv.bits();
                    SelectObject(cv.dc, old);
                }
                platform::keep_rendered_glyphs(true);
                EXPECT_EQ(images[1], images[0]) << f.face << " " << f.height << " \"" << t.text << "\" depth " << depth;
                EXPECT_EQ(images[2], images[0]) << f.face << " " << f.height << " \"" << t.text << "\" depth " << depth
                                                << ", drawn from the kept glyphs";
                DeleteObject(font);
            }
}

TEST(Fonts, KeptFont_OnlyRealChangesMakeANewFont)
{
    paint::c_font font;
    font.set("MSゴシック", -12, 0, false, false);
    HFONT first = font.handle;
    ASSERT_NE(first, nullptr);
    font.set("MSゴシック", -12, 0, false, false);
    EXPECT_EQ(font.handle, first);
    struct change {
        const char* face;
        int height, width;
        bool bold, italic;
    };
    const change changes[] = {
        {"MS明朝", -12, 0, false, false}, {"MS明朝", -14, 0, false, false}, {"MS明朝", -14, 6, false, false},
        {"MS明朝", -14, 6, true, false},  {"MS明朝", -14, 6, true, true},   {nullptr, -14, 6, true, true},
    };
    for (const change& c : changes) {
        font.set(c.face, c.height, c.width, c.bold, c.italic);
        EXPECT_NE(font.handle, nullptr);
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(font.face, c.face ? c.face : "");
        EXPECT_EQ(font.handle->logfont.lfWeight, c.bold ? FW_BOLD : FW_DONTCARE);
        EXPECT_EQ(font.handle->logfont.lfItalic, c.italic ? 1 : 0);
    }
    EXPECT_EQ(font.underline, 0);
    EXPECT_EQ(font.strike_out, 0);
}

}  // namespace
