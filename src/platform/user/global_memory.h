// Global memory blocks, the currency of the clipboard.
#pragma once

#include <cstddef>

#include "platform/core/win_types.h"

struct global_block;
using HGLOBAL = global_block*;

constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042;

// Null when the size is beyond reason or memory runs out. The bytes start zeroed.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Null for a handle that is not a live block.
void* GlobalLock(HGLOBAL block);
// True while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null on success, the handle back when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
