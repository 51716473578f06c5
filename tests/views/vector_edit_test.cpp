// Vector-layer editing on the canvas: strokes drawn through the brush on a
// vector layer of a white 256 x 256 picture at zoom 1 (view points equal
// picture points), then selected, reshaped, re-pressured, joined, erased and
// re-painted through the view's handlers, each edit undone and redone; and
// curves of the brush's curve mode finished on the layer.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_transform.h"
#include "image/path/path.h"
#include "image/undo/vector_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/debug_output.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/messages.h"
#include "support/setting_guard.h"
#include "tools/tool_data.h"
#include "tools/vector/vec_path_edit.h"
#include "views/canvas_fixture.h"

namespace {

using paint::Pos2d;
using view_fixture::rgb;

class VectorEdit : public canvas_fixture::canvas_test {
protected:
    VectorEdit()
    {
        colours.set_select_rgb(RGB(0, 0, 0));
        open(256, 256);
        view()->set_view(128, 128, 1, 0);
        layer()->vector_flag = layer()->vector_mark = 1;
        tool(paint::tool_brush);
        brush()->set_size(6, false);
    }
    ~VectorEdit() override { platform::clear_key_states(); }

    paint::Layer* layer() { return pic->current_layer(); }
    paint::c_pen_points* newest() { return layer()->strokes.empty() ? nullptr : layer()->strokes.back(); }

    // A brush stroke through the control's mouse, along picture points.
    void draw(const std::vector<Pos2d>& points)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i == 0)
                press_at(points[i].x, points[i].y);
            else
                drag_at(points[i].x, points[i].y);
            ui.screen().advance(5);
        }
        release_at(points.back().x, points.back().y);
    }
    static std::vector<Pos2d> line(Pos2d a, Pos2d b, int steps)
    {
        std::vector<Pos2d> out;
        for (int i = 0; i <= steps; ++i)
            out.push_back({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
        return out;
    }
    void hover(double px, double py)
    {
        const POINT v = at(px, py);
        view()->vector_hover(v.x, v.y);
    }
    void key(int k) { view()->key_down(k); }
    // Undo until the layer is empty again.
    void undo_all()
    {
        while (!layer()->strokes.empty() && pic->undo() != 0) {
        }
    }
    // A drag event stamped lag milliseconds before the clock.
    void late_drag_at(double px, double py, unsigned lag)
    {
        TControl* top = control();
        while (top->Parent())
            top = top->Parent();
        HWND window = static_cast<TWinControl*>(top)->Handle();
        RECT bounds;
        GetWindowRect(window, &bounds);
        const POINT v = at(px, py);
        const TPoint s = control()->ClientToScreen(TPoint(v.x, v.y));
        platform::input_event e;
        e.kind = platform::input_kind::mouse_move;
        e.surface = platform::window_surface_id(window);
        e.x = s.x - bounds.left;
        e.y = s.y - bounds.top;
        e.screen_x = s.x;
        e.screen_y = s.y;
        e.time = ui.screen().time() - lag;
        ui.screen().inject(e);
        ui.run_pending();
    }

    // The darkest channel of the composite at a picture point (255 white).
    int shown_red(int x, int y)
    {
        pic->recomposite_dirty(1);
        std::uint8_t c[3];
        pic->composite_color_at(x, y, c);
        return std::min({c[0], c[1], c[2]});
    }

    // Three straight nodes along the stroke y = 128 from x 40 to 216,
    // handles 30 pixels out, pressure 2000.
    static std::unique_ptr<vec::Path> three_nodes()
    {
        auto path = std::make_unique<vec::Path>();
        for (double x : {40.0, 128.0, 216.0}) {
            auto* n = new vec::c_path_item;
            n->anchor = {x, 128};
            n->in = {x - 30, 128};
            n->out = {x + 30, 128};
            for (double& p : n->pressure)
                p = 2000;
            path->items.push_back(n);
        }
        return path;
    }
    // A horizontal stroke with the three-node outline, selected with F
    // (W when hidden is set).
    paint::c_pen_points* selected_line(bool hidden = false)
    {
        draw(line({40, 128}, {216, 128}, 30));
        paint::c_pen_points* s = newest();
        s->path = three_nodes();
        hover(128, 128);
        key(hidden ? 'W' : 'F');
        return s;
    }
    // Red squares and blue handles in a window around a view point.
    int count_in(const c_dib24_base* dib, Pos2d v, int r, rgb color)
    {
        int n = 0;
        for (int y = int(v.y) - r; y <= int(v.y) + r; ++y)
            for (int x = int(v.x) - r; x <= int(v.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < dib->width && y < dib->height)
                    n += view_fixture::buffer_at(dib, x, y) == color;
        return n;
    }

    paint::ColorMgr colours;
    paint::BrushEngine engine;
    test::setting_guard deselect_guard{paint::vector_auto_deselect};
};

TEST_F(VectorEdit, OnlyTheBrushAndTheNavigationToolsActOnAVectorLayer)
{
    const int records = pic->undo_list.size();
    for (short t : {paint::tool_shape, paint::tool_vector, paint::tool_eyedropper, paint::tool_bucket}) {
        SCOPED_TRACE(t);
        tool(t);
        draw(line({40, 40}, {200, 200}, 10));
        EXPECT_TRUE(layer()->strokes.empty());
        EXPECT_EQ(pic->undo_list.size(), records);
        EXPECT_EQ(shown_red(120, 120), 255);
    }
    tool(paint::tool_brush);
    draw(line({40, 40}, {200, 40}, 20));
    ASSERT_EQ(layer()->strokes.size(), 1);
    EXPECT_LT(shown_red(120, 40), 128);
    EXPECT_EQ(view()->stroke_tool, 0);

    tool(paint::tool_hand);
    const double cx = view()->center_x;
    press(100, 100);
    drag(110, 100);
    drag(130, 100);
    release(130, 100);
    EXPECT_NEAR(view()->center_x, cx - 30, 1.0);
    EXPECT_EQ(layer()->strokes.size(), 1);
}

TEST_F(VectorEdit, FSelectsTheStrokeAndDrawsItsMarks)
{
    for (bool auto_deselect : {true, false}) {
        SCOPED_TRACE(auto_deselect);
        paint::vector_auto_deselect = auto_deselect;
        const int shows = app.pressure_shows;
        paint::c_pen_points* s = selected_line();
        EXPECT_EQ(view()->vector_edit_mode, 2);
        ASSERT_EQ(view()->selected_strokes.size(), 1);
        EXPECT_EQ(view()->selected_strokes[0], s);
        EXPECT_EQ(app.pressure_shows, shows + 1);
        const c_dib24_base* blit = view()->blit_buffer;
        const rgb anchor = auto_deselect ? rgb{255, 0, 0} : rgb{255, 80, 0};
        const rgb handle = auto_deselect ? rgb{0, 127, 255} : rgb{127, 0, 255};
        for (const vec::c_path_item* n : s->path->items) {
            EXPECT_GE(count_in(blit, view()->pic_to_view(n->anchor.x, n->anchor.y), 3, anchor), 20);
            EXPECT_GE(count_in(blit, view()->pic_to_view(n->out.x, n->out.y), 1, handle), 6);
        }
        // Dotted: the line between anchor and handle has gaps.
        const int dots = count_in(blit, view()->pic_to_view(128 + 15, 128), 5, handle);
        EXPECT_GE(dots, 2);
        EXPECT_LE(dots, 5);
        key('B');
        EXPECT_EQ(view()->vector_edit_mode, 1);
        pic->undo();
    }
}

TEST_F(VectorEdit, HoveringAwayDeselectsByDistanceOrBounds)
{
    struct hover_case {
        double zoom;
        Pos2d at;  // picture point
        bool deselects;
        const char* why;
    };
    // A diagonal stroke: its box holds points far from the curve.
    const hover_case cases[] = {
        {1, {150, 110}, false, "near"},
        {1, {210, 50}, true, "in the box, beyond 100"},
        {1, {40, 250}, true, "beyond the box"},
        {4, {130, 126}, false, "near"},
        {4, {150, 104}, true, "in the box, beyond 100 / 4"},
        {4, {160, 146}, true, "beyond the box, within 25"},
    };
    for (bool auto_deselect : {true, false})
        for (const hover_case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + " zoom " + std::to_string(c.zoom) + " auto " +
                         std::to_string(auto_deselect));
            paint::vector_auto_deselect = auto_deselect;
            view()->set_view(128, 128, c.zoom, 0);
            const Pos2d a = c.zoom == 1 ? Pos2d{40, 40} : Pos2d{110, 110};
            const Pos2d b = c.zoom == 1 ? Pos2d{216, 216} : Pos2d{146, 146};
            draw(line(a, b, 30));
            hover((a.x + b.x) / 2, (a.y + b.y) / 2);
            key('F');
            ASSERT_EQ(view()->selected_strokes.size(), 1);
            hover(c.at.x, c.at.y);
            const bool gone = c.deselects && auto_deselect;
            EXPECT_EQ(view()->selected_strokes.empty(), gone);
            EXPECT_EQ(view()->vector_edit_mode, gone ? 1 : 2);
            key('B');
            view()->selected_strokes.resize(0);
            pic->undo();
        }
}

TEST_F(VectorEdit, HandleAndAnchorDragsFollowShiftAndDropStaleMoves)
{
    paint::c_pen_points* s = selected_line();
    vec::c_path_item* mid = s->path->items[1];
    // In-handle at (98, 128): dragged up, the out-handle turns opposite at
    // its own length (30).
    mid->out = {148, 128};  // length 20
    press_at(98, 128);
    ASSERT_EQ(view()->vector_drag, 3);
    ASSERT_TRUE(view()->grab.in_handle);
    drag_at(98, 98);
    EXPECT_DOUBLE_EQ(mid->in.x, 98);
    EXPECT_DOUBLE_EQ(mid->in.y, 98);
    const double k = 20 / std::hypot(30, 30);
    EXPECT_NEAR(mid->out.x, 128 + 30 * k, 1e-9);
    EXPECT_NEAR(mid->out.y, 128 + 30 * k, 1e-9);
    // With Shift the opposite handle stays.
    platform::set_key_state(VK_SHIFT, true);
    const Pos2d out = mid->out;
    drag_at(90, 110);
    EXPECT_DOUBLE_EQ(mid->in.x, 90);
    EXPECT_DOUBLE_EQ(mid->out.x, out.x);
    EXPECT_DOUBLE_EQ(mid->out.y, out.y);
    platform::set_key_state(VK_SHIFT, false);
    release_at(90, 110);
    EXPECT_EQ(view()->vector_drag, 0);

    // The anchor: both handles move with it, and the pixels follow.
    const Pos2d in0 = mid->in, out0 = mid->out;
    press_at(128, 128);
    ASSERT_TRUE(view()->grab.anchor);
    drag_at(128, 80);
    EXPECT_DOUBLE_EQ(mid->anchor.y, 80);
    EXPECT_NEAR(mid->in.y, in0.y - 48, 1e-9);
    EXPECT_NEAR(mid->out.y, out0.y - 48, 1e-9);
    EXPECT_LT(shown_red(128, 80), 128);
    EXPECT_EQ(shown_red(128, 128), 255);
    // A move that lags 150 ms more than the press is dropped.
    late_drag_at(128, 60, 150);
    EXPECT_DOUBLE_EQ(mid->anchor.y, 80);
    // With Shift the handles are pulled out symmetric about the anchor.
    platform::set_key_state(VK_SHIFT, true);
    drag_at(150, 70);
    EXPECT_DOUBLE_EQ(mid->out.x, 150);
    EXPECT_DOUBLE_EQ(mid->out.y, 70);
    EXPECT_DOUBLE_EQ(mid->in.x, 106);
    EXPECT_DOUBLE_EQ(mid->in.y, 90);
    EXPECT_DOUBLE_EQ(mid->anchor.y, 80);
    platform::set_key_state(VK_SHIFT, false);
    release_at(150, 70);
}

TEST_F(VectorEdit, PressureDragMovesTenPerPixelWithinRange)
{
    struct pressure_case {
        int dy;
        double expected;
    };
    for (const pressure_case& c : {pressure_case{10, 2100}, {-30, 1700}, {300, 4095}, {-300, 0}}) {
        SCOPED_TRACE(c.dy);
        paint::c_pen_points* s = selected_line(true);
        ASSERT_EQ(view()->handles_hidden, 1);
        press_at(128, 128);
        ASSERT_EQ(view()->vector_drag, 4);
        drag_at(128, 128 + c.dy);
        const auto& items = s->path->items;
        EXPECT_DOUBLE_EQ(items[1]->pressure[0], c.expected);
        // Quarter pressures toward the node from both sides.
        EXPECT_DOUBLE_EQ(items[0]->pressure[1], (3 * 2000 + c.expected) / 4);
        EXPECT_DOUBLE_EQ(items[0]->pressure[2], (2000 + c.expected) / 2);
        EXPECT_DOUBLE_EQ(items[0]->pressure[3], (2000 + 3 * c.expected) / 4);
        EXPECT_DOUBLE_EQ(items[1]->pressure[1], (3 * c.expected + 2000) / 4);
        EXPECT_DOUBLE_EQ(items[1]->pressure[3], (c.expected + 3 * 2000) / 4);
        release_at(128, 128 + c.dy);
        key('B');
        undo_all();
    }
}

TEST_F(VectorEdit, NodeKeysRemoveAndInsert)
{
    paint::c_pen_points* s = selected_line();
    // R: the middle node goes, then two nodes stay.
    hover(129, 127);
    key('R');
    ASSERT_EQ(s->path->items.size(), 2);
    hover(40, 128);
    key('R');
    EXPECT_EQ(s->path->items.size(), 2);

    // C: one node more on the same curve.
    std::unique_ptr<vec::Path> before(vec::clone_vector_path(*s->path));
    std::vector<Pos2d> old_curve;
    for (int i = 0; i <= 20000; ++i) {
        const auto* a = before->items[0];
        const auto* b = before->items[1];
        old_curve.push_back(vec::bezier_point(a->anchor, a->out, b->in, b->anchor, i / 20000.0));
    }
    auto off_old_curve = [&](Pos2d q) {
        double best = 1e9;
        for (const Pos2d& o : old_curve)
            best = std::min(best, std::hypot(q.x - o.x, q.y - o.y));
        return best;
    };
    hover(100, 129);
    key('C');
    ASSERT_EQ(s->path->items.size(), 3);
    for (int seg = 0; seg < 2; ++seg)
        for (int i = 0; i <= 20; ++i) {
            const auto* a = s->path->items[seg];
            const auto* b = s->path->items[seg + 1];
            const Pos2d q = vec::bezier_point(a->anchor, a->out, b->in, b->anchor, i / 20.0);
            EXPECT_LT(off_old_curve(q), 0.01);
        }

    // V: a node where another stroke crosses.
    key('B');
    draw(line({150, 60}, {150, 200}, 20));
    hover(150, 127);
    key('F');
    // The vertical stroke is nearest now; select the horizontal one again.
    view()->selected_strokes.resize(0);
    view()->selected_strokes.push_back(s);
    view()->vector_edit_mode = 2;
    const int nodes = s->path->items.size();
    hover(148, 128);
    key('V');
    ASSERT_EQ(s->path->items.size(), nodes + 1);
    bool near_crossing = false;
    for (const auto* n : s->path->items)
        near_crossing |= std::fabs(n->anchor.x - 150) < 2.5 && std::fabs(n->anchor.y - 128) < 2.5;
    EXPECT_TRUE(near_crossing);
}

TEST_F(VectorEdit, CWithAnUnfittedStrokeNearestChangesNothing)
{
    paint::c_pen_points* fitted = selected_line();
    key('B');
    draw(line({40, 160}, {216, 160}, 30));  // no outline
    paint::c_pen_points* plain = newest();
    ASSERT_EQ(plain->path, nullptr);
    view()->selected_strokes.resize(0);
    view()->selected_strokes.push_back(fitted);
    view()->vector_edit_mode = 2;
    hover(100, 158);
    key('C');
    EXPECT_EQ(plain->path, nullptr);
    EXPECT_EQ(fitted->path->items.size(), 3);
}

TEST_F(VectorEdit, EErasesWithUndoAndModeKeysSetTheirModes)
{
    draw(line({40, 128}, {216, 128}, 30));
    draw(line({40, 60}, {216, 60}, 30));
    paint::c_pen_points* top = newest();
    hover(100, 62);
    key('E');
    ASSERT_EQ(layer()->strokes.size(), 1);
    EXPECT_FALSE(layer()->strokes.contains(top));
    EXPECT_EQ(shown_red(100, 60), 255);
    pic->undo();
    EXPECT_EQ(layer()->strokes.size(), 2);
    EXPECT_LT(shown_red(100, 60), 128);

    struct mode_case {
        int key;
        int mode, countdown;
        bool candidate;
    };
    hover(100, 128);
    for (const mode_case& c : {mode_case{'G', 1, 2, true}, {VK_ESCAPE, 1, 0, false}, {'F', 2, 0, false},
                               {'G', 1, 2, true}, {'B', 1, 0, false}}) {
        SCOPED_TRACE(c.key);
        key(c.key);
        EXPECT_EQ(view()->vector_edit_mode, c.mode);
        EXPECT_EQ(view()->join_countdown, c.countdown);
        EXPECT_EQ(view()->join_candidate != nullptr, c.candidate);
    }
}

TEST_F(VectorEdit, TRepaintsWithTheCurrentBrushAndUndoRestores)
{
    draw(line({40, 128}, {216, 128}, 30));
    paint::c_pen_points* s = newest();
    const int width_before = [&] {
        int n = 0;
        for (int y = 100; y < 156; ++y)
            n += shown_red(128, y) < 128;
        return n;
    }();
    auto painted_rows = [&] {
        int n = 0;
        for (int y = 100; y < 156; ++y)
            n += shown_red(128, y) < 128;
        return n;
    };
    // A raster layer current; the colour red and a wider brush.
    auto* raster = new paint::Layer(pic.get());
    pic->layers->insert(pic->layers->count(), raster);
    paint::Layer* vector_layer = layer();
    pic->rebuild_tree();
    colours.set_select_rgb(RGB(255, 0, 0));
    brush()->set_size(20, false);
    hover(128, 128);
    const int records = pic->undo_list.size();
    key('T');
    ASSERT_NE(s->path, nullptr);
    std::unique_ptr<vec::Path> painted_path(vec::clone_vector_path(*s->path));
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pic->undo_list.back()->kind, paint::undo_kind_vec_transform3);
    EXPECT_EQ(s->color[2], std::int16_t(255 << 8));
    EXPECT_GT(painted_rows(), width_before + 8);

    // Undo: the former colour and brush; the vector layer becomes current.
    pic->set_current_layer(raster);
    pic->undo();
    EXPECT_EQ(pic->current_layer(), vector_layer);
    EXPECT_EQ(s->color[2], 0);
    EXPECT_NEAR(painted_rows(), width_before, 2);
    pic->redo();
    EXPECT_EQ(s->color[2], std::int16_t(255 << 8));
    EXPECT_GT(painted_rows(), width_before + 8);
    ASSERT_EQ(s->path->items.size(), painted_path->items.size());
    for (int i = 0; i < s->path->items.size(); ++i)
        EXPECT_EQ(s->path->items[i]->anchor.x, painted_path->items[i]->anchor.x);

    // A record whose stroke left the layer is refused, stays listed, and
    // nothing moves.
    paint::UndoData* record = pic->undo_list.back();
    const vec::Path* shown = s->path.get();
    vector_layer->strokes.remove(s);
    const int undo_size = pic->undo_list.size();
    EXPECT_ANY_THROW(pic->undo());
    EXPECT_EQ(pic->undo_list.size(), undo_size);
    EXPECT_EQ(pic->undo_list.back(), record);
    EXPECT_EQ(s->path.get(), shown);
    EXPECT_EQ(s->color[2], std::int16_t(255 << 8));
    vector_layer->strokes.push_back(s);
}

// What undo and redo must bring back: every stroke of the layer (its pen
// point count, colour and outline) and the painted pixels.
struct layer_shape {
    std::vector<std::vector<double>> strokes;
    std::vector<bool> dark;
    bool operator==(const layer_shape&) const = default;
};

class VectorEditUndo : public VectorEdit {
protected:
    layer_shape shape()
    {
        layer_shape out;
        for (const paint::c_pen_points* s : layer()->strokes) {
            // An outlined stroke's pen points are sampled from its outline.
            std::vector<double> v{s->path ? -1.0 : double(s->points.size()), double(s->color[0]),
                                  double(s->color[1]), double(s->color[2])};
            if (s->path)
                for (const vec::c_path_item* n : s->path->items) {
                    v.insert(v.end(), {n->anchor.x, n->anchor.y, n->in.x, n->in.y, n->out.x, n->out.y});
                    v.insert(v.end(), n->pressure, n->pressure + 4);
                }
            out.strokes.push_back(std::move(v));
        }
        // A stroke drawn in again goes on top; the order is not the shape.
        std::sort(out.strokes.begin(), out.strokes.end());
        pic->recomposite_dirty(1);
        for (int y = 0; y < 256; y += 2)
            for (int x = 0; x < 256; x += 2) {
                std::uint8_t c[3];
                pic->composite_color_at(x, y, c);
                out.dark.push_back(std::min({c[0], c[1], c[2]}) < 128);
            }
        return out;
    }
    static void expect_same(const layer_shape& got, const layer_shape& want)
    {
        EXPECT_EQ(got.strokes, want.strokes);
        int differing = 0;
        for (std::size_t i = 0; i < std::min(got.dark.size(), want.dark.size()); ++i)
            differing += got.dark[i] != want.dark[i];
        // Painting the same outline again may put a dab at the stroke's
        // edge a pixel apart.
        EXPECT_LE(differing, 2);
    }
    // The selected line painted from its outline, as every edit paints it.
    paint::c_pen_points* outlined_line(bool hidden = false)
    {
        paint::c_pen_points* s = selected_line(hidden);
        delete paint::transform_vector_stroke(pic.get(), layer(), s, vec::clone_vector_path(*s->path),
                                              s->brush ? s->brush->clone_brush() : nullptr, s->color);
        return s;
    }
};

TEST_F(VectorEditUndo, EveryEditUndoesToTheFormerShapeAndRedoesToTheNew)
{
    struct edit_case {
        const char* name;
        std::function<void()> prepare;  // up to the state before the edit
        std::function<void()> edit;
    };
    const edit_case cases[] = {
        {"node move", [this] { outlined_line(); },
         [this] {
             press_at(128, 128);
             drag_at(128, 100);
             drag_at(128, 60);
             release_at(128, 60);
         }},
        {"handle move", [this] { outlined_line(); },
         [this] {
             press_at(158, 128);
             drag_at(170, 90);
             release_at(170, 90);
         }},
        {"node pressure", [this] { outlined_line(true); },
         [this] {
             press_at(128, 128);
             drag_at(128, 160);
             release_at(128, 160);
         }},
        {"node add", [this] { outlined_line(); },
         [this] {
             hover(100, 129);
             key('C');
         }},
        {"node remove", [this] { outlined_line(); },
         [this] {
             hover(129, 127);
             key('R');
         }},
        {"restyle", [this] { outlined_line(); },
         [this] {
             colours.set_select_rgb(RGB(255, 0, 0));
             brush()->set_size(20, false);
             hover(128, 128);
             key('T');
         }},
        {"delete", [this] { outlined_line(); },
         [this] {
             hover(128, 128);
             key('E');
         }},
        // The two strokes drawn apart, the second taken back; then G on the
        // first joins the second, drawn again, to it.
        {"join",
         [this] {
             draw(line({20, 100}, {120, 100}, 25));
             draw(line({170, 101}, {236, 102}, 20));
         },
         [this] {
             pic->undo();
             hover(70, 100);
             key('G');
             draw(line({170, 101}, {236, 102}, 20));
             ASSERT_EQ(layer()->strokes.size(), 1);
         }},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const layer_shape before = shape();
        c.edit();
        const layer_shape after = shape();
        ASSERT_NE(after, before);
        pic->undo();
        expect_same(shape(), before);
        pic->redo();
        expect_same(shape(), after);
        // Back to an empty layer for the next case.
        key('B');
        view()->selected_strokes.resize(0);
        view()->join_countdown = 0;
        view()->join_candidate = view()->join_previous = nullptr;
        undo_all();
        ASSERT_TRUE(layer()->strokes.empty());
        colours.set_select_rgb(RGB(0, 0, 0));
        brush()->set_size(6, false);
    }
}

// A stroke keeps the pixels the pen drew until an edit paints it again from
// its outline: undo gives back those pixels exactly, and redo the edit's.
TEST_F(VectorEditUndo, UndoAndRedoGiveBackTheDrawnPixelsExactly)
{
    const auto pixels = [this] {
        pic->recomposite_dirty(1);
        std::vector<std::uint8_t> out;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                std::uint8_t c[3];
                pic->composite_color_at(x, y, c);
                out.insert(out.end(), c, c + 3);
            }
        return out;
    };
    const auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    struct edit_case {
        const char* name;
        std::function<void()> edit;
        bool changes_pixels;
    };
    const edit_case cases[] = {
        {"node move",
         [this] {
             press_at(128, 128);
             drag_at(128, 90);
             drag_at(128, 28);
             release_at(128, 28);
         },
         true},
        {"node add",
         [this] {
             hover(100, 129);
             key('C');
         },
         false},
        {"node remove",
         [this] {
             hover(129, 127);
             key('R');
         },
         true},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn with the pen, with an outline fitted but not painted from.
        selected_line();
        const std::vector<std::uint8_t> drawn = pixels();
        c.edit();
        const std::vector<std::uint8_t> edited = pixels();
        EXPECT_EQ(differing(edited, drawn) > 0, c.changes_pixels);
        pic->undo();
        EXPECT_EQ(differing(pixels(), drawn), 0);
        pic->redo();
        EXPECT_EQ(differing(pixels(), edited), 0);
        pic->undo();
        EXPECT_EQ(differing(pixels(), drawn), 0);
        key('B');
        view()->selected_strokes.resize(0);
        undo_all();
        ASSERT_TRUE(layer()->strokes.empty());
    }
}

TEST_F(VectorEdit, ACurveIsFinishedByEnterCtrlClickOrAnotherCommandAndNeverDropped)
{
    struct finish_case {
        const char* name;
        std::function<void()> finish;
    };
    auto ctrl_click = [this] {
        platform::set_key_state(VK_CONTROL, true);
        key_state[key_state_ctrl] = 1;
        press_at(128, 200);
        release_at(128, 200);
        platform::set_key_state(VK_CONTROL, false);
        key_state[key_state_ctrl] = 0;
    };
    const finish_case cases[] = {
        {"Enter", [this] { key(VK_RETURN); }},
        {"Enter twice", [this] { key(VK_RETURN); key(VK_RETURN); }},
        {"Enter, then Ctrl+click", [&] { key(VK_RETURN); ctrl_click(); }},
        {"Ctrl+click", ctrl_click},
        {"Ctrl+click, then Enter", [&] { ctrl_click(); key(VK_RETURN); }},
        {"the vector keys, then Enter",
         [this] {
             hover(20, 20);
             for (int k : {int('F'), int('B'), int(VK_ESCAPE), int('G'), int('R'), int('C'), int(VK_RETURN)})
                 key(k);
         }},
        {"another command", [this] { pic->begin_command(35841, nullptr); }},
    };
    const std::uint8_t sub_mode = paint::tool_data->brush_sub_mode;
    paint::tool_data->brush_sub_mode = 4;
    for (const finish_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int records = pic->undo_list.size();
        for (Pos2d p : {Pos2d{40, 60}, Pos2d{100, 120}, Pos2d{160, 60}, Pos2d{220, 120}}) {
            press_at(p.x, p.y);
            release_at(p.x, p.y);
        }
        ASSERT_NE(pic->work_subpath, nullptr);
        ASSERT_EQ(pic->work_subpath->items.size(), 4);
        ASSERT_TRUE(layer()->strokes.empty());
        c.finish();
        EXPECT_EQ(pic->work_subpath, nullptr);
        EXPECT_EQ(layer()->strokes.size(), 1);
        EXPECT_EQ(pic->undo_list.size(), records + 1);
        EXPECT_LT(shown_red(100, 120), 128);
        // One undo takes the curve back, and nothing older.
        pic->undo();
        EXPECT_TRUE(layer()->strokes.empty());
        EXPECT_EQ(pic->undo_list.size(), records);
        EXPECT_EQ(shown_red(100, 120), 255);
        pic->begin_command(0, nullptr);
    }
    paint::tool_data->brush_sub_mode = sub_mode;
}

TEST_F(VectorEdit, ShortStrokesGetNoOutline)
{
    draw({{100, 100}});
    paint::c_pen_points* s = newest();
    ASSERT_LE(s->points.size(), 3);
    hover(102, 100);
    const int records = pic->undo_list.size();
    key('T');
    EXPECT_EQ(pic->undo_list.size(), records);
    EXPECT_EQ(s->path, nullptr);
    key('F');
    EXPECT_EQ(view()->vector_edit_mode, 2);
    EXPECT_TRUE(view()->selected_strokes.empty());
    hover(103, 100);
    EXPECT_EQ(view()->vector_edit_mode, 1);
}

TEST_F(VectorEdit, StrokesThatLeaveTheLayerAreForgotten)
{
    // F on a stroke, G on it (join candidate and previous), the trace
    // highlight on it; undo its drawing, then draw another stroke: the
    // first one is freed with the redo list.
    draw(line({40, 128}, {216, 128}, 30));
    paint::c_pen_points* first = newest();
    hover(128, 128);
    key('F');
    ASSERT_EQ(view()->selected_strokes.size(), 1);
    key('G');
    ASSERT_EQ(view()->join_candidate, first);
    ASSERT_EQ(view()->join_previous, first);
    view()->highlighted_object = first;
    pic->undo();
    ASSERT_TRUE(layer()->strokes.empty());
    draw(line({40, 60}, {216, 60}, 30));
    paint::c_pen_points* second = newest();
    hover(128, 62);
    view()->invalidate();
    EXPECT_TRUE(view()->selected_strokes.empty());
    EXPECT_EQ(view()->vector_edit_mode, 1);
    EXPECT_EQ(view()->highlighted_object, nullptr);
    EXPECT_EQ(view()->join_previous, nullptr);
    // Joining goes on from the new stroke.
    EXPECT_EQ(view()->join_candidate, second);
}

// ---- joining ----

class StrokeJoin : public VectorEdit {
protected:
    // A recorded stroke of the given points, added to the layer directly.
    paint::c_pen_points* add_stroke(const std::vector<Pos2d>& points)
    {
        auto* s = new paint::c_pen_points;
        for (const Pos2d& p : points)
            s->add_point(p.x, p.y, 2000, 0);
        s->update_bounds();
        layer()->strokes.push_back(s);
        owned.emplace_back(s);
        return s;
    }
    ~StrokeJoin() override
    {
        for (auto& s : owned)
            layer()->strokes.remove(s.get());
    }
    std::vector<std::unique_ptr<paint::c_pen_points>> owned;
};

TEST_F(StrokeJoin, ShouldJoinFollowsDistancesAndDirections)
{
    struct join_case {
        const char* name;
        Pos2d c0, c1;  // the candidate from c0 to c1
        Pos2d n0, n1;  // the new stroke
        bool yes;
        const char* trace;
    };
    const join_case cases[] = {
        // The new stroke's third point is nearest to the candidate's end.
        {"continues the end", {20, 21}, {120, 81}, {125, 84}, {205, 132}, true, ""},
        {"both ends within 16", {20, 21}, {120, 81}, {30, 25}, {110, 76}, false, "@1"},
        {"g2 > 70, 20 degrees apart", {20, 21}, {200, 105}, {40, 60}, {200, 220}, false, "@2"},
        // Parallel, slope 1/2: a vertical offset of 11.18 is 10 apart.
        {"g2 > 70, parallel 10 apart", {20, 21}, {200, 111}, {110, 77.18}, {290, 167.18}, false, "@3"},
        {"g2 > 70, parallel 5 apart", {20, 21}, {200, 111}, {110, 71.59}, {290, 161.59}, true, ""},
        {"g2 of 50 at 60 degrees", {20, 21}, {120, 1}, {80, 30}, {130, 116.6}, false, "@4"},
        {"g2 of 30 at 60 degrees", {20, 21}, {100, 1}, {80, 30}, {130, 116.6}, true, ""},
        {"g2 of 30 at 100 degrees", {20, 21}, {100, 1}, {80, 30}, {50, 200}, false, "@5"},
    };
    std::string trace;
    platform::debug_sink previous = platform::set_debug_sink([&](const std::string& t) { trace += t; });
    for (const join_case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        paint::c_pen_points* cand = add_stroke(line(c.c0, c.c1, 40));
        add_stroke(line(c.n0, c.n1, 40));
        view()->join_candidate = cand;
        EXPECT_EQ(view()->should_join_strokes(), c.yes);
        EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
        for (int i = 0; i < 2; ++i)
            layer()->strokes.remove(layer()->strokes.back());
    }
    // Directions of 179 and -179 degrees are far apart: no wrapping.
    paint::c_pen_points* cand = add_stroke(line({230, 101}, {30, 104.5}, 40));
    add_stroke(line({230, 127.5}, {30, 124}, 40));
    view()->join_candidate = cand;
    trace.clear();
    EXPECT_FALSE(view()->should_join_strokes());
    platform::set_debug_sink(previous);
}

TEST_F(StrokeJoin, JoiningReplacesBothStrokesAndUndoBringsThemBack)
{
    key('G');  // no stroke yet: joining on, no candidate
    EXPECT_EQ(view()->join_countdown, 1);
    draw(line({20, 100}, {120, 100}, 25));
    paint::c_pen_points* first = newest();
    EXPECT_EQ(view()->join_candidate, first);
    const int records = pic->undo_list.size();
    // Started 50 pixels past the end, going on: it continues the stroke.
    draw(line({170, 101}, {236, 102}, 20));
    ASSERT_EQ(layer()->strokes.size(), 1);
    paint::c_pen_points* joined = newest();
    EXPECT_NE(joined, first);
    ASSERT_NE(joined->path, nullptr);
    EXPECT_LT(shown_red(70, 100), 128);
    EXPECT_LT(shown_red(200, 101), 128);
    EXPECT_EQ(view()->join_candidate, joined);
    // The paint of the second stroke, its join and the two removals.
    const int added = pic->undo_list.size() - records;
    for (int i = 0; i < added; ++i)
        pic->undo();
    EXPECT_EQ(layer()->strokes.size(), 1);
    EXPECT_LT(shown_red(70, 100), 128);
    EXPECT_EQ(shown_red(200, 101), 255);
}

TEST_F(StrokeJoin, FarStartRestartsJoiningAndGJoinsWithoutTheDirectionTest)
{
    key('G');
    draw(line({20, 60}, {120, 60}, 25));
    // 200 pixels from the end (and far from its points): no join.
    draw(line({20, 200}, {120, 230}, 25));
    ASSERT_EQ(layer()->strokes.size(), 2);
    EXPECT_EQ(view()->join_candidate, newest());
    EXPECT_EQ(view()->join_countdown, 2);

    // G on the first stroke: the next one joins it whatever its direction.
    hover(70, 60);
    key('G');
    EXPECT_EQ(view()->join_previous, layer()->strokes[0]);
    draw(line({120, 70}, {60, 140}, 25));
    EXPECT_EQ(layer()->strokes.size(), 2);
    EXPECT_EQ(view()->join_previous, newest());
}

}  // namespace
