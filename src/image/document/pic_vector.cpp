// Vector strokes in the document: drawing a stroke into a vector layer
// through the brush engine, removing it and giving it new geometry, each
// with undo, and finding the stroke nearest to a point.
#include <memory>

#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/undo/undo_records.h"
#include "image/undo/vector_records.h"
#include "image/vector/brush_engine_base.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"
#include "platform/core/caught_exception.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

void delete_rendered_object(Layer* layer, c_pen_points* stroke)
{
    if (c_vec_object* object = stroke->object) {
        stroke->object = nullptr;
        layer->detach_object(object);
        delete object;
    }
}

// The keep-redo switch is set for the replay and cleared on every way out.
class keep_redo_scope {
public:
    explicit keep_redo_scope(Pic& doc) : doc_(doc) { doc_.keep_redo = 1; }
    ~keep_redo_scope() { doc_.keep_redo = 0; }
    keep_redo_scope(const keep_redo_scope&) = delete;
    keep_redo_scope& operator=(const keep_redo_scope&) = delete;

private:
    Pic& doc_;
};

}  // namespace

// Replays the stroke through the engine and takes the paint record the
// replay pushed, with the engine's new stroke. A replay that throws has its
// partial paint taken back out of the history. A newest record that is no
// paint record with a stroke goes back on the list and "error" is raised.
std::unique_ptr<UndoPaintData> Pic::replay_stroke(CBrushEngine* engine, void* owner, c_pen_points* stroke)
{
    UndoData* newest_before = undo_list.empty() ? nullptr : undo_list.back();
    try {
        keep_redo_scope keep(*this);
        engine->draw_pen_points(this, owner, stroke);
    } catch (...) {
        while (undo_list.size() > 1 && undo_list.back() != newest_before) {
            std::unique_ptr<UndoData> partial(pop_newest_undo());
            try {
                delete apply_undo_record(partial.get());
            } catch (...) {
                // The first failure is the one passed on.
                debug_print_caught();
            }
        }
        throw;
    }
    std::unique_ptr<UndoData> newest(pop_newest_undo());
    auto* record = dynamic_cast<UndoPaintData*>(newest.get());
    if (!record || !record->stroke) {
        if (newest)
            undo_list.push_back(newest.release());
        throw Exception("error", "vector.replay_left_no_stroke");
    }
    newest.release();
    return std::unique_ptr<UndoPaintData>(record);
}

UndoData* Pic::add_vec_brush_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke)
{
    if (!engine || !layer || !stroke)
        throw Exception("error", "vector.null_argument");
    std::unique_ptr<UndoPaintData> record = replay_stroke(engine, nullptr, stroke);
    std::unique_ptr<c_pen_points> replay(static_cast<c_pen_points*>(record->stroke));
    record->stroke = nullptr;
    // The replay hands the stroke its pixels, bounds and points and goes.
    exchange_stroke_geometry(*stroke, *replay);
    replay->object = nullptr;
    // The replay's record may leave its bounds unset; they are widened over
    // the points so that they cover the stroke again.
    stroke->update_bounds();
    layer->strokes.remove(replay.get());
    layer->strokes.push_back(stroke);
    if (stroke->path) {
        delete_rendered_object(layer, stroke);
        stroke->object = static_cast<c_vec_object*>(engine->draw_pen_path(this, nullptr, stroke));
        commit_paper();
    }
    return new c_undo_vec_brush(layer, stroke);
}

void Pic::remove_stroke(Layer* layer, c_pen_points* stroke)
{
    if (!layer || !stroke || layer_index(layer) < 0 || !layer->strokes.contains(stroke))
        return;
    begin_command(cmd::remove_stroke, nullptr);
    struct close_command {
        Pic& doc;
        ~close_command() { doc.begin_command(0, nullptr); }
    } close{*this};
    UndoData* record = remove_vec_stroke(layer, stroke);
    commit_paper();
    push_undo(record);
}

c_undo_vec_brush_transform* Pic::transform_stroke(CBrushEngine* engine, Layer* layer, void* owner,
    c_pen_points* stroke, c_pen_points* geometry)
{
    if (!engine || !layer || !stroke || !geometry)
        throw Exception("error", "vector.null_argument");
    delete_rendered_object(layer, stroke);
    exchange_stroke_geometry(*stroke, *geometry);
    std::unique_ptr<UndoPaintData> record;
    try {
        record = replay_stroke(engine, owner, stroke);
    } catch (...) {
        // The geometry goes back where it came from, so that the caller (or
        // the record being applied) still holds what it held.
        exchange_stroke_geometry(*stroke, *geometry);
        throw;
    }
    std::unique_ptr<c_pen_points> replay(static_cast<c_pen_points*>(record->stroke));
    record->stroke = nullptr;
    stroke->object = replay->object;
    replay->object = nullptr;
    layer->strokes.remove(replay.get());
    return new c_undo_vec_brush_transform(layer, std::unique_ptr<c_pen_points>(geometry), stroke);
}

void Pic::transform_vec_brush(CBrushEngine* engine, Layer* layer, void* owner, c_pen_points* stroke,
    c_pen_points* geometry)
{
    std::unique_ptr<UndoData> record(transform_stroke(engine, layer, owner, stroke, geometry));
    begin_command(cmd::transform_stroke, nullptr);
    struct close_command {
        Pic& doc;
        ~close_command() { doc.begin_command(0, nullptr); }
    } close{*this};
    push_undo(record.release());
}

c_pen_points* Pic::nearest_stroke(double x, double y)
{
    c_pen_points* best = nullptr;
    double best_distance = 0;
    for (int i = 0; i < layer_count(); ++i) {
        const Layer* layer = layer_at(i);
        if (!layer->visible)
            continue;
        c_pen_points* stroke = Layer::nearest_stroke(layer, x, y);
        if (!stroke)
            continue;
        const double d = stroke->distance_to_point(x, y);
        if (!best || d < best_distance) {
            best = stroke;
            best_distance = d;
        }
    }
    return best;
}

}  // namespace paint
