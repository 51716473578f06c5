// The curve modes: every click adds a smooth node whose handles follow from
// its neighbours, the last segment bends toward the hovering pointer, and
// nodes are inserted with Shift, moved with Alt or dragged. The curve ruler
// edits the same way (inserting with Ctrl, as Shift is held throughout) and
// ends as a ruler in the picture's work path A.
#include <cmath>

#include "brush/types/stroke_geometry.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"

namespace paint {

namespace {

// Windows virtual-key codes, compared with the key argument of the key handlers below.
constexpr int vk_return = 13, vk_shift = 16;

// The shape pressure is a percentage: a setting of 80 gives a node pressure of 0.8.
double node_pressure() { return shape_pressure * 0.01; }

bool held(key_state_index k) { return key_state[k] != 0; }

// Both handles collapse onto the anchor until smoothing rewrites them: segment i - 1 sets node i's
// in, segment i its out. At the ends of the path one handle belongs to no segment and stays on the
// anchor, so the piece that closes a filled outline between two such ends runs straight.
void move_node(c_path_item* node, const Pos2d& p)
{
    node->in = node->anchor = node->out = p;
    node->smooth = 1;
}

// Call this before the nodes change, while indexes and handles still describe the old curve. For w
// = 3 it covers segments 2, 3 and 4.
void erase_around(Pic* pic, SubPath* sub_path, int w)
{
    for (int i = w - 1; i <= w + 1; ++i)
        notify_segment(pic, sub_path, i, -2, 0);
}

}  // namespace

// Segment i joins nodes i and i + 1, and only the first one's out and the second one's in are
// written. The bend depends on the four anchors i - 1 to i + 2; point replaces the fourth only
// when node i + 1 is the last. With 4 nodes, segment 2 bends toward point while segment 1 uses
// node 3.
void smooth_path_segment(SubPath* sub_path, int i, const Pos2d& point)
{
    // The flag of the segment's end node decides; the start node's is not looked at.
    if (!sub_path || i < 0 || i + 1 >= sub_path->items.size() || !sub_path->items[i + 1]->smooth)
        return;
    c_path_item* a = sub_path->items[i];
    c_path_item* b = sub_path->items[i + 1];
    const Pos2d next = i + 2 < sub_path->items.size() ? sub_path->items[i + 2]->anchor : point;
    // The first segment has no node before it, so a neighbour is derived from its own two anchors
    // and next.
    const Pos2d previous = i > 0 ? sub_path->items[i - 1]->anchor
                                 : mirror_point(a->anchor.x, a->anchor.y, b->anchor.x, b->anchor.y, next.x, next.y);
    smooth_handles_at_vertex(previous, a->anchor, b->anchor, next, a->out, b->in);
}

void c_ctools::smooth_segment(SubPath* sub_path, int i, int x, int y, bool erase)
{
    // The test of smooth_path_segment is repeated so that a segment left unsmoothed is not
    // notified either. It also lets callers loop over index ranges that run past either end of the
    // path.
    if (!sub_path || i < 0 || i + 1 >= sub_path->items.size() || !sub_path->items[i + 1]->smooth)
        return;
    // The old shape has to be notified first, because smoothing overwrites the handles that
    // describe it.
    if (erase)
        notify_segment(pic, sub_path, i, -2, 0);
    smooth_path_segment(sub_path, i, view->view_to_pic(x, y));
    notify_segment(pic, sub_path, i, 2, 1);
}

namespace {

// The last segment bent toward p; false when there is none to bend.
bool bend_last_segment(Pic* pic, SubPath* sub_path, const Pos2d& p, bool erase)
{
    const int n = sub_path ? sub_path->items.size() : 0;
    if (n < 2 || !sub_path->items[n - 1]->smooth)
        return false;
    c_path_item* m = sub_path->items[n - 2];
    c_path_item* l = sub_path->items[n - 1];
    const Pos2d previous =
        n == 2 ? mirror_point(m->anchor.x, m->anchor.y, l->anchor.x, l->anchor.y, p.x, p.y) : sub_path->items[n - 3]->anchor;
    if (erase)
        notify_segment(pic, sub_path, n - 2, -2, 0);
    smooth_handles_at_vertex(previous, m->anchor, l->anchor, p, m->out, l->in);
    notify_segment(pic, sub_path, n - 2, 2, 1);
    return true;
}

bool can_bend(const SubPath* sub_path)
{
    const int n = sub_path ? sub_path->items.size() : 0;
    return n >= 2 && sub_path->items[n - 1]->smooth;
}

// The bent curve shown in the path overlay, or in the ruler overlay.
void preview_bend(Pic* pic, CCanvasUI& view, SubPath* sub_path, int x, int y, bool erase, bool ruler)
{
    // Tested before the overlay is cleared, so a path of one node leaves the overlay as it was.
    if (!can_bend(sub_path))
        return;
    if (ruler)
        view.clear_ruler_overlay();
    else
        view.clear_path_overlay();
    bend_last_segment(pic, sub_path, view.view_to_pic(x, y), erase);
    // The overlay gets a clone, separate from the path still being edited, and release() gives up
    // ownership of it here.
    SubPath* copy = sub_path->clone().release();
    if (ruler)
        view.add_ruler_overlay(copy);
    else
        view.add_path_overlay(copy);
    view.redraw_all();
}

}  // namespace

void c_ctools::smooth_last_segment(SubPath* sub_path, int x, int y, bool erase)
{
    preview_bend(pic, *view, sub_path, x, y, erase, false);
}

void c_ctools::ruler_smooth_last_segment(SubPath* sub_path, int x, int y, bool erase)
{
    preview_bend(pic, *view, sub_path, x, y, erase, true);
}

// ---- curve modes ----

void c_ctools::curve_down(int x, int y, int keys)
{
    if (!pic)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    // Appending a node leaves this at -1, so dragging after a plain click moves nothing; inserting
    // or moving sets it for curve_move.
    grabbed_node = -1;
    const bool ctrl = held(key_state_ctrl), shift = held(key_state_shift), alt = held(key_state_alt);
    // Ctrl with Shift copies the nearest stroke's points into the path. It has to be tested before
    // Ctrl alone, which finishes the path.
    if (ctrl && shift) {
        SubPath* sub = open_stroke_sub_path(command_curve);
        c_pen_points* stroke = pic->nearest_stroke(p.x, p.y);
        if (!stroke || stroke->points.empty())
            return;
        const int count = stroke->points.size();
        const c_pen_point& first = *stroke->points[0];
        const c_pen_point& last = *stroke->points[count - 1];
        auto dist = [](const c_pen_point& a, const Pos2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
        Pos2d d;
        // A path of two or more nodes is continued from its last node; otherwise the copy starts
        // at the stroke end nearer the click.
        if (sub->items.size() >= 2)
            d = sub->items[sub->items.size() - 1]->anchor;
        else
            d = dist(first, p) < dist(last, p) ? Pos2d(first.x, first.y) : Pos2d(last.x, last.y);
        // A tie, as when both stroke ends coincide, counts as backward. With 5 points, backward
        // reads them as 4, 3, 2, 1, 0.
        const bool backward = !(dist(first, d) < dist(last, d));
        for (int k = 0; k < count; ++k) {
            const c_pen_point& q = *stroke->points[backward ? count - 1 - k : k];
            const Pos2d at(q.x, q.y);
            // Handles on the anchor make straight pieces between the points, and the pressure is
            // the stroke's own, not the shape option.
            sub->add_item(at, at, at, q.pressure, 2.0);
            notify_last_segment(sub, 2, 1);
        }
        return;
    }
    if (ctrl) {
        command.finish();
        return;
    }
    SubPath* sub = open_stroke_sub_path(command_curve);
    // With fewer than two nodes there is no segment to edit, so a Shift or Alt click appends
    // instead.
    if (sub->items.size() >= 2 && shift) {
        const int w = sub->nearest_segment(p.x, p.y);
        if (w < 0)
            return;
        // Inserting shifts the later indexes, so the old segments are erased first.
        erase_around(pic, sub, w);
        sub->insert_item(w + 1, p, p, p, node_pressure())->smooth = 1;
        grabbed_node = w + 1;
        // The new node is one of the four anchors of each of these segments. With w = 2 it becomes
        // node 3, and the old segments 1 to 3 are now 1 to 4.
        for (int i = w - 1; i <= w + 2; ++i)
            smooth_segment(sub, i, x, y, false);
    } else if (sub->items.size() >= 2 && alt) {
        const int w = sub->nearest_node(p.x, p.y);
        if (w < 0)
            return;
        grabbed_node = w;
        erase_around(pic, sub, w);
        move_node(sub->items[w], p);
        for (int i = w - 1; i <= w + 1; ++i)
            smooth_segment(sub, i, x, y, false);
    } else {
        // Only the new segment is bent here; the one before it keeps the handles it already has.
        sub->add_item(p, p, p, node_pressure(), 2.0)->smooth = 1;
        smooth_last_segment(sub, x, y, false);
    }
    (void)keys;
}

void c_ctools::curve_move(int x, int y, int)
{
    SubPath* sub = pic ? pic->work_subpath : nullptr;
    const int c = grabbed_node;
    // The index is checked against the path as it is now, which may be gone or shorter than at the
    // press.
    if (c < 0 || !sub || c >= sub->items.size())
        return;
    erase_around(pic, sub, c);
    move_node(sub->items[c], view->view_to_pic(x, y));
    for (int i = c - 1; i <= c + 1; ++i)
        smooth_segment(sub, i, x, y, false);
}

void c_ctools::curve_up(int, int, int) { grabbed_node = -1; }

void c_ctools::curve_key_down(int key)
{
    if (key == vk_return)
        command.finish();
}

void c_ctools::curve_pen_hover(int x, int y, int)
{
    if (pic)
        smooth_last_segment(pic->work_subpath, x, y, true);
}

void c_ctools::vec_curve_down(int x, int y, int keys)
{
    if (!pic)
        return;
    // Without an open path, Ctrl has nothing to finish or continue and is ignored, with or without
    // Shift.
    if (!pic->work_subpath) {
        if (held(key_state_ctrl))
            return;
        // Shift alone inserts a node into the selected vector object.
        if (held(key_state_shift)) {
            vector_insert_node_down(x, y, keys);
            return;
        }
    }
    curve_down(x, y, keys);
}

// ---- the curve ruler ----

void c_ctools::curve_ruler_down(int x, int y, int)
{
    if (!pic)
        return;
    const Pos2d p = view->view_to_pic(x, y);
    grabbed_node = -1;
    curve_ruler_edit = 1;
    SubPath* sub = open_stroke_sub_path(command_curve);
    // Makes finish() keep the path as a ruler instead of stroking it. finish() resets the flag
    // when it does so, hence it is set at each press.
    command.ruler_mode = 1;
    const bool two = sub->items.size() >= 2;
    if (two && held(key_state_ctrl)) {
        const int w = sub->nearest_segment(p.x, p.y);
        if (w < 0)
            return;
        // Cleared only once a segment is found, so a miss leaves the ruler on show.
        view->clear_ruler_overlay();
        erase_around(pic, sub, w);
        sub->insert_item(w + 1, p, p, p, node_pressure())->smooth = 1;
        grabbed_node = w + 1;
        for (int i = w - 1; i <= w + 2; ++i)
            smooth_segment(sub, i, x, y, false);
    } else if (two && held(key_state_alt)) {
        const int w = sub->nearest_node(p.x, p.y);
        if (w < 0)
            return;
        view->clear_ruler_overlay();
        grabbed_node = w;
        erase_around(pic, sub, w);
        move_node(sub->items[w], p);
        for (int i = w - 1; i <= w + 1; ++i)
            smooth_segment(sub, i, x, y, false);
    } else {
        sub->add_item(p, p, p, node_pressure(), 2.0)->smooth = 1;
        smooth_last_segment(sub, x, y, false);
        return;
    }
    view->add_ruler_overlay(sub->clone().release());
    view->redraw_all();
}

void c_ctools::curve_ruler_move(int x, int y, int keys)
{
    SubPath* sub = pic ? pic->work_subpath : nullptr;
    // The test of curve_move comes first here, so the overlay is not rebuilt when no node is held.
    if (grabbed_node < 0 || !sub || grabbed_node >= sub->items.size())
        return;
    view->clear_ruler_overlay();
    curve_move(x, y, keys);
    view->add_ruler_overlay(sub->clone().release());
    view->redraw_all();
}

void c_ctools::curve_ruler_up(int, int, int) { grabbed_node = -1; }

void c_ctools::curve_ruler_hover(int x, int y, int)
{
    if (pic)
        ruler_smooth_last_segment(pic->work_subpath, x, y, true);
}

void c_ctools::curve_ruler_key_up(int key)
{
    if (key != vk_shift)
        return;
    curve_ruler_edit = 0;
    // Releasing Shift ends the ruler; a path of fewer than two nodes is dropped by finish()
    // instead of kept.
    command.finish();
}

}  // namespace paint
