#include "brush/engine/vector_stroke_undo.h"

#include <memory>
#include <utility>

#include "brush/engine/brush_engine.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/undo/history_kinds.h"
#include "image/undo/undo_dispatch.h"
#include "image/undo/undo_records.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

void require(bool ok, const char* reason, std::source_location where = std::source_location::current())
{
    if (!ok)
        throw Exception("error", reason, where);
}

bool in_document(Pic& doc, Layer* layer) { return layer && doc.layer_index(layer) >= 0; }

bool holds(const Layer* layer, const c_pen_points* stroke) { return layer->strokes.index_of(stroke) >= 0; }

// Kind 5 with a stroke and kind 32: the stroke must still be in its layer.
void check_removal(Pic& doc, Layer* layer, c_pen_points* stroke)
{
    require(stroke && in_document(doc, layer) && holds(layer, stroke), "history.stroke_gone");
}

void check_paint_stroke(Pic& doc, UndoData& record)
{
    auto& paint = static_cast<UndoPaintData&>(record);
    check_removal(doc, paint.layer, static_cast<c_pen_points*>(paint.stroke));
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
    check_removal(doc, removal.layer, removal.stroke);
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
    require(redraw.layer->vector_flag && !holds(redraw.layer, redraw.stroke), "history.redraw_stroke_present");
}

UndoData* apply_redo_vec_brush(Pic& doc, UndoData& record)
{
    auto& redraw = static_cast<c_redo_vec_brush&>(record);
    doc.set_current_layer(redraw.layer);
    return add_vec_brush_stroke(doc, get_brush_engine(), redraw.layer, redraw.stroke);
}

}  // namespace

UndoData* remove_vec_stroke(Layer* layer, c_pen_points* stroke)
{
    layer->strokes.remove(stroke);
    if (c_vec_object* object = stroke->object) {
        stroke->object = nullptr;
        layer->detach_object(object);
        delete object;
    }
    return new c_redo_vec_brush(layer, stroke);
}

UndoData* add_vec_brush_stroke(Pic& doc, BrushEngine* engine, Layer* layer, c_pen_points* stroke)
{
    require(engine && layer && stroke, "vector_stroke.missing_argument");
    {
        struct keep_redo_while {
            Pic& doc;
            explicit keep_redo_while(Pic& d) : doc(d) { doc.keep_redo = 1; }
            ~keep_redo_while() { doc.keep_redo = 0; }
        } keep(doc);
        engine->draw_pen_points(&doc, nullptr, stroke);
    }
    std::unique_ptr<UndoData> newest(doc.pop_newest_undo());
    auto* record = dynamic_cast<UndoPaintData*>(newest.get());
    auto* fresh = record ? static_cast<c_pen_points*>(record->stroke) : nullptr;
    if (!fresh) {
        // Not ours to take: back where it was.
        if (newest)
            doc.undo_list.push_back(newest.release());
        throw Exception("error", "vector_stroke.no_stroke_record");
    }
    record->stroke = nullptr;
    std::unique_ptr<c_pen_points> replay(fresh);
    stroke->object = replay->object;
    replay->object = nullptr;
    std::swap(stroke->min_x, replay->min_x);
    std::swap(stroke->min_y, replay->min_y);
    std::swap(stroke->max_x, replay->max_x);
    std::swap(stroke->max_y, replay->max_y);
    stroke->points.swap(replay->points);
    stroke->curve_points.swap(replay->curve_points);
    layer->strokes.remove(replay.get());
    layer->strokes.push_back(stroke);
    if (stroke->path) {
        if (c_vec_object* object = stroke->object) {
            stroke->object = nullptr;
            layer->detach_object(object);
            delete object;
        }
        stroke->object = static_cast<c_vec_object*>(engine->draw_pen_path(&doc, nullptr, stroke));
        doc.commit_paper();
    }
    return new c_undo_vec_brush(layer, stroke);
}

void register_vector_stroke_undo_kinds()
{
    register_undo_kind(undo_kind_vec_brush, {check_vec_brush, apply_vec_brush});
    register_undo_kind(undo_kind_redo_vec_brush, {check_redo_vec_brush, apply_redo_vec_brush});
    set_paint_stroke_handler({check_paint_stroke, apply_paint_stroke});
}

}  // namespace paint
