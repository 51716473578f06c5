#include "brush/tip/tip_rotation.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "brush/kernels/dab_kernels.h"
#include "brush/tip/brush_bitmap.h"
#include "platform/core/cpu_target.h"

namespace paint {

void rotate_tip_row(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                    std::int64_t ux, std::int64_t uy)
{
    const dab_path path = current_dab_path();
    if (path >= dab_path::avx512)
        rotate_tip_row_avx512(out, source, count, sx, sy, ux, uy);
    else if (path == dab_path::avx2)
        rotate_tip_row_avx2(out, source, count, sx, sy, ux, uy);
    else
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
}

void rotate_tip_row_scalar(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy)
{
    const int n = source.size;
    for (int i = 0; i < count; ++i, sx += ux, sy += uy) {
        std::int64_t cx = (sx >> 16) - 1;
        std::int64_t cy = (sy >> 16) - 1;
        if (cx < -1 || cx >= n || cy < -1 || cy >= n) {
            out[i] = 0;
            continue;
        }
        std::uint32_t fxb = static_cast<std::uint32_t>((sx >> 8) & 255);
        std::uint32_t fyb = static_cast<std::uint32_t>((sy >> 8) & 255);
        const std::uint16_t* top = source.row(static_cast<int>(cy)) + cx;
        const std::uint16_t* bottom = top + source.stride;
        std::uint32_t v = (255 - fxb) * (255 - fyb) * top[0] + fxb * (255 - fyb) * top[1] +
                          (255 - fxb) * fyb * bottom[0] + fxb * fyb * bottom[1];
        out[i] = static_cast<std::uint16_t>((v >> 16) & 255);
    }
}

namespace {

// True when every point of the row fits a 32-bit lane. The points lie on a
// line, so the row's two ends bound them; lanes past the row's end may wrap,
// but they are neither read nor stored.
bool row_fits_32_bits(int count, std::int64_t sx, std::int64_t sy, std::int64_t ux, std::int64_t uy)
{
    const std::int64_t last = std::max(0, count - 1);
    const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    return fits(sx) && fits(sy) && fits(sx + last * ux) && fits(sy + last * uy);
}

}  // namespace

}  // namespace paint

FP_TARGET_BEGIN_AVX2

namespace paint {

// Eight pixels a step in 32-bit lanes: the same arithmetic as the
// one-by-one path (which wraps the same way) while the row's points fit
// 32 bits, which they do for every tip the factory makes; other rows go one
// by one.
void rotate_tip_row_avx2(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                         std::int64_t ux, std::int64_t uy)
{
    if (count <= 0)
        return;
    if (!row_fits_32_bits(count, sx, sy, ux, uy)) {
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
        return;
    }
    const int n = source.size;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(sx)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(std::int32_t(ux))));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(std::int32_t(sy)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(std::int32_t(uy))));
    const __m256i x_by_8 = _mm256_set1_epi32(std::int32_t(ux * 8)), y_by_8 = _mm256_set1_epi32(std::int32_t(uy * 8));
    const __m256i below = _mm256_set1_epi32(-2), cells = _mm256_set1_epi32(n);
    const __m256i stride = _mm256_set1_epi32(source.stride), one = _mm256_set1_epi32(1);
    const __m256i byte = _mm256_set1_epi32(255), low_word = _mm256_set1_epi32(0xFFFF);
    const int* origin = reinterpret_cast<const int*>(source.row(0));
    for (int i = 0; i < count; i += 8, x = _mm256_add_epi32(x, x_by_8), y = _mm256_add_epi32(y, y_by_8)) {
        const __m256i cx = _mm256_sub_epi32(_mm256_srai_epi32(x, 16), one);
        const __m256i cy = _mm256_sub_epi32(_mm256_srai_epi32(y, 16), one);
        __m256i in = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(cx, below), _mm256_cmpgt_epi32(cells, cx)),
                                      _mm256_and_si256(_mm256_cmpgt_epi32(cy, below), _mm256_cmpgt_epi32(cells, cy)));
        if (count - i < 8)
            in = _mm256_and_si256(in, _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane));
        // Cells outside the source are not read, so their rows may be
        // taken as 32-bit.
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(cy, stride), cx);
        const __m256i top = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), origin, at, in, 2);
        const __m256i bottom =
            _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), origin, _mm256_add_epi32(at, stride), in, 2);
        const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(x, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(y, 8), byte);
        const __m256i gx = _mm256_sub_epi32(byte, fx), gy = _mm256_sub_epi32(byte, fy);
        // The four products of the one-by-one path, grouped by row: the
        // same sum modulo 2^32.
        const __m256i upper = _mm256_add_epi32(_mm256_mullo_epi32(gx, _mm256_and_si256(top, low_word)),
                                               _mm256_mullo_epi32(fx, _mm256_srli_epi32(top, 16)));
        const __m256i lower = _mm256_add_epi32(_mm256_mullo_epi32(gx, _mm256_and_si256(bottom, low_word)),
                                               _mm256_mullo_epi32(fx, _mm256_srli_epi32(bottom, 16)));
        const __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(gy, upper), _mm256_mullo_epi32(fy, lower));
        // A point outside gathers four zeros and gives 0.
        const __m256i pixel = _mm256_and_si256(_mm256_srli_epi32(v, 16), byte);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(pixel), _mm256_extracti128_si256(pixel, 1));
        if (count - i >= 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), words);
        } else {
            alignas(16) std::uint16_t last[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), words);
            std::memcpy(out + i, last, sizeof(std::uint16_t) * std::size_t(count - i));
        }
    }
}

}  // namespace paint

FP_TARGET_END

FP_TARGET_BEGIN_AVX512

namespace paint {

// Sixteen pixels a step, as the AVX2 path does eight.
void rotate_tip_row_avx512(std::uint16_t* out, const BrushBitmap& source, int count, std::int64_t sx, std::int64_t sy,
                           std::int64_t ux, std::int64_t uy)
{
    if (count <= 0)
        return;
    if (!row_fits_32_bits(count, sx, sy, ux, uy)) {
        rotate_tip_row_scalar(out, source, count, sx, sy, ux, uy);
        return;
    }
    const int n = source.size;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i x = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(sx)),
                                 _mm512_mullo_epi32(lane, _mm512_set1_epi32(std::int32_t(ux))));
    __m512i y = _mm512_add_epi32(_mm512_set1_epi32(std::int32_t(sy)),
                                 _mm512_mullo_epi32(lane, _mm512_set1_epi32(std::int32_t(uy))));
    const __m512i x_by_16 = _mm512_set1_epi32(std::int32_t(ux * 16)), y_by_16 = _mm512_set1_epi32(std::int32_t(uy * 16));
    const __m512i lowest = _mm512_set1_epi32(-1), cells = _mm512_set1_epi32(n);
    const __m512i stride = _mm512_set1_epi32(source.stride), one = _mm512_set1_epi32(1);
    const __m512i byte = _mm512_set1_epi32(255), low_word = _mm512_set1_epi32(0xFFFF);
    const std::uint16_t* origin = source.row(0);
    for (int i = 0; i < count; i += 16, x = _mm512_add_epi32(x, x_by_16), y = _mm512_add_epi32(y, y_by_16)) {
        const __m512i cx = _mm512_sub_epi32(_mm512_srai_epi32(x, 16), one);
        const __m512i cy = _mm512_sub_epi32(_mm512_srai_epi32(y, 16), one);
        __mmask16 in = _mm512_cmpge_epi32_mask(cx, lowest) & _mm512_cmplt_epi32_mask(cx, cells) &
                       _mm512_cmpge_epi32_mask(cy, lowest) & _mm512_cmplt_epi32_mask(cy, cells);
        if (count - i < 16)
            in &= __mmask16((1u << (count - i)) - 1);
        // Cells outside the source are not read, so their rows may be
        // taken as 32-bit.
        const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(cy, stride), cx);
        const __m512i top = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, at, origin, 2);
        const __m512i bottom =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, _mm512_add_epi32(at, stride), origin, 2);
        const __m512i fx = _mm512_and_si512(_mm512_srai_epi32(x, 8), byte);
        const __m512i fy = _mm512_and_si512(_mm512_srai_epi32(y, 8), byte);
        const __m512i gx = _mm512_sub_epi32(byte, fx), gy = _mm512_sub_epi32(byte, fy);
        // The four products of the one-by-one path, grouped by row: the
        // same sum modulo 2^32.
        const __m512i upper = _mm512_add_epi32(_mm512_mullo_epi32(gx, _mm512_and_si512(top, low_word)),
                                               _mm512_mullo_epi32(fx, _mm512_srli_epi32(top, 16)));
        const __m512i lower = _mm512_add_epi32(_mm512_mullo_epi32(gx, _mm512_and_si512(bottom, low_word)),
                                               _mm512_mullo_epi32(fx, _mm512_srli_epi32(bottom, 16)));
        const __m512i v = _mm512_add_epi32(_mm512_mullo_epi32(gy, upper), _mm512_mullo_epi32(fy, lower));
        // A point outside gathers four zeros and gives 0.
        const __m256i words = _mm512_cvtepi32_epi16(_mm512_and_si512(_mm512_srli_epi32(v, 16), byte));
        if (count - i >= 16) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), words);
        } else {
            alignas(32) std::uint16_t last[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(last), words);
            std::memcpy(out + i, last, sizeof(std::uint16_t) * std::size_t(count - i));
        }
    }
}

}  // namespace paint

FP_TARGET_END
