/*
 * Picks and runs the pixel code for a layer's blend key. Rows are composited for display and whole
 * tiles merged, and in both cases a plug-in's own function goes first, if it has one. Otherwise
 * the key is looked up in one small table, and keys missing from it, such as pass-through, are
 * treated as normal.
 */
#include "image/blend/blend_modes.h"

#include "image/blend/alpha_tables.h"
#include "image/blend/blend_func_data.h"
#include "image/tiles/tile.h"

namespace paint {

namespace {

// Overlay merges as normal: a merged folder keeps the colours it shows.
const blend_mode_kernels modes[] = {
    {blend_normal, blend_row_normal, merge_row_normal},
    {blend_multiply, blend_row_multiply, merge_row_multiply},
    {blend_add, blend_row_add, merge_row_add},
    {blend_screen, blend_row_screen, merge_row_screen},
    {blend_overlay, blend_row_overlay, merge_row_normal},
    {blend_plugin, blend_row_normal, merge_row_normal},
};

}  // namespace

const blend_mode_kernels* find_blend_mode(blend_key key)
{
    // A linear search; keys are unique in the table, so order does not matter.
    for (const blend_mode_kernels& m : modes)
        if (m.key == key)
            return &m;
    return nullptr;
}

composite_kernel composite_kernel_for(blend_key key)
{
    const blend_mode_kernels* m = find_blend_mode(key);
    return m ? m->composite : blend_row_normal;
}

merge_kernel merge_kernel_for(blend_key key)
{
    const blend_mode_kernels* m = find_blend_mode(key);
    return m ? m->merge : merge_row_normal;
}

void composite_row(blend_key key, const c_blend_func_data* plugin, unsigned char* dest, const unsigned char* source,
    const unsigned char* weights, int weight_stride, int count)
{
    // An entry without a blend function falls through to its key; the plug-in key maps to normal
    // in the table.
    if (plugin && plugin->blend) {
        plugin->blend(dest, source, weights, 4, weight_stride, 3, count, plugin->index);
        return;
    }
    composite_kernel_for(key)(dest, source, weights, weight_stride, count);
}

void merge_tile_pixels(blend_key key, const c_blend_func_data* plugin, unsigned char* lower,
    const unsigned char* upper, const unsigned char* upper_table)
{
    // Tested separately from blend, since a library may offer only blend; its layers then merge by
    // key.
    if (plugin && plugin->merge) {
        // The plug-in reads the upper alpha after the opacity table at every
        // fourth byte of a tile-sized buffer.
        unsigned char upper_alpha[tile_pixel_count * 4] = {};
        // upper + 3 is the first alpha byte, but the output starts at byte 0 of the buffer, so the
        // plug-in gets upper_alpha without an offset.
        scale_alpha_by_table_strided(upper_table, upper_alpha, upper + 3, 4, tile_pixel_count);
        // lower is both input and output, and lower_alpha points into it too, so the plug-in must
        // read a pixel's old alpha before overwriting it.
        plugin->merge(lower, upper, lower, upper_alpha, lower + 3, 4, 4, 4, 3, tile_pixel_count, plugin->index);
        return;
    }
    merge_kernel_for(key)(lower, lower, upper, tile_pixel_count, identity_alpha_table(), upper_table);
}

}  // namespace paint
