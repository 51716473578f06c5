// The sixteen-pixel run of the free-transform kernel for turned rows over
// evenly spaced source rows, chosen at run time on processors with
// AVX-512. It is the AVX2 path's turned run (transform_kernels_avx2.cpp)
// on registers twice as wide, with the same exact integer regrouping, so
// the bytes are those of the scalar kernel; the rest of each tile is the
// AVX2 kernel's.
#include <immintrin.h>

#include "platform/core/cpu.h"
#include "views/transform_kernels.h"

// GCC 12's own AVX-512 header fills unused lanes from a variable it leaves
// uninitialised on purpose, and warns about that at every inlined use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw")
#endif

namespace paint {

namespace {

// The eight bytes of two neighbouring cells c0 c1 of the first (or second)
// word of each 128-bit quarter, widened to 16 bits channel by channel.
__m512i widen_first()
{
    constexpr char z = -128;  // a zero byte
    return _mm512_broadcast_i32x4(_mm_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z));
}

__m512i widen_second()
{
    constexpr char z = -128;
    return _mm512_broadcast_i32x4(_mm_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z));
}

// (255 - fy) t + fy b = 255 t + fy (b - t) >> 16.
inline __m512i vertical(__m512i t, __m512i b, __m512i fy)
{
    const __m512i sum = _mm512_add_epi32(_mm512_sub_epi32(_mm512_slli_epi32(t, 8), t),
        _mm512_mullo_epi32(fy, _mm512_sub_epi32(b, t)));
    return _mm512_srli_epi32(sum, 16);
}

// Eight pixels: top and bottom hold their 8-byte words, two in each
// quarter; the weights hold, for the first and second word of each quarter,
// (255 - fx) | fx << 16 and fy in every 32-bit lane of that quarter.
inline __m512i blend8(__m512i top, __m512i bottom, __m512i wx_first, __m512i wx_second, __m512i wy_first,
    __m512i wy_second)
{
    const __m512i t0 = _mm512_madd_epi16(_mm512_shuffle_epi8(top, widen_first()), wx_first);
    const __m512i t1 = _mm512_madd_epi16(_mm512_shuffle_epi8(top, widen_second()), wx_second);
    const __m512i b0 = _mm512_madd_epi16(_mm512_shuffle_epi8(bottom, widen_first()), wx_first);
    const __m512i b1 = _mm512_madd_epi16(_mm512_shuffle_epi8(bottom, widen_second()), wx_second);
    return _mm512_packus_epi32(vertical(t0, b0, wy_first), vertical(t1, b1, wy_second));
}

inline __m512i fraction(__m512i position)
{
    return _mm512_and_si512(_mm512_srli_epi32(position, 8), _mm512_set1_epi32(255));
}

// Lane k of each quarter of v in every lane of that quarter.
template <_MM_PERM_ENUM lane>
inline __m512i broadcast(__m512i v)
{
    return _mm512_shuffle_epi32(v, lane);
}

// Pixels first .. end of a turned row over evenly spaced rows, sixteen at a
// time. The words are gathered for pixels 0 1 4 5 8 9 12 13 and then
// 2 3 6 7 10 11 14 15, so each quarter of a gathered register holds pixels
// k and k + 1 of one group of four, whose weights an in-quarter broadcast
// reaches, and the packed result comes out in pixel order.
int turned_run_avx512(unsigned char* out, std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, int first,
    int end, const tf_even_rows& even)
{
    const int blocks = (end - first) / 16;
    if (blocks == 0)
        return first;
    out += std::size_t(first) * 4;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto step_x = std::uint32_t(sx), step_y = std::uint32_t(sy);
    __m512i px = _mm512_add_epi32(_mm512_set1_epi32(int(std::uint32_t(x))),
        _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(step_x))));
    __m512i py = _mm512_add_epi32(_mm512_set1_epi32(int(std::uint32_t(y))),
        _mm512_mullo_epi32(lanes, _mm512_set1_epi32(int(step_y))));
    const __m512i step16x = _mm512_set1_epi32(int(step_x * 16)), step16y = _mm512_set1_epi32(int(step_y * 16));
    const __m512i four = _mm512_set1_epi32(4), weight_top = _mm512_set1_epi32(255);
    const __m512i first_row = _mm512_set1_epi32(int(even.first_row));
    const __m512i stride = _mm512_set1_epi32(even.stride);
    const __m512i gather_order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    const unsigned char* top_words = even.first;
    const unsigned char* bottom_words = even.first + even.stride;
    for (int k = 0; k < blocks;
         ++k, out += 64, px = _mm512_add_epi32(px, step16x), py = _mm512_add_epi32(py, step16y)) {
        const __m512i cell = _mm512_add_epi32(_mm512_slli_epi32(_mm512_srli_epi32(px, 16), 2), four);
        const __m512i row = _mm512_sub_epi32(_mm512_srli_epi32(py, 16), first_row);
        const __m512i offset =
            _mm512_permutexvar_epi64(gather_order, _mm512_add_epi32(_mm512_mullo_epi32(row, stride), cell));
        const __m256i offset0 = _mm512_castsi512_si256(offset), offset1 = _mm512_extracti64x4_epi64(offset, 1);
        const __m512i fx = fraction(px), wy = fraction(py);
        const __m512i wx = _mm512_or_si512(_mm512_sub_epi32(weight_top, fx), _mm512_slli_epi32(fx, 16));
        const __m512i low = blend8(_mm512_i32gather_epi64(offset0, top_words, 1),
            _mm512_i32gather_epi64(offset0, bottom_words, 1), broadcast<_MM_PERM_AAAA>(wx),
            broadcast<_MM_PERM_BBBB>(wx), broadcast<_MM_PERM_AAAA>(wy), broadcast<_MM_PERM_BBBB>(wy));
        const __m512i high = blend8(_mm512_i32gather_epi64(offset1, top_words, 1),
            _mm512_i32gather_epi64(offset1, bottom_words, 1), broadcast<_MM_PERM_CCCC>(wx),
            broadcast<_MM_PERM_DDDD>(wx), broadcast<_MM_PERM_CCCC>(wy), broadcast<_MM_PERM_DDDD>(wy));
        _mm512_storeu_si512(out, _mm512_packus_epi16(low, high));
    }
    return first + blocks * 16;
}

}  // namespace

void transform_tile_avx512(unsigned char* pixels, const tf_walk& walk, tf_rows rows)
{
    transform_tile_avx2_with(pixels, walk, rows, turned_run_avx512);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace paint {

bool avx512_transform_available() { return kernel_instruction_set() >= instruction_set::avx512; }

}  // namespace paint
