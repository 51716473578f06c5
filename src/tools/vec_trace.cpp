// Vector tracing (shape modes 9 and 10): an outline built by clicks and
// drags that, while Shift is held, follows the pen strokes of the picture;
// every step can be taken back with Esc or Delete. And node insertion into
// a curve-filled vector object of the current layer.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/color_mgr.h"
#include "foundation/key_state.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/clock.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/fill_path_data.h"

namespace paint {

namespace {

constexpr int vk_return = 13, vk_shift = 16, vk_escape = 27, vk_delete = 46;
// Two trace presses this close (ms) finish the outline.
constexpr std::uint32_t trace_double_click_ms = 350;
constexpr double trace_node_pressure = 4095;

// Whether the stroke is one of the picture's layers' strokes.
bool stroke_in_picture(const Pic* pic, const c_pen_points* stroke)
{
    if (!pic || !stroke)
        return false;
    for (int i = 0; i < pic->layer_count(); ++i)
        if (pic->layer_at(i)->strokes.contains(stroke))
            return true;
    return false;
}

int point_index(const c_pen_points& stroke, const c_pen_point* p) { return p ? stroke.points.index_of(p) : -1; }

// The point of the stroke nearest to p (first of equals); null without
// points.
c_pen_point* nearest_pen_point(const c_pen_points& stroke, const Pos2d& p)
{
    c_pen_point* best = nullptr;
    double best_distance = 0;
    for (c_pen_point* q : stroke.points) {
        const double d = std::hypot(q->x - p.x, q->y - p.y);
        if (!best || d < best_distance) {
            best = q;
            best_distance = d;
        }
    }
    return best;
}

void copy_state(c_ctools::vec_trace_data& to, const c_ctools::vec_trace_data& from)
{
    to.stroke = from.stroke;
    to.point = from.point;
    to.run_stroke = from.run_stroke;
    to.run_first = from.run_first;
    to.run_last = from.run_last;
    to.last_pos = from.last_pos;
}

// Whether two nodes hold the same bytes in every field (a -0.0 is kept
// apart from 0.0, so a rebuilt outline is the saved one bit for bit).
bool same_node(const c_path_item& a, const c_path_item& b)
{
    auto same = [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    auto same_pos = [&](const Pos2d& p, const Pos2d& q) { return same(p.x, q.x) && same(p.y, q.y); };
    return same_pos(a.in, b.in) && same_pos(a.out, b.out) && same_pos(a.anchor, b.anchor) && same(a.pressure, b.pressure)
        && a.smooth == b.smooth && a.placed == b.placed && same(a.width, b.width);
}

// The nodes of saved step `index`'s outline, pointing into the steps' own
// nodes: each step fills from its shared count up to where the later steps
// already filled.
std::vector<const c_path_item*> saved_nodes(const owned_ptrvector<c_ctools::vec_trace_data>& steps, int index)
{
    std::vector<const c_path_item*> nodes;
    const c_ctools::vec_trace_data& top = *steps[index];
    std::size_t limit = std::size_t(top.shared_items) + top.own_items.size();
    nodes.resize(limit);
    for (int k = index; k >= 0 && limit > 0; --k) {
        const c_ctools::vec_trace_data& step = *steps[k];
        const std::size_t from = std::size_t(step.shared_items);
        for (std::size_t i = from; i < limit; ++i)
            nodes[i] = &step.own_items[i - from];
        limit = std::min(limit, from);
    }
    return nodes;
}

// Drops a followed stroke that is no longer in the picture (deleted, or
// undone and freed when its record went).
void check_followed_stroke(c_ctools& t)
{
    if (t.trace_state.stroke && !stroke_in_picture(t.pic, t.trace_state.stroke)) {
        t.trace_state.stroke = nullptr;
        t.trace_state.point = nullptr;
    }
    if (t.trace_state.run_stroke && !stroke_in_picture(t.pic, t.trace_state.run_stroke))
        t.trace_state.run_stroke = nullptr;
}

// The view's highlighted stroke when it is still in the picture.
c_pen_points* highlighted_stroke(c_ctools& t)
{
    c_pen_points*& h = t.view->highlighted_stroke_ref();
    if (h && !stroke_in_picture(t.pic, h))
        h = nullptr;
    return h;
}

// Follows the stroke to the point nearest to p, appending the run from the
// followed point.
void follow_to(c_ctools& t, SubPath* sub, c_pen_points* stroke, const Pos2d& p)
{
    c_pen_point* q = nearest_pen_point(*stroke, p);
    if (!q)
        return;
    if (!t.trace_state.stroke) {
        t.trace_state.stroke = stroke;
        t.trace_state.point = q;
    }
    t.append_stroke_run(sub, t.trace_state.stroke, t.trace_state.point, q);
    t.trace_state.stroke = stroke;
    t.trace_state.point = q;
}

}  // namespace

void c_ctools::append_stroke_run(SubPath* sub_path, c_pen_points* stroke, c_pen_point* from, c_pen_point* to)
{
    if (!sub_path || !stroke)
        return;
    // Indices only: a point pointer is never read unless it is found in the
    // stroke's own list.
    const int a = point_index(*stroke, from), b = point_index(*stroke, to);
    if (a < 0 || b < 0)
        return;
    const int step = a <= b ? 1 : -1;
    for (int i = a;; i += step) {
        const c_pen_point& q = *stroke->points[i];
        const Pos2d at(q.x, q.y);
        c_path_item* node = sub_path->add_item(at, at, at, trace_node_pressure, 2.0);
        if (i != a && i != b)
            node->placed = 0;
        notify_last_segment(sub_path, 2, 1);
        if (i == b)
            break;
    }
    trace_state.run_stroke = stroke;
    trace_state.run_first = a;
    trace_state.run_last = b;
    view->mark_all_tiles_dirty();
}

// Only the nodes that differ from the previous step's outline are stored.
void c_ctools::save_trace_step()
{
    c_ctools& t = *this;
    if (!t.pic || !t.pic->work_subpath)
        return;
    auto step = std::make_unique<c_ctools::vec_trace_data>();
    copy_state(*step, t.trace_state);
    const SubPath& sub = *t.pic->work_subpath;
    std::vector<const c_path_item*> before;
    if (!t.saved_trace_states.empty())
        before = saved_nodes(t.saved_trace_states, t.saved_trace_states.size() - 1);
    std::size_t shared = 0;
    const std::size_t count = std::size_t(sub.items.size());
    while (shared < count && shared < before.size() && same_node(*sub.items[int(shared)], *before[shared]))
        ++shared;
    step->sub_path_flag = sub.flag;
    step->shared_items = int(shared);
    step->own_items.reserve(count - shared);
    for (std::size_t i = shared; i < count; ++i)
        step->own_items.push_back(*sub.items[int(i)]);
    t.saved_trace_states.push_back(std::move(step));
}

std::unique_ptr<SubPath> c_ctools::saved_trace_sub_path(int index) const
{
    if (index < 0 || index >= saved_trace_states.size())
        return nullptr;
    auto sub = std::make_unique<SubPath>();
    sub->flag = saved_trace_states[index]->sub_path_flag;
    for (const c_path_item* node : saved_nodes(saved_trace_states, index))
        sub->items.push_back(std::make_unique<c_path_item>(*node));
    return sub;
}

std::size_t c_ctools::saved_trace_bytes() const
{
    std::size_t bytes = 0;
    for (const vec_trace_data* step : saved_trace_states)
        bytes += sizeof(*step) + step->own_items.capacity() * sizeof(c_path_item);
    return bytes;
}

void c_ctools::trace_down(int x, int y, int)
{
    if (!pic)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    const std::uint32_t now = timeGetTime();
    const bool quick = trace_press_time != 0 && now - trace_press_time <= trace_double_click_ms;
    if (quick || key_state[key_state_ctrl]) {
        command.finish();
    } else {
        trace_press_time = now;
        check_followed_stroke(*this);
        save_trace_step();
        SubPath* sub = open_stroke_sub_path(command_curve);
        if (key_state[key_state_shift]) {
            if (c_pen_points* h = highlighted_stroke(*this))
                follow_to(*this, sub, h, p);
        } else {
            sub->add_item(p, p, p, trace_node_pressure, 2.0);
            notify_last_segment(sub, 2, 1);
            view->mark_all_tiles_dirty();
        }
        trace_drag = 1;
    }
    trace_state.last_pos = p;
}

void c_ctools::trace_move(int x, int y, int)
{
    if (!trace_drag || !pic)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    check_followed_stroke(*this);
    save_trace_step();
    if (!pic->work_subpath)
        pic->new_work_subpath2();
    SubPath* sub = pic->work_subpath;
    if (key_state[key_state_shift]) {
        if (trace_state.stroke)
            follow_to(*this, sub, trace_state.stroke, p);
    } else {
        sub->add_item(p, p, p, trace_node_pressure, 2.0);
        notify_last_segment(sub, 2, 1);
        view->mark_all_tiles_dirty();
    }
    trace_state.last_pos = p;
}

void c_ctools::trace_key_down(int key)
{
    if (!pic)
        return;
    switch (key) {
    case vk_shift:
        view->mark_all_tiles_dirty();
        break;
    case vk_return:
        if (!trace_drag)
            command.finish();
        break;
    case vk_escape:
    case vk_delete:
        if (!saved_trace_states.empty()) {
            std::unique_ptr<SubPath> restored = saved_trace_sub_path(saved_trace_states.size() - 1);
            std::unique_ptr<vec_trace_data> step = saved_trace_states.take(saved_trace_states.size() - 1);
            copy_state(trace_state, *step);
            check_followed_stroke(*this);
            if (SubPath* old = pic->work_subpath) {
                pic->notify_subpath(old, -2, 0);
                pic->work_path->sub_paths.remove(old);
                pic->work_subpath = nullptr;
                delete old;
            }
            SubPath* shown = restored.get();
            pic->work_path->sub_paths.push_back(std::move(restored));
            pic->work_subpath = shown;
            pic->notify_subpath(shown, 2, 1);
        }
        view->mark_all_tiles_dirty();
        break;
    default:
        break;
    }
}

// ---- node insertion into vector objects ----

namespace {

void insert_object_node(c_ctools& t, int x, int y, bool select_first, int opacity)
{
    Pic* pic = t.pic;
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer || !layer->image)
        return;
    LayerImage& image = *layer->image;
    const Pos2d p = t.view->view_to_pic(x, y);
    if (!image.selected) {
        if (select_first)
            image.select_object_at(static_cast<int>(p.x), static_cast<int>(p.y));
        return;
    }
    c_vec_object* object = image.selected;
    if (!object->outline)
        return;
    std::unique_ptr<SubPath> outline = object->outline->clone();
    const int i = outline->nearest_segment(p.x, p.y);
    if (i < 0)
        return;
    outline->insert_item(i + 1, p, p, p, 1.0)->smooth = 1;
    for (int k = i - 1; k <= i + 2; ++k)
        smooth_path_segment(outline.get(), k, p);
    c_fill_path_data data(t.view);
    data.add_sub_path(outline.get());
    auto fresh = std::make_unique<c_vec_object>(pic);
    ColorMgr* colours = get_color_mgr();
    const Rgb fore = colours ? colours->get_select_rgb() : Rgb{};
    data.fill_into_tiles(*fresh->tiles, RGB(fore.r, fore.g, fore.b), opacity, true);
    fresh->outline = std::move(outline);
    // The object keeps its identity (and stays selected) with the new
    // outline and raster; the swapped-out old data goes with fresh.
    layer->exchange_objects(object, fresh.get());
}

}  // namespace

void c_ctools::vector_point_edit_down(int x, int y, int) { insert_object_node(*this, x, y, true, 128); }

void c_ctools::vector_insert_node_down(int x, int y, int) { insert_object_node(*this, x, y, false, 256); }

}  // namespace paint
