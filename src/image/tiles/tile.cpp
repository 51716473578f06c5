/*
 * Frees a stand-alone tile's remaining buffer directly, without needing its manager.
 */
#include "image/tiles/tile.h"

#include "image/tiles/tile_memory.h"

namespace paint {

standalone_tile::~standalone_tile()
{
    free_tile_buffer(data);
    data = nullptr;
}

}  // namespace paint
