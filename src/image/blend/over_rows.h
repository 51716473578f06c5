// Straight-alpha over-compositing, used to draw objects onto tiles.
#pragma once

namespace paint {

// out := top over bottom, all four bytes; out may be the bottom row. Takes
// the widest vector path the processor has under the kernel level setting
// (the same bytes).
void over_rows(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count);
void over_rows_scalar(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count);
void over_rows_sse2(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count);
void over_rows_avx2(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count);
void over_rows_avx512(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count);
// Whether top over bottom gives the top row itself, byte for byte: every
// bottom alpha 0 and no top alpha 0 (over a transparent pixel the formula
// gives the top pixel wherever its alpha is not 0). Looks no further than
// the first 64 pixels where the bottom is not transparent.
bool over_gives_top(const unsigned char* bottom, const unsigned char* top, int count);
bool over_gives_top_scalar(const unsigned char* bottom, const unsigned char* top, int count);
bool over_gives_top_sse2(const unsigned char* bottom, const unsigned char* top, int count);
bool over_gives_top_avx2(const unsigned char* bottom, const unsigned char* top, int count);
// row := top over row.
inline void draw_row_over(unsigned char* row, const unsigned char* top, int count) { over_rows(row, row, top, count); }

}  // namespace paint
