// Opacity tables and weight streams. A layer folds its opacity into a
// 256-entry table (entry i = i * opacity / 255) so the kernels never multiply
// by it per pixel.
#pragma once

namespace paint {

// Fills table[i] = i * opacity / 255 (integer division); opacity 0..255.
void make_opacity_table(unsigned char* table, int opacity);
// The shared identity table (entry i = i).
const unsigned char* identity_alpha_table();

// alpha * opacity / 255 (integer division) for alpha 0..255 and opacity
// 0..254 is the high 16 bits of alpha * opacity_multiplier(opacity), one
// 16-bit multiply: with alpha * opacity = 255 q + r (r below 255),
// alpha * (257 opacity + 1) = 65536 q + 257 r + alpha - q, and q <= alpha
// keeps 257 r + alpha - q within 0..65533. (Opacity 255 would need 65536.)
constexpr int opacity_multiplier(int opacity) { return 257 * opacity + 1; }

// out[k] = table[alpha[k * stride]], out contiguous. With an opacity table
// (as every layer has) and a stride of 1 or 4, the values are computed by
// scale_alpha_by_opacity_avx2 (on processors with AVX2) or _sse2 instead,
// the same bytes.
void scale_alpha_by_table(const unsigned char* table, unsigned char* out, const unsigned char* alpha, int stride,
    int count);
// Whether the table is exactly make_opacity_table's for the opacity.
bool is_opacity_table(const unsigned char* table, int opacity);
// out[k] = alpha[k * stride] * opacity / 255 (integer division), out
// contiguous: the plain formula, and an SSE2 path sixteen values at a time
// for strides 1 and 4 (other strides and the last values of a run take the
// formula) with the same bytes, and an AVX2 path (only on processors with
// it) thirty-two at a time that leaves the rest to the SSE2 path. They read
// no byte outside alpha[0] to alpha[(count - 1) * stride].
void scale_alpha_by_opacity_scalar(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count);
void scale_alpha_by_opacity_sse2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count);
void scale_alpha_by_opacity_avx2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count);
// The formula above on the widest of those paths this processor has (the
// plain formula for strides other than 1 and 4).
void scale_alpha_by_opacity(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count);
// out[k * stride] = table[alpha[k * stride]].
void scale_alpha_by_table_strided(const unsigned char* table, unsigned char* out, const unsigned char* alpha,
    int stride, int count);

// The pixel step of the layer mask: colour unchanged, alpha := (alpha *
// mask) >> 8 (so mask 255 turns 255 into 254). out may be pixels.
void mask_pixel_alpha(unsigned char* out, const unsigned char* pixels, const unsigned char* mask, int count);

}  // namespace paint
