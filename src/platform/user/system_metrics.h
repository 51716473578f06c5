// GetSystemMetrics for the screen sizes callers ask about: the primary
// screen and the virtual screen that spans every monitor (the installed
// backend answers; without one, the assumed screen of screen_size).
#pragma once

#include "platform/core/win_types.h"

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_XVIRTUALSCREEN = 76, SM_YVIRTUALSCREEN = 77,
              SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79;

// 0 for an index it does not know.
int GetSystemMetrics(int index);

// The colour (0x00BBGGRR) of one pixel of the screen as shown, as a 1 x 1
// copy from the screen's device context reads it; black when the screen
// cannot be read.
COLORREF read_screen_pixel(int x, int y);
