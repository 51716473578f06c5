#include "image/tiles/tile_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "image/tiles/tile_access.h"
#include "image/tiles/tile_memory.h"
#include "image/tiles/tile_ops.h"
#include "platform/core/exception.h"
#include "platform/core/reserved_memory.h"

namespace paint {

template <int S, int N>
t_tiles<S, N>::t_tiles(t_tile_mgr<S, N>* m, int c, int r)
    : mgr(m)
{
    if (c < 0 || r < 0 || (c > 0 && r > std::numeric_limits<int>::max() / c))
        throw Exception("error", "tile_grid.bad_size");
    columns = c;
    rows = r;
}

// Records are plain bytes to copy and to drop; a grid's records are one
// block of them.
static_assert(std::is_trivially_copyable_v<tile_record> && std::is_trivially_destructible_v<tile_record>);

namespace {

// Record blocks of at least this many bytes (grids of 2,700 tiles and up,
// pictures of some 3,300 x 3,300 pixels) are pages of their own, mapped
// zeroed: the system hands them out untouched, so a large picture's grid
// takes memory only where records are written. Every stroke makes a new
// undo record whose grid is written in a handful of places; written whole,
// or zeroed by the heap, each one cost a fault or a cleared line on every
// one of its pages.
constexpr std::size_t mapped_record_bytes = std::size_t(64) << 10;

void* take_record_block(std::size_t bytes, bool zeroed)
{
    if (bytes >= mapped_record_bytes)
        return platform::reserve_zeroed(bytes);
    void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The bytes of the block a grid's records are made in.
std::size_t record_bytes(int columns, int rows)
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) *
           sizeof(tile_record);
}

static_assert(sizeof(t_tile<64, 4>) == sizeof(tile_record) && sizeof(t_tile<64, 1>) == sizeof(tile_record));

void give_record_block(void* block, std::size_t bytes)
{
    if (bytes >= mapped_record_bytes)
        platform::free_reserved(block, bytes);
    else
        std::free(block);
}

}  // namespace

template <int S, int N>
t_tile<S, N>* t_tiles<S, N>::make_records()
{
    const std::size_t count = record_bytes(columns, rows) / sizeof(t_tile<S, N>);
    // Zeroed bytes are a blank record of all zeros (a paint undo record's
    // grid, a layer without a tile colour) as they stand: records are
    // implicit-lifetime aggregates, and writing them would take every page.
    const bool zero = blank_.data_size == 0 && !blank_.data && blank_.kind == 0 && blank_.type == 0 &&
                      blank_.color[0] == 0 && blank_.color[1] == 0 && blank_.color[2] == 0;
    auto* made = static_cast<t_tile<S, N>*>(take_record_block(record_bytes(columns, rows), zero));
    if (!zero)
        for (std::size_t i = 0; i < count; ++i)
            new (&made[i]) t_tile<S, N>(blank_);
    // Two threads may make them at once (tiles composited side by side):
    // the first one's records stay, the other's go.
    t_tile<S, N>* expected = nullptr;
    if (records_.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    give_record_block(made, record_bytes(columns, rows));
    return expected;
}

template <int S, int N>
t_tiles<S, N>::~t_tiles()
{
    free_tiles();
}

template <int S, int N>
void t_tiles<S, N>::free_tiles()
{
    t_tile<S, N>* tiles = records_.exchange(nullptr, std::memory_order_acq_rel);
    if (!tiles)
        return;
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        if (mgr)
            mgr->release(&tiles[i]);
        else
            free_tile_buffer(tiles[i].data);
    }
    give_record_block(tiles, record_bytes(columns, rows));
}

namespace {

template <int N>
struct placer;

template <>
struct placer<4> {
    static void place(t_tile<64, 4>* dest, const unsigned char* source, int dx, int dy)
    {
        place_tile_part(dest, source, dx, dy);
    }
};

template <>
struct placer<1> {
    static void place(t_tile<64, 1>* dest, const unsigned char* source, int dx, int dy)
    {
        place_mask_tile_part(dest, source, dx, dy);
    }
};

template <int S, int N>
void ensure_in(t_tiles<S, N>& grid, int column, int row)
{
    t_tile<S, N>* tile = grid.tile_at(column, row);
    if (!tile || tile->data || !grid.mgr)
        return;
    grid.mgr->alloc(tile);
    std::memset(tile->data, 0, tile->data_size);
}

}  // namespace

void ensure_tile(t_tiles<64, 4>& grid, int column, int row) { ensure_in(grid, column, row); }
void ensure_tile(t_tiles<64, 1>& grid, int column, int row) { ensure_in(grid, column, row); }

template <int S, int N>
void t_tiles<S, N>::put_tile(const t_tile<S, N>* source, int x, int y)
{
    t_tile_r<S, N> r(source);
    if (!r.pixels)
        return;
    // Divisions truncate toward zero: x = -10 is column 0 at offset -10.
    const int c0 = x / S, r0 = y / S;
    const int c1 = (x + S - 1) / S, r1 = (y + S - 1) / S;
    const int ox = x % S, oy = y % S;
    ensure_in(*this, c0, r0);
    ensure_in(*this, c1, r0);
    ensure_in(*this, c1, r1);
    ensure_in(*this, c0, r1);
    placer<N>::place(tile_at(c0, r0), r.pixels, ox, oy);
    placer<N>::place(tile_at(c0 + 1, r0), r.pixels, ox - S, oy);
    placer<N>::place(tile_at(c0, r0 + 1), r.pixels, ox, oy - S);
    placer<N>::place(tile_at(c0 + 1, r0 + 1), r.pixels, ox - S, oy - S);
}

namespace {

// Walks lines (columns or rows) of tiles from the first that holds a buffer
// in the given direction, taking the best per-tile bound of each line; the
// first line that yields one gives the pixel position.
template <class Grid, class Bound>
int grid_bound(const Grid& g, bool by_column, bool forward, Bound bound, bool want_least)
{
    if (!g.made())
        return -1;
    const int lines = by_column ? g.columns : g.rows;
    const int across = by_column ? g.rows : g.columns;
    auto tile = [&](int line, int k) { return by_column ? g.find(line, k) : g.find(k, line); };
    int start = -1;
    for (int i = 0; i < lines; ++i) {
        const int line = forward ? i : lines - 1 - i;
        for (int k = 0; k < across && start < 0; ++k) {
            const auto* t = tile(line, k);
            if (t && t->data)
                start = i;
        }
        if (start >= 0)
            break;
    }
    if (start < 0)
        return -1;
    for (int i = start; i < lines; ++i) {
        const int line = forward ? i : lines - 1 - i;
        int best = -1;
        for (int k = 0; k < across; ++k) {
            const auto* t = tile(line, k);
            if (!t)
                continue;
            const int v = bound(t);
            if (v < 0)
                continue;
            if (best < 0 || (want_least ? v < best : v > best))
                best = v;
        }
        if (best >= 0)
            return line * tile_edge + best;
    }
    return -1;
}

}  // namespace

template <int S, int N>
int t_tiles<S, N>::opaque_left() const requires(N == 4)
{
    return grid_bound(*this, true, true, tile_opaque_left, true);
}

template <int S, int N>
int t_tiles<S, N>::opaque_right() const requires(N == 4)
{
    return grid_bound(*this, true, false, tile_opaque_right, false);
}

template <int S, int N>
int t_tiles<S, N>::opaque_top() const requires(N == 4)
{
    return grid_bound(*this, false, true, tile_opaque_top, true);
}

template <int S, int N>
int t_tiles<S, N>::opaque_bottom() const requires(N == 4)
{
    return grid_bound(*this, false, false, tile_opaque_bottom, false);
}

void Tiles::set_tile_kind_and_color(std::uint32_t word)
{
    blank_.type = static_cast<std::uint8_t>(word);
    blank_.color[0] = static_cast<std::uint8_t>(word >> 8);
    blank_.color[1] = static_cast<std::uint8_t>(word >> 16);
    blank_.color[2] = static_cast<std::uint8_t>(word >> 24);
    t_tile<64, 4>* tiles = made_records();
    if (!tiles)
        return;
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        t_tile<64, 4>& t = tiles[i];
        if (!t.data)
            t.type = static_cast<std::uint8_t>(word);
        t.color[0] = static_cast<std::uint8_t>(word >> 8);
        t.color[1] = static_cast<std::uint8_t>(word >> 16);
        t.color[2] = static_cast<std::uint8_t>(word >> 24);
    }
}

void Tiles::set_tile_color(COLORREF color)
{
    blank_.color[0] = GetRValue(color);
    blank_.color[1] = GetGValue(color);
    blank_.color[2] = GetBValue(color);
    t_tile<64, 4>* tiles = made_records();
    if (!tiles)
        return;
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        tiles[i].color[0] = GetRValue(color);
        tiles[i].color[1] = GetGValue(color);
        tiles[i].color[2] = GetBValue(color);
    }
}

template class t_tiles<64, 4>;
template class t_tiles<64, 1>;

}  // namespace paint
