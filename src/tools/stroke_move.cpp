// Reshaping and deleting the pen strokes of a stroke layer. A Shift or Ctrl
// drag with the pen pulls the nearest stroke toward the pen like soft wire,
// strongest at the grabbed point and the harder the pen presses; the release
// replaces the stroke with undo. Alt-click deletes the nearest stroke.
#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/engine/brush_engine.h"
#include "brush/tablet/stroke_stabiliser.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"

namespace paint {

namespace {

constexpr int vk_shift = 16;

// The index of the stroke's point nearest to p; -1 without points.
int nearest_point_index(const c_pen_points& stroke, const Pos2d& p)
{
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < stroke.points.size(); ++i) {
        const c_pen_point& q = *stroke.points[i];
        const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// A kept stroke is used only while it is still one of the layer's strokes
// and has points: it may have been deleted, or undone and freed, meanwhile.
bool usable_stroke(const Layer* layer, const c_pen_points* stroke)
{
    return layer && stroke && layer->strokes.contains(stroke) && !stroke->points.empty();
}

std::unique_ptr<c_pen_points> copy_points(const c_pen_points& stroke)
{
    auto copy = std::make_unique<c_pen_points>();
    for (const c_pen_point* p : stroke.points)
        copy->add_point(p->x, p->y, p->pressure, p->time);
    return copy;
}

}  // namespace

void c_ctools::stroke_move_down(int x, int y, int)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    if (!usable_stroke(layer, picked_stroke))
        picked_stroke = nullptr;
    if (!picked_stroke)
        picked_stroke = Layer::nearest_stroke(layer, p.x, p.y);
    if (!usable_stroke(layer, picked_stroke)) {
        picked_stroke = nullptr;
        stroke_copy.reset();
        return;
    }
    grabbed_point = nearest_point_index(*picked_stroke, p);
    stroke_copy = copy_points(*picked_stroke);
}

void c_ctools::stroke_move_move(int, int, int)
{
    view->get_tablet()->read_packets();
    // Only the pen reshapes; mouse drags do not.
    if (view->pen_in_proximity_flag())
        stroke_move_feed();
}

void c_ctools::stroke_move_feed()
{
    c_tablet* tablet = view->get_tablet();
    const POINT o = view->client_origin();
    while (tablet->next_packet()) {
        const Pos2d t = view->view_to_pic(tablet->current.x - o.x, tablet->current.y - o.y);
        const int p = static_cast<int>(tablet->current.pressure);
        if (p > 0 && picked_stroke && stroke_copy)
            deform_stroke(*picked_stroke, *stroke_copy, t, p, grabbed_point);
    }
}

void c_ctools::deform_stroke(const c_pen_points& stroke, c_pen_points& copy, const Pos2d& t, int p, int grabbed)
{
    const int n = stroke.points.size();
    if (n == 0 || copy.points.size() != n)
        return;
    const int e = vec_brush_move->mode == 1 ? grabbed : nearest_point_index(stroke, t);
    if (e < 0 || e >= n)
        return;
    const double f = std::max(200, p + 1);
    const double h = 500 / f + 1.5;
    const double growth = 100.0 / std::max(20, p) + 1;
    auto pull = [&](int i, double d) {
        c_pen_point& q = *copy.points[i];
        q.x += (t.x - q.x) / d;
        q.y += (t.y - q.y) / d;
    };
    double d = h;
    for (int i = e; i < n; ++i) {
        pull(i, d);
        if (d < 1e8)
            d *= growth;
    }
    d = growth * h;
    for (int i = e - 1; i >= 0; --i) {
        pull(i, d);
        if (d < 1e8)
            d *= growth;
    }
    // Relaxation: strongest next to the grabbed point, hardly any far away.
    for (int pass = 0; pass < 50; ++pass)
        for (int k = 1; k <= n - 2; ++k) {
            const double u = std::abs(e - k) * 200.0;
            const double v = std::max(1.0, 2.0 * n - u);
            c_pen_point& a = *copy.points[k - 1];
            c_pen_point& m = *copy.points[k];
            c_pen_point& b = *copy.points[k + 1];
            m.x = (v * a.x + u * m.x + v * b.x) / (u + 2 * v);
            m.y = (v * a.y + u * m.y + v * b.y) / (u + 2 * v);
        }
}

void c_ctools::stroke_move_up(int, int, int)
{
    if (view->pen_in_proximity_flag()) {
        view->get_tablet()->read_packets();
        stroke_move_feed();
    }
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!usable_stroke(layer, picked_stroke)) {
        picked_stroke = nullptr;
        stroke_copy.reset();
        return;
    }
    if (!stroke_copy)
        return;
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    // The record keeps the copy, holding the stroke's old data.
    pic->transform_vec_brush(engine, layer, view->edit_owner(), picked_stroke, stroke_copy.release());
}

void c_ctools::stroke_move_key_up(int key)
{
    if (key != vk_shift)
        return;
    picked_stroke = nullptr;
    stroke_copy.reset();
}

void c_ctools::pick_stroke_down(int x, int y, int)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    c_pen_points* stroke = Layer::nearest_stroke(layer, p.x, p.y);
    if (!stroke)
        return;
    if (stroke == picked_stroke) {
        picked_stroke = nullptr;
        stroke_copy.reset();
    }
    pic->remove_stroke(layer, stroke);
}

}  // namespace paint
