#include "platform/user/global_memory.h"

#include <memory>
#include <new>
#include <unordered_set>

struct global_block {
    std::unique_ptr<BYTE[]> bytes;
    std::size_t size = 0;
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

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    if (bytes > (std::size_t(1) << 34))
        return nullptr;
    auto* block = new (std::nothrow) global_block;
    if (!block)
        return nullptr;
    block->bytes.reset(new (std::nothrow) BYTE[bytes ? bytes : 1]());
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
    return block->bytes.get();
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
