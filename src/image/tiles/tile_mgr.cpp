#include "image/tiles/tile_mgr.h"

#include "image/tiles/tile_memory.h"

namespace paint {

template <int S, int N>
t_tile_mgr<S, N>::~t_tile_mgr()
{
    for (auto* pool : {&full_pool_, &bit_pool_, &byte_pool_}) {
        for (unsigned char* buffer : *pool)
            free_tile_buffer(buffer);
        pool->resize(0);
    }
}

template <int S, int N>
ptrvector<unsigned char>& t_tile_mgr<S, N>::pool_for(int type)
{
    return type == tile_type_bits ? bit_pool_ : type == tile_type_alpha ? byte_pool_ : full_pool_;
}

template <int S, int N>
const ptrvector<unsigned char>& t_tile_mgr<S, N>::pool_for(int type) const
{
    return type == tile_type_bits ? bit_pool_ : type == tile_type_alpha ? byte_pool_ : full_pool_;
}

template <int S, int N>
void t_tile_mgr<S, N>::alloc(t_tile<S, N>* tile)
{
    if (!tile || tile->data)
        return;
    const int size = tile_sizes<S, N>::of_type(tile->type);
    std::lock_guard<std::mutex> hold(lock_);
    ptrvector<unsigned char>& pool = pool_for(tile->type);
    unsigned char* buffer;
    if (!pool.empty()) {
        buffer = pool.back();
        pool.pop_back();
    } else {
        // Full four-channel buffers, the bulk of a document, and whole
        // one-channel buffers come from the shared blocks (tile_memory.h):
        // one by one from the heap, the thousands of a selection backup
        // took a tenth of a wand click in malloc and first-touch faults.
        if (N == 4 && size + slack <= int(tile_block_buffer_bytes) && tile->type == tile_type_full)
            buffer = take_tile_block_buffer();
        else if (N == 1 && tile->type != tile_type_bits && size + slack <= int(channel_block_buffer_bytes))
            buffer = take_channel_block_buffer();
        else
            buffer = new unsigned char[size + slack];
        ++alloc_count_;
    }
    tile->data = buffer;
    tile->data_size = size;
}

template <int S, int N>
void t_tile_mgr<S, N>::release(t_tile<S, N>* tile)
{
    if (!tile || !tile->data)
        return;
    // A one-bit or eight-bit buffer shorter than its type (only a damaged
    // record could hold one) is freed rather than handed out again.
    const int type_size = tile_sizes<S, N>::of_type(tile->type);
    std::lock_guard<std::mutex> hold(lock_);
    if (tile->type == tile_type_bits && tile->data_size >= type_size)
        bit_pool_.push_back(tile->data);
    else if (tile->type == tile_type_alpha && tile->data_size >= type_size)
        byte_pool_.push_back(tile->data);
    else if (tile->type != tile_type_bits && tile->type != tile_type_alpha && tile->data_size == type_size)
        full_pool_.push_back(tile->data);
    else
        free_tile_buffer(tile->data);
    tile->data_size = 0;
    tile->data = nullptr;
    tile->kind = tile_kind_raw;
}

template class t_tile_mgr<64, 4>;
template class t_tile_mgr<64, 1>;

}  // namespace paint
