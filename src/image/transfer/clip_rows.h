// The row kernels of a copy to the clipboard, each with a plain path and
// AVX2 and AVX-512 ones that write the same bytes.
#pragma once

namespace paint {

// Four-channel pixels (blue, green, red, alpha) laid over white into three
// channels, as the 24-bit copy shows them: each channel becomes
// (255 x (255 - alpha) + value x alpha) / 255, truncated.

void over_white_row_plain(unsigned char* d, const unsigned char* s, int count);
// Eight pixels a step; only on a processor with AVX2.
void over_white_row_avx2(unsigned char* d, const unsigned char* s, int count);
// Sixteen pixels a step; only on a processor with AVX-512 (F, BW).
void over_white_row_avx512(unsigned char* d, const unsigned char* s, int count);
// The fastest path this processor runs (and the kernel level allows), and
// that path itself, to call for many rows without choosing again.
void over_white_row(unsigned char* d, const unsigned char* s, int count);
using over_white_kernel = void (*)(unsigned char* d, const unsigned char* s, int count);
over_white_kernel over_white_row_path();


// Four-channel pixels copied with each alpha scaled by the selection byte of
// the pixel: alpha x selected / 256, truncated (so a fully selected opaque
// pixel comes out at 254).
void selected_alpha_row_plain(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count);
void selected_alpha_row_avx2(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count);
void selected_alpha_row_avx512(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count);
void selected_alpha_row(unsigned char* d, const unsigned char* s, const unsigned char* selected, int count);
using selected_alpha_kernel = void (*)(unsigned char* d, const unsigned char* s, const unsigned char* selected,
                                       int count);
selected_alpha_kernel selected_alpha_row_path();

}  // namespace paint
