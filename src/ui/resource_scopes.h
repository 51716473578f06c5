// Scope objects that hold a window-system resource for as long as they live:
// the clipboard, a global memory lock, a memory context with a DIB selected.
#pragma once

#include "platform/user/clipboard.h"
#include "foundation/dib.h"

namespace sgui {

class c_clipboard {
public:
    c_clipboard() = default;
    virtual ~c_clipboard();
    c_clipboard(const c_clipboard&) = delete;
    c_clipboard& operator=(const c_clipboard&) = delete;
    // Opens the clipboard for the window; remembers and returns whether it worked.
    bool open(HWND window);

    bool opened = false;
};

class c_global_lock {
public:
    // Locks a non-null handle.
    explicit c_global_lock(HGLOBAL handle);
    virtual ~c_global_lock();
    c_global_lock(const c_global_lock&) = delete;
    c_global_lock& operator=(const c_global_lock&) = delete;

    HGLOBAL handle;
    void* data = nullptr;   // null when not locked
};

class c_dib_dc {
public:
    // A memory context compatible with dc, the DIB's bitmap selected.
    c_dib_dc(HDC dc, const c_dib24* dib);
    virtual ~c_dib_dc();
    c_dib_dc(const c_dib_dc&) = delete;
    c_dib_dc& operator=(const c_dib_dc&) = delete;

    HDC dc = nullptr;
    HGDIOBJ old_bitmap = nullptr;
};

}  // namespace sgui
