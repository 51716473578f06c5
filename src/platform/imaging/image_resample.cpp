// Bilinear resampling: each target pixel samples the source at its centre,
// mapped back to source coordinates, between the four nearest pixels with
// 8-bit fixed-point weights. Edges clamp to the outermost pixels.
#include <algorithm>
#include <vector>

#include "platform/imaging/image_codecs.h"

namespace {

struct tap {
    int i0, i1;  // neighbouring source indexes
    int f;       // weight of i1, 0..256
};

std::vector<tap> taps(int source, int target)
{
    std::vector<tap> out(static_cast<std::size_t>(target));
    const double scale = double(source) / target;
    for (int i = 0; i < target; ++i) {
        double s = (i + 0.5) * scale - 0.5;
        s = std::clamp(s, 0.0, double(source - 1));
        int i0 = int(s);
        int i1 = std::min(i0 + 1, source - 1);
        out[std::size_t(i)] = tap{i0, i1, int((s - i0) * 256 + 0.5)};
    }
    return out;
}

inline BYTE mix(int p00, int p01, int p10, int p11, int fx, int fy)
{
    const int top = p00 * (256 - fx) + p01 * fx;
    const int bottom = p10 * (256 - fx) + p11 * fx;
    return BYTE((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

}  // namespace

bool image_codecs::resample(const CxImage& source, CxImage& target, long width, long height)
{
    if (!source.IsValid() || width <= 0 || height <= 0 || width > CxImage::max_side || height > CxImage::max_side)
        return false;
    const int sw = int(source.GetWidth()), sh = int(source.GetHeight());
    CxImage out;
    if (!out.Create(DWORD(width), DWORD(height), 24))
        return false;
    const bool alpha = source.AlphaIsValid();
    if (alpha && !out.AlphaCreate())
        return false;
    const std::vector<tap> xs = taps(sw, int(width)), ys = taps(sh, int(height));
    CxImage& src = const_cast<CxImage&>(source);
    for (int y = 0; y < int(height); ++y) {
        const tap& ty = ys[std::size_t(y)];
        const BYTE* r0 = source.GetBits(DWORD(ty.i0));
        const BYTE* r1 = source.GetBits(DWORD(ty.i1));
        BYTE* dst = out.GetBits(DWORD(y));
        for (int x = 0; x < int(width); ++x) {
            const tap& tx = xs[std::size_t(x)];
            for (int c = 0; c < 3; ++c)
                dst[x * 3 + c] = mix(r0[tx.i0 * 3 + c], r0[tx.i1 * 3 + c], r1[tx.i0 * 3 + c], r1[tx.i1 * 3 + c],
                                     tx.f, ty.f);
        }
        if (alpha) {
            const BYTE* a0 = src.AlphaGetPointer(0, ty.i0);
            const BYTE* a1 = src.AlphaGetPointer(0, ty.i1);
            BYTE* da = out.AlphaGetPointer(0, y);
            for (int x = 0; x < int(width); ++x) {
                const tap& tx = xs[std::size_t(x)];
                da[x] = mix(a0[tx.i0], a0[tx.i1], a1[tx.i0], a1[tx.i1], tx.f, ty.f);
            }
        }
    }
    target = std::move(out);
    return true;
}
