/*
 * Turns "next to that layer" into one target index for the document's layer operations. Both moves
 * share common_doc as their check and end silently when it gives null.
 */
#include "image/document/layer_placement.h"

#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"

namespace paint {

namespace {

// The document both layers belong to; null when they cannot be placed
// next to each other.
Pic* common_doc(Layer* a, Layer* b)
{
    if (!a || !b || a == b || a->picture() != b->picture())
        return nullptr;
    Pic* doc = a->picture();
    if (!doc || doc->layer_index(a) < 0 || doc->layer_index(b) < 0)
        return nullptr;
    return doc;
}

}  // namespace

int pic_layer_count(Pic* doc) { return doc ? doc->layer_count() : 0; }

Layer* pic_layer(Pic* doc, int index) { return doc ? doc->layer_at(index) : nullptr; }

CLayer* pic_layer_at(Pic* doc, int index) { return doc ? doc->layer_at_c(index) : nullptr; }

void move_layer_below(Layer* a, Layer* b)
{
    Pic* doc = common_doc(a, b);
    if (!doc)
        return;
    const int i = doc->layer_index(a);
    const int j = doc->layer_index(b);
    // Taking a out from under b lowers b by one: with a at 1 and b at 4 the target is 3, and b
    // ends at 4.
    doc->layer_ops->move_layer(a, j > i ? j - 1 : j);
}

void move_layer_above(Layer* a, Layer* b)
{
    Pic* doc = common_doc(a, b);
    if (!doc)
        return;
    const int i = doc->layer_index(a);
    const int j = doc->layer_index(b);
    // With a at 1 and b at 4, b drops to 3 and a lands at 4.
    doc->layer_ops->move_layer(a, i < j ? j : j + 1);
}

}  // namespace paint
