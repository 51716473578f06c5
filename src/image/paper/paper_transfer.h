// Tiles into and out of the painting paper's cells. (x, y) is the cell of
// the 64 x 64 block's top-left pixel, normally tile column x 64 and row x 64;
// the block is clipped to the paper.
#pragma once

#include <array>
#include <cstdint>

#include "image/tiles/tile.h"

namespace paint {

class be_bitmap;

// Colour and alpha scaled to 16 bits (value << 8); transparent pixels (and
// an empty tile) give alpha 0 and colour 0xFFFF. Clears both flag bytes.
void load_paper_tile(const t_tile<64, 4>* tile, int x, int y, be_bitmap* bitmap);
// The secondary layer's alpha into each cell (0 for an empty tile).
void load_paper_alpha(const t_tile<64, 4>* tile, int x, int y, be_bitmap* bitmap);
// Mask values as the alpha word (value << 8); an empty tile gives
// default_value << 8 everywhere.
void load_paper_mask(const t_tile<64, 1>* tile, int x, int y, be_bitmap* bitmap, int default_value);
// Cells back to 8 bits (word >> 8); nothing when the tile has no buffer.
// Rows of the block with their bit in empty_rows (bit j for row j) are
// written as an empty tile's cells store, transparent white, and their
// cells are not read.
void store_paper_tile(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap, std::uint64_t empty_rows = 0);
// As above, the empty cells given by quarter rows: bit j of
// empty_quarters[q] for cells 16 q .. 16 q + 15 of row j.
void store_paper_tile(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const std::array<std::uint64_t, 4>& empty_quarters);
// As above, only the cells given by quarter rows in `cells` (bit j of
// cells[q] for cells 16 q .. 16 q + 15 of row j); the tile's other bytes
// stay as they are.
void store_paper_tile_cells(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const std::array<std::uint64_t, 4>& empty_quarters, const std::array<std::uint64_t, 4>& cells);
void store_paper_mask(t_tile<64, 1>* tile, int x, int y, const be_bitmap* bitmap);
// The cells' colour where the alpha source is not transparent, and the alpha
// source's alpha everywhere; nothing when either tile lacks pixels.
void store_paper_colour_keep_alpha(t_tile<64, 4>* tile, int x, int y, const be_bitmap* bitmap,
    const t_tile<64, 4>* alpha_source);

}  // namespace paint
