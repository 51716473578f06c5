// Bits of a fill's found pixels written into an 8-bit mask row as 255: bit
// i of word k stands for pixel x + 64k + i. Pixels whose bit is clear keep
// their bytes. Set bits never lie at or past the row's end; words reaching
// past it are written a byte at a time. Every path writes the same bytes.
#pragma once

#include <cstdint>

namespace paint {

// The plain form, a table entry per eight pixels.
void spread_bits_plain(unsigned char* row, int end, int x, const std::uint64_t* bits, int words);
// 32 pixels a step (AVX2) and 64 (AVX-512 byte and word); only on a
// processor that has them.
void spread_bits_avx2(unsigned char* row, int end, int x, const std::uint64_t* bits, int words);
void spread_bits_avx512(unsigned char* row, int end, int x, const std::uint64_t* bits, int words);
// The widest path this processor runs (and the kernel level allows).
void spread_bits(unsigned char* row, int end, int x, const std::uint64_t* bits, int words);

}  // namespace paint
