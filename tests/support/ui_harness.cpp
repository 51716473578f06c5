/*
 * Gives a test its own screen, message queue, clipboard and application, and turns calls on
 * controls into input on the window surface below them. The constructor installs the screen before
 * it creates the application, and the destructor takes things down in the opposite direction. The
 * input helpers share at_control for their coordinates and then hand the event to the screen. A
 * test normally injects input, calls run_pending to have it handled, and then reads pixels with
 * grid.
 */
#include "support/ui_harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/raster.h"
#include "platform/user/clipboard.h"
#include "platform/user/message_queue.h"

namespace test {

ui_harness::ui_harness()
{
    screen_.install();
    platform::reset_message_queue();
    platform::reset_clipboard();
    app_ = new TApplication;
}

ui_harness::~ui_harness()
{
    // The application goes first, then the top-level windows that remain. The queue and clipboard
    // are reset last, so nothing posted during the teardown reaches the next test.
    delete app_;
    for (HWND w : platform::top_level_windows())
        DestroyWindow(w);
    platform::reset_message_queue();
    platform::reset_clipboard();
}

void ui_harness::set_clipboard_from_elsewhere(UINT format, const std::vector<unsigned char>& bytes)
{
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    if (void* data = GlobalLock(block)) {
        std::memcpy(data, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    OpenClipboard(nullptr);
    EmptyClipboard();
    // On success the clipboard owns the block, which is why it is not freed here.
    SetClipboardData(format, block);
    CloseClipboard();
}

// Rewrites x and y in place, from client coordinates to an offset from the window's top left
// corner. With a client origin at screen (110, 80) and a window at (100, 50), the point (5, 5)
// becomes (15, 35).
void ui_harness::at_control(TControl* control, int& x, int& y, platform::surface_id& surface)
{
    TPoint screen = control->ClientToScreen(TPoint(x, y));
    TControl* top = control;
    while (top->Parent())
        top = top->Parent();
    auto* form = dynamic_cast<TWinControl*>(top);
    HWND hwnd = form ? form->Handle() : nullptr;
    RECT r;
    GetWindowRect(hwnd, &r);
    x = screen.x - r.left;
    y = screen.y - r.top;
    surface = platform::window_surface_id(hwnd);
}

void ui_harness::move(TControl* control, int x, int y, unsigned modifiers)
{
    platform::surface_id s;
    at_control(control, x, y, s);
    screen_.mouse_move(s, x, y, modifiers);
}

void ui_harness::down(TControl* control, int x, int y, int button, unsigned modifiers)
{
    platform::surface_id s;
    at_control(control, x, y, s);
    screen_.mouse_down(s, x, y, button, modifiers);
}

void ui_harness::up(TControl* control, int x, int y, int button, unsigned modifiers)
{
    platform::surface_id s;
    at_control(control, x, y, s);
    screen_.mouse_up(s, x, y, button, modifiers);
}

void ui_harness::run_pending()
{
    MSG msg;
    for (int guard = 0; guard < 100000; ++guard) {
        // An empty queue does not end the loop while the screen still has input to deliver.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && !screen_.input_pending())
            return;
        if (msg.message && msg.message != WM_QUIT)
            DispatchMessageA(&msg);
        // Without this, a pass that finds only pending input would dispatch the previous message
        // again.
        msg = MSG{};
    }
    ADD_FAILURE() << "the message queue never ran dry";
}

std::string ui_harness::grid(HWND window, const RECT& area, const std::map<COLORREF, char>& legend)
{
    std::string out;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            auto it = legend.find(platform::read_window_pixel(window, x, y));
            out += it == legend.end() ? '?' : it->second;
        }
        out += '\n';
    }
    return out;
}

std::string ui_harness::grid(HDC dc, const RECT& area, const std::map<COLORREF, char>& legend)
{
    std::string out;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            auto it = legend.find(GetPixel(dc, x, y));
            out += it == legend.end() ? '?' : it->second;
        }
        out += '\n';
    }
    return out;
}

}  // namespace test
