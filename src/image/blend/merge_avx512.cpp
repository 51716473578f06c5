// The AVX-512 paths of the merge kernels, of over-compositing and of a merge
// over an empty row, sixteen pixels at a time, chosen at run time on
// processors with AVX-512 (foundation and byte/word instructions): the lane
// code of merge_lanes.h built for that set.
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
// GCC 12's AVX-512 headers fill the unused merge source of the unmasked
// shifts and conversions with a self-initialised "undefined" vector, which
// its own uninitialised-use check then reports once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "image/blend/pixel_lanes_avx512.h"
#include "image/blend/merge_lanes.h"

namespace paint {

void merge_row_normal_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx512, merge_normal_op>(out, lower, upper, count, lower_table, upper_table, merge_row_normal_avx2);
}

void merge_row_multiply_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx512, merge_multiply_op>(out, lower, upper, count, lower_table, upper_table, merge_row_multiply_avx2);
}

void merge_row_screen_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx512, merge_screen_op>(out, lower, upper, count, lower_table, upper_table, merge_row_screen_avx2);
}

void merge_row_add_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx512, merge_add_op>(out, lower, upper, count, lower_table, upper_table, merge_row_add_avx2);
}

void over_rows_avx512(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    over_rows_lanes<lanes_avx512>(out, bottom, top, count, over_rows_avx2);
}

void merge_row_over_empty_avx512(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    over_empty_lanes<lanes_avx512>(out, upper, count, upper_table, merge_row_over_empty_avx2);
}

}  // namespace paint

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
