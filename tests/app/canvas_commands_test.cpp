// The canvas view inside the real application on the headless screen: the
// view commands and their enabled states through the dispatcher, the
// default keys, new views, the right button (eyedropper, layer menu), and
// the symmetry references the brush engine reads.
#include "app_fixture.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "app/accessors.h"
#include "app/command_dispatch.h"
#include "app/documents.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_mgr.h"
#include "platform/gdi/raster.h"
#include "platform/user/message_queue.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/vcl/menus.h"
#include "tools/tool_data.h"
#include "ui/window_manager.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"
#include "views/view_holder.h"

namespace app_test {
namespace {

// The tests send commands, keys and mouse input to a canvas view in the running program, then read
// back the view's fields, the chosen colours or the layer's pixels. Input goes through the
// dispatcher or the headless screen where routing matters, and straight to the view where a state
// between two steps is of interest. Much of what steers the view is global, such as the held keys,
// the eyedropper target and the popup menu runner, so tests set what they depend on. Pixels
// written to a layer reach the screen only after a recomposite and a repaint.
constexpr int right_button = 3;

// Gives each test a 256 x 256 picture in a shown window, with the view centred on (128, 128) at
// zoom 1 and angle 0. Many expected numbers below rest on this start.
class CanvasCommands : public app_fixture {
protected:
    void SetUp() override
    {
        start();
        // The presets are the command's input, so they are set before it runs.
        paint::preset_image_width = 256;
        paint::preset_image_height = 256;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        pic = dynamic_cast<paint::Pic*>(paint::get_active_picture());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_NE(pic, nullptr);
        view = paint::active_canvas_view();
        ASSERT_NE(view, nullptr);
        canvas = view->canvas_control;
        window()->Show();
        idle();
        // Replaces whatever zoom and position the new view chose for itself once its window is
        // shown.
        view->set_view(128, 128, 1, 0);
        idle();
    }
    void TearDown() override
    {
        // The runners are lambdas that refer to locals of the test body, which are gone by now; a
        // menu opened during teardown must not reach them.
        paint::popup_menu_runner = nullptr;
        // The key states are global, and a key left down would change how the next test's clicks
        // are read.
        for (unsigned char& k : key_state)
            k = 0;
        app_fixture::TearDown();
    }
    // The canvas sits inside other controls; this climbs to the outermost one, the window that is
    // shown and gets the messages.
    TControl* window()
    {
        TControl* w = canvas;
        while (w->Parent())
            w = w->Parent();
        return w;
    }
    HWND window_handle() { return dynamic_cast<TWinControl*>(window())->Handle(); }
    // The view point of a picture point.
    POINT at(int px, int py)
    {
        // The half aims at the middle of the picture pixel, so that cutting the result to whole
        // view points does not slip to a neighbour.
        const paint::Pos2d v = view->pic_to_view(px + 0.5, py + 0.5);
        return POINT{LONG(v.x), LONG(v.y)};
    }
    void right_click(int px, int py)
    {
        const POINT v = at(px, py);
        harness.screen().advance(1000);  // never a double click
        harness.down(canvas, v.x, v.y, right_button);
        harness.up(canvas, v.x, v.y, right_button);
        harness.run_pending();
    }
    void key(unsigned vk, unsigned modifiers = 0)
    {
        // Keystrokes go to the active window, so the view's own window is made active first.
        harness.screen().activate(platform::window_surface_id(window_handle()), true);
        // Ctrl is pressed and released as a key of its own around the other one, as on a keyboard;
        // other modifiers are passed only as flags.
        if (modifiers & platform::mod_ctrl)
            harness.screen().key_down(VK_CONTROL, platform::mod_ctrl);
        harness.screen().key_down(vk, modifiers);
        harness.screen().key_up(vk, modifiers);
        if (modifiers & platform::mod_ctrl)
            harness.screen().key_up(VK_CONTROL, 0);
        idle();
    }
    // Writes one pixel straight into the layer's 64 x 64 tile, four bytes each in the order blue,
    // green, red, alpha. Pixel (60, 70) lies in tile (0, 1) at byte (6 * 64 + 60) * 4 = 1776. It
    // becomes visible only after show_changes().
    void put_pixel(paint::Layer* layer, int x, int y, paint::layer_pixel p)
    {
        auto* tile = layer->base_tile(x / 64, y / 64);
        // Asked before alloc(), which gives the tile its data; afterwards a new tile could not be
        // told from an old one.
        const bool fresh = !tile->data;
        if (fresh)
            paint::get_tile_mgr()->alloc(tile);
        paint::t_tile_w<64, 4> w(tile);
        // A new tile's buffer may hold old bytes, which would show up as stray pixels around the
        // one written.
        if (fresh)
            std::memset(w.pixels, 0, 64 * 64 * 4);
        unsigned char* d = w.pixels + ((y % 64) * 64 + x % 64) * 4;
        d[0] = p.blue, d[1] = p.green, d[2] = p.red, d[3] = p.alpha;
        // The write bypasses the picture, so it has to be told which tile to composite again.
        pic->mark_tile_dirty(layer, x / 64, y / 64);
    }
    // The order counts: the picture's composite first, then the view's tiles made from it, then
    // the window. The eyedropper's screen targets read what this last step painted.
    void show_changes()
    {
        pic->recomposite_dirty(1);
        view->mark_all_tiles_dirty();
        idle();
        view->render_visible();
        view->paint();
        idle();
    }
    static COLORREF select_colour()
    {
        const Rgb c = paint::get_select_color_bytes();
        return RGB(c.r, c.g, c.b);
    }
    static COLORREF back_colour()
    {
        const Rgb c = paint::get_back_color_bytes();
        return RGB(c.r, c.g, c.b);
    }

    paint::Pic* pic = nullptr;
    paint::CanvasView* view = nullptr;
    TControl* canvas = nullptr;
};

TEST_F(CanvasCommands, EnabledStatesFollowTheView)
{
    struct Case {
        const char* name;
        int id;
        // Runs after the common reset in the loop, so a case states only how it differs from the
        // plain view.
        std::function<void()> before;
        bool enabled;
    };
    const Case cases[] = {
        {"1:1 at zoom 1", cmd::actual_size, [] {}, false},
        {"1:1 at zoom 2", cmd::actual_size, [&] { view->set_zoom(2); }, true},
        {"fit rotated, already fitted", cmd::fit_to_window, [&] { view->fit_picture_rotated(); }, false},
        {"zoom in at the maximum", cmd::zoom_in, [&] { view->set_zoom(paint::get_max_zoom()); }, false},
        {"zoom in below it", cmd::zoom_in, [] {}, true},
        {"zoom out at the minimum", cmd::zoom_out, [&] { view->set_zoom(paint::get_min_zoom()); }, false},
        {"ruler turn, ruler off", cmd::ruler_change_axis, [] {}, false},
        {"ruler turn, ruler on", cmd::ruler_change_axis, [&] { paint::toggle_ruler(pic); }, true},
        {"new tab, tab strip shown", cmd::new_tab, [] {}, true},
        {"new tab, tab strip hidden", cmd::new_tab, [] { paint::toggle_tab_strip(); }, false},
        {"next view, one view", cmd::next_view, [] {}, false},
        {"home, at home with a mirror flag", cmd::reset_view, [&] { view->set_mirror_h(true); }, false},
        {"home, turned", cmd::reset_view, [&] { view->rotate_by(0.5); }, true},
        {"an id the group does not have", 0x8B60, [] {}, false},
        {"presets, always", cmd::load_vanishing_point1, [] {}, true},
        {"ruler, with a picture", cmd::ruler, [] {}, true},
    };
    // The loop does not bring the tab strip back once a case has hidden it, so a case that needs
    // it shown has to stand above that one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->set_view(128, 128, 1, 0);
        view->mirror_h = view->mirror_v = 0;
        pic->ruler_shown = 0;
        c.before();
        EXPECT_EQ(paint::is_cmd_enabled(c.id), c.enabled);
    }
    // Home puts everything back.
    view->set_mirror_h(true);
    view->set_mirror_v(true);
    // Moving the view is what enables the command: the table shows that a mirror flag alone leaves
    // it disabled, though running it clears both flags.
    view->set_view(40, 50, 2, 1);
    paint::exec_cmd(cmd::reset_view);
    EXPECT_EQ(view->mirror_h, 0);
    EXPECT_EQ(view->mirror_v, 0);
    EXPECT_EQ(view->zoom, 1);
    EXPECT_EQ(view->angle, 0);
    EXPECT_EQ(view->center_x, 128);
    EXPECT_EQ(view->center_y, 128);
    // An id outside the table does nothing.
    view->set_zoom(2);
    // Sent straight to the view, past the dispatcher's table, so the view's own handling of an
    // unknown id is tested.
    view->view_command(0x8B60);
    EXPECT_EQ(view->zoom, 2);
}

TEST_F(CanvasCommands, AScrollDropsAStaleKeyMessage)
{
    // The two ages stand on either side of the limit: 99 still scrolls, 100 does not.
    for (std::uint32_t age : {99u, 100u}) {
        SCOPED_TRACE(age);
        view->set_view(128, 128, 1, 0);
        // The message does nothing by itself; it only carries the time at which it was posted.
        PostMessageA(window_handle(), WM_NULL, 0, 0);
        harness.screen().advance(age);
        MSG m;
        // Taking it off the queue makes it the last message received, by now as old as the clock
        // was advanced.
        ASSERT_TRUE(PeekMessageA(&m, window_handle(), WM_NULL, WM_NULL, PM_REMOVE));
        const double before = view->center_x;
        view->view_command(cmd::scroll_left);
        // At zoom 1 the step is 100 picture pixels, so the centre goes from 128 to 28, or stays at
        // 128 when the message is too old.
        if (age < 100)
            EXPECT_EQ(view->center_x, before - 100);
        else
            EXPECT_EQ(view->center_x, before);
    }
}

TEST_F(CanvasCommands, NewViewsOfThePicture)
{
    // Compared as a difference, so the test does not depend on how many windows start-up opens.
    const int windows = paint::ui_mgr->windows.size();
    paint::exec_cmd(cmd::new_view);
    idle();
    EXPECT_EQ(paint::ui_mgr->windows.size(), windows + 1);
    ASSERT_EQ(app()->open_views.size(), 2);
    EXPECT_EQ(app()->open_views[1]->picture(), pic);
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::next_view));

    // mirrored: a zoom of the first view reaches the second
    view->view_command(cmd::new_mirrored_view);
    idle();
    ASSERT_EQ(app()->open_views.size(), 3);
    paint::CanvasView* second = paint::c_view::get_canvas_view(dynamic_cast<paint::c_view*>(app()->open_views[2]));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(view->linked_view, second);
    EXPECT_EQ(second->mirror_h, 1);
    // the linked view keeps the same share of its own area
    const double linked_zoom = second->zoom;
    // The newer views took over as active; the link is tested from the first one, so that is made
    // active again.
    app()->set_active_view(app()->open_views[0]);
    view->set_zoom(2);
    idle();
    // The first view went from zoom 1 to 2, so the second doubles whatever zoom it had; the two
    // need not be equal.
    EXPECT_NEAR(second->zoom, 2 * linked_zoom, 1e-9);

    // a holder without a control
    view->view_command(cmd::new_view_without_window);
    idle();
    ASSERT_EQ(app()->open_views.size(), 4);
    auto* holder = dynamic_cast<paint::c_view*>(app()->open_views[3]);
    ASSERT_NE(holder, nullptr);
    // Such a holder still counts among the open views, so code that walks the list has to expect
    // null here.
    EXPECT_EQ(holder->control, nullptr);
    EXPECT_EQ(holder->canvas_view, nullptr);
}

TEST_F(CanvasCommands, VectorLayersRefuseOnlyTheVerticalMirror)
{
    // Setting the flag is enough to change the enabled state; the layer needs no vector content
    // for it.
    pic->current_layer()->vector_flag = 1;
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::mirror_view_vertically));
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::mirror_view));
    pic->current_layer()->vector_flag = 0;
}

TEST_F(CanvasCommands, DefaultKeysReachTheViewCommands)
{
    // The ruler has to be on before S is pressed, as the ruler turn is disabled without it.
    key('R', platform::mod_ctrl);
    EXPECT_TRUE(pic->ruler_shown);
    paint::ruler_type = 1;
    view->ruler_points[0] = paint::Pos2d(10, 10);
    view->ruler_points[1] = paint::Pos2d(20, 10);
    key('S');
    // The second point turned a quarter about the first: its offset (10, 0) became (0, -10), which
    // puts it at (10, 0).
    EXPECT_NEAR(view->ruler_points[1].x, 10, 1e-9);
    EXPECT_NEAR(view->ruler_points[1].y, 0, 1e-9);
    key('H');
    EXPECT_EQ(view->mirror_h, 1);
    const double zoom = view->zoom;
    // VK_PRIOR is Page Up. Only the direction of the zoom is checked, not the size of its step.
    key(VK_PRIOR);
    EXPECT_GT(view->zoom, zoom);
}

TEST_F(CanvasCommands, CtrlRightClickListsTheLayersUnderThePoint)
{
    paint::Layer* bottom = pic->current_layer();
    paint::Layer* hidden = pic->new_layer(1, "hidden");
    paint::Layer* clear = pic->new_layer(2, "clear");
    paint::Layer* top = pic->new_layer(3, "top");
    put_pixel(bottom, 60, 70, {10, 20, 30, 255});
    put_pixel(hidden, 60, 70, {10, 20, 30, 255});
    hidden->visible = 0;
    // One pixel beside the click, in the same tile: the layer has data there but is transparent at
    // the point itself, so it must not be listed.
    put_pixel(clear, 61, 70, {10, 20, 30, 255});
    put_pixel(top, 60, 70, {90, 90, 90, 255});
    show_changes();
    // Neither of the layers that can be listed is current, so the change seen below can only come
    // from the menu.
    pic->set_current_layer(clear);
    std::vector<std::string> captions;
    // Stands in for the user: notes the captions and returns the item to choose, or null for a
    // menu closed without a choice. The list runs from the top layer down, so item 1 is the bottom
    // layer.
    paint::popup_menu_runner = [&](TMenuItem* menu, int, int) -> TMenuItem* {
        for (int i = 0; i < menu->Count(); ++i)
            captions.push_back(menu->Items(i)->Caption.c_str());
        return menu->Count() > 1 ? menu->Items(1) : nullptr;
    };
    // A colour that no layer has, so an eyedropper pick by the same click would be noticed.
    paint::set_select_color(RGB(1, 2, 3));
    key_state[key_state_ctrl] = 1;
    right_click(60, 70);
    key_state[key_state_ctrl] = 0;
    EXPECT_EQ(captions, (std::vector<std::string>{"top", bottom->name.c_str()}));
    EXPECT_EQ(pic->current_layer(), bottom);
    EXPECT_EQ(select_colour(), RGB(1, 2, 3));
    // The menu opens during the click, and the view must not be left believing that the button is
    // still down.
    EXPECT_EQ(view->right_held, 0);
}

TEST_F(CanvasCommands, RightButtonByKeysAndRuler)
{
    struct Case {
        const char* name;
        const char* keys;
        bool ruler;
        bool picks;
        int drag_mode;  // stroke_tool after the press
        bool menu;
    };
    // Only the plain button picks a colour. With the ruler on, each of the three keys starts a
    // ruler drag of its own; with it off, Ctrl opens the layer menu and the other two do nothing.
    const Case cases[] = {
        {"plain", "", false, true, 0, false},
        {"plain, ruler on", "", true, true, 0, false},
        {"Alt, ruler off", "alt", false, false, 0, false},
        {"Alt, ruler on", "alt", true, false, 23, false},
        {"Space, ruler off", "space", false, false, 0, false},
        {"Space, ruler on", "space", true, false, 24, false},
        {"Ctrl, ruler off", "ctrl", false, false, 0, true},
        {"Ctrl, ruler on", "ctrl", true, false, 25, false},
    };
    put_pixel(pic->current_layer(), 30, 30, {200, 100, 50, 255});
    show_changes();
    int menus = 0;
    paint::popup_menu_runner = [&](TMenuItem*, int, int) -> TMenuItem* {
        ++menus;
        return nullptr;
    };
    paint::spuit_target = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pic->ruler_shown = c.ruler;
        paint::set_select_color(RGB(1, 2, 3));
        menus = 0;
        const std::string k = c.keys;
        // Each of the three entries is written in each round, which also releases the key of the
        // round before.
        key_state[key_state_alt] = k == "alt";
        key_state[key_state_space] = k == "space";
        key_state[key_state_ctrl] = k == "ctrl";
        const POINT v = at(30, 30);
        // Pressed straight on the view, so that the drag mode can be read between press and
        // release.
        view->right_down(v.x, v.y, 0);
        EXPECT_EQ(view->stroke_tool, c.drag_mode);
        view->right_up(v.x, v.y, 0);
        EXPECT_EQ(view->stroke_tool, 0);
        EXPECT_EQ(select_colour(), c.picks ? RGB(200, 100, 50) : RGB(1, 2, 3));
        EXPECT_EQ(menus, c.menu ? 1 : 0);
    }
    // An active ui mode takes the button first.
    key_state[key_state_ctrl] = 0;
    view->view_command(cmd::rotational_symmetry);
    // Moved off the middle on purpose: the click puts it back to 128, half of 256, and ends the
    // mode instead of picking a colour.
    view->rot_center_x = 5;
    right_click(30, 30);
    EXPECT_EQ(view->rot_center_x, 128);
    EXPECT_EQ(view->ui_mode, nullptr);
}

TEST_F(CanvasCommands, EyedropperTargets)
{
    paint::Layer* layer = pic->current_layer();
    put_pixel(layer, 40, 40, {200, 100, 50, 255});
    show_changes();
    const POINT v = at(40, 40);
    // The display differs from the document by up to 3 per channel: the
    // document's exact colour. Screen pixels are read from what the window
    // last showed.
    const TPoint screen = canvas->ClientToScreen(TPoint(v.x, v.y));
    // The displayed colour is kept as well, since the plain screen target must return this one
    // even where it differs from the document.
    const COLORREF shown = read_screen_pixel(screen.x, screen.y);
    ASSERT_LE(std::abs(int(GetRValue(shown)) - 200), 3);

    struct Case {
        const char* name;
        int target;
        int x, y;  // view point
        bool changes;
        COLORREF expected;
    };
    // Left of the picture's edge, where there is a screen colour but no document colour.
    const POINT outside_picture = at(-20, 40);
    // Targets 1 and 2 leave the colour alone where the document has nothing to offer. Target 4
    // falls back to the screen there, so it changes the colour even beside the picture.
    const Case cases[] = {
        {"all layers, on the picture", 1, v.x, v.y, true, RGB(200, 100, 50)},
        {"all layers, beside it", 1, outside_picture.x, outside_picture.y, false, 0},
        {"active layer, on the picture", 2, v.x, v.y, true, RGB(200, 100, 50)},
        {"active layer, transparent pixel", 2, at(41, 41).x, at(41, 41).y, false, 0},
        {"screen pixel", 3, v.x, v.y, true, shown},
        {"screen, on the picture", 4, v.x, v.y, true, RGB(200, 100, 50)},
        {"screen, beside the picture", 4, outside_picture.x, outside_picture.y, true,
            read_screen_pixel(canvas->ClientToScreen(TPoint(outside_picture.x, outside_picture.y)).x,
                canvas->ClientToScreen(TPoint(outside_picture.x, outside_picture.y)).y)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint::spuit_target = c.target;
        // A known colour before each pick, so that a pick which does nothing can be told from one
        // that does.
        paint::set_select_color(RGB(1, 2, 3));
        view->pick_color(c.x, c.y);
        EXPECT_EQ(select_colour(), c.changes ? c.expected : RGB(1, 2, 3));
    }
    // What the screen shows over the picture: within 3 per channel of the
    // document it is the document's colour, further off the screen's.
    paint::spuit_target = 4;
    // The first colour is off by exactly 3 in each channel and still counts as the document's; in
    // the second, red alone is off by 4, which is enough for the screen's.
    for (const auto& [display, expected] : {std::pair{RGB(203, 97, 53), RGB(200, 100, 50)},
                                            std::pair{RGB(204, 100, 50), RGB(204, 100, 50)}}) {
        // Drawn over the view's own output. No idle() follows before the pick, as a repaint could
        // wipe it out.
        SetPixel(view->canvas->Handle(), v.x, v.y, display);
        view->pick_color(v.x, v.y);
        EXPECT_EQ(select_colour(), expected);
    }
    paint::spuit_target = 1;
    view->pick_layer_color_bg(v.x, v.y);
    EXPECT_EQ(back_colour(), RGB(200, 100, 50));
}

TEST_F(CanvasCommands, TheEyedropperToolPicksOnClickAndDrag)
{
    put_pixel(pic->current_layer(), 40, 40, {200, 100, 50, 255});
    put_pixel(pic->current_layer(), 80, 40, {20, 40, 60, 255});
    show_changes();
    paint::spuit_target = 1;
    paint::tool_data->current_tool = paint::tool_eyedropper;
    paint::set_select_color(RGB(1, 2, 3));
    const POINT a = at(40, 40), b = at(80, 40);
    // The colour is checked before the button is released, so the press alone has to pick it.
    harness.down(canvas, a.x, a.y);
    harness.run_pending();
    EXPECT_EQ(select_colour(), RGB(200, 100, 50));
    // The button is still down, so this move is a drag; it ends over the second painted pixel.
    harness.move(canvas, b.x, b.y);
    harness.run_pending();
    EXPECT_EQ(select_colour(), RGB(20, 40, 60));
    harness.up(canvas, b.x, b.y);
    harness.run_pending();
}

TEST_F(CanvasCommands, SymmetryFollowsTheActiveView)
{
    view->rot_center_x = 10, view->rot_center_y = 20;
    view->mirror_mode.axis_point = paint::Pos2d(30, 40);
    view->mirror_mode.axis_angle = 0.25;
    // The new view becomes the active one, so the first query below must answer with its values
    // and not with those just set.
    paint::exec_cmd(cmd::new_view);
    idle();
    paint::CanvasView* second = paint::active_canvas_view();
    ASSERT_NE(second, view);
    second->rot_center_x = 70, second->rot_center_y = 80;
    double x = 0, y = 0;
    paint::services().active_view_rot_center(x, y);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    // Nothing is written to either view here; switching the active one is enough to change the
    // answers.
    app()->set_active_view(app()->open_views[0]);
    paint::services().active_view_rot_center(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    paint::services().active_view_mirror_point(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(paint::services().active_view_mirror_angle(), 0.25);
}

TEST_F(CanvasCommands, MirrorPaintingUsesTheActiveViewsAxis)
{
    view->mirror_mode.axis_point = paint::Pos2d(60, 0);
    paint::exec_cmd(cmd::new_view);
    idle();
    paint::CanvasView* second = paint::active_canvas_view();
    ASSERT_NE(second, view);
    second->mirror_mode.axis_point = paint::Pos2d(150, 0);
    TControl* w = second->canvas_control;
    // SetUp showed only the first view's window; the second needs its own to be shown before it
    // can take the stroke.
    while (w->Parent())
        w = w->Parent();
    w->Show();
    idle();
    second->set_view(128, 128, 1, 0);
    idle();
    paint::mirror_symmetry = true;
    // Maps through the second view, where at() would use the first.
    auto point = [&](double px, double py) {
        const paint::Pos2d v = second->pic_to_view(px, py);
        return POINT{LONG(v.x), LONG(v.y)};
    };
    const POINT a = point(100, 100), b = point(100, 160);
    harness.down(second->canvas_control, a.x, a.y);
    // Twelve moves of 5 pixels, 10 ms apart, take the stroke from y = 100 to 160, so y = 130 lies
    // in its middle.
    for (int i = 1; i <= 12; ++i) {
        harness.screen().advance(10);
        harness.move(second->canvas_control, a.x, a.y + (b.y - a.y) * i / 12);
    }
    harness.up(second->canvas_control, b.x, b.y);
    idle();
    // A global that this class's TearDown does not reset, so it is switched off here.
    paint::mirror_symmetry = false;
    paint::Layer* layer = pic->current_layer();
    // The stroke runs along x = 100. About the axis at 150 its mirror image falls on 2 * 150 - 100
    // = 200; about the other view's axis at 60 it would fall on 20.
    EXPECT_GT(layer->pixel_at(100, 130).alpha, 0);
    EXPECT_GT(layer->pixel_at(200, 130).alpha, 0);  // about the active view's axis
    EXPECT_EQ(layer->pixel_at(20, 130).alpha, 0);   // not the other view's
}

}  // namespace
}  // namespace app_test
