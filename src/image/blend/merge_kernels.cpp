/*
 * Merges an upper row of four-byte pixels with a lower one in normal, multiply, screen or add
 * mode, with byte 3 as alpha. Each alpha goes through its row's table to become a weight, and one
 * shared loop applies the mode's colour and alpha formulas in integer arithmetic. The dispatching
 * functions choose between that scalar loop and the vector rows on each call, through pick. The
 * float multiply row stands apart from that choice and has its own loop.
 */
#include "image/blend/merge_kernels.h"

#include "image/blend/composite_kernels.h"

namespace paint {

namespace {

// Runs a per-channel formula over a row. When the upper weight is 0 the
// lower pixel passes with its weighted alpha; otherwise colour(a, b, c, d, s)
// gives each channel and alpha(a, b) the alpha. Channels are computed from
// the inputs before the output is stored, so out may be the lower row.
template <class Colour, class Alpha>
void merge_row(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table, Colour colour, Alpha alpha)
{
    for (int i = 0; i < count; ++i, out += 4, lower += 4, upper += 4) {
        // The tables turn an alpha byte into a weight of 0 to 255, so each needs 256 entries.
        const int a = lower_table[lower[3]];
        const int b = upper_table[upper[3]];
        // With both weights 0 the formulas would divide by zero; past this branch b is at least 1,
        // which keeps the divisors positive.
        if (b == 0) {
            out[0] = lower[0];
            out[1] = lower[1];
            out[2] = lower[2];
            out[3] = static_cast<unsigned char>(a);
            continue;
        }
        const int c0 = colour(a, b, lower[0], upper[0]);
        const int c1 = colour(a, b, lower[1], upper[1]);
        const int c2 = colour(a, b, lower[2], upper[2]);
        out[0] = static_cast<unsigned char>(c0);
        out[1] = static_cast<unsigned char>(c1);
        out[2] = static_cast<unsigned char>(c2);
        out[3] = static_cast<unsigned char>(alpha(a, b));
    }
}

// Joint coverage a + b - a * b / 255, scaled by 255 to stay whole: 65025 when both weights are
// 255.
int cover_255(int a, int b) { return (a + b) * 255 - a * b; }
// Equals a division by 255 rounded down over 0 to 65025, the full range of cover_255. Weights 128
// and 128 give 48896, hence alpha 191.
int alpha_255(int a, int b) { return (cover_255(a, b) * 257 + 255) >> 16; }

}  // namespace

void merge_row_normal_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    // Averages s with weight 255 * b and d with weight a * (255 - b); these add up to cover_255,
    // so the result stays within a byte. For a 255, b 128, d 100 and s 200 it is 9766500 / 65025,
    // or 150.
    merge_row(
        out, lower, upper, count, lower_table, upper_table,
        [](int a, int b, int d, int s) { return (b * s * 255 + a * d * 255 - a * b * d) / cover_255(a, b); },
        alpha_255);
}

void merge_row_multiply_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row(
        out, lower, upper, count, lower_table, upper_table,
        [](int a, int b, int d, int s) {
            // a * s / 255, rounded down before the final division; folding both steps into one
            // could change the byte.
            const int m = (a * s * 257 + 255) >> 16;
            // The product counts in proportion to a and plain s to 255 - a. At full weights, s 128
            // and d 100 give 3264000 / 65025, or 50.
            return (b * ((255 - a) * s + m * d) + d * (a * 255 - a * b)) / cover_255(a, b);
        },
        alpha_255);
}

void merge_row_screen_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    merge_row(
        out, lower, upper, count, lower_table, upper_table,
        [](int a, int b, int d, int s) {
            // Rounding the inverted product down rounds k up: s 128 and d 100 give 19685 / 255, or
            // 77, so k is 178.
            const int k = 255 - (((255 - s) * (255 - d) * 257 + 255) >> 16);
            return (b * (a * k + (255 - a) * s) + d * (a * 255 - a * b)) / cover_255(a, b);
        },
        alpha_255);
}

void merge_row_add_scalar(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    // Alpha is scaled by 256 here, so weights 128 and 128 give 192 where alpha_255 gives 191; two
    // weights of 255 still give 65535 >> 8, or 255.
    merge_row(
        out, lower, upper, count, lower_table, upper_table,
        [](int a, int b, int d, int s) {
            // s and d keep their full weights b and a, which can sum to more than the divisor
            // allows for: at weights 255, s 200 and d 100 give 298, hence the clamp.
            const int v = (b * 256 * s + a * 256 * d) / ((a + b) * 256 - a * b);
            return v < 255 ? v : 255;
        },
        [](int a, int b) { return ((a + b) * 256 - a * b) >> 8; });
}

// Works on weights and channels scaled to 0 to 1. It doesn't round a * s early as the integer
// multiply does, so the two needn't agree on a byte.
void merge_row_multiply_float(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    constexpr float unit = 0.00392156862745098f; // 1 / 255
    for (int i = 0; i < count; ++i, out += 4, lower += 4, upper += 4) {
        const float u = upper_table[upper[3]] * unit;
        const float l = lower_table[lower[3]] * unit;
        // The exact comparison holds because u is 0 only for a table entry of 0.
        if (u == 0.0f) {
            out[0] = lower[0];
            out[1] = lower[1];
            out[2] = lower[2];
            out[3] = static_cast<unsigned char>(static_cast<int>(l * 255.0f));
            continue;
        }
        const float o = u * l;
        const float c = u + l - o;
        // Holds the colours until the inputs have been read, so out may be either input row.
        unsigned char px[3];
        for (int k = 0; k < 3; ++k) {
            const float s = upper[k] * unit;
            const float d = lower[k] * unit;
            px[k] = static_cast<unsigned char>(
                static_cast<int>((u * ((1.0f - l) * s + l * s * d) - d * o + l * d) / c * 255.0f));
        }
        out[0] = px[0];
        out[1] = px[1];
        out[2] = px[2];
        out[3] = static_cast<unsigned char>(static_cast<int>(c * 255.0f));
    }
}

// The vector paths compute the scalar bytes exactly; they follow the kernel
// level setting like the composite kernels.
namespace {

// The four kernels share one type, so swapped arguments would still compile and run the wrong
// path.
merge_kernel pick(merge_kernel scalar, merge_kernel sse2, merge_kernel avx2, merge_kernel avx512)
{
    if (!simd_kernels_enabled())
        return scalar;
    // Tests the widest set first; sse2 is what remains when neither wider set is reported.
    return avx512_available() ? avx512 : avx2_available() ? avx2 : sse2;
}

}  // namespace

void merge_row_normal(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    pick(merge_row_normal_scalar, merge_row_normal_sse2, merge_row_normal_avx2, merge_row_normal_avx512)(
        out, lower, upper, count, lower_table, upper_table);
}

void merge_row_multiply(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    pick(merge_row_multiply_scalar, merge_row_multiply_sse2, merge_row_multiply_avx2, merge_row_multiply_avx512)(
        out, lower, upper, count, lower_table, upper_table);
}

void merge_row_screen(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    pick(merge_row_screen_scalar, merge_row_screen_sse2, merge_row_screen_avx2, merge_row_screen_avx512)(
        out, lower, upper, count, lower_table, upper_table);
}

void merge_row_add(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lower_table, const unsigned char* upper_table)
{
    pick(merge_row_add_scalar, merge_row_add_sse2, merge_row_add_avx2, merge_row_add_avx512)(
        out, lower, upper, count, lower_table, upper_table);
}

}  // namespace paint
