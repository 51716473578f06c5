// One-pixel growth of a fill mask with anti-aliased ramps along the new rim:
// the grown rim is not left at full strength but falls off linearly along
// each straight stretch, so a filled area's edge does not show stair steps.
#include "image/mask/grow_one_pixel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <immintrin.h>

#include "foundation/busy_window.h"
#include "image/bitmap/bitmap.h"
#include "image/blend/composite_kernels.h"
#include "platform/core/cpu_target.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

struct grow_state {
    unsigned char* a;        // output, row 0
    const unsigned char* b;  // input, row 0 (the same stride)
    std::ptrdiff_t stride;
    int w, h;

    bool open(std::ptrdiff_t at) const { return b[at] == 0 && a[at] != 0; }

    // Steps from (x, y) along (dx, dy) to the end of the walk: the first
    // position that fails the test, or the last one inside the bitmap.
    int walk(int x, int y, int dx, int dy) const
    {
        // Steps that stay inside the bitmap.
        int limit = dx > 0 ? w - 1 - x : dx < 0 ? x : INT_MAX;
        limit = std::min(limit, dy > 0 ? h - 1 - y : dy < 0 ? y : INT_MAX);
        const std::ptrdiff_t step = dy * stride + dx;
        std::ptrdiff_t at = y * stride + x;
        for (int k = 0; k < limit; ++k, at += step)
            if (!open(at))
                return k;
        return limit;
    }

    // True for a pixel away from the bitmap's sides whose eight neighbours
    // are none of them open: each walk then stops one step out, every ramp
    // through it spans two steps and takes nothing, and the pixel is left
    // at half strength (a post of a grating, a lone hole).
    bool boxed_in(int x, int y) const
    {
        if (x < 1 || y < 1 || x >= w - 1 || y >= h - 1)
            return false;
        const std::ptrdiff_t at = y * stride + x;
        return !open(at - stride - 1) && !open(at - stride) && !open(at - stride + 1) && !open(at - 1)
            && !open(at + 1) && !open(at + stride - 1) && !open(at + stride) && !open(at + stride + 1);
    }

    void lower(int x, int y, int value)
    {
        unsigned char& p = a[y * stride + x];
        if (value < p)
            p = static_cast<unsigned char>(std::max(0, value));
    }

    // The ramp along one axis through the rim pixel (x, y); false when this
    // axis does not take one. (dx, dy) points from the first end to the
    // second.
    bool ramp(int x, int y, int dx, int dy, bool diagonal)
    {
        const int k1 = walk(x, y, -dx, -dy);
        const int k2 = walk(x, y, dx, dy);
        const int n = k1 + k2;  // steps from end to end
        const int between = n - 1;
        if (diagonal ? n <= 3 : between == 1)
            return false;
        if (n <= 0)
            return true;
        const int ex = x - k1 * dx;  // first end
        const int ey = y - k1 * dy;
        const int f = b[ey * stride + ex];
        const int g = b[(y + k2 * dy) * stride + x + k2 * dx];
        if (f == g && (f == 255 || f == 0)) {
            // Equal ends: a V (or an arch) from both ends toward the middle.
            const int c = f == 255 ? -510 / n : 510 / n;
            int value = f == 255 ? 255 + c : c;
            for (int i = 1, j = between; i <= j; ++i, --j) {
                lower(ex + i * dx, ey + i * dy, value);
                if (j != i)
                    lower(ex + j * dx, ey + j * dy, value);
                value += c;
            }
        } else {
            const double c = double(g - f) / n;
            double value = f + c;
            for (int i = 1; i <= between; ++i) {
                lower(ex + i * dx, ey + i * dy, int(std::trunc(value)));
                value += c;
            }
        }
        return true;
    }
};

// Pixels x .. end - 1 of a grown row (each with both sideways neighbours
// inside the rectangle): 255 where the pixel or a neighbour is set. Sixteen
// at a time where there is SSE2; the same bytes. The SSE2 row passes are
// built into the growth's loops, as the wider ones' tails.
__attribute__((always_inline)) inline void grow_row(unsigned char* a, const unsigned char* b, const unsigned char* up,
                                                    const unsigned char* down, int x, int end)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi8(-1);
    for (; x + 16 <= end; x += 16) {
        const auto at = [x](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)); };
        const __m128i any = _mm_or_si128(_mm_or_si128(at(b - 1), at(b)),
                                         _mm_or_si128(at(b + 1), _mm_or_si128(at(up), at(down))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + x), _mm_andnot_si128(_mm_cmpeq_epi8(any, zero), all));
    }
#endif
    for (; x < end; ++x)
        a[x] = (b[x - 1] | b[x] | b[x + 1] | up[x] | down[x]) ? 255 : 0;
}

// The first position from x on, before end, that may start a rim ramp: the
// input clear and the output at 255. Runs without one (most of a filled
// area) are passed sixteen at a time. Lowering never raises a value to
// 255, so a run passed over cannot gain one later.
__attribute__((always_inline)) inline int next_rim(const unsigned char* a, const unsigned char* b, int x, int end)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(-1);
    for (; x + 16 <= end; x += 16) {
        const __m128i clear = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)), zero);
        const __m128i grown = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)), full);
        if (_mm_movemask_epi8(_mm_and_si128(clear, grown)) != 0)
            break;
    }
#endif
    while (x < end && (b[x] != 0 || a[x] != 255))
        ++x;
    return x;
}

// The boxed-in rim pixels (see settle_boxed_in) of one row from x on,
// sixteen at a time while a whole group lies before x1, with the row's
// neighbours one stride up and down; returns the first column left for the
// pixel test. A pixel settled at 127 is as open to its neighbours' tests
// as at 255, so the groups' order and width change nothing.
__attribute__((always_inline)) inline int settle_row(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride,
                                                   int x, int x1)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(-1);
    const __m128i half = _mm_set1_epi8(127);
    const auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // 0xFF where the pixel at offset d is open.
    const auto open = [&](int at, std::ptrdiff_t d) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(load(a + at + d), zero), _mm_cmpeq_epi8(load(b + at + d), zero));
    };
    const std::ptrdiff_t up = -stride, down = stride;
    for (; x + 16 <= x1; x += 16) {
        const __m128i here = load(a + x);
        const __m128i rim = _mm_and_si128(_mm_cmpeq_epi8(load(b + x), zero), _mm_cmpeq_epi8(here, full));
        if (_mm_movemask_epi8(rim) == 0)
            continue;
        const __m128i above = _mm_or_si128(_mm_or_si128(open(x, up - 1), open(x, up)), open(x, up + 1));
        const __m128i below = _mm_or_si128(_mm_or_si128(open(x, down - 1), open(x, down)), open(x, down + 1));
        const __m128i any_open = _mm_or_si128(_mm_or_si128(above, below), _mm_or_si128(open(x, -1), open(x, 1)));
        const __m128i boxed = _mm_andnot_si128(any_open, rim);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + x),
                         _mm_or_si128(_mm_and_si128(boxed, half), _mm_andnot_si128(boxed, here)));
    }
#else
    (void)a, (void)b, (void)stride, (void)x1;
#endif
    return x;
}

}  // namespace

FP_TARGET_BEGIN_AVX2
namespace {

inline __m256i load32(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// 0xFF where the pixel of a (the output) and b (the input) at p is open.
inline __m256i open32(const unsigned char* a, const unsigned char* b, std::ptrdiff_t p)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(load32(a + p), zero), _mm256_cmpeq_epi8(load32(b + p), zero));
}

// The three row passes thirty-two pixels at a time, the rest as above.
void grow_row_avx2(unsigned char* a, const unsigned char* b, const unsigned char* up, const unsigned char* down,
                   int x, int end)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi8(-1);
    for (; x + 32 <= end; x += 32) {
        const __m256i sideways = _mm256_or_si256(_mm256_or_si256(load32(b + x - 1), load32(b + x)), load32(b + x + 1));
        const __m256i any = _mm256_or_si256(sideways, _mm256_or_si256(load32(up + x), load32(down + x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + x), _mm256_andnot_si256(_mm256_cmpeq_epi8(any, zero), all));
    }
    grow_row(a, b, up, down, x, end);
}

int next_rim_avx2(const unsigned char* a, const unsigned char* b, int x, int end)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi8(-1);
    for (; x + 32 <= end; x += 32) {
        const __m256i clear = _mm256_cmpeq_epi8(load32(b + x), zero);
        const __m256i grown = _mm256_cmpeq_epi8(load32(a + x), full);
        if (_mm256_movemask_epi8(_mm256_and_si256(clear, grown)) != 0)
            break;
    }
    return next_rim(a, b, x, end);
}

int settle_row_avx2(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride, int x, int x1)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi8(-1);
    const __m256i half = _mm256_set1_epi8(127);
    const std::ptrdiff_t up = -stride, down = stride;
    for (; x + 32 <= x1; x += 32) {
        const __m256i here = load32(a + x);
        const __m256i rim = _mm256_and_si256(_mm256_cmpeq_epi8(load32(b + x), zero), _mm256_cmpeq_epi8(here, full));
        if (_mm256_movemask_epi8(rim) == 0)
            continue;
        const __m256i above =
            _mm256_or_si256(_mm256_or_si256(open32(a, b, x + up - 1), open32(a, b, x + up)), open32(a, b, x + up + 1));
        const __m256i below = _mm256_or_si256(_mm256_or_si256(open32(a, b, x + down - 1), open32(a, b, x + down)),
                                              open32(a, b, x + down + 1));
        const __m256i any_open =
            _mm256_or_si256(_mm256_or_si256(above, below), _mm256_or_si256(open32(a, b, x - 1), open32(a, b, x + 1)));
        const __m256i boxed = _mm256_andnot_si256(any_open, rim);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + x), _mm256_blendv_epi8(here, half, boxed));
    }
    return settle_row(a, b, stride, x, x1);
}

}  // namespace
FP_TARGET_END

FP_TARGET_BEGIN_AVX512
namespace {

// Sixty-four pixels at a time, the byte tests as mask registers.
inline __m512i load64(const unsigned char* p) { return _mm512_loadu_si512(p); }

// The pixels of a and b at p that are open.
inline __mmask64 open64(const unsigned char* a, const unsigned char* b, std::ptrdiff_t p)
{
    const __m512i av = load64(a + p), bv = load64(b + p);
    return _mm512_mask_testn_epi8_mask(_mm512_test_epi8_mask(av, av), bv, bv);
}

// The rim pixels at p: the input clear, the output at 255.
inline __mmask64 rim64(const unsigned char* a, const unsigned char* b, std::ptrdiff_t p)
{
    const __m512i bv = load64(b + p);
    return _mm512_mask_cmpeq_epi8_mask(_mm512_testn_epi8_mask(bv, bv), load64(a + p), _mm512_set1_epi8(-1));
}

void grow_row_avx512(unsigned char* a, const unsigned char* b, const unsigned char* up, const unsigned char* down,
                     int x, int end)
{
    const __m512i all = _mm512_set1_epi8(-1);
    for (; x + 64 <= end; x += 64) {
        const __m512i sideways = _mm512_or_si512(_mm512_or_si512(load64(b + x - 1), load64(b + x)), load64(b + x + 1));
        const __m512i any = _mm512_or_si512(sideways, _mm512_or_si512(load64(up + x), load64(down + x)));
        _mm512_storeu_si512(a + x, _mm512_maskz_mov_epi8(_mm512_test_epi8_mask(any, any), all));
    }
    grow_row_avx2(a, b, up, down, x, end);
}

int next_rim_avx512(const unsigned char* a, const unsigned char* b, int x, int end)
{
    for (; x + 64 <= end; x += 64)
        if (rim64(a, b, x) != 0)
            break;
    return next_rim_avx2(a, b, x, end);
}

int settle_row_avx512(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride, int x, int x1)
{
    const __m512i half = _mm512_set1_epi8(127);
    for (; x + 64 <= x1; x += 64) {
        const __mmask64 rim = rim64(a, b, x);
        if (rim == 0)
            continue;
        const std::ptrdiff_t up = x - stride, down = x + stride;
        const __mmask64 any_open = open64(a, b, up - 1) | open64(a, b, up) | open64(a, b, up + 1)
            | open64(a, b, x - 1) | open64(a, b, x + 1) | open64(a, b, down - 1) | open64(a, b, down)
            | open64(a, b, down + 1);
        _mm512_mask_storeu_epi8(a + x, rim & ~any_open, half);
    }
    return settle_row_avx2(a, b, stride, x, x1);
}

}  // namespace
FP_TARGET_END

namespace {

// The row passes of one instruction set, as the growth below calls them;
// the SSE2 ones are built into its loops.
struct sse2_rows {
    static void grow(unsigned char* a, const unsigned char* b, const unsigned char* up, const unsigned char* down,
                     int x, int end)
    {
        grow_row(a, b, up, down, x, end);
    }
    static int rim(const unsigned char* a, const unsigned char* b, int x, int end) { return next_rim(a, b, x, end); }
    static int settle(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride, int x, int x1)
    {
        return settle_row(a, b, stride, x, x1);
    }
};

struct avx2_rows {
    static void grow(unsigned char* a, const unsigned char* b, const unsigned char* up, const unsigned char* down,
                     int x, int end)
    {
        grow_row_avx2(a, b, up, down, x, end);
    }
    static int rim(const unsigned char* a, const unsigned char* b, int x, int end)
    {
        return next_rim_avx2(a, b, x, end);
    }
    static int settle(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride, int x, int x1)
    {
        return settle_row_avx2(a, b, stride, x, x1);
    }
};

struct avx512_rows {
    static void grow(unsigned char* a, const unsigned char* b, const unsigned char* up, const unsigned char* down,
                     int x, int end)
    {
        grow_row_avx512(a, b, up, down, x, end);
    }
    static int rim(const unsigned char* a, const unsigned char* b, int x, int end)
    {
        return next_rim_avx512(a, b, x, end);
    }
    static int settle(unsigned char* a, const unsigned char* b, std::ptrdiff_t stride, int x, int x1)
    {
        return settle_row_avx512(a, b, stride, x, x1);
    }
};

// Sets to 127 every rim pixel (input clear, output 255) of rows y0 .. y1 - 1,
// columns x0 .. x1 - 1, away from the bitmap's sides, whose eight
// neighbours are none of them open. The rim pass would do the same when it
// came to them: lowering only ever closes pixels, so such a pixel is still
// boxed in then, and no ramp passes through it (a ramp steps from open
// pixel to open pixel). 127 keeps it open for its neighbours' tests and
// not at 255 for the rim search, which then passes over it a group at a
// time. A fine grating's posts are a quarter of its pixels.
template <class Rows>
void settle_boxed_in(grow_state& s, int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 1), y0 = std::max(y0, 1);
    x1 = std::min(x1, s.w - 1), y1 = std::min(y1, s.h - 1);
    for (int y = y0; y < y1; ++y) {
        if (y % 64 == 0)
            answer_windows();
        unsigned char* a = s.a + y * s.stride;
        const unsigned char* b = s.b + y * s.stride;
        for (int x = Rows::settle(a, b, s.stride, x0, x1); x < x1; ++x)
            if (b[x] == 0 && a[x] == 255 && s.boxed_in(x, y))
                a[x] = 127;
    }
}

template <class Rows>
void grow_on(c_bitmap<unsigned char>& output, const c_bitmap<unsigned char>& input, int x0, int y0, int x1, int y1)
{
    const int w = int(output.width);
    const int h = output.height;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w, x1);
    y1 = std::min(h, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Every pixel with itself or a neighbour set becomes 255; sideways
    // neighbours count only inside the rectangle, those above and below
    // anywhere in the bitmap.
    for (int y = y0; y < y1; ++y) {
        if (y % 64 == 0)
            answer_windows();
        const unsigned char* b = input.row(y);
        const unsigned char* up = y > 0 ? input.row(y - 1) : b;
        const unsigned char* down = y < h - 1 ? input.row(y + 1) : b;
        unsigned char* a = output.row(y);
        const auto edge = [&](int x) {
            const bool on = b[x] || (x > x0 && b[x - 1]) || (x < x1 - 1 && b[x + 1]) || up[x] || down[x];
            a[x] = on ? 255 : 0;
        };
        edge(x0);
        Rows::grow(a, b, up, down, x0 + 1, x1 - 1);
        if (x1 - 1 > x0)
            edge(x1 - 1);
    }
    // The rim: pixels the growth set that the input does not hold, in rows
    // from the top, each ramp seeing what the ones before it lowered.
    grow_state state{output.data, input.data, output.stride, w, h};
    settle_boxed_in<Rows>(state, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y) {
        if (y % 64 == 0)
            answer_windows();
        const unsigned char* b = input.row(y);
        const unsigned char* a = output.row(y);
        for (int x = Rows::rim(a, b, x0, x1); x < x1; x = Rows::rim(a, b, x + 1, x1)) {
            if (state.boxed_in(x, y)) {
                output.at(x, y) = 127;
                continue;
            }
            bool any = false;
            any |= state.ramp(x, y, 1, 0, false);
            any |= state.ramp(x, y, 0, 1, false);
            any |= state.ramp(x, y, 1, 1, true);
            any |= state.ramp(x, y, -1, 1, true);
            if (!any)
                output.at(x, y) = 127;
        }
    }
}

}  // namespace

void grow_one_pixel_on(instruction_set set, c_bitmap<unsigned char>& output, const c_bitmap<unsigned char>& input,
                       int x0, int y0, int x1, int y1)
{
    if (&input == &output || input.width != output.width || input.height != output.height)
        throw Exception("error", "mask.grow_bad_input");
    if (set >= instruction_set::avx512)
        grow_on<avx512_rows>(output, input, x0, y0, x1, y1);
    else if (set >= instruction_set::avx2)
        grow_on<avx2_rows>(output, input, x0, y0, x1, y1);
    else
        grow_on<sse2_rows>(output, input, x0, y0, x1, y1);
}

void c_bitmap<unsigned char>::grow_one_pixel(const c_bitmap& input, int x0, int y0, int x1, int y1)
{
    grow_one_pixel_on(simd_kernels_enabled() ? kernel_instruction_set() : instruction_set::sse2, *this, input, x0, y0,
                      x1, y1);
}

}  // namespace paint
