// The lasso, the gradation, the magic wand and the bucket through the canvas
// view's press, drag and release, on a white picture at zoom 1.
#include <chrono>
#include <cmath>
#include <vector>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/busy_window.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pending_command.h"
#include "image/path/sub_path.h"
#include "platform/core/clock.h"
#include "platform/core/keyboard_state.h"
#include "support/setting_guard.h"
#include "views/canvas_fixture.h"

namespace {

using canvas_fixture::canvas_test;

// Registered as the picture's pending command, it hears the id of the next
// command opened on the picture.
struct next_command_log : paint::c_command {
    void on_next_command(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

class FillTools : public canvas_test {
protected:
    FillTools()
        : keep(paint::lasso_mode, paint::gradation_mode, paint::lasso_fill_opacity, paint::lasso_erase_opacity,
               paint::lasso_antialias, paint::lasso_add_mode, paint::gradation_opacity, paint::gradation_color_index,
               paint::gradation_blend_index, paint::wand_antialias)
    {
        colours.set_select_rgb(RGB(0, 0, 0));
        colours.set_back_rgb(RGB(255, 255, 255));
        paint::gradation_opacity = 256;
        paint::gradation_color_index = 1;
        paint::gradation_blend_index = 1;
        paint::lasso_antialias = false;
        paint::lasso_add_mode = false;
        // Alt lends the lasso its erase flag through the default bindings.
        if (paint::tool_data->bindings.empty())
            paint::tool_data->add_default_bindings();
    }
    ~FillTools() override
    {
        hold(18, false);
        hold(16, false);
    }

    // A fresh picture and holder in place of the ones open.
    void reopen(int w, int h)
    {
        close_windows();
        delete holder;
        holder = nullptr;
        if (paint::ui_mgr) {
            for (paint::c_image_window* win : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
                delete win;
            paint::delete_ui_mgr();
        }
        app.idle_pass();
        open(w, h);
    }
    paint::Layer* layer() { return pic->current_layer(); }
    paint::layer_pixel pixel(int x, int y) { return layer()->pixel_at(x, y); }
    int selection(int x, int y) { return pic->selection_bitmap()->at(x, y); }
    void select_everything(unsigned char v)
    {
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x)
                pic->selection_bitmap()->at(x, y) = v;
        pic->selection_exists = 1;
    }
    void hold(int vk, bool down)
    {
        platform::set_key_state(vk, down);
        if (down)
            paint::tool_data->key_down(vk, vk == 16 ? 1 : vk == 18 ? 2 : 0);
        else
            paint::tool_data->key_up(vk);
    }
    // A loop around the square (20, 20)-(80, 80) in 5-pixel steps; the
    // command open on the picture while it is dragged.
    int lasso_loop()
    {
        press_at(20, 20);
        const int corners[5][2] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}};
        for (int k = 0; k < 4; ++k)
            for (int i = 1; i <= 12; ++i)
                drag_at(corners[k][0] + (corners[k + 1][0] - corners[k][0]) * i / 12,
                        corners[k][1] + (corners[k + 1][1] - corners[k][1]) * i / 12);
        const int during = pic->command_id;
        release_at(20, 20);
        return during;
    }

    test::setting_guard keep;
    paint::ColorMgr colours;
    paint::BrushEngine engine;
};

TEST_F(FillTools, LassoFillsErasesAndSelectsItsInside)
{
    struct lasso_case {
        const char* what;
        int mode;
        bool alt, shift, add;
        int before;  // selection everywhere before, for the select modes
        int inside, outside;  // selection after (select modes)
    };
    const lasso_case cases[] = {
        {"paint", 1, false, false, false, 0, 0, 0},
        {"erase", 1, true, false, false, 0, 0, 0},
        {"replace", 2, false, false, false, 90, 255, 0},
        {"add with Shift", 2, false, true, false, 90, 255, 90},
        {"add by option", 2, false, false, true, 90, 255, 90},
        {"subtract", 2, true, false, false, 90, 0, 90},
    };
    for (const lasso_case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen(100, 100);
        tool(paint::tool_lasso);
        paint::lasso_mode = c.mode;
        paint::lasso_add_mode = c.add;
        paint::lasso_fill_opacity = 256;
        paint::lasso_erase_opacity = 128;
        if (c.mode == 2)
            select_everything((unsigned char)c.before);
        if (c.alt)
            hold(18, true);
        // Shift counts at the release.
        if (c.shift)
            key_state[key_state_shift] = 1;
        EXPECT_EQ(lasso_loop(), cmd::lasso_tool);
        hold(18, false);
        key_state[key_state_shift] = 0;
        EXPECT_EQ(pic->command_id, 0);
        EXPECT_EQ(pic->work_subpath, nullptr);
        if (c.mode == 1 && !c.alt) {
            EXPECT_EQ(pixel(50, 50).red, 0);
            EXPECT_EQ(pixel(50, 50).alpha, 255);
            EXPECT_EQ(pixel(5, 5).red, 255);
            EXPECT_EQ(pixel(95, 95).red, 255);
        } else if (c.mode == 1) {
            // Erased at opacity 128 of 256.
            EXPECT_NEAR(pixel(50, 50).alpha, 128, 2);
            EXPECT_EQ(pixel(5, 5).alpha, 255);
        } else {
            EXPECT_EQ(selection(50, 50), c.inside);
            EXPECT_EQ(selection(5, 5), c.outside);
        }
    }
}

// Shift pressed while another window had the keyboard never comes as a key:
// only the press itself says it is held, and the tool reads it from there.
TEST_F(FillTools, AShiftOnlyThePressReportsCounts)
{
    open(128, 128);
    tool(paint::tool_gradation);
    paint::gradation_mode = 1;
    ASSERT_EQ(key_state[key_state_shift], 0);
    const POINT from = at(10, 50), to = at(110, 52);
    ui.down(control(), from.x, from.y, 1, platform::mod_shift);
    ui.run_pending();
    EXPECT_EQ(key_state[key_state_shift], 1);
    ui.move(control(), to.x, to.y, platform::mod_shift);
    ui.run_pending();
    ui.up(control(), to.x, to.y, 1, platform::mod_shift);
    ui.run_pending();
    // A horizontal gradation, as with Shift held.
    for (int x = 0; x < 128; ++x)
        ASSERT_EQ(pixel(x, 0).red, pixel(x, 127).red) << x;
    // Released where we never hear of it: the next pointer event without it
    // lets it go, and the idle poll of the keys follows.
    ui.move(control(), from.x, from.y);
    ui.run_pending();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    paint::tool_data->poll_keys();
    EXPECT_EQ(key_state[key_state_shift], 0);
}

TEST_F(FillTools, LassoClickDeselects)
{
    open(100, 100);
    tool(paint::tool_lasso);
    paint::lasso_mode = 2;
    press_at(30, 30);
    drag_at(32, 31);
    release_at(33, 33);
    EXPECT_EQ(app.executed_commands, std::vector<int>{cmd::deselect});
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->command_id, 0);
}

TEST_F(FillTools, GradationLaysOneRecordAlongTheDrag)
{
    open(128, 128);
    tool(paint::tool_gradation);
    paint::gradation_mode = 1;
    next_command_log log;
    pic->begin_command(1, &log);
    const std::size_t records = pic->undo_list.size();
    press_at(10, 50);
    drag_at(60, 50);
    drag_at(110, 50);
    release_at(110, 50);
    EXPECT_EQ(log.ids, std::vector<int>{cmd::brush_line});
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->command_id, 0);
    int previous = -1;
    for (int x = 0; x < 128; ++x) {
        const int v = pixel(x, 50).red;
        for (int y : {0, 64, 127})
            ASSERT_EQ(pixel(x, y).red, v) << x << "," << y;
        ASSERT_GE(v, previous) << x;
        previous = v;
        if (x <= 10) {
            ASSERT_EQ(v, 0) << x;
        }
        if (x >= 110) {
            ASSERT_GE(v, 254) << x;
        }
    }

    // With Shift a drag a little off the line paints a horizontal one.
    reopen(128, 128);
    tool(paint::tool_gradation);
    key_state[key_state_shift] = 1;
    press_at(10, 50);
    drag_at(110, 52);
    release_at(110, 52);
    key_state[key_state_shift] = 0;
    for (int x = 0; x < 128; ++x)
        ASSERT_EQ(pixel(x, 0).red, pixel(x, 127).red) << x;
    EXPECT_EQ(pixel(5, 64).red, 0);
    EXPECT_GE(pixel(120, 64).red, 254);

    // Circular: dark at the centre, light beyond the radius.
    reopen(128, 128);
    tool(paint::tool_gradation);
    paint::gradation_mode = 2;
    press_at(64, 64);
    drag_at(94, 64);
    release_at(94, 64);
    EXPECT_LT(pixel(64, 64).red, 10);
    EXPECT_LT(pixel(64, 80).red, pixel(64, 90).red);
    EXPECT_GE(pixel(64, 100).red, 254);
    EXPECT_GE(pixel(5, 5).red, 254);

    // A release on the start pixel paints nothing and pushes no record.
    reopen(128, 128);
    tool(paint::tool_gradation);
    const std::size_t before = pic->undo_list.size();
    press_at(40, 40);
    drag_at(40.2, 40.3);
    release_at(40, 40);
    EXPECT_EQ(pic->undo_list.size(), before);
    EXPECT_EQ(pixel(40, 40).red, 255);
}

TEST_F(FillTools, AWandClickIsOneCommandAndOneRecord)
{
    open(100, 100);
    tool(paint::tool_magic_wand);
    paint::wand_antialias = false;
    next_command_log log;
    pic->begin_command(1, &log);
    const std::size_t records = pic->undo_list.size();
    press_at(30, 30);
    release_at(30, 30);
    EXPECT_EQ(log.ids, std::vector<int>{cmd::magic_wand_tool});
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(selection(30, 30), 255);
    EXPECT_EQ(selection(99, 99), 255);

    // A bucket press on a hidden layer does nothing.
    tool(paint::tool_bucket);
    layer()->visible = false;
    const std::size_t after_wand = pic->undo_list.size();
    press_at(30, 30);
    release_at(30, 30);
    EXPECT_EQ(pic->undo_list.size(), after_wand);
    EXPECT_EQ(pixel(30, 30).red, 255);
}

// A bucket click on an 8000 x 8000 picture takes long: between its parts the
// window repaints and a timer ticks, while the click's own result is that of
// a click that never let go.
TEST_F(FillTools, ABigBucketClickKeepsTheWindowAnswering)
{
    open(8000, 8000);
    tool(paint::tool_bucket);
    // The program's clock follows real time from here, as on the desktop.
    const std::uint32_t base = ui.screen().time();
    const auto start = std::chrono::steady_clock::now();
    platform::set_clock([base, start] {
        return base + std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    });
    struct watch {
        bool open = false;
        int answers = 0, ticks_inside = 0, ticks_after = 0;
        bool paint_waits_at_open = false, paint_waits_at_close = false;
    };
    static watch seen;
    seen = watch{};
    const HWND window = control()->Handle();
    set_busy_window_observer([window](busy_event e) {
        RECT waiting{};
        if (e == busy_event::opened)
            seen.open = true, seen.paint_waits_at_open = GetUpdateRect(window, &waiting, FALSE);
        else if (e == busy_event::closed)
            seen.open = false, seen.paint_waits_at_close = GetUpdateRect(window, &waiting, FALSE);
        else
            ++seen.answers;
    });
    const auto timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, std::uintptr_t, DWORD) {
        ++(seen.open ? seen.ticks_inside : seen.ticks_after);
    });
    // The window has something to paint when the click begins.
    InvalidateRect(window, nullptr, FALSE);
    press_at(4000, 4000);
    InvalidateRect(window, nullptr, FALSE);
    release_at(4000, 4000);
    KillTimer(nullptr, timer);
    set_busy_window_observer(nullptr);
    platform::set_clock([this] { return ui.screen().time(); });

    EXPECT_GT(seen.answers, 0);
    EXPECT_GT(seen.ticks_inside, 0);
    EXPECT_TRUE(seen.paint_waits_at_open);
    EXPECT_FALSE(seen.paint_waits_at_close);
    // The whole picture took the colour, and one undo gives it back.
    for (const POINT p : {POINT{0, 0}, POINT{7999, 0}, POINT{4000, 4000}, POINT{0, 7999}, POINT{7999, 7999}})
        EXPECT_EQ(pixel(p.x, p.y).red, 0) << p.x << "," << p.y;
    pic->undo();
    EXPECT_EQ(pixel(7999, 7999).red, 255);
}

}  // namespace
