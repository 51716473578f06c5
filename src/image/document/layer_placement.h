// Small services around a document's layers that the layer panels use:
// null-safe accessors, and moving one layer directly next to another (the
// panel's drag and drop).
#pragma once

namespace paint {

class CLayer;
class Layer;
class Pic;

// 0 or null for a null document.
int pic_layer_count(Pic* doc);
Layer* pic_layer(Pic* doc, int index);
CLayer* pic_layer_at(Pic* doc, int index);

// Moves a directly below (above) b, one undo step; a folder moves as one
// block with its members. Nothing when a is b, either is null, or the two
// belong to different documents.
void move_layer_below(Layer* a, Layer* b);
void move_layer_above(Layer* a, Layer* b);

}  // namespace paint
