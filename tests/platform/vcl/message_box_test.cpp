// The message box we draw: the MB_ICON glyphs, long text wrapped, Enter
// choosing the first button.
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/application.h"
#include "platform/vcl/message_box.h"
#include "support/ui_harness.h"

namespace {

struct shown_box {
    int width = 0, height = 0;
    COLORREF icon_centre = 0, icon_edge = 0;
};

shown_box run_box(test::ui_harness& ui, const std::string& text, UINT flags, int& result,
                  const std::string& caption = "Box")
{
    shown_box shown;
    // Looked at once the box is on the screen.
    ui.screen().expect_modal_run(caption, [&] { ui.screen().after(1, [&] {
        HWND w = GetActiveWindow();
        ASSERT_TRUE(w);
        UpdateWindow(w);
        RECT r;
        GetClientRect(w, &r);
        shown.width = r.right;
        shown.height = r.bottom;
        // The glyph sits in the top-left 32 × 32 square after the margin;
        // a point inside every shape and off its white marks.
        shown.icon_centre = platform::read_window_pixel(w, 16 + 8, 16 + 22);
        shown.icon_edge = platform::read_window_pixel(w, 16 + 16, 16 + 2);
        ui.screen().key_down(VK_RETURN);
    }); });
    result = platform::run_message_box(text.c_str(), caption.c_str(), flags);
    return shown;
}

TEST(MessageBox, DrawsTheIconGlyphs)
{
    test::ui_harness ui;
    int result = 0;
    const shown_box plain = run_box(ui, "Saved.", MB_OK, result);
    EXPECT_EQ(result, IDOK);
    struct icon_case {
        UINT flag;
        COLORREF centre;  // the glyph's own colour left of its centre line
    };
    const icon_case cases[] = {
        {MB_ICONERROR, RGB(0xD0, 0x20, 0x20)},
        {MB_ICONQUESTION, RGB(0x20, 0x60, 0xC0)},
        {MB_ICONINFORMATION, RGB(0x20, 0x60, 0xC0)},
    };
    for (const icon_case& c : cases) {
        SCOPED_TRACE(c.flag);
        const shown_box box = run_box(ui, "Saved.", MB_YESNO | c.flag, result);
        EXPECT_EQ(result, IDYES);
        EXPECT_EQ(box.icon_centre, c.centre);
        EXPECT_GT(box.width, plain.width);
    }
    const shown_box warning = run_box(ui, "Saved.", MB_OK | MB_ICONWARNING, result);
    EXPECT_EQ(warning.icon_centre, RGB(0xF0, 0xC8, 0x20));
    EXPECT_NE(plain.icon_centre, RGB(0xD0, 0x20, 0x20));
}

TEST(MessageBox, WrapsLongTextWithinHalfTheScreen)
{
    test::ui_harness ui;
    int result = 0;
    std::string words, japanese;
    for (int i = 0; i < 40; ++i) {
        words += "wrapping ";
        japanese += "長い文章";
    }
    const shown_box one_line = run_box(ui, "short", MB_OK, result);
    for (const std::string& text : {words, japanese}) {
        const shown_box box = run_box(ui, text, MB_OK | MB_ICONERROR, result);
        EXPECT_LE(box.width, 1280 / 2 + 3 * 16 + 32);
        EXPECT_GT(box.height, one_line.height + 30);
    }
}

// A short message under a long caption: the box is wide enough for the
// frame to show the caption whole.
TEST(MessageBox, AShortMessageKeepsItsCaptionWhole)
{
    test::ui_harness ui;
    int result = 0;
    const std::string caption = "FuboPaint - a caption longer than the message";
    const shown_box box = run_box(ui, "ok", MB_OK, result, caption);
    TForm measure(nullptr);
    EXPECT_GE(box.width, measure.Canvas()->TextWidth(caption.c_str()) + 100);
}

}  // namespace
