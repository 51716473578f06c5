#include "brush/types/brush_canvas.h"

#include <emmintrin.h>

#include <algorithm>
#include <iterator>

namespace paint {

namespace {
constexpr int tile_cells = c_brush_canvas::tile_size * c_brush_canvas::tile_size;

// One tile row of cells (768 bytes), sixteen bytes a move. The compiler
// makes a copy of that fixed size one string move (rep movsq), which ran at
// a third of this speed on rows off a 16-byte boundary, as most tile rows
// of the paper are (measured on tiles in the cache). In a stabilised stroke
// of a 52-pixel brush the tail's tile copies and write-backs went from 18 %
// to 13 % of the processor time: there they mostly wait on memory.
void copy_tile_row(paper_cell* to, const paper_cell* from)
{
    constexpr int vectors = static_cast<int>(sizeof(paper_cell)) * c_brush_canvas::tile_size / 16;
    static_assert(vectors % 4 == 0);
    auto* out = reinterpret_cast<__m128i*>(to);
    const auto* in = reinterpret_cast<const __m128i*>(from);
    for (int i = 0; i < vectors; i += 4) {
        const __m128i a = _mm_loadu_si128(in + i), b = _mm_loadu_si128(in + i + 1);
        const __m128i c = _mm_loadu_si128(in + i + 2), d = _mm_loadu_si128(in + i + 3);
        _mm_storeu_si128(out + i, a);
        _mm_storeu_si128(out + i + 1, b);
        _mm_storeu_si128(out + i + 2, c);
        _mm_storeu_si128(out + i + 3, d);
    }
}
}  // namespace

c_brush_canvas::~c_brush_canvas()
{
    for (paper_cell* copy : tile_copies)
        delete[] copy;
}

paper_cell** c_brush_canvas::tile_copy_slot(int column, int row)
{
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return nullptr;
    auto count = static_cast<std::size_t>(tile_columns() * tile_rows());
    if (tile_copies.size() < count)
        tile_copies.resize(count, nullptr);
    return &tile_copies[static_cast<std::size_t>(row * tile_columns() + column)];
}

paper_cell* c_brush_canvas::tile_copy(int column, int row)
{
    paper_cell** slot = tile_copy_slot(column, row);
    return slot ? *slot : nullptr;
}

void c_brush_canvas::save_tile_copy(int column, int row)
{
    if (paper.empty())
        return;
    paper_cell** slot = tile_copy_slot(column, row);
    if (!slot || *slot)
        return;
    load_whole_tile(column, row);
    auto* copy = new paper_cell[tile_cells];
    for (int y = 0; y < tile_size; ++y)
        copy_tile_row(copy + y * tile_size, &paper.at(column * tile_size, row * tile_size + y));
    *slot = copy;
}

void c_brush_canvas::restore_tile_copies()
{
    if (paper.empty())
        return;
    // A copy kept for the next tail whose tile no tail has written since it
    // was written back holds what the paper holds: it is only dropped.
    const bool tracked = written_tiles.size() == static_cast<std::size_t>(tile_columns() * tile_rows());
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column) {
            paper_cell** slot = tile_copy_slot(column, row);
            if (!slot || !*slot)
                continue;
            if (tracked && !written_tiles[static_cast<std::size_t>(row * tile_columns() + column)]) {
                delete[] *slot;
                *slot = nullptr;
                continue;
            }
            prepare_rect(column * tile_size, row * tile_size, tile_size, tile_size);
            save_checkpoint_tile(column, row);
            for (int y = 0; y < tile_size; ++y)
                copy_tile_row(&paper.at(column * tile_size, row * tile_size + y), *slot + y * tile_size);
            delete[] *slot;
            *slot = nullptr;
        }
    std::fill(written_tiles.begin(), written_tiles.end(), 0);
}

void c_brush_canvas::drop_tile_copies()
{
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column)
            if (paper_cell** slot = tile_copy_slot(column, row); slot && *slot) {
                delete[] *slot;
                *slot = nullptr;
            }
    std::fill(written_tiles.begin(), written_tiles.end(), 0);
}

void c_brush_canvas::drop_tile_copy(int column, int row)
{
    if (paper_cell** slot = tile_copy_slot(column, row); slot && *slot) {
        delete[] *slot;
        *slot = nullptr;
        if (const auto at = static_cast<std::size_t>(row * tile_columns() + column); at < written_tiles.size())
            written_tiles[at] = 0;
    }
}

void c_brush_canvas::note_tile_written(int column, int row)
{
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return;
    const auto count = static_cast<std::size_t>(tile_columns() * tile_rows());
    if (written_tiles.size() != count)
        written_tiles.assign(count, 0);
    written_tiles[static_cast<std::size_t>(row * tile_columns() + column)] = 1;
}

bool c_brush_canvas::put_back_written_tiles()
{
    if (paper.empty() || written_tiles.size() != static_cast<std::size_t>(tile_columns() * tile_rows()))
        return false;
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column) {
            std::uint8_t& written = written_tiles[static_cast<std::size_t>(row * tile_columns() + column)];
            paper_cell** slot = tile_copy_slot(column, row);
            if (!written || !slot || !*slot)
                continue;
            written = 0;
            prepare_rect(column * tile_size, row * tile_size, tile_size, tile_size);
            save_checkpoint_tile(column, row);
            write_tile(column, row, *slot);
        }
    return true;
}

void c_brush_canvas::hold_checkpoint(int slot)
{
    drop_checkpoint(slot);
    if (paper.empty())
        return;
    checkpoint_copies& checkpoint = checkpoints[slot];
    checkpoint.on = true;
    any_checkpoint = true;
    checkpoint.tiles.resize(static_cast<std::size_t>(tile_columns() * tile_rows()));
}

void c_brush_canvas::save_checkpoint_tile(int column, int row)
{
    if (!any_checkpoint || column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return;
    const auto at = static_cast<std::size_t>(row * tile_columns() + column);
    tile_block copy;
    for (checkpoint_copies& checkpoint : checkpoints) {
        if (!checkpoint.on || at >= checkpoint.tiles.size() || checkpoint.tiles[at])
            continue;
        if (!copy) {
            load_whole_tile(column, row);
            if (spare_blocks.empty()) {
                copy.reset(new paper_cell[tile_cells]);
            } else {
                copy = std::move(spare_blocks.back());
                spare_blocks.pop_back();
            }
            for (int y = 0; y < tile_size; ++y)
                copy_tile_row(copy.get() + y * tile_size, &paper.at(column * tile_size, row * tile_size + y));
        }
        checkpoint.tiles[at] = copy;
    }
}

const paper_cell* c_brush_canvas::checkpoint_tile(int slot, int column, int row) const
{
    const checkpoint_copies& checkpoint = checkpoints[slot];
    if (!checkpoint.on || column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return nullptr;
    const auto at = static_cast<std::size_t>(row * tile_columns() + column);
    return at < checkpoint.tiles.size() ? checkpoint.tiles[at].get() : nullptr;
}

void c_brush_canvas::write_tile(int column, int row, const paper_cell* cells)
{
    load_whole_tile(column, row);
    for (int y = 0; y < tile_size; ++y)
        copy_tile_row(&paper.at(column * tile_size, row * tile_size + y), cells + y * tile_size);
}

void c_brush_canvas::drop_checkpoint(int slot)
{
    checkpoint_copies& checkpoint = checkpoints[slot];
    for (tile_block& copy : checkpoint.tiles)
        if (copy) {
            // The last checkpoint to let a block go keeps it for the next.
            if (copy.use_count() == 1)
                spare_blocks.push_back(std::move(copy));
            copy.reset();
        }
    checkpoint.on = false;
    any_checkpoint = std::any_of(std::begin(checkpoints), std::end(checkpoints),
                                 [](const checkpoint_copies& c) { return c.on; });
}

void c_brush_canvas::drop_checkpoints(bool free_blocks)
{
    for (int slot = 0; slot < checkpoint_slots; ++slot)
        drop_checkpoint(slot);
    if (free_blocks)
        spare_blocks.clear();
}

bool c_brush_canvas::has_tile_copies()
{
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column)
            if (tile_copy(column, row))
                return true;
    return false;
}

}  // namespace paint
