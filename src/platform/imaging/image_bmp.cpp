// BMP through the checked reader of the GDI layer; written as 24-bit BI_RGB.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/bmp_file.h"
#include "platform/imaging/image_codecs.h"

namespace {

void put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 255));
    out.push_back(char((v >> 8) & 255));
}
void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool image_codecs::decode_bmp(CxImage& image, const BYTE* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    std::string error;
    std::unique_ptr<gdi_bitmap> bmp(platform::read_bmp(bytes, &error));
    if (!bmp)
        return image.fail(error.empty() ? "damaged BMP file" : error.c_str());
    if (!image.Create(DWORD(bmp->width()), DWORD(bmp->height()), 24))
        return false;
    const int h = bmp->height(), w = bmp->width();
    const bool wide = bmp->bits_per_pixel() == 32;
    bool any_alpha = false;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = bmp->row(y);
        BYTE* dst = image.GetBits(DWORD(h - 1 - y));
        if (!wide) {
            std::memcpy(dst, src, std::size_t(w) * 3);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
            any_alpha |= src[x * 4 + 3] != 0;
        }
    }
    // A 32-bit file whose fourth bytes are all 0 carries no transparency.
    if (wide && any_alpha && image.AlphaCreate()) {
        for (int y = 0; y < h; ++y) {
            const BYTE* src = bmp->row(y);
            BYTE* a = image.AlphaGetPointer(0, h - 1 - y);
            for (int x = 0; x < w; ++x)
                a[x] = src[x * 4 + 3];
        }
    }
    return true;
}

bool image_codecs::encode_bmp(const CxImage& image, std::string& out)
{
    const std::uint32_t stride = image.GetEffWidth();
    const std::uint32_t bits = stride * image.GetHeight();
    out.reserve(54 + bits);
    out += "BM";
    put32(out, 54 + bits);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, image.GetWidth());
    put32(out, image.GetHeight());
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // BI_RGB
    put32(out, bits);
    put32(out, 3780);  // 96 dots per inch
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    out.append(reinterpret_cast<const char*>(image.GetBits(0)), bits);
    return true;
}
