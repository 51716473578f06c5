/*
 * Moves pictures between files on disk, the kit's images and the layers' grids of 64 by 64 tiles
 * with four bytes a pixel. Opening streams decoded rows through a band of at most 64 rows into a
 * new document, which the caller gets only after the last band is flushed. Saving gathers the
 * composite, or one layer's tiles, into a kit image that is encoded by the file's extension. The
 * tile copies share one clipping step, so an area may overhang the grid or the image.
 */
#include "formats/raster_files.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "foundation/busy_window.h"
#include "foundation/dib.h"
#include "foundation/services.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"

namespace paint {

// ---- cx_image ----

cx_image::cx_image() : image(std::make_unique<CxImage>()) {}

cx_image::cx_image(int w, int h, int bits_per_pixel) : image(std::make_unique<CxImage>())
{
    if (image->Create(DWORD(std::max(w, 0)), DWORD(std::max(h, 0)), WORD(bits_per_pixel)) && bits_per_pixel == 32)
        image->AlphaCreate();
    take_fields();
}

cx_image::~cx_image() = default;

// The public fields are copies of the kit image's state, so an operation that replaces or resizes
// the image has to end with this call.
void cx_image::take_fields()
{
    width = int(image->GetWidth());
    height = int(image->GetHeight());
    stride = int(image->GetEffWidth());
    alpha_step = image->AlphaIsValid() ? 1 : 0;
}

// The kit keeps its bottom row first, so the row is flipped: with height 100, y 0 reads kit row
// 99. The three-byte step holds for 24-bit images only, and x is not checked.
BYTE* cx_image::pixel_ptr(int x, int y)
{
    BYTE* row = image->GetBits(DWORD(height - 1 - y));
    return row ? row + std::ptrdiff_t(x) * 3 : nullptr;
}

BYTE* cx_image::alpha_ptr(int x, int y) { return image->AlphaGetPointer(x, height - 1 - y); }

bool cx_image::load(const AnsiString& path)
{
    const DWORD type = image_type_from_extension(path);
    bool ok = false;
    if (type != CXIMAGE_FORMAT_UNKNOWN)
        ok = image->Load(path, type);
    else
        image->Destroy();
    // Palette pictures are widened to 24 bits because pixel_ptr steps three bytes a pixel.
    if (ok)
        image->IncreaseBpp(24);
    take_fields();
    return ok;
}

bool cx_image::save(const AnsiString& path) const
{
    const DWORD type = image_type_from_extension(path);
    return type != CXIMAGE_FORMAT_UNKNOWN && image->Save(path, type);
}

bool cx_image::resample(int w, int h, cx_image& target) const
{
    const bool ok = image->Resample(w, h, 0, target.image.get());
    target.take_fields();
    return ok;
}

bool cx_image::resample2(int w, int h, cx_image& target) const
{
    const bool ok = image->Resample2(w, h, 2, 3, target.image.get(), true);
    target.take_fields();
    return ok;
}

int cx_image::force_24bit()
{
    if (!image->IsValid())
        return 0;
    return image->IncreaseBpp(24) ? 1 : 0;
}

// ---- tile copies ----

namespace {

// The area clipped to the grid and to the image less its offset; false
// when nothing is left.
bool clip_area(int& x, int& y, int& w, int& h, int& sx, int& sy, const Tiles* tiles, const cx_image& image)
{
    // The far edges are cut first. Moving a near edge later adds to the start what it takes from
    // the length, so the far edges stay valid.
    w = std::min(w, tiles->columns * 64 - x);
    h = std::min(h, tiles->rows * 64 - y);
    w = std::min(w, image.width - sx);
    h = std::min(h, image.height - sy);
    // With x -10, w 100 and sx 0 on a large grid and image, this leaves x 0, w 90 and sx 10: the
    // part hanging off the left is skipped in the source as well.
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    return w > 0 && h > 0;
}

// x1 and y1 lie one past the last pixel, so they may equal the image's size. This guards the raw
// pointers the copies walk.
void check_inside(const cx_image& image, int x0, int x1, int y0, int y1)
{
    if (x0 < 0 || y0 < 0 || x1 > image.width || y1 > image.height)
        throw Exception("error", "raster.copy_outside_image");
}

// Visits every tile of the grid that the clipped area touches with the
// tile's pixel span inside the area.
template <class F>
void for_area_tiles(const Tiles* tiles, int x, int y, int w, int h, F f)
{
    // For x 60 and w 10 the columns run from 60 / 64 = 0 to 69 / 64 = 1, and f gets the spans 60
    // to 64 and 64 to 70. The area must not start below 0, since division rounds toward zero.
    for (int r = y / 64; r <= (y + h - 1) / 64 && r < tiles->rows; ++r)
        for (int c = x / 64; c <= (x + w - 1) / 64 && c < tiles->columns; ++c) {
            const int x0 = std::max(x, c * 64), x1 = std::min(x + w, c * 64 + 64);
            const int y0 = std::max(y, r * 64), y1 = std::min(y + h, r * 64 + 64);
            f(c, r, x0, x1, y0, y1);
        }
}

}  // namespace

void copy_image_to_tiles(TileMgr* mgr, Tiles* tiles, int x, int y, int w, int h, cx_image& image, int sx, int sy)
{
    if (!clip_area(x, y, w, h, sx, sy, tiles, image))
        return;
    for_area_tiles(tiles, x, y, w, h, [&](int c, int r, int x0, int x1, int y0, int y1) {
        check_inside(image, x0 - x + sx, x1 - x + sx, y0 - y + sy, y1 - y + sy);
        auto* tile = tiles->tile_at(c, r);
        // A new buffer is cleared because the area may cover only part of the tile, and the rest
        // must read as transparent.
        if (!tile->data) {
            mgr->alloc(tile);
            std::memset(tile->data, 0, std::size_t(tile->data_size));
        }
        t_tile_w<64, 4> wr(tile);
        for (int py = y0; py < y1; ++py) {
            const BYTE* src = image.pixel_ptr(x0 - x + sx, py - y + sy);
            const BYTE* alpha = image.alpha_ptr(x0 - x + sx, py - y + sy);
            // Rows and columns count from the tile's own corner: pixel (70, 130) is in tile column
            // 1, row 2, at byte (2 * 64 + 6) * 4 = 536.
            unsigned char* dst = wr.pixels + ((py - r * 64) * 64 + (x0 - c * 64)) * 4;
            for (int px = 0; px < x1 - x0; ++px) {
                dst[px * 4] = src[px * 3];
                dst[px * 4 + 1] = src[px * 3 + 1];
                dst[px * 4 + 2] = src[px * 3 + 2];
                dst[px * 4 + 3] = alpha ? alpha[px] : 255;
            }
        }
    });
}

void copy_rgba_image_to_tiles(TileMgr* mgr, cx_image& image, int x, int y, int w, int h, Tiles* tiles, int sx,
    int sy)
{
    // Every tile of the grid gets a buffer, so the whole layer is replaced.
    for (int r = 0; r < tiles->rows; ++r)
        for (int c = 0; c < tiles->columns; ++c) {
            auto* tile = tiles->tile_at(c, r);
            if (!tile->data) {
                mgr->alloc(tile);
                std::memset(tile->data, 0, std::size_t(tile->data_size));
            }
        }
    copy_image_to_tiles(mgr, tiles, x, y, w, h, image, sx, sy);
}

void copy_tiles_to_image(cx_image& image, int x, int y, int w, int h, Tiles* tiles, int sx, int sy)
{
    // Here (x, y) is in the image and (sx, sy) in the grid.
    int gx = sx, gy = sy, ix = x, iy = y;
    // The grid takes the destination's place here; clip_area treats both sides alike, so it serves
    // both directions of copying.
    if (!clip_area(gx, gy, w, h, ix, iy, tiles, image))
        return;
    for_area_tiles(tiles, gx, gy, w, h, [&](int c, int r, int x0, int x1, int y0, int y1) {
        check_inside(image, x0 - gx + ix, x1 - gx + ix, y0 - gy + iy, y1 - gy + iy);
        t_tile_r<64, 4> rd(tiles->tile_at(c, r));
        for (int py = y0; py < y1; ++py) {
            BYTE* dst = image.pixel_ptr(x0 - gx + ix, py - gy + iy);
            BYTE* alpha = image.alpha_ptr(x0 - gx + ix, py - gy + iy);
            // A tile without pixels comes out as zeros, black and fully transparent, replacing
            // whatever the image held there.
            const unsigned char* src = rd.pixels ? rd.pixels + ((py - r * 64) * 64 + (x0 - c * 64)) * 4 : nullptr;
            for (int px = 0; px < x1 - x0; ++px) {
                for (int k = 0; k < 3; ++k)
                    dst[px * 3 + k] = src ? src[px * 4 + k] : 0;
                if (alpha)
                    alpha[px] = src ? src[px * 4 + 3] : 0;
            }
        }
    });
}

// ---- document operations ----

namespace {

// A picture file's rows into the one layer of a new document, made when the
// decoder names the size. The rows are gathered a tile row (64 rows) at a
// time and written into the layer's tiles, so that the picture is never
// held whole beside them. Nothing here throws into the decoder: a failure
// is kept and raised once the decoder has let go.
class layer_rows : public CxImageRows {
public:
    const char* Begin(int width, int height, bool alpha) override
    {
        return guarded([&] {
            doc = std::make_unique<Pic>(services().get_tile_mgr(), width, height);
            layer = doc->layers->new_layer_at(0);
            layer->name = "layer1";
            doc->rebuild_tree();
            band = std::make_unique<cx_image>(width, std::min(height, 64), alpha ? 32 : 24);
            // Creating the band does not throw by itself; a width or alpha plane other than asked
            // for shows that it failed.
            if (band->width != width || band->has_alpha() != alpha)
                throw std::bad_alloc();
        });
    }

    // Rows of one band have to arrive together, in any order, because a change of band writes the
    // whole band out and the buffer is then reused without clearing. The pixels come as four bytes
    // with an alpha plane and three without.
    const char* Row(int y, const BYTE* pixels) override
    {
        return guarded([&] {
            if (y < 0 || y >= doc->height)
                throw Exception("error", "raster.cannot_decode");
            // Row 64 is the first of band 1, so it sends out rows 0 to 63. On the first row of all
            // band_row is -1 and flush does nothing.
            if (y / 64 != band_row) {
                flush();
                band_row = y / 64;
                // Between bands the windows paint, and an open may be
                // given up (busy_window.h); the failure kept is raised
                // once the decoder has let go.
                answer_windows();
            }
            const int w = band->width;
            BYTE* bgr = band->pixel_ptr(0, y % 64);
            BYTE* alpha = band->alpha_ptr(0, y % 64);
            if (!alpha) {
                std::memcpy(bgr, pixels, std::size_t(w) * 3);
                return;
            }
            for (int x = 0; x < w; ++x) {
                bgr[x * 3] = pixels[x * 4];
                bgr[x * 3 + 1] = pixels[x * 4 + 1];
                bgr[x * 3 + 2] = pixels[x * 4 + 2];
                alpha[x] = pixels[x * 4 + 3];
            }
        });
    }

    // The band gathered last into the tiles.
    void flush()
    {
        if (band_row < 0)
            return;
        const int top = band_row * 64;
        // The last band may be short: at height 100 band 1 starts at row 64 and has 36 rows.
        copy_image_to_tiles(doc->tile_mgr, layer->image->base.get(), 0, top, band->width,
            std::min(64, doc->height - top), *band, 0, 0);
        band_row = -1;
    }

    std::unique_ptr<Pic> doc;
    Layer* layer = nullptr;
    std::exception_ptr failure;

private:
    // A null return tells the decoder to go on, a text to stop. Whatever work throws is kept in
    // failure for open_raster_image to raise.
    template <class F>
    const char* guarded(F work)
    {
        try {
            work();
            return nullptr;
        } catch (...) {
            failure = std::current_exception();
            return "stopped by the document";
        }
    }

    std::unique_ptr<cx_image> band;
    int band_row = -1;
};

}  // namespace

Pic* open_raster_image(const AnsiString& path)
{
    if (!FileExists(path))
        return nullptr;
    const DWORD type = image_type_from_extension(path);
    layer_rows rows;
    const char* why = type == CXIMAGE_FORMAT_UNKNOWN ? "unsupported image format" : CxImage::LoadRows(path, type, rows);
    // Comes first, since a stopped decoder also returns a reason, and the kept exception says more
    // than the general decoding error.
    if (rows.failure)
        std::rethrow_exception(rows.failure);
    if (why || !rows.doc)
        throw Exception("error", "raster.cannot_decode");
    // Row writes a band only when the next one begins, so the last is still waiting here.
    rows.flush();
    Pic* doc = rows.doc.get();
    doc->invalidate_layer(rows.layer);
    doc->set_current_layer(rows.layer);
    return rows.doc.release();
}

namespace {

// The document's composite in a new 24-bit kit image of the canvas size.
std::unique_ptr<cx_image> composite_image(Pic* doc)
{
    auto image = std::make_unique<cx_image>(doc->width, doc->height, 24);
    if (image->width != doc->width)
        return nullptr;
    doc->recomposite_dirty(2);
    // Canvas pixel (0, 0) sits at (1, 1) in the composite, hence the shift by one in both
    // directions.
    for (int y = 0; y < doc->height; ++y)
        std::memcpy(image->pixel_ptr(0, y), doc->composite->pixel_ptr(1, y + 1), std::size_t(doc->width) * 3);
    return image;
}

}  // namespace

// A picture that is not a Pic gives 0, like a null one. The extension is checked before the
// composite is built, so an unsupported name costs no work.
int save_raster_image(const AnsiString& path, CPicture* picture)
{
    Pic* doc = dynamic_cast<Pic*>(picture);
    if (!doc || image_type_from_extension(path) == CXIMAGE_FORMAT_UNKNOWN)
        return 0;
    const auto image = composite_image(doc);
    return image && image->save(path) ? 1 : 0;
}

int save_raster_image_scaled(const AnsiString& path, CPicture* picture, int width, int height)
{
    Pic* doc = dynamic_cast<Pic*>(picture);
    if (!doc || image_type_from_extension(path) == CXIMAGE_FORMAT_UNKNOWN)
        return 0;
    const auto image = composite_image(doc);
    cx_image scaled;
    if (!image || !image->resample(width, height, scaled))
        return 0;
    return scaled.save(path) ? 1 : 0;
}

int save_layer_image_rgba(const AnsiString& path, Pic* picture, Layer* layer)
{
    if (!picture || !layer || image_type_from_extension(path) == CXIMAGE_FORMAT_UNKNOWN)
        return 0;
    cx_image image(picture->width, picture->height, 32);
    if (image.width != picture->width)
        return 0;
    copy_tiles_to_image(image, 0, 0, picture->width, picture->height, layer->image->base.get(), 0, 0);
    return image.save(path) ? 1 : 0;
}

// The source tiles are read at the source canvas's size and written at the target's. A failed
// resampling throws before the target's tiles are touched.
void resample_layer_into(Pic* target, Layer* target_layer, Pic* source, Layer* source_layer)
{
    if (!target || !source || !target_layer || !source_layer)
        return;
    cx_image a(source->width, source->height, 32);
    copy_tiles_to_image(a, 0, 0, source->width, source->height, source_layer->image->base.get(), 0, 0);
    cx_image b(target->width, target->height, 32);
    if (!a.resample2(target->width, target->height, b))
        throw Exception("error", "raster.resample");
    copy_rgba_image_to_tiles(target->tile_mgr, b, 0, 0, target->width, target->height,
        target_layer->image->base.get(), 0, 0);
    target->invalidate_layer(target_layer);
}

}  // namespace paint
