/*
 * Checks how tips and textures are read from image files and how their thumbnails are made and
 * cached on disk. The tests that need files write small generated images into a
 * program_folder_scope, set path and folder on a source, and then ask for its tip, planes or
 * thumbnail. Asking for a tip thumbnail may also load the tip itself, which matters to an engine
 * still drawing from the earlier one. The size a tip is read at depends on the global
 * max_brush_size.
 */
#include "brush/sources/tip_sources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "brush/engine/brush_engine.h"
#include "foundation/dib_files.h"
#include "foundation/settings/setting_values.h"
#include "support/file_text.h"
#include "support/image_files.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

// A BMP whose blue byte is x + 10 * y, so positions can be read back.
std::string numbered_bmp(int w, int h)
{
    // Values are not unique: (3, 2) and (13, 1) both give 23, and sums above 255 wrap.
    return test::bmp_bytes(w, h, 24, [](int x, int y) { return std::uint32_t((x + 10 * y) & 255); });
}

// Moves a file's time by seconds relative to now.
void set_age(const std::string& path, int seconds)
{
    // Tests set the time outright because two writes in quick succession can get equal or barely
    // different times. A negative number makes the file older, a positive one puts it in the
    // future.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

TEST(TipSources, Pow2Mask)
{
    // The mask is the next power of two at or above the size, less one: 100 goes up to 128 and
    // gives 127. Above 16384 the result is 0.
    const int cases[][2] = {{1, 0}, {2, 1}, {3, 3}, {64, 63}, {100, 127}, {16384, 16383}, {16385, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pow2_mask(c[0]), c[1]) << c[0];
}

TEST(TipSources, Texture_PlanesMasksAndFlag)
{
    struct {
        int w, h;
        int width_mask, height_mask;
        unsigned char pow2;
    } cases[] = {{256, 256, 255, 255, 1}, {300, 256, 511, 255, 0}};
    // A width of 300 still gets a mask, 512 - 1 = 511, but the flag must be 0 because one side is
    // not a power of two.
    test::program_folder_scope folder;
    for (const auto& c : cases) {
        c_texture_bitmap texture;
        texture.path = folder.path() + "/t.bmp";
        texture.folder = "/";
        test::write_file(texture.path.str(), numbered_bmp(c.w, c.h));
        texture.load_planes();
        ASSERT_TRUE(texture.loaded());
        EXPECT_EQ(texture.width_mask, c.width_mask);
        EXPECT_EQ(texture.height_mask, c.height_mask);
        EXPECT_EQ(texture.power_of_two, c.pow2);
        // Pixel (3, 2) holds 3 + 10 * 2 = 23, so the inverted plane holds 232 there. Both ways of
        // reaching the planes must agree.
        EXPECT_EQ(texture.positive_plane->at(3, 2), 23);
        EXPECT_EQ(texture.negative_plane->at(3, 2), 255 - 23);
        EXPECT_EQ(texture.plane.row(2)[3], 23);
        EXPECT_EQ(texture.inverted_plane.row(2)[3], 255 - 23);
    }
}

TEST(TipSources, Texture_ThumbnailRepeatsTheImage)
{
    test::program_folder_scope folder;
    c_texture_bitmap texture;
    texture.path = folder.path() + "/small.bmp";
    texture.folder = "/";
    test::write_file(texture.path.str(), numbered_bmp(20, 10));
    c_dib24* thumb = texture.get_thumbnail();
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(thumb->width, 48);
    ASSERT_EQ(thumb->height, 48);
    // The points lie on both sides of the seams of the 20 x 10 image: x = 20 is column 0 again,
    // and (47, 25) must show 7 + 10 * 5 = 57.
    for (int y : {0, 9, 10, 25, 47})
        for (int x : {0, 19, 20, 39, 40, 47})
            EXPECT_EQ(thumb->pixel_ptr(x, y)[0], (x % 20) + 10 * (y % 10)) << x << "," << y;
    EXPECT_TRUE(fs::exists(folder.config("texture_thumbnail/small.bmp")));
}

TEST(TipSources, Tip_FitsTheMaximumBrushSize)
{
    struct {
        int w, h, read_w, read_h, tip;
    } cases[] = {{64, 32, 800, 400, 400}, {3000, 200, 600, 40, 40}};
    const double saved = max_brush_size;
    max_brush_size = 400;
    test::program_folder_scope folder;
    for (const auto& c : cases) {
        BrushBitmapSource source;
        source.path = folder.path() + "/tip.png";
        source.folder = "/";
        test::write_file(source.path.str(), test::solid_png(c.w, c.h));
        c_dib24 read;
        load_dib24_fit(&read, source.path, static_cast<int>(max_brush_size));
        EXPECT_EQ(read.width, c.read_w);
        EXPECT_EQ(read.height, c.read_h);
        source.load_tip();
        ASSERT_NE(source.tip, nullptr);
        EXPECT_EQ(source.tip->size, c.tip) << c.w << "x" << c.h;
    }
    max_brush_size = saved;
}

TEST(TipSources, MissingOrDamagedImage_NoTipNoPlanesNoThumbnail)
{
    test::program_folder_scope folder;
    const std::string damaged = folder.path() + "/bad.png";
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes keep a valid size but cut off
    // inside the next chunk: the file looks like an image until its pixels are needed.
    test::write_file(damaged, test::solid_png(8, 8).substr(0, 40));
    for (const std::string& path : {folder.path() + "/gone.png", damaged}) {
        BrushBitmapSource tip;
        tip.path = path;
        tip.folder = "/";
        tip.load_tip();
        EXPECT_EQ(tip.tip, nullptr);
        EXPECT_EQ(tip.get_thumbnail(), nullptr);
        c_texture_bitmap texture;
        texture.path = path;
        texture.folder = "/";
        texture.load_planes();
        EXPECT_FALSE(texture.loaded());
        EXPECT_EQ(texture.get_thumbnail(), nullptr);
    }
}

// The tip thumbnail cache: a fresh file is taken as it stands (the image is
// not even decoded), a stale or damaged one is made again.
TEST(TipSources, TipThumbnail_Cache)
{
    test::program_folder_scope folder;
    fs::create_directories(folder.path() + "/brush_bitmap/x");
    BrushBitmapSource source;
    source.path = folder.path() + "/brush_bitmap/x/t.bmp";
    source.folder = "x";
    // The cache repeats the source's folder and file name below bitmap_thumbnail.
    const std::string cache = folder.config("bitmap_thumbnail/x/t.bmp");
    EXPECT_EQ(source.thumbnail_path(), cache);

    // First use: made from the image and written.
    test::write_file(source.path.str(), test::bmp_bytes(64, 64, 24, [](int, int) { return 0x000000u; }));
    ASSERT_NE(source.get_thumbnail(), nullptr);
    EXPECT_EQ(source.thumbnail->width, 32);
    EXPECT_NE(source.tip, nullptr);
    ASSERT_TRUE(fs::exists(cache));

    // A cache newer than the image is used even when the image is damaged.
    test::write_file(cache, test::bmp_bytes(32, 32, 24, [](int, int) { return 0x0000FFu; }));
    test::write_file(source.path.str(), "BM damaged");
    set_age(source.path.str(), -100);
    {
        // A new object is needed, as source already holds the thumbnail and tip of the first use.
        BrushBitmapSource again;
        again.path = source.path;
        again.folder = "x";
        ASSERT_NE(again.get_thumbnail(), nullptr);
        EXPECT_EQ(again.thumbnail->pixel_ptr(5, 5)[0], 255);
        EXPECT_EQ(again.tip, nullptr);  // nothing decoded
    }
    // Touching the image rebuilds it; so does a damaged cache file.
    for (bool damage_cache : {false, true}) {
        test::write_file(source.path.str(), test::bmp_bytes(64, 64, 24, [](int, int) { return 0x000000u; }));
        // Each round leaves one reason to rebuild: in the first the cache is readable but older
        // than the image, in the second it is newer but unreadable.
        if (damage_cache) {
            test::write_file(cache, "not an image");
            set_age(source.path.str(), -100);
        } else {
            set_age(source.path.str(), 100);
        }
        BrushBitmapSource again;
        again.path = source.path;
        again.folder = "x";
        ASSERT_NE(again.get_thumbnail(), nullptr) << damage_cache;
        EXPECT_EQ(again.thumbnail->pixel_ptr(5, 5)[0], 0) << damage_cache;
        // Reading the cache file itself shows that the new thumbnail was also written to disk, not
        // just kept in memory.
        c_dib24 written;
        load_dib24(&written, AnsiString(cache));
        ASSERT_NE(written.bits, nullptr) << damage_cache;
        EXPECT_EQ(written.pixel_ptr(5, 5)[0], 0) << damage_cache;
    }
}

// The thumbnail reads the tip again; an engine drawing from the old tip is
// moved to the new one, so it never holds a deleted tip.
TEST(TipSources, TipThumbnail_ReloadedTipReachesTheEngine)
{
    test::program_folder_scope folder;
    BrushBitmapSource source;
    source.path = folder.path() + "/t.bmp";
    source.folder = "/";
    test::write_file(source.path.str(), numbered_bmp(16, 16));
    BrushEngine engine;
    // The call names no engine, yet the one created above must receive the tip, so the engine has
    // to exist first.
    hand_tip_to_engine(&source);
    ASSERT_NE(source.tip, nullptr);
    ASSERT_EQ(engine.tip_factory.current_factory()->source_tip(), source.tip.get());
    // Kept for its address only: once the thumbnail has reloaded the tip, this pointer must not be
    // followed.
    const BrushBitmap* first = source.tip.get();
    ASSERT_NE(source.get_thumbnail(), nullptr);
    EXPECT_NE(source.tip.get(), first);
    EXPECT_EQ(engine.tip_factory.current_factory()->source_tip(), source.tip.get());
    // Asking for a scaled tip makes the factory work from its source tip, beyond the pointer
    // comparison above.
    EXPECT_NE(engine.tip_factory.current_factory()->get_tip(9.0, 0, 0), nullptr);
}

TEST(TipSources, UnwritableCache_ThumbnailStillMade)
{
    test::program_folder_scope folder;
    // A plain file under the folder's name keeps the folder from being created, whatever rights
    // the test runs with.
    test::write_file(folder.config("bitmap_thumbnail"), "a file where the folder should be");
    test::write_file(folder.config("texture_thumbnail"), "a file where the folder should be");
    BrushBitmapSource tip;
    tip.path = folder.path() + "/t.bmp";
    tip.folder = "/";
    c_texture_bitmap texture;
    // Both sources share one image, so the widths 32 and 48 come from the kind of thumbnail alone.
    texture.path = tip.path;
    texture.folder = "/";
    test::write_file(tip.path.str(), numbered_bmp(16, 16));
    ASSERT_NE(tip.get_thumbnail(), nullptr);
    EXPECT_EQ(tip.thumbnail->width, 32);
    ASSERT_NE(texture.get_thumbnail(), nullptr);
    EXPECT_EQ(texture.thumbnail->width, 48);
}

}  // namespace
}  // namespace paint
