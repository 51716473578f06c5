// The bezier-node and trace-bezier brush modes on a 256 x 256 view at zoom 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "image/paper/be_bitmap.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_path.h"
#include "tools/tools_fixture.h"
#include "tools/trace_bezier.h"

namespace paint {
namespace {

using namespace tools_fixture;

class TraceBezier : public tools_test {
protected:
    TraceBezier()
    {
        open();
        view->stroke_tool = tool_brush;
        data->brush_sub_mode = 8;
    }
    bool painted(int x, int y) { return red(x, y) < 200; }
    // Paints the layer's pixels in [x0, x1) x [y0, y1) with grey level v
    // and updates the composite.
    void fill_rect(int x0, int y0, int x1, int y1, int v, Layer* target = nullptr, int alpha = 255)
    {
        Layer* l = target ? target : layer();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                t_tile<64, 4>* tile = l->base_tile(x / 64, y / 64);
                if (!tile->data)
                    app.mgr.alloc(tile);
                t_tile_w<64, 4> px(tile);
                unsigned char* p = px.pixels + 4 * ((y % 64) * 64 + x % 64);
                p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
                p[3] = static_cast<unsigned char>(alpha);
                pic->mark_tile_dirty(nullptr, x / 64, y / 64);
            }
        pic->recomposite_dirty(1);
    }
    int darkness_of(Pos2d a, Pos2d b, Pos2d c, Pos2d d)
    {
        m_bezier q(a, b, c, d);
        return bezier_darkness(*q.scoring, *pic, 5);
    }
    static double direction(const Pos2d& from, const Pos2d& to)
    {
        return std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi;
    }
    static std::unique_ptr<SubPath> working(std::initializer_list<std::array<Pos2d, 3>> nodes)
    {
        auto sub = std::make_unique<SubPath>();
        for (const auto& n : nodes)
            sub->add_item(n[0], n[1], n[2], 1.0, 2.0);
        return sub;
    }
};

TEST_F(TraceBezier, BezierNodesPullHandlesSymmetricallyAndStrokeOnCtrlClick)
{
    data->brush_sub_mode = 7;
    const std::size_t records = pic->undo_list.size();
    tools->bezier_down(40, 128, 0);
    tools->bezier_up(40, 128, 0);
    tools->bezier_down(128, 100, 0);
    tools->bezier_move(150, 80, 0);
    tools->bezier_up(150, 80, 0);
    tools->bezier_down(216, 128, 0);
    ASSERT_NE(pic->work_subpath, nullptr);
    ASSERT_EQ(pic->work_subpath->items.size(), 3);
    const c_path_item& b = *pic->work_subpath->items[1];
    EXPECT_EQ(b.out.x, 150);
    EXPECT_EQ(b.out.y, 80);
    EXPECT_EQ(b.in.x, 2 * 128 - 150);
    EXPECT_EQ(b.in.y, 2 * 100 - 80);
    // Enter belongs to the trace mode only: the nodes stay.
    tools->trace_bezier_key_down(13);
    EXPECT_EQ(pic->work_subpath->items.size(), 3);
    EXPECT_FALSE(painted(128, 100));

    hold(17, true);
    tools->bezier_down(10, 10, 0);
    hold(17, false);
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->commands, (std::vector<int>{command_bezier, command_bezier, command_bezier, 0}));
    // The curve passes above B, pulled toward B'; the far corner stays white.
    bool near_b = false;
    for (int y = 85; y <= 110; ++y)
        near_b = near_b || painted(128, y);
    EXPECT_TRUE(near_b);
    EXPECT_FALSE(painted(128, 200));
    EXPECT_FALSE(painted(10, 10));
}

TEST_F(TraceBezier, DarknessScoresWhiteBlackAndTheReferenceLayer)
{
    EXPECT_EQ(darkness_of({20, 20}, {60, 20}, {100, 20}, {140, 20}), -7732);
    fill_rect(0, 100, 256, 110, 0);
    EXPECT_EQ(darkness_of({20, 105}, {60, 105}, {100, 105}, {140, 105}), 3200);
    // Outside the picture nothing counts.
    EXPECT_EQ(darkness_of({-300, 20}, {-200, 20}, {-100, 20}, {-50, 20}), 0);

    // With a reference layer its alpha is read: 200 is capped at 50, 0
    // counts -1.
    auto* reference = new Layer(pic.get());
    pic->layers->insert(1, reference);
    pic->rebuild_tree();
    fill_rect(0, 40, 256, 50, 0, reference, 200);
    pic->set_secondary_layer(reference);
    ASSERT_EQ(pic->secondary_layer(), reference);
    EXPECT_EQ(darkness_of({20, 45}, {60, 45}, {100, 45}, {140, 45}), 50 * 32);
    EXPECT_EQ(darkness_of({20, 105}, {60, 105}, {100, 105}, {140, 105}), -32);
    // A painting stroke's line-eraser tags, written over the same byte of
    // the paper's cells, leave the reference as it is.
    for (int x = 0; x < 256; ++x)
        pic->paper_bitmap()->at(x, 45).reference = 7;
    EXPECT_EQ(darkness_of({20, 45}, {60, 45}, {100, 45}, {140, 45}), 50 * 32);
}

TEST_F(TraceBezier, SegmentFitKeepsClickedNodesAndTurnsOnlyTheFirstSegment)
{
    // A black band along y = 128, 20 pixels wide.
    fill_rect(0, 118, 256, 138, 0);
    struct fit_case {
        const char* name;
        std::unique_ptr<SubPath> path;
        bool may_change;
    };
    fit_case cases[] = {
        {"clicked start", working({{{{20, 128}, {20, 128}, {20, 128}}}, {{{100, 150}, {120, 128}, {140, 106}}}}), false},
        {"clicked end", working({{{{0, 108}, {20, 128}, {40, 148}}}, {{{120, 128}, {120, 128}, {120, 128}}}}), false},
        {"over white", working({{{{0, 30}, {20, 30}, {60, 10}}}, {{{100, 10}, {120, 30}, {140, 50}}}}), false},
        {"over the band",
            working({{{{0, 118}, {20, 128}, {70, 160}}}, {{{100, 140}, {120, 128}, {150, 110}}},
                {{{180, 110}, {200, 128}, {210, 128}}}}),
            true},
    };
    for (fit_case& c : cases) {
        const std::unique_ptr<SubPath> fitted = tools->fit_trace_path(*c.path);
        const int n = c.path->items.size();
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            const c_path_item& w = *c.path->items[i];
            const c_path_item& f = *fitted->items[i];
            EXPECT_EQ(f.anchor.x, w.anchor.x) << c.name;
            EXPECT_EQ(f.in.x, w.in.x) << c.name;  // in-controls never move
            EXPECT_EQ(f.in.y, w.in.y) << c.name;
            changed = changed || f.out.x != w.out.x || f.out.y != w.out.y;
            if (i + 1 < n) {
                const double turn = direction(f.anchor, f.out) - direction(w.anchor, w.out);
                EXPECT_LE(std::abs(turn), i == 0 ? 2.0 + 1e-9 : 1e-9) << c.name << " " << i;
            }
        }
        EXPECT_EQ(changed, c.may_change) << c.name;
    }
}

TEST_F(TraceBezier, ClicksSnapToEarlierClicksOfThisView)
{
    view->set_zoom(2);
    tools->trace_bezier_down(100, 100, 0);
    const Pos2d first = tools->trace_bezier_path->items[0]->anchor;
    // 4 view pixels away at zoom 2 is 2 picture pixels, under the 2.5 of
    // the five-pixel tolerance: it lands on the first click.
    tools->trace_bezier_down(104, 100, 0);
    EXPECT_EQ(tools->trace_bezier_path->items[1]->anchor.x, first.x);
    EXPECT_EQ(tools->trace_bezier_clicks.size(), 1);
    tools->trace_bezier_down(106, 100, 0);  // 3 picture pixels: a new click
    EXPECT_NE(tools->trace_bezier_path->items[2]->anchor.x, first.x);
    EXPECT_EQ(tools->trace_bezier_clicks.size(), 2);
    tools->trace_bezier_key_down(13);
    ASSERT_EQ(tools->trace_bezier_path, nullptr);
    // A later trace in the same view snaps to the earlier one's clicks.
    tools->trace_bezier_down(101, 101, 0);
    EXPECT_EQ(tools->trace_bezier_path->items[0]->anchor.x, first.x);
}

TEST_F(TraceBezier, EnterStrokesWithPressureFromTheDarkness)
{
    brush().set_size(10, false);
    fill_rect(100, 100, 140, 140, 0);
    // Solid black presses at the shape pressure; a box off the picture at 1.
    EXPECT_DOUBLE_EQ(tools->trace_pressure_at(120, 120), shape_pressure * 0.01);
    EXPECT_DOUBLE_EQ(tools->trace_pressure_at(-100, 50), 1.0);
    EXPECT_DOUBLE_EQ(tools->trace_pressure_at(20, 20), 0.4 * shape_pressure * 0.01);

    tools->trace_bezier_down(30, 200, 0);
    tools->trace_bezier_down(128, 200, 0);
    tools->trace_bezier_move(150, 180, 0);
    tools->trace_bezier_down(226, 200, 0);
    ASSERT_NE(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->work_subpath->items.size(), 3);
    EXPECT_FALSE(painted(128, 200));
    const std::size_t records = pic->undo_list.size();
    tools->trace_bezier_key_down(13);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    // Light paper presses at 0.4 of the shape pressure: a thin line.
    int darkest = 255;
    for (int y = 190; y <= 210; ++y)
        darkest = std::min(darkest, red(80, y));
    EXPECT_LT(darkest, 255);
    EXPECT_FALSE(painted(128, 60));
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(tools->trace_bezier_path, nullptr);
    EXPECT_EQ(pic->commands.back(), 0);
}

TEST_F(TraceBezier, EnterStrokesSixteenPiecesPerSegment)
{
    // On a stroke layer the stroked path is kept: 16 (n - 1) + 1 nodes.
    layer()->vector_flag = 1;
    for (int x : {30, 100, 170, 226})
        tools->trace_bezier_down(x, 128, 0);
    tools->trace_bezier_key_down(13);
    ASSERT_EQ(layer()->strokes.size(), 1);
    ASSERT_NE(layer()->strokes[0]->path, nullptr);
    EXPECT_EQ(layer()->strokes[0]->path->items.size(), 16 * 3 + 1);
}

TEST_F(TraceBezier, AnotherCommandEndsTheTrace)
{
    tools->trace_bezier_down(30, 60, 0);
    tools->trace_bezier_down(120, 60, 0);
    tools->trace_bezier_down(200, 60, 0);
    pic->begin_command(command_rectangle, nullptr);
    EXPECT_TRUE(painted(100, 60));
    EXPECT_EQ(tools->trace_bezier_path, nullptr);
    tools->trace_bezier_down(30, 160, 0);
    ASSERT_NE(tools->trace_bezier_path, nullptr);
    EXPECT_EQ(tools->trace_bezier_path->items.size(), 1);
    EXPECT_EQ(pic->work_subpath->items.size(), 1);
}

}  // namespace
}  // namespace paint
