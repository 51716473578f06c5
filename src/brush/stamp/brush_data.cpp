#include "brush/stamp/brush_data.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>

#include "brush/brush.h"
#include "foundation/tool_kinds.h"
#include "platform/core/exception.h"

namespace paint {

namespace {

using u32 = std::uint32_t;

bool power_of_two(int v) { return v > 0 && std::has_single_bit(static_cast<unsigned>(v)); }

int positive_mod(int v, int m)
{
    int r = v % m;
    return r < 0 ? r + m : r;
}

// Walks one row of a repeating texture from picture column x: masks for
// power-of-two sizes, remainders otherwise; both wrap at the row end.
class texture_row_walk {
public:
    texture_row_walk(const texture_plane_view& plane, bool masked, int x, int y)
    {
        int ty = masked ? (y & (plane.height - 1)) : positive_mod(y, plane.height);
        row = plane.row(ty);
        width = plane.width;
        column = masked ? (x & (plane.width - 1)) : positive_mod(x, plane.width);
    }
    u32 next()
    {
        u32 v = row[column];
        if (++column == width)
            column = 0;
        return v;
    }

private:
    const std::uint8_t* row;
    int width;
    int column;
};

}  // namespace

c_brush_data::c_brush_data(int s) : coverage(s), texture_limit(s) {}

namespace {

// scale_tip_row's body, inlined into the rows' loop of a plain dab: called
// once a row, its call and its choice between the row's lengths took about
// as long as the products of a small dab's row.
[[gnu::always_inline]] inline void scale_row(std::uint16_t* out, const std::uint16_t* tip, int count,
                                             std::uint32_t opacity)
{
    // The low 16 bits of each product, eight at a time; a row of eight or
    // more ends with the eight values that end it, over some already made
    // (the same products again): one by one, a small dab's row ends took
    // as long as the rest of its rows.
    const __m128i factor = _mm_set1_epi16(static_cast<short>(opacity));
    const auto eight = [&](int j) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tip + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_mullo_epi16(t, factor));
    };
    if (count < 8) {
        for (int j = 0; j < count; ++j)
            out[j] = static_cast<std::uint16_t>(opacity * tip[j]);
        return;
    }
    int j = 0;
    for (; j + 8 <= count; j += 8)
        eight(j);
    if (j < count)
        eight(count - 8);
}

}  // namespace

void scale_tip_row(std::uint16_t* out, const std::uint16_t* tip, int count, std::uint32_t opacity)
{
    scale_row(out, tip, count, opacity);
}

void c_brush_data::prepare_dab(const BrushBitmap* dab_tip, const stamp_picture& picture, int x, int y, int opacity,
                               const c_brush& brush, bool use_selection)
{
    prepare_dab(dab_tip, picture, x, y, opacity, brush, use_selection, brush_texture_plane(brush));
}

void c_brush_data::prepare_dab(const BrushBitmap* dab_tip, const stamp_picture& picture, int x, int y, int opacity,
                               const c_brush& brush, bool use_selection, const texture_plane_view& plane)
{
    tip = dab_tip;
    int n = dab_tip->size;
    if (n < 0 || n > coverage.capacity())
        throw Exception("error", "brush_data.tip_too_large");
    coverage.size = n;

    u32 c = static_cast<u32>(std::clamp(opacity, 0, 256));
    u32 d = std::min<u32>(brush.uparam(bp_texture_strength), 256);
    int effect = brush.iparam(bp_texture_effect);
    bool textured = effect != texture_effect_colour && d != 0 && !plane.empty();
    bool masked = textured && power_of_two(plane.width) && power_of_two(plane.height);

    if (!use_selection && !textured) {
        // The rows of a plain dab, whatever part of the picture they lie
        // over.
        for (int i = 0; i < n; ++i)
            scale_row(coverage.row(i), dab_tip->row(i), n, c);
    } else {
        // The rules of the selection and the texture, row by row.
        for (int i = 0; i < n; ++i) {
            int py = y + i;
            const std::uint16_t* t = dab_tip->row(i);
            std::uint16_t* out = coverage.row(i);
            bool row_in_picture = py >= 0 && py < picture.height;
            // Rows the rules leave unwritten are never drawn; they are cleared so
            // that no coverage of an earlier dab survives in them.
            if (use_selection) {
                if (!row_in_picture) {
                    std::fill(out, out + n, 0);
                    continue;
                }
                if (textured) {
                    texture_row_walk tex(plane, masked, x, py);
                    for (int j = 0; j < n; ++j) {
                        u32 sel = picture.selection.at(x + j, py);
                        u32 o = (c * t[j] * sel) >> 8;
                        out[j] = static_cast<std::uint16_t>(o - ((d * o * (255 - tex.next())) >> 16));
                    }
                } else if (x < picture.width && x + n >= 0) {
                    for (int j = 0; j < n; ++j)
                        out[j] = static_cast<std::uint16_t>((t[j] * picture.selection.at(x + j, py) * c) >> 8);
                } else {
                    std::fill(out, out + n, 0);
                }
            } else if (textured) {
                if (!row_in_picture) {
                    std::fill(out, out + n, 0);
                    continue;
                }
                texture_row_walk tex(plane, masked, x, py);
                if (masked && d == 256) {
                    for (int j = 0; j < n; ++j)
                        out[j] = static_cast<std::uint16_t>((c * t[j] * tex.next()) >> 8);
                } else {
                    for (int j = 0; j < n; ++j) {
                        u32 ct = c * t[j];
                        out[j] = static_cast<std::uint16_t>(ct - (((255 - tex.next()) * ct * d) >> 16));
                    }
                }
            }
        }
    }

    if (!brush.antialias) {
        // A hard edge at a quarter of the dab opacity.
        u32 threshold = c * 64;
        auto hard = static_cast<std::uint16_t>(c * 255);
        for (int i = 0; i < n; ++i) {
            std::uint16_t* out = coverage.row(i);
            for (int j = 0; j < n; ++j)
                out[j] = out[j] > threshold ? hard : 0;
        }
    }

    texture_effect = effect;
    bool painting = picture.edit_tool_id == tool_brush || picture.edit_tool_id == tool_eraser;
    if (!textured || effect != texture_effect_layer_opacity || !painting) {
        texture_effect = -1;
        return;
    }
    texture_limit.size = n;
    for (int i = 0; i < n; ++i) {
        texture_row_walk tex(plane, masked, x, y + i);
        std::uint16_t* out = texture_limit.row(i);
        for (int j = 0; j < n; ++j) {
            u32 v = tex.next();
            out[j] = static_cast<std::uint16_t>(masked && d == 256 ? v * 256 : 65535 - d * (255 - v));
        }
    }
}

}  // namespace paint
