// Large zeroed blocks whose pages take memory only once they are written:
// the address space is reserved at once and each page is committed by the
// system on first touch. Pages can be handed back while the block stays
// reserved; they read as zero afterwards.
#pragma once

#include <cstddef>

namespace platform {

// A zeroed block of at least bytes; std::bad_alloc when the address space
// cannot be reserved. bytes = 0 gives null.
void* reserve_zeroed(std::size_t bytes);
// Gives back a block from reserve_zeroed (null does nothing).
void free_reserved(void* block, std::size_t bytes);
// Returns the whole pages inside [start, start + bytes) to the system; they
// read as zero afterwards. Pages only partly inside the range are kept.
// Returns the number of bytes given back.
std::size_t release_pages(void* start, std::size_t bytes);
// A zeroed block of at least bytes that is mostly written soon: aligned to
// and advised for the system's large pages, so that filling it takes one
// fault per 2 MB instead of one per page (on a virtual machine a first
// write to a page costs tens of microseconds). Null when the address space
// cannot be had; bytes = 0 gives null. Freed with free_reserved.
void* map_large_zeroed(std::size_t bytes);
// Asks the system to back the whole 2 MiB-aligned parts of
// [start, start + bytes) with huge pages: the first write to such a part
// then costs one fault instead of 512, but makes all of it resident. For
// large blocks that are about to be written whole.
void advise_huge_pages(void* start, std::size_t bytes);
// Has the system hold memory now for every page that [start, start +
// bytes) touches, without changing a byte, so that the writes that follow
// take no page faults; in memory advised for large pages each 2 MiB part
// comes whole. Pages the system already holds are left as they are. For a
// caller about to fill fresh memory on several threads: each thread faults
// in its own 2 MiB parts first, and none then waits on a fault another has
// begun in the same part. No other thread may write the pages during the
// call. Returns false when the pages could not all be had (the range is then
// still usable; its pages fault in as they are written).
bool populate_pages(void* start, std::size_t bytes);
// Gives a block from reserve_zeroed a new size, keeping the pages it holds
// (the block may move): bytes beyond the old size read as zero, pages
// beyond the new size go back to the system. std::bad_alloc when the
// address space cannot be had; the old block is then unchanged.
void* resize_reserved(void* block, std::size_t old_bytes, std::size_t new_bytes);
// Keeps at most keep_bytes of the memory the system holds for the whole
// pages of [start, start + bytes), the first ones held, and gives the rest
// back. Returns the bytes kept.
std::size_t keep_held_pages(void* start, std::size_t bytes, std::size_t keep_bytes);
// Sets [start, start + bytes) to zero without taking memory for the pages
// the system holds none for: only held pages are read, and only those
// holding something are written. start and bytes are whole pages.
void clear_held_pages(void* start, std::size_t bytes);
// Bytes of one page.
std::size_t page_bytes();
// The process's resident memory in bytes (0 when it cannot be read).
std::size_t resident_bytes();

}  // namespace platform
