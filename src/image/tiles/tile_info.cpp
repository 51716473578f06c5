#include "image/tiles/tile_info.h"

namespace paint {

LayerTilesInfo::LayerTilesInfo(int c, int r) : columns(c), rows(r)
{
    if (c < 0 || r < 0)
        throw Exception("error", "tile_info.negative_size");
    count = c * r;
}

LayerTilesInfo::~LayerTilesInfo() { delete[] records_.load(std::memory_order_acquire); }

LayerTileInfo* LayerTilesInfo::make_records()
{
    auto* made = new LayerTileInfo[std::size_t(count)];
    for (std::int32_t i = 0; i < count; ++i)
        made[i] = blank;
    // Tiles composited side by side may make them at once: the first
    // thread's records stay.
    LayerTileInfo* expected = nullptr;
    if (records_.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    delete[] made;
    return expected;
}

}  // namespace paint
