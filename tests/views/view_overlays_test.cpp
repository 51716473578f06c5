// Outline overlays: curves clipped at the buffer, sub paths too short or not
// finite, the brush-cursor outline by tool, removing the ruler, and the
// "ruler_off" message.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/settings/setting_values.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "tools/tool_data.h"
#include "views/view_fixture.h"
#include "views/view_overlays.h"

namespace paint {
namespace {

using namespace view_fixture;

// A straight sub path through the points (controls on the anchors).
SubPath* line_path(std::initializer_list<Pos2d> points)
{
    // The caller receives a raw heap object: the tests below either hold it in a unique_ptr or
    // hand it to the view.
    auto* s = new SubPath;
    for (Pos2d p : points) {
        auto* item = new c_path_item;
        item->anchor = item->in = item->out = p;
        s->items.push_back(item);
    }
    return s;
}

// Matches the colour exactly over the whole buffer, adding 1 for each equal pixel, so a blended or
// slightly different shade is not counted.
int count_color(const c_dib24_base* dib, rgb color)
{
    int n = 0;
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x)
            n += buffer_at(dib, x, y) == color;
    return n;
}

class ViewOverlays : public view_test {
protected:
    void SetUp() override
    {
        picture(300, 200, [](int, int) { return rgb{255, 255, 255}; });
        show(128, 96);
        // At scale 1 the 128 x 96 view is centred on (150, 100): 150 - 64 = 86 and 100 - 48 = 52.
        view->set_view(150, 100, 1, 0);  // view (0, 0) is picture (86, 52)
    }
};

TEST_F(ViewOverlays, CurvesClipAtTheBufferAndShortOrBrokenPathsDrawNothing)
{
    c_dib24 dib;
    dib.create(40, 30);
    dib.fill(255, 255, 255);
    const COLORREF red = RGB(255, 0, 0);
    // Leaves the buffer on the right: drawn up to the edge.
    draw_bezier_into(&dib, Pos2d{10, 10}, Pos2d{30, 10}, Pos2d{50, 10}, Pos2d{70, 10}, red);
    for (int x = 10; x < 40; ++x)
        EXPECT_EQ(buffer_at(&dib, x, 10), (rgb{255, 0, 0})) << x;
    // Columns 10 to 39 make 30 pixels, so the exact total also proves that nothing was drawn off
    // row 10.
    EXPECT_EQ(count_color(&dib, rgb{255, 0, 0}), 30);
    // Wholly right of it: nothing.
    draw_bezier_into(&dib, Pos2d{41, 5}, Pos2d{60, 5}, Pos2d{70, 25}, Pos2d{45, 25}, RGB(0, 255, 0));
    EXPECT_EQ(count_color(&dib, rgb{0, 255, 0}), 0);
    // A point that is not finite: nothing, and it returns.
    const double nan = std::nan("");
    draw_bezier_into(&dib, Pos2d{5, 5}, Pos2d{nan, 5}, Pos2d{20, 20}, Pos2d{25, 25}, RGB(0, 0, 255));
    // The finite ends map to view (4, 8) and (14, 28), inside the 40 x 30 buffer, so a count of
    // zero cannot come from clipping.
    std::unique_ptr<SubPath> broken(line_path({{90, 60}, {nan, 70}, {100, 80}}));
    draw_sub_path_into(*view, &dib, broken.get(), RGB(0, 0, 255));
    EXPECT_EQ(count_color(&dib, rgb{0, 0, 255}), 0);
    // One node: nothing.
    std::unique_ptr<SubPath> single(line_path({{90, 60}}));
    draw_sub_path_into(*view, &dib, single.get(), RGB(0, 0, 255));
    EXPECT_EQ(count_color(&dib, rgb{0, 0, 255}), 0);
}

TEST_F(ViewOverlays, BrushCursorShowsWithTheBrushNotTheEyedropper)
{
    c_tool_data tools;
    // This global points at a local object, so it must be cleared before the test returns. The
    // checks are EXPECT, not ASSERT, so a failure still reaches that reset.
    tool_data = &tools;
    view->add_brush_cursor_overlay(line_path({{100, 60}, {140, 60}}));
    const rgb cursor{view_background1[0], view_background1[1], view_background1[2]};
    // The overlay is already in place here, so the zero count is due to the tool alone.
    tools.set_tool(11);
    view->redraw_all();
    EXPECT_EQ(count_color(view->blit_buffer, cursor), 0);
    tools.set_tool(2);
    view->redraw_all();
    // The line runs along view row 8 from x = 14 to x = 54, and 140 - 100 gives 40 pixels, with
    // one end left out.
    EXPECT_EQ(count_color(view->blit_buffer, cursor), 40);
    EXPECT_EQ(window_at(window(), 20, 8), cursor);
    tool_data = nullptr;
}

TEST_F(ViewOverlays, ClearedRulerLeavesEveryShownTileAndRulerOffDropsOverlays)
{
    const rgb ruler{30, 140, 60};
    // The ruler takes its colour from this global, which outlives the test and is zeroed at the
    // end.
    for (int i = 0; i < 3; ++i)
        view_background2[i] = ruler[std::size_t(i)];
    // Runs from view (4, 3) to (114, 88), crossing most of the view, so stale pixels left anywhere
    // would show in the count after clearing.
    view->add_ruler_overlay(line_path({{90, 55}, {200, 140}}));
    view->add_guide_overlay(line_path({{90, 70}, {200, 70}}));
    view->add_path_overlay(line_path({{90, 80}, {200, 80}}));
    view->redraw_all();
    EXPECT_GT(count_color(view->blit_buffer, ruler), 50);
    view->clear_ruler_overlay();
    view->redraw_all();
    EXPECT_EQ(count_color(view->blit_buffer, ruler), 0);
    // The other outlines must survive the removal of the ruler.
    EXPECT_GT(count_color(view->blit_buffer, rgb{67, 67, 185}), 0);
    view->on_message("ruler_off");
    EXPECT_EQ(view->guide_path, nullptr);
    EXPECT_EQ(view->ruler_path, nullptr);
    EXPECT_EQ(view->overlay_path, nullptr);
    // No redraw_all comes before this, so the message itself has to bring the shown pixels back to
    // the plain render.
    EXPECT_TRUE(same_pixels(view->blit_buffer, view->render_buffer, 0, 0, 128, 96));
    for (int i = 0; i < 3; ++i)
        view_background2[i] = 0;
}

}  // namespace
}  // namespace paint
