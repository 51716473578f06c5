// The reduced display caches: sizes, the columns each level computes (the
// 1/8 level from the 1/4 image's extent), box averages against a reference,
// and updates only when a tile's change count moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/dib.h"
#include "image/display/dib_cache.h"
#include "image/document/doc_fixture.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;

class DibCacheTest : public doc_test {};

// A plain RGB image: w x h, 3 bytes per pixel, rows from the top.
struct plain_image {
    int w, h;
    std::vector<int> px;
    int& at(int x, int y, int k) { return px[(std::size_t(y) * w + x) * 3 + k]; }
};

plain_image copy_of(const c_dib24_base* dib)
{
    plain_image img{dib->width, dib_rows(dib), {}};
    img.px.resize(std::size_t(img.w) * img.h * 3);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            for (int k = 0; k < 3; ++k)
                img.at(x, y, k) = dib_row(dib, y)[3 * x + k];
    return img;
}

plain_image framed(int w, int h)
{
    plain_image img{w, h, std::vector<int>(std::size_t(w) * h * 3, 255)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || x >= w - 2 || y == 0 || y >= h - 2)
                for (int k = 0; k < 3; ++k)
                    img.at(x, y, k) = 117;
    return img;
}

// The next level: every output pixel the average of a 2 x 2 block.
plain_image reduce(plain_image& src, int w, int h, int divisor, int out_w, int out_h)
{
    plain_image out = framed(w / divisor + 3, h / divisor + 3);
    for (int y = 0; y < out_h; ++y)
        for (int x = 0; x < out_w; ++x)
            for (int k = 0; k < 3; ++k)
                out.at(x + 1, y + 1, k) = (src.at(2 * x + 1, 2 * y + 1, k) + src.at(2 * x + 2, 2 * y + 1, k)
                                              + src.at(2 * x + 1, 2 * y + 2, k) + src.at(2 * x + 2, 2 * y + 2, k))
                    >> 2;
    return out;
}

TEST_F(DibCacheTest, Widths_ReduceEveryColumnAtEveryLevel)
{
    const int widths[] = {1, 60, 64, 65, 100, 130};
    const int height = 70;
    for (int w : widths) {
        SCOPED_TRACE("width " + std::to_string(w));
        auto pic = make_pic(w, height);
        std::mt19937 rng{static_cast<unsigned>(w)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    dib_row(pic->composite, y + 1)[3 * (x + 1) + k] = static_cast<BYTE>(rng() % 200);
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                pic->mark_tile_dirty(nullptr, c, r);
                for (const auto& cache : pic->reduced)
                    cache->update_tile(c, r);
            }

        const int extent2 = (w + 1) / 2, extent4 = (w + 3) / 4, extent8 = (extent4 + 1) / 2;
        EXPECT_EQ(pic->reduced[0]->output_extent(w), extent2);
        EXPECT_EQ(pic->reduced[2]->output_extent(w), extent8);
        plain_image full = copy_of(pic->composite.get());
        plain_image half = reduce(full, w, height, 2, extent2, (height + 1) / 2);
        plain_image quarter = reduce(half, w, height, 4, extent4, (height + 3) / 4);
        plain_image eighth = reduce(quarter, w, height, 8, extent8, ((height + 3) / 4 + 1) / 2);
        EXPECT_EQ(copy_of(pic->reduced[0]->image.get()).px, half.px);
        EXPECT_EQ(copy_of(pic->reduced[1]->image.get()).px, quarter.px);
        EXPECT_EQ(copy_of(pic->reduced[2]->image.get()).px, eighth.px);
        // The last column of the 1/8 image is drawn: it is no longer white
        // or frame grey alone.
        const plain_image e = copy_of(pic->reduced[2]->image.get());
        EXPECT_EQ(e.w, w / 8 + 3);
        plain_image last = copy_of(pic->reduced[2]->image.get());
        EXPECT_EQ(last.at(extent8, 1, 0), eighth.at(extent8, 1, 0));
        EXPECT_NE(last.at(extent8, 1, 0), 255);
    }
}

TEST_F(DibCacheTest, EdgeCasesOfThePart)
{
    auto pic = make_pic(100, 10);
    EXPECT_EQ(pic->reduced[0]->image->width, 53);
    auto pic65 = make_pic(65, 8);
    EXPECT_EQ(pic65->reduced[2]->output_extent(65), 9);
    EXPECT_EQ(pic65->reduced[2]->image->width, 11);

    // Tile column 1 of a 100-pixel picture gives 1/2 output columns 32..49.
    for (int x = 0; x < 100; ++x)
        std::memset(dib_row(pic->composite, 3) + 3 * (x + 1), 0, 3);
    std::memset(dib_row(pic->composite, 4), 0, std::size_t(103) * 3);
    pic->mark_tile_dirty(nullptr, 1, 0);
    pic->reduced[0]->update_tile(1, 0);
    const BYTE* row = dib_row(pic->reduced[0]->image, 2);
    for (int x = 0; x < 53; ++x) {
        const bool in = x >= 33 && x <= 50;  // output columns 32..49 at DIB x + 1
        EXPECT_EQ(row[3 * x] < 117, in) << x;
    }
}

TEST_F(DibCacheTest, RecomputesOnlyWhenTheChangeCountMoved)
{
    auto pic = make_pic(64, 64);
    c_dib_cache* half = pic->reduced[0].get();
    half->update_tile(0, 0);  // count 0 against version -1: computed
    const BYTE before = dib_row(half->image, 1)[3];
    std::memset(dib_row(pic->composite, 1), 0, std::size_t(67) * 3);
    std::memset(dib_row(pic->composite, 2), 0, std::size_t(67) * 3);
    half->update_tile(0, 0);
    EXPECT_EQ(dib_row(half->image, 1)[3], before);
    pic->mark_tile_dirty(nullptr, 0, 0);
    half->update_tile(0, 0);
    EXPECT_EQ(dib_row(half->image, 1)[3], 0);
    half->update_tile(5, 0);  // outside: nothing
    half->update_tile(-1, 0);

    EXPECT_NO_THROW(half->check_size(64, 64));
    EXPECT_NO_THROW(half->check_size(65, 65));  // 65 / 2 = 32 as well
    EXPECT_THROW_REASON(half->check_size(66, 64), "error", "dib_cache.size_mismatch");
    EXPECT_THROW_REASON(c_dib_cache(pic.get(), 64, 64, 3), "error", "dib_cache.bad_divisor");
}

// A recomposite makes the 1/2 copy from the composited tile's four-byte
// pixels where the tile's block reads only the picture's own pixels, and
// from the composite at an odd edge: either way, the bytes the copy from the
// composite gives (the reference), on pictures with partial and odd-sized
// edge tiles. Pixels of the tile outside the picture are random too.
TEST_F(DibCacheTest, HalfCopyFromATilesPixelsEqualsTheCopyFromTheComposite)
{
    const int sizes[][2] = {{64, 64}, {100, 70}, {65, 66}, {130, 129}, {1, 1}, {2, 3}, {128, 64}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto pic = make_pic(w, h);
        c_dib_cache* half = pic->reduced[0].get();
        EXPECT_FALSE(pic->reduced[1]->update_tile_from_pixels(0, 0, nullptr));
        std::mt19937 rng{static_cast<unsigned>(w * 1000 + h)};
        std::vector<unsigned char> pixels(std::size_t(64 * 64 * 4));
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                for (unsigned char& b : pixels)
                    b = static_cast<unsigned char>(rng());
                const int count = std::min(64, w - 64 * c), rows = std::min(64, h - 64 * r);
                for (int i = 0; i < rows; ++i)
                    for (int x = 0; x < count; ++x)
                        for (int k = 0; k < 3; ++k)
                            dib_row(pic->composite, 64 * r + 1 + i)[3 * (64 * c + 1 + x) + k] =
                                pixels[std::size_t(4 * (64 * i + x) + k)];
                pic->mark_tile_dirty(nullptr, c, r);
                const bool inside = 2 * std::min((w + 1) / 2, 32 * c + 32) <= w
                    && 2 * std::min((h + 1) / 2, 32 * r + 32) <= h;
                EXPECT_EQ(half->update_tile_from_pixels(c, r, pixels.data()), inside) << c << ", " << r;
                if (!inside)
                    half->update_tile(c, r);
                const plain_image made = copy_of(half->image.get());
                // Nothing new to make until the tile changes again.
                EXPECT_TRUE(!inside || half->update_tile_from_pixels(c, r, nullptr));
                pic->mark_tile_dirty(nullptr, c, r);
                half->update_tile(c, r);
                ASSERT_EQ(made.px, copy_of(half->image.get()).px) << "tile " << c << ", " << r;
            }
    }
}

TEST_F(DibCacheTest, FramedDibAndRowFills)
{
    std::unique_ptr<c_dib24> dib(make_framed_dib(6, 5));
    EXPECT_EQ(dib_row(dib.get(), 0)[0], 117);
    EXPECT_EQ(dib_row(dib.get(), 1)[3 * 1], 255);
    EXPECT_EQ(dib_row(dib.get(), 1)[3 * 4], 117);
    EXPECT_EQ(dib_row(dib.get(), 3)[3 * 2], 117);
    fill_dib_row(dib.get(), 2, RGB(1, 2, 3));
    EXPECT_EQ(dib_row(dib.get(), 2)[0], 3);
    EXPECT_EQ(dib_row(dib.get(), 2)[2], 1);
    fill_dib_column(dib.get(), 1, RGB(9, 8, 7));
    EXPECT_EQ(dib_row(dib.get(), 4)[3], 7);
    EXPECT_EQ(dib_row(dib.get(), 4)[5], 9);
}

// Recompositing brings only the 1/2 copy up to date at once; the 1/4 and
// 1/8 copies follow over the tiles asked for, each from the one above it,
// to the bytes of the whole chain reduced anew.
TEST_F(DibCacheTest, CoarserCopiesFollowOverTheTilesAskedFor)
{
    const int w = 200, h = 150;  // 4 x 3 tiles
    auto pic = make_pic(w, h);
    std::mt19937 rng{7};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                dib_row(pic->composite, y + 1)[3 * (x + 1) + k] = static_cast<BYTE>(rng() % 250);
    for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_columns; ++c) {
            pic->mark_tile_dirty(nullptr, c, r);
            pic->reduced[0]->update_tile(c, r);
        }
    plain_image full = copy_of(pic->composite.get());
    plain_image half = reduce(full, w, h, 2, (w + 1) / 2, (h + 1) / 2);
    plain_image quarter = reduce(half, w, h, 4, (w + 3) / 4, (h + 3) / 4);
    plain_image eighth = reduce(quarter, w, h, 8, ((w + 3) / 4 + 1) / 2, ((h + 3) / 4 + 1) / 2);
    plain_image untouched4 = copy_of(pic->reduced[1]->image.get());
    plain_image untouched8 = copy_of(pic->reduced[2]->image.get());

    // Tiles (1, 0) and (2, 0) to 1/4: their 16 x 16 blocks, nothing else,
    // and nothing of the 1/8 copy.
    pic->update_reduced_copies(4, 1, 0, 3, 1);
    plain_image now4 = copy_of(pic->reduced[1]->image.get());
    for (int y = 0; y < now4.h; ++y)
        for (int x = 0; x < now4.w; ++x) {
            const bool asked = x >= 17 && x <= 48 && y >= 1 && y <= 16;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(now4.at(x, y, k), asked ? quarter.at(x, y, k) : untouched4.at(x, y, k)) << x << "," << y;
        }
    EXPECT_EQ(copy_of(pic->reduced[2]->image.get()).px, untouched8.px);

    // Everything to 1/8, the grid's edges passed as they are clipped.
    pic->update_reduced_copies(8, -1, -1, 9, 9);
    EXPECT_EQ(copy_of(pic->reduced[0]->image.get()).px, half.px);
    EXPECT_EQ(copy_of(pic->reduced[1]->image.get()).px, quarter.px);
    EXPECT_EQ(copy_of(pic->reduced[2]->image.get()).px, eighth.px);

    // A tile changed again: its blocks follow, once asked for.
    for (int k = 0; k < 3; ++k)
        dib_row(pic->composite, 70)[3 * 70 + k] = 0;
    pic->mark_tile_dirty(nullptr, 1, 1);
    pic->reduced[0]->update_tile(1, 1);
    full = copy_of(pic->composite.get());
    half = reduce(full, w, h, 2, (w + 1) / 2, (h + 1) / 2);
    quarter = reduce(half, w, h, 4, (w + 3) / 4, (h + 3) / 4);
    eighth = reduce(quarter, w, h, 8, ((w + 3) / 4 + 1) / 2, ((h + 3) / 4 + 1) / 2);
    EXPECT_NE(copy_of(pic->reduced[2]->image.get()).px, eighth.px);
    pic->update_reduced_copies(8, 0, 0, pic->tile_columns, pic->tile_rows);
    EXPECT_EQ(copy_of(pic->reduced[1]->image.get()).px, quarter.px);
    EXPECT_EQ(copy_of(pic->reduced[2]->image.get()).px, eighth.px);
}

// Over pictures of many tiles (the tiles then go to the workers in runs of
// neighbours), every copy equals the whole chain reduced anew: after the
// first update, and after a scattered few tiles changed again, whose runs
// pass over tiles that did not.
TEST_F(DibCacheTest, CoarserCopiesOfManyTilesFollowTheWholeChain)
{
    struct size_case {
        int w, h;
    };
    for (const size_case sc : {size_case{2101, 1299}, size_case{1600, 2050}}) {
        SCOPED_TRACE(std::to_string(sc.w) + " x " + std::to_string(sc.h));
        const int w = sc.w, h = sc.h;
        auto pic = make_pic(w, h);
        std::mt19937 rng{11};
        auto paint_tile = [&](int c, int r) {
            for (int y = 64 * r; y < std::min(h, 64 * r + 64); ++y)
                for (int x = 64 * c; x < std::min(w, 64 * c + 64); ++x)
                    for (int k = 0; k < 3; ++k)
                        dib_row(pic->composite, y + 1)[3 * (x + 1) + k] = static_cast<BYTE>(rng() % 250);
            pic->mark_tile_dirty(nullptr, c, r);
            pic->reduced[0]->update_tile(c, r);
        };
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                paint_tile(c, r);
        auto expect_whole_chain = [&] {
            plain_image full = copy_of(pic->composite.get());
            plain_image half = reduce(full, w, h, 2, (w + 1) / 2, (h + 1) / 2);
            plain_image quarter = reduce(half, w, h, 4, (w + 3) / 4, (h + 3) / 4);
            plain_image eighth = reduce(quarter, w, h, 8, ((w + 3) / 4 + 1) / 2, ((h + 3) / 4 + 1) / 2);
            EXPECT_EQ(copy_of(pic->reduced[1]->image.get()).px, quarter.px);
            EXPECT_EQ(copy_of(pic->reduced[2]->image.get()).px, eighth.px);
        };
        pic->update_reduced_copies(8, 0, 0, pic->tile_columns, pic->tile_rows);
        expect_whole_chain();
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c)
                if ((3 * c + r) % 7 == 0 || c == pic->tile_columns - 1)
                    paint_tile(c, r);
        pic->update_reduced_copies(8, 0, 0, pic->tile_columns, pic->tile_rows);
        expect_whole_chain();
    }
}

}  // namespace
}  // namespace paint
