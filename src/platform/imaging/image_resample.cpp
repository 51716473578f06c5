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

namespace {

// One source index and its weight (out of 65536) in a target pixel.
struct contribution {
    int index;
    int weight;
};

// Per target index, the source pixels it takes: every covered pixel by the
// length it covers when shrinking, the two nearest bilinearly when growing.
// Weights of one target index add up to 65536.
std::vector<std::vector<contribution>> contributions(int source, int target)
{
    std::vector<std::vector<contribution>> out(static_cast<std::size_t>(target));
    if (target >= source) {
        const std::vector<tap> t = taps(source, target);
        for (int i = 0; i < target; ++i) {
            const tap& p = t[std::size_t(i)];
            const int w1 = p.f * 256;
            out[std::size_t(i)] = {{p.i0, 65536 - w1}, {p.i1, w1}};
        }
        return out;
    }
    for (int i = 0; i < target; ++i) {
        // Source span [a, b) in units of 1 / target of a source pixel.
        const long long a = static_cast<long long>(i) * source, b = a + source;
        std::vector<contribution>& list = out[std::size_t(i)];
        int given = 0;
        for (long long s = a / target; s * target < b; ++s) {
            const long long lo = std::max(a, s * target), hi = std::min(b, (s + 1) * target);
            const int w = int((hi - lo) * 65536 / source);
            list.push_back({int(s), w});
            given += w;
        }
        list.back().weight += 65536 - given;  // rounding goes to the last pixel
    }
    return out;
}

}  // namespace

bool image_codecs::resample_average(const CxImage& source, CxImage& target, long width, long height)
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
    const auto xs = contributions(sw, int(width)), ys = contributions(sh, int(height));
    CxImage& src = const_cast<CxImage&>(source);
    for (int y = 0; y < int(height); ++y) {
        BYTE* dst = out.GetBits(DWORD(y));
        BYTE* da = alpha ? out.AlphaGetPointer(0, y) : nullptr;
        for (int x = 0; x < int(width); ++x) {
            // Colour is summed weighted by alpha, so a transparent pixel's
            // colour does not bleed into the average.
            double sum[3] = {0, 0, 0}, alpha_sum = 0;
            for (const contribution& cy : ys[std::size_t(y)]) {
                const BYTE* row = source.GetBits(DWORD(cy.index));
                const BYTE* arow = alpha ? src.AlphaGetPointer(0, cy.index) : nullptr;
                for (const contribution& cx : xs[std::size_t(x)]) {
                    const double w = double(cy.weight) * cx.weight;
                    const double a = arow ? arow[cx.index] * w : 255.0 * w;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[cx.index * 3 + c] * a;
                    alpha_sum += a;
                }
            }
            for (int c = 0; c < 3; ++c)
                dst[x * 3 + c] = alpha_sum > 0 ? BYTE(std::min(255.0, sum[c] / alpha_sum + 0.5)) : 0;
            if (da)
                da[x] = BYTE(std::min(255.0, alpha_sum / (65536.0 * 65536.0) + 0.5));
        }
    }
    target = std::move(out);
    return true;
}
