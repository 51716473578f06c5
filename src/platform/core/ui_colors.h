// The system colours the program paints its own controls with, and the
// user interface's panel colour, which the colour manager sets at start-up
// from the button-face colour and the tab and colour controls paint with.
#pragma once

#include "platform/core/win_types.h"

// System colour indices (GetSysColor).
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// The colour of a system colour index; black for an unknown index.
COLORREF GetSysColor(int index);

// The class library's colour values: a plain colour (0x00BBGGRR) or a
// system colour, 0x80000000 plus the system colour index.
constexpr int clBtnFace = static_cast<int>(0x80000000u | COLOR_BTNFACE);

// A colour value as a plain colour: system colours are looked up.
COLORREF ColorToRGB(int color);

namespace paint {

// The panel colour of the user interface, red, green and blue.
struct ui_panel_color_t {
    int red = 240;
    int green = 240;
    int blue = 240;
};
extern ui_panel_color_t ui_panel_color;

}  // namespace paint
