/*
 * Exchanges a vector stroke's path, brush and colour for new ones and keeps the former state in a
 * record. A new edit renders the stroke through the brush engine and saves the old pixels and
 * points. Undoing it puts those back without rendering, and the reverse record takes what they
 * replace, so redo works the same way. Only a record with neither pixels nor points is applied by
 * rendering again.
 */
#include "brush/engine/vector_transform.h"

#include <memory>
#include <utility>

#include "brush/engine/brush_engine.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/vector_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

// The order matters: the layer is read only once it is known to be non-null and listed in the
// document.
bool stroke_in_listed_layer(Pic& doc, Layer* layer, c_pen_points* stroke)
{
    return layer && stroke && doc.layer_index(layer) >= 0 && layer->strokes.index_of(stroke) >= 0;
}

void check_transform3(Pic& doc, UndoData& record)
{
    auto& transform = static_cast<c_undo_vec_transform3&>(record);
    // The path is moved out when a record is applied, so a record already used up is refused here
    // as well.
    if (!get_brush_engine() || !transform.path || !stroke_in_listed_layer(doc, transform.layer, transform.stroke))
        throw Exception("error", "history.transform3_stroke_gone");
}

// Gives the stroke the record's look as it was: its pixels (when the edit
// changed them) and its bounds and point lists; the reverse record keeps
// the ones they replace.
UndoData* restore_look(Pic& doc, c_undo_vec_transform3& transform)
{
    Layer* layer = transform.layer;
    c_pen_points* stroke = transform.stroke;
    auto reverse = std::make_unique<c_undo_vec_transform3>();
    reverse->layer = layer;
    reverse->stroke = stroke;
    // The stroke's path goes to the reverse record and the record's path to the stroke, which
    // leaves the record's pointer null. The brush moves likewise.
    reverse->path = std::exchange(stroke->path, std::move(transform.path));
    reverse->brush = std::exchange(stroke->brush, std::move(transform.brush));
    for (int k = 0; k < 3; ++k) {
        reverse->color[k] = stroke->color[k];
        stroke->color[k] = transform.color[k];
    }
    if (transform.object) {
        if (c_vec_object* shown = stroke->object) {
            // The stroke lets go of the object before the layer does, and the reverse record then
            // owns it, ready to be attached again.
            stroke->object = nullptr;
            layer->detach_object(shown);
            reverse->object.reset(shown);
        }
        stroke->object = transform.object.release();
        layer->attach_object(stroke->object);
    }
    if (transform.geometry) {
        reverse->geometry = std::make_unique<c_pen_points>();
        // Two exchanges pass the points along: with B in the stroke and A in the record, the first
        // moves B to the empty reverse record, the second brings A into the stroke.
        exchange_stroke_points(*stroke, *reverse->geometry);
        exchange_stroke_points(*stroke, *transform.geometry);
        transform.geometry.reset();
    }
    doc.set_current_layer(layer);
    doc.commit_and_recomposite();
    return reverse.release();
}

UndoData* apply_transform3(Pic& doc, UndoData& record)
{
    auto& transform = static_cast<c_undo_vec_transform3&>(record);
    // Either saved part is enough to restore the look; a missing part leaves the stroke's own as
    // it is.
    if (transform.object || transform.geometry)
        return restore_look(doc, transform);
    // The stroke takes the record's path and brush: the record lets go of
    // them first, so nothing is freed twice.
    vec::Path* path = transform.path.release();
    i_stroke_brush* brush = transform.brush.release();
    return transform_vector_stroke(&doc, transform.layer, transform.stroke, path, brush, transform.color);
}

}  // namespace

c_undo_vec_transform3* transform_vector_stroke(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path,
    i_stroke_brush* brush, const std::int16_t color[3])
{
    // Ownership is taken before the test below, so the path and brush are freed when it raises,
    // and callers must not free them.
    std::unique_ptr<vec::Path> new_path(path);
    std::unique_ptr<i_stroke_brush> new_brush(brush);
    BrushEngine* engine = get_brush_engine();
    if (!pic || !engine || !stroke_in_listed_layer(*pic, layer, stroke))
        throw Exception("error", "vector.transform_stroke_gone");
    auto record = std::make_unique<c_undo_vec_transform3>();
    // The record keeps the stroke's pixels and points as they are, so undo
    // shows the stroke exactly as it was drawn.
    record->geometry = copy_stroke_geometry(*stroke);
    // The old object is detached and kept, not deleted, because undo attaches this same object
    // again.
    if (c_vec_object* object = stroke->object) {
        stroke->object = nullptr;
        layer->detach_object(object);
        record->object.reset(object);
    }
    record->layer = layer;
    record->stroke = stroke;
    record->path = std::move(stroke->path);
    record->brush = std::move(stroke->brush);
    for (int k = 0; k < 3; ++k) {
        record->color[k] = stroke->color[k];
        stroke->color[k] = color[k];
    }
    stroke->path = std::move(new_path);
    stroke->brush = std::move(new_brush);
    // The engine paints on the current layer, so this has to come before the drawing.
    pic->set_current_layer(layer);
    // The stroke has no object when the engine returns none or one of another type.
    stroke->object = dynamic_cast<c_vec_object*>(engine->draw_pen_path(pic, nullptr, stroke));
    // The curve points follow the new outline, so that hit tests see it.
    stroke->build_segments();
    pic->commit_and_recomposite();
    return record.release();
}

void transform_vector_stroke_with_undo(Pic* pic, Layer* layer, c_pen_points* stroke, vec::Path* path,
    i_stroke_brush* brush, const std::int16_t color[3])
{
    // The transform runs before the command is opened, so an exception from it leaves no command
    // open and pushes nothing.
    push_stroke_edit(pic, transform_vector_stroke(pic, layer, stroke, path, brush, color));
}

void push_stroke_edit(Pic* pic, UndoData* record)
{
    // Takes ownership at once: without a picture the record is deleted here.
    std::unique_ptr<UndoData> owned(record);
    if (!pic || !owned)
        return;
    pic->begin_command(cmd::transform_stroke, nullptr);
    // The destructor ends the command by beginning command 0, even when push_undo raises.
    struct close_command {
        Pic* doc;
        ~close_command() { doc->begin_command(0, nullptr); }
    } close{pic};
    pic->push_undo(owned.release());
}

void register_vector_transform_undo_kind() { register_undo_kind(undo_kind_vec_transform3, {check_transform3, apply_transform3}); }

}  // namespace paint
