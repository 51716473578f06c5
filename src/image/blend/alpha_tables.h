// Opacity tables and weight streams. A layer folds its opacity into a
// 256-entry table (entry i = i * opacity / 255) so the kernels never multiply
// by it per pixel.
#pragma once

namespace paint {

// Fills table[i] = i * opacity / 255 (integer division); opacity 0..255.
void make_opacity_table(unsigned char* table, int opacity);
// The shared identity table (entry i = i).
const unsigned char* identity_alpha_table();

// out[k] = table[alpha[k * stride]], out contiguous.
void scale_alpha_by_table(const unsigned char* table, unsigned char* out, const unsigned char* alpha, int stride,
    int count);
// out[k * stride] = table[alpha[k * stride]].
void scale_alpha_by_table_strided(const unsigned char* table, unsigned char* out, const unsigned char* alpha,
    int stride, int count);

// The pixel step of the layer mask: colour unchanged, alpha := (alpha *
// mask) >> 8 (so mask 255 turns 255 into 254). out may be pixels.
void mask_pixel_alpha(unsigned char* out, const unsigned char* pixels, const unsigned char* mask, int count);

}  // namespace paint
