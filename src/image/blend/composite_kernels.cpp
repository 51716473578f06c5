/*
 * Holds the plain scalar form of each blend kernel and chooses, at run time, which implementation
 * a call goes to. An entry point such as blend_row_multiply asks for the current path on each
 * call, from the SIMD level setting and the processor's instruction set, and forwards its
 * arguments unchanged. Callers with many rows can fetch the chosen function once through the path
 * functions and call it directly. The scalar kernels work in place on the three colour bytes and
 * define the rounding that the vector paths of the same blend have to match, normal excepted.
 */
#include "image/blend/composite_kernels.h"

#include <cstddef>
#include <cstring>

#include "foundation/settings/setting_values.h"
#include "image/blend/alpha_tables.h"
#include "platform/core/cpu.h"

namespace paint {

void blend_row_normal_scalar(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4, w += stride) {
        const int wt = *w;
        // The added 256 lets weight 255 reach the source exactly: a difference of 100 gives
        // 6553500 + 256, which shifts down to 100, where without it the result would be 99. For a
        // darker source the shifted value is negative and the code relies on the shift rounding
        // down: -100 at weight 128 gives -51.
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<unsigned char>(d[c] + (((s[c] - d[c]) * wt * 257 + 256) >> 16));
    }
}

void blend_row_multiply_scalar(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4, w += stride) {
        const int wt = *w;
        // The inner division truncates before the sum is scaled, and the vector paths reproduce
        // both steps, so the expression cannot be regrouped freely. For d = 200, s = 100, w = 128:
        // 10039 + 25400 = 35439, which scales to 138. The largest triple product, 255 cubed, fits
        // an int.
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<unsigned char>((((d[c] * wt * s[c]) / 255 + (255 - wt) * d[c]) * 257 + 255) >> 16);
    }
}

void blend_row_screen_scalar(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4, w += stride) {
        const int wt = *w;
        for (int c = 0; c < 3; ++c) {
            // Works on the inverted values: d = 100, s = 200 at weight 255 gives 155 * 55 = 8525,
            // scaled to 33 and inverted to 222.
            const int dd = 255 - d[c], ss = 255 - s[c];
            d[c] = static_cast<unsigned char>(255 - ((((wt * dd * ss) / 255 + (255 - wt) * dd) * 257 + 255) >> 16));
        }
    }
}

void blend_row_overlay_scalar(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4, w += stride) {
        const int wt = *w;
        for (int c = 0; c < 3; ++c) {
            const int dc = d[c], sc = s[c];
            // The destination, not the source, picks the branch: with s = 128, d = 64 gives 16384
            // / 255 = 64, while d = 192 gives 255 - 16002 / 255 = 193. The weight then mixes this
            // value with the old one.
            const int b = dc < 128 ? (2 * dc * sc) / 255 : 255 - (2 * (255 - dc) * (255 - sc)) / 255;
            d[c] = static_cast<unsigned char>((((255 - wt) * dc + b * wt) * 257 + 255) >> 16);
        }
    }
}

void blend_row_add_scalar(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    for (int i = 0; i < count; ++i, d += 4, s += 4, w += stride) {
        const int wt = *w;
        for (int c = 0; c < 3; ++c) {
            // The source is scaled by its weight before the sum is clamped: s = 200 at weight 128
            // adds 100, so d = 180 reaches 280 and is stored as 255.
            const int v = d[c] + ((s[c] * wt * 257 + 255) >> 16);
            d[c] = static_cast<unsigned char>(v < 255 ? v : 255);
        }
    }
}

bool simd_kernels_enabled() { return simd_level >= 4 && sse2_available(); }

// Relies on instruction_set listing wider sets later, so a processor with AVX-512 passes this test
// too.
bool avx2_available() { return kernel_instruction_set() >= instruction_set::avx2; }

bool avx512_available() { return kernel_instruction_set() >= instruction_set::avx512; }

namespace {

// Every path of a kernel writes the same bytes except the normal kernel's,
// whose scalar and vector formulas may differ by 1; all of them follow the
// kernel level setting, so turning the SIMD kernels off turns off all.
inline composite_kernel pick(
    composite_kernel scalar, composite_kernel sse2, composite_kernel avx2, composite_kernel avx512)
{
    if (!simd_kernels_enabled())
        return scalar;
    // The widest set is tested first, because a processor that has it would also pass the AVX2
    // test.
    return avx512_available() ? avx512 : avx2_available() ? avx2 : sse2;
}

}  // namespace

void blend_row_normal(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    pick(blend_row_normal_scalar, blend_row_normal_sse2, blend_row_normal_avx2, blend_row_normal_avx512)(
        d, s, w, stride, count);
}

void blend_row_normal_opacity_scalar(unsigned char* d, const unsigned char* s, int opacity, int count)
{
    // The scaled weights are built in pieces on the stack, so a row of any length needs no
    // allocation and threads share nothing. 600 pixels go as 256, 256 and 88.
    unsigned char weights[256];
    for (int done = 0; done < count; done += 256) {
        const int n = count - done < 256 ? count - done : 256;
        // Reads alpha every four bytes and writes the weights one after another, hence stride 1 in
        // the blend. Alpha 200 through opacity 128 becomes 25600 / 255 = 100.
        scale_alpha_by_opacity_scalar(opacity, weights, s + 4 * done + 3, 4, n);
        blend_row_normal_scalar(d + 4 * done, s + 4 * done, weights, 1, n);
    }
}

void blend_row_normal_onto_scalar(
    unsigned char* d, const unsigned char* below, const unsigned char* s, int opacity, int count)
{
    // The copy comes first because the blend reads d, and it brings the alpha bytes along. The
    // test keeps a negative count from turning into a huge size.
    if (count > 0)
        std::memcpy(d, below, std::size_t(4 * count));
    blend_row_normal_opacity_scalar(d, s, opacity, count);
}

void blend_row_multiply(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    pick(blend_row_multiply_scalar, blend_row_multiply_sse2, blend_row_multiply_avx2, blend_row_multiply_avx512)(
        d, s, w, stride, count);
}

void blend_row_screen(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    pick(blend_row_screen_scalar, blend_row_screen_sse2, blend_row_screen_avx2, blend_row_screen_avx512)(
        d, s, w, stride, count);
}

void blend_row_overlay(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    pick(blend_row_overlay_scalar, blend_row_overlay_sse2, blend_row_overlay_avx2, blend_row_overlay_avx512)(
        d, s, w, stride, count);
}

void blend_row_add(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    pick(blend_row_add_scalar, blend_row_add_sse2, blend_row_add_avx2, blend_row_add_avx512)(
        d, s, w, stride, count);
}

// Maps an entry point to the path it would take now. The result is a snapshot: a later change of
// the SIMD level does not reach a pointer already fetched.
composite_kernel composite_kernel_path(composite_kernel kernel)
{
    struct paths {
        composite_kernel entry, scalar, sse2, avx2, avx512;
    };
    // A kernel missing from this table still works, but is returned as its entry point and so
    // chooses its path again on every row.
    static const paths kernels[] = {
        {blend_row_normal, blend_row_normal_scalar, blend_row_normal_sse2, blend_row_normal_avx2,
            blend_row_normal_avx512},
        {blend_row_multiply, blend_row_multiply_scalar, blend_row_multiply_sse2, blend_row_multiply_avx2,
            blend_row_multiply_avx512},
        {blend_row_screen, blend_row_screen_scalar, blend_row_screen_sse2, blend_row_screen_avx2,
            blend_row_screen_avx512},
        {blend_row_overlay, blend_row_overlay_scalar, blend_row_overlay_sse2, blend_row_overlay_avx2,
            blend_row_overlay_avx512},
        {blend_row_add, blend_row_add_scalar, blend_row_add_sse2, blend_row_add_avx2, blend_row_add_avx512},
    };
    for (const paths& p : kernels)
        if (p.entry == kernel)
            return pick(p.scalar, p.sse2, p.avx2, p.avx512);
    // A pointer that is already a specific path, or null, matches no entry and comes back
    // unchanged.
    return kernel;
}

// Follows the same order as pick, which cannot be used here because these kernels take an opacity
// instead of a weight stream.
normal_opacity_kernel normal_opacity_path()
{
    return !simd_kernels_enabled() ? blend_row_normal_opacity_scalar
           : avx512_available()    ? blend_row_normal_opacity_avx512
           : avx2_available()      ? blend_row_normal_opacity_avx2
                                   : blend_row_normal_opacity_sse2;
}

void blend_row_normal_opacity(unsigned char* d, const unsigned char* s, int opacity, int count)
{
    normal_opacity_path()(d, s, opacity, count);
}

// Must keep the same conditions as normal_opacity_path, so that blending onto a copy and blending
// in place run on the same instruction set.
normal_onto_kernel normal_onto_path()
{
    return !simd_kernels_enabled() ? blend_row_normal_onto_scalar
           : avx512_available()    ? blend_row_normal_onto_avx512
           : avx2_available()      ? blend_row_normal_onto_avx2
                                   : blend_row_normal_onto_sse2;
}

void blend_row_normal_onto(unsigned char* d, const unsigned char* below, const unsigned char* s, int opacity, int count)
{
    normal_onto_path()(d, below, s, opacity, count);
}

}  // namespace paint
