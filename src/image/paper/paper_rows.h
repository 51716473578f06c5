// Row kernels between 8-bit BGRA pixels and the paper's 16-bit cells, used
// by the tile transfers for every tile a fill, a shape or a stroke takes.
// Each has a plain form that reads like the rule and a vector form that
// writes the same bytes; the tile transfers use the vector one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/paper/paper_cell.h"

namespace paint::paper_rows {

// count pixels into count cells: an opaque-enough pixel (alpha not 0) gives
// its channels << 8, a transparent one alpha 0 and colour 0xFFFF; both flag
// bytes cleared. The two reference bytes are not touched.
void load_plain(const unsigned char* pixels, paper_cell* cells, int count);
void load(const unsigned char* pixels, paper_cell* cells, int count);
// count cells as an empty tile loads them (transparent white, flags clear).
void load_empty_plain(paper_cell* cells, int count);
void load_empty(paper_cell* cells, int count);
// count cells back to pixels, each word's high byte.
void store_plain(const paper_cell* cells, unsigned char* pixels, int count);
void store(const paper_cell* cells, unsigned char* pixels, int count);
// The forms store picks from by the processor's widest set (cpu.h), each
// called only where the processor runs its set; the non-SSE2 build has none.
void store_sse2(const paper_cell* cells, unsigned char* pixels, int count);
void store_avx2(const paper_cell* cells, unsigned char* pixels, int count);
void store_avx512(const paper_cell* cells, unsigned char* pixels, int count);

// Whether count cells, stored as the pixels given, would load from them
// again unchanged (the two reference bytes aside): no word has a low
// byte, no flag is set and a transparent cell is white. Then the pixels hold
// all the cells do.
bool round_trips_plain(const paper_cell* cells, int count);
bool round_trips(const paper_cell* cells, const unsigned char* pixels, int count);

// The cells of a tile of at most four pixel values as the cell each stands
// for (its first ten bytes: alpha, colour and flags), and up to most_odd
// cells that are not their pixel's, by their place in the tile (64 y + x),
// in order.
struct cell_table {
    static constexpr int size = 4;
    static constexpr std::size_t most_odd = 128;
    int count = 0;
    std::uint32_t pixel[size] = {};
    paper_cell cell[size] = {};
    std::vector<std::pair<std::uint16_t, paper_cell>> odd;
};
// Whether count cells from place first of the tile on (pixels 4 bytes
// each) are held by the table, which takes the pixels not in it yet while
// there is room (a pixel value past that answers no), and the cells that
// are not their pixel's as odd ones while there is room for them (the
// table may have grown even when the answer is no).
bool cells_follow(const paper_cell* cells, const unsigned char* pixels, int count, cell_table& table, int first);
// Each of count cells from place first of the tile on written as the table
// holds it (a pixel not in it loads as load does); the two reference
// bytes stay.
void cells_from(const unsigned char* pixels, paper_cell* cells, int count, const cell_table& table, int first);

}  // namespace paint::paper_rows
