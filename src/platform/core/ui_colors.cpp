/*
 * Gives fixed colours for the system colour indices, the same on every machine, and resolves class
 * library colour values through them.
 */
#include "platform/core/ui_colors.h"

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    default:
        return RGB(0, 0, 0);
    }
}

COLORREF ColorToRGB(int color)
{
    // The system colour flag is the sign bit, so such values are negative: clBtnFace, 0x8000000F,
    // gives index 15 and thus RGB(240, 240, 240).
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}

namespace paint {

// Until it is assigned, its defaults equal the COLOR_BTNFACE entry.
ui_panel_color_t ui_panel_color;

}  // namespace paint
