// The magic wand and the bucket, and the painters that lay an 8-bit mask on
// the paper through a span kernel, tile by tile on the calling thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brush/brush.h"
#include "brush/color_mgr.h"
#include "brush/engine/area_fill.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/params/brush_param_table.h"
#include "foundation/busy_window.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/set_cursor.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/fill/fill_coverage.h"
#include "image/fill/seed_fill.h"
#include "image/mask/selection_combine.h"
#include "image/paper/paper_tasks.h"
#include "image/paper/be_bitmap.h"
#include "platform/core/reserved_memory.h"

namespace paint {

c_status_puts::c_status_puts(const AnsiString& text) { services().show_status_text(text); }

namespace {

constexpr int tile = 64;
const char* const brush_texture_pattern = "ﾌﾞﾗｼﾃｸｽﾁｬ";
const char* const no_pattern = "なし";

bool has_paper(const Pic* pic) { return pic && pic->paper() && pic->paper_bitmap(); }

rgb16 foreground_rgb16()
{
    ColorMgr* m = get_color_mgr();
    return m ? rgb_to_rgb16(m->get_select_rgb()) : rgb16{};
}

bool transparent_colour()
{
    ColorMgr* m = get_color_mgr();
    return m && m->transparent;
}

// Two cleared document-sized bitmaps, borrowed from the fills' kept ones: a
// fill on a large picture mostly writes the whole of the mask, while the
// spare takes only the result's rows, provided once those are known
// (seed_fill_mask).
struct work_bitmaps {
    explicit work_bitmaps(const Pic& pic) : mask(pic.width, pic.height, true), spare(pic.width, pic.height) {}
    // The fill and its finishing steps write only inside the blocks that
    // cover the result (until this is said, all counts as written).
    void written(const c_fill_settings& s)
    {
        mask.written(s.result[0], s.result[2], s.result[1], s.result[3]);
        // Only the antialias and expand steps write the spare: clearing it
        // otherwise would take memory for nothing.
        if (s.antialias || s.expand >= 1)
            spare.written(s.result[0], s.result[2], s.result[1], s.result[3]);
        else
            spare.written(0, 0, 0, 0);
    }
    fill_bitmap_lease mask;
    fill_bitmap_lease spare;
};

// The options of the wand or the bucket; the bucket shares the wand's gap
// options.
c_fill_settings fill_settings_of(bool wand)
{
    c_fill_settings s;
    s.all_layers = wand ? wand_use_all_layers : bucket_use_all_layers;
    s.antialias = wand ? wand_antialias : bucket_antialias;
    s.expand = wand ? wand_expand : bucket_expand;
    s.tolerance = wand ? wand_tolerance : bucket_tolerance;
    s.size = wand ? wand_size : bucket_size;
    s.use_size = wand ? wand_use_size : bucket_use_size;
    s.contiguous = wand ? wand_contiguous : bucket_contiguous;
    s.close_gaps = close_gaps;
    s.gap_size = close_gap_size;
    s.use_selection = wand ? wand_use_selection : bucket_use_selection;
    s.target = wand ? wand_target : bucket_target;
    return s;
}

AnsiString at_text(const char* what, int x, int y)
{
    return AnsiString(what) + " x=" + AnsiString(x) + " y=" + AnsiString(y);
}

// Kernels whose result for a cell depends on that cell alone, so their rows
// may run in any order on any thread. The wet kernels carry the brush's
// paint from one pixel to the next and keep the row order.
bool cells_apart(dab_kernel kernel)
{
    for (int id = int(dab_kernel_id::dab_normal); id <= int(dab_kernel_id::dab_alpha_add); ++id)
        if (kernel == dab_kernel_function(dab_kernel_id(id)))
            return true;
    return false;
}

// The last row a thread painted in a fill through paper_tiles, with its
// cells before and after the kernel when its coverage repeated the row's
// above; and whether a row of its tile before it had the coverage of the
// row above but not its cells.
struct repeated_row {
    std::uint64_t fill = 0;
    int tile_index = -1, y = -1, count = 0;
    bool cells_kept = false, cells_differed = false;
    std::uint16_t coverage[tile];
    paper_cell before[tile], after[tile];
};
thread_local repeated_row last_painted_row;
// The last row of a fill at which a thread asked memory for mask rows.
struct asked_rows {
    std::uint64_t fill = 0;
    int tile_index = -1, y = -1;
};
thread_local asked_rows last_asked_rows;
std::atomic<std::uint64_t> fill_serial{0};
// From this many bands of 64 rows, the comparing of a fill's mask rows with
// the rows above goes to the workers: a band a few thousand columns wide
// takes tens of microseconds.
constexpr int repeat_band_minimum = 8;

// Whether n bytes at a and b are the same: the blocks of a mask row compared
// are at most 64 bytes, for which a library call costs more than the look.
// From 16 bytes on, sixteen at a time (the last sixteen may overlap the ones
// before): a block of 64 in some twenty instructions, where eight bytes at a
// time took some fifty. Over a grating, or along an ellipse's edge, every
// block of a row is compared with the row above: the comparing of rows took
// a sixth fewer instructions in both.
bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    if (n > 64)
        return std::memcmp(a, b, n) == 0;
#if defined(__SSE2__)
    if (n >= 16) {
        auto equal16 = [&](std::size_t i) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        };
        __m128i equal = equal16(n - 16);
        for (std::size_t i = 0; i + 16 < n; i += 16)
            equal = _mm_and_si128(equal, equal16(i));
        return _mm_movemask_epi8(equal) == 0xFFFF;
    }
#endif
    std::uint64_t differ = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        differ |= x ^ y;
    }
    for (; i < n; ++i)
        differ |= std::uint64_t(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace

void BrushEngine::fill_mask_with_kernel(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                                        int bottom, int opacity, dab_kernel kernel)
{
    if (!has_paper(picture) || !kernel)
        return;
    if (fill_kernel_hook)
        kernel = fill_kernel_hook;
    Pic& pic = *picture;
    dab_span_context prepared;
    setup_span_context(prepared, foreground_rgb16());
    prepared.brush = get_stroke_brush();
    left = std::max(0, left), top = std::max(0, top);
    right = std::min({right, pic.width, mask.width}), bottom = std::min({bottom, pic.height, mask.height});
    if (left >= right || top >= bottom)
        return;
    c_bitmap_shift<unsigned char>* selection = pic.selection_exists ? pic.selection_bitmap() : nullptr;
    be_bitmap* cells = pic.paper_bitmap();
    std::vector<int> columns, rows;
    for (int r = top / tile; r < (bottom + tile - 1) / tile; ++r)
        for (int c = left / tile; c < (right + tile - 1) / tile; ++c) {
            if (mask.tile_is_clear(c, r))
                continue;
            if (selection && !pic.tile_has_selection(c, r))
                continue;
            columns.push_back(c);
            rows.push_back(r);
        }
    // Each row of a tile goes through the kernel right after its cells are
    // loaded, while they are still in the first-level cache; with many
    // tiles, tiles go to the workers where the kernel allows. A hook that
    // watches the kernel sees the calls in order on this thread.
    // Row y of tile i: its coverage, and where the kernel starts (from) in
    // the row's cells from the tile's left edge (row_cells).
    struct covered_row {
        std::uint16_t coverage[tile];
        paper_cell* cells;
        int from, count;
    };
    // repeated: the coverage of the row above when the row's mask and
    // selection are known to be that row's (it is not worked out again).
    auto cover_row = [&](int i, int y, paper_cell* row_cells, covered_row& out,
                         const std::uint16_t* repeated = nullptr) {
        if (y < top || y >= bottom)
            return false;
        const int c = columns[std::size_t(i)];
        std::fill(std::begin(out.coverage), std::end(out.coverage), std::uint16_t(0xFFFF));
        const int from = std::max(left, c * tile), to = std::min(right, c * tile + tile);
        if (repeated)
            std::memcpy(out.coverage, repeated, sizeof(std::uint16_t) * std::size_t(to - from));
        else
            fill_coverage_row(mask.row(y) + from, selection ? selection->row(y) + from : nullptr, opacity,
                              out.coverage, to - from);
        out.cells = row_cells + (from - c * tile);
        out.from = from;
        out.count = to - from;
        return true;
    };
    auto paint_row = [&](const covered_row& row, int y) {
        dab_span_context span = prepared;
        span.coverage = row.coverage;
        span.cells = row.cells;
        span.count = row.count;
        span.x = row.from;
        span.y = y;
        kernel(span);
    };
    const int count = int(columns.size());
    if (fill_kernel_hook || !cells_apart(kernel)) {
        for (int i = 0; i < count; ++i) {
            const int r = rows[std::size_t(i)];
            pic.paper_tile(columns[std::size_t(i)], r);
            for (int y = r * tile; y < r * tile + tile; ++y) {
                covered_row row;
                if (cover_row(i, y, cells->row(y) + columns[std::size_t(i)] * tile, row))
                    paint_row(row, y);
            }
            answer_windows();
        }
        return;
    }
    // These kernels make a cell from its value, its coverage and what the
    // whole fill shares: a row of a tile that follows one with the same
    // coverage and the same cells comes out as that one did (inside a
    // filled shape on an empty layer, every row of a tile but its first
    // two), so it takes that row's cells instead of being painted again.
    // A row past the paper whose coverage is that of the row above, or of
    // the one above that, and whose pixels are, takes that row's result
    // (inside a filled shape, every row of a tile but its first; over a
    // grating, every row but its first two): rows outside the fill are left
    // as they are. Which rows of the fill repeat a row above in each tile
    // column is found first, in bands of rows on the workers, reading the
    // mask and selection row after row as they lie in memory: compared as
    // the tiles are painted, each row of a tile lies a page or more from
    // the last and kept the painting waiting on memory.
    const int first_column = left / tile, block_count = (right + tile - 1) / tile - first_column;
    // Per row of the fill and tile column: bit 0 set when its coverage is
    // that of the row above, bit 1 when it is that of the one above that.
    // Each band clears its own rows first, on the workers. A large fill's
    // flags are new memory: the system provides it in one call first (page
    // by page as the bands wrote them, each fault took some twenty times
    // as long on a virtual machine).
    const std::size_t flag_bytes = std::size_t(bottom - top) * std::size_t(block_count);
    const auto repeats_above = std::make_unique_for_overwrite<unsigned char[]>(flag_bytes);
    constexpr std::size_t provided_flag_bytes = std::size_t(64) << 10;
    if (flag_bytes >= provided_flag_bytes)
        platform::populate_pages(repeats_above.get(), flag_bytes);
    auto same_rows = [&](int y, int other, int from, std::size_t n) {
        if (!same_bytes(mask.row(y) + from, mask.row(other) + from, n))
            return false;
        return !selection || same_bytes(selection->row(y) + from, selection->row(other) + from, n);
    };
    const std::size_t fill_width = std::size_t(right - left);
    // Row y against row y - above, in the blocks whose flags do not hold
    // the answer yet: the whole row at once first, as most rows inside a
    // shape or a grating's repeat whole.
    auto compare_blocks = [&](int y, int above, unsigned char* flags) {
        const unsigned char bit = static_cast<unsigned char>(above);
        if (same_rows(y, y - above, left, fill_width)) {
            // Eight blocks a step: inside a shape nearly every row comes
            // here.
            const std::uint64_t bits = 0x0101010101010101u * bit;
            int b = 0;
            for (; b + 8 <= block_count; b += 8) {
                std::uint64_t eight;
                std::memcpy(&eight, flags + b, 8);
                eight |= bits;
                std::memcpy(flags + b, &eight, 8);
            }
            for (; b < block_count; ++b)
                flags[b] |= bit;
            return;
        }
        for (int b = 0; b < block_count; ++b) {
            if (flags[b] & bit)
                continue;
            const int from = std::max(left, (first_column + b) * tile);
            const std::size_t n = std::size_t(std::min(right, (first_column + b) * tile + tile) - from);
            if (same_rows(y, y - above, from, n))
                flags[b] |= bit;
        }
    };
    constexpr int band_rows = 64;
    run_paper_tasks((bottom - top + band_rows - 1) / band_rows, [&](int band) {
        const int y0 = top + band * band_rows;
        std::memset(repeats_above.get() + std::size_t(y0 - top) * std::size_t(block_count), 0,
                    std::size_t(std::min(bottom, y0 + band_rows) - y0) * std::size_t(block_count));
        for (int y = std::max(y0, top + 1); y < std::min(bottom, y0 + band_rows); ++y) {
            unsigned char* flags = repeats_above.get() + std::size_t(y - top) * std::size_t(block_count);
            compare_blocks(y, 1, flags);
            if (y - 2 < top)
                continue;
            // A block like the row above, which was like the one above it,
            // is like that one (the band's first row does not look at the
            // flags of another band).
            bool compare = y == y0;
            if (y > y0) {
                const unsigned char* flags_above = flags - block_count;
                for (int b = 0; b < block_count; ++b) {
                    if (flags[b] & flags_above[b] & 1)
                        flags[b] |= 2;
                    else
                        compare = true;
                }
            }
            if (compare)
                compare_blocks(y, 2, flags);
        }
    }, repeat_band_minimum);
    // The mask's rows lie a page or more apart, too far for the processor
    // to see them coming: a tile's first row asks for all the tile's rows
    // it reads at once instead of waiting on each in turn, and its middle
    // row asks for the next tile's, which the same thread mostly takes next
    // (the first rows of a tile still waited on the mask). A row taken from
    // a row above is not painted, so the look at its coverage asks as well,
    // once a row.
    auto ask_for_tile_rows = [&](int i, int y) {
        const int c = columns[std::size_t(i)];
        const int from = std::max(left, c * tile), to = std::min(right, c * tile + tile);
        const std::size_t b = std::size_t(c - first_column);
        for (int k = std::max(y, top); k < std::min(y + tile, bottom); ++k) {
            // A row like the row above takes that row's coverage.
            if (k > y && k > top && (repeats_above[std::size_t(k - top) * std::size_t(block_count) + b] & 1))
                continue;
            __builtin_prefetch(mask.row(k) + from);
            __builtin_prefetch(mask.row(k) + to - 1);
            if (selection) {
                __builtin_prefetch(selection->row(k) + from);
                __builtin_prefetch(selection->row(k) + to - 1);
            }
        }
    };
    const std::uint64_t fill = ++fill_serial;
    auto ask_ahead = [&](int i, int y) {
        const int at = y % tile;
        asked_rows& last = last_asked_rows;
        if ((at != 0 && at != tile / 2) || (last.fill == fill && last.tile_index == i && last.y == y))
            return;
        last = {fill, i, y};
        if (at == 0)
            ask_for_tile_rows(i, y);
        else if (i + 1 < count)
            ask_for_tile_rows(i + 1, rows[std::size_t(i) + 1] * tile);
    };
    auto same_coverage_above = [&](int i, int y, int above) {
        ask_ahead(i, y);
        const bool inside = y >= top && y < bottom, above_inside = y - above >= top && y - above < bottom;
        if (!inside || !above_inside)
            return inside == above_inside;
        const int b = columns[std::size_t(i)] - first_column;
        return (repeats_above[std::size_t(y - top) * std::size_t(block_count) + std::size_t(b)] >> (above - 1) & 1) != 0;
    };
    pic.paper_tiles(columns.data(), rows.data(), count, [&](int i, int y, paper_cell* row_cells) {
        ask_ahead(i, y);
        repeated_row& last = last_painted_row;
        // A row whose mask and selection are those of the row above, which
        // this thread has just painted, takes that row's coverage: the
        // mask's row lies a page from the last one read and kept the
        // painting waiting.
        const bool follows = last.fill == fill && last.tile_index == i && last.y == y - 1;
        const bool repeats = follows && y - 1 >= top && y < bottom
            && (repeats_above[std::size_t(y - top) * std::size_t(block_count)
                              + std::size_t(columns[std::size_t(i)] - first_column)] & 1) != 0;
        covered_row row;
        if (!cover_row(i, y, row_cells, row, repeats ? last.coverage : nullptr))
            return;
        const std::size_t cell_bytes = sizeof(paper_cell) * std::size_t(row.count);
        const bool same_coverage = repeats
            || (follows && last.count == row.count
                && std::memcmp(last.coverage, row.coverage, sizeof(std::uint16_t) * std::size_t(row.count)) == 0);
        bool differed = follows && last.cells_differed;
        if (same_coverage && last.cells_kept && std::memcmp(last.before, row.cells, cell_bytes) == 0) {
            std::memcpy(row.cells, last.after, cell_bytes);
        } else {
            // Once a row of a tile had the coverage of the row above but
            // other cells (pixels that vary, as in a photograph or noise),
            // the tile's rows keep their cells no more: over a noisy picture
            // the two copies a row cost a twentieth of the fill and never
            // served. A row that finds no copy is painted, as it would be.
            differed = differed || (same_coverage && last.cells_kept);
            const bool keep = same_coverage && !differed;
            if (keep)
                std::memcpy(last.before, row.cells, cell_bytes);
            paint_row(row, y);
            if (keep)
                std::memcpy(last.after, row.cells, cell_bytes);
            last.cells_kept = keep;
        }
        last.cells_differed = differed;
        last.fill = fill;
        last.tile_index = i;
        last.y = y;
        last.count = row.count;
        if (!repeats)
            std::memcpy(last.coverage, row.coverage, sizeof(std::uint16_t) * std::size_t(row.count));
    }, same_coverage_above);
}

void BrushEngine::fill_bitmap_with_kernel(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                                          int opacity, dab_kernel kernel)
{
    fill_mask_with_kernel(whole_bitmap_view(mask), left, top, right, bottom, opacity, kernel);
}

void BrushEngine::fill_mask(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom, int opacity)
{
    const dab_kernel_id id = transparent_colour() ? dab_kernel_id::dab_erase : get_stroke_kernel();
    fill_bitmap_with_kernel(mask, left, top, right, bottom, opacity, dab_kernel_function(id));
}

void BrushEngine::erase_mask(c_bitmap<unsigned char>& mask)
{
    if (!has_paper(picture))
        return;
    fill_bitmap_with_kernel(mask, 0, 0, picture->width, picture->height, 256,
                            dab_kernel_function(dab_kernel_id::dab_erase));
}

void BrushEngine::fill_mask_with_brush(const c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                                       int bottom, int opacity)
{
    const c_brush* brush = get_stroke_brush();
    dab_kernel_id id = transparent_colour() ? dab_kernel_id::dab_erase
                                            : (brush ? brush->kernel : dab_kernel_id::dab_normal);
    fill_mask_with_kernel(mask, left, top, right, bottom, opacity, dab_kernel_function(id));
}

void BrushEngine::fill_mask_textured_with_brush(const c_bitmap_shift<unsigned char>& mask, int left, int top,
                                                int right, int bottom, int opacity,
                                                const texture_plane_view& texture)
{
    const c_brush* brush = get_stroke_brush();
    dab_kernel_id id = transparent_colour() ? dab_kernel_id::dab_erase
                                            : (brush ? brush->kernel : dab_kernel_id::dab_normal);
    fill_mask_tile(mask, left, top, right, bottom, opacity, texture, id);
}

void BrushEngine::fill_bitmap_textured_with_kernel(c_bitmap<unsigned char>& mask, int left, int top, int right,
                                                   int bottom, int opacity, const texture_plane_view& texture,
                                                   dab_kernel_id kernel)
{
    fill_mask_tile(whole_bitmap_view(mask), left, top, right, bottom, opacity, texture, kernel);
}

void BrushEngine::fill_mask_textured(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                                     int opacity, const texture_plane_view& texture)
{
    fill_bitmap_textured_with_kernel(mask, left, top, right, bottom, opacity, texture, get_stroke_kernel());
}

void BrushEngine::magic_wand_at(int x, int y)
{
    Pic* pic = picture;
    if (!has_paper(pic) || x < 0 || y < 0 || x >= pic->width || y >= pic->height)
        return;
    c_status_puts status(at_text("マジックワンド", x, y));
    // Shift forces the gap closing, which only the mask route has.
    if (!wand_antialias && wand_expand == 0 && !close_gaps && !wand_use_selection && wand_target == 0 &&
        (wand_use_all_layers || !pic->secondary_layer()) && !key_state[key_state_shift]) {
        seed_fill_selection(pic, x, y);
        return;
    }
    work_bitmaps bitmaps(*pic);
    answer_windows();
    c_fill_settings settings = fill_settings_of(true);
    c_set_cursor cursor(500);
    c_bitmap<unsigned char>* mask = seed_fill_mask(&cursor, pic, x, y, bitmaps.mask.get(), bitmaps.spare.get(), settings);
    bitmaps.written(settings);
    if (!mask)
        return;
    const c_brush* brush = get_stroke_brush();
    if (brush && get_numbered_string(setting::wand_pattern, no_pattern) == brush_texture_pattern) {
        const texture_plane_view plane = brush_texture_plane(*brush);
        if (!plane.empty())
            mask->multiply_by_texture(plane.data, plane.width, plane.height, plane.stride);
    }
    const int* r = settings.result;
    if (key_state[key_state_alt]) {
        services().show_status_text("消去");
        selection_subtract_bitmap(pic, mask);
    } else {
        services().show_status_text("塗りつぶし");
        selection_add_bitmap(pic, mask, r[0], r[2], r[1], r[3], 256, false);
    }
}

void BrushEngine::bucket_fill_at(int x, int y)
{
    Pic* pic = picture;
    if (!has_paper(pic) || x < 0 || y < 0 || x >= pic->width || y >= pic->height)
        return;
    c_status_puts status(at_text("バケツ", x, y));
    work_bitmaps bitmaps(*pic);
    answer_windows();
    c_fill_settings settings = fill_settings_of(false);
    c_set_cursor cursor(500);
    c_bitmap<unsigned char>* mask = seed_fill_mask(&cursor, pic, x, y, bitmaps.mask.get(), bitmaps.spare.get(), settings);
    bitmaps.written(settings);
    if (!mask)
        return;
    const int* r = settings.result;
    c_brush* brush = get_stroke_brush();
    if (brush && get_numbered_string(setting::bucket_pattern, no_pattern) == brush_texture_pattern) {
        const texture_plane_view plane = brush_texture_plane(*brush);
        if (!plane.empty()) {
            if (brush->iparam(bp_texture_effect) == texture_effect_colour) {
                // Coloured through the texture; Alt does not erase here.
                fill_mask_textured(*mask, r[0], r[2], r[1], r[3], bucket_opacity, plane);
                return;
            }
            mask->multiply_by_texture(plane.data, plane.width, plane.height, plane.stride);
        }
    }
    if (key_state[key_state_alt]) {
        services().show_status_text("消去");
        erase_mask(*mask);
    } else {
        services().show_status_text("塗りつぶし");
        fill_mask(*mask, r[0], r[2], r[1], r[3], bucket_opacity);
    }
}

}  // namespace paint
