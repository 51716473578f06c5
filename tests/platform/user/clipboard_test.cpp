// The in-process clipboard: ownership, delayed rendering and global memory.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend/headless/headless_backend.h"
#include "platform/user/clipboard.h"
#include "platform/user/message_queue.h"

namespace {

TEST(Clipboard, DelayedFormatsAreRenderedByTheOwnerWhenRead)
{
    platform::reset_clipboard();
    int renders = 0, destroyed = 0;
    window_create c;
    c.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_RENDERFORMAT) {
            ++renders;
            HGLOBAL block = GlobalAlloc(GHND, 3);
            std::memcpy(GlobalLock(block), "ok", 3);
            GlobalUnlock(block);
            SetClipboardData(UINT(w), block);
        }
        if (m == WM_DESTROYCLIPBOARD)
            ++destroyed;
        return DefWindowProcA(h, m, w, l);
    };
    HWND owner = create_window(c);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_FALSE(OpenClipboard(owner));     // already open
    EXPECT_TRUE(EmptyClipboard());
    SetClipboardData(CF_DIB, nullptr);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);   // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "ok");
    GlobalUnlock(block);
    EXPECT_EQ(GetClipboardData(CF_DIB), block);     // rendered once
    EXPECT_EQ(renders, 1);
    // A new owner empties it: the old owner hears of it.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    CloseClipboard();
    DestroyWindow(owner);
    platform::reset_clipboard();
}

TEST(GlobalMemory, BlocksLockUnlockAndRefuseBadHandles)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    void* a = GlobalLock(block);
    void* b = GlobalLock(block);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(GlobalUnlock(block));       // still locked once
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);  // gone
    EXPECT_EQ(GlobalAlloc(0, std::size_t(1) << 40), nullptr);
}

}  // namespace
