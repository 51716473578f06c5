/*
 * Connects script calls to canvas views and the brush engine. A call arrives with a handle, which
 * canvas_view_of turns into a view pointer; the view functions then read or change that view,
 * while the line and shape functions also check their coordinates and that no split stroke is
 * open. Outlines are drawn inside a paint scope that lasts for one call, whereas filled and
 * selected shapes are built as a SubPath and handed to c_fill_path_data. The stroke record is kept
 * between calls: begin_draw_line_ sets it once the engine's edit has begun, draw_line_prs_ depends
 * on it and end_open_stroke clears it. register_canvas_api has to run before a script that uses
 * these functions is compiled.
 */
#include "script/canvas_api.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "app/app_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/paint_scope.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/config_file.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "platform/core/caught_exception.h"
#include "script/angel_script.h"
#include "script/script_host.h"
#include "tools/fill_path_data.h"
#include "views/canvas_view.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

// The brush engine's full pressure.
constexpr double full_pressure = 4096.0;

// The split stroke that is open: its canvas's handle and picture.
struct open_stroke {
    // Negative means no stroke is open, so a canvas that can take a split stroke needs a handle of
    // 0 or more.
    int canvas = -1;
    Pic* picture = nullptr;
};
// Shared by all canvases: a stroke open on one canvas also blocks lines and shapes on the others.
open_stroke stroke;

bool stroke_is_open() { return stroke.canvas >= 0; }

bool usable_coordinate(double v) { return std::isfinite(v) && std::fabs(v) <= max_script_coordinate; }

// One bad value rejects the whole call, so a shape is never drawn from only part of its
// coordinates.
bool usable_coordinates(std::initializer_list<double> values)
{
    for (double v : values)
        if (!usable_coordinate(v))
            return false;
    return true;
}

// Checks only that the numbers are finite; a factor outside 0 to 1 passes and is scaled like the
// others.
bool usable_pressures(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The canvas's picture when shapes and lines may be drawn on it now.
Pic* drawable_picture(CanvasView* view)
{
    // A split stroke already has an edit running in the engine, and a second one must not start
    // inside it. This same test makes a repeated begin_draw_line_ do nothing.
    if (!view || stroke_is_open())
        return nullptr;
    return view->pic;
}

// The brush edit on the picture, or none when the picture refuses it (a
// folder or a locked layer is current): then nothing is drawn.
std::unique_ptr<brush_paint_scope> open_paint(CanvasView* view, Pic* picture)
{
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return nullptr;
    // A refusal arrives as an exception. It is logged and turned into null here, so it does not
    // travel up into the script engine that called the function.
    try {
        return std::make_unique<brush_paint_scope>(engine, picture, view->edit_owner(), tool_brush);
    } catch (...) {
        debug_print_caught();
        return nullptr;
    }
}

// Draws a straight segment as a cubic whose control points sit on its ends. Script pressures are
// factors of full_pressure, and the middle gets their mean: a = 0.5 and b = 1 give 2048, 3072 and
// 4096. The caller must already have an edit open on the engine.
void stroke_segment(BrushEngine* engine, const fp_point& p0, double a, const fp_point& p1, double b)
{
    const Pos2d s(p0.x, p0.y);
    const Pos2d e(p1.x, p1.y);
    engine->draw_bezier_halves(s, s, e, e, full_pressure * a, full_pressure * (a + b) / 2, full_pressure * b);
}

void line_stroke(fp_canvas canvas, fp_point p0, double a, fp_point p1, double b)
{
    CanvasView* view = canvas_view_of(canvas);
    Pic* picture = drawable_picture(view);
    if (!picture || !usable_coordinates({p0.x, p0.y, p1.x, p1.y}) || !usable_pressures(a, b))
        return;
    // Declared before the paint scope so that it outlives it: the scope ends with the if
    // statement, the command only when the function returns.
    c_pic_set_cmd command(cmd::script_line, picture);
    if (auto paint = open_paint(view, picture))
        stroke_segment(paint->engine, p0, a, p1, b);
}

// A closed sub path through the nodes, filled or added to the selection.
enum class area_use { fill, select };

// Does not close the path itself. Callers repeat the first node as the last one, as rectangle and
// ellipse do.
void fill_or_select(CanvasView* view, const SubPath& path, area_use use)
{
    c_fill_path_data data(view);
    data.add_sub_path(&path);
    const AnsiString pattern = get_numbered_string(setting::shape_pattern, "なし");
    if (use == area_use::fill)
        data.fill_with_brush(shape_opacity, true, pattern);
    else
        data.select_area(shape_opacity, true, pattern, false);
}

// Outline goes through the brush engine and returns early, so by the time a shape_use is mapped to
// an area_use only fill and select are left.
enum class shape_use { outline, fill, select };

// The shape's corners in view space, or false when nothing is drawn.
bool shape_corners(CanvasView*& view, fp_canvas canvas, double x0, double y0, double x1, double y1, Pos2d& s0,
                   Pos2d& s1)
{
    view = canvas_view_of(canvas);
    // A shape without width or height is dropped here, before the turn of the view is applied. The
    // view is handed back even on failure, so callers must go by the result and not by the
    // pointer.
    if (!drawable_picture(view) || !usable_coordinates({x0, y0, x1, y1}) || x0 == x1 || y0 == y1)
        return false;
    s0 = view->pic_to_view(x0, y0);
    s1 = view->pic_to_view(x1, y1);
    return true;
}

void rectangle(fp_canvas canvas, double x0, double y0, double x1, double y1, shape_use use)
{
    CanvasView* view = nullptr;
    Pos2d s0, s1;
    if (!shape_corners(view, canvas, x0, y0, x1, y1, s0, s1))
        return;
    // Upright on the screen: the corners go back through the view's turn.
    const Pos2d corners[4] = {view->view_to_pic(s1.x, s1.y), view->view_to_pic(s1.x, s0.y),
                              view->view_to_pic(s0.x, s0.y), view->view_to_pic(s0.x, s1.y)};
    if (use == shape_use::outline) {
        auto paint = open_paint(view, view->pic);
        if (!paint)
            return;
        // shape_pressure is a percentage of 4096: 50 gives 2048. The ellipse outline does not use
        // it and passes full_pressure.
        const double pressure = double(4096 * shape_pressure / 100);
        // Neighbouring corners share one screen coordinate, so joining them in order walks the
        // border. With s0 = (0, 0) and s1 = (10, 20) the screen corners are (10, 20), (10, 0), (0,
        // 0), (0, 20), and the % 4 leads the last side back to the first.
        for (int i = 0; i < 4; ++i) {
            const Pos2d& p = corners[i];
            const Pos2d& q = corners[(i + 1) % 4];
            draw_bezier(paint->engine, p.x, p.y, p.x, p.y, q.x, q.y, q.x, q.y, pressure, pressure, 0, 0);
        }
        return;
    }
    SubPath path;
    // Five nodes for four corners: i = 4 wraps to corner 0 and closes the path. Both handles lie
    // on the node itself, which keeps the sides straight.
    for (int i = 0; i <= 4; ++i) {
        const Pos2d& p = corners[i % 4];
        path.add_item(p, p, p, 1.0, 2.0);
    }
    fill_or_select(view, path, use == shape_use::fill ? area_use::fill : area_use::select);
}

void ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1, shape_use use)
{
    CanvasView* view = nullptr;
    Pos2d s0, s1;
    if (!shape_corners(view, canvas, x0, y0, x1, y1, s0, s1))
        return;
    // The script may give the two corners in any order, and the view's turn can swap them too, so
    // the sides are sorted before the top, left, bottom and right points are named.
    const double left = std::fmin(s0.x, s1.x), right = std::fmax(s0.x, s1.x);
    const double top = std::fmin(s0.y, s1.y), bottom = std::fmax(s0.y, s1.y);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Half the axis times 4/3 (√2 − 1): the cubic closest to a quarter circle.
    const double k = (std::sqrt(2.0) - 1) * 2 / 3;
    // For a shape 200 wide, k is about 0.2761 and kx about 55.2, which is 0.552 of the half width
    // of 100.
    const double kx = (right - left) * k, ky = (bottom - top) * k;
    // The points are worked out in screen space and converted last, so the axes stay level on the
    // screen when the canvas is turned.
    auto pic = [view](double x, double y) { return view->view_to_pic(x, y); };
    const Pos2d t = pic(cx, top), l = pic(left, cy), b = pic(cx, bottom), r = pic(right, cy);
    const Pos2d t_plus = pic(cx + kx, top), t_minus = pic(cx - kx, top);
    const Pos2d l_minus = pic(left, cy - ky), l_plus = pic(left, cy + ky);
    const Pos2d b_minus = pic(cx - kx, bottom), b_plus = pic(cx + kx, bottom);
    const Pos2d r_plus = pic(right, cy + ky), r_minus = pic(right, cy - ky);
    if (use == shape_use::outline) {
        auto paint = open_paint(view, view->pic);
        if (!paint)
            return;
        // Each row is start, two controls, end. The rows run top, left, bottom, right and back to
        // top, each starting where the one before ended; a changed order would break the outline
        // into loose arcs.
        const Pos2d quarters[4][4] = {{t, t_minus, l_minus, l}, {l, l_plus, b_minus, b}, {b, b_plus, r_plus, r},
                                      {r, r_minus, t_plus, t}};
        for (const auto& q : quarters)
            draw_bezier(paint->engine, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, full_pressure,
                        full_pressure, 0, 0);
        return;
    }
    SubPath path;
    // Each item is the handle towards the previous node, the node, then the handle towards the
    // next, in the same direction as the quarters above. The top node is added again at the end to
    // close the path.
    path.add_item(t_plus, t, t_minus, 1.0, 2.0);
    path.add_item(l_minus, l, l_plus, 1.0, 2.0);
    path.add_item(b_minus, b, b_plus, 1.0, 2.0);
    path.add_item(r_plus, r, r_minus, 1.0, 2.0);
    path.add_item(t_plus, t, t_minus, 1.0, 2.0);
    fill_or_select(view, path, use == shape_use::fill ? area_use::fill : area_use::select);
}

void wait_for_click(fp_canvas canvas, const AnsiString* prompt)
{
    f_angel_script* host = script_host();
    CanvasView* view = canvas_view_of(canvas);
    if (!host || !view)
        return;
    // Only the host's own run can wait: a global initialiser runs in a
    // context of the build's.
    asIScriptContext* context = asGetActiveContext();
    // Without a running script there is nothing to suspend, and in a foreign context the host
    // would be told to wait for a script that is not its own. The test therefore comes before any
    // change to the view.
    if (!context || context != host->context)
        return;
    view->mouse_input_mode = 1;
    // A null prompt comes from read_mouse_input and leaves the view's prompt text as it was.
    if (prompt)
        view->mouse_input_prompt = *prompt;
    // The view and the host are set up before the suspension is requested. The script stops once
    // this call has returned to it, and continues with what follows the call when it is executed
    // again.
    host->waiting_canvas = canvas.handle;
    host->suspend_script();
}

}  // namespace

CanvasView* canvas_view_of(fp_canvas canvas)
{
    // The handle yields an untyped pointer, which must go back to PicView first because
    // dynamic_cast cannot start from void. A picture view that is not a canvas view then comes out
    // as null.
    void* view = canvas_of_handle(canvas);
    return view ? dynamic_cast<CanvasView*>(static_cast<PicView*>(view)) : nullptr;
}

void end_open_stroke()
{
    if (!stroke_is_open())
        return;
    // Cleared before the engine is asked to end the edit, so the record is reset even when the
    // engine has gone or holds no picture, and a nested call finds nothing left to end.
    stroke = open_stroke{};
    BrushEngine* engine = get_brush_engine();
    if (!engine || !engine->picture)
        return;
    engine->end_paint();
}

int open_stroke_canvas() { return stroke.canvas; }

fp_canvas get_active_canvas()
{
    CanvasView* view = active_canvas_view();
    return fp_canvas{view ? view->script_handle : -1};
}

void add_koma_guide_line_points(fp_canvas canvas, fp_point p0, fp_point p1)
{
    add_koma_guide_line(canvas, p0.x, p0.y, p1.x, p1.y);
}

void add_koma_guide_line(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    CanvasView* view = canvas_view_of(canvas);
    if (view && usable_coordinates({x0, y0, x1, y1}))
        view->add_koma_guide_line(x0, y0, x1, y1);
}

void set_scale(fp_canvas canvas, double scale)
{
    CanvasView* view = canvas_view_of(canvas);
    if (view && std::isfinite(scale) && scale > 0)
        view->set_zoom(scale);
}

double get_scale(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? view->get_zoom() : 1.0;
}

void set_rotate(fp_canvas canvas, double radians)
{
    CanvasView* view = canvas_view_of(canvas);
    if (view && std::isfinite(radians))
        view->set_angle(radians, true);
}

double get_rotate(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? view->angle : 0.0;
}

void set_origin(fp_canvas canvas, fp_point centre)
{
    if (CanvasView* view = canvas_view_of(canvas))
        view->set_view(centre.x, centre.y, view->zoom, view->angle);
}

fp_point get_origin(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? fp_point{view->center_x, view->center_y} : fp_point{0, 0};
}

int get_canvas_width(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? view->client_width() : 0;
}

int get_canvas_height(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? view->client_height() : 0;
}

void read_mouse_input(fp_canvas canvas) { wait_for_click(canvas, nullptr); }

void read_mouse_input_prompt(fp_canvas canvas, std::string prompt)
{
    const AnsiString text = to_ansi(prompt);
    wait_for_click(canvas, &text);
}

fp_point get_mouse_point(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? fp_point{view->mouse_input_point.x, view->mouse_input_point.y} : fp_point{0, 0};
}

int get_mouse_input_status(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    return view ? view->mouse_input_status : 0;
}

void draw_line_points(fp_canvas canvas, fp_point p0, fp_point p1) { line_stroke(canvas, p0, 1.0, p1, 1.0); }

void draw_line(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    line_stroke(canvas, fp_point{x0, y0}, 1.0, fp_point{x1, y1}, 1.0);
}

void draw_line_prs(fp_canvas canvas, fp_point p0, double a, fp_point p1, double b) { line_stroke(canvas, p0, a, p1, b); }

void begin_draw_line_(fp_canvas canvas)
{
    CanvasView* view = canvas_view_of(canvas);
    Pic* picture = drawable_picture(view);
    BrushEngine* engine = get_brush_engine();
    if (!picture || !engine)
        return;
    // The stroke stays open past this call: the engine's edit is ended by
    // end_draw_line_ or by the host when the run ends or waits.
    try {
        // If this throws, the stroke record stays empty, and the script's following draw_line_prs_
        // and end_draw_line_ calls do nothing.
        engine->begin_paint(picture, view->edit_owner(), tool_brush);
    } catch (...) {
        debug_print_caught();
        return;
    }
    stroke = open_stroke{canvas.handle, picture};
}

void draw_line_prs_(fp_canvas canvas, fp_point p0, double a, fp_point p1, double b)
{
    BrushEngine* engine = get_brush_engine();
    // The canvas may have closed or the engine may have moved to another picture since the stroke
    // began. The stored picture is only compared here, and is used further down only once the
    // engine is known to hold the same one.
    if (!stroke_is_open() || canvas.handle != stroke.canvas || !canvas_view_of(canvas) || !engine ||
        engine->picture != stroke.picture)
        return;
    if (!usable_coordinates({p0.x, p0.y, p1.x, p1.y}) || !usable_pressures(a, b))
        return;
    c_pic_set_cmd command(cmd::script_line, stroke.picture);
    // No paint scope is opened, because the edit begun by begin_draw_line_ is still running and
    // all segments belong to it.
    stroke_segment(engine, p0, a, p1, b);
}

void end_draw_line_(fp_canvas canvas)
{
    // Another canvas's handle leaves the stroke open. Unlike draw_line_prs_, this does not ask for
    // a live view, so a stroke can still be closed after its view has gone.
    if (stroke_is_open() && canvas.handle == stroke.canvas)
        end_open_stroke();
}

void draw_rect(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    rectangle(canvas, x0, y0, x1, y1, shape_use::outline);
}

void fill_rect(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    rectangle(canvas, x0, y0, x1, y1, shape_use::fill);
}

void select_rect(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    rectangle(canvas, x0, y0, x1, y1, shape_use::select);
}

void draw_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    ellipse(canvas, x0, y0, x1, y1, shape_use::outline);
}

void fill_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    ellipse(canvas, x0, y0, x1, y1, shape_use::fill);
}

void select_ellipse(fp_canvas canvas, double x0, double y0, double x1, double y1)
{
    ellipse(canvas, x0, y0, x1, y1, shape_use::select);
}

void register_canvas_api(c_angel_script& script)
{
    struct entry {
        const char* declaration;
        asSFuncPtr function;
    };
    // asFUNCTION drops the C++ signature, so the compiler cannot check a declaration against its
    // function: parameters and result must be kept in step by hand, or the call passes wrong
    // arguments at run time. Script overloads such as the two draw_line forms need C++ functions
    // with different names, since asFUNCTION cannot choose between overloads.
    const entry entries[] = {
        {"fp_canvas get_active_canvas()", asFUNCTION(get_active_canvas)},
        {"void add_koma_guide_line(fp_canvas,fp_point,fp_point)", asFUNCTION(add_koma_guide_line_points)},
        {"void add_koma_guide_line(fp_canvas,double,double,double,double)", asFUNCTION(add_koma_guide_line)},
        {"void set_scale(fp_canvas,double)", asFUNCTION(set_scale)},
        {"double get_scale(fp_canvas)", asFUNCTION(get_scale)},
        {"void set_rotate(fp_canvas,double)", asFUNCTION(set_rotate)},
        {"double get_rotate(fp_canvas)", asFUNCTION(get_rotate)},
        {"void set_origin(fp_canvas,fp_point)", asFUNCTION(set_origin)},
        {"fp_point get_origin(fp_canvas)", asFUNCTION(get_origin)},
        {"int get_width(fp_canvas)", asFUNCTION(get_canvas_width)},
        {"int get_height(fp_canvas)", asFUNCTION(get_canvas_height)},
        {"void read_mouse_input(fp_canvas)", asFUNCTION(read_mouse_input)},
        {"void read_mouse_input(fp_canvas,string)", asFUNCTION(read_mouse_input_prompt)},
        {"fp_point get_mouse_point(fp_canvas)", asFUNCTION(get_mouse_point)},
        {"int get_mouse_input_status(fp_canvas)", asFUNCTION(get_mouse_input_status)},
        {"void draw_line(fp_canvas,fp_point,fp_point)", asFUNCTION(draw_line_points)},
        {"void draw_line(fp_canvas,double,double,double,double)", asFUNCTION(draw_line)},
        {"void draw_line_prs(fp_canvas,fp_point,double,fp_point,double)", asFUNCTION(draw_line_prs)},
        {"void begin_draw_line_(fp_canvas)", asFUNCTION(begin_draw_line_)},
        {"void draw_line_prs_(fp_canvas,fp_point,double,fp_point,double)", asFUNCTION(draw_line_prs_)},
        {"void end_draw_line_(fp_canvas)", asFUNCTION(end_draw_line_)},
        {"void draw_rect(fp_canvas,double,double,double,double)", asFUNCTION(draw_rect)},
        {"void fill_rect(fp_canvas,double,double,double,double)", asFUNCTION(fill_rect)},
        {"void select_rect(fp_canvas,double,double,double,double)", asFUNCTION(select_rect)},
        {"void draw_ellipse(fp_canvas,double,double,double,double)", asFUNCTION(draw_ellipse)},
        {"void fill_ellipse(fp_canvas,double,double,double,double)", asFUNCTION(fill_ellipse)},
        {"void select_ellipse(fp_canvas,double,double,double,double)", asFUNCTION(select_ellipse)},
    };
    for (const entry& e : entries)
        script.register_function(e.declaration, e.function);
}

}  // namespace paint::fas
