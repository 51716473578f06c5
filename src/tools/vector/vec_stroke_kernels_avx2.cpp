// The eight-point forms of the box tests, for processors with AVX2. The
// tests are the same signed integer comparisons as the plain loops, so the
// counts and the kept points (in their order) are the same by construction;
// a run's last n % 8 points go through the plain loops.
//
// Kept points are packed to the front of a group with a lane permutation
// looked up by the group's mask, and the whole group is stored at the list's
// end; the next group overwrites what was not kept. A group of eight stores
// at most eight values from the current count, which never passes the
// group's own start, so the lists need no room beyond n.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "tools/vector/vec_stroke_kernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace vec {

namespace {

// For each mask of kept lanes: the kept lanes' numbers packed to the front,
// one per byte, and how many there are. A plain array, so that nothing here
// is an inline function another file could share.
struct pack_table {
    std::uint64_t order[256];
    unsigned char kept[256];
};

constexpr pack_table make_pack_table()
{
    pack_table t{};
    for (unsigned m = 0; m < 256; ++m) {
        std::uint64_t order = 0;
        unsigned out = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
            if ((m >> lane) & 1u)
                order |= static_cast<std::uint64_t>(lane) << (8 * out++);
        t.order[m] = order;
        t.kept[m] = static_cast<unsigned char>(out);
    }
    return t;
}

constexpr pack_table pack = make_pack_table();

struct box_lanes {
    __m256i x0, x1, y0, y1;
};

inline box_lanes lanes_of(const fixed_box& b)
{
    return {_mm256_set1_epi32(b.x0), _mm256_set1_epi32(b.x1), _mm256_set1_epi32(b.y0), _mm256_set1_epi32(b.y1)};
}

// All ones in the lanes whose point lies outside the box.
inline __m256i outside(const box_lanes& b, __m256i vx, __m256i vy)
{
    const __m256i off_x = _mm256_or_si256(_mm256_cmpgt_epi32(b.x0, vx), _mm256_cmpgt_epi32(vx, b.x1));
    const __m256i off_y = _mm256_or_si256(_mm256_cmpgt_epi32(b.y0, vy), _mm256_cmpgt_epi32(vy, b.y1));
    return _mm256_or_si256(off_x, off_y);
}

std::size_t filter_avx2(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n,
    std::int32_t* in_x, std::int32_t* in_y)
{
    const box_lanes b = lanes_of(box);
    std::size_t count = 0, k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + k));
        const __m256i vy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + k));
        const unsigned keep = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(outside(b, vx, vy)))) & 0xFFu;
        const __m256i order = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&pack.order[keep])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(in_x + count), _mm256_permutevar8x32_epi32(vx, order));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(in_y + count), _mm256_permutevar8x32_epi32(vy, order));
        count += pack.kept[keep];
    }
    return count + box_filter_plain(box, xs + k, ys + k, n - k, in_x + count, in_y + count);
}

std::size_t count_avx2(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
{
    const box_lanes b = lanes_of(box);
    // Each lane counts its outside points down from zero; a lane sees at
    // most n / 8 points, far inside 32 bits for a scoring run.
    __m256i off = _mm256_setzero_si256();
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + k));
        const __m256i vy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + k));
        off = _mm256_add_epi32(off, outside(b, vx, vy));
    }
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(off), _mm256_extracti128_si256(off, 1));
    const __m128i pair = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
    const __m128i one = _mm_add_epi32(pair, _mm_shuffle_epi32(pair, 0xB1));
    const std::size_t count = k - static_cast<std::size_t>(static_cast<std::uint32_t>(-_mm_cvtsi128_si32(one)));
    return count + box_count_plain(box, xs + k, ys + k, n - k);
}

}  // namespace

}  // namespace vec

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace vec {

// Outside the AVX2 code: the pair may be asked for on any processor.
box_kernels box_kernels_avx2() { return {filter_avx2, count_avx2}; }

}  // namespace vec
