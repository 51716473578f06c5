/*
 * Gives the history a check and an apply function for each kind of vector-stroke record handled
 * here. A check raises an exception when the record's stroke, layer or engine is not in the state
 * the step needs, and changes nothing. The apply functions use the same pointers without testing
 * them again, so the check has to pass first. Each apply returns the inverse record, which takes
 * the step back the other way.
 */
#include "brush/engine/vector_stroke_undo.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/vector_transform.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/undo/history_kinds.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/undo_records.h"
#include "image/vector/pen_points.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

void require(bool ok, const char* reason, source_place where = source_place::current())
{
    if (!ok)
        throw Exception("error", reason, where);
}

bool in_document(Pic& doc, Layer* layer) { return layer && doc.layer_index(layer) >= 0; }

// Reads through the layer, so callers test in_document first, which refuses a null layer.
bool holds(const Layer* layer, const c_pen_points* stroke) { return layer->strokes.index_of(stroke) >= 0; }

// Kind 5 with a stroke, kind 32 and kind 34: the stroke must still be in
// its layer.
void check_in_layer(Pic& doc, Layer* layer, c_pen_points* stroke)
{
    require(stroke && in_document(doc, layer) && holds(layer, stroke), "history.stroke_gone");
}

void check_paint_stroke(Pic& doc, UndoData& record)
{
    auto& paint = static_cast<UndoPaintData&>(record);
    // A paint record without a stroke stays null through the cast and is refused there.
    check_in_layer(doc, paint.layer, static_cast<c_pen_points*>(paint.stroke));
}

UndoData* apply_paint_stroke(Pic& doc, UndoData& record)
{
    auto& paint = static_cast<UndoPaintData&>(record);
    UndoData* inverse = remove_vec_stroke(paint.layer, static_cast<c_pen_points*>(paint.stroke));
    doc.commit_paper();
    return inverse;
}

void check_vec_brush(Pic& doc, UndoData& record)
{
    auto& removal = static_cast<c_undo_vec_brush&>(record);
    check_in_layer(doc, removal.layer, removal.stroke);
}

UndoData* apply_vec_brush(Pic& doc, UndoData& record)
{
    auto& removal = static_cast<c_undo_vec_brush&>(record);
    UndoData* inverse = remove_vec_stroke(removal.layer, removal.stroke);
    doc.commit_paper();
    return inverse;
}

void check_redo_vec_brush(Pic& doc, UndoData& record)
{
    auto& redraw = static_cast<c_redo_vec_brush&>(record);
    require(get_brush_engine() && redraw.stroke && in_document(doc, redraw.layer), "history.redraw_stroke_layer_gone");
    // The layer is read only after the line above has found it in the document. A stroke already
    // in the layer is refused, since drawing it in again would list it twice.
    require(redraw.layer->vector_flag && !holds(redraw.layer, redraw.stroke.get()), "history.redraw_stroke_present");
}

UndoData* apply_redo_vec_brush(Pic& doc, UndoData& record)
{
    auto& redraw = static_cast<c_redo_vec_brush&>(record);
    doc.set_current_layer(redraw.layer);
    // The layer gets the bare pointer while the record still owns the stroke; ownership is given
    // up only after the call returns, so an exception leaves the stroke with the record.
    UndoData* inverse = doc.add_vec_brush_stroke(get_brush_engine(), redraw.layer, redraw.stroke.get());
    redraw.stroke.release();  // the layer holds it now
    return inverse;
}

void check_vec_brush_transform(Pic& doc, UndoData& record)
{
    auto& transform = static_cast<c_undo_vec_brush_transform&>(record);
    require(get_brush_engine() && transform.former, "vector.transform_target_gone");
    check_in_layer(doc, transform.layer, transform.stroke);
}

UndoData* apply_vec_brush_transform(Pic& doc, UndoData& record)
{
    auto& transform = static_cast<c_undo_vec_brush_transform&>(record);
    // The replay paints on the current layer.
    doc.set_current_layer(transform.layer);
    // The former geometry is lent in the same way and released only once the inverse exists.
    UndoData* inverse =
        doc.transform_stroke(get_brush_engine(), transform.layer, nullptr, transform.stroke, transform.former.get());
    transform.former.release();  // the inverse holds it now
    return inverse;
}

}  // namespace

void register_vector_stroke_undo_kinds()
{
    register_undo_kind(undo_kind_vec_brush, {check_vec_brush, apply_vec_brush});
    register_undo_kind(undo_kind_redo_vec_brush, {check_redo_vec_brush, apply_redo_vec_brush});
    register_undo_kind(undo_kind_vec_brush_transform, {check_vec_brush_transform, apply_vec_brush_transform});
    // Paint records have a handler of their own, since only those that hold a stroke belong here.
    set_paint_stroke_handler({check_paint_stroke, apply_paint_stroke});
    register_vector_transform_undo_kind();
}

}  // namespace paint
