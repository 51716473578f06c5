/*
 * Supplies a fixed palette for the system colour indices and turns a TColor into a plain RGB
 * value.
 */
#include "platform/vcl/colors.h"

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case 23: return RGB(0, 0, 0);           // info text
    case 24: return RGB(255, 255, 225);     // info background
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    default: return RGB(240, 240, 240);
    }
}

COLORREF ColorToRGB(TColor color)
{
    // System colours have the top bit set and are therefore negative: clWindow, 0x80000005, looks
    // up index 5 and gives white. Otherwise the low 24 bits are kept, so clNone also comes out
    // white.
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return COLORREF(color) & 0xFFFFFF;
}
