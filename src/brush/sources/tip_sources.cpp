#include "brush/sources/tip_sources.h"

#include "brush/engine/brush_engine.h"
#include "foundation/dib_files.h"
#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "platform/core/file_functions.h"

namespace paint {

namespace {

// The cache root under the program folder ("config/bitmap_thumbnail"), and
// the folder of a source's cache: the root itself for the top folder "/".
AnsiString cache_root(const char* kind) { return services().app_dir() + "/config/" + kind; }

AnsiString cache_folder(const char* kind, const AnsiString& folder)
{
    AnsiString root = cache_root(kind);
    return folder == "/" ? root + "/" : root + "/" + folder + "/";
}

// Creates the cache root and the source's cache folder when missing; a
// folder that cannot be made is not reported (the cache write then fails
// quietly and the thumbnail lives in memory only).
void make_cache_folder(const char* kind, const AnsiString& folder)
{
    AnsiString dir = ExcludeTrailingPathDelimiter(cache_folder(kind, folder));
    if (DirectoryExists(dir))
        return;
    CreateDir(cache_root(kind));
    CreateDir(dir);
}

// The cache file as the thumbnail when it is newer than the image and can be
// decoded; null otherwise, so the caller makes it again.
std::unique_ptr<c_dib24> fresh_cache(const AnsiString& cache, const AnsiString& image)
{
    long long cache_age = FileAge(cache);
    long long image_age = FileAge(image);
    if (cache_age < 0 || image_age < 0 || image_age >= cache_age)
        return nullptr;
    auto dib = std::make_unique<c_dib24>();
    load_dib24(dib.get(), cache);
    if (!dib->bits)
        return nullptr;
    return dib;
}

// The image fitted as tips read it; null when missing or undecodable.
std::unique_ptr<c_dib24> load_fitted(const AnsiString& path)
{
    if (!FileExists(path))
        return nullptr;
    auto dib = std::make_unique<c_dib24>();
    load_dib24_fit(dib.get(), path, static_cast<int>(max_brush_size));
    if (!dib->bits)
        return nullptr;
    return dib;
}

const char* const tip_cache = "bitmap_thumbnail";
const char* const texture_cache = "texture_thumbnail";

}  // namespace

int pow2_mask(int n)
{
    for (int p = 1; p <= 16384; p *= 2)
        if (p >= n)
            return p - 1;
    return 0;
}

std::unique_ptr<c_dib24> tile_thumbnail(const c_dib24& image)
{
    auto thumb = std::make_unique<c_dib24>();
    thumb->create(texture_thumbnail_size, texture_thumbnail_size);
    if (image.width <= 0 || image.height <= 0) {
        thumb->fill(255, 255, 255);
        return thumb;
    }
    for (int y = 0; y < texture_thumbnail_size; ++y) {
        const int sy = y % image.height;
        for (int x = 0; x < texture_thumbnail_size; ++x) {
            const BYTE* s = image.pixel_ptr(x % image.width, sy);
            BYTE* d = thumb->pixel_ptr(x, y);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return thumb;
}

// ---- tips ----

BrushBitmapSource::~BrushBitmapSource() = default;

AnsiString BrushBitmapSource::thumbnail_folder() const { return cache_folder(tip_cache, folder); }

AnsiString BrushBitmapSource::thumbnail_path() const { return thumbnail_folder() + ExtractFileName(path); }

void BrushBitmapSource::replace_tip(std::unique_ptr<BrushBitmap> fresh)
{
    // The engine keeps the tip it was handed: a factory drawing from the old
    // one is moved to the new one before the old one goes.
    if (tip)
        if (BrushEngine* engine = get_brush_engine())
            for (BrushBitmap_factory* factory : engine->tip_factory.factories)
                if (factory->source_tip() == tip.get())
                    factory->set_source(fresh.get());
    tip = std::move(fresh);
}

void BrushBitmapSource::load_tip()
{
    std::unique_ptr<c_dib24> image = load_fitted(path);
    if (!image)
        return;
    replace_tip(std::make_unique<BrushBitmap>(*image));
}

c_dib24* BrushBitmapSource::get_thumbnail()
{
    if (thumbnail)
        return thumbnail.get();
    make_cache_folder(tip_cache, folder);
    const AnsiString cache = thumbnail_path();
    if ((thumbnail = fresh_cache(cache, path)))
        return thumbnail.get();
    std::unique_ptr<c_dib24> image = load_fitted(path);
    if (!image)
        return nullptr;  // the image has gone or cannot be decoded
    replace_tip(std::make_unique<BrushBitmap>(*image));
    thumbnail = resample_dib24(image.get(), tip_thumbnail_size, tip_thumbnail_size);
    if (thumbnail)
        save_dib24(cache, thumbnail.get());
    return thumbnail.get();
}

// ---- textures ----

c_texture_bitmap::~c_texture_bitmap() = default;

AnsiString c_texture_bitmap::thumbnail_folder() const { return cache_folder(texture_cache, folder); }

AnsiString c_texture_bitmap::thumbnail_path() const { return thumbnail_folder() + ExtractFileName(path); }

void c_texture_bitmap::load_planes()
{
    if (!FileExists(path))
        return;
    c_dib24 image;
    load_dib24(&image, path);
    if (!image.bits)
        return;
    const int w = image.width, h = image.height;
    auto negative = std::make_unique<c_bitmap<unsigned char>>(w, h);
    auto positive = std::make_unique<c_bitmap<unsigned char>>(w, h);
    for (int y = 0; y < h; ++y) {
        const BYTE* s = image.pixel_ptr(0, y);
        unsigned char* n = negative->row(y);
        unsigned char* p = positive->row(y);
        for (int x = 0; x < w; ++x) {
            p[x] = s[3 * x];
            n[x] = static_cast<unsigned char>(255 - s[3 * x]);
        }
    }
    negative_plane = std::move(negative);
    positive_plane = std::move(positive);
    plane = texture_plane_view{positive_plane->data, w, h, positive_plane->stride};
    inverted_plane = texture_plane_view{negative_plane->data, w, h, negative_plane->stride};
    width_mask = pow2_mask(w);
    height_mask = pow2_mask(h);
    power_of_two = width_mask + 1 == w && height_mask + 1 == h ? 1 : 0;
    if (!thumbnail) {
        make_cache_folder(texture_cache, folder);
        thumbnail = tile_thumbnail(image);
        save_dib24(thumbnail_path(), thumbnail.get());
    }
}

c_dib24* c_texture_bitmap::get_thumbnail()
{
    if (!thumbnail) {
        thumbnail = fresh_cache(thumbnail_path(), path);
        if (!thumbnail)
            load_planes();
    }
    return thumbnail.get();
}

}  // namespace paint
