// 24-bit DIBs read from and written to image files through the imaging kit:
// brush tips, textures and their thumbnails, icons.
//
// A file that does not exist, or that exists but cannot be decoded (damaged,
// empty, an unknown extension, a side the kit refuses), leaves the DIB
// untouched: callers treat it as a missing image.
#pragma once

#include <memory>

#include "foundation/dib.h"
#include "platform/core/ansi_string.h"

class CxImage;

// Writes the DIB in the format its path's extension names (".bmp", ".png");
// 0 for a null DIB, another extension or a failed write, else non-zero.
int save_dib24(const AnsiString& path, c_dib24* dib);

// Reads the file at its own size into the DIB, which must not have been
// created yet (c_dib24::create raises "error" then).
void load_dib24(c_dib24* dib, const AnsiString& path);

// Reads the file so that its shorter side becomes len: an image smaller than
// len on either side is scaled up to that, unless a scaled side would reach
// 2000; otherwise it keeps its size, except that a longer side above 1.5 x the
// maximum brush size is brought down to that, keeping the aspect.
void load_dib24_fit(c_dib24* dib, const AnsiString& path, int len);

// A new DIB of width x height resampled (bilinear) from dib; null for a null
// DIB or when the resize fails.
std::unique_ptr<c_dib24> resample_dib24(c_dib24* dib, int width, int height);

// Creates the DIB at the image's size and copies its pixels.
void copy_image_to_dib(c_dib24* dib, CxImage& image);
