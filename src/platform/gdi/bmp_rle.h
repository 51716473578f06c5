// Run-length coded BMP pixels (BI_RLE8 and BI_RLE4): the runs, literal
// stretches, line ends, deltas and the end mark unpacked into one palette
// index per pixel. Every count and delta is checked against the image and
// every read against the data.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace platform {

// Unpacks the coded bytes of a width x height picture into width x height
// indexes, rows in file order (bottom row first). bits is 8 (RLE8) or 4
// (RLE4). Pixels the data skips (line ends, deltas, an early end mark) take
// index 0. Null on success, else the reason the data was refused.
const char* unpack_bmp_rle(const BYTE* data, std::size_t size, int bits, int width, int height,
    std::vector<BYTE>& indexes);

// The same, one row at a time: take(file_row, indexes) gets each of the
// height rows once, in file order, as soon as the data has left it, with
// width indexes; only one row is held. A non-null text from take stops the
// unpacking and is returned. Data refused after some rows were given has
// given them: the caller drops what it took.
const char* unpack_bmp_rle_rows(const BYTE* data, std::size_t size, int bits, int width, int height,
    const std::function<const char*(int file_row, const BYTE* indexes)>& take);

}  // namespace platform
