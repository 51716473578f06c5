// The clipboard, kept inside the process: formats with global memory blocks,
// and delayed rendering (data given as null is asked of the owner with
// WM_RENDERFORMAT when someone reads it).
#pragma once

#include "platform/user/global_memory.h"
#include "platform/user/window.h"

constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13, CF_DIBV5 = 17;

// Fails while the clipboard is open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every format, tells the previous owner (WM_DESTROYCLIPBOARD) and
// makes the opener the owner. Only while open.
BOOL EmptyClipboard();
// Takes ownership of the block (null: render later). Only while open.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block of a format (rendered now if it was delayed); only while open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
UINT RegisterClipboardFormatA(const char* name);

namespace platform {

// Empties the clipboard and closes it (between tests).
void reset_clipboard();
// Before the owner goes away it renders what it still owes (WM_RENDERALLFORMATS).
void clipboard_owner_closing(HWND owner);

}  // namespace platform
