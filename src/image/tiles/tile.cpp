#include "image/tiles/tile.h"

namespace paint {

standalone_tile::~standalone_tile()
{
    delete[] data;
    data = nullptr;
}

}  // namespace paint
