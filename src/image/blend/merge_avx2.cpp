// The AVX2 paths of the merge kernels, of over-compositing and of a merge
// over an empty row, eight pixels at a time, chosen at run time on
// processors with AVX2: the lane code of merge_lanes.h built for that set.
#include <immintrin.h>

#include "platform/core/cpu_target.h"

FP_TARGET_BEGIN_AVX2_FMA

#include "image/blend/pixel_lanes_avx2.h"

namespace paint {
namespace {

// The AVX2 lanes with the fused multiply-add every processor with AVX2 has
// (kernel_instruction_set counts a processor as AVX2 only with it): one
// operation instead of a multiply and an add, the same value, as every
// product and sum the merges build is a whole number below 2^24.
struct lanes_avx2_fma : lanes_avx2 {
    static freg fmadd(freg a, freg b, freg c) { return _mm256_fmadd_ps(a, b, c); }
};

}  // namespace
}  // namespace paint

#include "image/blend/merge_lanes.h"

namespace paint {

void merge_row_normal_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx2_fma, merge_normal_op>(out, lower, upper, count, lower_table, upper_table, merge_row_normal_sse2);
}

void merge_row_multiply_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx2_fma, merge_multiply_op>(out, lower, upper, count, lower_table, upper_table, merge_row_multiply_sse2);
}

void merge_row_screen_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx2_fma, merge_screen_op>(out, lower, upper, count, lower_table, upper_table, merge_row_screen_sse2);
}

void merge_row_add_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row_lanes<lanes_avx2_fma, merge_add_op>(out, lower, upper, count, lower_table, upper_table, merge_row_add_sse2);
}

void over_rows_avx2(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count)
{
    over_rows_lanes<lanes_avx2_fma>(out, bottom, top, count, over_rows_sse2);
}

void merge_row_over_empty_avx2(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table)
{
    over_empty_lanes<lanes_avx2_fma>(out, upper, count, upper_table, merge_row_over_empty_sse2);
}

void merge_over_first_avx2(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table)
{
    merge_over_first_lanes<lanes_avx2_fma>(mode, out, first, upper, count, first_table, upper_table, merge_over_first_sse2);
}

}  // namespace paint

FP_TARGET_END
