// 24-bit DIBs read from and written to image files: the fitting loader's
// sizes, missing and damaged files left alone, save and resample.
#include "foundation/dib_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/settings/setting_values.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "support/image_files.h"
#include "support/temp_dir.h"
#include "support/throw_reason.h"

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and a loader on
// the next line sees the whole content. Binary mode keeps newline bytes in image data from being
// translated.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The limit is a global, so it is saved before the constructor body changes it and put back by the
// destructor, even when an ASSERT leaves the test early.
struct max_brush_size_scope {
    double saved = paint::max_brush_size;
    explicit max_brush_size_scope(double value) { paint::max_brush_size = value; }
    ~max_brush_size_scope() { paint::max_brush_size = saved; }
};

}  // namespace

TEST(DibFiles, LoadFit_ScalesTheShorterSideToTheLengthWithinTheLimits)
{
    test::temp_dir dir;
    max_brush_size_scope max(400);
    struct row {
        int w, h, fit_w, fit_h;
    } cases[] = {
        {40, 20, 96, 48},      // small: shorter side becomes 48
        {100, 50, 100, 50},    // large enough: kept
        {1000, 800, 600, 480}, // longer side above 1.5 x 400
        {3000, 100, 600, 20},
        {10, 1000, 6, 600},    // scaling up would reach 2000 (4800): kept, then limited
    };
    // A 40 x 20 image grows by 48 / 20 = 2.4 to 96 x 48, while 1000 x 800 shrinks by 600 / 1000 =
    // 0.6 to 600 x 480.
    for (const row& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string path = dir.file("tip.png");
        write_file(path, test::solid_png(c.w, c.h, 7, 8, 9));
        c_dib24 dib;
        load_dib24_fit(&dib, path.c_str(), 48);
        ASSERT_EQ(dib.width, c.fit_w);
        ASSERT_EQ(dib.height, c.fit_h);
        // The far corner is read because a scaler that stopped one row or column short would show
        // there first.
        const BYTE* p = dib.pixel_ptr(c.fit_w - 1, c.fit_h - 1);
        EXPECT_EQ(p[0], 7);
        EXPECT_EQ(p[2], 9);
    }
}

TEST(DibFiles, MissingOrUndecodableFiles_LeaveTheDibUntouched)
{
    test::temp_dir dir;
    write_file(dir.file("bad.png"), "not a png at all");
    write_file(dir.file("empty.bmp"), "");
    // The header claims 100000 x 100000 pixels, which at three bytes each is 30,000,000,000 bytes,
    // so the size has to be refused without an exception reaching the caller.
    write_file(dir.file("huge.png"), test::png_raw(100000, 100000, 8, 2, std::string(1, '\0')));
    // The bytes are a valid PNG under a .gif name, so a loader that looked only at the content
    // would fill the DIB and fail here.
    write_file(dir.file("good.gif"), test::solid_png(4, 4));
    for (const char* name : {"missing.png", "bad.png", "empty.bmp", "huge.png", "good.gif"}) {
        SCOPED_TRACE(name);
        c_dib24 a, b;
        load_dib24(&a, dir.file(name).c_str());
        load_dib24_fit(&b, dir.file(name).c_str(), 48);
        EXPECT_EQ(a.bits, nullptr);
        EXPECT_EQ(b.bits, nullptr);
        EXPECT_EQ(b.width, 0);
    }
}

TEST(DibFiles, SaveThenLoad_IsTheSameImage)
{
    test::temp_dir dir;
    c_dib24 dib;
    // Seven pixels take 21 bytes in a 24-byte row; the comparison below covers just those 21 and
    // leaves the padding out.
    ASSERT_TRUE(dib.create(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // One channel follows x, one follows y and one mixes both, so mirrored rows, flipped
            // columns or swapped channels all change the bytes. The largest values, 180, 160 and
            // 7, fit a byte.
            BYTE* p = dib.pixel_ptr(x, y);
            p[0] = BYTE(x * 30), p[1] = BYTE(y * 40), p[2] = BYTE(x ^ y);
        }
    // The upper-case name checks that the extension is matched without regard to case, for saving
    // and for loading.
    for (const char* name : {"t.bmp", "t.png", "T.PNG"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(save_dib24(dir.file(name).c_str(), &dib), 0);
        c_dib24 back;
        load_dib24(&back, dir.file(name).c_str());
        ASSERT_EQ(back.width, 7);
        ASSERT_EQ(back.height, 5);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(0, std::memcmp(back.pixel_ptr(0, y), dib.pixel_ptr(0, y), 21)) << "row " << y;
    }
    // An extension that cannot be written and a null DIB are both reported by a 0 result, and the
    // refused .gif must leave no file behind.
    EXPECT_EQ(save_dib24(dir.file("t.gif").c_str(), &dib), 0);
    EXPECT_EQ(save_dib24(dir.file("n.png").c_str(), nullptr), 0);
    EXPECT_FALSE(FileExists(dir.file("t.gif").c_str()));
    // A DIB that exists already cannot be loaded into.
    EXPECT_THROW_REASON(load_dib24(&dib, dir.file("t.png").c_str()), "error", "dib.created_twice");
}

TEST(DibFiles, Resample_MakesANewDibOfTheAskedSize)
{
    c_dib24 dib;
    ASSERT_TRUE(dib.create(64, 32));
    dib.fill(200, 100, 50);
    // The new size is taken literally: 64 x 32 becomes a square, with no attempt to keep the
    // proportions.
    auto small = resample_dib24(&dib, 32, 32);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 32);
    EXPECT_EQ(small->height, 32);
    // Averaging equal pixels gives the same colour back, so the check holds for whatever filter is
    // used and pins only the size and the channel order.
    const BYTE* p = small->pixel_ptr(31, 31);
    EXPECT_EQ(p[0], 50);  // blue, green, red of (200, 100, 50)
    EXPECT_EQ(p[2], 200);
    EXPECT_EQ(resample_dib24(nullptr, 32, 32), nullptr);
}

TEST(DibFiles, FileAge_GrowsWhenAFileIsWrittenAgain)
{
    test::temp_dir dir;
    std::string path = dir.file("a.png");
    EXPECT_EQ(FileAge(path.c_str()), -1);
    write_file(path, "1");
    long long first = FileAge(path.c_str());
    EXPECT_GT(first, 0);
    // The pause lets the file clock move on between the writes. The strict comparison below also
    // needs an age finer than whole seconds, since both writes usually fall within the same one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    write_file(path, "2");
    EXPECT_GT(FileAge(path.c_str()), first);
    // A directory gives the same -1 as a missing file.
    EXPECT_EQ(FileAge(dir.path().c_str()), -1);
}
