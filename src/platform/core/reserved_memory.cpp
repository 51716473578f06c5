#include "platform/core/reserved_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// The advice is newer than some C libraries' headers; the number is the
// system's.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

void* reserve_zeroed(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // No swap reservation: the block is mostly never touched, and a canvas of
    // the largest size would otherwise be refused on a machine with less
    // memory than its full size.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void free_reserved(void* block, std::size_t bytes)
{
    if (block)
        munmap(block, bytes);
}

void* map_large_zeroed(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    constexpr std::size_t large_page = std::size_t(2) << 20;
    if (bytes > SIZE_MAX - large_page)
        return nullptr;
    // Map a large page more and trim both ends to an aligned block.
    const std::size_t span = bytes + large_page;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + large_page - 1) / large_page * large_page;
    const std::uintptr_t end = start + span;
    const std::uintptr_t block_end = (aligned + bytes + page_bytes() - 1) / page_bytes() * page_bytes();
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (end > block_end)
        munmap(reinterpret_cast<void*>(block_end), end - block_end);
    // Only advice: without large pages the block works as any other.
    madvise(reinterpret_cast<void*>(aligned), block_end - aligned, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void advise_huge_pages(void* start, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

bool populate_pages(void* start, std::size_t bytes)
{
    if (bytes == 0)
        return true;
    const std::size_t page = page_bytes();
    const auto from = reinterpret_cast<std::uintptr_t>(start) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + bytes + page - 1) / page * page;
    // One call for the whole range (Linux 5.14 on): the system takes each
    // page or large page in as a write would, but without the return to the
    // program between pages.
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // An older system does not know the advice: a write to each page does
    // the same, writing back the byte it holds.
    for (std::uintptr_t at = from; at < to; at += page) {
        volatile unsigned char* p = reinterpret_cast<unsigned char*>(at);
        *p = *p;
    }
    return true;
}

std::size_t page_bytes()
{
    static const std::size_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? std::size_t(n) : std::size_t(4096);
    }();
    return size;
}

namespace {

// The whole pages inside a range: [first, last), empty when last <= first.
struct page_span {
    std::uintptr_t first, last;
};

page_span whole_pages(void* start, std::size_t bytes)
{
    const std::size_t page = page_bytes();
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    return {(from + page - 1) / page * page, (from + bytes) / page * page};
}

}  // namespace

std::size_t release_pages(void* start, std::size_t bytes)
{
    const auto [first, last] = whole_pages(start, bytes);
    if (last <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        return 0;
    return last - first;
}

void* resize_reserved(void* block, std::size_t old_bytes, std::size_t new_bytes)
{
    if (!block)
        return reserve_zeroed(new_bytes);
    if (new_bytes == 0) {
        free_reserved(block, old_bytes);
        return nullptr;
    }
    void* moved = mremap(block, old_bytes, new_bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    return moved;
}

namespace {

// One byte per whole page of the range, bit 0 set where the system holds
// memory for it; empty when the system will not say.
std::vector<unsigned char> held_pages(std::uintptr_t first, std::size_t pages)
{
    std::vector<unsigned char> held(pages);
    if (pages && mincore(reinterpret_cast<void*>(first), pages * page_bytes(), held.data()) != 0)
        held.clear();
    return held;
}

}  // namespace

std::size_t keep_held_pages(void* start, std::size_t bytes, std::size_t keep_bytes)
{
    const std::size_t page = page_bytes();
    const auto [first, last] = whole_pages(start, bytes);
    if (last <= first)
        return 0;
    const std::size_t pages = (last - first) / page;
    const std::vector<unsigned char> held = held_pages(first, pages);
    if (held.empty()) {
        release_pages(reinterpret_cast<void*>(first), last - first);
        return 0;
    }
    std::size_t kept = 0, i = 0;
    for (; i < pages && kept + page <= keep_bytes; ++i)
        if (held[i] & 1)
            kept += page;
    if (i < pages)
        release_pages(reinterpret_cast<void*>(first + i * page), (pages - i) * page);
    return kept;
}

void clear_held_pages(void* start, std::size_t bytes)
{
    const std::size_t page = page_bytes();
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t pages = bytes / page;
    const std::vector<unsigned char> held = held_pages(first, pages);
    if (held.empty()) {
        // Without the system's answer every page is cleared by giving it back.
        release_pages(start, bytes);
        return;
    }
    for (std::size_t i = 0; i < pages; ++i) {
        if (!(held[i] & 1))
            continue;
        auto* words = reinterpret_cast<std::uint64_t*>(first + i * page);
        std::uint64_t any = 0;
        for (std::size_t k = 0; k < page / sizeof(std::uint64_t); ++k)
            any |= words[k];
        if (any)
            std::memset(words, 0, page);
    }
}

std::size_t resident_bytes()
{
    long total = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%ld %ld", &total, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident > 0 ? std::size_t(resident) * page_bytes() : 0;
}

}  // namespace platform
