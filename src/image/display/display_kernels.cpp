#include "image/display/display_kernels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/blend/composite_kernels.h"
#include "platform/core/cpu.h"

namespace paint {

void copy_row_rgb_scalar(unsigned char* d, const unsigned char* s, int count)
{
    for (int x = 0; x < count; ++x, d += 3, s += 4)
        for (int k = 0; k < 3; ++k)
            d[k] = s[k];
}

void copy_row_rgb_sse2(unsigned char* d, const unsigned char* s, int count)
{
    // Per pair of pixels (64 bits) the six colour bytes to its bottom, then
    // the upper pair's next to the lower's: twelve bytes.
    const __m128i low3 = _mm_set1_epi64x(0xFFFFFF);
    const __m128i next3 = _mm_set1_epi64x(0xFFFFFF000000);
    const __m128i first6 = _mm_setr_epi32(-1, 0xFFFF, 0, 0);
    const __m128i second6 = _mm_setr_epi32(0, static_cast<int>(0xFFFF0000), -1, 0);
    const auto group = [&](const unsigned char* from) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i pairs = _mm_or_si128(_mm_and_si128(v, low3), _mm_and_si128(_mm_srli_epi64(v, 8), next3));
        return _mm_or_si128(_mm_and_si128(pairs, first6), _mm_and_si128(_mm_srli_si128(pairs, 2), second6));
    };
    int x = 0;
    // While another group follows, its twelve bytes go out in one 16-byte
    // store whose last four the next group's store overwrites; the last
    // group stores its twelve alone, so nothing past the row is written.
    for (; x + 8 <= count; x += 4, d += 12, s += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), group(s));
    if (x + 4 <= count) {
        const __m128i out = group(s);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), out);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
        std::memcpy(d + 8, &last, sizeof last);
        x += 4, d += 12, s += 16;
    }
    copy_row_rgb_scalar(d, s, count - x);
}

__attribute__((target("avx2"))) void copy_row_rgb_avx2(unsigned char* d, const unsigned char* s, int count)
{
    constexpr char z = -128;  // a shuffle index that gives 0
    // Each lane's twelve colour bytes to its bottom, then both lanes'
    // together.
    const __m256i compact = _mm256_setr_epi8(
        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    // While another group follows, a group's 24 bytes go out in one 32-byte
    // store whose last eight the next group's store overwrites: one store a
    // group instead of two, where a tile's rows wait on their stores to the
    // composite's lines. The last group stores its 24 alone, so nothing past
    // the row is written. Two groups a turn: a tile's row of 64 pixels is
    // seven groups before the last, and the loop's counting was a third of
    // a group's instructions.
#pragma GCC unroll 2
    for (; x + 16 <= count; x += 8, d += 24, s += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(d), _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, compact), join));
    }
    if (x + 8 <= count) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i out = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, compact), join);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(out, 1));
        x += 8, d += 24, s += 32;
    }
    // A tile's whole rows end here, without the calls of an empty rest.
    if (x < count)
        copy_row_rgb_sse2(d, s, count - x);
}

copy_kernel copy_row_rgb_path()
{
    return !simd_kernels_enabled() ? copy_row_rgb_scalar : avx2_available() ? copy_row_rgb_avx2 : copy_row_rgb_sse2;
}

void copy_row_rgb(unsigned char* d, const unsigned char* s, int count) { copy_row_rgb_path()(d, s, count); }

void reduce_row_scalar(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    for (int x = 0; x < count; ++x, d += 3, a += 6, b += 6)
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>((a[k] + a[3 + k] + b[k] + b[3 + k]) >> 2);
}

namespace {

// Twenty-four bytes of a row as three vectors of eight 16-bit values.
struct row24 {
    __m128i v0, v1, v2;
};

inline row24 widen24(const unsigned char* p)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i rest = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    return {_mm_unpacklo_epi8(first, zero), _mm_unpackhi_epi8(first, zero), _mm_unpacklo_epi8(rest, zero)};
}

}  // namespace

void reduce_row_sse2(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4, d += 12, a += 24, b += 24) {
        // Column sums of the two rows, then each byte plus the byte three
        // further on (the same colour of the right pixel of the pair): the
        // sums of output pixel i lie at elements 6i to 6i + 2.
        const row24 top = widen24(a), bottom = widen24(b);
        const __m128i s0 = _mm_add_epi16(top.v0, bottom.v0);
        const __m128i s1 = _mm_add_epi16(top.v1, bottom.v1);
        const __m128i s2 = _mm_add_epi16(top.v2, bottom.v2);
        const __m128i t0 = _mm_add_epi16(s0, _mm_or_si128(_mm_srli_si128(s0, 6), _mm_slli_si128(s1, 10)));
        const __m128i t1 = _mm_add_epi16(s1, _mm_or_si128(_mm_srli_si128(s1, 6), _mm_slli_si128(s2, 10)));
        const __m128i t2 = _mm_add_epi16(s2, _mm_srli_si128(s2, 6));
        const __m128i p01 = _mm_packus_epi16(_mm_srli_epi16(t0, 2), _mm_srli_epi16(t1, 2));
        const __m128i p2 = _mm_packus_epi16(_mm_srli_epi16(t2, 2), _mm_srli_epi16(t2, 2));
        // Bytes 0-2, 6-8, 12-14 and 18-20 of the 24 are the output pixels.
        const std::uint64_t w0 = std::uint64_t(_mm_cvtsi128_si64(p01));
        const std::uint64_t w1 = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(p01, p01)));
        const std::uint64_t w2 = std::uint64_t(_mm_cvtsi128_si64(p2));
        const std::uint64_t out0 =
            (w0 & 0xFFFFFF) | ((w0 >> 48) << 24) | ((w1 & 0xFF) << 40) | (((w1 >> 32) & 0xFFFF) << 48);
        const std::uint32_t out1 = std::uint32_t((w1 >> 48) & 0xFF) | std::uint32_t(((w2 >> 16) & 0xFFFFFF) << 8);
        std::memcpy(d, &out0, sizeof out0);
        std::memcpy(d + 8, &out1, sizeof out1);
    }
    reduce_row_scalar(d, a, b, count - x);
}

namespace {

// Two groups of four output pixels, one per 128-bit lane: bytes 0-15 of
// each group's 24 source bytes, and bytes 16-23 in the low half.
__attribute__((target("avx2"))) inline void load_groups(const unsigned char* p, __m256i& head, __m256i& tail)
{
    const auto at = [p](int offset) { return reinterpret_cast<const __m128i*>(p + offset); };
    head = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(at(0))), _mm_loadu_si128(at(24)), 1);
    tail = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(at(16))), _mm_loadl_epi64(at(40)), 1);
}

// The byte shuffles and the lane join reduce_row_avx2 makes once a row.
struct reduce_shuffles {
    __m256i left_head, right_head, left_mid, right_mid, compact, join;
};

// The output bytes of eight pixels (the low 24 bytes) from rows a and b.
__attribute__((target("avx2"))) inline __m256i reduce_group(
    const unsigned char* a, const unsigned char* b, const reduce_shuffles& k)
{
    __m256i top_head, top_tail, bottom_head, bottom_tail;
    load_groups(a, top_head, top_tail);
    load_groups(b, bottom_head, bottom_tail);
    const __m256i top_mid = _mm256_alignr_epi8(top_tail, top_head, 8);
    const __m256i bottom_mid = _mm256_alignr_epi8(bottom_tail, bottom_head, 8);
    const __m256i first = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_shuffle_epi8(top_head, k.left_head), _mm256_shuffle_epi8(top_head, k.right_head)),
        _mm256_add_epi16(
            _mm256_shuffle_epi8(bottom_head, k.left_head), _mm256_shuffle_epi8(bottom_head, k.right_head)));
    const __m256i second = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_shuffle_epi8(top_mid, k.left_mid), _mm256_shuffle_epi8(top_mid, k.right_mid)),
        _mm256_add_epi16(_mm256_shuffle_epi8(bottom_mid, k.left_mid), _mm256_shuffle_epi8(bottom_mid, k.right_mid)));
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(first, 2), _mm256_srli_epi16(second, 2));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, k.compact), k.join);
}

}  // namespace

__attribute__((target("avx2"))) void reduce_row_avx2(
    unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    constexpr char z = -128;  // a shuffle index that gives 0
    const reduce_shuffles k{
        // Per lane, from source bytes 0-15 (head) and 8-23 (mid) of a group:
        // the left and the right pixel of each pair as 16-bit values, three
        // pixels' colours from each.
        _mm256_setr_epi8(
            0, z, 1, z, 2, z, 6, z, 7, z, 8, z, z, z, z, z, 0, z, 1, z, 2, z, 6, z, 7, z, 8, z, z, z, z, z),
        _mm256_setr_epi8(
            3, z, 4, z, 5, z, 9, z, 10, z, 11, z, z, z, z, z, 3, z, 4, z, 5, z, 9, z, 10, z, 11, z, z, z, z, z),
        _mm256_setr_epi8(
            4, z, 5, z, 6, z, 10, z, 11, z, 12, z, z, z, z, z, 4, z, 5, z, 6, z, 10, z, 11, z, 12, z, z, z, z, z),
        _mm256_setr_epi8(
            7, z, 8, z, 9, z, 13, z, 14, z, 15, z, z, z, z, z, 7, z, 8, z, 9, z, 13, z, 14, z, 15, z, z, z, z, z),
        // The twelve output bytes of each lane to its bottom, then both
        // lanes' together.
        _mm256_setr_epi8(
            0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z, 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, z, z, z, z),
        _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7)};
    int x = 0;
    // One 32-byte store a group while another follows, as copy_row_rgb_avx2
    // stores them.
    for (; x + 16 <= count; x += 8, d += 24, a += 48, b += 48)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), reduce_group(a, b, k));
    if (x + 8 <= count) {
        const __m256i out = reduce_group(a, b, k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(out, 1));
        x += 8, d += 24, a += 48, b += 48;
    }
    reduce_row_sse2(d, a, b, count - x);
}

reduce_kernel reduce_row_path()
{
    // The same switch as the composite kernels', though here every path
    // writes the same bytes.
    return !simd_kernels_enabled() ? reduce_row_scalar : avx2_available() ? reduce_row_avx2 : reduce_row_sse2;
}

void reduce_row(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    reduce_row_path()(d, a, b, count);
}

void reduce_row_rgba_scalar(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    for (int x = 0; x < count; ++x, d += 3, a += 8, b += 8)
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>((a[k] + a[4 + k] + b[k] + b[4 + k]) >> 2);
}

namespace {

// The sums of each channel over a pair of pixels, as 16-bit values: the low
// four the first pair's, the high four the second's.
inline __m128i pair_sums_sse2(__m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
    return _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
}

// Four output pixels as four-byte pixels (the fourth byte the alpha mean).
inline __m128i reduce_rgba_group_sse2(const unsigned char* a, const unsigned char* b)
{
    const auto at = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i first = _mm_add_epi16(pair_sums_sse2(at(a)), pair_sums_sse2(at(b)));
    const __m128i second = _mm_add_epi16(pair_sums_sse2(at(a + 16)), pair_sums_sse2(at(b + 16)));
    return _mm_packus_epi16(_mm_srli_epi16(first, 2), _mm_srli_epi16(second, 2));
}

// The twelve colour bytes of four four-byte pixels to the bottom, as
// copy_row_rgb_sse2 takes them.
inline __m128i compact_sse2(__m128i v)
{
    const __m128i low3 = _mm_set1_epi64x(0xFFFFFF);
    const __m128i next3 = _mm_set1_epi64x(0xFFFFFF000000);
    const __m128i first6 = _mm_setr_epi32(-1, 0xFFFF, 0, 0);
    const __m128i second6 = _mm_setr_epi32(0, static_cast<int>(0xFFFF0000), -1, 0);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(v, low3), _mm_and_si128(_mm_srli_epi64(v, 8), next3));
    return _mm_or_si128(_mm_and_si128(pairs, first6), _mm_and_si128(_mm_srli_si128(pairs, 2), second6));
}

}  // namespace

void reduce_row_rgba_sse2(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    int x = 0;
    // One 16-byte store a group while another follows, as copy_row_rgb_sse2
    // stores them; the last group writes its twelve bytes alone.
    for (; x + 8 <= count; x += 4, d += 12, a += 32, b += 32)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), compact_sse2(reduce_rgba_group_sse2(a, b)));
    if (x + 4 <= count) {
        const __m128i out = compact_sse2(reduce_rgba_group_sse2(a, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), out);
        const int last = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
        std::memcpy(d + 8, &last, sizeof last);
        x += 4, d += 12, a += 32, b += 32;
    }
    if (x < count)
        reduce_row_rgba_scalar(d, a, b, count - x);
}

namespace {

// Each pair of pixels' channel sums as 16-bit values: the pairs brought
// channel by channel side by side and summed by a byte multiply-add with
// ones.
__attribute__((target("avx2"))) inline __m256i pair_sums_avx2(const unsigned char* p, __m256i pairs)
{
    return _mm256_maddubs_epi16(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pairs), _mm256_set1_epi8(1));
}

// Eight output pixels, their 24 bytes at the bottom: the two rows' pair
// sums added, halved twice and packed, the halves' order restored, the
// alpha bytes dropped.
__attribute__((target("avx2"))) inline __m256i reduce_rgba_group_avx2(
    const unsigned char* a, const unsigned char* b, __m256i pairs, __m256i compact, __m256i join)
{
    const __m256i first = _mm256_add_epi16(pair_sums_avx2(a, pairs), pair_sums_avx2(b, pairs));
    const __m256i second = _mm256_add_epi16(pair_sums_avx2(a + 32, pairs), pair_sums_avx2(b + 32, pairs));
    // Lane by lane: output pixels 0, 1, 4, 5 and 2, 3, 6, 7.
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(first, 2), _mm256_srli_epi16(second, 2));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(_mm256_permute4x64_epi64(packed, 0xD8), compact), join);
}

}  // namespace

__attribute__((target("avx2"))) void reduce_row_rgba_avx2(
    unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    constexpr char z = -128;  // a shuffle index that gives 0
    // Per lane, the channels of each pair of pixels side by side.
    const __m256i pairs = _mm256_setr_epi8(
        0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i compact = _mm256_setr_epi8(
        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, z, z, z, z);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int x = 0;
    // One 32-byte store a group while another follows, as copy_row_rgb_avx2
    // stores them.
    for (; x + 16 <= count; x += 8, d += 24, a += 64, b += 64)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), reduce_rgba_group_avx2(a, b, pairs, compact, join));
    if (x + 8 <= count) {
        const __m256i out = reduce_rgba_group_avx2(a, b, pairs, compact, join);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(out, 1));
        x += 8, d += 24, a += 64, b += 64;
    }
    if (x < count)
        reduce_row_rgba_sse2(d, a, b, count - x);
}

reduce_kernel reduce_row_rgba_path()
{
    return !simd_kernels_enabled() ? reduce_row_rgba_scalar
        : avx2_available()         ? reduce_row_rgba_avx2
                                   : reduce_row_rgba_sse2;
}

void reduce_row_rgba(unsigned char* d, const unsigned char* a, const unsigned char* b, int count)
{
    reduce_row_rgba_path()(d, a, b, count);
}

}  // namespace paint
