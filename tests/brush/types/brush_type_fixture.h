// A small painting set-up for the brush types: a canvas of plain paper cells,
// an engine with a brush manager and a colour manager, fake view services,
// and a normal brush that records every dab it stamps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_canvas.h"
#include "brush/types/bt_normal.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "support/program_folder_scope.h"
#include "foundation/tool_kinds.h"
#include "support/setting_guard.h"
#include "support/test_services.h"

namespace paint::test_support {

// Paper cells over a width x height picture, rounded up to whole tiles.
class test_canvas : public c_brush_canvas {
public:
    test_canvas(int w, int h)
    {
        int stride = (w + tile_size - 1) / tile_size * tile_size;
        int rows = (h + tile_size - 1) / tile_size * tile_size;
        cells.assign(static_cast<std::size_t>(stride) * rows, paper_cell{});
        mask.assign(static_cast<std::size_t>(stride) * rows, 0);
        row_table = contiguous_paper_rows(cells.data(), stride, rows);
        paper.rows = row_table.data();
        paper.stride = stride;
        paper.width = w;
        paper.height = h;
        picture.width = w;
        picture.height = h;
        picture.edit_tool_id = tool_brush;
        picture.selection = selection_view{mask.data(), stride, 0, 0, w, h};
        selection_origin = mask.data();
        selection_stride = stride;
    }
    bool prepare_rect(int left, int top, int width, int height) override
    {
        (void)left, (void)top, (void)width, (void)height;
        ++prepared;
        return true;
    }

    std::vector<paper_cell> cells;
    std::vector<paper_cell*> row_table;
    std::vector<std::uint8_t> mask;
    int prepared = 0;
};

struct fake_view_services : test::test_services {
    void active_view_rot_center(double& x, double& y) override
    {
        x = rot_center.x;
        y = rot_center.y;
    }
    void active_view_mirror_point(double& x, double& y) override
    {
        x = mirror_point.x;
        y = mirror_point.y;
    }
    double active_view_mirror_angle() override { return mirror_angle; }
    double active_view_angle() override { return angle; }
    unsigned char active_view_mirror_h() override { return mirror_h; }
    int canvas_division_mode() override { return division; }
    bool stamp_style_flag() override { return stamp_style; }
    int brush_sub_mode() override { return sub_mode; }

    Pos2d rot_center;
    Pos2d mirror_point;
    double mirror_angle = 0;
    double angle = 0;
    unsigned char mirror_h = 0;
    int division = 0;
    bool stamp_style = false;
    int sub_mode = 1;
};

struct dab_record {
    double x, y, rad;
};

// The normal brush, noting each dab it stamps; stamping can be switched off
// for placement tests on canvases without cells.
class recording_normal : public c_bt_normal {
public:
    void stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour,
                   kernel_override override_kernel) override
    {
        dabs.push_back({x, y, rad});
        if (draw)
            c_bt_normal::stamp_dab(buffer, x, y, rad, colour, override_kernel);
    }
    std::vector<dab_record> dabs;
    bool draw = true;
};

class brush_type_test : public ::testing::Test {
protected:
    brush_type_test()
    {
        brushes.init();
        previous = install_services(&view);
        mirror_symmetry = false;
        rotational_symmetry = 1;
        colours.set_select_rgb(RGB(0, 0, 0));
        type = new recording_normal;
        engine.add_brush_type(type);
    }
    ~brush_type_test() override
    {
        install_services(previous);
    }

    c_brush& brush() { return *brushes.current_brush(); }

    // Starts a stroke of the recording type on the canvas: straight
    // segments, size 20, full opacity unless changed before.
    void begin(c_brush_canvas& canvas)
    {
        engine.canvas = &canvas;
        engine.prepare_stroke(nullptr, nullptr, tool_brush);
        engine.current_type = type;
        type->begin_stroke();
    }
    // A straight stroke through the points at constant full pressure.
    void stroke(c_brush_canvas& canvas, std::initializer_list<Pos2d> points)
    {
        begin(canvas);
        double t = 0;
        bool first = true;
        for (const Pos2d& p : points) {
            if (first)
                type->pen_down(p.x, p.y, 4096, t);
            else
                type->pen_move(p.x, p.y, 4096, t);
            first = false;
            t += 10;
        }
        type->pen_up(0, 0, 4096, t);
        type->end_stroke();
    }
    void straight_brush(double size)
    {
        brush().set_size(size, false);
        brush().set_curve_interpolation(false, false);
    }

    test::program_folder_scope folder;
    c_brush_mgr brushes;
    ColorMgr colours;
    BrushEngine engine;
    fake_view_services view;
    app_services* previous = nullptr;
    recording_normal* type = nullptr;  // owned by the engine
    test::setting_guard settings{mirror_symmetry, rotational_symmetry, stroke_tag, line_erase_target};
};

}  // namespace paint::test_support
