#include "image/tiles/tile_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace paint {

namespace {

// Address space only: nothing is committed until a step is taken into use.
// 64 GiB is far more tile memory than a machine holds; past it buffers come
// from new[].
constexpr std::size_t reserved_bytes = std::size_t(64) << 30;
// The unit of taking memory into use: one huge page, so a fresh page of
// tiles costs one fault instead of 512.
constexpr std::size_t step_bytes = std::size_t(2) << 20;

class block_store {
public:
    explicit block_store(std::size_t buffer_bytes) : buffer_bytes_(buffer_bytes)
    {
        void* p = mmap(nullptr, reserved_bytes + step_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
            -1, 0);
        if (p == MAP_FAILED)
            return;
        // Huge pages need 2 MiB alignment.
        const auto at = (reinterpret_cast<std::uintptr_t>(p) + step_bytes - 1) & ~std::uintptr_t(step_bytes - 1);
        base_ = reinterpret_cast<unsigned char*>(at);
        end_ = base_ + reserved_bytes;
        next_ = committed_ = looked_ = base_;
    }
    // The range is kept to the end of the run: buffers may be freed by
    // objects destroyed after this one.
    ~block_store() = default;

    unsigned char* take()
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!free_.empty()) {
            unsigned char* buffer = free_.back();
            free_.pop_back();
            return buffer;
        }
        if (!base_ || next_ + buffer_bytes_ > end_)
            return nullptr;
        if (next_ + buffer_bytes_ > committed_) {
            if (mprotect(committed_, step_bytes, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            madvise(committed_, step_bytes, MADV_HUGEPAGE);
            committed_ += step_bytes;
        }
        unsigned char* buffer = next_;
        next_ += buffer_bytes_;
        return buffer;
    }

    tile_memory_run take_new()
    {
        std::lock_guard<std::mutex> hold(lock_);
        const tile_memory_run run{looked_, std::size_t(next_ - looked_)};
        looked_ = next_;
        return run.bytes ? run : tile_memory_run{};
    }

    void give_back(unsigned char* buffer)
    {
        std::lock_guard<std::mutex> hold(lock_);
        free_.push_back(buffer);
    }

    bool owns(const unsigned char* p) const { return base_ && p >= base_ && p < end_; }

private:
    const std::size_t buffer_bytes_;
    unsigned char* base_ = nullptr;
    unsigned char* end_ = nullptr;
    unsigned char* next_ = nullptr;       // the first byte never handed out
    unsigned char* committed_ = nullptr;  // the end of what is in use
    unsigned char* looked_ = nullptr;     // next_ at the last take_new
    std::vector<unsigned char*> free_;
    std::mutex lock_;
};

// Both never destroyed: tiles of static objects may be freed after exit's
// destructors have run.
block_store& store()
{
    static block_store* s = new block_store(tile_block_buffer_bytes);
    return *s;
}

block_store& channel_store()
{
    static block_store* s = new block_store(channel_block_buffer_bytes);
    return *s;
}

}  // namespace

unsigned char* take_tile_block_buffer()
{
    if (unsigned char* buffer = store().take())
        return buffer;
    return new unsigned char[tile_block_buffer_bytes];
}

unsigned char* take_channel_block_buffer()
{
    if (unsigned char* buffer = channel_store().take())
        return buffer;
    return new unsigned char[channel_block_buffer_bytes];
}

void free_tile_buffer(unsigned char* buffer)
{
    if (!buffer)
        return;
    if (store().owns(buffer))
        store().give_back(buffer);
    else if (channel_store().owns(buffer))
        channel_store().give_back(buffer);
    else
        delete[] buffer;
}

tile_memory_run take_new_tile_memory() { return store().take_new(); }

int tile_memory_parts::count() const
{
    if (!run.bytes)
        return 0;
    const auto start = reinterpret_cast<std::uintptr_t>(run.start);
    const std::uintptr_t first = start & ~std::uintptr_t(part_bytes - 1);
    return int((start + run.bytes - first + part_bytes - 1) / part_bytes);
}

tile_memory_run tile_memory_parts::part(int i) const
{
    const auto start = reinterpret_cast<std::uintptr_t>(run.start);
    const std::uintptr_t end = start + run.bytes;
    const std::uintptr_t first = start & ~std::uintptr_t(part_bytes - 1);
    const std::uintptr_t from = std::max(start, first + std::uintptr_t(i) * part_bytes);
    const std::uintptr_t to = std::min(end, first + std::uintptr_t(i + 1) * part_bytes);
    return {reinterpret_cast<unsigned char*>(from), to - from};
}

bool is_tile_block_buffer(const unsigned char* buffer)
{
    return store().owns(buffer) || channel_store().owns(buffer);
}

}  // namespace paint
