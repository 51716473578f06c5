/*
 * Copies, fills, places, composes and scans single 64 x 64 tiles, and streams plain memory past
 * the caches. The streaming half picks the widest register that the destination's alignment and
 * the processor allow; its helpers leave out the store fence, which the public functions issue
 * once at the end. The tile half reaches pixels through t_tile_r for reading and t_tile_w for
 * writing instead of using the record's buffer directly. The opaque bounds and the transparency
 * test all come from one scan that marks the columns and rows with visible pixels.
 */
#include "image/tiles/tile_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/blend/over_rows.h"
#include "image/tiles/tile_access.h"
#include "platform/core/exception.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "image/blend/composite_kernels.h"
#include "platform/core/cpu_target.h"
#endif

namespace paint {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// stream_bytes a register of the widest set at a time, to a destination
// aligned to that register: one non-temporal store a line with AVX-512
// (a whole line goes to memory at once) and two with AVX2 instead of four,
// the same bytes. Each gives how many bytes it streamed.
FP_TARGET_BEGIN_AVX2
std::size_t stream_bytes_avx2(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
    auto* out = reinterpret_cast<__m256i*>(to);
    const auto* in = reinterpret_cast<const __m256i*>(from);
    // Whole registers only; the caller carries on from the returned count. Of 112 bytes, three
    // stores take 96 and 16 are left.
    const std::size_t n = bytes / 32;
    for (std::size_t i = 0; i < n; ++i)
        _mm256_stream_si256(out + i, _mm256_loadu_si256(in + i));
    return 32 * n;
}
FP_TARGET_END

FP_TARGET_BEGIN_AVX512
std::size_t stream_bytes_avx512(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
    auto* out = reinterpret_cast<__m512i*>(to);
    const auto* in = reinterpret_cast<const __m512i*>(from);
    // Of 112 bytes, one store takes 64 and the caller has 48 left to write in smaller registers.
    const std::size_t n = bytes / 64;
    for (std::size_t i = 0; i < n; ++i)
        _mm512_stream_si512(out + i, _mm512_loadu_si512(in + i));
    return 64 * n;
}
FP_TARGET_END

// stream_rows with rows of a multiple of 64 bytes to a destination aligned
// to the register, without the wait.
FP_TARGET_BEGIN_AVX2
void stream_rows_avx2(unsigned char* to, const unsigned char* const* rows, std::size_t row_bytes, std::size_t count)
{
    const std::size_t n = row_bytes / 32;
    for (std::size_t k = 0; k < count; ++k) {
        auto* out = reinterpret_cast<__m256i*>(to + k * row_bytes);
        const auto* in = reinterpret_cast<const __m256i*>(rows[k]);
        // Two stores a step need an even n, which rows of a multiple of 64 bytes give: 256 bytes
        // make n = 8 and four steps.
        for (std::size_t i = 0; i < n; i += 2) {
            _mm256_stream_si256(out + i, _mm256_loadu_si256(in + i));
            _mm256_stream_si256(out + i + 1, _mm256_loadu_si256(in + i + 1));
        }
    }
}
FP_TARGET_END

FP_TARGET_BEGIN_AVX512
void stream_rows_avx512(unsigned char* to, const unsigned char* const* rows, std::size_t row_bytes, std::size_t count)
{
    const std::size_t n = row_bytes / 64;
    for (std::size_t k = 0; k < count; ++k) {
        // Adding whole 64-byte lines keeps each row's start aligned as the aligned streaming store
        // requires.
        auto* out = reinterpret_cast<__m512i*>(to + k * row_bytes);
        const auto* in = reinterpret_cast<const __m512i*>(rows[k]);
        for (std::size_t i = 0; i < n; ++i)
            _mm512_stream_si512(out + i, _mm512_loadu_si512(in + i));
    }
}
FP_TARGET_END

void stream_rows_sse2(unsigned char* to, const unsigned char* const* rows, std::size_t row_bytes, std::size_t count)
{
    const std::size_t n = row_bytes / 16;
    for (std::size_t k = 0; k < count; ++k) {
        auto* out = reinterpret_cast<__m128i*>(to + k * row_bytes);
        const auto* in = reinterpret_cast<const __m128i*>(rows[k]);
        // Four stores cover one 64-byte line, so n must be a multiple of 4; there is no loop for a
        // remainder here.
        for (std::size_t i = 0; i < n; i += 4) {
            _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
            _mm_stream_si128(out + i + 1, _mm_loadu_si128(in + i + 1));
            _mm_stream_si128(out + i + 2, _mm_loadu_si128(in + i + 2));
            _mm_stream_si128(out + i + 3, _mm_loadu_si128(in + i + 3));
        }
    }
}

}  // namespace
#endif

namespace {

constexpr int edge = tile_edge;
// Bytes from one row of a four-channel tile to the next: 64 x 4 = 256.
constexpr int row4 = edge * 4;

// Does not return, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void misuse(const char* reason, source_place where = source_place::current()) { throw Exception("error", reason, where); }

// Which columns and rows of a tile hold a pixel with alpha not 0.
struct opaque_lines {
    bool any = false;
    bool column[edge] = {};
    bool row[edge] = {};
};

opaque_lines find_opaque_lines(const t_tile<64, 4>* tile)
{
    if (!tile)
        misuse("tile_ops.no_tile");
    opaque_lines lines;
    t_tile_r<64, 4> r(tile);
    // A record without readable pixels counts as fully transparent: no flag is set, so the bounds
    // become -1.
    if (!r.pixels)
        return lines;
    for (int y = 0; y < edge; ++y) {
        // Starts at the alpha byte of the row's first pixel, so p[4 * x] is the alpha of pixel x.
        const unsigned char* p = r.pixels + y * row4 + 3;
        // The scan does not stop at the first hit, because later pixels can still mark other
        // columns.
        for (int x = 0; x < edge; ++x) {
            if (p[4 * x]) {
                lines.column[x] = true;
                lines.row[y] = true;
                lines.any = true;
            }
        }
    }
    return lines;
}

int first_set(const bool* flags)
{
    for (int i = 0; i < edge; ++i)
        if (flags[i])
            return i;
    return -1;
}

int last_set(const bool* flags)
{
    for (int i = edge - 1; i >= 0; --i)
        if (flags[i])
            return i;
    return -1;
}

template <int N>
void place_part(unsigned char* dest, const unsigned char* source, int dx, int dy)
{
    // The source misses the tile entirely. Without this, dx = 70 would give x0 = 70 and x1 = 64,
    // and the negative byte count would turn into a huge size in memcpy.
    if (dx <= -edge || dy <= -edge || dx >= edge || dy >= edge)
        return;
    // Destination columns covered by the shifted source. For dx = 10 they are 10 to 63, read from
    // source columns 0 to 53; for dx = -10 they are 0 to 53, read from 10 to 63.
    const int x0 = std::max(0, dx), x1 = edge + std::min(0, dx);
    const int y0 = std::max(0, dy), y1 = edge + std::min(0, dy);
    const int bytes = (x1 - x0) * N;
    for (int y = y0; y < y1; ++y)
        std::memcpy(dest + (y * edge + x0) * N, source + ((y - dy) * edge + (x0 - dx)) * N, bytes);
}

}  // namespace

bool tile_has_data(const tile_record* tile) { return tile && tile->data; }

namespace {

#if defined(__x86_64__) || defined(__i386__)
// stream_bytes to a 16-byte aligned destination, without the wait.
void stream_unfenced(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(to);
    std::size_t done = 0;
    // Aligned streaming stores fault on a misaligned address, so alignment is tested along with
    // the processor. A destination aligned only to 32 takes the AVX2 path even where AVX-512 is
    // available.
    if (at % 64 == 0 && avx512_available())
        done = stream_bytes_avx512(to, from, bytes);
    else if (at % 32 == 0 && avx2_available())
        done = stream_bytes_avx2(to, from, bytes);
    // The wide part wrote a multiple of 32 bytes or nothing, so the destination is still 16-byte
    // aligned for the loops below.
    to += done;
    from += done;
    bytes -= done;
    auto* out = reinterpret_cast<__m128i*>(to);
    const auto* in = reinterpret_cast<const __m128i*>(from);
    // Covers what the wide path left, or the whole block when neither wide path applied. Bytes
    // past the last multiple of 16 are not written, hence the rule on the size.
    const std::size_t n = bytes / 16;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
        _mm_stream_si128(out + i + 1, _mm_loadu_si128(in + i + 1));
        _mm_stream_si128(out + i + 2, _mm_loadu_si128(in + i + 2));
        _mm_stream_si128(out + i + 3, _mm_loadu_si128(in + i + 3));
    }
    // At most three registers remain here.
    for (; i < n; ++i)
        _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
}
#endif

}  // namespace

void stream_bytes(unsigned char* to, const unsigned char* from, std::size_t bytes)
{
#if defined(__x86_64__) || defined(__i386__)
    // Streaming needs 16-byte alignment. The ordinary copy needs no fence, since its stores are
    // ordered as usual.
    if (reinterpret_cast<std::uintptr_t>(to) % 16 != 0) {
        std::memcpy(to, from, bytes);
        return;
    }
    stream_unfenced(to, from, bytes);
    // Non-temporal stores are weakly ordered: without the fence another thread could see a later
    // flag or pointer before the bytes it announces.
    _mm_sfence();
#else
    std::memcpy(to, from, bytes);
#endif
}

void stream_rows(unsigned char* to, const unsigned char* const* rows, std::size_t row_bytes, std::size_t count)
{
#if defined(__x86_64__) || defined(__i386__)
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(to);
    // A row size that is not a multiple of 64 changes the alignment from row to row: with 48-byte
    // rows from a 64-byte aligned start, row 1 is aligned only to 16. The register is then chosen
    // anew for each row.
    if (at % 16 == 0) {
        // Rows of whole lines keep the destination's alignment: one set for
        // them all.
        if (row_bytes % 64 != 0)
            for (std::size_t k = 0; k < count; ++k)
                stream_unfenced(to + k * row_bytes, rows[k], row_bytes);
        else if (at % 64 == 0 && avx512_available())
            stream_rows_avx512(to, rows, row_bytes, count);
        else if (at % 32 == 0 && avx2_available())
            stream_rows_avx2(to, rows, row_bytes, count);
        else
            stream_rows_sse2(to, rows, row_bytes, count);
        // One fence after the last row orders the stores of all rows, which is why the helpers
        // leave it out.
        _mm_sfence();
        return;
    }
#endif
    // Reached with a destination not aligned to 16 bytes, or on other processors; ordinary stores
    // need no fence.
    for (std::size_t k = 0; k < count; ++k)
        std::memcpy(to + k * row_bytes, rows[k], row_bytes);
}

void copy_tile_data(t_tile<64, 4>* dest, const t_tile<64, 4>* source)
{
    if (!tile_has_data(dest) || !tile_has_data(source))
        misuse("tile_ops.copy_without_data");
    t_tile_r<64, 4> r(source);
    t_tile_w<64, 4> w(dest);
    // Tested apart from the missing buffer, with its own reason, before any byte is copied.
    if (!r.pixels || !w.pixels)
        misuse("tile_ops.copy_unreadable");
    std::memcpy(w.pixels, r.pixels, tile_sizes<64, 4>::full);
}

void copy_mask_tile_data(t_tile<64, 1>* dest, const t_tile<64, 1>* source)
{
    if (!tile_has_data(dest) || !tile_has_data(source))
        misuse("tile_ops.copy_without_data");
    t_tile_r<64, 1> r(source);
    t_tile_w<64, 1> w(dest);
    if (!r.pixels || !w.pixels)
        misuse("tile_ops.copy_unreadable");
    std::memcpy(w.pixels, r.pixels, tile_sizes<64, 1>::full);
}

void copy_tile(t_tile<64, 4>* dest, const t_tile<64, 4>* source)
{
    if (tile_has_data(source)) {
        copy_tile_data(dest, source);
        return;
    }
    // A null source or one without a buffer means transparent, so all four channels are zeroed.
    // Here the destination is judged only by whether it opens for writing.
    t_tile_w<64, 4> w(dest);
    if (!w.pixels)
        misuse("tile_ops.copy_unwritable");
    std::memset(w.pixels, 0, tile_sizes<64, 4>::full);
}

void fill_tile(t_tile<64, 4>* tile, int red, int green, int blue, int alpha)
{
    t_tile_w<64, 4> w(tile);
    if (!w.pixels)
        return;
    // Memory order is blue, green, red, alpha, the reverse of the colour arguments. Values keep
    // their low eight bits: 256 is stored as 0 and -1 as 255.
    const unsigned char pixel[4] = {static_cast<unsigned char>(blue), static_cast<unsigned char>(green),
        static_cast<unsigned char>(red), static_cast<unsigned char>(alpha)};
    for (int i = 0; i < tile_pixel_count; ++i)
        std::memcpy(w.pixels + 4 * i, pixel, 4);
}

void fill_mask_tile(t_tile<64, 1>* tile, int value)
{
    t_tile_w<64, 1> w(tile);
    // memset also keeps only the low eight bits of value.
    if (w.pixels)
        std::memset(w.pixels, value, tile_sizes<64, 1>::full);
}

void place_tile_part(t_tile<64, 4>* dest, const unsigned char* source, int dx, int dy)
{
    // Unlike the copies, a missing destination or source is passed over without an error. The
    // source must hold a full tile of 4 x 4096 bytes.
    if (!tile_has_data(dest) || !source)
        return;
    t_tile_w<64, 4> w(dest);
    if (w.pixels)
        place_part<4>(w.pixels, source, dx, dy);
}

void place_mask_tile_part(t_tile<64, 1>* dest, const unsigned char* source, int dx, int dy)
{
    // The source here has one byte a pixel, 4096 in all.
    if (!dest || !dest->data || !source)
        return;
    t_tile_w<64, 1> w(dest);
    if (w.pixels)
        place_part<1>(w.pixels, source, dx, dy);
}

void compose_shifted_tile(t_tile<64, 4>* dest, const t_tile<64, 4>* top_left, const t_tile<64, 4>* top_right,
    const t_tile<64, 4>* bottom_left, const t_tile<64, 4>* bottom_right, int dx, int dy)
{
    if (!tile_has_data(dest))
        misuse("tile_ops.compose_without_data");
    // The remainder in C++ keeps the sign, so the edge is added and reduced again: -10 becomes 54,
    // and 70 becomes 6.
    dx = ((dx % edge) + edge) % edge;
    dy = ((dy % edge) + edge) % edge;
    t_tile_w<64, 4> w(dest);
    // Each part: source tile, first source row and column, first destination
    // row and column, rows and columns.
    struct part {
        const t_tile<64, 4>* tile;
        int src_y, src_x, dst_y, dst_x, height, width;
    };
    // The four rectangles cover the destination without overlap, so their order does not matter.
    // With dx = 10 and dy = 0, bottom_left gives its columns 54 to 63 to destination columns 0 to
    // 9, and bottom_right its columns 0 to 53 to the rest.
    const part parts[4] = {
        {top_left, edge - dy, edge - dx, 0, 0, dy, dx},
        {top_right, edge - dy, 0, 0, dx, dy, edge - dx},
        {bottom_left, 0, edge - dx, dy, 0, edge - dy, dx},
        {bottom_right, 0, 0, dy, dx, edge - dy, edge - dx},
    };
    for (const part& p : parts) {
        // A zero offset leaves parts with no width or height: with dy = 0 both top tiles drop out,
        // and with dx = 0 both left ones.
        if (!tile_has_data(p.tile) || p.width <= 0 || p.height <= 0)
            continue;
        t_tile_r<64, 4> r(p.tile);
        if (!r.pixels)
            continue;
        for (int k = 0; k < p.height; ++k)
            draw_row_over(w.pixels + (p.dst_y + k) * row4 + p.dst_x * 4,
                r.pixels + (p.src_y + k) * row4 + p.src_x * 4, p.width);
    }
}

// Each of these queries scans the whole tile again, so asking for all four bounds costs four
// scans.
int tile_opaque_left(const t_tile<64, 4>* tile) { return first_set(find_opaque_lines(tile).column); }
int tile_opaque_right(const t_tile<64, 4>* tile) { return last_set(find_opaque_lines(tile).column); }
int tile_opaque_top(const t_tile<64, 4>* tile) { return first_set(find_opaque_lines(tile).row); }
int tile_opaque_bottom(const t_tile<64, 4>* tile) { return last_set(find_opaque_lines(tile).row); }

int tile_is_transparent(const t_tile<64, 4>* tile) { return find_opaque_lines(tile).any ? 0 : 1; }

}  // namespace paint
