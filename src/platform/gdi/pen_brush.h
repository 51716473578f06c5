// Pens and brushes, the stock objects, and the font object the drawing calls
// select into device contexts.
#pragma once

#include <string>

#include "platform/gdi/gdi_object.h"
#include "platform/gdi/gdi_types.h"

class gdi_pen : public gdi_object {
public:
    gdi_pen(int style, int width, COLORREF color) : style(style), width(width), color(color) {}
    UINT object_type() const override { return OBJ_PEN; }
    int style;
    int width;      // 0 and 1 both draw one pixel
    COLORREF color;
};
using HPEN = gdi_pen*;

class gdi_brush : public gdi_object {
public:
    gdi_brush(UINT style, COLORREF color) : style(style), color(color) {}
    UINT object_type() const override { return OBJ_BRUSH; }
    UINT style;
    COLORREF color;
};
using HBRUSH = gdi_brush*;

struct LOGFONTA {
    LONG lfHeight = 0;          // < 0: character height; > 0: cell height; 0: default
    LONG lfWidth = 0;           // average character width, 0 for the face's own
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

class gdi_font : public gdi_object {
public:
    explicit gdi_font(const LOGFONTA& lf) : logfont(lf) {}
    UINT object_type() const override { return OBJ_FONT; }
    LOGFONTA logfont;
};
using HFONT = gdi_font*;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// Stock objects live for the whole program; DeleteObject ignores them.
HGDIOBJ GetStockObject(int which);
bool is_stock_object(HGDIOBJ object);
