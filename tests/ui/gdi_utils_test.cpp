// Frames, polygons, blits and the control and string helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/raster.h"
#include "support/ui_harness.h"
#include "ui/control_bases.h"
#include "ui/double_buffer.h"
#include "ui/gdi_utils.h"

namespace {

// Dark and light are the edge colours expected from the frame functions and white is the
// background. An exact match is needed, since the legends look pixels up by colour.
constexpr COLORREF dark = RGB(20, 20, 20), light = RGB(240, 240, 240), white = RGB(255, 255, 255);

// Turns a bitmap into text with one letter per pixel and a line break after each row, so a failed
// comparison shows both pictures.
std::string bitmap_grid(TBitmap& b, std::map<COLORREF, char> legend)
{
    return test::ui_harness::grid(b.Canvas()->Handle(), RECT{0, 0, b.Width(), b.Height()}, legend);
}

// The caller owns the result. The brush stays white afterwards, so a test that fills with another
// colour has to set it first.
TBitmap* white_bitmap(int w, int h)
{
    auto* b = new TBitmap;
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

// The right and bottom arguments lie just outside the frame: 10,10 puts the last column and row at
// 9, and 5,4 fills a 5 by 4 bitmap completely.
TEST(Frames, SunkenAndRaisedFramesPixelByPixel)
{
    std::unique_ptr<TBitmap> b(white_bitmap(11, 11));
    sgui::draw_sunken_frame(b->Canvas(), 0, 0, 10, 10);
    std::map<COLORREF, char> legend{{dark, 'D'}, {light, 'L'}, {white, '.'}};
    // Dark: left column y 9 to 1, top row x 0 to 8. Light: right column
    // y 0 to 8, bottom row x 9 to 1. Each line leaves out its end point.
    EXPECT_EQ(bitmap_grid(*b, legend),
              "DDDDDDDDDL.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "D........L.\n"
              "DLLLLLLLLL.\n"
              "...........\n");
    // Raised swaps the two colours but keeps the corner rule: the left column owns the bottom left
    // corner and the right column owns the top right one.
    std::unique_ptr<TBitmap> r(white_bitmap(5, 4));
    sgui::draw_raised_frame(r->Canvas(), 0, 0, 5, 4);
    EXPECT_EQ(bitmap_grid(*r, legend),
              "LLLLD\n"
              "L...D\n"
              "L...D\n"
              "LDDDD\n");
}

TEST(Frames, PolygonFillsTheArrowTriangle)
{
    std::unique_ptr<TBitmap> b(white_bitmap(7, 5));
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clBlack);
    c->Pen()->SetColor(clBlack);
    TPoint arrow[3] = {TPoint(1, 0), TPoint(5, 0), TPoint(3, 2)};
    // The last argument is the index of the last point, not the number of points, so three points
    // pass 2.
    sgui::draw_polygon(c, arrow, 2);
    EXPECT_EQ(bitmap_grid(*b, {{0, '#'}, {white, '.'}}),
              ".#####.\n"
              "..###..\n"
              "...#...\n"
              ".......\n"
              ".......\n");
}

TEST(Blits, DibsAndBitmapsReachTheTarget)
{
    // A 2 × 2 bottom-up DIB: red and blue on the top row, black below.
    c_dib24 dib;
    ASSERT_TRUE(dib.create(2, 2));
    // Bytes within a pixel are ordered blue, green, red, so index 2 makes the left pixel red and
    // index 0 below makes the right one blue.
    dib.pixel_ptr(0, 0)[2] = 255;
    dib.pixel_ptr(1, 0)[0] = 255;
    std::map<COLORREF, char> legend{{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}, {0, '#'}, {white, '.'}};

    std::unique_ptr<TBitmap> target(white_bitmap(4, 3));
    sgui::blit_dib_to_canvas(target->Canvas(), &dib, 1, 1);
    EXPECT_EQ(bitmap_grid(*target, legend), "....\n.rb.\n.##.\n");

    std::unique_ptr<TBitmap> region(white_bitmap(3, 2));
    // One rectangle serves as both source and target: the pixel at 1,0 of the DIB is blue and
    // lands at 1,0.
    sgui::blit_dib_region(region->Canvas()->Handle(), 1, 0, 1, 1, &dib);
    EXPECT_EQ(bitmap_grid(*region, legend), ".b.\n...\n");

    // Two source columns stretched over four target pixels double each colour, giving "rrbb". Row
    // 1 counted from the bottom is the top row of this two-row DIB.
    std::unique_ptr<TBitmap> stretched(white_bitmap(4, 2));
    // The source rectangle of a bottom-up DIB counts rows from the bottom.
    sgui::stretch_dib_to_dc(stretched->Canvas()->Handle(), RECT{0, 0, 4, 1}, RECT{0, 1, 2, 2}, &dib);
    EXPECT_EQ(bitmap_grid(*stretched, legend), "rrbb\n....\n");

    // Null DIBs draw nothing.
    sgui::blit_dib_to_dc(stretched->Canvas()->Handle(), nullptr, 0, 0);
    sgui::draw_dib_to_dc(stretched->Canvas()->Handle(), 0, 0, 2, 2, nullptr, 0, 0);
    EXPECT_EQ(bitmap_grid(*stretched, legend), "rrbb\n....\n");
}

TEST(Blits, DoubleBufferCopiesItsBitmapWhenItGoes)
{
    std::unique_ptr<TBitmap> screen(white_bitmap(6, 3));
    {
        // Position 2,1 and size 3 by 2 refer to the target canvas; the buffer's own bitmap starts
        // at 0,0.
        sgui::c_canvas_double_buffer buffer(screen->Canvas(), 2, 1, 3, 2);
        buffer.bitmap->Canvas()->Brush()->SetColor(clRed);
        buffer.bitmap->Canvas()->FillRect(TRect(0, 0, 3, 2));
        // Nothing may reach the target while the buffer is alive. The copy happens when the scope
        // ends, which is why the full picture is compared outside it.
        EXPECT_EQ(screen->Canvas()->Pixel(2, 1), TColor(white));
    }
    EXPECT_EQ(bitmap_grid(*screen, {{RGB(255, 0, 0), 'r'}, {white, '.'}}), "......\n..rrr.\n..rrr.\n");
}

class ControlHelpers : public ::testing::Test {
protected:
    test::ui_harness ui;
};

// Setting values that are already in force must cause neither a resize nor a paint, while real
// changes must do both.
TEST_F(ControlHelpers, OnlyRealChangesReachTheWindow)
{
    struct probe : sgui::TWinControl2 {
        using sgui::TWinControl2::TWinControl2;
        int resized = 0, paints = 0;
        void on_resized() override { ++resized; }
        void on_paint() override { ++paints; }
    };
    TForm* form = new TForm(&ui.app());
    probe* p = new probe(form);
    p->SetBounds(1, 2, 30, 40);
    p->SetParent(form);
    form->Show();
    ui.run_pending();
    // Taken after the queue has run, so the messages from showing the form are part of the
    // starting counts.
    int resized = p->resized, paints = p->paints;
    sgui::set_bounds_if_changed(p, 1, 2, 30, 40);
    sgui::set_control_enabled(p, true);
    ui.run_pending();
    EXPECT_EQ(p->resized, resized);
    EXPECT_EQ(p->paints, paints);
    sgui::set_bounds_if_changed(p, 1, 2, 31, 40);
    sgui::set_control_enabled(p, false);
    ui.run_pending();
    // Just one call changes the bounds, so the count rises by exactly one. Paints need only
    // increase, because the number of repaints is not fixed.
    EXPECT_EQ(p->resized, resized + 1);
    EXPECT_GT(p->paints, paints);
    EXPECT_FALSE(p->Enabled());
    // Right is left plus width, 1 + 31, and bottom is top plus height, 2 + 40.
    EXPECT_EQ(sgui::get_control_right(p), 32);
    EXPECT_EQ(sgui::get_control_bottom(p), 42);
}

TEST_F(ControlHelpers, MenuItemsTimersBitmapsAndGlyphs)
{
    TMenuItem root(nullptr);
    int clicks = 0;
    TMenuItem* item = sgui::add_menu_item(&root, "Open", [&](TObject*) { ++clicks; });
    EXPECT_EQ(root.Count(), 1);
    EXPECT_EQ(item->Caption, "Open");
    item->Click();
    EXPECT_EQ(clicks, 1);

    // A null timer, like the null bitmap further down, has to be accepted without a crash.
    sgui::set_timer_interval(nullptr, 10);
    TTimer timer(nullptr);
    sgui::set_timer_interval(&timer, 250);
    EXPECT_EQ(timer.Interval(), 250u);

    sgui::set_bitmap_size(nullptr, 3, 3);
    TBitmap bitmap;
    sgui::set_bitmap_size(&bitmap, 7, 5);
    EXPECT_EQ(bitmap.Width(), 7);
    EXPECT_EQ(bitmap.Height(), 5);

    TSpeedButton button(nullptr);
    // A file that cannot be loaded must leave the glyph empty and let no exception out.
    sgui::load_button_glyph(&button, "/nonexistent/icon.bmp");
    EXPECT_TRUE(button.Glyph()->Empty());
}

TEST(Strings, EnsureTrailingChar)
{
    struct text_case {
        const char* text;
        const char* expected;
    };
    // The character is added only when it is not already last, so it never doubles, and empty text
    // becomes the character alone.
    const text_case cases[] = {{"C:\\dir", "C:\\dir\\"}, {"C:\\dir\\", "C:\\dir\\"}, {"", "\\"}, {"\\", "\\"}};
    for (const text_case& c : cases)
        EXPECT_EQ(sgui::ensure_trailing_char(c.text, '\\'), c.expected) << c.text;
}

TEST(ResourceScopes, ClipboardAndGlobalLockRelease)
{
    // The clipboard is shared by the whole process, so contents or an open state left by another
    // test are removed first.
    platform::reset_clipboard();
    {
        sgui::c_clipboard first;
        EXPECT_TRUE(first.open(nullptr));
        sgui::c_clipboard second;
        // The clipboard admits one opener at a time. The failed attempt must leave the first one's
        // hold intact, which EmptyClipboard then confirms by succeeding.
        EXPECT_FALSE(second.open(nullptr));
        EXPECT_FALSE(second.opened);
        EXPECT_TRUE(EmptyClipboard());
        // Four bytes hold "abc" and its terminating zero. GHND makes the block movable, as the
        // clipboard requires.
        HGLOBAL block = GlobalAlloc(GHND, 4);
        {
            // The inner scope unlocks the block before it is handed over. After SetClipboardData
            // the system owns it, so the test does not free it.
            sgui::c_global_lock lock(block);
            ASSERT_NE(lock.data, nullptr);
            std::memcpy(lock.data, "abc", 4);
        }
        SetClipboardData(CF_TEXT, block);
    }
    sgui::c_clipboard reader;
    // Can succeed only if the first clipboard object closed the clipboard at the end of its scope.
    ASSERT_TRUE(reader.open(nullptr));
    // Declared after the reader and therefore destroyed before it, so the data is unlocked while
    // the clipboard is still open.
    sgui::c_global_lock lock(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT)));
    EXPECT_STREQ(static_cast<const char*>(lock.data), "abc");
    sgui::c_global_lock none(nullptr);
    EXPECT_EQ(none.data, nullptr);
}

}  // namespace
