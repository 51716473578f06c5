// Finishing a multi-click path: the picture's stroke sub path (work path B)
// is stroked with the brush, kept as the ruler curve, or (for the shape and
// vector tools) handed to the shape-fill rasteriser; then the path, its
// overlay and the picture's command are cleared.
#include <memory>

#include "brush/engine/brush_engine.h"
#include "foundation/settings/setting_values.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/path/sub_path.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_path.h"
#include "tools/canvas_ui.h"
#include "tools/ctools.h"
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
    if (is_brush_tool(get_current_tool()))
        stroke_path(pic, view, *path);
    // TODO: the shape and vector tools fill, select or make a vector object
    // here once the shape-fill rasteriser exists.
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
    }
}

}  // namespace paint
