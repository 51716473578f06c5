/*
 * Copies the layer tiles around the selection into a bordered bitmap once, then renders a rotated
 * and scaled preview from that copy. The constructor and set_angle both run render_transform,
 * which fills the preview grid tile by tile, and then hand the preview to the layer. Because
 * rendering reads the untouched copy and not the last preview, repeated turns do not degrade the
 * pixels.
 */
#include "image/object/trans_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>

#include "foundation/debug_print.h"
#include "image/layer/layer.h"
#include "image/document/pic.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/exception.h"

namespace paint {

// ---- the bordered bitmap ----

c_bitmap2<unsigned char, 4>::c_bitmap2(int w, int h)
{
    if (w < 0 || h < 0)
        throw Exception("error", "bitmap32.negative_size");
    width = w;
    height = h;
    stride = (w + 2) * 4;
    // Two extra cells each way: a 64 x 64 bitmap has a stride of 264 and 17424 bytes, with pixel
    // (0, 0) at byte 268. Even a 0 x 0 bitmap asks for 16 bytes, so null means a failed
    // allocation.
    length = std::size_t(w + 2) * std::size_t(h + 2) * 4;
    buffer = static_cast<unsigned char*>(std::calloc(length, 1));
    if (!buffer)
        throw std::bad_alloc();
    origin = buffer + stride + 4;
}

c_bitmap2<unsigned char, 4>::~c_bitmap2() { std::free(buffer); }

// ---- the preview object ----

c_vec_object2::c_vec_object2(Pic* doc) : c_vec_object(doc) { debug_print("ctor"); }

c_vec_object2::~c_vec_object2() { debug_print("dtor"); }

// ---- the transform ----

c_trans_object::c_trans_object(Pic* doc)
    : doc(doc), layer(doc->current_layer()), selection(doc->selection_bitmap())
{
    if (!layer)
        throw Exception("error", "trans_object.no_current_layer");
    // Left and top round down, right and bottom up: a selection from 70 to 130 gives 64 and 192.
    left = doc->selection_left() / 64 * 64;
    top = doc->selection_top() / 64 * 64;
    right = (doc->selection_right() + 63) / 64 * 64;
    bottom = (doc->selection_bottom() + 63) / 64 * 64;
    source = std::make_unique<c_bitmap2<unsigned char, 4>>(std::max(0, right - left), std::max(0, bottom - top));
    {
        Tiles* base = layer->image->base.get();
        for (int r = std::max(0, top / 64); r < std::min(base->rows, (bottom + 63) / 64); ++r)
            for (int c = std::max(0, left / 64); c < std::min(base->columns, (right + 63) / 64); ++c) {
                // A tile without pixels is skipped; its area stays transparent black from the
                // bitmap's zeroed buffer.
                t_tile_r<64, 4> tile(base->find(c, r));
                if (!tile.pixels)
                    continue;
                const int x0 = c * 64 - left;
                const int y0 = r * 64 - top;
                const int cols = std::min(64, source->width - x0);
                for (int y = 0; y < 64 && y0 + y < source->height; ++y)
                    if (cols > 0 && x0 >= 0 && y0 + y >= 0)
                        std::memcpy(source->pixel(x0, y0 + y), tile.pixels + y * 64 * 4, std::size_t(cols) * 4);
            }
    }
    // The preview is freed here if it cannot be rendered; once made, it
    // belongs to whoever ends the transform.
    auto made = std::make_unique<c_vec_object2>(doc);
    render_transform(this, made.get());
    preview = made.release();
    layer->set_float_object(preview);
}

void c_trans_object::set_angle(double radians)
{
    // The angle is absolute, not added to the previous one.
    angle = radians;
    render_transform(this, preview);
    layer->set_float_object(preview);
}

void render_transform(c_trans_object* transform, ImageObject* preview)
{
    for (int r = 0; r < preview->tiles->rows; ++r)
        for (int c = 0; c < preview->tiles->columns; ++c)
            render_transform_tile(transform, preview, c, r);
}

void render_transform_tile(c_trans_object* t, ImageObject* preview, int column, int row)
{
    auto* tile = preview->tiles->tile_at(column, row);
    if (!tile)
        return;
    preview->tiles->mgr->alloc(tile);
    t_tile_w<64, 4> w(tile);
    if (!w.pixels)
        return;
    const double k = t->scale;
    const double theta = t->angle;
    const int cx = (t->left + t->right) / 2;
    const int cy = (t->top + t->bottom) / 2;
    // The tile's top-left pixel relative to the centre of the widened bounds; p and q turn it
    // about that centre and make it relative to the source's corner.
    const int h = static_cast<int>(column * 64 * k - cx);
    const int m = static_cast<int>(row * 64 * k - cy);
    const double p = std::cos(theta) * h - std::sin(theta) * m + cx - t->left;
    const double q = std::sin(theta) * h + std::cos(theta) * m + cy - t->top;
    // 16.16 positions counted from the source's top-left border cell.
    std::int64_t u_row = static_cast<std::int64_t>((p + 1) * 65536);
    std::int64_t v_row = static_cast<std::int64_t>((q + 1) * 65536);
    // Source step for one preview pixel to the right. At 30 degrees and scale 1, du is 56755,
    // about 0.866 of a pixel. A scale of 2 doubles the step, so the source appears half as large.
    const std::int64_t du = static_cast<std::int64_t>(std::cos(theta) * k * 65536);
    const std::int64_t dv = static_cast<std::int64_t>(std::sin(theta) * k * 65536);
    // One row down is the step to the right turned by 90 degrees, which makes it (-sin, cos) times
    // the scale.
    const double down = theta + std::numbers::pi / 2;
    const std::int64_t du_row = static_cast<std::int64_t>(std::cos(down) * k * 65536);
    const std::int64_t dv_row = static_cast<std::int64_t>(std::sin(down) * k * 65536);
    const c_bitmap2<unsigned char, 4>& src = *t->source;
    static const unsigned char outside[4] = {255, 255, 255, 0};
    for (int y = 0; y < 64; ++y, u_row += du_row, v_row += dv_row) {
        // Each row restarts from its own left edge, and each tile from freshly computed doubles,
        // so the truncation of the steps cannot build up across tiles.
        std::int64_t u = u_row;
        std::int64_t v = v_row;
        unsigned char* out = w.pixels + y * 64 * 4;
        for (int x = 0; x < 64; ++x, u += du, v += dv, out += 4) {
            // Inner cells only: 1 .. width and 1 .. height from the border.
            const std::int64_t iu = u >> 16;
            const std::int64_t iv = v >> 16;
            // Cell 1 is source pixel 0, hence the - 1 below. Both branches write the pixel, so
            // nothing of an earlier render remains, and an empty source gives a wholly transparent
            // tile.
            if (iu >= 1 && iu <= src.width && iv >= 1 && iv <= src.height)
                std::memcpy(out, src.pixel(int(iu) - 1, int(iv) - 1), 4);
            else
                std::memcpy(out, outside, 4);
        }
    }
}

}  // namespace paint
