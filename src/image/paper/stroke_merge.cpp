/*
 * Merges stroke pixels in place over the layer's former pixels in integer arithmetic. Each mode
 * first scales the stroke's alpha by the opacity, then forms e, 255 times the merged alpha, which
 * serves both as the divisor of the colours and as the source of the new alpha. Multiply and
 * screen share one routine and differ in a term function; the row functions repeat the pixel
 * merge.
 */
#include "image/paper/stroke_merge.h"

namespace paint {

stroke_merge_mode to_stroke_merge_mode(int value)
{
    switch (value) {
    case stroke_merge_multiply: return stroke_merge_multiply;
    case stroke_merge_screen: return stroke_merge_screen;
    default: return stroke_merge_normal;
    }
}

namespace {

// e is 255 x the merged alpha; this is e / 255 rounded as the kernels do.
std::uint8_t alpha_of(int e) { return static_cast<std::uint8_t>((257 * e + 255) >> 16); }

void copy_pixel(std::uint8_t* to, const std::uint8_t* from)
{
    for (int k = 0; k < 4; ++k)
        to[k] = from[k];
}

void merge_normal(std::uint8_t* s, const std::uint8_t* d, int op)
{
    const int sa = (s[3] * op) >> 8;
    const int da = d[3];
    // At most 65025 (either alpha 255), which alpha_of turns into 255. An e of 0 would divide by
    // zero below, hence the copy.
    const int e = 255 * da + 255 * sa - da * sa;
    if (e == 0) {
        copy_pixel(s, d);
        return;
    }
    // With sa = 128, da = 255, a stroke of 200 over 100 gives 9766500 / 65025 = 150.
    for (int k = 0; k < 3; ++k)
        s[k] = static_cast<std::uint8_t>((255 * sa * s[k] + 255 * da * d[k] - sa * da * d[k]) / e);
    s[3] = alpha_of(e);
}

// Multiply and screen differ only in the stroke term t of a channel.
template <class Term>
void merge_blended(std::uint8_t* s, const std::uint8_t* d, int op, Term term)
{
    // Rounds differently from merge_normal: alpha 255 at opacity 128 gives 128 here, 127 there.
    const int sa = (s[3] * op * 257 + 255) >> 16;
    const int da = d[3];
    const int e = 255 * (sa + da) - sa * da;
    if (e == 0) {
        copy_pixel(s, d);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        const int t = term(s[k], d[k], da);
        s[k] = static_cast<std::uint8_t>((sa * t - sa * da * d[k] + 255 * da * d[k]) / e);
    }
    s[3] = alpha_of(e);
}

// The terms are 255 times the blended colour. Over an opaque 100, a stroke of 200 gives 20000,
// thus 78; with da = 0 the stroke's colour stays.
int multiply_term(int sc, int dc, int da) { return (255 - da) * sc + ((da * sc * 257 + 255) >> 16) * dc; }

int screen_term(int sc, int dc, int da)
{
    // The same 200 over an opaque 100 gives 255 * 222, thus 222.
    return (255 - da) * sc + da * (255 - (((255 - dc) * (255 - sc) * 257 + 255) >> 16));
}

}  // namespace

void merge_stroke_pixel(std::uint8_t* stroke, const std::uint8_t* former, int opacity, stroke_merge_mode mode)
{
    switch (mode) {
    case stroke_merge_multiply: merge_blended(stroke, former, opacity, multiply_term); break;
    case stroke_merge_screen: merge_blended(stroke, former, opacity, screen_term); break;
    default: merge_normal(stroke, former, opacity); break;
    }
}

void merge_stroke_row(std::uint8_t* stroke, const std::uint8_t* former, int count, int opacity,
    stroke_merge_mode mode)
{
    for (int i = 0; i < count; ++i)
        merge_stroke_pixel(stroke + 4 * i, former + 4 * i, opacity, mode);
}

void merge_stroke_row_over_empty(std::uint8_t* stroke, int count, int opacity, stroke_merge_mode mode)
{
    if (mode == stroke_merge_normal) {
        // Colour bytes stay even where the alpha falls to 0.
        for (int i = 0; i < count; ++i)
            stroke[4 * i + 3] = static_cast<std::uint8_t>((stroke[4 * i + 3] * opacity) >> 8);
        return;
    }
    static const std::uint8_t transparent_black[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i)
        merge_stroke_pixel(stroke + 4 * i, transparent_black, opacity, mode);
}

}  // namespace paint
