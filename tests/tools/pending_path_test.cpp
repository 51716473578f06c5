// The pending path: another command strokes it or leaves it, a one-node
// path is dropped, a stroke layer records tapered pressures, and a closed
// view's pending path is forgotten by its picture.
#include <gtest/gtest.h>

#include "image/path/path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_path.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Builds a small polyline by hand, registers it with the tool set as pending, then begins other
// commands on the picture and checks what became of the path. The incoming command is the trigger:
// it decides whether the path stays, is stroked or goes. Results are read from the work subpath,
// the undo list, the pixels, the layer's strokes and the command scope. A registration ties the
// picture to the tool set, so the last test destroys the tools before it begins a command.
class PendingPath : public tools_test {
protected:
    PendingPath() { open(); }
    void nodes(std::initializer_list<Pos2d> points)
    {
        pic->reset_work_path2();
        pic->new_work_subpath2();
        for (const Pos2d& p : points)
            pic->work_subpath->add_item(p, p, p, 1.0, 2.0);
        data->brush_sub_mode = 3;
        tools->register_pending(command_polyline);
    }
};

TEST_F(PendingPath, NextCommandStrokesOrKeepsIt)
{
    nodes({{20, 128}, {120, 128}, {220, 128}});
    pic->begin_command(command_curve, nullptr);
    ASSERT_NE(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->work_subpath->items.size(), 3);
    EXPECT_EQ(red(120, 128), 255);

    nodes({{20, 128}, {120, 128}, {220, 128}});
    // Counted after nodes() has run, so the one extra record expected below comes from
    // begin_command alone.
    const int records = pic->undo_list.size();
    pic->begin_command(command_freehand, nullptr);
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_LT(red(120, 128), 128);
    EXPECT_EQ(pic->command_id, command_freehand);
}

TEST_F(PendingPath, OneNodeIsDropped)
{
    nodes({{60, 60}});
    const int records = pic->undo_list.size();
    pic->begin_command(command_freehand, nullptr);
    // A single node spans no line, so the path must go without an undo record or a pixel.
    EXPECT_EQ(pic->undo_list.size(), records);
    EXPECT_EQ(pic->work_subpath, nullptr);
    EXPECT_EQ(red(60, 60), 255);
}

TEST_F(PendingPath, StrokeLayerRecordsTaperedPressures)
{
    layer()->vector_flag = 1;
    nodes({{40, 40}, {200, 200}});
    c_pen_points* recorded = nullptr;
    pic->begin_command(command_freehand, nullptr);
    ASSERT_GT(layer()->strokes.size(), 0);
    recorded = layer()->strokes.back();
    ASSERT_NE(recorded->path, nullptr);
    ASSERT_EQ(recorded->path->items.size(), 2);
    // Integer arithmetic gives 2048, so the first node's four pressures should rise as 20.48, 512,
    // 1024 and 1536, and the last node's first one is back at 20.48.
    const double f = 4096 * 50 / 100;
    const double* first = recorded->path->items[0]->pressure;
    EXPECT_FLOAT_EQ(first[0], 0.01 * f);
    EXPECT_FLOAT_EQ(first[1], 0.25 * f);
    EXPECT_FLOAT_EQ(first[2], 0.5 * f);
    EXPECT_FLOAT_EQ(first[3], 0.75 * f);
    EXPECT_FLOAT_EQ(recorded->path->items[1]->pressure[0], 0.01 * f);
    EXPECT_EQ(app.pressure_shows, 1);
}

TEST_F(PendingPath, ClosedViewIsForgotten)
{
    nodes({{20, 20}, {80, 80}});
    tools.reset();
    EXPECT_EQ(pic->command_scope, nullptr);
    pic->begin_command(command_freehand, nullptr);  // no call into freed memory
    EXPECT_EQ(pic->command_id, command_freehand);
    // Another tool set's pending path is left alone.
    tools = std::make_unique<c_ctools>(view.get());
    // A scope set by another command must survive the construction of a second tool set on the
    // same view.
    c_command other;
    pic->begin_command(command_polyline, &other);
    c_ctools extra(view.get());
    EXPECT_EQ(pic->command_scope, &other);
}

}  // namespace
}  // namespace paint
