// The vector stroke pressure editor on a headless form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "tools/tools_fixture.h"
#include "tools/vec_prs_form.h"

namespace paint {
namespace {

using namespace tools_fixture;

// Draws a real stroke, swaps its path for three known nodes and opens the editor on it, so that a
// test can call the mouse handlers directly and read the result from the path. The stroke pointer
// is borrowed from the layer, while the form belongs to the fixture.
class PressureEditor : public tools_test {
protected:
    PressureEditor()
    {
        open();
        view->stroke_tool = tool_brush;
        layer()->vector_flag = layer()->vector_mark = 1;
        freehand_drag(line({40, 128}, {216, 128}, 30));
        stroke = layer()->strokes.back();
        // Three nodes along the stroke.
        stroke->path = std::make_unique<vec::Path>();
        // With in and out on the anchor the segments are straight. The starting pressure 2000 lies
        // away from both limits, 0 and 4096, so a change either way shows.
        for (double x : {40.0, 128.0, 216.0}) {
            auto* item = new vec::c_path_item;
            item->anchor = item->in = item->out = {x, 128};
            item->pressure[0] = item->pressure[1] = item->pressure[2] = item->pressure[3] = 2000;
            stroke->path->items.push_back(item);
        }
        pressure_form = std::make_unique<TVecPrsForm>(&ui.app());
        pressure_form->Show();
        ui.run_pending();
        editor = pressure_form->editor;
        // Registered first, because the next call is handed the view and the stroke but not the
        // form.
        vector_pressure_form() = pressure_form.get();
        show_vector_stroke_pressure(view.get(), stroke);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // form still exists and cannot dangle during the base fixture's teardown.
    ~PressureEditor() override { vector_pressure_form() = nullptr; }
    double pressure(int node, int column) { return stroke->path->items[node]->pressure[column]; }
    int height() { return editor->ClientHeight(); }
    // Red of the composite (a stroke's pixels live in its own object).
    int shown_red(int x, int y)
    {
        pic->recomposite_dirty(1);
        std::uint8_t rgb[3];
        pic->composite_color_at(x, y, rgb);
        return rgb[0];
    }

    c_pen_points* stroke = nullptr;
    std::unique_ptr<TVecPrsForm> pressure_form;
    TVecPrs* editor = nullptr;
};

TEST_F(PressureEditor, ColumnsTakeThePressureOfTheClick)
{
    ASSERT_GT(height(), 10);
    const int h = height();
    // Node 1, column 2 starts at x = 5 + 48 + 24.
    editor->on_left_down(5 + 48 + 24 + 1, h / 4, 0);
    // Pressure grows linearly from 0 at the bottom to 4096 at the top: with a height of 100 the
    // click at y = 25 gives 3072. Drags past either edge are clamped to these limits.
    EXPECT_DOUBLE_EQ(pressure(1, 2), 4096.0 * (h - h / 4) / h);
    editor->on_left_drag(5 + 48 + 24 + 1, -30, 0);
    EXPECT_EQ(pressure(1, 2), 4096);
    editor->on_left_drag(5 + 48 + 24 + 1, h + 30, 0);
    EXPECT_EQ(pressure(1, 2), 0);
    EXPECT_EQ(pressure(1, 1), 2000);

    // Left of the margin and right of the last node's columns: nothing.
    editor->on_left_down(4, 0, 0);
    // Three nodes of 48 pixels end at 5 + 144 = 149, so x = 150 is the second pixel past them.
    editor->on_left_down(5 + 48 * 3 + 1, 0, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pressure(k, 0), 2000) << k;

    // The last node's inner columns store what is never drawn.
    editor->on_left_down(5 + 96 + 12 + 1, 0, 0);
    EXPECT_EQ(pressure(2, 1), 4096);
    editor->on_paint();
    // A node draws four dots, but the last has no segment after it and draws just its first: 4 + 4
    // + 1 = 9, which puts that node's dot at index 8.
    ASSERT_EQ(editor->painted_dots.size(), 4u * 2 + 1);
    EXPECT_EQ(editor->painted_dots[0].x, 5);
    EXPECT_EQ(editor->painted_dots[4].x, 5 + 48);
    EXPECT_EQ(editor->painted_dots[8].x, 5 + 96);
}

TEST_F(PressureEditor, ReleaseRendersTheStrokeAgain)
{
    ASSERT_NE(stroke->object, nullptr);
    ASSERT_EQ(editor->stroke, stroke);
    const std::size_t records = pic->undo_list.size();
    const int dark_before = shown_red(128, 128);
    ASSERT_LT(dark_before, 200);
    // Every pressure to 0 (below the bottom), then the release.
    for (int x = 6; x < 5 + 48 * 2 + 48; x += 12)
        editor->on_left_drag(x, height() + 30, 0);
    // The loop steps through x = 6, 18 and so on to 138, one pixel into each of the twelve
    // columns.
    EXPECT_EQ(pressure(1, 0), 0);
    editor->on_left_up(6, height() + 30, 0);
    // The stroke is drawn again from its path, now at no pressure; no undo
    // record.
    ASSERT_NE(stroke->object, nullptr);
    EXPECT_GT(shown_red(128, 128), dark_before);
    EXPECT_EQ(pic->undo_list.size(), records);
    EXPECT_FALSE(stroke->curve_points.empty());
}

TEST_F(PressureEditor, ForgetsAGoneStrokeLayerOrView)
{
    struct gone_case {
        const char* name;
        std::function<void()> make_gone;
    };
    Layer* first = layer();
    std::unique_ptr<c_pen_points> taken;
    const gone_case cases[] = {
        {"layer changed",
            [&] {
                auto* other = new Layer(pic.get());
                pic->layers->insert(1, other);
                pic->rebuild_tree();
                pic->set_current_layer(other);
            }},
        {"stroke deleted",
            [&] {
                pic->set_current_layer(first);
                // Taking the stroke out keeps it alive in taken, so the editor's pointer still
                // leads to a valid object and the loss shows only in the layer's list.
                taken = first->strokes.take(first->strokes.index_of(stroke));
            }},
    };
    for (const gone_case& c : cases) {
        // The case before left the editor without a stroke, so it is shown again before the next
        // one goes away.
        show_vector_stroke_pressure(view.get(), stroke);
        c.make_gone();
        editor->on_paint();
        EXPECT_TRUE(editor->painted_dots.empty()) << c.name;
        editor->on_left_down(5 + 1, 0, 0);
        EXPECT_EQ(editor->stroke, nullptr) << c.name;
    }
    if (taken)
        first->strokes.push_back(std::move(taken));

    // A second view of the picture closes while the editor shows it.
    {
        auto second = std::make_unique<fake_canvas>(host, host->Canvas(), pic.get());
        show_vector_stroke_pressure(second.get(), stroke);
    }
    // The second canvas died at the closing brace above, and its end alone has to clear both
    // pointers, with no paint or click in between.
    EXPECT_EQ(editor->view, nullptr);
    EXPECT_EQ(editor->stroke, nullptr);
}

}  // namespace
}  // namespace paint
