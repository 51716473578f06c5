// The editing view's rulers: placing a ruler with Shift and the left button,
// the hover preview of each ruler type, the quarter turn, the right-button
// drags that turn, move and scale it, the six stored presets, turning the
// ruler on and off; and the two symmetry ui modes.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "brush/engine/brush_engine.h"
#include "foundation/key_state.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "foundation/app_globals.h"
#include "platform/core/conversions.h"
#include "image/document/pic.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"
#include "tools/ctools.h"
#include "tools/perspective_grid.h"
#include "views/canvas_view.h"

namespace paint {

namespace {

// Ruler types of setting::ruler_type.
enum ruler_kind {
    // These numbers also go to the brush engine as ruler_mode, so renumbering here changes what
    // the engine is told. Two types can reach it under another number: ruler_up hands a parallel
    // ruler over as ruler_line, and ruler_hover a concentric one as ruler_circle.
    ruler_line = 1,
    ruler_parallel = 2,
    ruler_radial = 3,
    ruler_circle = 4,
    ruler_curve = 5,
    ruler_ellipse = 6,
    ruler_grid1 = 7,
    ruler_grid2 = 8,
    ruler_concentric = 9,
};

// The right-button drag modes, kept in stroke_tool while the button is held.
constexpr int drag_rotate = 23, drag_move = 24, drag_scale = 25;

// Ruler nodes are corners: all three points at P.
void append_node(SubPath* sub, const Pos2d& p) { sub->add_item(p, p, p, 4095, 2.0); }

// Moving the handles together with the anchor keeps the node a corner, so the segment to its
// neighbour stays straight.
void set_node(c_path_item* item, const Pos2d& p) { item->in = item->anchor = item->out = p; }

bool shift_only() { return key_state_matches("shift"); }

Grid* picture_grid(Pic* pic) { return pic ? dynamic_cast<Grid*>(pic->grid.get()) : nullptr; }

bool same(const Pos2d& a, const Pos2d& b) { return a.x == b.x && a.y == b.y; }

// The first point B + n (B - A), n >= 0, outside [0, w] x [0, h]: where the
// radial preview line ends. Found in closed form, as adding B - A one step
// at a time takes forever when B lies a hair from A.
Pos2d radial_end(const Pos2d& a, const Pos2d& b, double w, double h)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    auto inside = [&](double n) {
        const double x = b.x + n * dx, y = b.y + n * dy;
        return x >= 0 && x <= w && y >= 0 && y <= h;
    };
    // A zero step would never leave the picture, and a B already outside needs no extension; both
    // give back B itself.
    if ((dx == 0 && dy == 0) || !inside(0))
        return b;
    // The steps to cross each edge on the axis the line runs along.
    auto steps = [](double from, double d, double limit) {
        // Edges count as inside, hence floor + 1: from 40 with d 20 and limit 100, floor(3) + 1 =
        // 4 steps land on 120, while 3 would stop at 100, still inside.
        if (d > 0)
            return std::floor((limit - from) / d) + 1;
        if (d < 0)
            return std::floor(from / -d) + 1;
        // An axis without movement is not crossed, and infinity loses the min below. The other
        // axis then decides, since dx and dy are not both 0 here.
        return std::numeric_limits<double>::infinity();
    };
    double n = std::min(steps(b.x, dx, w), steps(b.y, dy, h));
    // Rounding may leave the point a step short of or past the edge.
    while (n > 1 && !inside(n - 1))
        n -= 1;
    // The bound of four ends this loop even at an n so large that adding 1 no longer changes it.
    for (int guard = 0; guard < 4 && inside(n); ++guard)
        n += 1;
    return Pos2d(b.x + n * dx, b.y + n * dy);
}

// A stored preset coordinate: a value that is not a finite number reads as
// 0, like a missing key, so no stroke is ever pulled to a non-finite ruler.
double read_preset_value(const c_config_file* file, const AnsiString& key)
{
    if (!file)
        return 0;
    const AnsiString text = file->get_string(key, "0");
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s)
        return 0;
    while (*end == ' ' || *end == '\t')
        ++end;
    // The whole text has to be one number: "12.5 " gives 12.5, "12.5x" gives 0. strtod also
    // accepts "inf" and "nan", which is why isfinite is asked as well.
    return *end == 0 && std::isfinite(v) ? v : 0;
}

// Saving and loading share this, so their names agree: preset 3, point 2 gives "vp3_p2", to which
// the callers add ".x" or ".y".
AnsiString preset_key(int n, int point) { return "vp" + IntToStr(n) + "_p" + IntToStr(point); }

}  // namespace

// ---- turning the ruler on and off ----

void toggle_ruler(Pic* pic)
{
    if (!pic)
        return;
    // The sign comes from the flag's old value, so this runs before the flip: a shown ruler is
    // announced with -2, a hidden one with 2.
    pic->notify_path(pic->guide_path.get(), pic->ruler_shown ? -2 : 2, 1);
    pic->ruler_shown = !pic->ruler_shown;
    if (BrushEngine* engine = get_brush_engine())
        engine->ruler_mode = ruler_type;
    // Read after the flip, so it names the new state. CanvasView::on_message compares with
    // "ruler_on" to rebuild its overlay, so the two texts must stay equal.
    const AnsiString message = pic->ruler_shown ? "ruler_on" : "ruler_off";
    for (int i = 0; i < pic->listener_count(); ++i)
        if (PicListener* listener = pic->listener_at(i))
            listener->on_message(message);
}

// ---- helpers ----

void CanvasView::clear_ruler(unsigned char flag)
{
    if (!pic->guide_subpath)
        return;
    clear_ruler_overlay();
    // The notice has to come before reset_work_path, while the subpath it names is still the
    // ruler's. The presses pass flag 1, the hover preview 0.
    pic->notify_subpath(pic->guide_subpath, -2, flag);
    pic->reset_work_path();
}

void CanvasView::show_ruler()
{
    clear_ruler_overlay();
    // The overlay gets a clone, so later changes to the nodes of guide_subpath do not appear until
    // this is called again.
    if (pic->guide_subpath)
        add_ruler_overlay(pic->guide_subpath->clone().release());
    redraw_all();
}

void CanvasView::on_message(AnsiString text)
{
    PicView::on_message(text);
    // The ruler stays in the picture while it is off, and keeps guiding the
    // brush once it is on again: it shows again with it.
    if (text != "ruler_on" || !pic || !pic->guide_path)
        return;
    // Cleared first, so a second "ruler_on" does not stack copies. The whole guide_path is walked,
    // not just guide_subpath as in show_ruler, because a perspective grid can put several lines
    // into it.
    clear_ruler_overlay();
    for (const SubPath* sub : pic->guide_path->sub_paths)
        if (sub)
            add_ruler_overlay(sub->clone().release());
    redraw_all();
}

void CanvasView::set_engine_ruler(int type, const Pos2d& p1, const Pos2d& p2)
{
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    // A negative type moves the two points and leaves the mode as it is; the hover preview, the
    // line drag and the presets rely on that.
    if (type >= 0)
        engine->ruler_mode = type;
    engine->ruler_x1 = p1.x, engine->ruler_y1 = p1.y;
    engine->ruler_x2 = p2.x, engine->ruler_y2 = p2.y;
}

// ---- placement with the left button ----

void CanvasView::default_left_down(int x, int y, int keys)
{
    // ruler_down returns false for a press it does not want, such as a line ruler's without Shift,
    // and the press goes on to the tool. Recording the route keeps the rest of the drag on the
    // same side, whatever Shift does meanwhile.
    if (pic && pic->ruler_shown && ruler_down(x, y, keys)) {
        route = press_route::ruler;
        return;
    }
    tool_down(x, y, keys);
}

void CanvasView::default_left_move(int x, int y, int keys)
{
    if (route == press_route::ruler)
        ruler_move(x, y, keys);
    else
        tool_move(x, y, keys);
}

void CanvasView::default_left_up(int x, int y, int keys)
{
    if (route == press_route::ruler) {
        // Cleared before the call, so the route is back to none even if ruler_up throws. The tool
        // branch leaves this to tool_up, which still has to read the route.
        route = press_route::none;
        ruler_up(x, y, keys);
    } else {
        tool_up(x, y, keys);
    }
}

bool CanvasView::ruler_down(int x, int y, int keys)
{
    const Pos2d p = view_to_pic(x, y);
    Pos2d& a = ruler_points[0];
    BrushEngine* engine = get_brush_engine();
    switch (ruler_type) {
    case ruler_line:
    case ruler_parallel:
        if (!shift_only())
            return false;
        a = p;
        ruler_dragging = 1;
        clear_ruler(1);
        pic->new_work_subpath();
        // Just the first node; the first ruler_move appends the second, and later moves relocate
        // it.
        append_node(pic->guide_subpath, a);
        return true;
    case ruler_concentric:
        if (!shift_only())
            return false;
        // The press stores the centre and nothing more: the circle itself is drawn by ruler_hover
        // once the button is up.
        a = p;
        return true;
    case ruler_circle:
    case ruler_ellipse:
        if (!shift_only())
            return false;
        a = p;
        ruler_dragging = 1;
        clear_ruler(1);
        return true;
    case ruler_radial:
        // The mode is set before the Shift test, because a press without Shift goes on to the tool
        // and the engine should already have this mode then.
        if (engine)
            engine->ruler_mode = ruler_radial;
        if (!shift_only())
            return false;
        a = p;
        set_engine_ruler(-1, a, ruler_points[1]);
        return true;
    case ruler_curve:
        if (engine)
            engine->ruler_mode = ruler_curve;
        if (!tools->curve_ruler_edit && !shift_only())
            return false;
        clear_ruler(1);
        tools->curve_ruler_down(x, y, keys);
        return true;
    case ruler_grid1:
    case ruler_grid2:
        // Shift is required for the first of the four clicks; the rest of the placement goes on
        // without it.
        if (grid_clicks == 0 && !shift_only())
            return false;
        place_grid_click(p);
        return true;
    default: return false;
    }
}

void CanvasView::place_grid_click(const Pos2d& p)
{
    // grid_clicks counts the points stored so far. 0 starts a new placement and drops the old
    // ruler lines, 1 and 2 store the next point, and 3 leaves the switch with the fourth, from
    // which the grid is built.
    switch (grid_clicks) {
    case 1: ruler_points[1] = p, grid_clicks = 2; return;
    case 2: ruler_points[2] = p, grid_clicks = 3; return;
    case 3: break;
    default:
        if (pic->guide_path) {
            pic->notify_path(pic->guide_path.get(), -2, 1);
            pic->reset_work_path();
        }
        grid_clicks = 1;
        ruler_points[0] = p;
        return;
    }
    ruler_points[3] = p;
    // Reset before the grid is made, so points that give no grid still leave the next Shift click
    // starting over.
    grid_clicks = 0;
    const Pos2d* q = ruler_points;
    std::unique_ptr<Grid> grid = ruler_type == ruler_grid1 ? make_one_point_grid(q[0], q[1], q[2], q[3])
                                                           : make_two_point_grid(q[0], q[1], q[2], q[3]);
    if (!grid)
        return;
    pic->notify_path(grid->drawn_lines.get(), 2, 1);
    if (pic->guide_path)
        pic->guide_path->append_copies(*grid->drawn_lines);
    // Taken before the move: std::move empties the local pointer, while the Grid and its lines
    // live on under pic->grid.
    Path* lines = grid->drawn_lines.get();
    pic->grid = std::move(grid);
    clear_ruler_overlay();
    for (SubPath* sub : lines->sub_paths)
        add_ruler_overlay(sub->clone().release());
    redraw_all();
}

void CanvasView::ruler_move(int x, int y, int keys)
{
    const Pos2d p = view_to_pic(x, y);
    const Pos2d& a = ruler_points[0];
    switch (ruler_type) {
    case ruler_line:
    case ruler_parallel: {
        if (!ruler_dragging)
            return;
        ruler_points[1] = p;
        if (SubPath* s = pic->guide_subpath) {
            // A single item means this is the first move since the press. Otherwise node 1 moves
            // between a -2 notice for its old place and a 2 notice for its new one.
            if (s->items.size() > 1) {
                pic->notify_subpath(s, -2, 0);
                set_node(s->items[1], p);
            } else {
                append_node(s, p);
            }
            pic->notify_subpath(s, 2, 1);
        }
        show_ruler();
        return;
    }
    case ruler_circle:
    case ruler_ellipse: {
        if (!ruler_dragging)
            return;
        SubPath* s = pic->guide_subpath;
        if (s) {
            clear_ruler_overlay();
            pic->notify_subpath(s, -2, 0);
        } else {
            pic->new_work_subpath();
            s = pic->guide_subpath;
        }
        if (ruler_type == ruler_circle) {
            // The press is the centre and the pointer lies on the circle: a (100, 100) and p (130,
            // 140) give r = 50 and a box from 50 to 150 on both axes.
            const double r = std::hypot(p.x - a.x, p.y - a.y);
            s->set_ellipse(a.x - r, a.y - r, a.x + r, a.y + r);
        } else {
            // The pointer is one corner of the bounding box and its mirror image through a the
            // other: a (100, 100) and p (130, 140) give (70, 60) to (130, 140).
            s->set_ellipse(2 * a.x - p.x, 2 * a.y - p.y, p.x, p.y);
        }
        pic->notify_subpath(s, 2, 1);
        show_ruler();
        return;
    }
    case ruler_curve:
        if (!tools->curve_ruler_edit)
            return;
        tools->curve_ruler_move(x, y, keys);
        return;
    default: return;
    }
}

void CanvasView::ruler_up(int x, int y, int keys)
{
    if (ruler_dragging && (ruler_type == ruler_line || ruler_type == ruler_parallel)) {
        ruler_dragging = 0;
        // Both types are handed over as a plain line through the press and release points. For a
        // parallel ruler, ruler_hover afterwards shifts these points and keeps the mode.
        set_engine_ruler(ruler_line, ruler_points[0], view_to_pic(x, y));
        return;
    }
    if (ruler_dragging) {
        if (BrushEngine* engine = get_brush_engine())
            engine->ruler_mode = ruler_type;
        ruler_dragging = 0;
        return;
    }
    if (ruler_type == ruler_curve && tools->curve_ruler_edit)
        tools->curve_ruler_up(x, y, keys);
}

// ---- hover preview ----

void CanvasView::ruler_hover(int x, int y, int keys)
{
    if (!pic || !pic->ruler_shown)
        return;
    const Pos2d p = view_to_pic(x, y);
    const Pos2d a = ruler_points[0];
    // A reference, unlike a: the radial case stores the pointer in it, and the next radial press
    // sends that value on to the engine.
    Pos2d& b = ruler_points[1];
    switch (ruler_type) {
    case ruler_parallel: {
        // The feet of A and B on the line through p parallel to AB; nothing
        // while A and B are too close to give a direction.
        const double dx = b.x - a.x, dy = b.y - a.y;
        // t is where p projects onto AB, as a fraction of AB. With A (0, 0), B (10, 0) and p (3,
        // 4), t = 30 / 100 = 0.3, the offset is (0, 4), and the ruler runs from (0, 4) to (10, 4).
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        // A equal to B makes t 0/0, and a tiny AB can square to 0 as well; the floating-point
        // result is then NaN or infinite, so testing after the division is enough.
        if (same(a, b) || !std::isfinite(t))
            return;
        clear_ruler(0);
        pic->new_work_subpath();
        const Pos2d offset(p.x - a.x - t * dx, p.y - a.y - t * dy);
        const Pos2d x1(a.x + offset.x, a.y + offset.y), x2(b.x + offset.x, b.y + offset.y);
        append_node(pic->guide_subpath, x1);
        set_engine_ruler(-1, x1, x2);
        append_node(pic->guide_subpath, x2);
        pic->notify_subpath(pic->guide_subpath, 2, 1);
        show_ruler();
        return;
    }
    case ruler_concentric: {
        clear_ruler(0);
        pic->new_work_subpath();
        const double r = std::hypot(p.x - a.x, p.y - a.y);
        pic->guide_subpath->set_ellipse(a.x - r, a.y - r, a.x + r, a.y + r);
        show_ruler();
        if (BrushEngine* engine = get_brush_engine())
            engine->ruler_mode = ruler_circle;
        return;
    }
    case ruler_radial: {
        b = p;
        if (BrushEngine* engine = get_brush_engine())
            engine->ruler_x2 = p.x, engine->ruler_y2 = p.y;
        clear_ruler(0);
        pic->new_work_subpath();
        append_node(pic->guide_subpath, a);
        // The line runs from the centre through the pointer and on in steps of their distance
        // until it is outside the picture; with the pointer already outside, it ends there.
        append_node(pic->guide_subpath, radial_end(a, b, pic->width, pic->height));
        pic->notify_subpath(pic->guide_subpath, 2, 1);
        show_ruler();
        return;
    }
    case ruler_curve:
        if (tools->curve_ruler_edit)
            tools->curve_ruler_hover(x, y, keys);
        return;
    case ruler_grid1:
    case ruler_grid2:
        // No snapping between the four placement clicks, when the picture may still hold the
        // previous grid.
        if (Grid* grid = picture_grid(pic); grid && grid_clicks == 0)
            grid->snap_to_nearest_line(pic, this, get_brush_engine(), p);
        return;
    default: return;
    }
}

// ---- the quarter turn ----

void CanvasView::ruler_command()
{
    if (!pic)
        return;
    if (ruler_type == ruler_line || ruler_type == ruler_parallel) {
        const Pos2d a = ruler_points[0];
        // A stays put and the vector from A to B turns about it, so the ruler keeps its length.
        const Pos2d d = pos_rotate(ruler_points[1].x - a.x, ruler_points[1].y - a.y, -std::numbers::pi / 2);
        const Pos2d turned(a.x + d.x, a.y + d.y);
        if (SubPath* s = pic->guide_subpath) {
            clear_ruler_overlay();
            if (s->items.size() > 1) {
                pic->notify_subpath(s, -2, 0);
                set_node(s->items[1], turned);
            } else {
                append_node(s, turned);
            }
            pic->notify_subpath(s, 2, 1);
            show_ruler();
        }
        ruler_points[1] = turned;
        set_engine_ruler(ruler_line, a, turned);
    } else if (ruler_type == ruler_grid1 || ruler_type == ruler_grid2) {
        // The family index wraps: with three families, 2 is followed by 0. The empty test keeps
        // the modulo from dividing by zero.
        if (Grid* grid = picture_grid(pic); grid && !grid->families.empty())
            grid->selected_family = (grid->selected_family + 1) % int(grid->families.size());
    }
}

// ---- right-button drags ----

void CanvasView::start_ruler_drag(int mode, int x, int y)
{
    stroke_tool = std::uint16_t(mode);
    right_x = x;
    right_y = y;
    // A move adds up small shifts from right_x and right_y, so it needs neither the pivot nor the
    // copy that rotating and scaling work from.
    if (mode == drag_move)
        return;
    ruler_angle = 0;
    ruler_press_point = view_to_pic(x, y);
    // Rotating and scaling recompute the nodes from this copy, so rounding does not pile up over a
    // long drag.
    ruler_copy = pic && pic->guide_subpath ? pic->guide_subpath->clone() : nullptr;
}

void CanvasView::ruler_drag(int x, int y)
{
    if (!pic)
        return;
    const int mode = stroke_tool;
    // ruler_hover redraws these three types from ruler_points, so a change to the drawn nodes
    // would be lost at the next hover.
    const bool fixed_shape = ruler_type == ruler_parallel || ruler_type == ruler_radial ||
                             ruler_type == ruler_concentric;
    SubPath* s = pic->guide_subpath;
    if (!fixed_shape) {
        // Nodes are paired with the copy by index, so a ruler whose node count changed during the
        // drag is left alone.
        const bool copy_fits = s && ruler_copy && ruler_copy->items.size() == s->items.size();
        const Pos2d c = ruler_press_point;
        if (mode == drag_move) {
            const Pos2d from = view_to_pic(right_x, right_y), to = view_to_pic(x, y);
            const double dx = to.x - from.x, dy = to.y - from.y;
            clear_ruler_overlay();
            if (s)
                for (c_path_item* item : s->items)
                    for (Pos2d* q : {&item->in, &item->anchor, &item->out})
                        q->x += dx, q->y += dy;
            show_ruler();
        } else if (mode == drag_rotate) {
            // Half a degree per pixel: 90 pixels down add pi / 4. right_y follows the pointer
            // below, so this sums the steps, and the total is applied to the copy.
            ruler_angle += (y - right_y) * std::numbers::pi / 360;
            clear_ruler_overlay();
            if (copy_fits) {
                const double cs = std::cos(ruler_angle), sn = std::sin(ruler_angle);
                for (int i = 0; i < s->items.size(); ++i) {
                    const c_path_item* from = ruler_copy->items[i];
                    c_path_item* to = s->items[i];
                    auto turn = [&](const Pos2d& q) {
                        return Pos2d(c.x + cs * (q.x - c.x) - sn * (q.y - c.y),
                                     c.y + sn * (q.x - c.x) + cs * (q.y - c.y));
                    };
                    to->in = turn(from->in), to->anchor = turn(from->anchor), to->out = turn(from->out);
                }
            }
            show_ruler();
        } else if (mode == drag_scale) {
            // Repeated multiplication, one factor per pixel from the press.
            double f = 1;
            // right_y still holds the press position in this mode. Ten pixels up give 0.99^10,
            // about 0.904, and ten down about 1.106; back at the press height f is exactly 1.
            for (int i = 0, n = std::abs(y - right_y); i < n; ++i)
                f *= y > right_y ? 1 / 0.99 : 0.99;
            clear_ruler_overlay();
            if (copy_fits)
                for (int i = 0; i < s->items.size(); ++i) {
                    const c_path_item* from = ruler_copy->items[i];
                    c_path_item* to = s->items[i];
                    auto scale = [&](const Pos2d& q) { return Pos2d(c.x + (q.x - c.x) * f, c.y + (q.y - c.y) * f); };
                    to->in = scale(from->in), to->anchor = scale(from->anchor), to->out = scale(from->out);
                }
            show_ruler();
        }
        if (ruler_type == ruler_line && s && s->items.size() >= 2)
            set_engine_ruler(-1, s->items[0]->anchor, s->items[1]->anchor);
    }
    // Rotating and moving measure from the previous event; scaling is left out because it measures
    // from the press.
    if (mode == drag_rotate || mode == drag_move) {
        right_x = x;
        right_y = y;
    }
}

// ---- presets ----

void CanvasView::save_ruler_preset(int n)
{
    c_config_file* file = get_main_config();
    if (!file)
        return;
    // Points count from 1 in the keys and from 0 in the array. The ruler type is not stored with
    // them.
    for (int point = 1; point <= 2; ++point) {
        const AnsiString key = preset_key(n, point);
        file->set_double(key + ".x", ruler_points[point - 1].x);
        file->set_double(key + ".y", ruler_points[point - 1].y);
    }
}

void CanvasView::load_ruler_preset(int n)
{
    const c_config_file* file = get_main_config();
    for (int point = 1; point <= 2; ++point) {
        const AnsiString key = preset_key(n, point);
        ruler_points[point - 1] = Pos2d(read_preset_value(file, key + ".x"), read_preset_value(file, key + ".y"));
    }
    // Loading gives the engine new points but keeps its mode; with no config file or no stored
    // keys both are (0, 0).
    set_engine_ruler(-1, ruler_points[0], ruler_points[1]);
}

// ---- symmetry ui modes ----

void c_ui_mode_set_rot_center::left_down(int x, int y, int)
{
    const Pos2d p = view->view_to_pic(x, y);
    view->rot_center_x = p.x;
    view->rot_center_y = p.y;
}

void c_ui_mode_set_rot_center::left_move(int x, int y, int keys) { left_down(x, y, keys); }

// CanvasView::left_up calls through its own copy of the mode pointer, so ui_mode can be cleared
// from inside the handler.
void c_ui_mode_set_rot_center::left_up(int, int, int) { view->ui_mode = nullptr; }

void c_ui_mode_set_rot_center::right_up(int, int, int)
{
    if (view->pic) {
        view->rot_center_x = view->pic->width / 2;
        view->rot_center_y = view->pic->height / 2;
    }
    view->ui_mode = nullptr;
}

AnsiString c_ui_mode_set_rot_center::hint_text() const
{
    return "キャンバスをクリックして回転対称の中心を指定します。右クリックでリセットします。";
}

void c_ui_mode_set_mirror::left_down(int x, int y, int) { axis_point = view->view_to_pic(x, y); }

void c_ui_mode_set_mirror::left_up(int x, int y, int)
{
    drag_end = view->view_to_pic(x, y);
    // A click without a drag moves the axis point and keeps the old angle; computing one would
    // divide 0 by 0.
    if (!same(drag_end, axis_point)) {
        // Measured from the picture's vertical, positive toward +x.
        const double down = drag_end.y - axis_point.y, across = drag_end.x - axis_point.x;
        // acos yields 0 to pi and loses the side, which the sign of across restores: a drag
        // straight down gives 0, one to the right pi / 2, one to the left -pi / 2.
        const double a = std::acos(down / std::hypot(down, across));
        axis_angle = across < 0 ? -a : a;
    }
    view->ui_mode = nullptr;
}

void c_ui_mode_set_mirror::right_up(int, int, int)
{
    axis_point = Pos2d(view->pic ? view->pic->width / 2 : 0, 0);
    axis_angle = 0;
    view->ui_mode = nullptr;
}

AnsiString c_ui_mode_set_mirror::hint_text() const
{
    return "キャンパスをドラッグして対称軸を指定します。右クリックでリセットします。";
}

}  // namespace paint
