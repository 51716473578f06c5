// Layer thumbnails: a small 24-bit picture of the layer over white, drawn a
// tile row at a time in idle time and announced when complete.
#include <algorithm>
#include <memory>

#include "foundation/dib.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "platform/core/clock.h"

namespace paint {

namespace {

// Gives the thumbnail pixels per tile. The shorter side comes out above 80 pixels unless the cap
// of 32 cuts in: 16 x 12 tiles give 80 / 12 + 1 = 7, so 112 x 84 pixels, while a single tile gives
// 81, cut to 32.
int thumbnail_scale_for(int columns, int rows)
{
    const int shorter = std::max(1, std::min(columns, rows));
    return std::min(32, 80 / shorter + 1);
}

std::unique_ptr<c_dib24> white_bitmap(int w, int h)
{
    auto bitmap = std::make_unique<c_dib24>();
    if (!bitmap->create(w, h))
        throw Exception("error", "thumbnail.create_failed");
    bitmap->fill(255, 255, 255);
    return bitmap;
}

// The white thumbnail of the size asked for last, which the layers that
// hold nothing share (a document of thousands of empty layers keeps one).
std::shared_ptr<c_dib24> shared_white_thumbnail(int w, int h)
{
    // The static holds a reference of its own, so a layer showing this bitmap sees a use count
    // above 1 and knows not to draw into it. A new size drops only this reference; layers still
    // holding the old bitmap keep it alive.
    static std::shared_ptr<c_dib24> white;
    if (!white || white->width != w || white->height != h)
        white = white_bitmap(w, h);
    return white;
}

}  // namespace

void Layer::create_thumbnail_bitmap()
{
    const int s = thumbnail_scale_for(doc->tile_columns, doc->tile_rows);
    thumbnail_scale = s;
    const int w = doc->tile_columns * s;
    const int h = doc->tile_rows * s;
    // A fitting bitmap is reused with its old pixels and a new one is not filled, so the levels
    // below return to 0 to have every tile drawn again.
    if (!thumbnail || thumbnail->width != w || thumbnail->height != h || thumbnail.use_count() > 1) {
        thumbnail.reset();
        auto bitmap = std::make_unique<c_dib24>();
        if (!bitmap->create(w, h))
            throw Exception("error", "thumbnail.create_failed");
        thumbnail = std::move(bitmap);
    }
    thumbnail_level = 0;
    tile_states->blank.thumbnail_level = 0;
    if (LayerTileInfo* states = tile_states->made_records())
        for (int i = 0; i < tile_states->count; ++i)
            states[i].thumbnail_level = 0;
}

// Leaves the layer with a bitmap it alone holds, so drawing cannot show in other layers. Ending
// the sharing keeps the levels, since tiles already marked are white in the copy too.
void Layer::ensure_thumbnail_bitmap()
{
    const int s = thumbnail_scale;
    if (thumbnail && s > 0 && thumbnail->width / s == doc->tile_columns && thumbnail->height / s == doc->tile_rows) {
        // A shared white one becomes the layer's own, white as it was.
        if (thumbnail.use_count() > 1)
            thumbnail = white_bitmap(thumbnail->width, thumbnail->height);
        return;
    }
    create_thumbnail_bitmap();
}

void Layer::draw_thumbnail_tile(int column, int row, int level)
{
    const int s = thumbnail_scale;
    t_tile_r<64, 4> reader(render_tile(column, row));
    // At 7 pixels a tile, 64 / 7 gives blocks of 9, covering 63 of the 64 tile pixels. The step f
    // thins larger blocks: here it is 2, for 5 x 5 = 25 samples instead of 81.
    const double d = double(64 / s);
    const int e = int(d);
    const int f = d > 16 ? 4 : d > 8 ? 2 : 1;
    for (int i = 0; i < s; ++i) {
        for (int j = 0; j < s; ++j) {
            BYTE* out = thumbnail->pixel_ptr(column * s + j, row * s + i);
            // Written white rather than skipped, because a reused bitmap may still show what the
            // tile held before.
            if (!reader.pixels) {
                out[0] = out[1] = out[2] = 255;
                continue;
            }
            int sum[3] = {0, 0, 0};
            int n = 0;
            for (int v = 0; v < e; v += f) {
                const int y = int(d * i + v);
                for (int u = 0; u < e; u += f) {
                    const int x = int(d * j + u);
                    const unsigned char* p = reader.pixels + (y * 64 + x) * 4;
                    const int alpha = p[3];
                    // Blends over white: value 100 at alpha 128 gives 50 + 127 = 177.
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * alpha / 256 + (255 - alpha);
                    ++n;
                }
            }
            for (int c = 0; c < 3; ++c)
                out[c] = BYTE(sum[c] / n);
        }
    }
    tile_states->at(column, row)->thumbnail_level = level;
}

void Layer::update_thumbnail(std::int32_t& budget, std::uint8_t& done, int level)
{
    if (holds_nothing() && !tile_states->made()) {
        // Nothing to draw: the shared white thumbnail. The tile states stay
        // unmade; made later, they start at this level.
        const int s = thumbnail_scale_for(doc->tile_columns, doc->tile_rows);
        const int w = doc->tile_columns * s, h = doc->tile_rows * s;
        if (thumbnail && thumbnail_scale == s && thumbnail->width == w && thumbnail->height == h
            && thumbnail_level >= level)
            return;
        thumbnail_scale = s;
        thumbnail = shared_white_thumbnail(w, h);
        tile_states->blank.thumbnail_level = level;
        ++thumbnail_version;
        doc->listeners.notify([this](PicListener* l) { l->on_layer_thumbnail(this); });
        thumbnail_level = level;
        return;
    }
    ensure_thumbnail_bitmap();
    // Tested only now, as the call above sets the level to 0 when it makes the bitmap anew.
    if (thumbnail_level >= level)
        return;
    for (int row = 0; row < doc->tile_rows; ++row) {
        const std::uint32_t start = timeGetTime();
        for (int column = 0; column < doc->tile_columns; ++column)
            if (tile_states->at(column, row)->thumbnail_level < level)
                draw_thumbnail_tile(column, row, level);
        budget -= std::int32_t(timeGetTime() - start);
        // The budget is checked after a whole row, so even a small one makes progress, and the
        // next call passes over tiles already at the level. If the last row overruns it, the
        // announcement waits for that call.
        if (budget < 0) {
            done = 0;
            return;
        }
    }
    ++thumbnail_version;
    doc->listeners.notify([this](PicListener* l) { l->on_layer_thumbnail(this); });
    thumbnail_level = level;
}

}  // namespace paint
