/*
 * Passes a layer's blend key, plug-in function, opacity table and mask to pixel kernels that take
 * plain buffers. The functions keep no state and read the layer's settings as they stand, so the
 * opacity table must have been rebuilt after the last opacity change. A masked tile is prepared in
 * a scratch record, leaving the layer's own pixels untouched.
 */
#include "image/layer/layer_blend.h"

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_modes.h"
#include "image/blend/merge_kernels.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"

namespace paint {

void blend_row(unsigned char* dest, const unsigned char* source, const unsigned char* weights, int weight_stride,
    int count, const Layer* layer)
{
    composite_row(layer->blend_key, layer->blend_func, dest, source, weights, weight_stride, count);
}

void merge_tile(unsigned char* lower, const unsigned char* upper, const Layer* layer)
{
    merge_tile_pixels(layer->blend_key, layer->blend_func, lower, upper, layer->opacity_table);
}

t_tile<64, 4>* apply_layer_mask(const Layer* layer, t_tile<64, 4>* tile, int column, int row, t_tile<64, 4>* scratch)
{
    // A mask switched off stays with the layer (and is saved with it) but
    // hides nothing.
    if (!layer->mask || layer->mask->disabled || !tile_has_data(tile))
        return tile;
    const t_tile<64, 1>* mask_tile = layer->mask->tiles->find(column, row);
    if (!mask_tile || !mask_tile->data)
        return tile;
    t_tile_r<64, 4> pixels(tile);
    t_tile_r<64, 1> mask(mask_tile);
    if (!pixels.pixels || !mask.pixels)
        return tile;
    // A scratch record that already has a buffer is reused, so one record can serve many tiles
    // before it is released.
    if (!scratch->data)
        layer->doc->tile_mgr->alloc(scratch);
    t_tile_w<64, 4> out(scratch);
    // An alpha of 200 under a mask value of 128 becomes 200 x 128 >> 8 = 100.
    mask_pixel_alpha(out.pixels, pixels.pixels, mask.pixels, tile_pixel_count);
    return scratch;
}

void layer_alpha_weights(const Layer* layer, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    // The weights have the layer's opacity already worked in, so it must not be applied to them a
    // second time.
    scale_alpha_by_table(layer->opacity_table, out, alpha, stride, count);
}

void merge_layers_normal(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer)
{
    // Each table belongs to its own row: swapping the rows without swapping the layers would apply
    // the wrong opacities.
    merge_row_normal(out, lower, upper, count, lower_layer->opacity_table, upper_layer->opacity_table);
}

void merge_layers_screen(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer)
{
    merge_row_screen(out, lower, upper, count, lower_layer->opacity_table, upper_layer->opacity_table);
}

void merge_layers_add(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer)
{
    merge_row_add(out, lower, upper, count, lower_layer->opacity_table, upper_layer->opacity_table);
}

void merge_layers_multiply(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const Layer* lower_layer, const Layer* upper_layer)
{
    merge_row_multiply_float(out, lower, upper, count, lower_layer->opacity_table, upper_layer->opacity_table);
}

}  // namespace paint
