// A canvas for the tools on the headless screen: a white picture whose
// commands are logged, shown in a picture view that answers the canvas
// questions the tools ask (client origin off the screen's corner, a real
// tablet, the freehand pen feed), its tool set, the tool data with the
// default bindings, a brush manager and a brush engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/message_queue.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/pen_feed.h"
#include "tools/tool_data.h"
#include "views/view_fixture.h"

namespace tools_fixture {

// A picture that logs the commands opened on it.
class logging_pic : public paint::Pic {
public:
    using Pic::Pic;
    void begin_command(int id, void* scope) override
    {
        commands.push_back(id);
        Pic::begin_command(id, scope);
    }
    std::vector<int> commands;
};

struct tools_app : view_fixture::view_app {
    paint::CPicture* active = nullptr;
    paint::CPicture* active_view_picture() override { return active; }
};

// What the canvas view answers, over a plain picture view.
class fake_canvas : public paint::PicView {
public:
    using PicView::PicView;
    paint::Pic* get_picture() override { return pic; }
    void* edit_owner() override { return static_cast<PicView*>(this); }
    double view_angle() const override { return angle; }
    paint::Pos2d view_center() const override { return {center_x, center_y}; }
    int client_width() const override { return width; }
    int client_height() const override { return height; }
    POINT client_origin() const override { return origin; }
    TCanvas* get_canvas() override { return canvas; }
    paint::canvas_tool_flags& tool_flags() override { return *this; }
    paint::c_tablet* get_tablet() override
    {
        if (!tablet)
            tablet = std::make_unique<paint::c_tablet>(nullptr);
        return tablet.get();
    }
    void feed_pen_points() override
    {
        ++feeds;
        paint::feed_pen_points(*this, paint::get_brush_engine());
    }

    POINT origin{30, 40};
    std::unique_ptr<paint::c_tablet> tablet;
    int feeds = 0;
};

class tools_test : public ::testing::Test {
protected:
    tools_test()
    {
        previous_ = paint::install_services(&app);
        platform::clear_key_states();
        for (unsigned char& k : key_state)
            k = 0;
        brushes.init();
        colours.set_select_rgb(RGB(0, 0, 0));
        paint::c_brush& b = brush();
        b.set_size(10, false);
        b.set_curve_interpolation(false, false);
        b.slots[paint::bp_correct].i = 1;  // no smoothing unless a test asks
        data = std::make_unique<paint::c_tool_data>();
        paint::tool_data = data.get();
        data->create_option_objects();
    }
    ~tools_test() override
    {
        tools.reset();
        if (host)
            host->view = nullptr;
        view.reset();
        delete form;
        pic.reset();
        paint::tool_data = nullptr;
        data.reset();
        platform::clear_key_states();
        for (unsigned char& k : key_state)
            k = 0;
        paint::install_services(previous_);
    }

    // A white w x h picture in a view of the same size at zoom 1, so that
    // view points are picture points; its tool set.
    void open(int w = 256, int h = 256)
    {
        pic = std::make_unique<logging_pic>(&app.mgr, w, h);
        auto* layer = new paint::Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
        pic->rebuild_tree();
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                paint::t_tile<64, 4>* tile = layer->base_tile(c, r);
                if (!tile->data)
                    app.mgr.alloc(tile);
                paint::t_tile_w<64, 4> px(tile);
                for (int i = 0; i < 64 * 64 * 4; ++i)
                    px.pixels[i] = 255;
                pic->mark_tile_dirty(nullptr, c, r);
            }
        pic->recomposite_dirty(1);
        app.active = pic.get();
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, w + 20, h + 20);
        host = new view_fixture::view_host(form);
        host->SetBounds(0, 0, w, h);
        host->SetParent(form);
        form->Show();
        ui.run_pending();
        view = std::make_unique<fake_canvas>(host, host->Canvas(), pic.get());
        host->view = view.get();
        tools = std::make_unique<paint::c_ctools>(view.get());
    }

    paint::c_brush& brush() { return *brushes.current_brush(); }
    paint::Layer* layer() { return pic->current_layer(); }
    // Red of the current layer's pixel (black paint on white).
    int red(int x, int y) { return layer()->pixel_at(x, y).red; }

    // Holds or releases a modifier as the image window's key routing does.
    void hold(int vk, bool down)
    {
        platform::set_key_state(vk, down);
        if (down)
            data->key_down(vk, vk == 16 ? 1 : vk == 18 ? 2 : vk == 17 ? 4 : 0);
        else
            data->key_up(vk);
    }

    // The next handler call sees a message of now (less lag ms).
    void message_now(unsigned lag = 0)
    {
        PostMessageA(host->Handle(), 0, 0, 0);
        ui.screen().advance(lag);
        MSG m;
        PeekMessageA(&m, host->Handle(), 0, 0, PM_REMOVE);
    }

    // A freehand drag as the canvas view runs it: the effective tool taken
    // at the press, then the freehand handlers.
    void freehand_drag(const std::vector<paint::Pos2d>& points)
    {
        view->stroke_tool = std::uint16_t(paint::get_current_tool());
        engine.tool_id = std::int16_t(view->stroke_tool);
        for (std::size_t i = 0; i < points.size(); ++i) {
            message_now();
            const int x = int(points[i].x), y = int(points[i].y);
            if (i == 0)
                tools->freehand_down(x, y, 0);
            else
                tools->freehand_move(x, y, 0);
            ui.screen().advance(5);
        }
        message_now();
        tools->freehand_up(int(points.back().x), int(points.back().y), 0);
        view->stroke_tool = 0;
    }

    static std::vector<paint::Pos2d> line(paint::Pos2d a, paint::Pos2d b, int steps)
    {
        std::vector<paint::Pos2d> out;
        for (int i = 0; i <= steps; ++i)
            out.push_back({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
        return out;
    }

    tools_app app;
    test::ui_harness ui;
    paint::c_brush_mgr brushes;
    paint::ColorMgr colours;
    paint::BrushEngine engine;
    std::unique_ptr<paint::c_tool_data> data;
    std::unique_ptr<logging_pic> pic;
    TForm* form = nullptr;
    view_fixture::view_host* host = nullptr;
    std::unique_ptr<fake_canvas> view;
    std::unique_ptr<paint::c_ctools> tools;

private:
    paint::app_services* previous_;
};

}  // namespace tools_fixture
