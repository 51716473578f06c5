// The imaging kit: BMP and PNG in every depth the program meets, CMYK JPEG, written
// back unchanged, resampled, and damaged files refused with the check that
// fired.
#include "platform/imaging/cx_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "platform/core/file_functions.h"
#include "support/child_run.h"
#include "support/file_text.h"
#include "support/image_files.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

namespace {

// Channels are ints so that tests can take differences and print them as numbers; the order is
// that of the bytes in a 24-bit row.
struct bgr {
    int b, g, r;
};

// Rows are stored bottom-up, so the row counted from the top is flipped: in a picture 2 high, y 1
// reads row 0. The step of 3 bytes a pixel holds only for a 24-bit image, and x and y must lie
// inside it.
bgr pixel_at(CxImage& image, int x, int y_from_top)
{
    const BYTE* p = image.GetBits(image.GetHeight() - 1 - y_from_top) + x * 3;
    return {p[0], p[1], p[2]};
}

// Gives -1 when there is no alpha plane, which keeps a missing plane apart from an alpha of 0. The
// row is flipped as in pixel_at.
int alpha_at(CxImage& image, int x, int y_from_top)
{
    const BYTE* a = image.AlphaGetPointer(x, image.GetHeight() - 1 - y_from_top);
    return a ? *a : -1;
}

// The length goes along with the data, so zero bytes inside the file do not end it.
bool decode(CxImage& image, const std::string& bytes, DWORD type)
{
    return image.Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), type);
}

constexpr std::int64_t megabyte = 1024 * 1024;

// An RGBA PNG of one colour written row by row, so that making it holds no
// image of its size.
std::string streamed_rgba_png(int width, int height)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each finished piece to this callback, which finds the string through the io
    // pointer. out must therefore stay in place until png_write_end has returned. No flush
    // function is needed for a string.
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
    }, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The lightest compression and no row filter keep the writing quick; rows of one repeated
    // colour still shrink well.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // One row serves the whole picture, in libpng's order red, green, blue, alpha. A decoded pixel
    // is thus blue 50, green 100, red 200 with alpha 150.
    std::vector<BYTE> row(std::size_t(width) * 4);
    for (std::size_t i = 0; i < row.size(); i += 4)
        row[i] = 200, row[i + 1] = 100, row[i + 2] = 50, row[i + 3] = 150;
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

TEST(CxImage, Decode_EveryDepthBecomes24BitsWithItsTransparency)
{
    // 3 x 2 pictures: pixel (x, y) has blue 10 x + 1, green 20 y + 2, red 40.
    auto colour = [](int x, int y) { return std::uint32_t(0x80000000u | (40u << 16) | ((20u * y + 2) << 8) | (10u * x + 1)); };
    std::vector<unsigned char> bgra, grey, grey16, indexes;
    std::vector<unsigned char> palette;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint32_t c = colour(x, y);
            // The casts cut the packed colour into its bytes, blue first. Alpha does not come from
            // the colour's top byte but from x, so pixel (2, 1) gets 200 here and 0x80 in the
            // 32-bit BMP.
            bgra.insert(bgra.end(), {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(x * 100)});
            grey.push_back(BYTE(50 * x + y));
            // Each PNG row starts with one byte naming its filter, 0 for none. It is added by
            // hand, once a row, because png_raw is given the rows as they stand in the file.
            if (x == 0)
                grey16.push_back(0);  // filter byte
            grey16.insert(grey16.end(), {BYTE(50 * x + y), BYTE(50 * x + y)});  // v x 257, big-endian
            // The index is the column, so pixel (2, 1) uses the third palette entry, red, expected
            // as {0, 0, 255} in blue, green, red order.
            indexes.push_back(BYTE(x));
        }
    palette = {0, 0, 255, 0, 255, 0, 255, 0, 0};  // blue, green, red entries as RGB triples

    // Expected values are worked out for x = 2, y = 1: the grey value is 50 x 2 + 1 = 101 in all
    // three channels, and the colour is blue 10 x 2 + 1 = 21, green 20 x 1 + 2 = 22, red 40.
    struct row {
        const char* name;
        std::string bytes;
        DWORD type;
        bgr at_2_1;   // pixel (2, 1)
        int alpha_2_1;  // -1: no alpha plane
    } cases[] = {
        {"bmp 8", test::bmp_bytes(3, 2, 8, [](int x, int y) { return 50 * x + y; }), CXIMAGE_FORMAT_BMP, {101, 101, 101}, -1},
        {"bmp 24", test::bmp_bytes(3, 2, 24, colour), CXIMAGE_FORMAT_BMP, {21, 22, 40}, -1},
        {"bmp 32", test::bmp_bytes(3, 2, 32, colour), CXIMAGE_FORMAT_BMP, {21, 22, 40}, 0x80},
        {"png grey", test::png_bytes(3, 2, PNG_FORMAT_GRAY, grey.data()), CXIMAGE_FORMAT_PNG, {101, 101, 101}, -1},
        {"png grey 16", test::png_raw(3, 2, 16, 0, std::string(grey16.begin(), grey16.end())), CXIMAGE_FORMAT_PNG, {101, 101, 101}, -1},
        {"png palette", test::png_bytes(3, 2, PNG_FORMAT_RGB_COLORMAP, indexes.data(), palette.data(), 3), CXIMAGE_FORMAT_PNG, {0, 0, 255}, -1},
        {"png rgba", test::png_bytes(3, 2, PNG_FORMAT_BGRA, bgra.data()), CXIMAGE_FORMAT_PNG, {21, 22, 40}, 200},
    };
    for (row& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string would mean that the test's own file builder failed, which should not
        // show up as a decoder error.
        ASSERT_FALSE(c.bytes.empty());
        CxImage image;
        ASSERT_TRUE(decode(image, c.bytes, c.type)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 3u);
        EXPECT_EQ(image.GetHeight(), 2u);
        // Whatever the source depth, colour ends up in three bytes a pixel and transparency in a
        // plane of its own; pixel_at relies on this.
        EXPECT_EQ(image.GetBpp(), 24);
        bgr p = pixel_at(image, 2, 1);
        EXPECT_EQ(p.b, c.at_2_1.b);
        EXPECT_EQ(p.g, c.at_2_1.g);
        EXPECT_EQ(p.r, c.at_2_1.r);
        EXPECT_EQ(alpha_at(image, 2, 1), c.alpha_2_1);
    }
}

TEST(CxImage, SaveAndLoad_GiveTheSamePixels)
{
    test::temp_dir dir;
    CxImage image(5, 3, 24);
    // The plane must exist before the loop below writes through AlphaGetPointer.
    ASSERT_TRUE(image.AlphaCreate());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Rows are taken in stored order here and in the comparison below, so no flipping is
            // needed.
            BYTE* p = image.GetBits(DWORD(y)) + x * 3;
            p[0] = BYTE(x * 50), p[1] = BYTE(y * 80), p[2] = BYTE(x + y);
            *image.AlphaGetPointer(x, y) = BYTE(x * 60 + y);
        }
    // BMP is expected to lose the alpha plane and PNG to keep it, though both are saved from the
    // same image.
    for (auto [name, type, keeps_alpha] : {std::tuple{"a.bmp", CXIMAGE_FORMAT_BMP, false},
                                           std::tuple{"a.png", CXIMAGE_FORMAT_PNG, true}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image.Save(dir.file(name).c_str(), type));
        CxImage back;
        ASSERT_TRUE(back.Load(dir.file(name).c_str(), type)) << back.GetLastError();
        ASSERT_EQ(back.GetWidth(), 5u);
        ASSERT_EQ(back.GetHeight(), 3u);
        EXPECT_EQ(back.AlphaIsValid(), keeps_alpha);
        for (int y = 0; y < 3; ++y) {
            // 15 bytes are the 5 pixels of 3 bytes; any padding after them is not compared.
            EXPECT_EQ(0, std::memcmp(back.GetBits(DWORD(y)), image.GetBits(DWORD(y)), 15)) << "row " << y;
            // keeps_alpha stands in the loop condition so that the missing plane of the BMP is
            // never dereferenced.
            for (int x = 0; keeps_alpha && x < 5; ++x)
                EXPECT_EQ(*back.AlphaGetPointer(x, y), *image.AlphaGetPointer(x, y));
        }
    }
}

TEST(CxImage, CmykAndYcckJpeg_AreReadAsRgb)
{
    // 32 x 8: blocks of red, green, blue and (200, 150, 50), stored as CMYK
    // with Adobe's marker (inverted samples), once as YCCK. The same CMYK
    // samples without the marker are ink amounts: all but the last block
    // turn black.
    const std::string cmyk = test::read_file(FP_PLATFORM_FIXTURES "/cmyk_adobe.jpg");
    const std::string ycck = test::read_file(FP_PLATFORM_FIXTURES "/ycck_adobe.jpg");
    // FF EE is the APP14 marker, the segment in which Adobe's colour transform is recorded.
    const std::size_t app14 = cmyk.find("\xFF\xEE");
    ASSERT_NE(app14, std::string::npos);
    std::string unmarked = cmyk;
    // The segment's big-endian length counts its own two bytes but not the marker's two, hence the
    // 2 added. The casts to uint8_t keep bytes above 0x7F from turning negative before they are
    // joined.
    unmarked.erase(app14, 2 + std::size_t(std::uint8_t(cmyk[app14 + 2]) << 8 | std::uint8_t(cmyk[app14 + 3])));
    const bgr adobe[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {50, 150, 200}};
    // The last block follows from its samples read as ink. (200, 150, 50) is stored inverted as
    // 255, 191, 64 and black 200. Black ink of 200 leaves 55 of 255, so blue is 191 x 55 / 255 =
    // 41, green 64 x 55 / 255 = 14 and red 0.
    const bgr inks[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {41, 14, 0}};
    const struct {
        const char* name;
        const std::string& bytes;
        const bgr* blocks;
    } cases[] = {{"cmyk", cmyk, adobe}, {"ycck", ycck, adobe}, {"cmyk without the marker", unmarked, inks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        ASSERT_TRUE(decode(image, c.bytes, CXIMAGE_FORMAT_JPG)) << image.GetLastError();
        ASSERT_EQ(image.GetWidth(), 32u);
        ASSERT_EQ(image.GetHeight(), 8u);
        // Each sample is taken at the middle of its 8 x 8 block, at x = 4, 12, 20 and 28, away
        // from the edges between colours.
        for (int i = 0; i < 4; ++i) {
            // Within the error of a quality-90 JPEG.
            const bgr p = pixel_at(image, 8 * i + 4, 4);
            EXPECT_NEAR(p.b, c.blocks[i].b, 8) << "block " << i;
            EXPECT_NEAR(p.g, c.blocks[i].g, 8) << "block " << i;
            EXPECT_NEAR(p.r, c.blocks[i].r, 8) << "block " << i;
        }
    }
}

TEST(CxImage, DamagedFiles_AreRefusedByTheCheckThatFired)
{
    std::string png = test::solid_png(4, 4);
    std::string bmp = test::bmp_bytes(4, 4, 24, [](int, int) { return 0; });
    std::string huge_bmp = bmp;
    // The width is a little-endian field at byte 18: 40 42 0F 00 is 0x000F4240. The fourth byte is
    // already zero in a picture 4 wide.
    huge_bmp[18] = char(0x40), huge_bmp[19] = char(0x42), huge_bmp[20] = char(0x0F);  // width 1000000
    std::string wrong_magic = png;
    wrong_magic[1] = 'X';
    // The cut JPEG below is built with an explicit length of 11 because its header contains zero
    // bytes, at which a plain C string would end.
    struct row {
        const char* name;
        std::string bytes;
        DWORD type;
        const char* reason;
    } cases[] = {
        {"truncated png", png.substr(0, png.size() - 20), CXIMAGE_FORMAT_PNG, "damaged PNG file"},
        {"wrong magic", wrong_magic, CXIMAGE_FORMAT_PNG, "damaged PNG file"},
        {"empty", "", CXIMAGE_FORMAT_PNG, "damaged PNG file"},
        {"bmp of huge width", huge_bmp, CXIMAGE_FORMAT_BMP, "bad BMP size"},
        {"bmp truncated", bmp.substr(0, 60), CXIMAGE_FORMAT_BMP, "truncated BMP pixels"},
        // Refused from its header alone, before any pixel buffer exists.
        {"png of 100000 x 100000", test::png_raw(100000, 100000, 8, 2, std::string(1, '\0')), CXIMAGE_FORMAT_PNG, "bad PNG size"},
        {"png bytes read as jpeg", png, CXIMAGE_FORMAT_JPG, "damaged JPEG file"},
        {"jpeg cut after its header", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), CXIMAGE_FORMAT_JPG,
            "damaged JPEG file"},
        {"unknown type", png, CXIMAGE_FORMAT_UNKNOWN, "unsupported image format"},
    };
    for (row& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage image;
        EXPECT_FALSE(decode(image, c.bytes, c.type));
        // The exact text matters: a file refused by some other check than the one meant for it
        // fails the test.
        EXPECT_STREQ(image.GetLastError(), c.reason);
        EXPECT_FALSE(image.IsValid());
    }
}

TEST(CxImage, PngChunkLongerThanTheRestOfTheFile_IsRefusedBeforeAnythingIsAllocatedForIt)
{
    // A 1 x 1 picture, then a chunk that declares 0x7FFFFFF0 bytes and
    // holds a hundred; critical, ancillary and unknown kinds alike.
    for (const char* type : {"IDAT", "tEXt", "zTXt", "iCCP", "eXIf", "sPLT", "zzZz", "PLTE"}) {
        SCOPED_TRACE(type);
        std::string png = test::png_raw(1, 1, 8, 2, "");
        // A PNG chunk begins with its length, then its type, so the false length goes in before
        // the four letters.
        test::put_be(png, 0x7FFFFFF0u);
        png += type;
        png += std::string(100, 'a');
        // The child reports by throwing: the message becomes result.reason. A picture that opened
        // gives "test.opened", which cannot match the expected text below.
        const test::child_result result = test::run_in_child([&] {
            CxImage image;
            if (decode(image, png, CXIMAGE_FORMAT_PNG) || image.IsValid())
                throw Exception("error", "test.opened");
            // The text is copied because image is destroyed as the exception leaves the lambda;
            // static keeps the copy alive beyond that.
            static std::string reason;
            reason = image.GetLastError();
            throw Exception("error", reason.c_str());
        });
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.reason, "damaged PNG file");
        // The declared length is just under 2 GB, so this limit leaves ample room for ordinary
        // decoding and none for a buffer of that length.
        EXPECT_LT(result.peak_growth, 64 * megabyte);
    }
}

TEST(CxImage, Resample_IsBilinearBetweenPixelCentres)
{
    CxImage image(2, 1, 24);
    ASSERT_TRUE(image.AlphaCreate());
    BYTE* row = image.GetBits(0);
    // Only blue is set and compared. Alpha falls as blue rises, so the two channels cannot be
    // mistaken for each other.
    row[0] = 0, row[3] = 200;  // blue: 0 then 200
    *image.AlphaGetPointer(0, 0) = 255, *image.AlphaGetPointer(1, 0) = 55;
    CxImage wide;
    ASSERT_TRUE(image.Resample(4, 2, 0, &wide));
    ASSERT_EQ(wide.GetWidth(), 4u);
    ASSERT_EQ(wide.GetHeight(), 2u);
    // Target centres 0.5, 1.5, 2.5, 3.5 map to source -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    const int blue[] = {0, 50, 150, 200};
    // Target column 1 lies at source 0.25: blue is 0.75 x 0 + 0.25 x 200 = 50 and alpha 0.75 x 255
    // + 0.25 x 55 = 205. Both target rows are alike because the source has a single row.
    const int alpha[] = {255, 205, 105, 55};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(wide.GetBits(DWORD(y))[x * 3], blue[x]) << x;
            EXPECT_EQ(*wide.AlphaGetPointer(x, y), alpha[x]) << x;
        }
    // A width of zero must be reported as a failure.
    EXPECT_FALSE(image.Resample(0, 5, 0, &wide));
}

TEST(CxImage, TypeComesFromTheLowerCasedExtension)
{
    EXPECT_EQ(image_type_from_extension("a/B.BMP"), DWORD(CXIMAGE_FORMAT_BMP));
    EXPECT_EQ(image_type_from_extension("x.Png"), DWORD(CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(image_type_from_extension("x.jpeg"), DWORD(CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image_type_from_extension("x.JPG"), DWORD(CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image_type_from_extension("x.gif"), DWORD(CXIMAGE_FORMAT_UNKNOWN));
    // Without a dot there is no extension, even when the whole name spells one.
    EXPECT_EQ(image_type_from_extension("png"), DWORD(CXIMAGE_FORMAT_UNKNOWN));
}

TEST(CxImage, HostileHeaders_AreRefusedWithoutAnImageOfTheirSize)
{
    // 30000 x 30000 claimed by a 57-byte PNG (RGBA, no data) and a baseline
    // JPEG of a few hundred bytes: 3.6 and 0.9 GB if believed.
    const std::string fixtures = FP_PLATFORM_FIXTURES;
    // The PNG is expected to fail as damaged, not with the "bad PNG size" of the 100000 x 100000
    // picture: its size is accepted and the missing data is what stops it.
    const struct {
        const char* file;
        DWORD type;
        const char* reason;
    } cases[] = {
        {"rgba_30000.png", CXIMAGE_FORMAT_PNG, "damaged PNG file"},
        {"grey_30000.jpg", CXIMAGE_FORMAT_JPG, "damaged JPEG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes;
        ASSERT_TRUE(platform::read_whole_file((fixtures + "/" + c.file).c_str(), bytes));
        // Begun only after the file has been read, so that the file's own bytes are not counted as
        // the decoder's.
        test::peak_memory memory;
        CxImage image;
        EXPECT_FALSE(decode(image, bytes, c.type));
        EXPECT_STREQ(image.GetLastError(), c.reason);
        EXPECT_LT(memory.grown(), 16 * megabyte);
    }
}

TEST(CxImage, LargePng_IsHeldOnceWhileDecoding)
{
    // 3072 x 3072 RGBA: the image takes 36 MB (colour and its alpha plane);
    // a second copy of the pixels while decoding would take as much again.
    const std::string bytes = streamed_rgba_png(3072, 3072);
    test::peak_memory memory;
    CxImage image;
    ASSERT_TRUE(decode(image, bytes, CXIMAGE_FORMAT_PNG)) << image.GetLastError();
    // 3072 x 3072 x 4 bytes is 36 MB. The limit is one and a half times that: it allows working
    // buffers but not the 72 MB of two copies.
    EXPECT_LT(memory.grown(), 54 * megabyte);
    // Opposite corners show that decoding went through to the last row and did not stop early
    // within the memory limit.
    EXPECT_EQ(pixel_at(image, 3071, 3071).b, 50);
    EXPECT_EQ(pixel_at(image, 0, 0).r, 200);
    EXPECT_EQ(alpha_at(image, 17, 3000), 150);
}
