// Vector-layer editing on the canvas: drawing and joining strokes, selecting
// a stroke and dragging its nodes and handles, node pressure, node insertion
// and removal, erasing and re-painting strokes, and the marks drawn over the
// picture for the selection and the join candidate.
#include "views/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_transform.h"
#include "foundation/debug_print.h"
#include "foundation/dib.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/undo/undo_records.h"
#include "image/undo/vector_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/caught_exception.h"
#include "platform/core/clock.h"
#include "platform/core/keyboard_state.h"
#include "platform/user/message_queue.h"
#include "tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/vector/c_points.h"
#include "tools/vector/vec_path_edit.h"
#include "tools/vector/vec_stroke.h"
#include "views/view_overlays.h"

namespace paint {

namespace {

// Joined strokes are undone as one straight-line step.
constexpr int command_join_strokes = cmd::brush_line;
// Moves whose message lags the clock this much more (or less) than the
// press's did are dropped rather than queued up.
constexpr int stale_drag_ms = 100;
// Handed to render_step after each applied drag move and after key R removes a node, in place of
// an unlimited redraw.
constexpr int edit_render_budget_ms = 200;
// Upper end of the range a pressure drag clamps to; the lower end is 0.
constexpr double full_node_pressure = 4095.0;
// Pressure added for each view pixel the pointer moves down. At 10 a pixel, about 410 pixels cover
// the whole range from 0 to 4095.
constexpr int pressure_per_pixel = 10;
// Hit boxes grow from one pixel up to these half sizes.
constexpr int anchor_reach = 4;
// Handles are only tried once no anchor was found within anchor_reach, so an anchor wins even over
// a closer handle.
constexpr int handle_reach = 7;
// Key R looks for an anchor this far from the pointer on each axis, a much wider reach than a
// press has.
constexpr int remove_reach = 19;
// A new stroke continues the candidate when it starts this close to any of
// its points, or to its last point.
constexpr double continue_any_point = 13.0;
constexpr double continue_last_point = 100.0;
// The candidate is dropped when the pointer gets this far from it.
constexpr double candidate_far = 120.0;
// View pixels added on every side of a selected path's box, and of the pointer at the moment of
// selection, to make select_bounds.
constexpr double bounds_margin = 40.0;
constexpr double pi_degrees = 180.0 / 3.141592653589793;

// The two colour pairs tell the user whether vector_hover will drop the selection when the pointer
// leaves it.
const COLORREF anchor_color = RGB(255, 0, 0);
const COLORREF anchor_color_kept = RGB(255, 80, 0);  // automatic deselection off
const COLORREF handle_color = RGB(0, 127, 255);
const COLORREF handle_color_kept = RGB(127, 0, 255);
const COLORREF point_color = RGB(200, 200, 200);
const COLORREF point_color_shift = RGB(0, 0, 255);

// In mode_draw a press goes to the brush tools and may continue the join candidate; in mode_edit
// it grabs nodes of the selected strokes. vector_hover falls back to mode_draw as soon as nothing
// is selected.
enum vector_mode : std::uint8_t { mode_draw = 1, mode_edit = 2 };

// Milliseconds between the posting of the current message and now. The subtraction is unsigned, so
// it stays right when the 32-bit tick count wraps. Callers compare two lags with each other and do
// not use one alone.
int message_lag() { return int(timeGetTime() - std::uint32_t(GetMessageTime())); }

double distance(const Pos2d& a, const Pos2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One-pixel square outline of half size r around (x, y).
void square_outline(c_dib24_base* buffer, double x, double y, int r, COLORREF color)
{
    draw_dib_line(buffer, x - r, y - r, x + r, y - r, color, 1);
    draw_dib_line(buffer, x + r, y - r, x + r, y + r, color, 1);
    draw_dib_line(buffer, x + r, y + r, x - r, y + r, color, 1);
    draw_dib_line(buffer, x - r, y + r, x - r, y - r, color, 1);
}

// All four edges count as inside, so a box grown by r = 1 around the pointer covers three pixels
// each way.
bool inside(const Pos2d& v, int left, int top, int right, int bottom)
{
    return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom;
}

// The first of the stroke's pen points at the smallest distance from p.
int nearest_pen_point(const c_pen_points& stroke, const Pos2d& p)
{
    // Stays -1 for a stroke without points. The strict comparison below keeps the earlier of two
    // equally near points.
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < stroke.points.size(); ++i) {
        const double d = distance_to_pen_point(p, *stroke.points[i]);
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

Pos2d pen_pos(const c_pen_point* p) { return Pos2d(p->x, p->y); }

// A fitted outline of the stroke's pen points, trimmed at the ends for the
// zoom; null when no curve could be fitted (three or fewer points).
vec::Path* rebuild_stroke_outline(const c_pen_points& stroke, double zoom)
{
    const int n = stroke.points.size();
    if (n < 2)
        return nullptr;
    vec::c_stroke fit;
    // The loop ends before the last pen point: of five points, those at 0 to 3 go into the fit.
    for (int i = 0; i + 1 < n; ++i)
        fit.add_point(stroke.points[i]->x, stroke.points[i]->y, stroke.points[i]->pressure);
    fit.finish();
    vec::Path* path = fit.make_path();
    vec::trim_short_ends(path, zoom);
    return path;
}

// The node's pressure, and the quarter pressures on both sides of it.
void set_node_pressure(vec::Path& path, vec::c_path_item* node, double pressure)
{
    // A node that is not in this path leaves every pressure as it was.
    const int k = path.items.index_of(node);
    if (k < 0)
        return;
    node->pressure[0] = pressure;
    // Entry 0 is the pressure at the node itself; entries 1 to 3 belong to the segment that leaves
    // it, at a quarter, half and three quarters of the way. From 1000 to 3000 they become 1500,
    // 2000 and 2500.
    auto ramp = [](vec::c_path_item* from, double to) {
        const double a = from->pressure[0];
        from->pressure[1] = (3 * a + to) / 4;
        from->pressure[2] = (a + to) / 2;
        from->pressure[3] = (a + 3 * to) / 4;
    };
    // The segment before the node keeps its ramp in the previous item, so changing one node means
    // updating two items. The first node has no segment before it and the last none after it.
    if (k > 0)
        ramp(path.items[k - 1], pressure);
    if (k + 1 < path.items.size())
        ramp(node, path.items[k + 1]->pressure[0]);
}

// Takes the stroke out of the layer inside the command already open, with
// the record that draws it in again on undo.
void remove_stroke_in_command(Pic& pic, Layer* layer, c_pen_points* stroke)
{
    // A stroke the layer no longer lists is left alone, so a caller need not check that it is
    // still there.
    if (!layer || !stroke || !layer->strokes.contains(stroke))
        return;
    UndoData* record = remove_vec_stroke(layer, stroke);
    pic.commit_paper();
    pic.push_undo(record);
}

// Before an edit reshapes a stroke's outline in place: pushes the record
// that gives back the outline, brush and colour the stroke has now, so the
// edit undoes to the former shape and redoes to the new one.
void record_stroke_shape(Pic& pic, Layer* layer, const c_pen_points& stroke)
{
    // Without an outline there is no shape to give back, and nothing is pushed.
    if (!layer || !stroke.path)
        return;
    auto record = std::make_unique<c_undo_vec_transform3>();
    record->layer = layer;
    // The record points at the live stroke, not at a copy. replace_stroke_pixels compares this
    // pointer to find the record that belongs to the edit.
    record->stroke = const_cast<c_pen_points*>(&stroke);
    // Cloned because the edits move, add and remove nodes in the stroke's own path; a shared path
    // would change along with them and undo would have nothing to restore.
    record->path.reset(vec::clone_vector_path(*stroke.path));
    if (stroke.brush)
        record->brush.reset(stroke.brush->clone_brush());
    std::copy(stroke.color, stroke.color + 3, record->color);
    // Its points as they are; its pixels stay in the stroke until the edit
    // paints it again (replace_stroke_pixels), and an edit that does not
    // leaves them as they are.
    record->geometry = copy_stroke_geometry(stroke);
    // The record is released only when it is filled in, so a clone that throws on the way frees it
    // and leaves the history untouched.
    push_stroke_edit(&pic, record.release());
}

// Takes the stroke's pixels out of the layer before an edit paints it again.
// The record the edit pushed for this stroke keeps them the first time, so
// undo gives back the stroke exactly as it was; later repaints of the same
// edit delete theirs.
void replace_stroke_pixels(Pic& pic, Layer* layer, c_pen_points* stroke)
{
    c_vec_object* object = stroke->object;
    if (!object)
        return;
    // Both the stroke and the layer let go of the object before it changes owner or is deleted, so
    // neither is left pointing at it.
    stroke->object = nullptr;
    layer->detach_object(object);
    // Only the newest record is looked at, so record_stroke_shape has to run before this and
    // nothing may be pushed between the two.
    auto* record = pic.undo_list.empty() ? nullptr : dynamic_cast<c_undo_vec_transform3*>(pic.undo_list.back());
    // An empty object slot marks the first repaint of the edit. In a drag of three moves the first
    // puts the original pixels into the record, and the second and third delete the pixels of the
    // move before.
    if (record && record->stroke == stroke && record->layer == layer && !record->object)
        record->object.reset(object);
    else
        delete object;
}

// Makes the records pushed after mark (the history's newest record before
// an edit, null when it had none) one step, so that one undo takes the whole
// edit back. When the history has since trimmed mark away, the records stay
// as they are.
void gather_records_since(Pic& pic, const UndoData* mark)
{
    owned_ptrvector<UndoData>& list = pic.undo_list;
    int first = list.size();
    // Walks back from the newest record until the one before first is mark. With a history of A,
    // B, C, D and mark B, first goes from 4 to 2, and C and D are gathered. A null mark takes the
    // walk back to the start.
    while (first > 0 && list[first - 1] != mark)
        --first;
    // The walk reaching 0 with a mark given means mark is no longer in the list, so it cannot be
    // told which records are new. A single new record is one step already.
    if ((first == 0 && mark) || list.size() - first < 2)
        return;
    auto set = std::make_unique<UndoSet>();
    // Each take removes the record at first and the next one slides into its place, so the index
    // stays put and the members keep their order, oldest first.
    while (first < list.size())
        set->members.push_back(list.take(first));
    pic.push_undo(set.release());
}

}  // namespace

// ---- keeping hold of strokes ----

void CanvasView::forget_gone_strokes()
{
    // The view holds plain pointers to strokes that undo, erasing or a change of layer can take
    // away. The mouse, key, hover and drawing handlers call this before they use those pointers. A
    // stroke counts as present only while the current layer lists it.
    Layer* layer = pic ? pic->current_layer() : nullptr;
    auto listed = [layer](const c_pen_points* stroke) { return layer && layer->strokes.contains(stroke); };
    bool dropped = false;
    // Goes backwards so that erasing an entry does not shift those still to be checked.
    for (int i = selected_strokes.size() - 1; i >= 0; --i)
        if (!listed(selected_strokes[i])) {
            selected_strokes.erase(i);
            dropped = true;
        }
    // The grab's path and node belong to its stroke, so all of them go together. Ending the drag
    // as well makes the remaining moves of this press change nothing.
    if (grab.stroke && !listed(grab.stroke)) {
        grab = vector_grab{};
        if (vector_drag != drag_none)
            vector_drag = drag_none;
    }
    if (join_candidate && !listed(join_candidate))
        join_candidate = nullptr;
    if (join_previous && !listed(join_previous))
        join_previous = nullptr;
    // Unlike the other pointers, this one is kept as long as any layer of the picture lists it,
    // not just the current one.
    if (highlighted_object) {
        bool found = false;
        for (int i = 0; pic && i < pic->layer_count() && !found; ++i)
            found = pic->layer_at(i)->strokes.contains(highlighted_object);
        if (!found)
            highlighted_object = nullptr;
    }
    // The handles already on screen have to be drawn away. The mode itself is left for
    // vector_hover to reset.
    if (dropped && selected_strokes.empty() && vector_edit_mode == mode_edit)
        mark_all_tiles_dirty();
}

// ---- hit tests ----

CanvasView::vector_grab CanvasView::hit_anchors(int left, int top, int right, int bottom)
{
    // The box is in view pixels, so the reach on screen is the same at every zoom. The first match
    // wins, in the order of the selection and then of the path; callers that want the nearest
    // anchor start with a small box and let it grow.
    for (c_pen_points* stroke : selected_strokes) {
        if (!stroke || !stroke->path)
            continue;
        for (vec::c_path_item* node : stroke->path->items) {
            const Pos2d a = pic_to_view(node->anchor.x, node->anchor.y);
            if (inside(a, left, top, right, bottom))
                return vector_grab{stroke, stroke->path.get(), node, false, false, true};
        }
    }
    return vector_grab{};
}

// Works as hit_anchors does, but for the two handles of each node. The incoming handle is tested
// first, so it wins when both lie in the box, as they do when they coincide.
CanvasView::vector_grab CanvasView::hit_handles(int left, int top, int right, int bottom)
{
    for (c_pen_points* stroke : selected_strokes) {
        if (!stroke || !stroke->path)
            continue;
        for (vec::c_path_item* node : stroke->path->items) {
            if (inside(pic_to_view(node->in.x, node->in.y), left, top, right, bottom))
                return vector_grab{stroke, stroke->path.get(), node, true, false, false};
            if (inside(pic_to_view(node->out.x, node->out.y), left, top, right, bottom))
                return vector_grab{stroke, stroke->path.get(), node, false, true, false};
        }
    }
    return vector_grab{};
}

// Sets select_bounds, in view pixels and in the order left, right, top, bottom; nothing is redrawn
// here. With reset the box starts afresh for a new selection, otherwise it only grows.
void CanvasView::invalidate_path_bounds(const vec::Path& path, bool reset)
{
    const double x0 = vec::path_min_x(path), x1 = vec::path_max_x(path);
    const double y0 = vec::path_min_y(path), y1 = vec::path_max_y(path);
    // All four corners are mapped, as a view that is turned or mirrored can make any of them the
    // outermost.
    const Pos2d corners[4] = {pic_to_view(x0, y0), pic_to_view(x1, y0), pic_to_view(x1, y1), pic_to_view(x0, y1)};
    double box[4] = {corners[0].x, corners[0].x, corners[0].y, corners[0].y};
    for (const Pos2d& c : corners) {
        box[0] = std::min(box[0], c.x);
        box[1] = std::max(box[1], c.x);
        box[2] = std::min(box[2], c.y);
        box[3] = std::max(box[3], c.y);
    }
    box[0] -= bounds_margin;
    box[1] += bounds_margin;
    box[2] -= bounds_margin;
    box[3] += bounds_margin;
    if (reset) {
        // The pointer's place is taken in, so that a stroke selected from a distance is not
        // dropped by the next move. With a path from x = 200 to 300 and the pointer at 100, the
        // bounds run from 60 to 340.
        select_bounds[0] = std::min(box[0], hover_point.x - bounds_margin);
        select_bounds[1] = std::max(box[1], hover_point.x + bounds_margin);
        select_bounds[2] = std::min(box[2], hover_point.y - bounds_margin);
        select_bounds[3] = std::max(box[3], hover_point.y + bounds_margin);
    } else {
        // Growing only, the bounds still cover where the path was before a drag or a change of the
        // view, until the next selection resets them.
        select_bounds[0] = std::min(select_bounds[0], box[0]);
        select_bounds[1] = std::max(select_bounds[1], box[1]);
        select_bounds[2] = std::min(select_bounds[2], box[2]);
        select_bounds[3] = std::max(select_bounds[3], box[3]);
    }
}

// ---- the press, the drag and the release ----

void CanvasView::vector_down(int x, int y, int keys)
{
    forget_gone_strokes();
    vector_drag = drag_none;
    // Cleared on each press, so that the first move that changes something records the shape once
    // for the whole drag.
    drag_recorded = 0;
    // The tool is fixed at the press: the moves and the release go by this value even when the
    // current tool changes meanwhile. vector_up sets it back to 0.
    stroke_tool = std::uint16_t(get_current_tool());
    BrushEngine* engine = get_brush_engine();
    if (engine)
        engine->tool_id = std::int16_t(stroke_tool);
    c_ctools& t = *tools;
    t.active_tool = nullptr;

    // Navigation tools get the press before the mode is looked at, so they work in both modes.
    if (const tool_row* row = find_tool_row(stroke_tool); row && row->navigation) {
        row->down(*this, x, y, keys);
        return;
    }

    if (vector_edit_mode == mode_edit) {
        press_x = x;
        press_y = y;
        grab = vector_grab{};
        // The box grows a pixel at a time, so an anchor one pixel away is found before one three
        // pixels away, whatever their order in the path.
        for (int r = 1; r <= anchor_reach && !grab.node; ++r)
            grab = hit_anchors(x - r, y - r, x + r, y + r);
        // With the handles hidden (key W) a press on an anchor changes its pressure; with them
        // shown (key F) it moves the anchor or a handle.
        if (handles_hidden) {
            if (grab.node) {
                vector_drag = drag_pressure;
                // The lag at the press is the yardstick for the moves: vector_move drops those
                // whose lag has drifted too far from it.
                press_lag = message_lag();
                grab_pressure = grab.node->pressure[0];
            }
        } else {
            for (int r = 1; r <= handle_reach && !grab.node; ++r)
                grab = hit_handles(x - r, y - r, x + r, y + r);
            if (grab.node) {
                vector_drag = drag_outline;
                press_lag = message_lag();
            }
        }
        if (!grab.node)
            grab = vector_grab{};
    } else if (is_brush_tool(short(stroke_tool))) {
        stroke_sub_mode = get_brush_sub_mode();
        if (stroke_sub_mode == brush_mode_curve) {
            t.activate(t.curve_tool.get(), x, y, keys);
            return;
        }
        t.freehand_down(x, y, keys);
        // Decides whether the stroke just begun may still be joined to the candidate. Passing here
        // only keeps the candidate; vector_up makes the final choice when the stroke is finished.
        if (join_candidate) {
            bool continues = false;
            for (const c_pen_point* p : join_candidate->points) {
                const Pos2d v = pic_to_view(p->x, p->y);
                if (distance(v, Pos2d(x, y)) < continue_any_point) {
                    continues = true;
                    break;
                }
            }
            if (!continues && !join_candidate->points.empty()) {
                const c_pen_point* last = join_candidate->points.back();
                // Measured in view pixels and strictly less: with the last point at (300, 200), a
                // press at (360, 280) is exactly 100 away and no longer continues the stroke.
                continues = distance(pic_to_view(last->x, last->y), Pos2d(x, y)) < continue_last_point;
            }
            if (!continues) {
                // 1 keeps joining switched on without a candidate, so this stroke becomes the
                // candidate when it is finished.
                join_countdown = 1;
                join_candidate = nullptr;
            }
        }
    }
    // Other tools do nothing on a vector layer.
}

// Passes the move to the active tool, then to a navigation tool if the press began with one, and
// otherwise drags the grabbed node or continues a freehand stroke. The node is changed, the stroke
// painted again and part of the view rendered within each move.
void CanvasView::vector_move(int x, int y, int keys)
{
    forget_gone_strokes();
    c_ctools& t = *tools;
    if (t.active_tool)
        t.active_tool->move(x, y, keys);
    if (const tool_row* row = find_tool_row(stroke_tool); row && row->navigation) {
        if (row->move)
            row->move(*this, x, y, keys);
        return;
    }

    if (vector_drag == drag_pressure || vector_drag == drag_outline) {
        const Pos2d p = view_to_pic(x, y);
        // With a lag of 20 at the press, a move that lags 130 is dropped. The next move that is
        // accepted makes up for it, since each takes the node's place or pressure from where the
        // pointer is and does not add up steps.
        if (std::abs(message_lag() - press_lag) >= stale_drag_ms)
            return;
        vec::c_path_item* node = grab.node;
        c_pen_points* stroke = grab.stroke;
        // An undo during the drag gives the stroke another outline.
        if (!node || !stroke || !grab.path || stroke->path.get() != grab.path || !grab.path->items.contains(node))
            return;
        // Has to come before the node is touched. A press without an accepted move records
        // nothing, and all the moves of one drag share a single record.
        if (!drag_recorded) {
            drag_recorded = 1;
            record_stroke_shape(*pic, pic->current_layer(), *stroke);
        }
        if (vector_drag == drag_pressure) {
            // Counted from the press, not from the last move. Starting at 1000, a pointer 50
            // pixels further down gives 1500, and one 400 further down would give 5000 and is held
            // at 4095.
            const double pressure =
                std::clamp(grab_pressure + double(y - press_y) * pressure_per_pixel, 0.0, full_node_pressure);
            set_node_pressure(*grab.path, node, pressure);
        } else {
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            // The handle opposite the dragged one turns to stay in line,
            // keeping its own length.
            auto mirror = [](const Pos2d& anchor, const Pos2d& dragged, Pos2d& opposite) {
                const double dx = dragged.x - anchor.x, dy = dragged.y - anchor.y;
                const double length = std::hypot(dx, dy);
                // A handle lying on its anchor has no direction to mirror, and the division below
                // would be by 0.
                if (length == 0)
                    return;
                const double keep = distance(opposite, anchor);
                // With the anchor at (0, 0), the dragged handle at (3, 4) and the other one 10
                // away, the other goes to (-6, -8).
                opposite = Pos2d(anchor.x - dx / length * keep, anchor.y - dy / length * keep);
            };
            if (grab.in_handle) {
                node->in = p;
                // Shift leaves the opposite handle where it is, which allows a corner at the node.
                if (!shift)
                    mirror(node->anchor, node->in, node->out);
            } else if (grab.out_handle) {
                node->out = p;
                if (!shift)
                    mirror(node->anchor, node->out, node->in);
            } else if (shift) {
                // Shift on an anchor leaves the anchor in place and pulls both handles out of it,
                // one on each side. With the anchor at (10, 10) and the pointer at (13, 14), out
                // is (13, 14) and in is (7, 6).
                node->in = Pos2d(2 * node->anchor.x - p.x, 2 * node->anchor.y - p.y);
                node->out = p;
            } else {
                // The offset is taken before the anchor moves; both handles then follow by the
                // same amount, so the curve keeps its directions at the node.
                const double dx = p.x - node->anchor.x, dy = p.y - node->anchor.y;
                node->anchor = p;
                node->in = Pos2d(node->in.x + dx, node->in.y + dy);
                node->out = Pos2d(node->out.x + dx, node->out.y + dy);
            }
        }
        Layer* layer = pic->current_layer();
        BrushEngine* engine = get_brush_engine();
        if (!engine || !layer)
            return;
        // The old object has to be handed over first: the assignment below would overwrite the
        // stroke's only pointer to it, and its pixels would stay in the layer beside the new ones.
        replace_stroke_pixels(*pic, layer, stroke);
        stroke->object = dynamic_cast<c_vec_object*>(engine->draw_pen_path(pic, edit_owner(), stroke));
        // The hit-test segments follow the shape of the outline, which a pressure drag leaves
        // alone.
        if (vector_drag == drag_outline)
            stroke->build_segments();
        int budget = edit_render_budget_ms;
        bool done = true;
        render_step(1, &budget, &done);
        return;
    }
    if (vector_edit_mode == mode_draw && is_brush_tool(short(stroke_tool)) && freehand_active)
        t.freehand_move(x, y, keys);
}

// Ends the press: lets the tool that took it finish, and for a freehand stroke also decides
// whether it is joined to the candidate. The edits of a drag were already applied move by move.
void CanvasView::vector_up(int x, int y, int keys)
{
    forget_gone_strokes();
    c_ctools& t = *tools;
    // Its destructor clears stroke_tool on every way out of this method, so later moves do not go
    // to a tool whose press is over.
    struct end_stroke {
        std::uint16_t& tool;
        ~end_stroke() { tool = 0; }
    } ending{stroke_tool};
    if (t.active_tool) {
        t.active_tool->up(x, y, keys);
        return;
    }
    if (const tool_row* row = find_tool_row(stroke_tool); row && row->navigation) {
        if (row->up)
            row->up(*this, x, y, keys);
        return;
    }
    if (vector_drag == drag_outline) {
        vector_drag = drag_none;
        // draw_path_handles leaves out the dragged node during the drag; this redraw brings its
        // marks back.
        mark_all_tiles_dirty();
        return;
    }
    if (vector_edit_mode != mode_draw || !is_brush_tool(short(stroke_tool)) || !freehand_active)
        return;
    t.freehand_up(x, y, keys);
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    forget_gone_strokes();
    // A reference, not a copy: after join_strokes, back() is the joined stroke.
    const ptrvector<c_pen_points>& strokes = layer->strokes;
    if (join_countdown != 0 && join_candidate && strokes.size() > 1 && strokes.contains(join_candidate)) {
        // The two are equal when key G picked the stroke, and again after each such join. The new
        // stroke is then joined without asking should_join_strokes, so one picked stroke can be
        // extended again and again.
        if (join_previous == join_candidate) {
            join_strokes();
            join_candidate = join_previous = strokes.empty() ? nullptr : strokes.back();
        } else {
            // Here the positions and directions of the two strokes decide. Joined or not, the
            // newest stroke is the next candidate.
            if (should_join_strokes())
                join_strokes();
            join_candidate = strokes.empty() ? nullptr : strokes.back();
        }
    }
    // 0 means joining is off, as keys B and Escape leave it. From 1, with no candidate, the first
    // finished stroke raises it to 2 and becomes the candidate, and the second stroke is the first
    // that can be joined.
    if (join_countdown != 0) {
        ++join_countdown;
        if (!strokes.empty())
            join_candidate = strokes.back();
    }
}

// ---- keys ----

void CanvasView::vector_key_down(int key)
{
    // Keys are ignored while the left button is held, so no stroke or node is removed in the
    // middle of a drag or of drawing.
    if (!pic || left_held)
        return;
    forget_gone_strokes();
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    const Pos2d p = view_to_pic(hover_point.x, hover_point.y);
    switch (key) {
    // Gives the stroke nearest to the pointer the current brush and colour. Its shape stays, but
    // it needs an outline, so one is fitted first when it has none.
    case 'T': {
        c_pen_points* stroke = Layer::nearest_stroke(layer, p.x, p.y);
        if (!stroke)
            return;
        if (!stroke->path)
            stroke->path.reset(rebuild_stroke_outline(*stroke, zoom));
        c_brush* current = get_current_brush();
        if (!stroke->path || !current)
            return;
        auto brush = std::make_unique<c_brush>();
        brush->copy_from(*current);
        const Rgb rgb = get_select_color_bytes();
        // Blue, green, red, each byte moved to the upper half of 16 bits: 0x40 becomes 0x4000.
        const std::int16_t color[3] = {std::int16_t(rgb.b << 8), std::int16_t(rgb.g << 8), std::int16_t(rgb.r << 8)};
        transform_vector_stroke_with_undo(pic, layer, stroke, vec::clone_vector_path(*stroke->path),
                                          brush.release(), color);
        break;
    }
    // Removes the node nearest to the pointer from a selected stroke and paints the stroke again.
    case 'R': {
        if (selected_strokes.empty())
            return;
        vector_grab hit;
        const int hx = int(hover_point.x), hy = int(hover_point.y);
        for (int r = 1; r <= remove_reach && !hit.node; ++r)
            hit = hit_anchors(hx - r, hy - r, hx + r, hy + r);
        // Two nodes have to remain, as a path needs them for a single segment.
        if (!hit.node || hit.path->items.size() < 3)
            return;
        // Recorded while the node is still in the path, so that the cloned outline holds it.
        record_stroke_shape(*pic, layer, *hit.stroke);
        vec::remove_node(*hit.path, hit.node);
        // remove_node only takes the node out of the path; it is deleted here, and the grab must
        // not go on pointing at it.
        if (grab.node == hit.node)
            grab = vector_grab{};
        delete hit.node;
        BrushEngine* engine = get_brush_engine();
        if (!engine)
            return;
        replace_stroke_pixels(*pic, layer, hit.stroke);
        hit.stroke->object = dynamic_cast<c_vec_object*>(engine->draw_pen_path(pic, edit_owner(), hit.stroke));
        // Hit tests follow the new outline.
        hit.stroke->build_segments();
        int budget = edit_render_budget_ms;
        bool done = true;
        render_step(1, &budget, &done);
        break;
    }
    // Adds a node where another stroke comes near the pointer, whereas key C adds it at the
    // pointer itself.
    case 'V': {
        if (selected_strokes.empty())
            return;
        c_pen_points* nearest = nullptr;
        double best = 0;
        for (c_pen_points* stroke : layer->strokes) {
            if (!stroke || !stroke->path)
                continue;
            const double d = stroke->distance_to_point(p.x, p.y);
            if (!nearest || d < best) {
                nearest = stroke;
                best = d;
            }
        }
        if (!nearest)
            return;
        const vec::path_hit hit = vec::nearest_point(*nearest->path, p);
        const int k = hit.node ? nearest->path->items.index_of(hit.node) : -1;
        // The hit names the node where the nearest segment starts, so the node after it has to
        // exist as well.
        if (k < 0 || k + 1 >= nearest->path->items.size())
            return;
        // The reach of 20 view pixels is given in picture units: 10 at zoom 2, 40 at zoom 0.5.
        const Pos2d snap = vec::nearest_point_on_other_paths(nearest->path.get(), hit.node,
                                                             nearest->path->items[k + 1], layer->strokes, p,
                                                             20.0 / zoom);
        // (0, 0) says no other stroke came near.
        if (snap.x == 0 && snap.y == 0)
            return;
        insert_stroke_node(snap);
        break;
    }
    case 'C':
        if (!selected_strokes.empty())
            insert_stroke_node(p);
        break;
    // Every pointer the view holds to the stroke is cleared before the stroke leaves the layer.
    case 'E': {
        c_pen_points* stroke = Layer::nearest_stroke(layer, p.x, p.y);
        if (!stroke)
            return;
        selected_strokes.remove(stroke);
        if (join_candidate == stroke)
            join_candidate = nullptr;
        if (join_previous == stroke)
            join_previous = nullptr;
        if (grab.stroke == stroke)
            grab = vector_grab{};
        pic->remove_stroke(layer, stroke);
        break;
    }
    case VK_ESCAPE:
        join_countdown = 0;
        join_candidate = nullptr;
        mark_all_tiles_dirty();
        break;
    // Starts joining. With a stroke near, candidate and previous are the same, which makes
    // vector_up join the next stroke without a test; with none, the next stroke drawn becomes the
    // candidate.
    case 'G': {
        vector_edit_mode = mode_draw;
        join_countdown = 1;
        join_candidate = nullptr;
        if (c_pen_points* stroke = Layer::nearest_stroke(layer, p.x, p.y)) {
            join_candidate = join_previous = stroke;
            join_countdown = 2;
        }
        mark_all_tiles_dirty();
        break;
    }
    // Both keys select the nearest stroke for editing and replace any earlier selection. They
    // differ only in handles_hidden, and so in whether a press changes the shape or the pressure.
    case 'F':
    case 'W': {
        handles_hidden = key == 'W';
        vector_edit_mode = mode_edit;
        if (c_pen_points* stroke = Layer::nearest_stroke(layer, p.x, p.y)) {
            if (!stroke->path)
                stroke->path.reset(rebuild_stroke_outline(*stroke, zoom));
            if (stroke->path) {
                // How far the pointer was from the stroke when it was selected; vector_hover lets
                // it go up to twice as far before it drops the selection.
                select_distance = distance(p, vec::nearest_point(*stroke->path, p).point);
                selected_strokes.resize(0);
                selected_strokes.push_back(stroke);
                invalidate_path_bounds(*stroke->path, true);
                services().show_vector_stroke_pressure(stroke);
            }
        }
        mark_all_tiles_dirty();
        paint();
        break;
    }
    // Back to plain drawing with joining off. The selection list is not cleared here.
    case 'B':
        vector_edit_mode = mode_draw;
        mark_all_tiles_dirty();
        join_countdown = 0;
        join_candidate = nullptr;
        paint();
        break;
    default: break;
    }
}

// ---- hovering ----

void CanvasView::vector_hover(int x, int y)
{
    if (!pic)
        return;
    forget_gone_strokes();
    hover_point = Pos2d(x, y);
    const Pos2d p = view_to_pic(x, y);
    if (vector_edit_mode == mode_edit) {
        bool deselected = false;
        // Only the stroke selected last is tested, and only while automatic deselection is on.
        if (!selected_strokes.empty() && vector_auto_deselect) {
            c_pen_points* stroke = selected_strokes.back();
            if (stroke->path) {
                const Pos2d q = vec::nearest_point(*stroke->path, p).point;
                invalidate_path_bounds(*stroke->path, false);
                // In picture units. At zoom 2 the limit is at least 50; a stroke selected from 40
                // away is kept up to 80.
                const double limit = std::max(100.0 / zoom, 2 * select_distance);
                const bool outside_bounds = x < select_bounds[0] || x > select_bounds[1] || y < select_bounds[2] ||
                                            y > select_bounds[3];
                if (distance(p, q) > limit || outside_bounds) {
                    selected_strokes.remove(stroke);
                    deselected = true;
                }
            }
        }
        // Also reached when forget_gone_strokes emptied the selection, which marks the tiles
        // itself; the redraw here is for a stroke dropped just above.
        if (selected_strokes.empty()) {
            vector_edit_mode = mode_draw;
            if (deselected) {
                mark_all_tiles_dirty();
                paint();
            }
        }
    }
    Layer* layer = pic->current_layer();
    if (join_candidate && join_countdown > 0 && layer && layer->strokes.contains(join_candidate)) {
        bool near = false;
        for (const c_pen_point* q : join_candidate->points)
            if (distance(pic_to_view(q->x, q->y), hover_point) < candidate_far) {
                near = true;
                break;
            }
        const double bx0 = stroke_min_x(join_candidate), bx1 = stroke_max_x(join_candidate);
        const double by0 = stroke_min_y(join_candidate), by1 = stroke_max_y(join_candidate);
        const Pos2d c[4] = {pic_to_view(bx0, by0), pic_to_view(bx1, by0), pic_to_view(bx1, by1), pic_to_view(bx0, by1)};
        double l = c[0].x, r = c[0].x, u = c[0].y, d = c[0].y;
        for (const Pos2d& v : c) {
            l = std::min(l, v.x);
            r = std::max(r, v.x);
            u = std::min(u, v.y);
            d = std::max(d, v.y);
        }
        // Widens the candidate's box by its own size on every side: from l = 100 and r = 150 it
        // becomes 50 to 200.
        int left = int(2 * l - r), right = int(2 * r - l), top = int(2 * u - d), bottom = int(2 * d - u);
        // A nearly straight upright or level stroke has almost no box, so each side is brought to
        // about 20 pixels: a width of 6 grows by 7 on both sides.
        if (right - left < 20) {
            const int grow = (20 - (right - left)) / 2;
            left -= grow;
            right += grow;
        }
        if (bottom - top < 20) {
            const int grow = (20 - (bottom - top)) / 2;
            top -= grow;
            bottom += grow;
        }
        // The pointer has to be both near one of the points and inside the widened box; failing
        // either drops the candidate but leaves joining on.
        if (!near || x < left || x > right || y < top || y > bottom) {
            join_candidate = nullptr;
            join_countdown = 1;
            mark_all_tiles_dirty();
        }
    }
}

// ---- the marks ----

void CanvasView::draw_overlays(c_dib24_base* buffer)
{
    if (!pic || !buffer)
        return;
    forget_gone_strokes();
    const short tool = get_current_tool();
    if (vector_edit_mode == mode_edit || tool == tool_shape) {
        // With nothing selected, the shape tool in these two modes shows the curve points of the
        // highlighted stroke instead of path handles.
        if (selected_strokes.empty() && highlighted_object && tool == tool_shape &&
            (shape_mode == 9 || shape_mode == 10)) {
            const COLORREF color = key_state[key_state_shift] ? point_color_shift : point_color;
            for (const c_pen_point* q : highlighted_object->curve_points) {
                const Pos2d v = pic_to_view(q->x, q->y);
                square_outline(buffer, v.x, v.y, 1, color);
                square_outline(buffer, v.x, v.y, 2, color);
            }
        }
        for (c_pen_points* stroke : selected_strokes)
            if (stroke && stroke->path)
                draw_path_handles(buffer, *stroke->path);
    }
    // Outside the test above, so the candidate is marked in both modes and with every tool.
    Layer* layer = pic->current_layer();
    if (join_candidate && layer && layer->strokes.contains(join_candidate))
        draw_stroke_points(buffer, join_candidate);
}

// Draws an anchor square for each node and, unless they are hidden, its handles with the lines to
// them. Everything is mapped to the view first, so the marks keep their size at every zoom.
void CanvasView::draw_path_handles(c_dib24_base* buffer, const vec::Path& path)
{
    const COLORREF anchor_rgb = vector_auto_deselect ? anchor_color : anchor_color_kept;
    const COLORREF handle_rgb = vector_auto_deselect ? handle_color : handle_color_kept;
    const int n = path.items.size();
    for (int i = 0; i < n; ++i) {
        const vec::c_path_item* node = path.items[i];
        // The dragged node goes unmarked, which leaves the line under the pointer visible;
        // vector_up redraws it.
        if (vector_drag == drag_outline && node == grab.node)
            continue;
        const Pos2d a = pic_to_view(node->anchor.x, node->anchor.y);
        square_outline(buffer, a.x, a.y, 3, anchor_rgb);
        if (handles_hidden)
            continue;
        const Pos2d in = pic_to_view(node->in.x, node->in.y), out = pic_to_view(node->out.x, node->out.y);
        // The first node has no segment before it and the last none after it, so those handles get
        // a square but no connecting line.
        if (i > 0)
            draw_dib_line(buffer, a.x, a.y, in.x, in.y, handle_rgb, 3);
        if (i + 1 < n)
            draw_dib_line(buffer, a.x, a.y, out.x, out.y, handle_rgb, 3);
        square_outline(buffer, in.x, in.y, 1, handle_rgb);
        square_outline(buffer, out.x, out.y, 1, handle_rgb);
    }
}

// Marks points spread along the stroke and leaves out both ends.
void CanvasView::draw_stroke_points(c_dib24_base* buffer, const c_pen_points* stroke)
{
    const int n = stroke->points.size();
    // 320 points give a step of 20 and marks at 20, 40 and so on up to 280. With 16 points or
    // fewer the step of 8 leaves nothing to mark.
    const int step = std::max(8, n / 16);
    const COLORREF color = key_state[key_state_shift] ? point_color_shift : point_color;
    for (int i = step; i < n - step; i += step) {
        const Pos2d v = pic_to_view(stroke->points[i]->x, stroke->points[i]->y);
        square_outline(buffer, v.x, v.y, 1, color);
        square_outline(buffer, v.x, v.y, 2, color);
    }
}

// ---- joining ----

bool CanvasView::should_join_strokes()
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    if (!layer)
        return false;
    const ptrvector<c_pen_points>& strokes = layer->strokes;
    if (strokes.size() < 2)
        return false;
    c_pen_points* newest = strokes.back();
    c_pen_points* before = join_candidate ? join_candidate : strokes[strokes.size() - 2];
    if (!newest || !before || newest->points.size() < 2 || before->points.size() < 2)
        return false;
    const int n = newest->points.size(), m = before->points.size();
    // The new stroke's starting direction runs from its third point to one about a seventh of the
    // way along, but at least at 8: of 140 points, 2 and 20; of 5 points, 2 and 4.
    const Pos2d a = pen_pos(newest->points[std::min(2, n - 1)]);
    const Pos2d b = pen_pos(newest->points[std::min(n - 1, std::max(8, n / 7))]);
    // The older stroke's direction is taken where the new one begins, across up to three points on
    // either side of the nearest one. The indices are held to the ends of the stroke.
    const int k = nearest_pen_point(*before, a);
    const Pos2d c = pen_pos(before->points[std::max(0, k - 3)]);
    const Pos2d d = pen_pos(before->points[std::min(m - 1, k + 3)]);
    if (c.x == d.x || c.y == d.y || a.x == b.x || a.y == b.y)
        return false;
    const double alpha = std::atan2(d.y - c.y, d.x - c.x) * pi_degrees;
    const double beta = std::atan2(b.y - a.y, b.x - a.x) * pi_degrees;
    const double turn = std::fabs(alpha - beta);
    const Pos2d n_first = pen_pos(newest->points.front()), n_last = pen_pos(newest->points.back());
    const Pos2d c_first = pen_pos(before->points.front()), c_last = pen_pos(before->points.back());
    // Gaps in view pixels, so the limits below mean the same on screen at every zoom: start to
    // start, new start to old end, and end to end.
    const double g1 = distance(n_first, c_first) * zoom;
    const double g2 = distance(n_first, c_last) * zoom;
    const double g3 = distance(n_last, c_last) * zoom;
    // The new stroke begins at the very end of the older one: a plain continuation, joined
    // whatever the angle.
    if (k == m - 1)
        return true;
    // Both strokes start and end at nearly the same places, so the new one was drawn over the
    // older one and stays a stroke of its own.
    if (g1 < 16 && g3 < 16) {
        debug_print("@1");
        return false;
    }
    // Starting far from the old end, the new stroke is joined only if it runs in nearly the same
    // direction and comes within 6 view pixels of the older one.
    if (g2 > 70) {
        if (turn > 16) {
            debug_print("@2");
            return false;
        }
        if (c_pen_points::distance_to_stroke(before, newest) * zoom <= 6)
            return true;
        debug_print("@3");
        return false;
    }
    // The nearer the start is to the old end, the sharper a turn is allowed. A turn of 60 is
    // refused at a gap of 55 and accepted at 30.
    if (g2 > 40 ? turn > 50 : turn > 90) {
        debug_print(g2 > 40 ? "@4" : "@5");
        return false;
    }
    return true;
}

// Merges the points of both strokes, has the engine paint the result as a new stroke, and only
// then removes the two old ones. Until the new stroke is in the layer, every early return leaves
// both in place.
void CanvasView::join_strokes()
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    BrushEngine* engine = get_brush_engine();
    if (!layer || !engine || layer->strokes.size() < 2)
        return;
    const ptrvector<c_pen_points>& strokes = layer->strokes;
    c_pen_points* newest = strokes.back();
    c_pen_points* before = join_candidate && strokes.contains(join_candidate) && join_candidate != newest
                               ? join_candidate
                               : strokes[strokes.size() - 2];
    // Taken before the command opens, so that every record pushed from here on counts as part of
    // the join.
    const UndoData* mark = pic->undo_list.empty() ? nullptr : pic->undo_list.back();
    pic->begin_command(command_join_strokes, nullptr);
    // Closes the command on every way out, by return or by exception.
    struct close_command {
        Pic* doc;
        ~close_command() { doc->begin_command(0, nullptr); }
    } close{pic};

    c_points merged;
    merged.append_stroke(before, true, false, zoom);
    merged.append_stroke(newest, false, true, zoom);
    merged.smooth();
    if (merged.points.size() < 2)
        return;
    // Compared after painting, to see whether the engine added a stroke to the list.
    const int count_before = strokes.size();
    engine->begin_paint(pic, edit_owner(), tool_brush);
    {
        struct end_paint_scope {
            BrushEngine* engine;
            // A destructor is noexcept by default, and an exception from end_paint would then end
            // the program. Marked this way, it reaches the caller when nothing else is being
            // thrown.
            ~end_paint_scope() noexcept(false)
            {
                // While another exception is on its way, a second one leaving this destructor
                // would end the program, so it is only logged.
                if (std::uncaught_exceptions()) {
                    try {
                        engine->end_paint();
                    } catch (...) {
                        // The first failure is the one passed on.
                        debug_print_caught();
                    }
                } else {
                    engine->end_paint();
                }
            }
        } ending{engine};
        const auto& pts = merged.points;
        engine->pen_down(pts.front().x, pts.front().y, pts.front().pressure, pts.front().time);
        // The first point went to pen_down and the last goes to pen_up; of five points, 1 to 3 are
        // moves. The check for two points above keeps the first and the last apart.
        for (std::size_t i = 1; i + 1 < pts.size(); ++i)
            engine->pen_move(pts[i].x, pts[i].y, pts[i].pressure, pts[i].time);
        engine->pen_up(pts.back().x, pts.back().y, pts.back().pressure, pts.back().time);
    }
    if (strokes.size() <= count_before)
        return;  // the engine recorded nothing: both strokes stay
    c_pen_points* joined = strokes.back();
    joined->path.reset(rebuild_stroke_outline(*joined, zoom));
    // With an outline, the pixels the engine painted from the pen points are replaced by those
    // drawn along the outline. Without one, the painted pixels stay.
    if (joined->path) {
        if (c_vec_object* object = joined->object) {
            joined->object = nullptr;
            layer->detach_object(object);
            delete object;
        }
        joined->object = dynamic_cast<c_vec_object*>(engine->draw_pen_path(pic, edit_owner(), joined));
    }
    // The view's pointers to both old strokes are cleared before they leave the layer; vector_up
    // picks the next candidate afterwards.
    for (c_pen_points* gone : {before, newest}) {
        selected_strokes.remove(gone);
        if (grab.stroke == gone)
            grab = vector_grab{};
        if (join_previous == gone)
            join_previous = nullptr;
        if (join_candidate == gone)
            join_candidate = nullptr;
        remove_stroke_in_command(*pic, layer, gone);
    }
    // The joined stroke's record and both removals undo as one step.
    gather_records_since(*pic, mark);
}

// ---- node insertion ----

void CanvasView::insert_stroke_node(Pos2d p)
{
    Layer* layer = pic ? pic->current_layer() : nullptr;
    c_pen_points* stroke = layer ? Layer::nearest_stroke(layer, p.x, p.y) : nullptr;
    // Strokes get outlines only from F, W and T: the nearest one may have none.
    if (!stroke || !stroke->path)
        return;
    vec::Path& path = *stroke->path;
    const vec::path_hit hit = vec::nearest_point(path, p);
    // k is the node where the nearest segment starts. The new node goes between it and the next,
    // so a hit on the last node has no segment to split.
    const int k = hit.node ? path.items.index_of(hit.node) : -1;
    if (k < 0 || k + 1 >= path.items.size())
        return;
    // Has to come before the insertion, which changes the path and the handles of both neighbours.
    record_stroke_shape(*pic, layer, *stroke);
    // References to the nodes themselves, not to their slots in the list, so they stay valid when
    // the insertion shifts the slots.
    vec::c_path_item& a = *path.items[k];
    vec::c_path_item& b = *path.items[k + 1];
    const double t = vec::nearest_bezier_parameter(a.anchor, a.out, b.in, b.anchor, p);
    auto* node = new vec::c_path_item;
    // From here on the path owns the node, which has no position until the split below fills it
    // in.
    path.items.insert(k + 1, node);
    vec::split_vector_segment(a, *node, b, t);
    // Only the view is redrawn, to show the new node. The stroke is not painted again, so its
    // object stays with it and not in the record.
    mark_all_tiles_dirty();
}

}  // namespace paint
