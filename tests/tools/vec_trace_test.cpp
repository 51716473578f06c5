// Vector tracing (shape modes 9 and 10) and node insertion into vector
// objects, on a 256 x 256 view at zoom 1.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "image/layer/layer.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "support/setting_guard.h"
#include "tools/tools_fixture.h"

namespace paint {
namespace {

using namespace tools_fixture;

class VecTrace : public tools_test {
protected:
    VecTrace() : keep_(shape_mode, vector_mode, shape_opacity, shape_antialias)
    {
        open();
        data->set_tool(15);
        view->stroke_tool = 15;
        shape_mode = 10;
        shape_opacity = 256;
    }
    void press(int x, int y, unsigned after_ms = 400)
    {
        ui.screen().advance(after_ms);
        tools->activate(tools->vec_trace_tool.get(), x, y, 0);
    }
    void release(int x, int y)
    {
        tools->active_tool->up(x, y, 0);
        tools->active_tool = nullptr;
    }
    void click(int x, int y, unsigned after_ms = 400)
    {
        press(x, y, after_ms);
        release(x, y);
    }
    int nodes() { return pic->work_subpath ? pic->work_subpath->items.size() : 0; }
    bool painted(int x, int y) { return red(x, y) < 200; }
    // A pen stroke of 11 points along y = 100 from x = 50 to 150 on the
    // current layer.
    c_pen_points* add_stroke()
    {
        auto s = std::make_unique<c_pen_points>();
        for (int i = 0; i <= 10; ++i)
            s->add_point(50 + 10 * i, 100, 3000, 0);
        c_pen_points* raw = s.get();
        layer()->strokes.push_back(std::move(s));
        return raw;
    }

private:
    test::setting_guard keep_;
};

TEST_F(VecTrace, PressTimingCtrlAndEnterFinish)
{
    click(40, 40);
    click(200, 40, 351);  // 351 ms later: a node
    click(200, 200, 351);
    EXPECT_EQ(nodes(), 3);
    click(40, 200, 350);  // 350 ms: finishes, mode 10 fills
    EXPECT_EQ(nodes(), 0);
    EXPECT_TRUE(painted(150, 80));
    EXPECT_FALSE(painted(60, 180));

    // Enter while the button is held does nothing; after the release it
    // finishes. Mode 9 selects.
    shape_mode = 9;
    click(20, 230);
    click(60, 230);
    press(60, 250);
    tools->trace_key_down(13);
    EXPECT_EQ(nodes(), 3);
    release(60, 250);
    tools->trace_key_down(13);
    EXPECT_EQ(nodes(), 0);
    EXPECT_EQ(pic->selection_exists, 1);

    // Ctrl-click finishes.
    shape_mode = 10;
    click(100, 150);
    click(120, 150);
    hold(17, true);
    click(140, 170);
    hold(17, false);
    EXPECT_EQ(nodes(), 0);
}

TEST_F(VecTrace, ShiftDragFollowsTheHighlightedStroke)
{
    c_pen_points* s = add_stroke();
    hold(16, true);
    // No highlight: nothing is appended.
    press(70, 100);
    EXPECT_EQ(nodes(), 0);
    release(70, 100);

    view->highlighted_stroke_ref() = s;
    press(72, 103);  // point 2 (x = 70)
    ASSERT_EQ(nodes(), 1);
    tools->active_tool->move(118, 96, 0);  // to point 7 (x = 120)
    release(118, 96);
    ASSERT_EQ(nodes(), 7);
    const SubPath& p = *pic->work_subpath;
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ(p.items[k]->anchor.x, 70 + 10 * (k - 1)) << k;
    EXPECT_EQ(p.items[1]->placed, 1);
    EXPECT_EQ(p.items[3]->placed, 0);
    EXPECT_EQ(p.items[6]->placed, 1);

    // Back along the stroke: reversed order.
    press(90, 100);
    ASSERT_EQ(nodes(), 7 + 4);  // 120 down to 90
    EXPECT_EQ(p.items[7]->anchor.x, 120);
    EXPECT_EQ(p.items[10]->anchor.x, 90);
    release(90, 100);

    // A followed stroke deleted meanwhile is dropped, not followed.
    const int before = nodes();
    std::unique_ptr<c_pen_points> gone = layer()->strokes.take(layer()->strokes.index_of(s));
    press(60, 100);
    tools->active_tool->move(140, 100, 0);
    release(140, 100);
    EXPECT_EQ(nodes(), before);
    EXPECT_EQ(tools->trace_state.stroke, nullptr);
    EXPECT_EQ(view->highlighted_stroke_ref(), nullptr);
    hold(16, false);
}

TEST_F(VecTrace, EscTakesBackOneStepAtATime)
{
    click(40, 40);
    click(100, 40);
    const auto shape = [&] { return nodes(); };
    ASSERT_EQ(shape(), 2);
    click(160, 40);
    press(200, 40);
    tools->active_tool->move(210, 60, 0);
    release(210, 60);
    ASSERT_EQ(shape(), 5);
    tools->trace_key_down(27);
    EXPECT_EQ(shape(), 4);
    tools->trace_key_down(46);
    EXPECT_EQ(shape(), 3);
    tools->trace_key_down(27);
    EXPECT_EQ(shape(), 2);
    EXPECT_EQ(pic->work_subpath->items[1]->anchor.x, 100);
    tools->trace_key_down(27);
    EXPECT_EQ(shape(), 1);
    tools->trace_key_down(27);  // the first press saved nothing
    EXPECT_EQ(shape(), 1);
}

// The saved steps keep only what changed since the step before; each must
// give back the outline its save saw, node for node and byte for byte, as a
// plain copy taken at the save does. Drags along strokes, nodes changed in
// the middle (a -0.0 among them), the flag, and Esc between saves.
TEST_F(VecTrace, SavedStepsGiveBackTheOutlineAsCopied)
{
    auto same_bytes = [](const SubPath& a, const SubPath& b) {
        if (a.flag != b.flag || a.items.size() != b.items.size())
            return false;
        for (int i = 0; i < a.items.size(); ++i) {
            const c_path_item &p = *a.items[i], &q = *b.items[i];
            const double pv[] = {p.in.x, p.in.y, p.out.x, p.out.y, p.anchor.x, p.anchor.y, p.pressure, p.width};
            const double qv[] = {q.in.x, q.in.y, q.out.x, q.out.y, q.anchor.x, q.anchor.y, q.pressure, q.width};
            if (std::memcmp(pv, qv, sizeof pv) != 0 || p.smooth != q.smooth || p.placed != q.placed)
                return false;
        }
        return true;
    };
    c_pen_points* stroke = add_stroke();
    std::mt19937 rng(62);
    std::vector<std::unique_ptr<SubPath>> copies;  // the plain copy of every save
    click(40, 40);
    for (int round = 0; round < 300; ++round) {
        SubPath* sub = pic->work_subpath;
        ASSERT_TRUE(sub);
        const unsigned what = rng() % 8;
        if (what == 0 && sub->items.size() > 1) {
            c_path_item& node = *sub->items[int(rng() % unsigned(sub->items.size()))];
            node.anchor.x = (rng() % 2) ? -0.0 : node.anchor.x + 1;
            node.placed ^= 1;
        } else if (what == 1) {
            sub->flag ^= 1;
        } else if (what == 2 && !copies.empty()) {
            tools->trace_key_down(27);
            ASSERT_TRUE(same_bytes(*pic->work_subpath, *copies.back())) << round;
            copies.pop_back();
            continue;
        }
        copies.push_back(pic->work_subpath->clone());
        tools->save_trace_step();
        const int a = int(rng() % 11), b = int(rng() % 11);
        tools->append_stroke_run(pic->work_subpath, stroke, stroke->points[a], stroke->points[b]);
    }
    ASSERT_EQ(tools->saved_trace_states.size(), int(copies.size()));
    for (int k = 0; k < int(copies.size()); ++k)
        EXPECT_TRUE(same_bytes(*tools->saved_trace_sub_path(k), *copies[std::size_t(k)])) << k;
    // Esc gives the saved outlines back from the last.
    for (int k = int(copies.size()) - 1; k >= 0; --k) {
        tools->trace_key_down(27);
        ASSERT_TRUE(same_bytes(*pic->work_subpath, *copies[std::size_t(k)])) << k;
    }
}

class VecNodeInsert : public VecTrace {
protected:
    // A filled object with a square outline, attached and selected.
    c_vec_object* attach_square()
    {
        auto sub = std::make_unique<SubPath>();
        for (Pos2d p : {Pos2d(40, 40), Pos2d(200, 40), Pos2d(200, 200), Pos2d(40, 200), Pos2d(40, 40)})
            sub->add_item(p, p, p, 1.0, 2.0);
        auto object = std::make_unique<c_vec_object>(pic.get());
        object->outline = std::move(sub);
        c_vec_object* raw = object.get();
        layer()->attach_object(object.release());
        return raw;
    }
};

TEST_F(VecNodeInsert, InsertsASmoothNodeAndKeepsTheObject)
{
    c_vec_object* o = attach_square();
    data->set_tool(16);
    vector_mode = 20;
    // No selected object: the click only selects.
    layer()->image->set_selected_object(nullptr);
    tools->vector_point_edit_down(120, 120, 0);
    tools->vector_point_edit_down(120, 45, 0);
    EXPECT_EQ(o->outline->items.size(), 5);
    layer()->image->set_selected_object(o);
    const std::size_t records = pic->undo_list.size();
    tools->vector_point_edit_down(120, 45, 0);
    ASSERT_EQ(o->outline->items.size(), 6);
    const c_path_item& n = *o->outline->items[1];
    EXPECT_EQ(n.anchor.x, 120);
    EXPECT_EQ(n.anchor.y, 45);
    EXPECT_EQ(n.smooth, 1);
    EXPECT_EQ(layer()->image->selected, o);
    EXPECT_EQ(pic->undo_list.size(), records);

    // Without an outline nothing happens.
    auto plain = std::make_unique<c_vec_object>(pic.get());
    c_vec_object* bare = plain.get();
    layer()->attach_object(plain.release());
    layer()->image->set_selected_object(bare);
    tools->vector_point_edit_down(120, 45, 0);
    EXPECT_EQ(bare->outline, nullptr);
}

}  // namespace
}  // namespace paint
