// The merge of a row over an empty (all 0) lower row. Every built-in merge
// gives the upper pixel there: with lower alpha a = 0 and lower colour d = 0
// each colour formula reduces to (255 b s) / (255 b) = s and the alpha to b
// (the upper alpha b after its table), and b = 0 keeps the lower pixel, 0.
#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"

#include <algorithm>

namespace paint {

namespace {

// One pixel with its upper alpha b after the table.
inline void over_empty(unsigned char* out, const unsigned char* upper, unsigned char b)
{
    for (int k = 0; k < 3; ++k)
        out[k] = b ? upper[k] : 0;
    out[3] = b;
}

}  // namespace

void merge_row_over_empty_scalar(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    for (int i = 0; i < count; ++i, out += 4, upper += 4)
        over_empty(out, upper, upper_table[upper[3]]);
}

std::optional<merge_mode> built_in_merge(merge_kernel merge)
{
    if (merge == merge_row_normal)
        return merge_mode::normal;
    if (merge == merge_row_multiply)
        return merge_mode::multiply;
    if (merge == merge_row_screen)
        return merge_mode::screen;
    if (merge == merge_row_add)
        return merge_mode::add;
    return std::nullopt;
}

void merge_over_first_scalar(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table)
{
    const merge_kernel merge = mode == merge_mode::normal ? merge_row_normal_scalar
                               : mode == merge_mode::multiply ? merge_row_multiply_scalar
                               : mode == merge_mode::screen   ? merge_row_screen_scalar
                                                              : merge_row_add_scalar;
    // The two passes, a piece of the row at a time.
    constexpr int piece = 64;
    unsigned char lower[4 * piece];
    for (int done = 0; done < count; done += piece) {
        const int n = std::min(piece, count - done);
        merge_row_over_empty_scalar(lower, first + 4 * done, n, first_table);
        merge(out + 4 * done, lower, upper + 4 * done, n, identity_alpha_table(), upper_table);
    }
}

void merge_over_first(merge_mode mode, unsigned char* out, const unsigned char* first, const unsigned char* upper,
    int count, const unsigned char* first_table, const unsigned char* upper_table)
{
    const auto kernel = !simd_kernels_enabled() ? merge_over_first_scalar
                        : avx512_available()    ? merge_over_first_avx512
                        : avx2_available()      ? merge_over_first_avx2
                                                : merge_over_first_sse2;
    kernel(mode, out, first, upper, count, first_table, upper_table);
}

void merge_row_over_empty(unsigned char* out, const unsigned char* upper, int count, const unsigned char* upper_table)
{
    const auto kernel = !simd_kernels_enabled() ? merge_row_over_empty_scalar
                        : avx512_available()    ? merge_row_over_empty_avx512
                        : avx2_available()      ? merge_row_over_empty_avx2
                                                : merge_row_over_empty_sse2;
    kernel(out, upper, count, upper_table);
}

}  // namespace paint
