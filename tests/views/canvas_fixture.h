// A canvas view as the program opens it: fake services with tile managers,
// a zoom list, the window shell's message queue, script-handle and script
// counts, a command table that binds one key to the brush tool; the
// settings registry, tool data and tool brushes; a holder whose canvas
// control sits as a tab of a plain image window.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/params/brush_param_table.h"
#include "foundation/app_globals.h"
#include "foundation/key_state.h"
#include "foundation/settings/settings_registry.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/raster.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/document/pic_thumbnails.h"
#include "platform/core/screen_size.h"
#include "support/program_folder_scope.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "ui/shell_fakes.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"
#include "views/view_fixture.h"
#include "views/view_holder.h"

namespace canvas_fixture {

constexpr int brush_key = 'B';  // bound to the brush-tool command

struct canvas_app : test::shell_services {
    std::vector<double> zoom_steps{0.25, 0.5, 1, 2, 4};
    int registered = 0, released = 0;
    std::vector<paint::PicView*> resumed;
    std::function<void()> on_plugin_lookup;  // may throw
    int command_table = 0;

    paint::c_cmd_info_list* create_command_table() override
    {
        return reinterpret_cast<paint::c_cmd_info_list*>(&command_table);
    }
    int find_command_by_shortcut(paint::c_cmd_info_list*, unsigned modifiers, int key) override
    {
        return key == brush_key && modifiers == 0 ? 35841 : 0x8000;
    }
    double get_next_zoom(double z) override
    {
        for (double s : zoom_steps)
            if (s > z + 1e-9)
                return s;
        return z;
    }
    double get_prev_zoom(double z) override
    {
        for (auto it = zoom_steps.rbegin(); it != zoom_steps.rend(); ++it)
            if (*it < z - 1e-9)
                return *it;
        return z;
    }
    int register_canvas_handle(paint::PicView*) override { return registered++; }
    std::function<void()> on_release;
    void release_canvas_handle(paint::PicView*, int) override
    {
        ++released;
        if (on_release)
            on_release();
    }
    void resume_script(paint::PicView* view) override { resumed.push_back(view); }
    AnsiString plugin_tool_name(int) override
    {
        if (on_plugin_lookup)
            on_plugin_lookup();
        return "";
    }
    // The holders are the test's; closing a tab only forgets the view.
    void close_view(paint::i_document_view* view) override
    {
        if (current == view)
            current = nullptr;
    }
};

class canvas_test : public ::testing::Test {
protected:
    canvas_test()
    {
        previous_ = paint::install_services(&app);
        platform::set_screen_size(1280, 1024);
        settings_registry = new paint::c_config;
        settings_registry->load();
        paint::tool_data = new paint::c_tool_data;
        brushes.create_tool_brushes();
    }
    ~canvas_test() override
    {
        close_windows();
        delete holder;
        holder = nullptr;
        drop_ui_mgr();
        app.idle_pass();
        pic.reset();
        delete paint::tool_data;
        paint::tool_data = nullptr;
        delete settings_registry;
        settings_registry = nullptr;
        for (unsigned char& k : key_state)
            k = 0;
        platform::set_screen_size(0, 0);
        paint::install_services(previous_);
    }

    // A white w x h picture with one layer, shown by a holder in a tab.
    void open(int w = 100, int h = 100)
    {
        pic = view_fixture::make_picture(app.mgr, w, h, [](int, int) { return view_fixture::rgb{255, 255, 255}; });
        // A test that opens a fresh picture again drops the manager it made.
        drop_ui_mgr();
        paint::create_ui_mgr();
        ui.run_pending();
        holder = new paint::c_view(pic.get(), false);
        app.current = holder;
        // the tab set's idle refresh shows the active tab's control
        paint::ui_mgr->find_window_of_view(holder)->pages->refresh();
        ui.run_pending();
        view()->render_visible();
    }

    // The window manager and the windows it still holds go.
    static void drop_ui_mgr()
    {
        if (!paint::ui_mgr)
            return;
        for (paint::c_image_window* w : std::vector(paint::ui_mgr->windows.begin(), paint::ui_mgr->windows.end()))
            delete w;
        paint::delete_ui_mgr();
    }

    // The image windows close; their tabs let go of the views.
    void close_windows()
    {
        if (paint::ui_mgr)
            for (int i = paint::ui_mgr->windows.size() - 1; i >= 0; --i)
                paint::ui_mgr->close_window(paint::ui_mgr->windows[i]);
    }

    paint::CanvasView* view() { return holder->canvas_view; }
    paint::TCUI* control() { return holder->control; }
    paint::c_brush* brush() { return paint::get_current_brush(); }

    // A layer over the others, opaque red only inside [x0, x1) x [y0, y1),
    // with its thumbnail drawn.
    paint::Layer* add_layer(const char* name, int x0, int y0, int x1, int y1)
    {
        auto* layer = new paint::Layer(pic.get());
        layer->name = name;
        pic->layers->insert(pic->layers->count(), layer);
        pic->rebuild_tree();
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                paint::t_tile<64, 4>* tile = layer->base_tile(c, r);
                if (!tile->data)
                    app.mgr.alloc(tile);
                paint::t_tile_w<64, 4> px(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int gx = c * 64 + x, gy = r * 64 + y;
                        const bool in = gx >= x0 && gx < x1 && gy >= y0 && gy < y1;
                        unsigned char* p = px.pixels + (y * 64 + x) * 4;
                        p[0] = p[1] = 0;
                        p[2] = in ? 255 : 0;
                        p[3] = in ? 255 : 0;
                    }
                pic->mark_tile_dirty(nullptr, c, r);
            }
        pic->recomposite_dirty(1);
        std::int32_t budget = 1000;
        std::uint8_t done = 1;
        paint::update_layer_thumbnails(pic.get(), budget, done, 2);
        return layer;
    }

    void tool(short t) { paint::tool_data->current_tool = t; }

    // The view point of a picture point, in whole pixels.
    POINT at(double px, double py)
    {
        const paint::Pos2d v = view()->pic_to_view(px, py);
        return POINT{int(std::lround(v.x)), int(std::lround(v.y))};
    }
    void press_at(double px, double py) { const POINT v = at(px, py); press(v.x, v.y); }
    void drag_at(double px, double py) { const POINT v = at(px, py); drag(v.x, v.y); }
    void release_at(double px, double py) { const POINT v = at(px, py); release(v.x, v.y); }

    // The control's mouse, through its messages.
    void press(int x, int y, int button = 1) { ui.down(control(), x, y, button), ui.run_pending(); }
    void drag(int x, int y) { ui.move(control(), x, y), ui.run_pending(); }
    void release(int x, int y, int button = 1) { ui.up(control(), x, y, button), ui.run_pending(); }

    LRESULT send(UINT msg, WPARAM w, LPARAM l) { return SendMessageA(control()->Handle(), msg, w, l); }

    // A pen event over the control at a client point (sub-pixel), as the
    // backend brings it to the control's top-level surface; the caller adds
    // the pen's other fields and injects it.
    platform::input_event pen_event(platform::input_kind kind, double x, double y, double pressure)
    {
        TControl* top = control();
        while (top->Parent())
            top = top->Parent();
        HWND window = static_cast<TWinControl*>(top)->Handle();
        RECT bounds;
        GetWindowRect(window, &bounds);
        const TPoint s = control()->ClientToScreen(TPoint(int(x), int(y)));
        platform::input_event e;
        e.kind = kind;
        e.surface = platform::window_surface_id(window);
        e.x = s.x - bounds.left;
        e.y = s.y - bounds.top;
        e.screen_x = s.x;
        e.screen_y = s.y;
        e.button = kind == platform::input_kind::mouse_move ? 0 : 1;
        e.pen.present = true;
        e.pen.in_proximity = true;
        e.pen.pressure = pressure;
        e.pen.screen_x = s.x + (x - int(x));
        e.pen.screen_y = s.y + (y - int(y));
        return e;
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    canvas_app app;
    paint::c_brush_mgr brushes;
    std::unique_ptr<paint::Pic> pic;
    paint::c_view* holder = nullptr;

private:
    paint::app_services* previous_;
};

}  // namespace canvas_fixture
