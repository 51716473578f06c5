/*
 * Keeps a switch and a window handle, filling the handle by a title search over the top-level
 * windows and messaging that window on request.
 */
#include "app/recorder.h"

#include <cstring>

#include "platform/user/message_queue.h"
#include "platform/user/program_bridge.h"

namespace paint {

namespace {

HWND recorder_hwnd = nullptr;
bool notify_switch = false;

BOOL match_recorder(HWND hwnd, LPARAM)
{
    char title[256];
    GetWindowTextA(hwnd, title, sizeof title);
    // Byte for byte, letter case included; the last match wins.
    if (std::strcmp(title, "FuboPaintRecorder") == 0)
        recorder_hwnd = hwnd;
    // TRUE keeps the enumeration going past a match.
    return TRUE;
}

void search_recorder() { EnumWindows(match_recorder, 0); }

}  // namespace

void recorder_on()
{
    notify_switch = true;
    // A search without a match leaves the earlier handle in place.
    search_recorder();
}

void recorder_off() { notify_switch = false; }

bool recorder_notify_flag() { return notify_switch; }

// Does not test notify_switch; callers check recorder_notify_flag themselves.
void notify_recorder()
{
    if (!recorder_hwnd)
        search_recorder();
    else
        SendMessageA(recorder_hwnd, msg_stroke_ended, 0, 0);
}

HWND recorder_window() { return recorder_hwnd; }

void reset_recorder_link()
{
    recorder_hwnd = nullptr;
    notify_switch = false;
}

}  // namespace paint
