#include "platform/user/changed_span.h"

#include <emmintrin.h>

#include <bit>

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

}  // namespace

pixel_span changed_span(const std::uint32_t* kept, const std::uint32_t* fresh, int count)
{
    pixel_span span;
    int first = 0;
    for (; first + 8 <= count; first += 8)
        if (const unsigned differ = differing_eight(kept + first, fresh + first)) {
            first += std::countr_zero(differ);
            break;
        }
    if (first + 8 > count)
        while (first < count && kept[first] == fresh[first])
            ++first;
    if (first >= count)
        return span;
    // A change lies at first, so the search back from the end stops there.
    int end = count;
    for (; end - 8 >= first; end -= 8)
        if (const unsigned differ = differing_eight(kept + end - 8, fresh + end - 8)) {
            end -= std::countl_zero(differ) - 24;
            break;
        }
    if (end - 8 < first)
        while (kept[end - 1] == fresh[end - 1])
            --end;
    span.first = first;
    span.end = end;
    return span;
}

}  // namespace platform
