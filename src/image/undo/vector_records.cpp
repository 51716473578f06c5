/*
 * Makes the records that take back and redo edits of vector strokes, and moves strokes or their
 * geometry between layer and record. remove_vec_stroke turns a stroke of the layer into a record
 * that owns it; copy_stroke_geometry makes an independent copy of a stroke's shape, and the
 * exchange functions swap two states, so that calling one again with the same pair undoes it.
 */
#include "image/undo/vector_records.h"

#include <utility>

#include "image/layer/layer.h"
#include "image/vector/pen_points.h"
#include "image/vector/vec_object.h"

namespace paint {

c_redo_vec_brush::c_redo_vec_brush(Layer* layer, std::unique_ptr<c_pen_points> stroke)
    : layer(layer), stroke(std::move(stroke))
{
    kind = undo_kind_redo_vec_brush;
}

// Defined here because the header only forward-declares c_pen_points, and unique_ptr needs the
// whole type to delete it.
c_redo_vec_brush::~c_redo_vec_brush() = default;

c_undo_vec_brush_transform::c_undo_vec_brush_transform(Layer* layer, std::unique_ptr<c_pen_points> former,
    c_pen_points* stroke)
    : layer(layer), former(std::move(former)), stroke(stroke)
{
    kind = undo_kind_vec_brush_transform;
}

c_undo_vec_brush_transform::~c_undo_vec_brush_transform() = default;

UndoData* remove_vec_stroke(Layer* layer, c_pen_points* stroke)
{
    layer->strokes.remove(stroke);
    std::unique_ptr<c_pen_points> taken(stroke);
    if (c_vec_object* object = stroke->object) {
        // Cleared before the delete so that the stroke, which lives on in the record, has no
        // pointer to the freed object.
        stroke->object = nullptr;
        layer->detach_object(object);
        delete object;
    }
    return new c_redo_vec_brush(layer, std::move(taken));
}

c_undo_vec_transform3::c_undo_vec_transform3() { kind = undo_kind_vec_transform3; }

c_undo_vec_transform3::~c_undo_vec_transform3() = default;

std::unique_ptr<c_pen_points> copy_stroke_geometry(const c_pen_points& stroke)
{
    auto copy = std::make_unique<c_pen_points>();
    copy->min_x = stroke.min_x;
    copy->min_y = stroke.min_y;
    copy->max_x = stroke.max_x;
    copy->max_y = stroke.max_y;
    for (const owned_ptrvector<c_pen_point>* list : {&stroke.points, &stroke.curve_points}) {
        owned_ptrvector<c_pen_point>& into = list == &stroke.points ? copy->points : copy->curve_points;
        for (const c_pen_point* p : *list) {
            auto* point = new c_pen_point(p->x, p->y, p->pressure, p->time);
            // The constructor call does not pass the tag, so it is copied on its own.
            point->tag = p->tag;
            into.push_back(point);
        }
    }
    return copy;
}

// The rendered object stays with its stroke, unlike in exchange_stroke_geometry.
void exchange_stroke_points(c_pen_points& a, c_pen_points& b)
{
    std::swap(a.min_x, b.min_x);
    std::swap(a.min_y, b.min_y);
    std::swap(a.max_x, b.max_x);
    std::swap(a.max_y, b.max_y);
    a.points.swap(b.points);
    a.curve_points.swap(b.curve_points);
}

void exchange_stroke_geometry(c_pen_points& a, c_pen_points& b)
{
    std::swap(a.object, b.object);
    std::swap(a.min_x, b.min_x);
    std::swap(a.min_y, b.min_y);
    std::swap(a.max_x, b.max_x);
    std::swap(a.max_y, b.max_y);
    a.points.swap(b.points);
    a.curve_points.swap(b.curve_points);
}

}  // namespace paint
