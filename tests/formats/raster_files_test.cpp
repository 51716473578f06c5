// BMP, JPEG and PNG documents: opening as one layer, saving the composite
// and single layers, the kit's written defaults, resizing, damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/formats_fixture.h"
#include "formats/raster_files.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using formats_fixture::formats_test;

// These tests push small generated images through real files in the fixture's folder and look at
// pixels, bytes or return values afterwards. Opening tests save a gradient with the kit and read
// it through open_raster_image, while saving tests start from a picture and either load the result
// back or inspect its raw bytes. Expected colours can be computed by hand because gradient derives
// each pixel from its position. The last two tests work on damaged or hand-built bytes, so that
// failure paths are covered as well as round trips.
class RasterFilesTest : public formats_test {
protected:
    // A w x h kit image: colour from (x, y), alpha x * 2 when asked.
    static std::unique_ptr<cx_image> gradient(int w, int h, bool alpha)
    {
        auto image = std::make_unique<cx_image>(w, h, alpha ? 32 : 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Bytes go in blue, green, red order, so x ends up in the low byte of an argb
                // value and the constant 200 in its red byte.
                BYTE* p = image->pixel_ptr(x, y);
                p[0] = BYTE(x);
                p[1] = BYTE(y);
                p[2] = 200;
                if (alpha)
                    *image->alpha_ptr(x, y) = BYTE(x * 2);
            }
        return image;
    }
    static std::string read(const std::string& path)
    {
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }
};

TEST_F(RasterFilesTest, PngWithTransparencyOpensAsOneLayer)
{
    ASSERT_TRUE(gradient(70, 66, true)->save(dir.file("a.png").c_str()));
    std::unique_ptr<Pic> pic(open_raster_image(dir.file("a.png").c_str()));
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->layer_count(), 1);
    Layer* layer = pic->layer_at(0);
    EXPECT_EQ(layer->name, "layer1");
    EXPECT_EQ(pic->current_layer(), layer);
    // Pixel (65, 65) has alpha 130 (0x82), red 200 (0xC8), and green and blue 65 (0x41). Its
    // coordinates are past 64, so it also checks a tile other than the first one.
    EXPECT_EQ(argb(layer, 65, 65), 0x82C84141u);
    // Alpha is 0 at x = 0, yet red 200 and green 3 must survive: opening may not clear the colour
    // of transparent pixels.
    EXPECT_EQ(argb(layer, 0, 3), 0x00C80300u);
}

TEST_F(RasterFilesTest, JpegOpensOpaqueAndMissingFilesGiveNull)
{
    ASSERT_TRUE(gradient(40, 30, false)->save(dir.file("a.jpg").c_str()));
    std::unique_ptr<Pic> pic(open_raster_image(dir.file("a.jpg").c_str()));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 40);
    // JPEG is lossy, so only the alpha byte is compared, not the colours.
    for (int x = 0; x < 40; x += 5)
        EXPECT_EQ(argb(pic->layer_at(0), x, 10) >> 24, 255u);
    // A missing file is reported by a null result, unlike a file that exists but cannot be
    // decoded, which throws.
    EXPECT_EQ(open_raster_image(dir.file("none.png").c_str()), nullptr);
}

TEST_F(RasterFilesTest, SavingChoosesTheFormatByExtension)
{
    auto pic = make_pic(20, 10);
    add_layer(pic.get());
    pic->rebuild_tree();
    EXPECT_EQ(save_raster_image(dir.file("a.jpeg").c_str(), pic.get()), 1);
    // FF D8 is the marker that starts a JPEG stream, so this checks the content and not just the
    // file name.
    EXPECT_EQ(read(dir.file("a.jpeg")).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(save_raster_image(dir.file("a.gif").c_str(), pic.get()), 0);
    // An unsupported extension has to be turned down before the file is created, or an empty a.gif
    // would be left behind.
    EXPECT_FALSE(FileExists(dir.file("a.gif").c_str()));
    EXPECT_EQ(save_raster_image(dir.file("a.png").c_str(), nullptr), 0);
    EXPECT_EQ(save_raster_image_scaled(dir.file("s.bmp").c_str(), pic.get(), 10, 5), 1);
    cx_image back;
    ASSERT_TRUE(back.load(dir.file("s.bmp").c_str()));
    EXPECT_EQ(back.width, 10);
    EXPECT_EQ(back.height, 5);
}

TEST_F(RasterFilesTest, WrittenFilesSay96DpiAndJpegQuality90)
{
    auto image = gradient(16, 16, false);
    ASSERT_TRUE(image->save(dir.file("a.jpg").c_str()));
    ASSERT_TRUE(image->save(dir.file("a.png").c_str()));
    ASSERT_TRUE(image->save(dir.file("a.bmp").c_str()));
    const std::string jpg = read(dir.file("a.jpg"));
    // JFIF: units 1 (dots per inch), then 96 and 96.
    const std::size_t jfif = jpg.find(std::string("JFIF\0", 5));
    ASSERT_NE(jfif, std::string::npos);
    // Skips the 5 identifier bytes and the 2 version bytes. 0x0060 is 96, stored high byte first.
    EXPECT_EQ(jpg.substr(jfif + 7, 5), std::string("\x01\x00\x60\x00\x60", 5));
    const std::string png = read(dir.file("a.png"));
    const std::size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // pHYs counts pixels per metre: 96 / 0.0254 is about 3779.5, rounded to 3780, which is 0x0EC4.
    // The final 1 says the unit is the metre.
    EXPECT_EQ(png.substr(phys + 4, 9), std::string("\0\0\x0E\xC4\0\0\x0E\xC4\x01", 9));
    const std::string bmp = read(dir.file("a.bmp"));
    // The same 3780 per metre, low byte first. Offset 38 is the 14-byte file header plus the 24
    // bytes that precede the horizontal resolution in the info header.
    EXPECT_EQ(bmp.substr(38, 8), std::string("\xC4\x0E\0\0\xC4\x0E\0\0", 8));
    // Opened again, each has the resolution of every new picture, 600 dpi:
    // the file's own density is not read.
    for (const char* name : {"a.jpg", "a.png", "a.bmp"}) {
        std::unique_ptr<Pic> pic(open_raster_image(dir.file(name).c_str()));
        ASSERT_TRUE(pic) << name;
        EXPECT_EQ(pic->resolution(), 600) << name;
    }
}

TEST_F(RasterFilesTest, EmptyLayerSavesFullyTransparentPng)
{
    auto pic = make_pic(30, 20);
    Layer* layer = add_layer(pic.get());
    // The layer was never painted, so the saver has to supply alpha 0 for the whole 30 x 20 area
    // itself.
    EXPECT_EQ(save_layer_image_rgba(dir.file("l.png").c_str(), pic.get(), layer), 1);
    cx_image back;
    ASSERT_TRUE(back.load(dir.file("l.png").c_str()));
    ASSERT_TRUE(back.has_alpha());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(*back.alpha_ptr(x, y), 0);
    EXPECT_EQ(save_layer_image_rgba(dir.file("l.png").c_str(), pic.get(), nullptr), 0);
}

TEST_F(RasterFilesTest, HalfSizeResizeAveragesEachBlock)
{
    auto source = make_pic(8, 6);
    Layer* from = add_layer(source.get());
    doc_fixture::fill_tile_with(&app.mgr, from->base_tile(0, 0), [](int x, int y, unsigned char* p) {
        p[0] = BYTE(x * 10);
        p[1] = BYTE(y * 20);
        p[2] = 0;
        p[3] = 255;
    });
    auto target = make_pic(4, 3);
    Layer* into = add_layer(target.get());
    resample_layer_into(target.get(), into, source.get(), from);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each target pixel is the mean of a 2 x 2 block. Columns 2x and 2x + 1 hold blue 20x
            // and 20x + 10, mean 20x + 5; rows give green 40y + 10. Target (1, 2) therefore
            // expects blue 25 and green 90.
            const std::uint32_t want = 0xFF000000u | std::uint32_t((2 * y * 20 + 10) << 8) | std::uint32_t(2 * x * 10 + 5);
            EXPECT_EQ(argb(into, x, y), want) << x << "," << y;
        }
}

TEST_F(RasterFilesTest, DamagedFilesFailWithError)
{
    // A picture that is already open while the loads fail; the end of the test checks that it
    // still has its one layer.
    auto open_before = make_pic(10, 10);
    Layer* kept = add_layer(open_before.get());
    const std::string png = [&] {
        gradient(20, 20, false)->save(dir.file("g.png").c_str());
        return read(dir.file("g.png"));
    }();
    const std::string jpg = [&] {
        gradient(20, 20, false)->save(dir.file("g.jpg").c_str());
        return read(dir.file("g.jpg"));
    }();
    const std::string bmp = [&] {
        gradient(20, 20, false)->save(dir.file("g.bmp").c_str());
        return read(dir.file("g.bmp"));
    }();
    // The cut files start validly and end early: a 20 x 20 BMP at 24 bits needs 1200 bytes of
    // pixels, far more than 60. The junk files have a valid signature followed by nonsense, so
    // they get past a check of the first bytes.
    const std::pair<const char*, std::string> files[] = {
        {"cut.png", png.substr(0, png.size() / 2)},
        {"junk.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(50, 'x')},
        {"cut.jpg", jpg.substr(0, 40)},
        {"junk.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, '\x01')},
        {"cut.bmp", bmp.substr(0, 60)},
        {"empty.bmp", ""},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        platform::write_whole_file(dir.file(f.first).c_str(), f.second);
        EXPECT_THROW_REASON(open_raster_image(dir.file(f.first).c_str()), "error", "raster.cannot_decode");
    }
    EXPECT_EQ(open_before->layer_count(), 1);
    EXPECT_EQ(open_before->layer_at(0), kept);
}

// CRC-32 of PNG chunks, written out so the test builds its own header.
std::uint32_t crc32_of(const std::string& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        // Bits are taken lowest first, which is why the register shifts right and the polynomial
        // is in its reversed form.
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

TEST_F(RasterFilesTest, HugePngIsRefusedBeforeDecoding)
{
    auto be32 = [](std::uint32_t v) {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char(v >> shift & 0xFF);
        return s;
    };
    // Width and height are followed by depth 8, colour type 2 (RGB) and three zero bytes: 13 bytes
    // of data in all. Decoded, this would take 100000 x 100000 x 3 bytes, about 30 GB.
    const std::string ihdr = "IHDR" + be32(100000) + be32(100000) + std::string("\x08\x02\0\0\0", 5);
    // A chunk's CRC covers its type and data but not its length, so the length is added outside
    // ihdr. With correct checksums the header cannot be refused merely as corrupt.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32_of(ihdr)) +
        be32(0) + "IEND" + be32(crc32_of("IEND"));
    CxImage image;
    EXPECT_FALSE(image.Decode(reinterpret_cast<const BYTE*>(png.data()), png.size(), CXIMAGE_FORMAT_PNG));
    EXPECT_FALSE(image.IsValid());
}

}  // namespace
}  // namespace paint
