// Per-tile state records: one record per tile of a grid, row by row (index =
// column + row x columns). Layers keep their change counts and render flags
// in them; the document keeps the change bits and counts of its composite.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/exception.h"

namespace paint {

class Layer;

template <class T>
class t_tile_info {
public:
    // columns x rows records, each as T's constructor makes it. Negative
    // sizes raise "error"; a failed allocation the allocation exception.
    t_tile_info(int columns, int rows) : columns(columns), rows(rows)
    {
        if (columns < 0 || rows < 0)
            throw Exception("error", "tile_info.negative_size");
        count = columns * rows;
        records = std::make_unique<T[]>(std::size_t(count));
    }
    virtual ~t_tile_info() = default;
    t_tile_info(const t_tile_info&) = delete;
    t_tile_info& operator=(const t_tile_info&) = delete;

    // The record of (column, row); null outside the grid.
    T* at(int column, int row) const
    {
        if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
            return nullptr;
        return &records[std::ptrdiff_t(row) * columns + column];
    }

    std::unique_ptr<T[]> records;
    std::int32_t count = 0;
    std::int32_t columns;
    std::int32_t rows;
};

// One tile of a layer.
struct LayerTileInfo {
    // Grows whenever the tile changes in this layer or in a layer whose
    // composite feeds into it.
    std::int32_t change_count = 1;
    // The change count at which the compositor last brought this layer's
    // composite of the tile up to date.
    std::int32_t composed_count = 0;
    // 1: the display tile is rebuilt on every use until marked again.
    std::uint8_t render_flag = 0;
    // Level at which the tile was last drawn into the thumbnail; 0 = redraw.
    std::int32_t thumbnail_level = 0;
    // The document's marking pass that last marked the tile (0: none); see
    // Pic::mark_pass.
    std::uint32_t marked_in = 0;
};

// A layer's tile states. The records are made when one is first written, so
// a layer that is never marked or composited costs none; until then every
// tile is as the blank record.
class LayerTilesInfo {
public:
    // Negative sizes raise "error".
    LayerTilesInfo(int columns, int rows);
    ~LayerTilesInfo();
    LayerTilesInfo(const LayerTilesInfo&) = delete;
    LayerTilesInfo& operator=(const LayerTilesInfo&) = delete;

    // The record of (column, row), to be written: the records are made first
    // when they are not yet (safely from any thread). Null outside the grid.
    LayerTileInfo* at(int column, int row)
    {
        if (unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
            return nullptr;
        LayerTileInfo* made = made_records();
        return &(made ? made : make_records())[std::ptrdiff_t(row) * columns + column];
    }
    // The record when the records are made; null when they are not (the
    // tile is as a new one) and outside the grid. Makes nothing.
    LayerTileInfo* find(int column, int row) const
    {
        LayerTileInfo* made = made_records();
        if (!made || unsigned(column) >= unsigned(columns) || unsigned(row) >= unsigned(rows))
            return nullptr;
        return &made[std::ptrdiff_t(row) * columns + column];
    }
    bool made() const { return made_records() != nullptr; }
    // The count records, row by row, when made; else null.
    LayerTileInfo* made_records() const { return records_.load(std::memory_order_acquire); }

    std::int32_t count = 0;
    std::int32_t columns;
    std::int32_t rows;
    // What every record starts as when the records are made (a thumbnail
    // drawn whole before keeps its level in it).
    LayerTileInfo blank;

private:
    LayerTileInfo* make_records();

    std::atomic<LayerTileInfo*> records_{nullptr};
};

// One tile of the document's composite.
struct c_pic_tile_info {
    // 0 clean; marking sets 1, committing the paper 3; a recomposite pass
    // rebuilds the tiles whose bits share one with its mask and clears them.
    std::int32_t change_bits = 0;
    // Grows on every change, so a view can tell whether its copy is stale.
    std::int32_t change_count = 0;
    std::int32_t spare_one = 1;
    // A commit's change within the tile, in its pixels: [part_left,
    // part_right) x [part_top, part_bottom). part_pending while the tile
    // waits to be composited for the commits' stores alone (change_bits 3,
    // nothing else marked since the last composite); part_known once the
    // composite after such commits raised change_count from part_count to
    // part_count + 1: a view that saw part_count need only look again at
    // the part.
    std::uint8_t part_pending = 0;
    std::uint8_t part_known = 0;
    std::uint8_t part_left = 0, part_top = 0, part_right = 0, part_bottom = 0;
    std::int32_t part_count = 0;
    // The layer at which the cached composite tile stops; null when none.
    Layer* cached_layer = nullptr;
    // The secondary layer whose alpha the paper holds for this tile, and
    // that layer's tile change count when the alpha was loaded.
    Layer* reference_layer = nullptr;
    std::int32_t reference_change_count = 0;
};

class PicTilesInfo : public t_tile_info<c_pic_tile_info> {
public:
    using t_tile_info::t_tile_info;
};

}  // namespace paint
