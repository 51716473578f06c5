// Blending with a layer's own settings: its blend key or plug-in function,
// its opacity table and its mask. The composition tree and merge down call
// these; the kernels themselves know nothing of layers.
#pragma once

#include "image/tiles/tile.h"

namespace paint {

class Layer;

// Composites a run of the layer's pixels into an opaque composite row: the
// layer's plug-in blend when it has one, else the kernel of its key.
void blend_row(unsigned char* dest, const unsigned char* source, const unsigned char* weights, int weight_stride,
    int count, const Layer* layer);
// Merges a whole upper tile of the layer into the lower tile in place (4096
// pixels): the plug-in merge when there is one, else the key's merge kernel
// with the identity table below and the layer's opacity table above.
void merge_tile(unsigned char* lower, const unsigned char* upper, const Layer* layer);

// The tile with the layer's mask applied (alpha := alpha x mask >> 8) in
// the scratch record, which gets a buffer from the document's manager; the
// tile itself when there is no mask, no pixels or an empty mask tile. The
// caller releases the scratch buffer.
t_tile<64, 4>* apply_layer_mask(const Layer* layer, t_tile<64, 4>* tile, int column, int row,
    t_tile<64, 4>* scratch);

// out[k] = the layer's opacity table at alpha[k x stride], out contiguous.
void layer_alpha_weights(const Layer* layer, unsigned char* out, const unsigned char* alpha, int stride, int count);

// Merge down: the lower layer's opacity table for the lower alpha, the
// upper layer's for the upper. Multiply computes in single precision.
void merge_layers_normal(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer);
void merge_layers_screen(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer);
void merge_layers_add(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer);
void merge_layers_multiply(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer);

}  // namespace paint
