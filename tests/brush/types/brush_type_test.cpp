#include "brush/types/brush_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <numbers>

#include "brush/kernels/stroke_tags.h"
#include "brush/types/brush_random.h"
#include "brush/types/stroke_geometry.h"
#include "brush_type_fixture.h"
#include "foundation/tasks/task_mgr.h"
#include "image/vector/pen_points.h"
#include "platform/core/system_info.h"

namespace paint {
namespace {

using test_support::brush_type_test;
using test_support::test_canvas;

using BrushTypeStroke = brush_type_test;

TEST(StrokeGeometry, PressureSizeAndMirrorPoint)
{
    struct {
        double size, pressure, min_percent;
        bool tiny;
        double expected;
    } cases[] = {
        {20, 0, 25, false, 5}, {20, 4096, 25, false, 20}, {1, 0, 0, false, 0.5}, {1, 0, 0, true, 0},
        {20, 2048, 0, true, 10},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(pressure_size(c.size, c.pressure, c.min_percent, c.tiny), c.expected);

    Pos2d m = mirror_point(0, 0, 10, 0, 2, 3);
    EXPECT_NEAR(m.x, 8, 1e-12);
    EXPECT_NEAR(m.y, 3, 1e-12);
    // Across the bisector of a vertical pair, and the equal-point case.
    m = mirror_point(0, 0, 0, 10, 1, 2);
    EXPECT_NEAR(m.x, 1, 1e-12);
    EXPECT_NEAR(m.y, 8, 1e-12);
    m = mirror_point(4, 5, 4, 5, 1, 1);
    EXPECT_DOUBLE_EQ(m.x, 2);
    EXPECT_DOUBLE_EQ(m.y, 3);
}

// Size 20 along y = 128: 216 pixels at steps of 20 x 10 / 128 pixels.
TEST_F(BrushTypeStroke, StraightStroke_DabCountCentroidAndReach)
{
    test_canvas canvas(256, 256);
    straight_brush(20);
    stroke(canvas, {Pos2d(20, 128), Pos2d(236, 128)});
    EXPECT_NEAR(static_cast<double>(type->dabs.size()), 138, 1);

    for (int x = 0; x < 256; ++x) {
        double sum = 0, weighted = 0;
        for (int y = 0; y < 256; ++y) {
            const paper_cell& c = canvas.cells[static_cast<std::size_t>(y) * 256 + x];
            bool reach = x >= 20 - 11 && x <= 236 + 11 && std::abs(y - 128) <= 11;
            if (!reach) {
                ASSERT_EQ(c.a, 0) << x << "," << y;
            }
            sum += c.a;
            weighted += c.a * (y + 0.5);
        }
        if (sum > 0) {
            EXPECT_NEAR(weighted / sum, 128, 0.5) << "column " << x;
        }
    }
    EXPECT_GT(canvas.cells[128 * 256 + 128].a, 0);
}

TEST_F(BrushTypeStroke, SameBytesWithOneWorkerAndWithMany)
{
    auto paint_once = [&](int processors, std::vector<paper_cell>& out) {
        platform::set_processor_count(processors);
        delete_task_mgr();
        test_canvas canvas(256, 256);
        straight_brush(300);
        brush().slots[bp_opacity].u = 256;
        colours.set_select_rgb(RGB(200, 40, 90));
        // What carries over from stroke to stroke starts alike.
        type->distance_since_dab = 0;
        stroke_tag = 0;
        stroke(canvas, {Pos2d(30, 40), Pos2d(200, 220), Pos2d(240, 30)});
        out = canvas.cells;
    };
    std::vector<paper_cell> one, many;
    paint_once(1, one);
    paint_once(4, many);
    platform::set_processor_count(0);
    delete_task_mgr();
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(paper_cell)), 0);
    EXPECT_GT(engine.row_tasks.size(), 0u);  // the large dabs went to row tasks
}

TEST_F(BrushTypeStroke, NoDabWithoutMovementOrWithoutStep)
{
    test_canvas canvas(64, 64);
    straight_brush(10);
    stroke(canvas, {Pos2d(30, 30)});
    stroke(canvas, {Pos2d(30, 30), Pos2d(30, 30)});
    EXPECT_TRUE(type->dabs.empty());

    // Spacing 0, and a negative spacing that must not hang the stroke.
    for (double spacing : {0.0, -5.0}) {
        brush().slots[bp_spacing].d = spacing;
        stroke(canvas, {Pos2d(5, 5), Pos2d(60, 60)});
        EXPECT_TRUE(type->dabs.empty()) << spacing;
    }
}

TEST_F(BrushTypeStroke, CurvedStrokeNeedsThreePointsAndClosesAtPenUp)
{
    test_canvas canvas(256, 256);
    brush().set_size(10, false);
    brush().set_curve_interpolation(true, false);
    begin(canvas);
    type->pen_down(20, 100, 4096, 0);
    type->pen_move(60, 100, 4096, 10);
    EXPECT_TRUE(type->dabs.empty());
    type->pen_move(100, 100, 4096, 20);
    type->pen_move(140, 100, 4096, 30);
    std::size_t before_up = type->dabs.size();
    EXPECT_GT(before_up, 0u);
    for (const auto& d : type->dabs) {
        EXPECT_NEAR(d.y, 100, 1e-6);
        EXPECT_LE(d.x, 100 + 1e-6);  // the drawn curve runs one point behind
    }
    type->pen_up(0, 0, 0, 40);
    EXPECT_GT(type->dabs.size(), before_up);
    EXPECT_EQ(type->point_count, 0);
    // The closing segment reaches the last point, tapering toward pressure 1.
    EXPECT_GT(type->dabs.back().x, 130);
    EXPECT_LT(type->dabs.back().rad, 5);
}

TEST_F(BrushTypeStroke, RecordedStrokeKeepsChordEndsThreePixelsApart)
{
    test_canvas canvas(256, 256);
    type->draw = false;
    brush().set_size(10, false);
    brush().set_curve_interpolation(true, false);
    engine.recorded_stroke = std::make_unique<c_pen_points>();
    c_pen_points& recorded = *engine.recorded_stroke;
    recorded.curve_points.push_back(new c_pen_point(20, 100, 4096, 0));
    begin(canvas);
    type->pen_down(20, 100, 4096, 0);
    for (int i = 1; i <= 4; ++i)
        type->pen_move(20 + 40 * i, 100, 4096, 10 * i);
    ASSERT_GT(recorded.curve_points.size(), 10);
    for (int i = 1; i < recorded.curve_points.size(); ++i) {
        const c_pen_point* a = recorded.curve_points[i - 1];
        const c_pen_point* b = recorded.curve_points[i];
        EXPECT_GT((b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y), 9);
        EXPECT_NEAR(b->y, 100, 1e-9);
    }
}

TEST_F(BrushTypeStroke, SymmetryCopies)
{
    test_canvas canvas(200, 200);
    type->draw = false;
    brush().set_size(10, false);
    view.rot_center = Pos2d(100, 100);
    view.mirror_point = Pos2d(100, 0);
    struct {
        int rotations;
        bool mirror;
        std::size_t dabs;
    } cases[] = {{4, true, 8}, {4, false, 4}, {1, true, 2}, {1, false, 1}};
    for (const auto& c : cases) {
        rotational_symmetry = c.rotations;
        mirror_symmetry = c.mirror;
        begin(canvas);
        type->dabs.clear();
        type->step_dab(&canvas, 150, 120, 5, rgb16{});
        EXPECT_EQ(type->dabs.size(), c.dabs) << c.rotations << " " << c.mirror;
    }
    // Four rotations about (100, 100) with mirror across x = 100.
    rotational_symmetry = 4;
    mirror_symmetry = true;
    type->dabs.clear();
    type->step_dab(&canvas, 150, 120, 5, rgb16{});
    const double expected[8][2] = {{150, 120}, {50, 120}, {80, 150}, {120, 150},
                                   {50, 80},   {150, 80}, {120, 50}, {80, 50}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(type->dabs[static_cast<std::size_t>(i)].x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(type->dabs[static_cast<std::size_t>(i)].y, expected[i][1], 1e-9) << i;
    }
    // Mirror alone across the vertical axis through (100, 0).
    rotational_symmetry = 1;
    type->dabs.clear();
    type->step_dab(&canvas, 130, 40, 5, rgb16{});
    ASSERT_EQ(type->dabs.size(), 2u);
    EXPECT_NEAR(type->dabs[1].x, 70, 1e-9);
    EXPECT_NEAR(type->dabs[1].y, 40, 1e-9);
}

TEST_F(BrushTypeStroke, CanvasDivisionTwoByTwo)
{
    test_canvas canvas(1000, 800);
    type->draw = false;
    view.division = 1;
    begin(canvas);
    type->dab_at(&canvas, 700, 100, 5, rgb16{});
    ASSERT_EQ(type->dabs.size(), 4u);
    const double expected[4][2] = {{200, 100}, {200, 500}, {700, 100}, {700, 500}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(type->dabs[static_cast<std::size_t>(i)].x, expected[i][0]);
        EXPECT_DOUBLE_EQ(type->dabs[static_cast<std::size_t>(i)].y, expected[i][1]);
    }
}

TEST_F(BrushTypeStroke, PixelPenDropsLCorners)
{
    test_canvas canvas(16, 16);
    type->draw = false;
    brush().set_antialias(false, false);
    for (int sub_mode : {1, 2}) {
        view.sub_mode = sub_mode;
        begin(canvas);
        type->dabs.clear();
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {2, 1}})
            type->step_dab(&canvas, x + 0.3, y + 0.6, 0.5, rgb16{});
        type->end_stroke();
        std::vector<std::pair<double, double>> got;
        for (const auto& d : type->dabs)
            got.emplace_back(d.x, d.y);
        std::vector<std::pair<double, double>> expected = {{0, 0}, {0, 0}, {1, 1}};
        if (sub_mode == 2)
            expected.emplace_back(2, 1);
        EXPECT_EQ(got, expected) << "sub-mode " << sub_mode;
    }
}

TEST_F(BrushTypeStroke, LatticeSnapsToTheTurnedGrid)
{
    test_canvas canvas(64, 64);
    type->draw = false;
    begin(canvas);
    // Spacing below 2 gives no lattice.
    brush().slots[bp_lattice].d = 1;
    type->step_dab(&canvas, 10.3, 20.7, 5, rgb16{});
    EXPECT_DOUBLE_EQ(type->dabs.back().x, 10.3);
    // Snap strength 0 moves by half a lattice step without snapping.
    brush().slots[bp_lattice].d = 20;
    brush().slots[bp_lattice_snap].d = 0;
    type->step_dab(&canvas, 10.3, 20.7, 5, rgb16{});
    EXPECT_NEAR(type->dabs.back().x, 15.3, 1e-12);
    EXPECT_NEAR(type->dabs.back().y, 25.7, 1e-12);
    // Full snap lands on a point of the lattice turned by 45 degrees.
    brush().slots[bp_lattice_snap].d = 1;
    type->step_dab(&canvas, 10.3, 20.7, 5, rgb16{});
    double c = std::cos(std::numbers::pi / 4);
    double u = (c * type->dabs.back().x + c * type->dabs.back().y) / 10;
    double v = (c * type->dabs.back().x - c * type->dabs.back().y) / 10;
    EXPECT_NEAR(u, std::round(u), 1e-9);
    EXPECT_NEAR(v, std::round(v), 1e-9);
}

TEST_F(BrushTypeStroke, TentativeTailIsTakenBackExactly)
{
    test_canvas canvas(256, 256);
    straight_brush(12);
    begin(canvas);
    type->pen_down(10, 10, 4096, 0);
    type->pen_move(100, 60, 4096, 10);
    std::vector<paper_cell> settled = canvas.cells;
    double distance = type->distance_since_dab;

    type->save_stroke_state();
    type->pen_move(200, 200, 4096, 20);
    EXPECT_NE(std::memcmp(settled.data(), canvas.cells.data(), settled.size() * sizeof(paper_cell)), 0);
    type->restore_stroke_state();
    type->restore_saved_tiles();
    EXPECT_EQ(std::memcmp(settled.data(), canvas.cells.data(), settled.size() * sizeof(paper_cell)), 0);
    EXPECT_EQ(type->distance_since_dab, distance);
    EXPECT_FALSE(canvas.has_tile_copies());
    EXPECT_EQ(type->snapshot_held, 0);
}

TEST_F(BrushTypeStroke, ATailCheckpointCopiesOnlyTheTilesWrittenSinceAndGoesBackThroughThem)
{
    // A 4 x 4 tile picture: the settled stroke in the top left, the tail
    // down the left side to the checkpoint, then along the bottom. Tile
    // (1, 0) is the tail's before the hold only; tile (3, 3) is written
    // after it only.
    test_canvas canvas(256, 256);
    straight_brush(12);
    const auto paper_is = [&](const std::vector<paper_cell>& want) {
        return std::memcmp(want.data(), canvas.cells.data(), want.size() * sizeof(paper_cell)) == 0;
    };
    enum class after_take_back {
        go_back,            // straight back to the checkpoint
        lay_again_go_back,  // the tail's first part laid again on its start, then back
        drop,               // the checkpoint dropped: the tail's start
    };
    for (const after_take_back next :
         {after_take_back::go_back, after_take_back::lay_again_go_back, after_take_back::drop}) {
        SCOPED_TRACE(static_cast<int>(next));
        std::fill(canvas.cells.begin(), canvas.cells.end(), paper_cell{});
        begin(canvas);
        type->pen_down(10, 10, 4096, 0);
        type->pen_move(100, 60, 4096, 10);
        const std::vector<paper_cell> settled = canvas.cells;

        type->save_stroke_state();
        type->pen_move(30, 200, 4096, 20);
        ASSERT_TRUE(type->hold_tail_checkpoint(0));
        const std::vector<paper_cell> at_hold = canvas.cells;
        const double distance = type->distance_since_dab;
        EXPECT_EQ(canvas.checkpoint_blocks(0, 1, 0), 0u);
        type->pen_move(200, 200, 4096, 30);
        EXPECT_NE(canvas.checkpoint_blocks(0, 3, 3), 0u);
        EXPECT_EQ(canvas.checkpoint_blocks(0, 1, 0), 0u);
        // Every tile that changed since the hold has its copy.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                bool changed = false;
                for (int y = row * 64; y < row * 64 + 64; ++y)
                    changed |= std::memcmp(&at_hold[std::size_t(y) * 256 + std::size_t(column) * 64],
                                           &canvas.cells[std::size_t(y) * 256 + std::size_t(column) * 64],
                                           64 * sizeof(paper_cell)) != 0;
                if (changed) {
                    EXPECT_NE(canvas.checkpoint_blocks(0, column, row), 0u) << column << ", " << row;
                }
            }

        type->restore_stroke_state();
        type->restore_saved_tiles();
        if (next == after_take_back::drop) {
            type->drop_tail_checkpoint(0);
            EXPECT_TRUE(paper_is(settled));
            EXPECT_FALSE(canvas.has_tile_copies());
            continue;
        }
        type->save_stroke_state();
        if (next == after_take_back::lay_again_go_back) {
            // Laying puts the tail's start back first; the checkpoint keeps
            // the tiles that changed since its hold.
            type->pen_move(30, 200, 4096, 20);
            EXPECT_NE(canvas.checkpoint_blocks(0, 1, 0), 0u);
        }
        ASSERT_TRUE(type->restore_tail_checkpoint(0));
        // Anything that reads the paper next finds nothing due.
        type->put_back_due_tiles();
        EXPECT_TRUE(paper_is(at_hold));
        EXPECT_EQ(type->distance_since_dab, distance);
        // The tail's take-back still reaches the start.
        type->restore_stroke_state();
        type->restore_saved_tiles();
        type->drop_tail_checkpoint(0);
        EXPECT_TRUE(paper_is(settled));
        EXPECT_FALSE(canvas.has_tile_copies());
    }
}

TEST_F(BrushTypeStroke, ATailBegunOnTheLastTailsStartShowsWhatItShowsOnThePutBackStart)
{
    // A 4 x 4 tile picture: the settled stroke in the top left, then tails
    // from its end, each taken back keeping the start's copies (only the
    // tiles it wrote go back) and the next laid at once. Each must leave
    // what it leaves on the settled stroke alone; the last take-back
    // returns the settled stroke. The tails share some tiles and not
    // others, and the third goes where the first went, over tiles the
    // second did not write.
    test_canvas canvas(256, 256);
    straight_brush(12);
    struct point {
        double x, y;
    };
    const std::vector<std::vector<point>> tails = {
        {{30, 200}, {200, 200}},  // down the left side, along the bottom
        {{200, 40}},              // along the top
        {{30, 200}, {200, 200}},  // the first again
        {{120, 120}},             // the middle
        {{200, 40}, {210, 230}},  // the top, down the right side
    };
    begin(canvas);
    type->pen_down(10, 10, 4096, 0);
    type->pen_move(100, 60, 4096, 10);
    const std::vector<paper_cell> settled = canvas.cells;
    const auto lay = [&](const std::vector<point>& tail) {
        double time = 20;
        for (const point p : tail)
            type->pen_move(p.x, p.y, 4096, time += 10);
    };
    const auto paper_is = [&](const std::vector<paper_cell>& want) {
        return std::memcmp(want.data(), canvas.cells.data(), want.size() * sizeof(paper_cell)) == 0;
    };
    // Each tail laid on the settled stroke, taken back whole.
    std::vector<std::vector<paper_cell>> alone;
    for (const std::vector<point>& tail : tails) {
        type->save_stroke_state();
        lay(tail);
        alone.push_back(canvas.cells);
        type->restore_stroke_state();
        type->restore_saved_tiles();
        ASSERT_TRUE(paper_is(settled));
    }
    for (std::size_t i = 0; i < tails.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            type->restore_stroke_state();
            type->restore_saved_tiles_for_next_tail();
        }
        type->save_stroke_state();
        lay(tails[i]);
        EXPECT_TRUE(paper_is(alone[i]));
    }
    type->restore_stroke_state();
    type->restore_saved_tiles();
    EXPECT_TRUE(paper_is(settled));
    EXPECT_FALSE(canvas.has_tile_copies());
}

}  // namespace
}  // namespace paint
