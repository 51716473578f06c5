// Merge kernels: blend one row of pixels with alpha into another with alpha
// (folders, clipping groups, merge down). Arguments: output row, lower row,
// upper row (4 bytes a pixel; the output may be the lower row itself), pixel
// count, and the tables the lower and upper alpha go through first. All four
// bytes of the output are written. They keep no state, so the tasks that
// composite whole tiles run them on the workers.
#pragma once

#include <optional>

namespace paint {

using merge_kernel = void (*)(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);

void merge_row_normal(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_multiply(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_screen(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_add(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
// The paths of the kernels above: a scalar reference that reads like the
// formula and an SSE2 path, four pixels at a time, with the same bytes.
void merge_row_normal_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_multiply_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_screen_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_add_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_normal_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_multiply_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_screen_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_add_sse2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
// Eight pixels at a time on processors with AVX2; the same bytes again.
void merge_row_normal_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_multiply_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_screen_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_add_avx2(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
// Sixteen pixels at a time on processors with AVX-512 (foundation and
// byte/word instructions); the same bytes again. The last one to fifteen
// pixels take the AVX2 path.
void merge_row_normal_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_multiply_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_screen_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);
void merge_row_add_avx512(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);

// Every kernel above over a lower row of nothing but 0 bytes with the
// identity lower table: where the upper alpha through upper_table is 0 the
// pixel is 0, elsewhere it keeps the upper colours and takes that alpha. The
// first layer merged into an empty folder tile takes this instead of a
// clear and a merge. A scalar reference, and paths of four (SSE2), eight
// (AVX2) and sixteen (AVX-512) pixels, the last two only on processors with
// them, with the same bytes.
void merge_row_over_empty(unsigned char* out, const unsigned char* upper, int count, const unsigned char* upper_table);
void merge_row_over_empty_scalar(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table);
void merge_row_over_empty_sse2(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table);
void merge_row_over_empty_avx2(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table);
void merge_row_over_empty_avx512(unsigned char* out, const unsigned char* upper, int count,
    const unsigned char* upper_table);
// A folder's first two layers in one pass: the bytes of the first layer's
// merge over nothing (merge_row_over_empty with first_table) followed by the
// merge of upper over that row through the identity table, for the built-in
// merges, without writing the first row out and reading it back. The mode
// is the upper layer's (built_in_merge of the kernel merge_kernel_for gives,
// none for any other). out may be first itself. A scalar reference that
// runs the two kernels one after the other, and paths of four (SSE2), eight
// (AVX2) and sixteen (AVX-512) pixels, the last two only on processors with
// them, with the same bytes.
enum class merge_mode { normal, multiply, screen, add };
std::optional<merge_mode> built_in_merge(merge_kernel merge);
using merge_over_first_kernel = void (*)(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table);
void merge_over_first(merge_mode mode, unsigned char* out, const unsigned char* first, const unsigned char* upper,
    int count, const unsigned char* first_table, const unsigned char* upper_table);
void merge_over_first_scalar(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table);
void merge_over_first_sse2(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table);
void merge_over_first_avx2(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table);
void merge_over_first_avx512(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table);
// Multiply in single-precision floating point, as merge down does it.
void merge_row_multiply_float(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table);

}  // namespace paint
