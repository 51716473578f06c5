#include "image/blend/alpha_tables.h"

namespace paint {

namespace {

struct identity_table {
    unsigned char values[256];
    constexpr identity_table()
        : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = static_cast<unsigned char>(i);
    }
};

constexpr identity_table identity;

}  // namespace

void make_opacity_table(unsigned char* table, int opacity)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i * opacity / 255);
}

const unsigned char* identity_alpha_table() { return identity.values; }

void scale_alpha_by_table(const unsigned char* table, unsigned char* out, const unsigned char* alpha, int stride,
    int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = table[alpha[k * stride]];
}

void scale_alpha_by_table_strided(const unsigned char* table, unsigned char* out, const unsigned char* alpha,
    int stride, int count)
{
    for (int k = 0; k < count; ++k)
        out[k * stride] = table[alpha[k * stride]];
}

void mask_pixel_alpha(unsigned char* out, const unsigned char* pixels, const unsigned char* mask, int count)
{
    for (int i = 0; i < count; ++i) {
        out[4 * i] = pixels[4 * i];
        out[4 * i + 1] = pixels[4 * i + 1];
        out[4 * i + 2] = pixels[4 * i + 2];
        out[4 * i + 3] = static_cast<unsigned char>((pixels[4 * i + 3] * mask[i]) >> 8);
    }
}

}  // namespace paint
