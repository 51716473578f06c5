// The blend modes the kernels know, and the dispatch from a blend key (and
// a layer's plug-in entry, when it has one) to a kernel. Layers call these
// with their own key, entry and opacity table.
#pragma once

#include "image/blend/blend_key.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"

namespace paint {

class c_blend_func_data;

// One row of the blend-mode table.
struct blend_mode_kernels {
    blend_key key;
    composite_kernel composite;
    merge_kernel merge;
};

// The table entry of a key, null for keys the kernels do not know (other
// Photoshop keys that files carry).
const blend_mode_kernels* find_blend_mode(blend_key key);

// The composite kernel of a key. Keys outside the table composite as normal,
// as they merge: a layer never vanishes from view for its key, and it keeps
// the key, so a file writer writes it back unchanged.
composite_kernel composite_kernel_for(blend_key key);
// The merge kernel of a key; normal for every key outside the table.
merge_kernel merge_kernel_for(blend_key key);

// Composites a run through the plug-in entry's blend when there is one,
// else through the key's kernel.
void composite_row(blend_key key, const c_blend_func_data* plugin, unsigned char* dest, const unsigned char* source,
    const unsigned char* weights, int weight_stride, int count);

// Merges a whole upper tile into the lower tile in place (4096 pixels): the
// plug-in entry's merge when it has one, else the key's merge kernel with
// the identity table for the lower alpha and upper_table for the upper.
void merge_tile_pixels(blend_key key, const c_blend_func_data* plugin, unsigned char* lower,
    const unsigned char* upper, const unsigned char* upper_table);

}  // namespace paint
