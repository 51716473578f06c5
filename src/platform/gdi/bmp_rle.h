// Run-length coded BMP pixels (BI_RLE8 and BI_RLE4): the runs, literal
// stretches, line ends, deltas and the end mark unpacked into one palette
// index per pixel. Every count and delta is checked against the image and
// every read against the data.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace platform {

// Unpacks the coded bytes of a width x height picture into width x height
// indexes, rows in file order (bottom row first). bits is 8 (RLE8) or 4
// (RLE4). Pixels the data skips (line ends, deltas, an early end mark) take
// index 0. Null on success, else the reason the data was refused.
const char* unpack_bmp_rle(const BYTE* data, std::size_t size, int bits, int width, int height,
    std::vector<BYTE>& indexes);

}  // namespace platform
