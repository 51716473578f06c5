#include "platform/user/global_memory.h"

#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <utility>

#include "platform/core/reserved_memory.h"

namespace {

// The last large block freed, still mapped, for the next large one of about
// its size: a clipboard image is replaced by one of the same size again and
// again, and a kept block needs neither the system's zeroing nor its page
// faults. Blocks live on the interface thread.
struct kept_block {
    BYTE* bytes = nullptr;
    std::size_t capacity = 0;
} kept;

constexpr std::size_t largest_kept = std::size_t(256) << 20;

void keep_or_unmap(BYTE* bytes, std::size_t capacity)
{
    if (capacity <= largest_kept && capacity > kept.capacity) {
        std::swap(bytes, kept.bytes);
        std::swap(capacity, kept.capacity);
    }
    platform::free_reserved(bytes, capacity);
}

}  // namespace

struct global_block {
    global_block() = default;
    global_block(const global_block&) = delete;
    global_block& operator=(const global_block&) = delete;
    ~global_block()
    {
        if (capacity)
            keep_or_unmap(bytes, capacity);
        else
            delete[] bytes;
    }
    BYTE* bytes = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;  // of a mapped block (map_large_zeroed); 0 for new[]
    int locks = 0;
};

namespace {

std::unordered_set<HGLOBAL>& live()
{
    // Never destroyed: blocks still held at exit stay reachable, and late
    // callers during static destruction find a live set.
    static auto* set = new std::unordered_set<HGLOBAL>;
    return *set;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    if (bytes > (std::size_t(1) << 34))
        return nullptr;
    auto* block = new (std::nothrow) global_block;
    if (!block)
        return nullptr;
    // A large block (a clipboard image) is the kept one when that fits
    // (cleared only when asked), else comes zeroed from the system on large
    // pages; clearing a fresh heap block of that size first would fault in
    // every page of it twice over.
    constexpr std::size_t large_block = std::size_t(1) << 20;
    if (bytes >= large_block && kept.bytes && kept.capacity >= bytes && kept.capacity / 2 <= bytes) {
        block->bytes = kept.bytes;
        block->capacity = kept.capacity;
        kept = {};
        if (flags & GMEM_ZEROINIT)
            std::memset(block->bytes, 0, bytes);
    } else if (bytes >= large_block) {
        block->bytes = static_cast<BYTE*>(platform::map_large_zeroed(bytes));
        block->capacity = block->bytes ? bytes : 0;
    }
    if (!block->bytes)
        block->bytes = new (std::nothrow) BYTE[bytes ? bytes : 1]();
    if (!block->bytes) {
        delete block;
        return nullptr;
    }
    block->size = bytes;
    live().insert(block);
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (!live().count(block))
        return nullptr;
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!live().count(block) || block->locks == 0)
        return FALSE;
    return --block->locks > 0;
}

std::size_t GlobalSize(HGLOBAL block) { return live().count(block) ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (!block)
        return nullptr;
    if (!live().erase(block))
        return block;
    delete block;
    return nullptr;
}
