// The eight-point forms of the box tests and the score built on them, for
// processors with AVX2. The tests are the same signed integer comparisons
// as the plain loops, so the counts, the kept points (in their order) and
// the scores are the same by construction.
//
// Kept points are packed to the front of a group with a lane permutation
// looked up by the group's mask, and the whole group is stored at the list's
// end; the next group overwrites what was not kept. A run's last group reads
// up to seven values past n and masks them off; a group stores at most
// eight values from the current count, which never passes the group's own
// start. Both stay within the lists' box_list_slack.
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

// Under the target, so that its instantiation here is the AVX2 one.
#include "tools/vector/vec_stroke_score.h"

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

// The lanes whose point lies inside the box, as bits.
inline unsigned inside_lanes(const box_lanes& b, __m256i vx, __m256i vy)
{
    const __m256i off_x = _mm256_or_si256(_mm256_cmpgt_epi32(b.x0, vx), _mm256_cmpgt_epi32(vx, b.x1));
    const __m256i off_y = _mm256_or_si256(_mm256_cmpgt_epi32(b.y0, vy), _mm256_cmpgt_epi32(vy, b.y1));
    return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(off_x, off_y)))) & 0xFFu;
}

// The same for the group of eight at xs, ys, which it leaves in vx, vy.
inline unsigned inside_bits(const box_lanes& b, const std::int32_t* xs, const std::int32_t* ys, __m256i& vx, __m256i& vy)
{
    vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs));
    vy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys));
    return inside_lanes(b, vx, vy);
}

// Lanes below the points left in a run's last group.
inline unsigned lanes_below(std::size_t left) { return left >= 8 ? 0xFFu : (1u << left) - 1u; }

struct avx2_tests {
    static std::size_t filter(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n,
        std::int32_t* in_x, std::int32_t* in_y)
    {
        const box_lanes b = lanes_of(box);
        std::size_t count = 0;
        for (std::size_t k = 0; k < n; k += 8) {
            __m256i vx, vy;
            const unsigned keep = inside_bits(b, xs + k, ys + k, vx, vy) & lanes_below(n - k);
            const __m256i order =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&pack.order[keep])));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(in_x + count), _mm256_permutevar8x32_epi32(vx, order));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(in_y + count), _mm256_permutevar8x32_epi32(vy, order));
            count += pack.kept[keep];
        }
        return count;
    }

    static std::size_t count(const fixed_box& box, const std::int32_t* xs, const std::int32_t* ys, std::size_t n)
    {
        const box_lanes b = lanes_of(box);
        std::size_t count = 0;
        for (std::size_t k = 0; k < n; k += 8) {
            __m256i vx, vy;
            count += pack.kept[inside_bits(b, xs + k, ys + k, vx, vy) & lanes_below(n - k)];
        }
        return count;
    }

    // At most eight points in registers; the lanes past them hold whatever
    // the list's room held, and the live mask leaves them out.
    static constexpr std::size_t group_size = 8;
    struct group {
        __m256i x, y;
    };
    static group load(const std::int32_t* xs, const std::int32_t* ys, std::size_t)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys))};
    }
    static unsigned inside(const fixed_box& box, const group& g) { return inside_lanes(lanes_of(box), g.x, g.y); }
    static int bits(unsigned mask) { return pack.kept[mask]; }
};

}  // namespace

}  // namespace vec

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace vec {

// Outside the AVX2 code: the forms may be asked for on any processor.
box_kernels box_kernels_avx2() { return {avx2_tests::filter, avx2_tests::count, box_score<avx2_tests>::score}; }

}  // namespace vec
