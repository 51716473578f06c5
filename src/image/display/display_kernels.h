// The row kernels of the 24-bit composite image and its reduced display
// copies: a composited tile row into the composite (its alpha dropped), and
// the reduced rows, each output pixel the mean of a 2 x 2 block of the level
// above. Pixels of the 24-bit images are 3 bytes (blue, green, red).
#pragma once

namespace paint {

// dest[3x + k] := source[4x + k] for k < 3 and x < count; writes 3 * count
// bytes, nothing beyond.
using copy_kernel = void (*)(unsigned char* dest, const unsigned char* source, int count);

// The path chosen as for reduce_row below; every path writes the same bytes.
void copy_row_rgb(unsigned char* dest, const unsigned char* source, int count);
// The path copy_row_rgb takes now, to call for a tile's rows without
// choosing again for each.
copy_kernel copy_row_rgb_path();

void copy_row_rgb_scalar(unsigned char* dest, const unsigned char* source, int count);
// Four pixels at a time, the scalar formula for the last one to three.
void copy_row_rgb_sse2(unsigned char* dest, const unsigned char* source, int count);
// Eight pixels at a time, then the SSE2 path. Only with AVX2.
void copy_row_rgb_avx2(unsigned char* dest, const unsigned char* source, int count);

// dest[3x + k] := (top[6x + k] + top[6x + 3 + k] + bottom[6x + k]
// + bottom[6x + 3 + k]) >> 2 for x < count; reads 6 * count bytes of each
// source row and writes 3 * count bytes, nothing beyond.
using reduce_kernel = void (*)(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

// The scalar reference when the vector kernels are turned off (as for the
// composite kernels), else AVX2 on processors that have it, else SSE2;
// every path writes the same bytes.
void reduce_row(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// The path reduce_row takes now, likewise.
reduce_kernel reduce_row_path();

void reduce_row_scalar(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Four output pixels at a time, the scalar formula for the last one to three.
void reduce_row_sse2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Eight output pixels at a time, then the SSE2 path for the rest. Only on
// processors with AVX2 (avx2_available).
void reduce_row_avx2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

// The same mean from two rows of four-byte pixels (a composited tile's
// rows, whose first three bytes the composite image holds):
// dest[3x + k] := (top[8x + k] + top[8x + 4 + k] + bottom[8x + k]
// + bottom[8x + 4 + k]) >> 2 for k < 3 and x < count, the bytes reduce_row
// writes from the rows' 24-bit copies; reads 8 * count bytes of each row
// and writes 3 * count bytes, nothing beyond.
void reduce_row_rgba(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
reduce_kernel reduce_row_rgba_path();

void reduce_row_rgba_scalar(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Four output pixels at a time, the scalar formula for the rest.
void reduce_row_rgba_sse2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);
// Eight output pixels at a time, then the SSE2 path. Only with AVX2.
void reduce_row_rgba_avx2(unsigned char* dest, const unsigned char* top, const unsigned char* bottom, int count);

}  // namespace paint
