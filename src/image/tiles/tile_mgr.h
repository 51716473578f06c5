// Tile managers: pools of tile buffers. Painting, compositing and undo create
// and drop thousands of tiles; the managers keep the freed buffers so the
// general heap is rarely touched. Taking and giving back buffers is guarded
// by a lock, so the tasks that composite whole tiles on the workers may take
// scratch and folder buffers while the user-interface thread waits for them.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/ptrvector.h"
#include "image/tiles/tile.h"

namespace paint {

template <int S, int N>
class t_tile_mgr {
public:
    t_tile_mgr() = default;
    t_tile_mgr(const t_tile_mgr&) = delete;
    t_tile_mgr& operator=(const t_tile_mgr&) = delete;
    virtual ~t_tile_mgr();

    // Gives a record without a buffer one of its type's size (last freed
    // first). The buffer still holds what its previous user left. A record
    // that already has a buffer keeps it, whatever its size.
    void alloc(t_tile<S, N>* tile);
    // Takes a record's buffer back into its pool, or frees it when its size
    // is not the pool's (packed buffers). Resets data size, data and kind.
    void release(t_tile<S, N>* tile);

    // Fresh allocations (only grows).
    std::int32_t alloc_count() const { return alloc_count_; }
    int pooled(int type) const { return pool_for(type).size(); }

    // Bytes allocated beyond a buffer's size: slack for kernels that read a
    // few bytes past the last pixel.
    static constexpr int slack = N;

private:
    ptrvector<unsigned char>& pool_for(int type);
    const ptrvector<unsigned char>& pool_for(int type) const;

    ptrvector<unsigned char> full_pool_;
    ptrvector<unsigned char> bit_pool_;
    ptrvector<unsigned char> byte_pool_;
    std::int32_t alloc_count_ = 0;
    std::mutex lock_;
};

// Four-channel buffers (layers, composite, floating objects, undo records).
class TileMgr : public t_tile_mgr<64, 4> {};
// One-channel buffers (selection backups, layer masks, alpha channels).
class ScTileMgr : public t_tile_mgr<64, 1> {};

extern template class t_tile_mgr<64, 4>;
extern template class t_tile_mgr<64, 1>;

}  // namespace paint
