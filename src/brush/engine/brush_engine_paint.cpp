// The stroke interface on a document: opening and closing the paint with its
// edit, the points of a stroke, the ruler, vector-stroke recording and the
// two replays of recorded vector strokes.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/ruler_constraint.h"
#include "image/document/anime_logger.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "image/paper/paper.h"
#include "image/path/sub_path.h"
#include "image/document/pic.h"
#include "image/undo/undo_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "image/vector/vec_path.h"
#include "platform/core/caught_exception.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The command a replayed vector stroke runs in.
constexpr int replay_command = cmd::brush_freehand;
// The best squared distance the curve ruler starts from.
constexpr double curve_ruler_start = 1e10;


// A vector stroke keeps its colour as three signed 16-bit values that hold
// unsigned channels (each 8 bits x 256).
std::uint16_t stroke_channel(std::int16_t value) { return static_cast<std::uint16_t>(value); }

// Closes an edit whose record holds nothing yet (no tile was taken): the
// record goes without being pushed, and the document accepts the next edit.
void drop_untouched_edit(Pic& pic)
{
    UndoData* record = pic.open_edit;
    pic.open_edit = nullptr;
    pic.paint_record = nullptr;
    delete record;
    pic.edit_owner = nullptr;
    pic.edit_tool_id = 0;
    if (pic.stroke_opacity_paper)
        if (c_paper* sheet = pic.paper())
            sheet->set_all_states(0);
}

// The colour manager's state that setting the select colour changes: both
// colours (a linked back colour follows), the blend between them and the
// transparent flag the change notification clears.
struct colour_state {
    explicit colour_state(ColorMgr* manager) : manager(manager)
    {
        if (!manager)
            return;
        colors = manager->colors;
        gradient = manager->gradient;
        transparent = manager->transparent;
    }
    // Puts the state back without telling anyone.
    void restore() const
    {
        if (!manager)
            return;
        manager->colors = colors;
        manager->gradient = gradient;
        manager->transparent = transparent;
    }

    ColorMgr* manager;
    std::array<c_color, 2> colors{};
    std::array<rgb16, 257> gradient{};
    std::uint8_t transparent = 0;
};

}  // namespace

void BrushEngine::begin_paint(Pic* picture_arg, void* owner, std::int16_t tool)
{
    stroke_ending = 0;
    if (!picture_arg)
        throw Exception("error", "brush_engine.no_picture");
    picture_arg->begin_layer_edit(owner, tool);
    Pic* former = picture;
    picture = picture_arg;
    try {
        prepare_stroke(picture_arg, owner, tool);
    } catch (...) {
        recorded_stroke.reset();
        release_canvas();
        picture = former;
        drop_untouched_edit(*picture_arg);
        throw;
    }
    if (i_anime_logger* log = recording_logger(picture_arg))
        log->begin_paint(tool);
}

void BrushEngine::end_paint()
{
    if (i_anime_logger* log = recording_logger(picture))
        log->end_paint();
    if (services().recorder_notify_flag())
        services().notify_recorder();
    Pic* doc = picture;
    std::exception_ptr failure;
    try {
        finish_stroke();
        update_picture();
    } catch (...) {
        failure = std::current_exception();
    }
    // The edit is closed in any case: the record holds the layer's former
    // tiles, and the commit inside end_edit writes the paper back.
    picture = nullptr;
    release_canvas();
    if (doc)
        doc->end_edit();
    if (failure)
        std::rethrow_exception(failure);
}

void BrushEngine::release_canvas()
{
    if (canvas == &pic_canvas)
        canvas = nullptr;
    pic_canvas.detach();
}

void BrushEngine::update_picture()
{
    if (!picture)
        return;
    put_back_due_tiles();
    if (canvas == &pic_canvas)
        pic_canvas.sync_document();
    picture->commit_and_recomposite();
}

void BrushEngine::pen_down(double x, double y, double pressure, double time)
{
    put_back_due_tiles();
    if (stroke_brush && stroke_brush->mix_mode == mix_mode_fine2)
        pickup_color_at(x, y);
    if (!current_type)
        return;
    constrain_to_ruler(x, y);
    record_pen_point(x, y, pressure, time);
    if (i_anime_logger* log = recording_logger(picture))
        log->begin_stroke(x, y, pressure, static_cast<int>(time));
    current_type->pen_down(x, y, pressure, time);
}

void BrushEngine::pen_move(double x, double y, double pressure, double time)
{
    if (!current_type)
        return;
    // A settled point's dabs put back what they prepare of a tail's start
    // that is due back, and leave the rest due (c_brush_type::prepare_area).
    if (current_type->snapshot_held)
        current_type->put_back_due_tiles();
    constrain_to_ruler(x, y);
    // Points of a tentative tail are taken back; they are never recorded.
    if (!current_type->snapshot_held)
        record_pen_point(x, y, pressure, time);
    if (i_anime_logger* log = recording_logger(picture))
        log->add_point(x, y, pressure, static_cast<int>(time));
    current_type->pen_move(x, y, pressure, time);
}

void BrushEngine::pen_up(double x, double y, double pressure, double time)
{
    if (!current_type)
        return;
    current_type->put_back_due_tiles();
    current_type->drop_kept_tiles();
    constrain_to_ruler(x, y);
    record_pen_point(x, y, pressure, time);
    if (i_anime_logger* log = recording_logger(picture))
        log->end_stroke(x, y, pressure, static_cast<int>(time));
    current_type->pen_up(x, y, pressure, time);
}

void BrushEngine::save_stroke_state()
{
    if (current_type)
        current_type->save_stroke_state();
}

void BrushEngine::restore_stroke_state()
{
    if (current_type)
        current_type->restore_stroke_state();
}

void BrushEngine::restore_saved_tiles()
{
    if (current_type)
        current_type->restore_saved_tiles();
}

void BrushEngine::restore_saved_tiles_for_next_tail()
{
    if (current_type)
        current_type->restore_saved_tiles_for_next_tail();
}

void BrushEngine::put_back_due_tiles()
{
    if (current_type) {
        current_type->put_back_due_tiles();
        current_type->drop_kept_tiles();
    }
}

void BrushEngine::keep_tail()
{
    put_back_due_tiles();
    if (current_type)
        current_type->keep_stroke_changes();
}

bool BrushEngine::tail_can_be_kept() const
{
    return current_type && current_type->tail_state_can_stay() && !recorded_stroke && !recording_logger(picture);
}

bool BrushEngine::tail_can_stay_open() const
{
    return current_type && !recorded_stroke && !recording_logger(picture);
}

bool BrushEngine::tail_can_hold_checkpoints() const
{
    return current_type && !recorded_stroke && !recording_logger(picture);
}

bool BrushEngine::hold_tail_checkpoint(int slot)
{
    return current_type && current_type->hold_tail_checkpoint(slot);
}

bool BrushEngine::restore_tail_checkpoint(int slot)
{
    return current_type && current_type->restore_tail_checkpoint(slot);
}

bool BrushEngine::holds_tail_checkpoint(int slot) const
{
    return current_type && canvas && (current_type->checkpoint_held >> slot & 1);
}

bool BrushEngine::settle_at_tail_checkpoint(int slot)
{
    return current_type && current_type->settle_at_tail_checkpoint(slot);
}

void BrushEngine::drop_tail_checkpoint(int slot)
{
    if (current_type)
        current_type->drop_tail_checkpoint(slot);
}

void BrushEngine::drop_tail_checkpoints()
{
    if (current_type)
        current_type->drop_tail_checkpoints();
}

bool BrushEngine::draw_line(double x0, double y0, double size0, double x1, double y1, double size1)
{
    put_back_due_tiles();
    return current_type ? current_type->draw_line(x0, y0, size0, x1, y1, size1) : false;
}

void BrushEngine::on_timer()
{
    // A tail's state left in the type goes back first: the timer's dabs
    // belong to the stroke, and no tail goes back to a checkpoint made
    // before them.
    restore_stroke_state();
    drop_tail_checkpoints();
    put_back_due_tiles();
    if (current_type)
        current_type->on_timer();
}

void BrushEngine::finish_stroke()
{
    // The stroke is counted even when ending it fails.
    struct count_stroke {
        std::int16_t& counter;
        ~count_stroke() { ++counter; }
    } count{stroke_counter};
    put_back_due_tiles();
    if (current_type) {
        end_vector_stroke();
        current_type->end_stroke();
    }
}

void BrushEngine::pickup_color_at(double x, double y)
{
    c_brush* brush = get_stroke_brush();
    if (!brush || !canvas || canvas->paper.empty())
        return;
    put_back_due_tiles();
    double s = brush->size;
    int x0 = static_cast<int>(x - s / 2);
    int y0 = static_cast<int>(y - s / 2);
    int left = std::max(0, x0);
    int top = std::max(0, y0);
    int right = std::min(static_cast<int>(x + s / 2), canvas->width());
    int bottom = std::min(static_cast<int>(y + s / 2), canvas->height());
    canvas->prepare_rect(left, top, right - left + 1, bottom - top + 1);
    color_data.pickup_cells(canvas->paper, x, y, *brush, rgb_to_rgb16(get_select_color_bytes()));
}

void BrushEngine::constrain_to_ruler(double& x, double& y) const
{
    if (!picture || !picture->ruler_shown)
        return;
    switch (ruler_mode) {
    case 1:
    case 2:
    case 3:
        foot_on_ruler_line(ruler_x1, ruler_y1, ruler_x2, ruler_y2, x, y);
        return;
    case 4:
    case 5:
    case 6: {
        const SubPath* curve = picture->guide_subpath;
        if (!curve)
            return;
        Pos2d target(x, y);
        Pos2d best = target;
        double best_distance = curve_ruler_start;
        for (int i = 0; i + 1 < curve->items.size(); ++i) {
            const c_path_item* a = curve->items[i];
            const c_path_item* b = curve->items[i + 1];
            if (!a || !b)
                continue;
            nearest_point_on_bezier(a->anchor, a->out, b->in, b->anchor, target, best, best_distance);
        }
        if (best_distance < curve_ruler_start) {
            x = best.x;
            y = best.y;
        }
        return;
    }
    default:
        return;
    }
}

void BrushEngine::begin_vector_stroke(std::int16_t tool)
{
    if (tool != tool_brush || !picture)
        return;
    Layer* layer = picture->current_layer2();
    if (!layer || !layer->vector_flag)
        return;
    auto stroke = std::make_unique<c_pen_points>();
    if (stroke_brush)
        stroke->brush.reset(stroke_brush->clone_brush());
    for (int k = 0; k < 3; ++k)
        stroke->color[k] = static_cast<std::int16_t>(stroke_color[k]);
    recorded_stroke = std::move(stroke);
}

void BrushEngine::record_pen_point(double x, double y, double pressure, double time)
{
    if (recorded_stroke)
        recorded_stroke->add_point(x, y, pressure, time);
}

void BrushEngine::end_vector_stroke()
{
    if (!recorded_stroke)
        return;
    std::unique_ptr<c_pen_points> stroke = std::move(recorded_stroke);
    Layer* layer = picture ? picture->current_layer2() : nullptr;
    if (!layer)
        return;
    // The dabs since the last picture update are still in the paper; they
    // belong to this stroke's pixels, which leave the layer's base now.
    picture->commit_paper();
    stroke->object = layer->new_vec_object();
    if (!stroke->brush)
        if (c_brush* brush = get_stroke_brush())
            stroke->brush.reset(brush->clone_brush());
    layer->strokes.push_back(stroke.get());
    c_pen_points* attached = stroke.release();
    if (picture->paint_record)
        picture->paint_record->stroke = attached;
}

void BrushEngine::draw_pen_points(Pic* picture_arg, void* owner, c_pen_points* stroke)
{
    if (!picture_arg || !stroke)
        throw Exception("error", "brush_engine.pen_points_missing_argument");
    int n = stroke->points.size();
    picture_arg->begin_command(replay_command, nullptr);
    struct close_command {
        Pic* doc;
        ~close_command() { doc->begin_command(0, nullptr); }
    } command{picture_arg};
    begin_paint(picture_arg, owner, tool_brush);
    try {
        stroke_brush = dynamic_cast<c_brush*>(stroke->brush.get());
        update_pressure_tables();
        for (int k = 0; k < 3; ++k)
            stroke_color[k] = stroke_channel(stroke->color[k]);
        for (int i = 0; i < n; ++i) {
            const c_pen_point* p = stroke->points[i];
            if (i == 0)
                pen_down(p->x, p->y, p->pressure, p->time);
            else if (i == n - 1)
                pen_up(p->x, p->y, p->pressure, p->time);
            else
                pen_move(p->x, p->y, p->pressure, p->time);
        }
    } catch (...) {
        // What was painted is committed and its record pushed, so the
        // document stays whole and takes the next edit.
        try {
            end_paint();
        } catch (...) {
            // The first failure is the one passed on.
            debug_print_caught();
        }
        stroke_brush = nullptr;
        throw;
    }
    try {
        end_paint();
        update_picture();
    } catch (...) {
        stroke_brush = nullptr;
        throw;
    }
    stroke_brush = nullptr;
}

ImageObject* BrushEngine::draw_pen_path(Pic* picture_arg, void* owner, c_pen_points* stroke)
{
    if (!picture_arg || !stroke)
        throw Exception("error", "brush_engine.pen_path_missing_argument");
    c_brush_mgr* brushes = get_brush_mgr();
    colour_state colours(get_color_mgr());
    c_brush* former_brush = brushes ? brushes->current : nullptr;
    c_brush* path_brush = dynamic_cast<c_brush*>(stroke->brush.get());
    Pic* former_picture = picture;
    bool edit_open = false;
    auto put_back = [&] {
        colours.restore();
        if (brushes)
            brushes->current = former_brush;
        // The stroke's brush belongs to the stroke; the engine keeps no
        // pointer to it once the render is done.
        stroke_brush = nullptr;
    };
    try {
        set_select_color(RGB(stroke_channel(stroke->color[2]) >> 8, stroke_channel(stroke->color[1]) >> 8,
                             stroke_channel(stroke->color[0]) >> 8));
        if (path_brush && brushes)
            brushes->set_current_brush(path_brush, false);
        stroke_ending = 0;
        picture_arg->begin_edit(owner, tool_brush);
        edit_open = true;
        picture = picture_arg;
        prepare_stroke(picture_arg, owner, tool_brush, false);
        if (path_brush)
            stroke_brush = path_brush;
        for (int k = 0; k < 3; ++k)
            stroke_color[k] = stroke_channel(stroke->color[k]);
        if (const vec::Path* path = stroke->path.get()) {
            for (int i = 0; i + 1 < path->items.size(); ++i) {
                const vec::c_path_item* a = path->items[i];
                const vec::c_path_item* b = path->items[i + 1];
                if (!a || !b || !a->flag)
                    continue;
                draw_bezier_quarters(a->anchor, a->out, b->in, b->anchor, a->pressure[0], a->pressure[1],
                                     a->pressure[2], a->pressure[3], b->pressure[0]);
            }
        }
        if (current_type)
            current_type->end_stroke();
        picture_arg->commit_and_recomposite();
        picture_arg->edit_owner = nullptr;
        picture_arg->edit_tool_id = 0;
        edit_open = false;
    } catch (...) {
        if (edit_open) {
            // Nothing was taken from the layer (the edit has no record):
            // dropping the paper's tiles drops the half-drawn path.
            if (c_paper* sheet = picture_arg->paper())
                sheet->set_all_states(0);
            picture_arg->edit_owner = nullptr;
            picture_arg->edit_tool_id = 0;
            picture = former_picture;
        }
        release_canvas();
        put_back();
        throw;
    }
    release_canvas();
    put_back();
    Layer* layer = picture_arg->current_layer();
    return layer ? layer->new_vec_object() : nullptr;
}

}  // namespace paint
