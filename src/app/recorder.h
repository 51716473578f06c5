// The link to an outside stroke recorder: a program that wants to be told
// whenever a brush stroke ends. It names itself by the exact title of one
// of its top-level windows, "FuboPaintRecorder", and switches the
// notification on (0x9B01) and off (0x9B02) by messages to an image window;
// at the start of every stroke end the engine then sends its window 0x9B03
// and waits until the recorder handled it.
#pragma once

#include "platform/user/window.h"

namespace paint {

constexpr UINT msg_recorder_on = 0x9B01, msg_recorder_off = 0x9B02, msg_stroke_ended = 0x9B03;

// Switches the notification on and looks for the recorder's window again.
void recorder_on();
void recorder_off();
// Whether stroke ends notify the recorder.
bool recorder_notify_flag();
// Sends 0x9B03 to the known recorder window, or looks for one when none is
// known yet (sending nothing then). A stale handle is kept until the next
// search: a restarted recorder misses notifications until it switches on
// again.
void notify_recorder();
// The recorder window last found, or null.
HWND recorder_window();
// Back to the start: switch off, no window (tests).
void reset_recorder_link();

}  // namespace paint
