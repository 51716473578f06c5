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

#include "platform/core/cpu_target.h"
#include "tools/vector/vec_stroke_kernels.h"

FP_TARGET_BEGIN_AVX2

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

using avx2_score = box_score<avx2_tests>;

// (a + b) / 2 rounded toward zero, as the 64-bit halving gives it, without
// leaving 32 bits: the floored half of the sum is a/2 + b/2 (each floored)
// plus one when both are odd; it is below 0 just when the sum is, and an odd
// sum below 0 then rounds up by one.
inline __m256i mid_lanes(__m256i a, __m256i b)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i floored = _mm256_add_epi32(_mm256_add_epi32(_mm256_srai_epi32(a, 1), _mm256_srai_epi32(b, 1)),
        _mm256_and_si256(_mm256_and_si256(a, b), one));
    const __m256i odd = _mm256_and_si256(_mm256_xor_si256(a, b), one);
    return _mm256_add_epi32(floored, _mm256_and_si256(odd, _mm256_srli_epi32(floored, 31)));
}

inline __m256i load8(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store8(std::int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The same when a + b cannot leave 32 bits: the sum rounded toward zero
// by adding its sign bit before the halving shift.
inline __m256i mid_lanes_near(__m256i a, __m256i b)
{
    const __m256i sum = _mm256_add_epi32(a, b);
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_srli_epi32(sum, 31)), 1);
}

// Whether every control lies within +-2^30, so that the sum of any two
// values of the halving does too (a midpoint lies between the values it
// joins) and stays inside 32 bits.
inline bool near_controls(const std::int32_t* bx, const std::int32_t* by)
{
    constexpr std::int32_t bound = std::int32_t{1} << 30;
    for (int q = 0; q < 4; ++q)
        if (bx[q] < -bound || bx[q] >= bound || by[q] < -bound || by[q] >= bound)
            return false;
    return true;
}

// The plain kernel's layout; levels of eight curves or more are halved
// eight curves at a time.
template <bool near>
inline __m256i mid(__m256i a, __m256i b)
{
    return near ? mid_lanes_near(a, b) : mid_lanes(a, b);
}

template <bool near>
void pieces_with(const std::int32_t* bx, const std::int32_t* by, int depth, const piece_boxes& out)
{
    const std::size_t size = std::size_t{1} << depth;
    std::int32_t* level = out.work;
    std::int32_t* next = out.work + 8 * size;
    for (std::size_t q = 0; q < 4; ++q) {
        level[q * size] = bx[q];
        level[(4 + q) * size] = by[q];
    }
    for (std::size_t count = 1; count < size; count *= 2) {
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const std::int32_t* from = level + 4 * axis * size;
            std::int32_t* to = next + 4 * axis * size;
            if (count < 8) {
                for (std::size_t i = 0; i < count; ++i) {
                    const std::int32_t v[4] = {from[i], from[size + i], from[2 * size + i], from[3 * size + i]};
                    std::int32_t h[7];
                    avx2_score::halve(v, h);
                    for (std::size_t q = 0; q < 4; ++q) {
                        to[q * size + i] = h[q];
                        to[q * size + count + i] = h[3 + q];
                    }
                }
                continue;
            }
            for (std::size_t i = 0; i < count; i += 8) {
                const __m256i a = load8(from + i), b = load8(from + size + i);
                const __m256i c = load8(from + 2 * size + i), d = load8(from + 3 * size + i);
                const __m256i ab = mid<near>(a, b), bc = mid<near>(b, c), cd = mid<near>(c, d);
                const __m256i abc = mid<near>(ab, bc), bcd = mid<near>(bc, cd);
                const __m256i abcd = mid<near>(abc, bcd);
                store8(to + i, a);
                store8(to + size + i, ab);
                store8(to + 2 * size + i, abc);
                store8(to + 3 * size + i, abcd);
                store8(to + count + i, abcd);
                store8(to + size + count + i, bcd);
                store8(to + 2 * size + count + i, cd);
                store8(to + 3 * size + count + i, d);
            }
        }
        // No library swap here: its instance would be compiled for AVX2.
        std::int32_t* const done = next;
        next = level;
        level = done;
    }
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::int32_t x[4] = {level[i], level[size + i], level[2 * size + i], level[3 * size + i]};
            const std::int32_t y[4] = {level[4 * size + i], level[5 * size + i], level[6 * size + i], level[7 * size + i]};
            const fixed_box b = avx2_score::bounds(x, y);
            out.x0[i] = b.x0;
            out.x1[i] = b.x1;
            out.y0[i] = b.y0;
            out.y1[i] = b.y1;
        }
        return;
    }
    for (std::size_t i = 0; i < size; i += 8) {
        std::int32_t* ends[4] = {out.x0, out.x1, out.y0, out.y1};
        for (std::size_t axis = 0; axis < 2; ++axis) {
            const std::int32_t* v = level + 4 * axis * size + i;
            const __m256i a = load8(v), b = load8(v + size), c = load8(v + 2 * size), d = load8(v + 3 * size);
            store8(ends[2 * axis] + i, _mm256_min_epi32(_mm256_min_epi32(a, b), _mm256_min_epi32(c, d)));
            store8(ends[2 * axis + 1] + i, _mm256_max_epi32(_mm256_max_epi32(a, b), _mm256_max_epi32(c, d)));
        }
    }
}

void pieces(const std::int32_t* bx, const std::int32_t* by, int depth, const piece_boxes& out)
{
    if (near_controls(bx, by))
        pieces_with<true>(bx, by, depth, out);
    else
        pieces_with<false>(bx, by, depth, out);
}

// Eight sorted points at a time from the hint: the keys below a box's range
// come first, and the group goes on while its last key is still inside the
// range. Far jumps are searched.
void piece_counts(const sorted_points& p, const key_boxes& b, const std::uint16_t* order, std::size_t count,
    std::int32_t* out, std::size_t& hint)
{
    for (std::size_t d = 0; d < count; ++d) {
        const std::size_t at = order[d];
        const std::int32_t k0 = b.k0[at], k1 = b.k1[at];
        if (hint > p.n || (hint > 0 && p.key[hint - 1] >= k0))
            hint = avx2_score::first_not_before(p.key, p.n, hint > p.n ? p.n : hint, [k0](std::int32_t k) { return k < k0; });
        const __m256i lo_key = _mm256_set1_epi32(k0), hi_key = _mm256_set1_epi32(k1);
        const __m256i lo = _mm256_set1_epi32(b.o0[at]), hi = _mm256_set1_epi32(b.o1[at]);
        std::size_t k = hint, next = hint, groups_below = 0;
        int inside = 0;
        while (k < p.n) {
            const unsigned valid = lanes_below(p.n - k);
            const __m256i vk = load8(p.key + k), vo = load8(p.other + k);
            auto bits = [](__m256i m) { return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m))); };
            const unsigned below = valid & bits(_mm256_cmpgt_epi32(lo_key, vk));
            const unsigned short_of_end = valid & bits(_mm256_cmpgt_epi32(hi_key, vk));
            const unsigned past = bits(_mm256_cmpgt_epi32(vk, hi_key));
            const unsigned off = bits(_mm256_or_si256(_mm256_cmpgt_epi32(lo, vo), _mm256_cmpgt_epi32(vo, hi)));
            inside += pack.kept[valid & ~below & ~past & ~off & 0xFFu];
            next = k + pack.kept[short_of_end];
            if (below == valid && ++groups_below == 2) {
                // Still short of the box after two groups: search for it.
                k = avx2_score::first_not_before(p.key, p.n, k, [k0](std::int32_t v) { return v < k0; });
                next = k;
                continue;
            }
            if (valid != 0xFFu || (past & 0x80u))
                break;
            k += 8;
        }
        // The next box mostly starts where this one ends.
        hint = next;
        out[d] = inside;
    }
}

}  // namespace

}  // namespace vec

FP_TARGET_END

namespace vec {

// Outside the AVX2 code: the forms may be asked for on any processor.
box_kernels box_kernels_avx2() { return {avx2_tests::filter, avx2_tests::count, avx2_score::score, pieces, piece_counts}; }

}  // namespace vec
