// The row kernel of the reduced display copies: each output pixel is the
// mean of a 2 x 2 block of the level above, per colour byte, rounding down.
// Pixels are 3 bytes (blue, green, red) as in the 24-bit DIBs.
#pragma once

namespace paint {

// dest[3x + k] := (top[6x + k] + top[6x + 3 + k] + bottom[6x + k]
// + bottom[6x + 3 + k]) >> 2 for x < count; reads 6 * count bytes of each
// source row and writes 3 * count bytes, nothing beyond.
using reduce_kernel = void (*)(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

// The scalar reference when the vector kernels are turned off (as for the
// composite kernels), else AVX2 on processors that have it, else SSE2;
// every path writes the same bytes.
void reduce_row(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

void reduce_row_scalar(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Four output pixels at a time, the scalar formula for the last one to three.
void reduce_row_sse2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Eight output pixels at a time, then the SSE2 path for the rest. Only on
// processors with AVX2 (avx2_available).
void reduce_row_avx2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

}  // namespace paint
