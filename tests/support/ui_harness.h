// A headless screen with a virtual clock and an application object for one
// test, plus helpers that inject input at control coordinates and read
// pixels back as text grids.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/vcl/application.h"

namespace test {

class ui_harness {
public:
    ui_harness();
    ~ui_harness();
    ui_harness(const ui_harness&) = delete;
    ui_harness& operator=(const ui_harness&) = delete;

    platform::headless_backend& screen() { return screen_; }
    TApplication& app() { return *app_; }

    // Input at client coordinates of a control (its top-level window's surface
    // receives it).
    void move(TControl* control, int x, int y, unsigned modifiers = 0);
    void down(TControl* control, int x, int y, int button = 1, unsigned modifiers = 0);
    void up(TControl* control, int x, int y, int button = 1, unsigned modifiers = 0);
    // Handles every queued message and input, without waiting.
    void run_pending();

    // The pixels of a window's client rectangle as the screen shows them, one
    // text line per row: each colour maps to a character, others to '?'.
    static std::string grid(HWND window, const RECT& area, const std::map<COLORREF, char>& legend);
    static std::string grid(HDC dc, const RECT& area, const std::map<COLORREF, char>& legend);

    // Another program puts the bytes on the clipboard as one format: the
    // previous owner gets WM_DESTROYCLIPBOARD and no window of this program
    // owns it afterwards.
    static void set_clipboard_from_elsewhere(UINT format, const std::vector<unsigned char>& bytes);

private:
    void at_control(TControl* control, int& x, int& y, platform::surface_id& surface);
    platform::headless_backend screen_;
    TApplication* app_ = nullptr;
};

}  // namespace test
