/*
 * Carries 24-bit pixels between image files and DIBs, with a CxImage as the go-between in both
 * directions. On loading, the extension selects the decoder, the picture is brought to 24 bits and
 * perhaps resized, and only then is the DIB created and filled, so a failed load leaves it as it
 * was. Saving and resampling first copy the DIB into an image.
 */
#include "foundation/dib_files.h"

#include <algorithm>
#include <cstring>

#include "foundation/settings/setting_values.h"
#include "platform/core/file_functions.h"
#include "platform/imaging/cx_image.h"

namespace {

// Loads path into image; false when it is missing or cannot be decoded.
bool load_image(CxImage& image, const AnsiString& path)
{
    if (!FileExists(path))
        return false;
    DWORD type = image_type_from_extension(path);
    // The row copies move three bytes per pixel, so other depths must be converted here first.
    return type != CXIMAGE_FORMAT_UNKNOWN && image.Load(path, type) && image.IncreaseBpp(24);
}

}  // namespace

void copy_image_to_dib(c_dib24* dib, CxImage& image)
{
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    dib->create(w, h);
    // For y = h - 1 - row, pixel_ptr lands on memory row number row, so both sides are walked in
    // memory order. Only w * 3 bytes are copied, leaving out the row padding.
    for (int row = 0; row < h; ++row)
        std::memcpy(dib->pixel_ptr(0, h - 1 - row), image.GetBits(DWORD(row)), std::size_t(w) * 3);
}

namespace {

bool copy_dib_to_image(c_dib24* dib, CxImage& image)
{
    if (!image.Create(DWORD(dib->width), DWORD(dib->height), 24))
        return false;
    const int h = dib->height;
    for (int row = 0; row < h; ++row)
        std::memcpy(image.GetBits(DWORD(row)), dib->pixel_ptr(0, h - 1 - row), std::size_t(dib->width) * 3);
    return true;
}

}  // namespace

int save_dib24(const AnsiString& path, c_dib24* dib)
{
    if (!dib || !dib->bits)
        return 0;
    DWORD type = image_type_from_extension(path);
    CxImage image;
    if (type == CXIMAGE_FORMAT_UNKNOWN || !copy_dib_to_image(dib, image))
        return 0;
    return image.Save(path, type) ? 1 : 0;
}

void load_dib24(c_dib24* dib, const AnsiString& path)
{
    CxImage image;
    if (load_image(image, path))
        copy_image_to_dib(dib, image);
}

void load_dib24_fit(c_dib24* dib, const AnsiString& path, int len)
{
    CxImage image;
    if (!load_image(image, path))
        return;
    long long w = image.GetWidth(), h = image.GetHeight();
    const long long m = std::min(w, h);
    // With len 100 a 50 x 80 image gives 100 x 160. The 64-bit operands keep the products from
    // overflowing.
    const long long cw = len * w / m, ch = len * h / m;
    // A 10 x 300 image with len 100 would become 100 x 3000, so it takes this branch and is not
    // enlarged.
    if ((w >= len && h >= len) || cw >= 2000 || ch >= 2000) {
        const long long e = std::max(w, h);
        const double limit = 1.5 * paint::max_brush_size;
        if (double(e) > limit) {
            // Kept at 1 or more, since the short side of a very thin image could truncate to 0.
            w = std::max(1LL, (long long)(limit * double(w) / double(e)));
            h = std::max(1LL, (long long)(limit * double(h) / double(e)));
        }
    } else {
        w = cw;
        h = ch;
    }
    if (w == long(image.GetWidth()) && h == long(image.GetHeight())) {
        copy_image_to_dib(dib, image);
        return;
    }
    CxImage resized;
    if (image.Resample(long(w), long(h), 0, &resized))
        copy_image_to_dib(dib, resized);
}

std::unique_ptr<c_dib24> resample_dib24(c_dib24* dib, int width, int height)
{
    if (!dib || !dib->bits)
        return nullptr;
    CxImage image, resized;
    if (!copy_dib_to_image(dib, image) || !image.Resample(width, height, 0, &resized))
        return nullptr;
    auto out = std::make_unique<c_dib24>();
    copy_image_to_dib(out.get(), resized);
    return out;
}
