// Composite kernels: blend a layer's row of pixels into an opaque composite.
//
// Arguments: destination row and source row (4 bytes a pixel: blue, green,
// red, alpha), the weight stream (how much of each source pixel goes in,
// 0..255, read every weight_stride bytes: 4 over the source's own alpha, 1
// over a contiguous buffer of opacity-scaled alpha) and the pixel count. Only
// the destination's colour bytes change; its alpha is neither read nor
// written. The kernels keep no state: worker threads run them at once on
// disjoint runs of one tile.
#pragma once

namespace paint {

using composite_kernel = void (*)(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);

// Normal: the vector path when setting::simd_level is 4 or more and the processor
// runs SSE2, else the scalar path (the two may differ by 1 on a few inputs).
void blend_row_normal(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_multiply(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_screen(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_overlay(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_add(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);

// The two paths of the normal kernel, callable directly (tests, benchmarks).
// d := d + (((s - d) * w * 257 + 256) >> 16)
void blend_row_normal_scalar(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
// d := ((d * (255 - w) + s * w) * 257 + 256) >> 16 four pixels at a time; the
// last one to three pixels of a run take the scalar formula. The wide
// variant computes exactly the same bytes eight pixels at a time.
void blend_row_normal_sse2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_normal_avx2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
// Normal over a layer below full opacity: the weights are the source's own
// alpha through the opacity (alpha * opacity / 255, integer division, as
// scale_alpha_by_opacity computes them), worked out in the registers instead
// of a separate stream. The same bytes as scale_alpha_by_opacity followed by
// blend_row_normal with stride 1, on every path; the plain form is exactly
// that.
void blend_row_normal_opacity(unsigned char* dest, const unsigned char* source, int opacity, int count);
void blend_row_normal_opacity_scalar(unsigned char* dest, const unsigned char* source, int opacity, int count);
void blend_row_normal_opacity_sse2(unsigned char* dest, const unsigned char* source, int opacity, int count);
void blend_row_normal_opacity_avx2(unsigned char* dest, const unsigned char* source, int opacity, int count);
void blend_row_normal_opacity_avx512(unsigned char* dest, const unsigned char* source, int opacity, int count);
// The normal kernel through an opacity (255: the source's own alpha as it
// is) over the pixels of below, written to dest, whose old pixels are not
// read: the bytes of below copied to dest followed by
// blend_row_normal_opacity on dest, in one pass over the pixels, on every
// path. dest and below are count pixels that do not overlap.
void blend_row_normal_onto(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
void blend_row_normal_onto_scalar(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
void blend_row_normal_onto_sse2(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
void blend_row_normal_onto_avx2(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
void blend_row_normal_onto_avx512(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
// The other kernels: a scalar reference that reads like the formula, and
// vector paths (four or eight pixels at a time, scalar tail) that compute
// the same bytes exactly. The kernels above take a vector path under the
// same condition as the normal kernel.
void blend_row_multiply_scalar(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_screen_scalar(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_overlay_scalar(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_add_scalar(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_multiply_sse2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_screen_sse2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_overlay_sse2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_add_sse2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
// Eight pixels at a time on processors with AVX2; the same bytes again.
void blend_row_multiply_avx2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_screen_avx2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_overlay_avx2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_add_avx2(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);

// Sixteen pixels at a time on processors with AVX-512 (foundation and
// byte/word instructions); the same bytes as the AVX2 paths, which take the
// last one to fifteen pixels of a run.
void blend_row_normal_avx512(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_multiply_avx512(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_screen_avx512(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_overlay_avx512(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);
void blend_row_add_avx512(unsigned char* dest, const unsigned char* source, const unsigned char* weights,
    int weight_stride, int count);

// Whether the kernels take their vector paths now (setting::simd_level at 4 or
// more and a processor with SSE2), and whether those run eight pixels at a
// time on this processor, and sixteen at a time.
bool simd_kernels_enabled();
bool avx2_available();
bool avx512_available();

// The path a composite kernel (one of the five above) takes now, to call
// for many rows without choosing again; any other kernel as it is. The
// same for the normal kernel with weights through an opacity.
composite_kernel composite_kernel_path(composite_kernel kernel);
using normal_opacity_kernel = void (*)(unsigned char* dest, const unsigned char* source, int opacity, int count);
normal_opacity_kernel normal_opacity_path();
using normal_onto_kernel = void (*)(
    unsigned char* dest, const unsigned char* below, const unsigned char* source, int opacity, int count);
normal_onto_kernel normal_onto_path();

}  // namespace paint
