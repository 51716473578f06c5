/*
 * Owns a zeroed array with one value a grid cell, allocated in the constructor and freed in the
 * destructor.
 */
#include "image/tiles/tile_prop.h"

#include <algorithm>
#include <limits>

#include "platform/core/exception.h"

namespace paint {

TileProp::TileProp(int c, int r)
    : columns(c)
    , rows(r)
{
    // Dividing keeps the test for too many cells from overflowing itself.
    if (c < 0 || r < 0 || (c > 0 && r > std::numeric_limits<int>::max() / c))
        throw Exception("error", "tile_prop.bad_size");
    values = new std::int32_t[static_cast<std::size_t>(c) * r]();
}

TileProp::~TileProp() { delete[] values; }

void TileProp::fill(std::int32_t value) { std::fill(values, values + columns * rows, value); }

}  // namespace paint
