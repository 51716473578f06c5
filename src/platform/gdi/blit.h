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
// The source rectangle of a bottom-up DIB is measured from its lower-left
// corner, of a top-down one from its upper-left. Returns the number of
// source rows, 0 on failure.
int StretchDIBits(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
