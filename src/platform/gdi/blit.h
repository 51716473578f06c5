// Block transfers: BitBlt and StretchBlt between contexts, StretchDIBits from
// raw DIB bits, PatBlt with the selected brush. Raster operations are the
// ternary ones of GDI (any code works; the named constants are the common
// ones). Scaling samples the nearest source pixel; a negative width or height
// mirrors.
#pragma once

#include "platform/gdi/device_context.h"

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop);
BOOL PatBlt(HDC dst, int x, int y, int width, int height, DWORD rop);
// Copies the width x height pixels at (src_x, src_y) of src to (x, y) of
// dst, leaving out those of the key colour: what GetPixel and SetPixel do
// pixel by pixel (a source pixel outside the source's clip reads as
// CLR_INVALID and lands as white), with the clips and origins worked out
// once. Transparent glyphs and bitmaps are drawn with it.
void copy_unless_key(HDC dst, int x, int y, HDC src, int src_x, int src_y, int width, int height, COLORREF key);
// The source rectangle of a bottom-up DIB is measured from its lower-left
// corner, of a top-down one from its upper-left. Returns the number of
// source rows, 0 on failure.
int StretchDIBits(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
