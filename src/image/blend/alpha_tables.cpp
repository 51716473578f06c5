/*
 * Scales alpha bytes by a layer's opacity, through a 256-entry table or by computing the same
 * bytes directly. Table lookups first check whether the table is a plain opacity table; if so,
 * longer runs go to the widest vector path the processor has, which hands its leftovers to the
 * narrower ones down to the scalar formula. Since all paths truncate alike, the choice affects
 * speed and not the result. Two further loops write pixel-spaced output: one a strided lookup, the
 * other a mask applied to whole pixels.
 */
#include "image/blend/alpha_tables.h"

#include "image/blend/composite_kernels.h"
#include "image/blend/pixel_lanes_sse2.h"
#include "image/blend/alpha_lanes.h"

#include <array>
#include <cstring>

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

// Built at compile time, so it can be shared without any set-up order.
constexpr identity_table identity;

}  // namespace

void make_opacity_table(unsigned char* table, int opacity)
{
    // Truncates: entry 128 at opacity 128 is 16384 / 255 = 64. Entry 255 equals the opacity
    // itself, which lets scale_alpha_by_table recover it.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i * opacity / 255);
}

const unsigned char* identity_alpha_table() { return identity.values; }

void scale_alpha_by_table(const unsigned char* table, unsigned char* out, const unsigned char* alpha, int stride,
    int count)
{
    // A layer's table is an opacity table: its entries are computed sixteen
    // at a time instead of looked up one by one.
    const int opacity = table[255];
    // Matching table[255] alone proves nothing about the other entries, so all 256 are compared
    // before the table is replaced by the formula.
    if ((stride == 1 || stride == 4) && count >= 32 && is_opacity_table(table, opacity)) {
        scale_alpha_by_opacity(opacity, out, alpha, stride, count);
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = table[alpha[k * stride]];
}

bool is_opacity_table(const unsigned char* table, int opacity)
{
    using all_tables = std::array<std::array<unsigned char, 256>, 256>;
    // Built once, on the first call, and only read afterwards; the language makes that first
    // initialisation safe between threads. It holds 64 KiB.
    static const all_tables tables = [] {
        all_tables t{};
        for (int o = 0; o < 256; ++o)
            make_opacity_table(t[std::size_t(o)].data(), o);
        return t;
    }();
    // The range test comes first because opacity indexes the tables.
    return opacity >= 0 && opacity < 256 && std::memcmp(table, tables[std::size_t(opacity)].data(), 256) == 0;
}

void scale_alpha_by_opacity(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    if (stride != 1 && stride != 4)
        scale_alpha_by_opacity_scalar(opacity, out, alpha, stride, count);
    else if (avx2_available())
        scale_alpha_by_opacity_avx2(opacity, out, alpha, stride, count);
    else
        scale_alpha_by_opacity_sse2(opacity, out, alpha, stride, count);
}

void scale_alpha_by_opacity_scalar(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = static_cast<unsigned char>(alpha[k * stride] * opacity / 255);
}

void scale_alpha_by_opacity_sse2(int opacity, unsigned char* out, const unsigned char* alpha, int stride, int count)
{
    scale_alpha_lanes<lanes_sse2>(opacity, out, alpha, stride, count, scale_alpha_by_opacity_scalar);
}

// Bytes between the strided positions are left untouched. Each entry is read before its own
// position is written, so out may be alpha.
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
        // Divides by 256 and not 255: alpha 255 under mask 128 gives 127.
        out[4 * i + 3] = static_cast<unsigned char>((pixels[4 * i + 3] * mask[i]) >> 8);
    }
}

}  // namespace paint
