// The clipboard against a real X server: what the program copies, another
// program (xclip) reads as PNG, and an image xclip sets pastes as a DIB.
#include "desktop/desktop_support.h"

#include "platform/imaging/cx_image.h"
#include "platform/user/clipboard.h"
#include "platform/user/clipboard_images.h"
#include "platform/user/window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace desktop_test {
namespace {

// A 3 x 2 DIB, bottom-up; 32-bit pixels carry alpha 40 x (x + 1) + y.
std::vector<unsigned char> small_dib(int bits)
{
    const int w = 3, h = 2;
    const std::size_t stride = (std::size_t(w) * std::size_t(bits) + 31) / 32 * 4;
    std::vector<unsigned char> b(40 + stride * h, 0);
    b[0] = 40;
    b[4] = w;
    b[8] = h;
    b[12] = 1;
    b[14] = static_cast<unsigned char>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &b[40 + stride * std::size_t(h - 1 - y) + std::size_t(x * bits / 8)];
            p[0] = static_cast<unsigned char>(10 + x);
            p[1] = static_cast<unsigned char>(20 + y);
            p[2] = 200;
            if (bits == 32)
                p[3] = static_cast<unsigned char>(40 * (x + 1) + y);
        }
    return b;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a command on another thread while this one keeps the desktop
// answering (the command may ask us for the clipboard) until it ends; its
// exit status. Every command given here ends by itself (xclip reading an
// owner that answers, or timeout).
int run_while_pumping(recorder& r, const std::string& command)
{
    std::atomic<int> status{-1000};
    std::thread t([&] { status = run(command); });
    while (status == -1000)
        pump_until(r, [&] { return status != -1000; });
    t.join();
    return status;
}

TEST(DesktopClipboard, ExchangesImagesWithOtherPrograms)
{
    ASSERT_TRUE(desktop());
    ASSERT_EQ(run("command -v xclip >/dev/null"), 0) << "xclip is missing (scripts/setup.sh installs it)";
    recorder r;
    test::temp_dir dir;
    platform::reset_clipboard();
    int destroyed = 0;
    window_create c;
    c.title = "fp clipboard owner";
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

    // Our DIB as xclip reads it: the same pixels, with the 32-bit DIB's
    // alpha and opaque from a 24-bit one.
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        put(small_dib(bits));
        const std::string png = dir.path() + "/out" + std::to_string(bits) + ".png";
        ASSERT_EQ(run_while_pumping(r, "timeout 60 xclip -selection clipboard -t image/png -o > " + png), 0);
        const std::string bytes = read_bytes(png);
        EXPECT_EQ(platform::image_file_to_dib(bytes.data(), bytes.size(), CXIMAGE_FORMAT_PNG), small_dib(bits));
    }
    // Emptying told the previous owner (ourselves) each time; from here on
    // only a take-over counts.
    destroyed = 0;

    // xclip takes the clipboard with a PNG with alpha: the owner hears of it
    // and the PNG reads back as the 32-bit DIB.
    const std::vector<unsigned char> dib = small_dib(32);
    std::string png;
    ASSERT_TRUE(platform::dib_to_png(dib.data(), dib.size(), png));
    const std::string in = dir.path() + "/in.png";
    std::ofstream(in, std::ios::binary) << png;
    ASSERT_EQ(run("xclip -selection clipboard -t image/png -i " + in), 0);
    EXPECT_TRUE(wait_for(r, "xclip to take the clipboard", [&] { return GetClipboardOwner() == nullptr; }));
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    std::vector<unsigned char> pasted;
    ASSERT_TRUE(OpenClipboard(owner));
    if (auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB))) {
        auto* data = static_cast<unsigned char*>(GlobalLock(block));
        pasted.assign(data, data + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    EXPECT_EQ(pasted, dib);

    // Taking the clipboard back ends the xclip that served it.
    put(small_dib(24));
    // Emptied, the clipboard is given up on the display: this process stops
    // answering for it once the test ends, and a program started later on
    // the same display would wait on it (its paste state asks the owner).
    // xclip asks while this thread answers, so it fails only once there is
    // no owner at all (an owner that never answers would end it by timeout).
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_TRUE(wait_for(r, "the clipboard without an owner", [&] {
        return run_while_pumping(r, "timeout 30 xclip -selection clipboard -o -t TARGETS >/dev/null 2>&1") != 0;
    })) << "the clipboard still has an owner";
    // The window (made but never shown) leaves the server once the toolkit
    // has told the server.
    const unsigned long owner_window = wait_for_window(c.title);
    EXPECT_NE(owner_window, 0u);
    DestroyWindow(owner);
    EXPECT_TRUE(wait_for(r, "the owner's window to leave the server", [&] { return !window_exists(owner_window); }));
    platform::reset_clipboard();
}

}  // namespace
}  // namespace desktop_test
