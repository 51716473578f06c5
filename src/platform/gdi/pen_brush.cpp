/*
 * Creates pens and solid brushes on the heap and hands out one shared set of stock objects.
 * Whichever of GetStockObject and is_stock_object runs first builds the set; one returns addresses
 * inside it, the other recognises them.
 */
#include "platform/gdi/pen_brush.h"

#include <cstring>

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        style = PS_SOLID;
    // A negative width becomes 0, which still draws one pixel. The mask drops the colour's top
    // byte: 0x02FF0000 is stored as 0xFF0000.
    return new gdi_pen(style, width < 0 ? 0 : width, color & 0xFFFFFF);
}

HBRUSH CreateSolidBrush(COLORREF color) { return new gdi_brush(BS_SOLID, color & 0xFFFFFF); }

namespace {

// The objects must stay direct members: is_stock_object knows them by address, so one allocated
// separately would not be recognised.
struct stock_set {
    gdi_brush white{BS_SOLID, RGB(255, 255, 255)};
    gdi_brush light_gray{BS_SOLID, RGB(192, 192, 192)};
    gdi_brush gray{BS_SOLID, RGB(128, 128, 128)};
    gdi_brush dark_gray{BS_SOLID, RGB(64, 64, 64)};
    gdi_brush black{BS_SOLID, 0};
    gdi_brush null_brush{BS_NULL, 0};
    gdi_pen white_pen{PS_SOLID, 1, RGB(255, 255, 255)};
    gdi_pen black_pen{PS_SOLID, 1, 0};
    gdi_pen null_pen{PS_NULL, 1, 0};
    gdi_font system_font{default_font()};

    static LOGFONTA default_font()
    {
        LOGFONTA lf;
        lf.lfHeight = -12;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "MS UI Gothic");
        return lf;
    }
};

// Built on first use and never destroyed, so contexts that outlive static
// destruction still point at live objects.
stock_set& stock()
{
    static stock_set* set = new stock_set;
    return *set;
}

}  // namespace

HGDIOBJ GetStockObject(int which)
{
    stock_set& s = stock();
    switch (which) {
    case WHITE_BRUSH: return &s.white;
    case LTGRAY_BRUSH: return &s.light_gray;
    case GRAY_BRUSH: return &s.gray;
    case DKGRAY_BRUSH: return &s.dark_gray;
    case BLACK_BRUSH: return &s.black;
    case NULL_BRUSH: return &s.null_brush;
    case WHITE_PEN: return &s.white_pen;
    case BLACK_PEN: return &s.black_pen;
    case NULL_PEN: return &s.null_pen;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return &s.system_font;
    // An unknown number yields null instead of a default object.
    default: return nullptr;
    }
}

bool is_stock_object(HGDIOBJ object)
{
    stock_set& s = stock();
    const char* p = reinterpret_cast<const char*>(object);
    const char* begin = reinterpret_cast<const char*>(&s);
    // The end is exclusive; a pen from CreatePen has its own allocation and so falls outside.
    return p >= begin && p < begin + sizeof(stock_set);
}
