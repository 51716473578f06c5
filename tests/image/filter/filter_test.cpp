// The tone-curve and HSV filters: preview from the saved tiles, commit with
// one undo step, cancel, and the selection blend.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/geometry/color.h"
#include "image/document/doc_fixture.h"
#include "image/filter/filter.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/clock.h"

namespace paint {
namespace {

// A varied but repeatable pixel: every channel moves with x and y.
void sample_pixel(int column, int x, int y, unsigned char* p)
{
    // Column 1 or 2 can push this sum past 255, and the cast then wraps it: column 2 at x = 63
    // gives 266, stored as 10. The other three channels stay in range for x and y up to 63. The
    // tile row is not an input, so tiles of one column hold the same pixels.
    p[0] = std::uint8_t(x * 4 + column * 7);
    p[1] = std::uint8_t(y * 3 + x);
    p[2] = std::uint8_t(255 - x * 2 - y);
    p[3] = std::uint8_t(128 + y);
}

class FilterTest : public doc_fixture::doc_test {
protected:
    FilterTest()
    {
        // Time stands still at now = 0 unless a test changes it, so a preview step cannot run out
        // of budget by accident.
        platform::set_clock([this] { return now; });
        layer = add_layer(doc.get());
        doc->current = layer;
        // Tiles (0, 0), (2, 0) and (1, 1) hold pixels; the others are empty.
        for (auto [column, row] : {std::pair{0, 0}, {2, 0}, {1, 1}})
            doc_fixture::fill_tile_with(&app.mgr, layer->base_tile(column, row),
                [c = column](int x, int y, unsigned char* p) { sample_pixel(c, x, y, p); });
    }
    // The clock callback captures this, so it has to be removed before the fixture's members are
    // gone.
    ~FilterTest() override { platform::set_clock(nullptr); }

    // Pixel (x, y) of layer tile (column, row).
    std::vector<unsigned char> pixel(int column, int row, int x, int y) const
    {
        unsigned char px[4];
        doc_fixture::tile_pixel(layer->base_tile(column, row), x, y, px);
        return {px[0], px[1], px[2], px[3]};
    }
    // What the constructor stored at (x, y) of a filled tile in this column; it holds only for the
    // three filled tiles.
    static std::vector<unsigned char> expected(int column, int x, int y)
    {
        unsigned char p[4];
        sample_pixel(column, x, y, p);
        return {p[0], p[1], p[2], p[3]};
    }
    static void invert_curve(Filter& f)
    {
        // Inverting twice gives the input back, so a tile filtered twice by mistake shows up as
        // unfiltered. Only the master table changes; the alpha table keeps its initial values.
        for (int i = 0; i < 256; ++i)
            f.master[i] = std::uint8_t(255 - i);
    }
    void finish(Filter& f)
    {
        std::int32_t budget = 1000;
        bool finished = true;
        f.preview_step(budget, finished);
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(finished);
    }

    // The initializer runs before the constructor body, which needs the picture for add_layer. 192
    // x 128 pixels make 3 x 2 tiles of 64.
    std::unique_ptr<Pic> doc = make_pic(192, 128);
    Layer* layer = nullptr;
    std::uint32_t now = 0;
};

TEST_F(FilterTest, IdentityCommitKeepsPixelsAndRecordsEverySavedTile)
{
    std::vector<std::vector<unsigned char>> before;
    for (int y = 0; y < 64; y += 9)
        before.push_back(pixel(0, 0, y, y));
    const int undo_size = doc->undo_list.size();
    {
        // The filter is destroyed at the end of this scope, so the checks below see only what the
        // commit left in the document.
        Filter f(layer);
        f.commit();
    }
    for (int y = 0, i = 0; y < 64; y += 9, ++i)
        EXPECT_EQ(pixel(0, 0, y, y), before[i]);
    ASSERT_EQ(doc->undo_list.size(), undo_size + 1);
    auto* record = dynamic_cast<UndoPaintData*>(doc->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, undo_kind_paint);
    EXPECT_EQ(record->layer, layer);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const bool had = (column == 0 && row == 0) || (column == 2 && row == 0) || (column == 1 && row == 1);
            EXPECT_EQ(record->saved_flags->get(column, row), had ? 1 : 0);
            EXPECT_EQ(record->saved->tile_at(column, row)->data != nullptr, had);
        }
    // Taken before the undo, which moves this buffer out of the record.
    unsigned char* kept = record->saved->tile_at(2, 0)->data;
    EXPECT_EQ(doc->undo(), undo_kind_paint);
    EXPECT_EQ(layer->base_tile(2, 0)->data, kept);  // the saved buffer is back in the layer
    EXPECT_EQ(pixel(2, 0, 10, 20), expected(2, 10, 20));
    EXPECT_EQ(layer->base_tile(0, 1)->data, nullptr);  // empty tiles stay empty
}

TEST_F(FilterTest, InvalidateFiltersAgainFromTheSavedTiles)
{
    Filter f(layer);
    invert_curve(f);
    finish(f);
    // The input is 3 * 4 + 0 * 7 = 12, so one inversion gives 243.
    EXPECT_EQ(pixel(0, 0, 3, 5)[0], 255 - 12);
    finish(f);  // unchanged tables: nothing is filtered twice
    EXPECT_EQ(pixel(0, 0, 3, 5)[0], 255 - 12);
    // Forces a second pass with the same tables. Reading the saved tiles gives 243 again; reading
    // the layer's current pixels would give 12.
    f.invalidate();
    finish(f);
    EXPECT_EQ(pixel(0, 0, 3, 5)[0], 255 - 12);  // inverted once, not back again
    EXPECT_EQ(pixel(0, 0, 3, 5)[3], 133);       // the alpha curve is the identity
}

TEST_F(FilterTest, PreviewStopsBetweenRowsAndCancelRestoresWhatWasFiltered)
{
    Filter f(layer);
    invert_curve(f);
    // Each reading moves time on by 20, more than the whole budget of 15, so the step runs out at
    // its first check and leaves the remaining row for a later call.
    platform::set_clock([this] { return now += 20; });
    std::int32_t budget = 15;
    bool finished = true;
    f.preview_step(budget, finished);
    EXPECT_FALSE(finished);
    // An overrun budget comes back as 0, not as a negative number.
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(f.states->at(0, 0)->changed, 1);
    EXPECT_EQ(f.states->at(2, 0)->changed, 1);
    EXPECT_EQ(f.states->at(1, 1)->changed, 0);  // the second row waits
    EXPECT_EQ(pixel(2, 0, 1, 1)[0], 255 - 18);
    f.restore();
    EXPECT_EQ(pixel(2, 0, 1, 1), expected(2, 1, 1));
    EXPECT_EQ(pixel(0, 0, 0, 0), expected(0, 0, 0));
    // This tile was never filtered, so restore must leave it as it was.
    EXPECT_EQ(pixel(1, 1, 7, 7), expected(1, 7, 7));
}

TEST_F(FilterTest, SelectionBlendsAndLeavesUnselectedTilesAlone)
{
    // Half of tile (0, 0) at 128, the rest of the picture unselected.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            doc->selection->at(x, y) = 128;
    doc->selection_exists = 1;
    Filter f(layer);
    invert_curve(f);
    // A zero alpha curve makes the filter change alpha too, so the blend is checked on all four
    // channels.
    for (int i = 0; i < 256; ++i)
        f.alpha[i] = 0;
    finish(f);
    const std::vector<unsigned char> in = expected(0, 5, 2);
    // Weight of the original pixel in 16 bits. 257 stretches 0..255 to 0..65535, so s = 128 leaves
    // 65535 - 32896 = 32639.
    const int e = 65535 - 128 * 257;
    std::vector<unsigned char> want(4);
    for (int c = 0; c < 4; ++c) {
        const int filtered = c == 3 ? 0 : 255 - in[c];
        // The blue byte is 20 and its inverse 235: (-215 * 32639 + 256) >> 16 is -108, giving 127.
        // The added 256 makes s = 0 return the input exactly; without it a difference of 1 would
        // shift down to 0.
        want[c] = std::uint8_t(filtered + (((in[c] - filtered) * e + 256) >> 16));
    }
    EXPECT_EQ(pixel(0, 0, 5, 2), want);
    EXPECT_EQ(pixel(0, 0, 40, 2), expected(0, 40, 2));  // s = 0 keeps its value
    EXPECT_EQ(pixel(2, 0, 5, 2), expected(2, 5, 2));    // a tile without selected pixels
}

TEST_F(FilterTest, HsvMatchesTheReferenceAndKeepsAlphaAndUnselectedPixels)
{
    // Three zones: fully selected for x below 20, partly selected at 77 on row 0 only, and
    // unselected elsewhere.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 20; ++x)
            doc->selection->at(x, y) = 255;
    for (int x = 20; x < 40; ++x)
        doc->selection->at(x, 0) = 77;
    doc->selection_exists = 1;
    c_filter_hsv f(layer);
    for (int h = 0; h < 360; ++h)
        f.hue[h] = (h + 120) % 360;
    finish(f);
    // The steps start at y = 0, so the partly selected row is among the samples.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 3) {
            unsigned char in[4];
            sample_pixel(0, x, y, in);
            const int s = doc->selection->at(x, y);
            std::vector<unsigned char> want = {in[0], in[1], in[2], in[3]};
            if (s != 0) {
                c_hsv hsv;
                // Pixels are stored blue, green, red, alpha, hence the reversed indexes here and
                // the b, g, r order of mapped.
                rgb_to_hsv(hsv, RGB(in[2], in[1], in[0]));
                const Rgb f_rgb = hsv_to_rgb_packed((hsv.h + 120) % 360, hsv.s | (hsv.v << 8));
                const int mapped[3] = {f_rgb.b, f_rgb.g, f_rgb.r};
                // Alpha is left out because the HSV filter must not change it. The weight equals
                // 65535 - s * 257, so s = 255 yields exactly the mapped colour.
                for (int c = 0; c < 3; ++c)
                    want[c] = std::uint8_t(mapped[c] + (((in[c] - mapped[c]) * (255 - s) * 257 + 256) >> 16));
            }
            EXPECT_EQ(pixel(0, 0, x, y), want) << x << "," << y;
        }
}

}  // namespace
}  // namespace paint
