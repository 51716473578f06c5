#include "platform/user/changed_span.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <bit>

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"

namespace platform {

namespace {

// Eight pixels a step, as two sixteen-byte compares; a bit of the mask is
// set for each of the eight that differs. Pixel by pixel, finding the ends
// of the change took most of a stroke's present (a canvas row is some
// hundred pixels wide where only a dab's width changed).
unsigned differing_eight(const std::uint32_t* kept, const std::uint32_t* fresh)
{
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + 4));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + 4));
    const unsigned same0 = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a0, b0))));
    const unsigned same1 = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a1, b1))));
    return ~(same0 | same1 << 4) & 0xffu;
}

// The first pixel from `from` on that differs, or count.
int first_changed(const std::uint32_t* kept, const std::uint32_t* fresh, int from, int count)
{
    for (; from + 8 <= count; from += 8)
        if (const unsigned differ = differing_eight(kept + from, fresh + from))
            return from + std::countr_zero(differ);
    while (from < count && kept[from] == fresh[from])
        ++from;
    return from;
}

// One past the last pixel before end that differs; pixel first differs.
int end_of_change(const std::uint32_t* kept, const std::uint32_t* fresh, int first, int end)
{
    for (; end - 8 >= first; end -= 8)
        if (const unsigned differ = differing_eight(kept + end - 8, fresh + end - 8))
            return end - (std::countl_zero(differ) - 24);
    while (kept[end - 1] == fresh[end - 1])
        --end;
    return end;
}

#if defined(__x86_64__) || defined(__i386__)
FP_TARGET_BEGIN_AVX2

// Sixteen pixels a step, as two 32-byte compares.
unsigned differing_sixteen_avx2(const std::uint32_t* kept, const std::uint32_t* fresh)
{
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + 8));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fresh));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fresh + 8));
    const unsigned same0 = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a0, b0))));
    const unsigned same1 = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a1, b1))));
    return ~(same0 | same1 << 8) & 0xffffu;
}

// Where the search in steps of sixteen stopped: at the first pixel that
// differs, or short of the last sixteen; the eight-pixel search goes on
// from there.
int first_changed_avx2(const std::uint32_t* kept, const std::uint32_t* fresh, int count)
{
    int from = 0;
    for (; from + 16 <= count; from += 16)
        if (const unsigned differ = differing_sixteen_avx2(kept + from, fresh + from))
            return from + std::countr_zero(differ);
    return from;
}

int end_of_change_avx2(const std::uint32_t* kept, const std::uint32_t* fresh, int first, int end)
{
    for (; end - 16 >= first; end -= 16)
        if (const unsigned differ = differing_sixteen_avx2(kept + end - 16, fresh + end - 16))
            return end - (std::countl_zero(differ) - 16);
    return end;
}

FP_TARGET_END

FP_TARGET_BEGIN_AVX512

// Thirty-two pixels a step, as two 64-byte compares straight into masks.
std::uint32_t differing_thirty_two_avx512(const std::uint32_t* kept, const std::uint32_t* fresh)
{
    const __mmask16 d0 = _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(kept), _mm512_loadu_si512(fresh));
    const __mmask16 d1 = _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(kept + 16), _mm512_loadu_si512(fresh + 16));
    return std::uint32_t(d0) | std::uint32_t(d1) << 16;
}

int first_changed_avx512(const std::uint32_t* kept, const std::uint32_t* fresh, int count)
{
    int from = 0;
    for (; from + 32 <= count; from += 32)
        if (const std::uint32_t differ = differing_thirty_two_avx512(kept + from, fresh + from))
            return from + std::countr_zero(differ);
    return from;
}

int end_of_change_avx512(const std::uint32_t* kept, const std::uint32_t* fresh, int first, int end)
{
    for (; end - 32 >= first; end -= 32)
        if (const std::uint32_t differ = differing_thirty_two_avx512(kept + end - 32, fresh + end - 32))
            return end - std::countl_zero(differ);
    return end;
}

FP_TARGET_END
#endif

}  // namespace

pixel_span changed_span(const std::uint32_t* kept, const std::uint32_t* fresh, int count)
{
    int first = 0, end = count;
    // Each narrower search goes on from where the wider one stopped: at the
    // change itself, or short of its last step.
#if defined(__x86_64__) || defined(__i386__)
    static const instruction_set set = kernel_instruction_set();
    if (set >= instruction_set::avx512)
        first = first_changed_avx512(kept, fresh, count);
    if (set >= instruction_set::avx2)
        first += first_changed_avx2(kept + first, fresh + first, count - first);
#endif
    first = first_changed(kept, fresh, first, count);
    if (first >= count)
        return {};
    // A change lies at first, so the search back from the end stops there.
#if defined(__x86_64__) || defined(__i386__)
    if (set >= instruction_set::avx512)
        end = end_of_change_avx512(kept, fresh, first, end);
    if (set >= instruction_set::avx2)
        end = end_of_change_avx2(kept, fresh, first, end);
#endif
    end = end_of_change(kept, fresh, first, end);
    return pixel_span{first, end};
}

}  // namespace platform
