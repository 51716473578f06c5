// Lines and filled shapes with GDI's pixel rules: a line leaves out its end
// point; a rectangle's outline runs on its first and last column and row
// (right and bottom excluded) and its inside takes the brush; with the null
// pen a shape is one pixel smaller to the right and below. Pens and brushes
// combine with the screen through the context's binary raster mode, each
// pixel once per call.
#pragma once

#include "platform/gdi/device_context.h"

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int corner_width, int corner_height);
BOOL Polygon(HDC dc, const POINT* points, int count);
// Plain brush fills: not touched by the raster mode, right and bottom excluded.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip region.
COLORREF GetPixel(HDC dc, int x, int y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
