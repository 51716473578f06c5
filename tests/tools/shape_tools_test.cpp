// The rectangle, ellipse and polygon shapes on a 256 x 256 view at zoom 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/settings/setting_values.h"
#include "image/bitmap/bitmap.h"
#include "image/path/path.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/vector/vec_object.h"
#include "image/path/sub_path.h"
#include "support/setting_guard.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Drives the shape tools with simulated presses, moves and releases, then reads the result back
// from layer pixels, the selection bitmap, vector objects and the picture's command log. The tool
// in effect decides what the same drag yields: a stroked outline for the brush, a fill, an erasure
// or a selection for the shape tool according to shape_mode, or an object for the vector tool.
// Rectangles and ellipses take one whole drag, while a polygon grows press by press in the work
// subpath until a Ctrl press finishes it. Tool and mode must be set before the press.
class ShapeTools : public tools_test {
protected:
    // The guard takes the five settings that tests here overwrite, before any of them changes,
    // because they are globals shared with other tests.
    ShapeTools() : keep_(shape_mode, vector_mode, shape_opacity, shape_erase_opacity, shape_antialias) { open(); }
    // Blank paper reads 255, so a limit of 200 also accepts an edge pixel that the stroke covers
    // only partly.
    bool painted(double x, double y) { return red(int(x), int(y)) < 200; }
    void drag(c_ctool* tool, int x0, int y0, int x1, int y1)
    {
        // The press makes the tool active, and the moves and the release then go through
        // active_tool. It is null again after the release, so nothing may be sent through it after
        // that.
        tools->activate(tool, x0, y0, 0);
        tools->active_tool->move((x0 + x1) / 2, (y0 + y1) / 2, 0);
        tools->active_tool->move(x1, y1, 0);
        tools->active_tool->up(x1, y1, 0);
    }
    // Fetch this again after each step that can end the polygon: a finishing Ctrl press leaves it
    // null.
    SubPath* corners() { return pic->work_subpath; }
    // The tool in effect, as the canvas view records it at the press.
    void use_tool(short tool)
    {
        // The tool is held in two places, the tool data and the view, and both are set here so
        // that they agree.
        data->set_tool(tool);
        view->stroke_tool = std::uint16_t(tool);
    }
    int selected(int x, int y) { return pic->selection_bitmap()->at(x, y); }
    // Drags with Alt held when asked, as the binding lends the erase flag.
    void shape_drag(c_ctool* tool, int x0, int y0, int x1, int y1, bool alt)
    {
        // Alt goes down before the press and comes up only after the release, so the whole drag
        // sees it held.
        if (alt)
            hold(18, true);
        drag(tool, x0, y0, x1, y1);
        if (alt)
            hold(18, false);
    }

private:
    test::setting_guard keep_;
};

TEST_F(ShapeTools, BrushRectangleAndEllipseOutlines)
{
    view->stroke_tool = tool_brush;
    drag(tools->rect_tool.get(), 20, 20, 120, 110);
    EXPECT_EQ(tools->active_tool, nullptr);
    EXPECT_EQ(tools->rubber_shown, 0);
    EXPECT_EQ(view->popup_shown, 0);
    // These are the middles of the four sides: the box runs from 20 to 120 across and 20 to 110
    // down, giving x = 70 and y = 65. The centre must stay blank, which tells an outline from a
    // fill.
    for (Pos2d p : {Pos2d(70, 20), Pos2d(120, 65), Pos2d(70, 110), Pos2d(20, 65)})
        EXPECT_TRUE(painted(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_FALSE(painted(70, 65));
    // The log holds the shape's command followed by 0 when it closes, and it keeps growing until a
    // test clears it.
    EXPECT_EQ(pic->commands, (std::vector<int>{command_rectangle, 0}));

    drag(tools->circle_tool.get(), 130, 140, 240, 240);
    for (Pos2d p : {Pos2d(185, 140), Pos2d(240, 190), Pos2d(185, 240), Pos2d(130, 190)})
        EXPECT_TRUE(painted(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_FALSE(painted(134, 144));  // the box's corner is outside the ellipse
    EXPECT_FALSE(painted(185, 190));
    EXPECT_EQ(pic->commands, (std::vector<int>{command_rectangle, 0, command_ellipse, 0}));
}

TEST_F(ShapeTools, ThinShapesAreRefusedButClosed)
{
    view->stroke_tool = tool_brush;
    // Each drag starts at (40, 60), so an x1 of 40 has no width, a y1 of 60 has no height, and the
    // last case has neither.
    struct Case {
        c_ctool* tool;
        int command;
        int x1, y1;
    } cases[] = {{tools->rect_tool.get(), command_rectangle, 40, 200},
                 {tools->rect_tool.get(), command_rectangle, 200, 60},
                 {tools->circle_tool.get(), command_ellipse, 40, 200},
                 {tools->rect_tool.get(), command_rectangle, 40, 60}};
    for (const Case& c : cases) {
        pic->commands.clear();
        drag(c.tool, 40, 60, c.x1, c.y1);
        EXPECT_EQ(pic->commands, (std::vector<int>{c.command, 0}));
        EXPECT_EQ(view->popup_shown, 0);
    }
    // Column 40 is where the drags without width ran, so a line drawn by mistake would show here.
    for (int y = 40; y < 220; y += 4)
        EXPECT_EQ(red(40, y), 255) << y;
}

TEST_F(ShapeTools, RectangleIsUprightOnARotatedView)
{
    view->stroke_tool = tool_brush;
    view->set_view(128, 128, 1, std::numbers::pi / 6);
    const int x0 = 70, y0 = 80, x1 = 190, y1 = 170;
    drag(tools->rect_tool.get(), x0, y0, x1, y1);
    // Each side's middle on the screen is painted where the view puts it.
    for (Pos2d v : {Pos2d((x0 + x1) / 2, y0), Pos2d(x1, (y0 + y1) / 2), Pos2d((x0 + x1) / 2, y1),
                    Pos2d(x0, (y0 + y1) / 2)}) {
        // Drags use screen coordinates but pixels are read in picture coordinates, so each point
        // is converted first.
        const Pos2d p = view->view_to_pic(v.x, v.y);
        EXPECT_TRUE(painted(p.x, p.y)) << v.x << "," << v.y;
    }
    // The picture-aligned box of the start and end picture points is not it.
    const Pos2d s = view->view_to_pic(x0, y0), e = view->view_to_pic(x1, y1);
    EXPECT_FALSE(painted((s.x + e.x) / 2, s.y));
}

TEST_F(ShapeTools, PolygonCornersInsertMoveAndDrag)
{
    use_tool(tool_shape);
    shape_mode = 8;
    // Shift below two corners appends.
    hold(16, true);
    tools->activate(tools->poly_tool.get(), 40, 40, 0);
    hold(16, false);
    ASSERT_NE(corners(), nullptr);
    EXPECT_EQ(corners()->items.size(), 1);
    EXPECT_DOUBLE_EQ(corners()->items[0]->pressure, 4095);
    EXPECT_FALSE(corners()->items[0]->smooth);
    for (Pos2d p : {Pos2d(200, 40), Pos2d(200, 200)})
        tools->activate(tools->poly_tool.get(), int(p.x), int(p.y), 0);
    ASSERT_EQ(corners()->items.size(), 3);
    // Unlike a dragged shape, the polygon's command stays open between clicks.
    EXPECT_EQ(pic->command_id, command_curve);

    // Shift inserts on the nearest segment and grabs the new corner; a drag
    // moves it and marks it smooth.
    hold(16, true);
    // The press is 5 px below the side from (40, 40) to (200, 40), so the new corner goes between
    // those two, at index 1.
    tools->activate(tools->poly_tool.get(), 120, 45, 0);
    hold(16, false);
    ASSERT_EQ(corners()->items.size(), 4);
    EXPECT_EQ(tools->grabbed_node, 1);
    EXPECT_EQ(corners()->items[1]->anchor.x, 120);
    tools->active_tool->move(120, 20, 0);
    EXPECT_EQ(corners()->items[1]->anchor.y, 20);
    EXPECT_TRUE(corners()->items[1]->smooth);
    tools->active_tool->up(120, 20, 0);
    EXPECT_EQ(tools->grabbed_node, -1);

    // Alt moves the nearest corner and clears its smooth flag.
    hold(18, true);
    // Corner 1 lies at (120, 20), about 7 px away and nearest of the four. It moves on the press
    // itself, before any move event.
    tools->activate(tools->poly_tool.get(), 125, 25, 0);
    hold(18, false);
    EXPECT_EQ(corners()->items.size(), 4);
    EXPECT_EQ(corners()->items[1]->anchor.x, 125);
    EXPECT_FALSE(corners()->items[1]->smooth);
    EXPECT_EQ(tools->grabbed_node, 1);
    tools->active_tool->up(125, 25, 0);

    // The right button with Alt does nothing.
    tools->poly_right_down(10, 10, 0);
    EXPECT_EQ(corners()->items.size(), 4);
    ASSERT_NE(view->overlay_path, nullptr);
}

TEST_F(ShapeTools, RectangleSelectionAndSubtraction)
{
    use_tool(tool_shape);
    shape_mode = 3;
    shape_antialias = true;
    shape_drag(tools->rect_tool.get(), 30, 30, 90, 70, false);
    // The step of 37 visits just rows 31 and 68. Samples stay a pixel or more inside the box,
    // where antialiasing cannot lower the value.
    for (int y = 31; y <= 68; y += 37)
        for (int x = 31; x <= 88; ++x)
            ASSERT_EQ(selected(x, y), 255) << x << "," << y;
    for (int y = 31; y <= 68; ++y)
        ASSERT_EQ(selected(31, y), 255) << y;
    // Column 91 and row 71 lie just past the box's right and bottom edges; y serves as the x
    // coordinate in the second check.
    for (int y = 0; y < 256; y += 5) {
        EXPECT_EQ(selected(91, y), 0) << y;
        EXPECT_EQ(selected(y, 71), 0) << y;
    }
    // Alt subtracts the inner part.
    shape_drag(tools->rect_tool.get(), 50, 40, 70, 60, true);
    EXPECT_EQ(selected(60, 50), 0);
    EXPECT_EQ(selected(35, 35), 255);
    // A drag ending on the start's x changes nothing and still closes.
    pic->commands.clear();
    shape_drag(tools->rect_tool.get(), 100, 100, 100, 200, false);
    EXPECT_EQ(selected(100, 150), 0);
    EXPECT_EQ(pic->commands, (std::vector<int>{command_rectangle, 0}));
}

TEST_F(ShapeTools, FillsAndErasesUseTheirOpacities)
{
    use_tool(tool_shape);
    // 128 is half of 256, so black over white should give about 255 / 2, or 127 within the
    // tolerance of 2.
    shape_opacity = 128;
    shape_erase_opacity = 256;
    struct Case {
        int mode;
        c_ctool* tool;
        int x0, y0, x1, y1;
    } cases[] = {{4, tools->rect_tool.get(), 10, 10, 120, 120}, {2, tools->circle_tool.get(), 130, 130, 250, 250}};
    for (const Case& c : cases) {
        shape_mode = c.mode;
        const int cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
        shape_drag(c.tool, c.x0, c.y0, c.x1, c.y1, false);
        // Black at half opacity over white.
        EXPECT_NEAR(red(cx, cy), 127, 2) << c.mode;
        EXPECT_EQ(red(c.x1 + 3, cy), 255) << c.mode;
        // Alt erases at the erase opacity: the layer's alpha goes.
        shape_drag(c.tool, c.x0, c.y0, c.x1, c.y1, true);
        EXPECT_EQ(layer()->pixel_at(cx, cy).alpha, 0) << c.mode;
    }
    // The brush family strokes the outline instead.
    use_tool(tool_brush);
    // This box overlaps neither of the earlier shapes, so its centre is still opaque white unless
    // the brush wrongly fills it.
    drag(tools->rect_tool.get(), 20, 140, 110, 230);
    EXPECT_TRUE(painted(20, 185));
    EXPECT_EQ(layer()->pixel_at(65, 185).alpha, 255);
    EXPECT_EQ(red(65, 185), 255);
}

TEST_F(ShapeTools, VectorRectangleIsAHalfTransparentObject)
{
    use_tool(tool_vector);
    vector_mode = 4;
    const int records = pic->undo_list.size();
    drag(tools->rect_tool.get(), 40, 40, 200, 200);
    ASSERT_EQ(layer()->image->objects.size(), 1);
    c_vec_object* object = layer()->image->objects[0];
    EXPECT_EQ(object->outline, nullptr);
    // Adding the object pushes no undo record.
    EXPECT_EQ(pic->undo_list.size(), records);
    t_tile_r<64, 4> inside(object->tiles->tile_at(1, 1));
    ASSERT_NE(inside.pixels, nullptr);
    // Pixel (10, 10) of a 64-pixel-wide tile with four channels; adding 3 picks the last channel,
    // at index 2603.
    EXPECT_EQ(inside.pixels[(10 * 64 + 10) * 4 + 3], 127);
    EXPECT_EQ(red(120, 120), 255);  // the layer's own pixels stay
    // In another vector mode the rectangle adds nothing.
    vector_mode = 6;
    drag(tools->rect_tool.get(), 40, 40, 200, 200);
    EXPECT_EQ(layer()->image->objects.size(), 1);
}

TEST_F(ShapeTools, PolygonCtrlClickFillsOrSelects)
{
    use_tool(tool_shape);
    struct Case {
        int mode;
        bool fills;
    } cases[] = {{8, true}, {7, false}};
    // The second polygon starts at row 140, below the first one's end at 100, so the first fill
    // cannot affect its checks.
    int row = 20;
    for (const Case& c : cases) {
        shape_mode = c.mode;
        for (Pos2d p : {Pos2d(20, row), Pos2d(230, row), Pos2d(230, row + 80), Pos2d(20, row + 80)})
            tools->activate(tools->poly_tool.get(), int(p.x), int(p.y), 0);
        hold(17, true);
        tools->activate(tools->poly_tool.get(), 5, 5, 0);
        hold(17, false);
        EXPECT_EQ(corners(), nullptr) << c.mode;
        // Comparing both results with c.fills also fails a fill that selects, or a selection that
        // paints.
        EXPECT_EQ(red(125, row + 40) < 128, c.fills) << c.mode;
        EXPECT_EQ(selected(125, row + 40) == 255, !c.fills) << c.mode;
        row += 120;
    }
}

}  // namespace
}  // namespace paint
