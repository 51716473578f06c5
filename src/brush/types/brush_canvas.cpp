#include "brush/types/brush_canvas.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

namespace paint {

namespace {
constexpr int tile_cells = c_brush_canvas::tile_size * c_brush_canvas::tile_size;
constexpr int block_size = c_brush_canvas::block_size;
constexpr int blocks_across = c_brush_canvas::tile_size / block_size;
using block_mask = c_brush_canvas::block_mask;
static_assert(blocks_across * blocks_across == 64, "a block_mask holds a bit per block");

// The blocks' rows of cells between two lines of a tile, sixteen bytes a
// move: a run of n blocks is 96 n bytes, six moves a block. The compiler
// makes a copy of a varying size one string move (rep movsb), which ran at
// a third of this speed on rows off a 16-byte boundary, as most tile rows
// of the paper are (measured on tiles in the cache).
void copy_cells(paper_cell* to, const paper_cell* from, int cells)
{
    constexpr int vectors_a_block = static_cast<int>(sizeof(paper_cell)) * block_size / 16;
    static_assert(vectors_a_block * 16 == static_cast<int>(sizeof(paper_cell)) * block_size);
    auto* out = reinterpret_cast<__m128i*>(to);
    const auto* in = reinterpret_cast<const __m128i*>(from);
    const int vectors = cells / block_size * vectors_a_block;
    for (int i = 0; i < vectors; i += 2) {
        const __m128i a = _mm_loadu_si128(in + i), b = _mm_loadu_si128(in + i + 1);
        _mm_storeu_si128(out + i, a);
        _mm_storeu_si128(out + i + 1, b);
    }
}

// Asks for the cache lines of a row of cells ahead of their copy.
void prefetch_cells(const paper_cell* cells, int count)
{
    const char* at = reinterpret_cast<const char*>(cells);
    const char* end = at + sizeof(paper_cell) * static_cast<std::size_t>(count);
    for (; at < end; at += 64)
        _mm_prefetch(at, _MM_HINT_T0);
    _mm_prefetch(end - 1, _MM_HINT_T0);
}

// Calls run(line, first, cells) for each run of neighbouring blocks of a
// block row: the run's cells start at column first of the tile on each of
// the block_size lines from line on.
template <typename Run>
void for_each_block_run(block_mask blocks, Run run)
{
    for (int by = 0; by < blocks_across && blocks; ++by, blocks >>= blocks_across) {
        unsigned row = static_cast<unsigned>(blocks & 0xff);
        while (row) {
            const int first = std::countr_zero(row);
            const int count = std::countr_one(row >> first);
            row &= ~(((1u << count) - 1) << first);
            run(by * block_size, first * block_size, count * block_size);
        }
    }
}

// The blocks of the paper's tile at (x, y) into a copy of the tile, and back.
// The lines of a run lie apart in memory, too short for the processor to
// fetch the next one ahead: a run asks for all its lines first. (On the
// stabilised presets' tails the copies took a fifth less time so, at some
// more instructions; asking for each next line while copying one saved a
// thirtieth, for the first cache line of each line a fifteenth.)
void save_blocks(const paper_view& paper, int x, int y, paper_cell* copy, block_mask blocks)
{
    for_each_block_run(blocks, [&](int top, int first, int cells) {
        for (int line = top; line < top + block_size; ++line) {
            prefetch_cells(&paper.at(x + first, y + line), cells);
            prefetch_cells(copy + line * c_brush_canvas::tile_size + first, cells);
        }
        for (int line = top; line < top + block_size; ++line)
            copy_cells(copy + line * c_brush_canvas::tile_size + first, &paper.at(x + first, y + line), cells);
    });
}

void put_back_blocks(const paper_view& paper, int x, int y, const paper_cell* copy, block_mask blocks)
{
    for_each_block_run(blocks, [&](int top, int first, int cells) {
        for (int line = top; line < top + block_size; ++line) {
            prefetch_cells(copy + line * c_brush_canvas::tile_size + first, cells);
            prefetch_cells(&paper.at(x + first, y + line), cells);
        }
        for (int line = top; line < top + block_size; ++line)
            copy_cells(&paper.at(x + first, y + line), copy + line * c_brush_canvas::tile_size + first, cells);
    });
}

// A tail's copy is kept in the canvas's slot as one block of new[]'d cells:
// the cell past the tile's holds which blocks the copy has.
block_mask kept_blocks(const paper_cell* copy)
{
    block_mask blocks;
    std::memcpy(&blocks, copy + tile_cells, sizeof blocks);
    return blocks;
}

void set_kept_blocks(paper_cell* copy, block_mask blocks) { std::memcpy(copy + tile_cells, &blocks, sizeof blocks); }
static_assert(sizeof(paper_cell) >= sizeof(block_mask));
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

c_brush_canvas::block_mask c_brush_canvas::blocks_in(int column, int row, int left, int top, int width,
                                                     int height) const
{
    if (width <= 0 || height <= 0)
        return 0;
    const long long x0 = std::max(left, 0), y0 = std::max(top, 0);
    long long x1 = static_cast<long long>(left) + width, y1 = static_cast<long long>(top) + height;
    if (x0 >= picture.width || y0 >= picture.height || x1 <= x0 || y1 <= y0)
        return 0;
    if (x1 >= picture.width)
        x1 = static_cast<long long>(tile_columns()) * tile_size;
    if (y1 >= picture.height)
        y1 = static_cast<long long>(tile_rows()) * tile_size;
    // The rectangle within the tile, in blocks: [bx0, bx1) by [by0, by1).
    const long long tile_x = static_cast<long long>(column) * tile_size;
    const long long tile_y = static_cast<long long>(row) * tile_size;
    const long long bx0 = std::max<long long>(x0 - tile_x, 0) / block_size;
    const long long by0 = std::max<long long>(y0 - tile_y, 0) / block_size;
    const long long bx1 = (std::min<long long>(x1 - tile_x, tile_size) + block_size - 1) / block_size;
    const long long by1 = (std::min<long long>(y1 - tile_y, tile_size) + block_size - 1) / block_size;
    if (bx1 <= bx0 || by1 <= by0)
        return 0;
    const block_mask across = ((block_mask{1} << (bx1 - bx0)) - 1) << bx0;
    block_mask blocks = 0;
    for (long long by = by0; by < by1; ++by)
        blocks |= across << (by * blocks_across);
    return blocks;
}

void c_brush_canvas::blocks_bounds(int column, int row, block_mask blocks, int& left, int& top, int& width,
                                   int& height) const
{
    left = column * tile_size;
    top = row * tile_size;
    width = height = tile_size;
    if (!blocks)
        return;
    block_mask columns = 0;
    for (block_mask rest = blocks; rest; rest >>= blocks_across)
        columns |= rest & 0xff;
    const int bx0 = std::countr_zero(columns), bx1 = 64 - std::countl_zero(columns);
    const int by0 = std::countr_zero(blocks) / blocks_across;
    const int by1 = (63 - std::countl_zero(blocks)) / blocks_across + 1;
    left += bx0 * block_size;
    top += by0 * block_size;
    width = (bx1 - bx0) * block_size;
    height = (by1 - by0) * block_size;
}

bool c_brush_canvas::prepare_blocks(int column, int row, block_mask blocks)
{
    bool prepared = true;
    // Neighbouring block rows whose spans reach the same quarters of the
    // tile (16 cells, two blocks: what the paper notes changed cells by) go
    // as one rectangle, around both spans.
    int band_top = 0, band_rows = 0, band_first = 0, band_end = 0;
    const auto prepare_band = [&] {
        if (band_rows)
            prepared = prepare_rect(column * tile_size + band_first * block_size, row * tile_size + band_top * block_size,
                                    (band_end - band_first) * block_size, band_rows * block_size) && prepared;
        band_rows = 0;
    };
    constexpr int blocks_per_quarter = 16 / block_size;
    for (int by = 0; by < blocks_across; ++by) {
        const unsigned across = unsigned(blocks >> (by * blocks_across)) & 0xFFu;
        if (!across) {
            prepare_band();
            continue;
        }
        const int first = std::countr_zero(across), end = 32 - std::countl_zero(across);
        if (band_rows && (first / blocks_per_quarter != band_first / blocks_per_quarter ||
                          (end - 1) / blocks_per_quarter != (band_end - 1) / blocks_per_quarter))
            prepare_band();
        if (!band_rows) {
            band_top = by, band_first = first, band_end = end;
        } else {
            band_first = std::min(band_first, first);
            band_end = std::max(band_end, end);
        }
        ++band_rows;
    }
    prepare_band();
    return prepared;
}

paper_cell* c_brush_canvas::tile_copy(int column, int row)
{
    paper_cell** slot = tile_copy_slot(column, row);
    return slot ? *slot : nullptr;
}

c_brush_canvas::block_mask c_brush_canvas::tile_copy_blocks(int column, int row)
{
    const paper_cell* copy = tile_copy(column, row);
    return copy ? kept_blocks(copy) : 0;
}

void c_brush_canvas::save_tile_copy(int column, int row, block_mask blocks)
{
    if (paper.empty())
        return;
    paper_cell** slot = tile_copy_slot(column, row);
    if (!slot)
        return;
    if (!*slot) {
        load_whole_tile(column, row);
        *slot = new paper_cell[tile_cells + 1];
        set_kept_blocks(*slot, 0);
    }
    const block_mask kept = kept_blocks(*slot);
    if (const block_mask wanted = blocks & ~kept) {
        save_blocks(paper, column * tile_size, row * tile_size, *slot, wanted);
        set_kept_blocks(*slot, kept | wanted);
    }
}

void c_brush_canvas::restore_tile_copies()
{
    if (paper.empty())
        return;
    // The blocks of a copy kept for the next tail that no tail has written
    // since they were written back hold what the paper holds: only the
    // others go back.
    const bool tracked = written_blocks.size() == static_cast<std::size_t>(tile_columns() * tile_rows());
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column) {
            paper_cell** slot = tile_copy_slot(column, row);
            if (!slot || !*slot)
                continue;
            const block_mask blocks =
                kept_blocks(*slot) &
                (tracked ? written_blocks[static_cast<std::size_t>(row * tile_columns() + column)] : all_blocks);
            if (blocks) {
                prepare_blocks(column, row, blocks);
                save_checkpoint_tile(column, row, blocks);
                put_back_blocks(paper, column * tile_size, row * tile_size, *slot, blocks);
            }
            delete[] *slot;
            *slot = nullptr;
        }
    std::fill(written_blocks.begin(), written_blocks.end(), 0);
}

void c_brush_canvas::drop_tile_copies()
{
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column)
            if (paper_cell** slot = tile_copy_slot(column, row); slot && *slot) {
                delete[] *slot;
                *slot = nullptr;
            }
    std::fill(written_blocks.begin(), written_blocks.end(), 0);
}

void c_brush_canvas::drop_tile_copy(int column, int row)
{
    if (paper_cell** slot = tile_copy_slot(column, row); slot && *slot) {
        delete[] *slot;
        *slot = nullptr;
        if (const auto at = static_cast<std::size_t>(row * tile_columns() + column); at < written_blocks.size())
            written_blocks[at] = 0;
    }
}

void c_brush_canvas::drop_tile_blocks(int column, int row, block_mask blocks)
{
    paper_cell** slot = tile_copy_slot(column, row);
    if (!slot || !*slot)
        return;
    if (const auto at = static_cast<std::size_t>(row * tile_columns() + column); at < written_blocks.size())
        written_blocks[at] &= ~blocks;
    if (const block_mask kept = kept_blocks(*slot) & ~blocks) {
        set_kept_blocks(*slot, kept);
    } else {
        delete[] *slot;
        *slot = nullptr;
    }
}

void c_brush_canvas::note_tile_written(int column, int row, block_mask blocks)
{
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return;
    const auto count = static_cast<std::size_t>(tile_columns() * tile_rows());
    if (written_blocks.size() != count)
        written_blocks.assign(count, 0);
    written_blocks[static_cast<std::size_t>(row * tile_columns() + column)] |= blocks;
}

bool c_brush_canvas::put_back_written_tiles()
{
    if (paper.empty() || written_blocks.size() != static_cast<std::size_t>(tile_columns() * tile_rows()))
        return false;
    for (int row = 0; row < tile_rows(); ++row)
        for (int column = 0; column < tile_columns(); ++column)
            if (written_blocks[static_cast<std::size_t>(row * tile_columns() + column)])
                put_back_written_blocks(column, row, all_blocks);
    return true;
}

bool c_brush_canvas::put_back_written_blocks(int column, int row, block_mask blocks)
{
    if (paper.empty() || written_blocks.size() != static_cast<std::size_t>(tile_columns() * tile_rows()))
        return false;
    if (column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return true;
    block_mask& written = written_blocks[static_cast<std::size_t>(row * tile_columns() + column)];
    const block_mask due = written & blocks;
    written &= ~blocks;
    paper_cell** slot = tile_copy_slot(column, row);
    if (!due || !slot || !*slot)
        return true;
    if (const block_mask back = kept_blocks(*slot) & due) {
        prepare_blocks(column, row, back);
        save_checkpoint_tile(column, row, back);
        write_tile(column, row, *slot, back);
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
    written_back.resize(checkpoint.tiles.size());
}

void c_brush_canvas::forget_written_back(std::size_t at, block_mask blocks)
{
    if (at >= written_back.size() || !(written_back[at].blocks & blocks))
        return;
    tile_part& part = written_back[at];
    part.blocks &= ~blocks;
    if (part.blocks)
        return;
    // The last to let a copy go keeps it for the next checkpoint.
    if (part.copy.use_count() == 1)
        spare_blocks.push_back(std::move(part.copy));
    part.copy.reset();
}

void c_brush_canvas::forget_all_written_back()
{
    for (std::size_t at = 0; at < written_back.size(); ++at)
        forget_written_back(at, all_blocks);
}

void c_brush_canvas::save_checkpoint_tile(int column, int row, block_mask blocks)
{
    if (!any_checkpoint || !blocks || column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return;
    const auto at = static_cast<std::size_t>(row * tile_columns() + column);
    // What each held checkpoint lacks of the blocks, and all of it.
    block_mask wanted[checkpoint_slots] = {};
    block_mask all_wanted = 0;
    for (int slot = 0; slot < checkpoint_slots; ++slot)
        if (const checkpoint_copies& checkpoint = checkpoints[slot]; checkpoint.on && at < checkpoint.tiles.size()) {
            wanted[slot] = blocks & ~checkpoint.tiles[at].blocks;
            all_wanted |= wanted[slot];
        }
    // Blocks the paper holds as a checkpoint's write-back left them are
    // taken from the copy it wrote them from; the others are copied.
    const auto add_part = [&](int slot, const tile_block& from, block_mask part_blocks) {
        checkpoint_tile_copy& copy = checkpoints[slot].tiles[at];
        if (!copy.parts.empty() && copy.parts.back().copy == from)
            copy.parts.back().blocks |= part_blocks;
        else
            copy.parts.push_back({from, part_blocks});
        copy.blocks |= part_blocks;
    };
    if (at < written_back.size()) {
        if (const block_mask shared = all_wanted & written_back[at].blocks) {
            const tile_block from = written_back[at].copy;
            for (int slot = 0; slot < checkpoint_slots; ++slot)
                if (const block_mask taken = wanted[slot] & shared) {
                    add_part(slot, from, taken);
                    wanted[slot] &= ~taken;
                }
            all_wanted &= ~shared;
        }
        // The paper's blocks change next.
        forget_written_back(at, blocks);
    }
    if (!all_wanted)
        return;
    // The blocks go into the newest copy of one of the checkpoints that
    // want them where those cells are free, or else a fresh one.
    tile_block into;
    for (int slot = 0; slot < checkpoint_slots && !into; ++slot)
        if (wanted[slot] && !checkpoints[slot].tiles[at].parts.empty()) {
            const tile_block& newest = checkpoints[slot].tiles[at].parts.back().copy;
            if (!(newest->blocks & all_wanted))
                into = newest;
        }
    if (!into) {
        load_whole_tile(column, row);
        if (spare_blocks.empty()) {
            into = std::make_shared<tile_copy_cells>();
            into->cells.reset(new paper_cell[tile_cells]);
        } else {
            into = std::move(spare_blocks.back());
            spare_blocks.pop_back();
        }
        into->blocks = 0;
    }
    save_blocks(paper, column * tile_size, row * tile_size, into->cells.get(), all_wanted);
    into->blocks |= all_wanted;
    for (int slot = 0; slot < checkpoint_slots; ++slot)
        if (wanted[slot])
            add_part(slot, into, wanted[slot]);
}

c_brush_canvas::block_mask c_brush_canvas::checkpoint_blocks(int slot, int column, int row) const
{
    const checkpoint_copies& checkpoint = checkpoints[slot];
    if (!checkpoint.on || column < 0 || row < 0 || column >= tile_columns() || row >= tile_rows())
        return 0;
    const auto at = static_cast<std::size_t>(row * tile_columns() + column);
    return at < checkpoint.tiles.size() ? checkpoint.tiles[at].blocks : 0;
}

void c_brush_canvas::write_checkpoint_tile(int slot, int column, int row)
{
    if (!checkpoint_blocks(slot, column, row))
        return;
    load_whole_tile(column, row);
    const auto at = static_cast<std::size_t>(row * tile_columns() + column);
    const checkpoint_tile_copy& copy = checkpoints[slot].tiles[at];
    // The paper's blocks now hold the cells of the part that has the most.
    const tile_part* most = nullptr;
    for (const tile_part& part : copy.parts) {
        put_back_blocks(paper, column * tile_size, row * tile_size, part.copy->cells.get(), part.blocks);
        if (!most || std::popcount(part.blocks) > std::popcount(most->blocks))
            most = &part;
    }
    if (at < written_back.size()) {
        forget_written_back(at, all_blocks);
        if (most)
            written_back[at] = *most;
    }
}

void c_brush_canvas::write_tile(int column, int row, const paper_cell* cells, block_mask blocks)
{
    forget_written_back(static_cast<std::size_t>(row * tile_columns() + column), blocks);
    load_whole_tile(column, row);
    put_back_blocks(paper, column * tile_size, row * tile_size, cells, blocks);
}

void c_brush_canvas::drop_checkpoint(int slot)
{
    checkpoint_copies& checkpoint = checkpoints[slot];
    for (checkpoint_tile_copy& tile : checkpoint.tiles) {
        for (tile_part& part : tile.parts) {
            // The last checkpoint to let a copy go keeps it for the next.
            if (part.copy.use_count() == 1)
                spare_blocks.push_back(std::move(part.copy));
            part.copy.reset();
        }
        tile.parts.clear();
        tile.blocks = 0;
    }
    checkpoint.on = false;
    any_checkpoint = std::any_of(std::begin(checkpoints), std::end(checkpoints),
                                 [](const checkpoint_copies& c) { return c.on; });
    if (!any_checkpoint)
        forget_all_written_back();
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
