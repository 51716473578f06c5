// The in-process clipboard: ownership, delayed rendering and global memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/imaging/cx_image.h"
#include "platform/user/clipboard_images.h"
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

TEST(GlobalMemory, LargeBlocksComeZeroedWhenAskedAndWhole)
{
    // Below, at and well above the size from which blocks are mapped apart;
    // a large block freed may come back for the next of about its size, so
    // each size is asked for twice cleared, then once without clearing.
    for (std::size_t size : {std::size_t(1000), std::size_t(1) << 20, std::size_t(36000040)}) {
        for (UINT flags : {UINT(GHND), UINT(GHND), UINT(GMEM_MOVEABLE)}) {
            HGLOBAL block = GlobalAlloc(flags, size);
            ASSERT_NE(block, nullptr) << size;
            EXPECT_EQ(GlobalSize(block), size);
            auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
            ASSERT_NE(bytes, nullptr);
            if (flags & GMEM_ZEROINIT) {
                EXPECT_EQ(std::count(bytes, bytes + size, 0), std::ptrdiff_t(size)) << size;
            }
            std::memset(bytes, 0xA5, size);  // every byte is there to write
            EXPECT_EQ(bytes[size - 1], 0xA5);
            GlobalUnlock(block);
            EXPECT_EQ(GlobalFree(block), nullptr);
        }
    }
}

}  // namespace

// ---- the desktop's clipboard behind the store, and the image exchange ----

namespace {

using offer_list = std::vector<std::pair<std::string, std::string>>;

// The desktop clipboard as another program sees it.
class fake_desktop_clipboard : public platform::system_clipboard {
public:
    void publish(const offer_list& offers) override
    {
        published = offers;
        owned_ = !offers.empty();
        ++changes;
    }
    bool owned() override { return owned_; }
    std::vector<std::string> offered_types() override
    {
        std::vector<std::string> types;
        for (const auto& [type, bytes] : owned_ ? published : foreign)
            types.push_back(type);
        return types;
    }
    bool read(const std::string& type, std::string& out) override
    {
        ++reads;
        for (const auto& [t, bytes] : owned_ ? published : foreign)
            if (t == type) {
                out = bytes;
                return true;
            }
        return false;
    }
    void store() override { ++stores; }
    unsigned change_count() override { return changes; }

    // Another program takes the clipboard with these offers.
    void taken_by_other(const offer_list& offers)
    {
        foreign = offers;
        owned_ = false;
        ++changes;
    }

    offer_list published, foreign;
    bool owned_ = false;
    unsigned changes = 0;
    int reads = 0, stores = 0;
};

class desktop_screen : public platform::headless_backend {
public:
    platform::system_clipboard* clipboard() override { return &desk; }
    fake_desktop_clipboard desk;
};

// A 3 x 2 DIB block; 32-bit pixels carry alpha 40 x (x + 1) + y.
std::vector<unsigned char> small_dib(int bits, bool top_down = false)
{
    const int w = 3, h = 2;
    const std::size_t stride = (std::size_t(w) * std::size_t(bits) + 31) / 32 * 4;
    std::vector<unsigned char> b(40 + stride * h, 0);
    b[0] = 40;
    b[4] = w;
    const std::int32_t height = top_down ? -h : h;
    std::memcpy(&b[8], &height, 4);
    b[12] = 1;
    b[14] = static_cast<unsigned char>(bits);
    for (int y = 0; y < h; ++y) {
        const int stored = top_down ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &b[40 + stride * std::size_t(stored) + std::size_t(x * bits / 8)];
            p[0] = static_cast<unsigned char>(10 + x);
            if (bits == 8)
                continue;
            p[1] = static_cast<unsigned char>(20 + y);
            p[2] = 200;
            if (bits == 32)
                p[3] = static_cast<unsigned char>(40 * (x + 1) + y);
        }
    }
    return b;
}

// Pixel (x, y from the top) of a decoded image as b, g, r, a.
std::vector<int> image_pixel(CxImage& image, int x, int y)
{
    const DWORD row = image.GetHeight() - 1 - DWORD(y);
    const BYTE* p = image.GetBits(row) + 3 * x;
    const BYTE* a = image.AlphaGetPointer(x, long(row));
    return {p[0], p[1], p[2], a ? *a : 255};
}

TEST(ClipboardImages, DibToPngKeepsPixelsAlphaAndOrientation)
{
    struct png_case {
        int bits;
        bool top_down;
        bool alpha;
    };
    for (const png_case c : {png_case{24, false, false}, png_case{32, false, true}, png_case{32, true, true}}) {
        SCOPED_TRACE(c.bits * 10 + c.top_down);
        const std::vector<unsigned char> dib = small_dib(c.bits, c.top_down);
        std::string png;
        ASSERT_TRUE(platform::dib_to_png(dib.data(), dib.size(), png));
        CxImage image;
        ASSERT_TRUE(image.Decode(reinterpret_cast<const BYTE*>(png.data()), png.size(), CXIMAGE_FORMAT_PNG));
        ASSERT_EQ(image.GetWidth(), 3u);
        ASSERT_EQ(image.GetHeight(), 2u);
        EXPECT_EQ(image.AlphaIsValid(), c.alpha);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image_pixel(image, x, y),
                          (std::vector<int>{10 + x, 20 + y, 200, c.alpha ? 40 * (x + 1) + y : 255}));
        // Back into a DIB: bottom-up, 32-bit only when something is not opaque.
        const std::vector<unsigned char> back = platform::image_file_to_dib(png.data(), png.size(), CXIMAGE_FORMAT_PNG);
        const std::vector<unsigned char> plain = small_dib(c.bits);
        EXPECT_EQ(back, plain);
    }
    // A BMP file is the block behind its file header; garbage decodes to nothing.
    const std::vector<unsigned char> dib = small_dib(24);
    std::string bmp;
    ASSERT_TRUE(platform::dib_to_bmp_file(dib.data(), dib.size(), bmp));
    EXPECT_EQ(platform::image_file_to_dib(bmp.data(), bmp.size(), CXIMAGE_FORMAT_BMP), dib);
    EXPECT_TRUE(platform::image_file_to_dib("not a png", 9, CXIMAGE_FORMAT_PNG).empty());
    std::vector<unsigned char> eight = small_dib(8);
    EXPECT_FALSE(platform::dib_to_png(eight.data(), eight.size(), bmp));   // no colour table either
}

TEST(Clipboard, FollowsTheDesktopClipboard)
{
    desktop_screen screen;
    screen.install();
    platform::reset_clipboard();
    int destroyed = 0;
    window_create c;
    c.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        destroyed += m == WM_DESTROYCLIPBOARD;
        return DefWindowProcA(h, m, w, l);
    };
    HWND owner = create_window(c);
    auto put = [&](const std::vector<unsigned char>& bytes) {
        HGLOBAL block = GlobalAlloc(GHND, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        SetClipboardData(CF_DIB, block);
        CloseClipboard();
    };

    // Our copy goes out as PNG (with alpha) and BMP when the clipboard closes.
    put(small_dib(32));
    fake_desktop_clipboard& desk = screen.desk;
    ASSERT_EQ(desk.published.size(), 2u);
    EXPECT_EQ(desk.published[0].first, "image/png");
    EXPECT_EQ(desk.published[1].first, "image/bmp");
    const std::string& png = desk.published[0].second;
    EXPECT_EQ(platform::image_file_to_dib(png.data(), png.size(), CXIMAGE_FORMAT_PNG), small_dib(32));
    EXPECT_EQ(GetClipboardOwner(), owner);

    // Another program takes over: our owner hears of it, the image it
    // offers reads as a DIB once per owner and is cached.
    std::string other_png;
    const std::vector<unsigned char> other = small_dib(24);
    ASSERT_TRUE(platform::dib_to_png(other.data(), other.size(), other_png));
    desk.taken_by_other({{"text/plain", "x"}, {"image/png", other_png}});
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    auto read_dib = [&]() {
        std::vector<unsigned char> bytes;
        if (!OpenClipboard(owner))
            return bytes;
        if (auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB))) {
            auto* data = static_cast<unsigned char*>(GlobalLock(block));
            bytes.assign(data, data + GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return bytes;
    };
    EXPECT_EQ(read_dib(), other);
    EXPECT_EQ(read_dib(), other);
    EXPECT_EQ(desk.reads, 1);
    // A new owner with text only: no image any more.
    desk.taken_by_other({{"text/plain", "y"}});
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(read_dib().empty());
    // An image that does not decode is no image to paste.
    desk.taken_by_other({{"image/png", "broken"}});
    EXPECT_TRUE(read_dib().empty());

    // At exit our offer goes to the clipboard manager.
    put(small_dib(24));
    EXPECT_EQ(desk.stores, 0);
    DestroyWindow(owner);
    EXPECT_EQ(desk.stores, 1);
    platform::reset_clipboard();
}

}  // namespace
