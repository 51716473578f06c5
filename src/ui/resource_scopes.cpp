/*
 * Ties the release of window-system resources to destructors; the clipboard and the memory lock
 * are released only if they were obtained.
 */
#include "ui/resource_scopes.h"

namespace sgui {

c_clipboard::~c_clipboard()
{
    if (opened)
        CloseClipboard();
}

bool c_clipboard::open(HWND window)
{
    opened = OpenClipboard(window) != FALSE;
    return opened;
}

c_global_lock::c_global_lock(HGLOBAL h) : handle(h)
{
    if (handle)
        data = GlobalLock(handle);
}

c_global_lock::~c_global_lock()
{
    if (data)
        GlobalUnlock(handle);
}

c_dib_dc::c_dib_dc(HDC compatible, const c_dib24* dib) : dc(CreateCompatibleDC(compatible))
{
    if (dib && dib->bitmap)
        old_bitmap = SelectObject(dc, dib->bitmap);
}

c_dib_dc::~c_dib_dc()
{
    // The first bitmap goes back before the context is deleted, which leaves the DIB's bitmap free
    // for its owner.
    if (old_bitmap)
        SelectObject(dc, old_bitmap);
    DeleteDC(dc);
}

}  // namespace sgui
