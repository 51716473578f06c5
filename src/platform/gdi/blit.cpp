#include "platform/gdi/blit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/cpu.h"
#include "platform/core/cpu_target.h"
#include "platform/gdi/pixel_access.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using gdi_detail::read_pixel;
using gdi_detail::write_pixel;

namespace {

// Bit i of the operation's index byte is the result for P, S, D bits with
// i = 4P + 2S + D.
std::uint32_t apply_rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    unsigned code = (rop >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i)))
            continue;
        std::uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r & 0xFFFFFF;
}

bool uses_source(DWORD rop)
{
    unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool uses_destination(DWORD rop)
{
    unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 1) & 0x55) != (code & 0x55);
}

// A source pixel: colour and, for 32-bit sources, the fourth byte.
struct source_pixel {
    COLORREF color;
    int extra;  // -1 when the source has none
};

using sampler = std::function<bool(int sx, int sy, source_pixel& out)>;

// Maps every destination pixel of the (possibly mirrored) destination
// rectangle to its nearest source pixel and combines them.
void transfer(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
              const sampler& sample, DWORD rop)
{
    if (!dst || !dst->bitmap || width == 0 || height == 0)
        return;
    int dx0 = x + dst->origin.x, dy0 = y + dst->origin.y;
    RECT dest{std::min(dx0, dx0 + width), std::min(dy0, dy0 + height), std::max(dx0, dx0 + width),
              std::max(dy0, dy0 + height)};
    RECT clip = dst->device_clip(), cut;
    if (!IntersectRect(&cut, &dest, &clip))
        return;
    note_drawn(dst, cut);
    gdi_bitmap& out = *dst->bitmap;
    bool need_src = uses_source(rop), need_dst = uses_destination(rop);
    COLORREF pattern = dst->brush && dst->brush->style != BS_NULL ? dst->brush->color : 0;
    bool plain_copy = rop == SRCCOPY;
    std::vector<int> column(std::size_t(cut.right - cut.left));
    for (int X = cut.left; X < cut.right; ++X) {
        double t = (X + 0.5 - dx0) / width;
        column[std::size_t(X - cut.left)] = src_x + int(std::floor(t * src_width));
    }
    for (int Y = cut.top; Y < cut.bottom; ++Y) {
        double t = (Y + 0.5 - dy0) / height;
        int sy = src_y + int(std::floor(t * src_height));
        for (int X = cut.left; X < cut.right; ++X) {
            source_pixel s{0, -1};
            if (need_src && !sample(column[std::size_t(X - cut.left)], sy, s))
                continue;
            if (plain_copy) {
                write_pixel(out, X, Y, s.color);
                if (s.extra >= 0 && out.bits_per_pixel() == 32)
                    out.row(Y)[X * 4 + 3] = BYTE(s.extra);
                continue;
            }
            COLORREF d = need_dst ? read_pixel(out, X, Y) : 0;
            write_pixel(out, X, Y, apply_rop3(rop, pattern, s.color, d));
        }
    }
}

sampler bitmap_sampler(HBITMAP b)
{
    return [b](int sx, int sy, source_pixel& out) {
        if (sx < 0 || sy < 0 || sx >= b->width() || sy >= b->height())
            return false;
        out.color = read_pixel(*b, sx, sy);
        out.extra = b->bits_per_pixel() == 32 ? b->row(sy)[sx * 4 + 3] : -1;
        return true;
    };
}

#if defined(__x86_64__) || defined(__i386__)
FP_TARGET_BEGIN_AVX2

// Eight pixels a step of a 24-bit row into a 32-bit one: two 16-byte reads
// of four pixels each (their last four bytes unused), spread to four bytes
// a pixel by one byte shuffle, the destination's fourth bytes blended back.
// Returns how many pixels it copied; the reads never pass the row's n
// pixels. Painting with a 128-px brush at 400 %, where each pointer event
// shows about 170 of the view's 64-pixel tiles, the word loop below took 17 %
// of the samples and this one 11 %: most of what is left is the memory.
// Two steps a turn with the blend (in place of a mask and an or) take 17
// instructions for sixteen pixels where one step a turn took 24.
int copy_24_into_32_avx2(BYTE* o, const BYTE* in, int n)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i fourth = _mm256_set1_epi32(std::int32_t(0xff000000u));   // the bytes kept
    const auto eight = [&](int at) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * at));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * at + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        auto* to = reinterpret_cast<__m256i*>(o + 4 * at);
        _mm256_storeu_si256(to, _mm256_blendv_epi8(_mm256_shuffle_epi8(v, spread), _mm256_loadu_si256(to), fourth));
    };
    int i = 0;
    // A step's second read ends at byte 3 (i + 4) + 16 of the row.
    for (; 3 * (i + 12) + 16 <= 3 * n; i += 16) {
        eight(i);
        eight(i + 8);
    }
    for (; 3 * (i + 4) + 16 <= 3 * n; i += 8)
        eight(i);
    return i;
}

FP_TARGET_END

FP_TARGET_BEGIN_AVX512

// Sixteen pixels a step: the row's 48 bytes read at once (the read masked to
// them, so it never passes the row), each 128-bit lane given its four
// pixels' twelve bytes by a dword permute and spread by the byte shuffle;
// the store's byte mask leaves the destination's fourth bytes alone, so the
// destination is not read.
int copy_24_into_32_avx512(BYTE* o, const BYTE* in, int n)
{
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    const __m512i spread =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    constexpr __mmask64 source_bytes = 0xffffffffffffull;       // 16 pixels of 3 bytes
    constexpr __mmask64 colour_bytes = 0x7777777777777777ull;   // 3 bytes of each 4
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i v = _mm512_maskz_loadu_epi8(source_bytes, in + 3 * i);
        _mm512_mask_storeu_epi8(o + 4 * i, colour_bytes, _mm512_shuffle_epi8(_mm512_permutexvar_epi32(lanes, v), spread));
    }
    return i;
}

FP_TARGET_END
#endif

// n pixels of a 24-bit row into a 32-bit one, whose fourth bytes stay as
// they are: sixteen pixels a step with AVX-512, eight with AVX2, then a
// 4-byte word a pixel (the byte loop read its steps from memory at every
// pixel).
void copy_24_into_32(BYTE* o, const BYTE* in, int n)
{
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const instruction_set set = kernel_instruction_set();
    if (set >= instruction_set::avx512) {
        i = copy_24_into_32_avx512(o, in, n);
        in += std::ptrdiff_t(i) * 3;
        o += std::ptrdiff_t(i) * 4;
    }
    if (set >= instruction_set::avx2) {
        const int more = copy_24_into_32_avx2(o, in, n - i);
        i += more;
        in += std::ptrdiff_t(more) * 3;
        o += std::ptrdiff_t(more) * 4;
    }
#endif
    if constexpr (std::endian::native == std::endian::little)
        for (; i + 1 < n; ++i, in += 3, o += 4) {
            std::uint32_t from, to;
            std::memcpy(&from, in, 4);
            std::memcpy(&to, o, 4);
            to = (to & 0xff000000u) | (from & 0x00ffffffu);
            std::memcpy(o, &to, 4);
        }
    for (; i < n; ++i, in += 3, o += 4)
        o[0] = in[0], o[1] = in[1], o[2] = in[2];
}

// n pixels of a 32-bit row into a 24-bit one: each pixel's 4-byte word,
// whose last byte the next pixel overwrites.
void copy_32_into_24(BYTE* o, const BYTE* in, int n)
{
    int i = 0;
    for (; i + 1 < n; ++i, in += 4, o += 3)
        std::memcpy(o, in, 4);
    for (; i < n; ++i, in += 4, o += 3)
        o[0] = in[0], o[1] = in[1], o[2] = in[2];
}

// The common case of views and double buffers: an unscaled copy between
// 24- and 32-bit bitmaps, row by row. False when it does not apply.
bool copy_rows(HDC dst, int x, int y, int width, int height, HBITMAP source, int src_x, int src_y)
{
    gdi_bitmap& out = *dst->bitmap;
    int in_bpp = source->bits_per_pixel(), out_bpp = out.bits_per_pixel();
    if ((in_bpp != 24 && in_bpp != 32) || (out_bpp != 24 && out_bpp != 32) || width <= 0 || height <= 0)
        return false;
    int dx = x + dst->origin.x, dy = y + dst->origin.y;
    RECT dest{dx, dy, dx + width, dy + height};
    // Pixels outside the source are left alone, as the general path does.
    RECT from{dx - src_x, dy - src_y, dx - src_x + source->width(), dy - src_y + source->height()};
    RECT clip = dst->device_clip(), cut;
    if (!IntersectRect(&cut, &dest, &clip) || !IntersectRect(&cut, &cut, &from))
        return true;
    note_drawn(dst, cut);
    int in_step = in_bpp / 8, out_step = out_bpp / 8;
    for (int Y = cut.top; Y < cut.bottom; ++Y) {
        const BYTE* in = source->row(Y - dy + src_y) + std::ptrdiff_t(cut.left - dx + src_x) * in_step;
        BYTE* o = out.row(Y) + std::ptrdiff_t(cut.left) * out_step;
        int n = cut.right - cut.left;
        if (in_step == out_step)
            std::memmove(o, in, std::size_t(n) * std::size_t(in_step));
        else if (in_step == 3)
            copy_24_into_32(o, in, n);
        else
            copy_32_into_24(o, in, n);
    }
    return true;
}

BOOL blit_between(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                  int src_height, DWORD rop)
{
    if (!dst || !dst->bitmap)
        return FALSE;
    if (!uses_source(rop)) {
        transfer(dst, x, y, width, height, 0, 0, 1, 1, sampler(), rop);
        return TRUE;
    }
    if (!src || !src->bitmap)
        return FALSE;
    HBITMAP source = src->bitmap;
    if (rop == SRCCOPY && width == src_width && height == src_height && source != dst->bitmap &&
        copy_rows(dst, x, y, width, height, source, src_x + src->origin.x, src_y + src->origin.y))
        return TRUE;
    // Copying within one bitmap reads from a snapshot, so overlapping
    // rectangles come out as if copied at once.
    std::unique_ptr<gdi_bitmap> snapshot;
    if (source == dst->bitmap) {
        snapshot = std::make_unique<gdi_bitmap>(source->width(), source->height(), source->bits_per_pixel(),
                                                source->top_down());
        std::memcpy(snapshot->bits(), source->bits(), std::size_t(source->stride()) * std::size_t(source->height()));
        std::memcpy(snapshot->palette, source->palette, sizeof(source->palette));
        source = snapshot.get();
    }
    transfer(dst, x, y, width, height, src_x + src->origin.x, src_y + src->origin.y, src_width, src_height,
             bitmap_sampler(source), rop);
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop)
{
    return blit_between(dst, x, y, width, height, src, src_x, src_y, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop)
{
    return blit_between(dst, x, y, width, height, src, src_x, src_y, src_width, src_height, rop);
}

BOOL PatBlt(HDC dst, int x, int y, int width, int height, DWORD rop)
{
    if (uses_source(rop))
        return FALSE;
    return blit_between(dst, x, y, width, height, nullptr, 0, 0, 1, 1, rop);
}

int StretchDIBits(HDC dst, int x, int y, int width, int height, int src_x, int src_y, int src_width, int src_height,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    if (!dst || !dst->bitmap || !bits || !info)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    int w = h.biWidth;
    int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (w <= 0 || rows <= 0 || h.biCompression != BI_RGB || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32))
        return 0;
    bool top_down = h.biHeight < 0;
    int stride = dib_stride(w, bpp);
    const BYTE* base = static_cast<const BYTE*>(bits);
    const RGBQUAD* palette = info->bmiColors;
    // Source rectangle in rows counted from the top.
    int top = top_down ? src_y : rows - src_y - src_height;
    sampler sample = [&](int sx, int sy, source_pixel& out) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= rows)
            return false;
        const BYTE* row = base + std::ptrdiff_t(top_down ? sy : rows - 1 - sy) * stride;
        switch (bpp) {
        case 32:
            out.color = RGB(row[sx * 4 + 2], row[sx * 4 + 1], row[sx * 4]);
            out.extra = row[sx * 4 + 3];
            break;
        case 24: out.color = RGB(row[sx * 3 + 2], row[sx * 3 + 1], row[sx * 3]); break;
        case 8: {
            const RGBQUAD& q = palette[row[sx]];
            out.color = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
            break;
        }
        default: {
            const RGBQUAD& q = palette[(row[sx >> 3] >> (7 - (sx & 7))) & 1];
            out.color = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        }
        return true;
    };
    transfer(dst, x, y, width, height, src_x, top, src_width, src_height, sample, rop);
    return src_height < 0 ? -src_height : src_height;
}

void copy_unless_key(HDC dst, int x, int y, HDC src, int src_x, int src_y, int width, int height, COLORREF key)
{
    // Without a bitmap there is nothing to write (or everything reads as
    // CLR_INVALID).
    if (!dst || !dst->bitmap || width <= 0 || height <= 0)
        return;
    constexpr COLORREF invalid = 0xFFFFFFFF;
    gdi_bitmap* from = src ? src->bitmap : nullptr;
    const RECT from_clip = from ? src->device_clip() : RECT{};
    const RECT to_clip = dst->device_clip();
    gdi_bitmap& to = *dst->bitmap;
    note_drawn(dst, RECT{x + dst->origin.x, y + dst->origin.y, x + dst->origin.x + width, y + dst->origin.y + height});
    // Columns the destination's clip lets through: the others are never
    // written, so they are not read either.
    const int first_column = std::max(0, int(to_clip.left) - (x + dst->origin.x));
    const int end_column = std::min(width, int(to_clip.right) - (x + dst->origin.x));
    const int from_step = from ? from->bits_per_pixel() / 8 : 0;
    const int to_step = to.bits_per_pixel() / 8;
    for (int row = 0; row < height; ++row) {
        const int ty = y + row + dst->origin.y;
        if (ty < to_clip.top || ty >= to_clip.bottom)
            continue;
        const int fy = from ? src_y + row + src->origin.y : 0;
        const bool from_row = from && fy >= from_clip.top && fy < from_clip.bottom;
        if (from_row && from_step >= 3 && to_step >= 3) {
            // Deep pixels on both sides, read and written in place; a
            // column outside the source's clip reads as CLR_INVALID.
            const BYTE* source = from->row(fy);
            BYTE* target = to.row(ty);
            const int fx0 = src_x + src->origin.x, tx0 = x + dst->origin.x;
            for (int column = first_column; column < end_column; ++column) {
                const int fx = fx0 + column;
                COLORREF c = invalid;
                if (fx >= from_clip.left && fx < from_clip.right) {
                    const BYTE* p = source + std::ptrdiff_t(fx) * from_step;
                    c = RGB(p[2], p[1], p[0]);
                }
                if (c == key)
                    continue;
                BYTE* q = target + std::ptrdiff_t(tx0 + column) * to_step;
                q[0] = GetBValue(c);
                q[1] = GetGValue(c);
                q[2] = GetRValue(c);
            }
            continue;
        }
        for (int column = 0; column < width; ++column) {
            const int fx = from ? src_x + column + src->origin.x : 0;
            const COLORREF c =
                from_row && fx >= from_clip.left && fx < from_clip.right ? read_pixel(*from, fx, fy) : invalid;
            if (c == key)
                continue;
            const int tx = x + column + dst->origin.x;
            if (tx >= to_clip.left && tx < to_clip.right)
                write_pixel(to, tx, ty, c & 0xFFFFFF);
        }
    }
}
