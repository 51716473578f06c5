// Finishing a multi-click path: the picture's stroke sub path (work path B)
// is stroked with the brush, kept as the ruler curve, or (for the shape and
// vector tools) filled, selected or made a filled vector object; then the path, its
// overlay and the picture's command are cleared.
#include <memory>

#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
#include "tools/fill_path_data.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

// The stroke layer's record of the path: its pen points and an outline
// whose pressures taper in over the first node and out toward the last.
void record_path(c_pen_points& stroke, const SubPath& path, int f)
{
    stroke.path = std::make_unique<vec::Path>();
    const int n = path.items.size();
    for (int i = 0; i < n; ++i) {
        const c_path_item& node = *path.items[i];
        stroke.points.push_back(std::make_unique<c_pen_point>(node.anchor.x, node.anchor.y, 4095 * node.pressure, 0.1));
        stroke.curve_points.push_back(
            std::make_unique<c_pen_point>(node.anchor.x, node.anchor.y, 4095 * node.pressure, 0.1));
        auto* item = new vec::c_path_item();
        stroke.path->items.push_back(item);
        item->in = node.in;
        item->out = node.out;
        item->anchor = node.anchor;
        double* pr = item->pressure;
        pr[0] = pr[1] = pr[2] = pr[3] = f;
        if (i == 0) {
            pr[0] = 0.01 * f, pr[1] = 0.25 * f, pr[2] = 0.5 * f, pr[3] = 0.75 * f;
        } else if (i == n - 2) {
            pr[0] = f, pr[1] = 0.75 * f, pr[2] = 0.5 * f, pr[3] = 0.25 * f;
        }
        if (i == n - 1)
            pr[0] = 0.01 * f;
    }
}

void stroke_path(Pic* pic, CCanvasUI* view, SubPath& path)
{
    BrushEngine* engine = get_brush_engine();
    if (!engine)
        return;
    engine->begin_paint(pic, view->edit_owner(), get_current_tool());
    const int f = 4096 * shape_pressure / 100;
    c_pen_points* stroke = engine->recorded_stroke.get();
    if (stroke)
        record_path(*stroke, path, f);
    const int n = path.items.size();
    for (int i = 0; i + 1 < n; ++i) {
        c_path_item& a = *path.items[i];
        c_path_item& b = *path.items[i + 1];
        // The stroke tapers at both ends.
        if (i == 0)
            a.pressure = 0.01;
        if (i + 1 == n - 1)
            b.pressure = 0.01;
        draw_bezier(engine, a.anchor.x, a.anchor.y, a.out.x, a.out.y, b.in.x, b.in.y, b.anchor.x, b.anchor.y,
                    f * a.pressure, f * b.pressure, 0, 0);
    }
    if (stroke)
        stroke->build_segments();
    engine->update_picture();
    engine->end_paint();
    if (stroke)
        services().show_vector_stroke_pressure(stroke);
}

// Shape modes 6, 8 and 10 fill with the brush, 5, 7 and 9 replace the
// selection, at the shape options.
void fill_shape(CCanvasUI* view, const SubPath& path)
{
    const bool fills = shape_mode == 6 || shape_mode == 8 || shape_mode == 10;
    const bool selects = shape_mode == 5 || shape_mode == 7 || shape_mode == 9;
    if (!fills && !selects)
        return;
    c_fill_path_data data(view);
    data.add_sub_path(&path);
    const AnsiString pattern = get_numbered_string(setting::shape_pattern, "なし");
    if (fills)
        data.fill_with_brush(shape_opacity, shape_antialias, pattern);
    else
        data.select_area(shape_opacity, shape_antialias, pattern, true);
}

// A filled vector object in the foreground colour that keeps a copy of the
// outline, attached to the current layer without an undo record.
void attach_filled_object(CCanvasUI* view, Pic* pic, const SubPath& path)
{
    Layer* layer = pic->current_layer();
    if (!layer)
        return;
    c_fill_path_data data(view);
    data.add_sub_path(&path);
    auto object = std::make_unique<c_vec_object>(pic);
    ColorMgr* colours = get_color_mgr();
    const Rgb fore = colours ? colours->get_select_rgb() : Rgb{};
    data.fill_into_tiles(*object->tiles, RGB(fore.r, fore.g, fore.b), 256, true);
    object->outline = path.clone();
    layer->attach_object(object.release());
}

}  // namespace

void c_curve_command::on_next_command(int id)
{
    if (!is_path_command(id))
        finish();
}

void c_curve_command::finish()
{
    SubPath* path = pic ? pic->work_subpath : nullptr;
    if (!pic)
        return;
    if (!path || path->items.size() < 2) {
        pic->reset_work_path2();
        pic->begin_command(0, nullptr);
        return;
    }
    if (ruler_mode) {
        ruler_mode = 0;
        pic->add_work_subpath(path);
        pic->reset_work_path2();
        pic->begin_command(0, nullptr);
        return;
    }
    const short tool = get_current_tool();
    if (is_brush_tool(tool))
        stroke_path(pic, view, *path);
    else if (tool == 15)
        fill_shape(view, *path);
    else if (tool == 16 && vector_mode == 6)
        attach_filled_object(view, pic, *path);
    pic->notify_subpath(path, -2, 1);
    pic->reset_work_path2();
    view->clear_path_overlay();
    view->redraw_all();
    pic->begin_command(0, nullptr);
    if (owner) {
        owner->trace_state.stroke = nullptr;
        owner->trace_state.point = nullptr;
        owner->trace_state.run_stroke = nullptr;
        owner->saved_trace_states.clear();
        // However the path finishes, the trace-bezier nodes it showed are
        // done: the next press starts a new trace.
        owner->trace_bezier_path.reset();
    }
}

}  // namespace paint
