// The merge of a row over an empty (all 0) lower row. Every built-in merge
// gives the upper pixel there: with lower alpha a = 0 and lower colour d = 0
// each colour formula reduces to (255 b s) / (255 b) = s and the alpha to b
// (the upper alpha b after its table), and b = 0 keeps the lower pixel, 0.
#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/merge_kernels.h"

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

void merge_row_over_empty(unsigned char* out, const unsigned char* upper, int count, const unsigned char* upper_table)
{
    const auto kernel = !simd_kernels_enabled() ? merge_row_over_empty_scalar
                        : avx512_available()    ? merge_row_over_empty_avx512
                        : avx2_available()      ? merge_row_over_empty_avx2
                                                : merge_row_over_empty_sse2;
    kernel(out, upper, count, upper_table);
}

}  // namespace paint
