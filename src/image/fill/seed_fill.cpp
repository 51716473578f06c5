#include "image/fill/seed_fill.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

#include "foundation/busy_window.h"
#include "foundation/debug_print.h"
#include "foundation/dib.h"
#include "foundation/key_state.h"
#include "foundation/services.h"
#include "foundation/set_cursor.h"
#include "foundation/settings/setting_values.h"
#include "image/blend/composite_kernels.h"
#include "image/document/pic.h"
#include "image/fill/bit_spread.h"
#include "image/fill/fill_work_bitmaps.h"
#include "image/layer/layer.h"
#include "image/mask/alpha_channel.h"
#include "image/paper/be_bitmap.h"
#include "image/paper/paper.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_ops.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/clock.h"
#include "platform/core/cpu_target.h"

namespace paint {

namespace {

// The plain form of every open_bits: one wall test a pixel.
template <class Wall>
std::uint64_t open_bits_plain(const Wall& wall, int x, int count, int y)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= std::uint64_t(!wall.is_wall(x + i, y)) << i;
    return bits;
}

#if defined(__SSE2__)
// 0xFF in every byte of v that lies in [lo, hi], unsigned.
inline __m128i bytes_inside(__m128i v, __m128i lo, __m128i hi)
{
    const __m128i out = _mm_or_si128(_mm_subs_epu8(v, hi), _mm_subs_epu8(lo, v));
    return _mm_cmpeq_epi8(out, _mm_setzero_si128());
}

// The same for 16-bit lanes.
inline __m128i lanes_inside(__m128i v, __m128i lo, __m128i hi)
{
    const __m128i out = _mm_or_si128(_mm_subs_epu16(v, hi), _mm_subs_epu16(lo, v));
    return _mm_cmpeq_epi16(out, _mm_setzero_si128());
}

inline std::uint64_t mask_of(__m128i v) { return std::uint64_t(unsigned(_mm_movemask_epi8(v))); }
#endif

// Calls f(x0, x1) for every run of set bits of the words, bit i of word k
// being column x + 64k + i, runs carried on across words.
template <class F>
void for_each_run(const std::uint64_t* bits, int words, int x, F&& f)
{
    int start = -1;
    for (int k = 0; k < words; ++k) {
        const std::uint64_t w = bits[k];
        const int base = x + 64 * k;
        int i = 0;
        while (i < 64) {
            if (start < 0) {
                const std::uint64_t rest = w >> i;
                if (!rest)
                    break;
                i += __builtin_ctzll(rest);
                start = base + i;
            }
            const std::uint64_t gaps = ~w >> i;
            if (!gaps)
                break;
            i += __builtin_ctzll(gaps);
            f(start, base + i);
            start = -1;
        }
    }
    if (start >= 0)
        f(start, x + 64 * words);
}

}  // namespace

FP_TARGET_BEGIN_AVX2
namespace {

// The open pixels of 64 of 24 bits (192 bytes from p) eight at a time: a
// lane permute gives each 128-bit half the twelve bytes of four pixels, a
// byte shuffle spreads them to four 32-bit lanes (blue, green, red, 0), and
// a lane is open when none of its bytes lies outside the bounds. The last
// eight are loaded from eight bytes earlier, so that no load passes the
// 192 bytes.
inline std::uint64_t open_eight(__m256i raw, __m256i halves, __m256i lows, __m256i highs)
{
    const __m256i pixels = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i v = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(raw, halves), pixels);
    const __m256i out = _mm256_or_si256(_mm256_subs_epu8(v, highs), _mm256_subs_epu8(lows, v));
    const __m256i open = _mm256_cmpeq_epi32(out, _mm256_setzero_si256());
    return std::uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(open))));
}

std::uint64_t open_bits_dib24_avx2(const unsigned char* p, std::uint32_t lo, std::uint32_t hi)
{
    const __m256i lows = _mm256_set1_epi32(int(lo)), highs = _mm256_set1_epi32(int(hi));
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5);
    std::uint64_t bits = 0;
    for (int part = 0; part < 7; ++part) {
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 24 * part));
        bits |= open_eight(raw, halves, lows, highs) << (8 * part);
    }
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 160));
    return bits | open_eight(last, _mm256_setr_epi32(2, 3, 4, 4, 5, 6, 7, 7), lows, highs) << 56;
}

}  // namespace
FP_TARGET_END

FP_TARGET_BEGIN_AVX512
namespace {

// The same sixteen pixels at a time, a 128-bit quarter for every four.
std::uint64_t open_bits_dib24_avx512(const unsigned char* p, std::uint32_t lo, std::uint32_t hi)
{
    const __m512i lows = _mm512_set1_epi32(int(lo)), highs = _mm512_set1_epi32(int(hi));
    const __m512i pixels =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    const __m512i quarters = _mm512_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
    const __m512i last_quarters = _mm512_setr_epi32(4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15, 15);
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
        // The last sixteen from sixteen bytes earlier, inside the 192.
        const __m512i raw = _mm512_loadu_si512(p + (part < 3 ? 48 * part : 128));
        const __m512i spread = _mm512_permutexvar_epi32(part < 3 ? quarters : last_quarters, raw);
        const __m512i v = _mm512_shuffle_epi8(spread, pixels);
        const __m512i out = _mm512_or_si512(_mm512_subs_epu8(v, highs), _mm512_subs_epu8(lows, v));
        bits |= std::uint64_t(_mm512_testn_epi32_mask(out, out)) << (16 * part);
    }
    return bits;
}

}  // namespace
FP_TARGET_END

namespace {

// The whole-word test of a 24-bit picture on the kernels of one set; null
// for the SSE2 one, which open_bits holds.
auto wide_open_bits(instruction_set set) -> std::uint64_t (*)(const unsigned char*, std::uint32_t, std::uint32_t)
{
    return set >= instruction_set::avx512 ? open_bits_dib24_avx512
        : set >= instruction_set::avx2    ? open_bits_dib24_avx2
                                          : nullptr;
}

}  // namespace

// ---- sources and wall tests ----

c_src_dib24::c_src_dib24(const c_dib24_base* image, int width, int height)
    : image(image), width(width), height(height)
{
    if (!image)
        return;
    // Bottom-up and top-down images alike: the step between two rows.
    const unsigned char* first = dib_row(image, y_offset);
    origin = first + 3 * x_offset;
    row_step = dib_row(image, y_offset + 1) - first;
}

c_src_dib24::bound_check_col_range::bound_check_col_range(const c_src_dib24& source, std::uint32_t seed,
                                                           int t)
    : source(&source)
{
    const int r = int(seed & 0xFF), g = int((seed >> 8) & 0xFF), b = int((seed >> 16) & 0xFF);
    min_b = std::max(0, b - t), max_b = std::min(255, b + t);
    min_g = std::max(0, g - t), max_g = std::min(255, g + t);
    min_r = std::max(0, r - t), max_r = std::min(255, r + t);
    const int lo[3] = {min_b, min_g, min_r}, hi[3] = {max_b, max_g, max_r};
    for (int i = 0; i < 48; ++i)
        lo_bytes_[i] = std::uint8_t(lo[i % 3]), hi_bytes_[i] = std::uint8_t(hi[i % 3]);
    lo_lane_ = std::uint32_t(min_b | min_g << 8 | min_r << 16);
    hi_lane_ = std::uint32_t(max_b | max_g << 8 | max_r << 16);
    wide_ = wide_open_bits(simd_kernels_enabled() ? kernel_instruction_set() : instruction_set::sse2);
}

std::uint64_t c_src_dib24::bound_check_col_range::open_bits(int x, int count, int y) const
{
#if defined(__SSE2__)
    if (count == 64) {
        // Sixteen pixels are 48 bytes, three loads whose bytes repeat blue,
        // green, red from a different place each.
        __m128i los[3], his[3];
        for (int i = 0; i < 3; ++i) {
            los[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(lo_bytes_ + 16 * i));
            his[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(hi_bytes_ + 16 * i));
        }
        const unsigned char* p = source->pixel(x, y);
        std::uint64_t bits = 0;
        for (int part = 0; part < 4; ++part, p += 48) {
            std::uint64_t in = 0;
            for (int i = 0; i < 3; ++i)
                in |= mask_of(bytes_inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), los[i],
                                           his[i]))
                      << (16 * i);
            // A pixel is open when its three bytes are: bit 3k of t for
            // pixel k, then every third bit gathered into the low 16.
            std::uint64_t t = in & (in >> 1) & (in >> 2) & 0x249249249249u;
            t = (t | (t >> 2)) & 0xC30C30C30C3u;
            t = (t | (t >> 4)) & 0xF00F00F00Fu;
            t = (t | (t >> 8)) & 0xFF0000FFu;
            t = (t | (t >> 16)) & 0xFFFFu;
            bits |= t << (16 * part);
        }
        return bits;
    }
#endif
    return open_bits_plain(*this, x, count, y);
}

std::uint64_t c_src_dib24::bound_check_col_range::open_bits_on(instruction_set set, int x, int count, int y) const
{
    const auto wide = wide_open_bits(set);
    if (count == 64 && wide)
        return wide(source->pixel(x, y), lo_lane_, hi_lane_);
    return open_bits(x, count, y);
}

c_src_color_bitmap::c_src_color_bitmap(const be_bitmap* bitmap, int width, int height)
    : bitmap(bitmap), width(width), height(height)
{
}

c_src_color_bitmap::bound_check_col_range::bound_check_col_range(const c_src_color_bitmap& source,
                                                                  std::uint32_t seed, int t)
    : source(&source)
{
    // to_color16: every byte x 256.
    const int r = int(seed & 0xFF) * 256, g = int((seed >> 8) & 0xFF) * 256, b = int((seed >> 16) & 0xFF) * 256;
    const int a = int(seed >> 24) * 256;
    const int d = t * 256;
    if (a == 0) {
        min_b = min_g = min_r = 0;
        max_b = max_g = max_r = INT_MAX;
        min_a = 0;
        max_a = std::min(0xFFFF, d);
        set_lanes();
        return;
    }
    min_b = std::max(0, b - d), max_b = std::min(0xFFFF, b + d);
    min_g = std::max(0, g - d), max_g = std::min(0xFFFF, g + d);
    min_r = std::max(0, r - d), max_r = std::min(0xFFFF, r + d);
    min_a = std::max(1, a - d), max_a = std::min(0xFFFF, a + d);
    set_lanes();
}

void c_src_color_bitmap::bound_check_col_range::set_lanes()
{
    // Every cell value lies in 0..0xFFFF, so wider bounds clamp to it.
    const int lo[6] = {min_a, min_b, min_g, min_r, 0, 0};
    const int hi[6] = {max_a, max_b, max_g, max_r, 0xFFFF, 0xFFFF};
    for (int i = 0; i < 24; ++i) {
        lo_lanes_[i] = std::uint16_t(std::clamp(lo[i % 6], 0, 0xFFFF));
        hi_lanes_[i] = std::uint16_t(std::clamp(hi[i % 6], 0, 0xFFFF));
    }
}

std::uint64_t c_src_color_bitmap::bound_check_col_range::open_bits(int x, int count, int y) const
{
#if defined(__SSE2__)
    static_assert(sizeof(paper_cell) == 12, "four cells are three loads");
    if (count == 64) {
        // Four cells are 48 bytes, three loads of eight lanes.
        __m128i los[3], his[3];
        for (int i = 0; i < 3; ++i) {
            los[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(lo_lanes_ + 8 * i));
            his[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(hi_lanes_ + 8 * i));
        }
        const unsigned char* p = reinterpret_cast<const unsigned char*>(source->bitmap->row(y) + x);
        std::uint64_t bits = 0;
        for (int part = 0; part < 16; ++part, p += 48) {
            std::uint64_t in = 0;
            for (int i = 0; i < 3; ++i)
                in |= mask_of(lanes_inside(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), los[i],
                                           his[i]))
                      << (16 * i);
            // Twelve mask bits a cell.
            for (int c = 0; c < 4; ++c)
                bits |= std::uint64_t(((in >> (12 * c)) & 0xFFF) == 0xFFF) << (4 * part + c);
        }
        return bits;
    }
#endif
    return open_bits_plain(*this, x, count, y);
}

c_src_bitmap_byte::c_src_bitmap_byte(const c_bitmap<unsigned char>* bitmap)
    : bitmap(bitmap), width(int(bitmap->width)), height(bitmap->height)
{
}

std::uint64_t bound_check_bitmap::open_bits(int x, int count, int y) const
{
#if defined(__SSE2__)
    if (count == 64) {
        const unsigned char* p = source->bitmap->row(y) + x;
        std::uint64_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= mask_of(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)),
                                           _mm_setzero_si128()))
                    << (16 * i);
        return bits;
    }
#endif
    return open_bits_plain(*this, x, count, y);
}

// ---- fillers ----

c_fill_select_obj::c_fill_select_obj(Pic* doc, unsigned char value)
    : value(value), doc(doc), selection(doc->selection_bitmap())
{
}

void c_fill_select_obj::fill_span(int x0, int x1, int y, unsigned char* visited_row)
{
    doc->selection_exists = 1;
    doc->prepare_paper_rect_undo(x0, y, x1 - x0, 1);
    // A marked pixel of the run was written with the same value by this
    // fill, so the whole run is written at once.
    std::memset(selection->row(y) + x0, value, std::size_t(x1 - x0));
    std::memset(visited_row + x0, 1, std::size_t(x1 - x0));
}

void c_fill_select_obj::fill_bits(int y, int x, const std::uint64_t* bits, int words)
{
    // Runs carry on across words, so each whole run is one span.
    for_each_run(bits, words, x, [&](int x0, int x1) {
        doc->selection_exists = 1;
        doc->prepare_paper_rect_undo(x0, y, x1 - x0, 1);
        std::memset(selection->row(y) + x0, value, std::size_t(x1 - x0));
    });
}

void c_fill_bitmap_obj::fill_span(int x0, int x1, int y, unsigned char* visited_row)
{
    // As above: a marked pixel already holds 255.
    std::memset(target->row(y) + x0, 255, std::size_t(x1 - x0));
    std::memset(visited_row + x0, 1, std::size_t(x1 - x0));
}

void c_fill_bitmap_obj::fill_bits(int y, int x, const std::uint64_t* bits, int words)
{
    spread_bits(target->row(y), int(target->width), x, bits, words);
}

// ---- the span stack ----

namespace {

constexpr std::int32_t initial_spans = 10000;
std::int32_t peak_spans = 0;

}  // namespace

std::int32_t seed_fill_peak_stack() { return peak_spans; }
void reset_seed_fill_peak_stack() { peak_spans = 0; }

seed_fill_stack::seed_fill_stack()
{
    std::size_t bytes = 0;
    spans = static_cast<span*>(fill_bitmaps().take_block(bytes));
    block_spans_ = bytes / sizeof(span);
    if (block_spans_ < std::size_t(initial_spans)) {
        std::free(spans);
        spans = static_cast<span*>(std::malloc(sizeof(span) * initial_spans));
        block_spans_ = spans ? initial_spans : 0;
    }
    capacity = spans ? initial_spans : 0;
}

seed_fill_stack::~seed_fill_stack()
{
    fill_bitmaps().give_back_block(spans, block_spans_ * sizeof(span));
    peak_spans = std::max(peak_spans, peak);
}

bool seed_fill_stack::grow()
{
    const std::int64_t grown = capacity ? std::int64_t(capacity) * 2 : initial_spans;
    if (grown > INT_MAX) {
        debug_print("memory alloc error");
        return false;
    }
    if (std::size_t(grown) > block_spans_) {
        void* more = std::realloc(spans, sizeof(span) * std::size_t(grown));
        if (!more) {
            debug_print("memory alloc error");
            return false;
        }
        spans = static_cast<span*>(more);
        block_spans_ = std::size_t(grown);
    }
    capacity = std::int32_t(grown);
    return true;
}

// ---- the span fill ----

template <class Source, class Wall, class Filler>
c_seed_fill<Source, Wall, Filler>::c_seed_fill(const Source& source, const Wall& wall, const Filler& filler,
                                               int width, int height)
    : wall(wall)
    , filler(filler)
    , source(&source)
    , width(width)
    , height(height)
    , visited(width, height)
    , region_bottom(height)
    , region_right(width)
{
    // Nothing is written until a fill runs.
    visited.written(0, 0, 0, 0);
}

template <class Source, class Wall, class Filler>
c_seed_fill<Source, Wall, Filler>::~c_seed_fill()
{
    // Every visited mark lies inside the filled rectangle, which grows
    // before a span is marked.
    if (marked_bytes_)
        visited.written(filled_left, filled_top, filled_right, filled_bottom);
    if (marks_) {
        const int top = std::max(filled_top, region_top), bottom = std::min(filled_bottom, region_bottom);
        if (top < bottom)
            std::memset(marks_row(top), 0, std::size_t(bottom - top) * std::size_t(words_) * sizeof(std::uint64_t));
        fill_bitmaps().give_back_zeroed_block(marks_, marks_bytes_);
    }
}

template <class Source, class Wall, class Filler>
int c_seed_fill<Source, Wall, Filler>::scan_left(int x, int y) const
{
    for (int p = x - 1; p >= region_left; --p)
        if (wall.is_wall(p, y))
            return p + 1;
    return region_left;
}

template <class Source, class Wall, class Filler>
int c_seed_fill<Source, Wall, Filler>::scan_right(int x, int y) const
{
    for (int p = x; p < region_right; ++p)
        if (wall.is_wall(p, y))
            return p;
    return region_right;
}

namespace {

// The bits of open that lie in a run of open holding a bit of seeds (seeds
// lie inside open).
inline std::uint64_t runs_holding(std::uint64_t seeds, std::uint64_t open)
{
    // Upwards: adding the seeds carries through the rest of each run.
    std::uint64_t gen = (open & ~(open + seeds)) | seeds;
    // Downwards: each step reaches twice as far through open bits.
    std::uint64_t through = open;
    gen |= through & (gen >> 1);
    through &= through >> 1;
    gen |= through & (gen >> 2);
    through &= through >> 2;
    gen |= through & (gen >> 4);
    through &= through >> 4;
    gen |= through & (gen >> 8);
    through &= through >> 8;
    gen |= through & (gen >> 16);
    through &= through >> 16;
    gen |= through & (gen >> 32);
    return gen;
}

constexpr std::uint64_t all_bits = ~std::uint64_t(0);

// Bits from and after bit `from` to before bit `to` of a word.
inline std::uint64_t bit_range(int from, int to)
{
    const std::uint64_t below_to = to >= 64 ? all_bits : (std::uint64_t(1) << to) - 1;
    return below_to & (all_bits << from);
}

}  // namespace

template <class Source, class Wall, class Filler>
std::uint64_t c_seed_fill<Source, Wall, Filler>::open_word(int y, int k)
{
    open_row_cache& cache = open_[y & 1];
    if (cache.row[std::size_t(k)] != y) {
        const int base = 64 * (first_word_ + k);
        const int x0 = std::max(region_left, base), x1 = std::min(region_right, base + 64);
        cache.bits[std::size_t(k)] = x1 > x0 ? wall.open_bits(x0, x1 - x0, y) << (x0 - base) : 0;
        cache.row[std::size_t(k)] = y;
    }
    return cache.bits[std::size_t(k)];
}

template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::add_found(int k, std::uint64_t bits)
{
    found_[std::size_t(k)] |= bits;
    found_lo_ = std::min(found_lo_, k);
    found_hi_ = std::max(found_hi_, k);
}

// Fills the whole runs of row y that hold a seed of word k, on into the
// words beside it while a run reaches a word's end.
template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::grow_word(int y, int k, std::uint64_t seeds)
{
    std::uint64_t* marks = marks_row(y);
    const std::uint64_t grown = runs_holding(seeds, open_word(y, k) & ~marks[k]);
    marks[k] |= grown;
    add_found(k, grown);
    // A run is filled whole, so the first pixel past a word's end is either
    // unfilled or a wall.
    std::uint64_t edge = grown;
    for (int j = k + 1; edge >> 63 && j < words_; ++j) {
        const std::uint64_t open = open_word(y, j) & ~marks[j];
        edge = open & ~(open + 1);  // the run from bit 0
        if (!edge)
            break;
        marks[j] |= edge;
        add_found(j, edge);
    }
    edge = grown;
    for (int j = k - 1; edge & 1 && j >= 0; --j) {
        const std::uint64_t open = open_word(y, j) & ~marks[j];
        if (!(open >> 63))
            break;
        const std::uint64_t walls = ~open;
        edge = walls ? all_bits << (64 - __builtin_clzll(walls)) : all_bits;  // the run down from bit 63
        marks[j] |= edge;
        add_found(j, edge);
    }
}

// The pixels of row y filled from the checked columns: every pixel under
// them that is neither a wall nor filled grows into its whole run. Fills
// them and widens the filled rectangle; false when there were none.
template <class Source, class Wall, class Filler>
bool c_seed_fill<Source, Wall, Filler>::sweep_row(int y, int dir)
{
    const std::uint64_t* marks = marks_row(y);
    for (int k = checked_lo_; k <= checked_hi_; ++k) {
        const std::uint64_t under = checked_[std::size_t(k)] & ~marks[k];
        if (!under)
            continue;
        const std::uint64_t seeds = under & open_word(y, k);
        if (seeds)
            grow_word(y, k, seeds);
    }
    if (found_hi_ < found_lo_) {
        if (checked_lo_ <= checked_hi_)
            std::fill(checked_.begin() + checked_lo_, checked_.begin() + checked_hi_ + 1, 0);
        checked_lo_ = words_, checked_hi_ = -1;
        return false;
    }
    const int x = 64 * first_word_;
    filled_top = std::min(y, filled_top);
    filled_bottom = std::max(y + 1, filled_bottom);
    filled_left = std::min(filled_left, x + 64 * found_lo_ + __builtin_ctzll(found_[std::size_t(found_lo_)]));
    filled_right = std::max(filled_right, x + 64 * found_hi_ + 64 - __builtin_clzll(found_[std::size_t(found_hi_)]));
    filler.fill_bits(y, x + 64 * found_lo_, found_.data() + found_lo_, found_hi_ - found_lo_ + 1);
    push_leaks(y, dir);
    checked_.swap(found_);
    checked_lo_ = found_lo_, checked_hi_ = found_hi_;
    found_lo_ = words_, found_hi_ = -1;
    return true;
}

// The pixels just filled in row y that lie outside the checked columns
// border pixels of the row behind that nobody has searched from this side;
// its runs that are neither walls nor filled there wait on the other
// direction's stack. Leaves checked_ all zero.
template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::push_leaks(int y, int dir)
{
    const int back = y - dir;
    const int lo = std::min(checked_lo_, found_lo_), hi = std::max(checked_hi_, found_hi_);
    if (back >= region_top && back < region_bottom) {
        const std::uint64_t* back_marks = marks_row(back);
        bool any = false;
        for (int k = found_lo_; k <= found_hi_; ++k) {
            std::uint64_t leak = found_[std::size_t(k)] & ~checked_[std::size_t(k)];
            if (leak)
                leak &= open_word(back, k) & ~back_marks[k];
            checked_[std::size_t(k)] = leak;
            any = any || leak;
        }
        if (any) {
            seed_fill_stack& behind = dir > 0 ? stack_up : stack;
            for_each_run(checked_.data() + found_lo_, found_hi_ - found_lo_ + 1, 64 * (first_word_ + found_lo_),
                         [&](int x0, int x1) { behind.push(x0, x1, back); });
        }
    }
    std::fill(checked_.begin() + lo, checked_.begin() + hi + 1, 0);
}

// The filled area is the seed's connected part of the non-wall pixels: what
// is searched depends only on the source and on the marks, never on the
// order the runs are found in. So the rows are swept in order, a row of
// 64-pixel words at a time, instead of taking one span at a time from a
// stack that grows by a row's worth of spans at every step (millions of
// spans on a fine grating, each a cache miss by the time it comes back).
//
// A sweep carries the pixels it filled in one row to the next: every pixel
// under them is searched, and each one that is neither a wall nor filled
// grows into its whole run. The part of a new run that lies outside the
// pixels it grew from borders pixels of the row behind that nobody has
// searched from here; those wait on the other direction's stack. Every
// filled pixel thus has its four neighbours searched, and each column of a
// filled run is searched once in each neighbouring row.
template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::sweep(int x0, int x1, int y, int dir, c_set_cursor* cursor)
{
    const int x = 64 * first_word_;
    checked_lo_ = (x0 - x) / 64, checked_hi_ = (x1 - 1 - x) / 64;
    for (int k = checked_lo_; k <= checked_hi_; ++k)
        checked_[std::size_t(k)] = bit_range(std::max(0, x0 - x - 64 * k), std::min(64, x1 - x - 64 * k));
    for (;;) {
        if (cursor && y % 128 == 0)
            cursor->update();
        // A big picture's fill answers between rows, as its other steps do.
        if (y % 64 == 0)
            answer_windows();
        if (!sweep_row(y, dir))
            return;
        y += dir;
        if (y < region_top || y >= region_bottom) {
            std::fill(checked_.begin() + checked_lo_, checked_.begin() + checked_hi_ + 1, 0);
            return;
        }
    }
}

template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::fill(int x, int y, bool use_size, int size, bool contiguous,
                                             c_set_cursor* cursor)
{
    if (use_size) {
        region_top = std::max(0, y - size), region_bottom = std::min(height, y + size);
        region_left = std::max(0, x - size), region_right = std::min(width, x + size);
    } else {
        region_top = 0, region_bottom = height, region_left = 0, region_right = width;
    }
    filled_left = x, filled_right = x + 1, filled_top = y, filled_bottom = y + 1;
    // The visited bitmap arrives cleared.
    if (!contiguous) {
        fill_all();
        return;
    }
    // A seed outside the searched image, or on a wall, has no area: the
    // scans would otherwise fill the run left of it.
    if (x < region_left || x >= region_right || y < region_top || y >= region_bottom || wall.is_wall(x, y))
        return;
    first_word_ = region_left / 64;
    words_ = (region_right - 1) / 64 - first_word_ + 1;
    const std::size_t wanted =
        std::size_t(region_bottom - region_top) * std::size_t(words_) * sizeof(std::uint64_t);
    marks_ = static_cast<std::uint64_t*>(fill_bitmaps().take_zeroed_block(wanted, marks_bytes_));
    if (!marks_) {
        debug_print("memory alloc error");
        return;
    }
    checked_.assign(std::size_t(words_), 0);
    found_.assign(std::size_t(words_), 0);
    for (open_row_cache& cache : open_) {
        cache.bits.assign(std::size_t(words_), 0);
        cache.row.assign(std::size_t(words_), INT_MIN);
    }
    checked_lo_ = found_lo_ = words_, checked_hi_ = found_hi_ = -1;
    if (cursor)
        cursor->update();
    // The seed's run, then a sweep each way from under it.
    const int k = x / 64 - first_word_;
    grow_word(y, k, std::uint64_t(1) << (x % 64));
    const int left = 64 * (first_word_ + found_lo_) + __builtin_ctzll(found_[std::size_t(found_lo_)]);
    const int right = 64 * (first_word_ + found_hi_) + 64 - __builtin_clzll(found_[std::size_t(found_hi_)]);
    filled_left = std::min(filled_left, left), filled_right = std::max(filled_right, right);
    filler.fill_bits(y, 64 * (first_word_ + found_lo_), found_.data() + found_lo_, found_hi_ - found_lo_ + 1);
    std::fill(found_.begin() + found_lo_, found_.begin() + found_hi_ + 1, 0);
    found_lo_ = words_, found_hi_ = -1;
    if (y + 1 < region_bottom)
        stack.push(left, right, y + 1);
    if (y - 1 >= region_top)
        stack_up.push(left, right, y - 1);
    seed_fill_stack::span s;
    for (;;) {
        if (stack.pop(s))
            sweep(s.x0, s.x1, s.y, 1, cursor);
        else if (stack_up.pop(s))
            sweep(s.x0, s.x1, s.y, -1, cursor);
        else
            return;
    }
}

template <class Source, class Wall, class Filler>
void c_seed_fill<Source, Wall, Filler>::fill_all()
{
    marked_bytes_ = true;
    filled_left = region_left, filled_right = region_right;
    filled_top = region_top, filled_bottom = region_bottom;
    for (int y = region_top; y < region_bottom; ++y) {
        if (y % 64 == 0)
            answer_windows();
        unsigned char* seen = visited->row(y);
        int x = region_left;
        while (x < region_right) {
            while (x < region_right && wall.is_wall(x, y))
                ++x;
            const int q = x;
            while (x < region_right && !wall.is_wall(x, y))
                ++x;
            if (x > q)
                filler.fill_span(q, x, y, seen);
        }
    }
}

template class c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_select_obj>;
template class c_seed_fill<c_src_dib24, c_src_dib24::wide_check_col_range, c_fill_select_obj>;
template class c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_select_obj>;
template class c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj>;
template class c_seed_fill<c_src_dib24, c_src_dib24::bound_check_col_range, c_fill_bitmap_obj>;
template class c_seed_fill<c_src_dib24, c_src_dib24::wide_check_col_range, c_fill_bitmap_obj>;
template class c_seed_fill<c_src_color_bitmap, c_src_color_bitmap::bound_check_col_range, c_fill_bitmap_obj>;

namespace {

// One instance run from (x, y); the filled rectangle of a mask fill goes to
// the settings' result.
template <class Source, class Wall, class Filler>
void run_seed_fill(const Source& source, const Wall& wall, const Filler& filler, int width, int height, int x,
                   int y, bool use_size, int size, bool contiguous, c_set_cursor* cursor, int* result)
{
    c_seed_fill<Source, Wall, Filler> fill(source, wall, filler, width, height);
    fill.fill(x, y, use_size, size, contiguous, cursor);
    if (result) {
        result[0] = fill.filled_left, result[1] = fill.filled_right;
        result[2] = fill.filled_top, result[3] = fill.filled_bottom;
    }
}

void fill_over_walls(const c_bitmap<unsigned char>& walls, c_bitmap<unsigned char>* target, int x, int y,
                     const c_fill_settings& s, c_set_cursor* cursor, int* result)
{
    c_src_bitmap_byte source(&walls);
    run_seed_fill(source, bound_check_bitmap(source), c_fill_bitmap_obj(target), source.width, source.height, x,
                  y, s.use_size, s.size, s.contiguous, cursor, result);
}

// Every tile of the current layer in the paper, for the colour route.
void preload_current_layer(Pic* doc)
{
    for (int r = 0; r < doc->tile_rows; ++r) {
        for (int c = 0; c < doc->tile_columns; ++c)
            doc->preload_paper_tile(c, r);
        answer_windows();
    }
}

// The threshold walls of a one-channel block: 255 where value > limit.
void walls_over(c_bitmap<unsigned char>& walls, int x0, int y0, int x1, int y1, int limit,
                const unsigned char* values, int stride, int vx, int vy)
{
    for (int y = y0; y < y1; ++y) {
        const unsigned char* v = values + std::ptrdiff_t(y - vy) * stride;
        unsigned char* w = walls.row(y);
        for (int x = x0; x < x1; ++x)
            if (v[x - vx] > limit)
                w[x] = 255;
    }
}

void selection_walls(c_bitmap<unsigned char>& walls, Pic* doc, int x0, int y0, int x1, int y1, int limit)
{
    c_bitmap_shift<unsigned char>* sel = doc->selection_bitmap();
    if (sel)
        walls_over(walls, x0, y0, x1, y1, limit, sel->data, sel->stride, 0, 0);
}

struct tile_box {
    int x0, y0, x1, y1;
};

tile_box tile_bounds(const Pic* doc, int c, int r)
{
    return {c * 64, r * 64, std::min(doc->width, c * 64 + 64), std::min(doc->height, r * 64 + 64)};
}

// The search region of the settings around (x, y).
void set_region(const Pic* doc, int x, int y, c_fill_settings& s)
{
    if (s.use_size) {
        s.region[0] = std::max(0, x - s.size), s.region[1] = std::min(doc->width, x + s.size);
        s.region[2] = std::max(0, y - s.size), s.region[3] = std::min(doc->height, y + s.size);
    } else {
        s.region[0] = 0, s.region[1] = doc->width, s.region[2] = 0, s.region[3] = doc->height;
    }
}

bool channel_target(const Pic* doc, const c_fill_settings& s) { return s.target == 1 && !doc->alpha_channels.empty(); }

bool can_search(const Pic* doc) { return doc && doc->paper() && (doc->secondary_layer() || doc->current_layer()); }

// A seed outside the picture has nothing to grow from (and no colour to read).
bool can_search_from(const Pic* doc, int x, int y)
{
    return can_search(doc) && x >= 0 && y >= 0 && x < doc->width && y < doc->height;
}

// The wall mask of the wall route.
void build_walls(c_bitmap<unsigned char>& walls, Pic* doc, int x, int y, const c_fill_settings& s)
{
    if (channel_target(doc, s)) {
        AlphaChannel* channel = doc->current_alpha ? doc->current_alpha : doc->alpha_channels[0];
        build_channel_walls(walls, doc, channel, s);
    } else if (!s.all_layers) {
        Layer* layer = doc->secondary_layer() ? doc->secondary_layer() : doc->current_layer();
        build_layer_walls(walls, doc, layer, layer_seed_color(layer, x, y), s);
    } else {
        build_composite_walls(walls, doc, composite_seed_color(doc, x, y), s);
    }
}

// Steps after the fill: the result grown by the margin and clamped, then
// antialias and expand, each from the current bitmap into the spare.
c_bitmap<unsigned char>* finish_mask(Pic* doc, c_bitmap<unsigned char>* mask, c_bitmap<unsigned char>* spare,
                                     c_fill_settings& s, int margin)
{
    int* r = s.result;
    r[0] = std::max(0, r[0] - margin), r[1] = std::min(doc->width, r[1] + margin);
    r[2] = std::max(0, r[2] - margin), r[3] = std::min(doc->height, r[3] + margin);
    // The spare comes unprovided: the steps write only the 64 x 64 blocks
    // that cover the result, often a small part of a large picture.
    if (s.antialias || s.expand >= 1)
        provide_bitmap_rows(*spare, r[2] / 64 * 64, (r[3] + 63) / 64 * 64);
    if (s.antialias) {
        services().show_status_text("アンチエイリアス");
        spare->grow_one_pixel(*mask, r[0], r[2], r[1], r[3]);
        std::swap(mask, spare);
    }
    if (s.expand >= 1) {
        services().show_status_text("拡張");
        // dilate_from takes inclusive ends.
        spare->dilate_from(*mask, s.expand, r[0], r[2], r[1] - 1, r[3] - 1);
        std::swap(mask, spare);
    }
    return mask;
}

int margin_of(const c_fill_settings& s) { return s.antialias ? s.expand + 1 : s.expand; }

}  // namespace

// ---- seed colours and wall masks ----

std::uint32_t layer_seed_color(Layer* layer, int x, int y)
{
    const layer_pixel p = get_layer_pixel(layer, x, y);
    return std::uint32_t(p.red) | std::uint32_t(p.green) << 8 | std::uint32_t(p.blue) << 16 |
           std::uint32_t(p.alpha) << 24;
}

std::uint32_t composite_seed_color(const Pic* doc, int x, int y)
{
    std::uint8_t rgb[3] = {0, 0, 0};
    doc->composite_color_at(x, y, rgb);
    return std::uint32_t(rgb[0]) | std::uint32_t(rgb[1]) << 8 | std::uint32_t(rgb[2]) << 16 | 0xFF000000u;
}

void build_channel_walls(c_bitmap<unsigned char>& walls, Pic* doc, AlphaChannel* channel,
                         const c_fill_settings& s)
{
    for (int r = 0; r < doc->tile_rows; ++r, answer_windows())
        for (int c = 0; c < doc->tile_columns; ++c) {
            const tile_box b = tile_bounds(doc, c, r);
            if (s.use_selection && doc->selection_exists)
                selection_walls(walls, doc, b.x0, b.y0, b.x1, b.y1, s.tolerance);
            const t_tile<64, 1>* tile = channel && channel->tiles ? channel->tiles->tile_at(c, r) : nullptr;
            if (!tile || !tile->data)
                continue;
            t_tile_r<64, 1> px(tile);
            if (px.pixels)
                walls_over(walls, b.x0, b.y0, b.x1, b.y1, s.tolerance, px.pixels, 64, b.x0, b.y0);
        }
}

void build_layer_walls(c_bitmap<unsigned char>& walls, Pic* doc, Layer* layer, std::uint32_t seed,
                       const c_fill_settings& s)
{
    const int t = s.tolerance;
    // Bounds of blue, green, red, alpha (tile byte order).
    const int seed_channel[4] = {int((seed >> 16) & 0xFF), int((seed >> 8) & 0xFF), int(seed & 0xFF),
                                 int(seed >> 24)};
    int lo[4], hi[4];
    for (int i = 0; i < 4; ++i)
        lo[i] = std::max(0, seed_channel[i] - t), hi[i] = std::min(255, seed_channel[i] + t);
    const bool transparent_matches = lo[3] == 0;
    for (int r = 0; r < doc->tile_rows; ++r, answer_windows())
        for (int c = 0; c < doc->tile_columns; ++c) {
            const tile_box b = tile_bounds(doc, c, r);
            if (s.use_selection && doc->selection_exists)
                selection_walls(walls, doc, b.x0, b.y0, b.x1, b.y1, t);
            const auto* tile = layer ? layer->display_tile(c, r) : nullptr;
            std::unique_ptr<t_tile_r<64, 4>> px;
            if (tile_has_data(tile))
                px = std::make_unique<t_tile_r<64, 4>>(tile);
            if (!px || !px->pixels) {
                // No pixels: fully transparent.
                if (!transparent_matches)
                    walls.fill_box(b.x0, b.y0, b.x1, b.y1, 255);
                continue;
            }
            for (int y = b.y0; y < b.y1; ++y) {
                const unsigned char* p = px->pixels + (y - b.y0) * 64 * 4;
                unsigned char* w = walls.row(y);
                for (int x = b.x0; x < b.x1; ++x, p += 4) {
                    if (transparent_matches && p[3] == 0) {
                        w[x] = 0;
                        continue;
                    }
                    if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] ||
                        p[2] > hi[2] || p[3] < lo[3] || p[3] > hi[3])
                        w[x] = 255;
                }
            }
        }
}

void build_composite_walls(c_bitmap<unsigned char>& walls, Pic* doc, std::uint32_t seed, const c_fill_settings& s)
{
    c_src_dib24 source(doc->composite.get(), doc->width, doc->height);
    c_src_dib24::bound_check_col_range bounds(source, seed, s.tolerance);
    c_bitmap_shift<unsigned char>* sel = s.use_selection ? doc->selection_bitmap() : nullptr;
    for (int y = 0; y < doc->height; ++y) {
        if (y % 64 == 0)
            answer_windows();
        unsigned char* w = walls.row(y);
        const unsigned char* sr = sel ? sel->row(y) : nullptr;
        for (int x = 0; x < doc->width; ++x)
            if (bounds.is_wall(x, y) || (sr && sr[x] > 32))
                w[x] = 255;
    }
}

// ---- entry points ----

void seed_fill_selection(Pic* doc, int x, int y)
{
    c_set_cursor cursor(500);
    if (!can_search_from(doc, x, y))
        return;
    const unsigned char value = key_state[key_state_alt] ? 0 : 255;
    services().show_status_text("マジックワンド1");
    c_fill_select_obj filler(doc, value);
    if (!filler.selection)
        return;
    if (wand_use_all_layers) {
        c_src_dib24 source(doc->composite.get(), doc->width, doc->height);
        c_src_dib24::bound_check_col_range wall(source, composite_seed_color(doc, x, y), wand_tolerance);
        if (wall.has_wide())
            run_seed_fill(source, c_src_dib24::wide_check_col_range(wall), filler, doc->width, doc->height, x, y,
                          wand_use_size, wand_size, wand_contiguous, &cursor, nullptr);
        else
            run_seed_fill(source, wall, filler, doc->width, doc->height, x, y, wand_use_size, wand_size,
                          wand_contiguous, &cursor, nullptr);
    } else {
        preload_current_layer(doc);
        c_src_color_bitmap source(doc->paper_bitmap(), doc->width, doc->height);
        c_src_color_bitmap::bound_check_col_range wall(source, layer_seed_color(doc->current_layer(), x, y),
                                                        wand_tolerance);
        run_seed_fill(source, wall, filler, doc->width, doc->height, x, y, wand_use_size, wand_size,
                      wand_contiguous, &cursor, nullptr);
    }
}

c_bitmap<unsigned char>* seed_fill_mask(c_set_cursor* cursor, Pic* doc, int x, int y, c_bitmap<unsigned char>* mask,
                                        c_bitmap<unsigned char>* spare, c_fill_settings& s)
{
    if (s.close_gaps || key_state[key_state_shift])
        return seed_fill_mask_closing(cursor, doc, x, y, mask, spare, s);
    if (!can_search_from(doc, x, y))
        return nullptr;
    set_region(doc, x, y, s);
    const int margin = margin_of(s);
    services().show_status_text("シードフィル");
    // The mask arrives cleared, so the region grown by the margin already
    // reads 0.
    if (!s.use_selection && !channel_target(doc, s) && (!doc->secondary_layer() || s.all_layers)) {
        if (!s.all_layers) {
            preload_current_layer(doc);
            c_src_color_bitmap source(doc->paper_bitmap(), doc->width, doc->height);
            c_src_color_bitmap::bound_check_col_range wall(source, layer_seed_color(doc->current_layer(), x, y),
                                                            s.tolerance);
            run_seed_fill(source, wall, c_fill_bitmap_obj(mask), doc->width, doc->height, x, y, s.use_size,
                          s.size, s.contiguous, cursor, s.result);
        } else {
            c_src_dib24 source(doc->composite.get(), doc->width, doc->height);
            c_src_dib24::bound_check_col_range wall(source, composite_seed_color(doc, x, y), s.tolerance);
            if (wall.has_wide())
                run_seed_fill(source, c_src_dib24::wide_check_col_range(wall), c_fill_bitmap_obj(mask), doc->width,
                              doc->height, x, y, s.use_size, s.size, s.contiguous, cursor, s.result);
            else
                run_seed_fill(source, wall, c_fill_bitmap_obj(mask), doc->width, doc->height, x, y, s.use_size,
                              s.size, s.contiguous, cursor, s.result);
        }
    } else {
        // Kept between fills, as the result's bitmaps are: a new one took
        // its memory from the system page by page, at every click.
        fill_bitmap_lease walls(doc->width, doc->height);
        build_walls(*walls, doc, x, y, s);
        fill_over_walls(*walls, mask, x, y, s, cursor, s.result);
    }
    return finish_mask(doc, mask, spare, s, margin);
}

c_bitmap<unsigned char>* seed_fill_mask_closing(c_set_cursor* cursor, Pic* doc, int x, int y,
                                                c_bitmap<unsigned char>* mask, c_bitmap<unsigned char>* spare,
                                                c_fill_settings& s)
{
    if (!can_search_from(doc, x, y))
        return nullptr;
    set_region(doc, x, y, s);
    const int margin = margin_of(s);
    services().show_status_text("シードフィル");
    const int w = doc->width, h = doc->height;
    // The walls and the two working bitmaps are kept between fills, as the
    // result's are: new ones took their memory from the system page by
    // page, at every click.
    fill_bitmap_lease walls_lease(w, h);
    c_bitmap<unsigned char>& walls = *walls_lease;
    build_walls(walls, doc, x, y, s);
    const int g = s.gap_size;
    const int* R = s.region;  // left, right, top, bottom
    const std::uint32_t start = timeGetTime();
    fill_bitmap_lease v_lease(w, h), b_lease(w, h);
    c_bitmap<unsigned char>& v = *v_lease;
    c_bitmap<unsigned char>& b = *b_lease;
    v.copy_rect(walls, R[0], R[2], R[1], R[3]);
    // Closing: the disc bridges gaps up to about twice its radius.
    v.dilate_rect(g, b, R[0], R[2], R[1], R[3]);
    const std::uint32_t dilated = timeGetTime();
    v.erode_rect(g, b, R[0], R[2], R[1], R[3]);
    const std::uint32_t eroded = timeGetTime();
    // B, left as a copy of V by the erosion: the closed walls plus what is
    // reachable inside them.
    fill_over_walls(v, &b, x, y, s, cursor, nullptr);
    // V: the closed walls plus what is reachable through the open walls.
    fill_over_walls(walls, &v, x, y, s, cursor, nullptr);
    v.clear_where_zero(b, R[0], R[2], R[1], R[3]);
    v.invert_rect(R[0], R[2], R[1], R[3]);
    v.overlay_nonzero(walls, R[0], R[2], R[1], R[3]);
    fill_over_walls(v, mask, x, y, s, cursor, s.result);
    const std::uint32_t end = timeGetTime();
    debug_print_int(int(dilated - start));
    debug_print_int(int(eroded - dilated));
    debug_print_int(int(end - eroded));
    return finish_mask(doc, mask, spare, s, margin);
}

}  // namespace paint
