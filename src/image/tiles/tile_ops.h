// Operations on single tiles: copies, fills, placing a tile at a pixel
// offset, composing a tile from a displaced grid, and opaque bounds.
#pragma once

#include <cstddef>

#include "image/tiles/tile.h"

namespace paint {

// Record not null and has a buffer.
bool tile_has_data(const tile_record* tile);

// Copies the source's pixels over the destination's. The destination must
// have a buffer and the source data; otherwise "error".
void copy_tile_data(t_tile<64, 4>* dest, const t_tile<64, 4>* source);
void copy_mask_tile_data(t_tile<64, 1>* dest, const t_tile<64, 1>* source);
// As copy_tile_data, but an empty source clears the destination.
void copy_tile(t_tile<64, 4>* dest, const t_tile<64, 4>* source);

// Writes bytes (a multiple of 16) from from to to past the caches (to
// 16-byte aligned, else an ordinary copy), every store done before this
// returns, so that other threads see them as they see ordinary stores: for
// a buffer written whole that nothing reads soon, whose lines are then not
// first read from memory.
void stream_bytes(unsigned char* to, const unsigned char* from, std::size_t bytes);
// The same for count rows of row_bytes each (a multiple of 16), row k
// read from rows[k] and written at to + k row_bytes, with one wait for the
// stores at the end: a tile whose rows repeat streams each from the one row
// that holds it.
void stream_rows(unsigned char* to, const unsigned char* const* rows, std::size_t row_bytes, std::size_t count);

// Sets every pixel of a tile that has a buffer; one-bit and eight-bit tiles
// keep what their form can hold.
void fill_tile(t_tile<64, 4>* tile, int red, int green, int blue, int alpha);
void fill_mask_tile(t_tile<64, 1>* tile, int value);

// Copies the part of a whole 64 x 64 source (already opened: pixels) that
// lands inside dest when the source's top-left pixel is put at (dx, dy) of
// dest, dx and dy from -64 to 63. Other destination pixels stay; a
// destination without a buffer is left alone.
void place_tile_part(t_tile<64, 4>* dest, const unsigned char* source, int dx, int dy);
void place_mask_tile_part(t_tile<64, 1>* dest, const unsigned char* source, int dx, int dy);

// Draws over dest (which must have a buffer) the four tiles of a grid
// displaced by (dx, dy) pixels (taken modulo 64) against dest's grid, with
// straight-alpha over-compositing. Null or empty sources add nothing.
void compose_shifted_tile(t_tile<64, 4>* dest, const t_tile<64, 4>* top_left, const t_tile<64, 4>* top_right,
    const t_tile<64, 4>* bottom_left, const t_tile<64, 4>* bottom_right, int dx, int dy);

// First column (scanning left to right), last column, first row and last
// row holding a pixel with alpha not 0; -1 when none or the tile is empty.
// A null record raises "error".
int tile_opaque_left(const t_tile<64, 4>* tile);
int tile_opaque_right(const t_tile<64, 4>* tile);
int tile_opaque_top(const t_tile<64, 4>* tile);
int tile_opaque_bottom(const t_tile<64, 4>* tile);
// 1 when every alpha is 0 or the tile is empty; a null record raises "error".
int tile_is_transparent(const t_tile<64, 4>* tile);

}  // namespace paint
