// Combining masks with the document's selection: the three modes at full and
// partial strength, which tiles are visited and saved, and the rectangle.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/mask/selection_combine.h"

namespace paint {
namespace {

using namespace doc_fixture;

// Notes which tiles the combine functions ask to back up. The override keeps no pixels, and the
// set drops repeats and order, so the tests check which tiles were saved but not how often.
class recording_pic : public Pic {
public:
    using Pic::Pic;
    void backup_selection_tile(int column, int row) override { saved.insert({column, row}); }
    std::set<std::pair<int, int>> saved;
};

class SelectionCombineTest : public doc_test {
protected:
    // Each call builds a new picture, so its saved set starts empty.
    std::unique_ptr<recording_pic> make(int w, int h) { return std::make_unique<recording_pic>(&app.mgr, w, h); }
};

TEST_F(SelectionCombineTest, Modes_PerPixel)
{
    // Strength is in 256ths, so 256 is full and 128 is half; s is the selection byte before the
    // call and m the mask byte.
    struct mode_case {
        const char* what;
        bool subtract, replace;
        int opacity, s, m, expect;
    };
    // Fractions are cut off: replacing at half strength with 101 gives 128 * 101 / 256 = 50. The
    // last case sets both flags and expects 100 - 40 = 60, where a replace would give 40.
    const mode_case cases[] = {
        {"add full", false, false, 256, 100, 200, 255},
        {"add half", false, false, 128, 100, 100, 150},
        {"add half stops at 255", false, false, 128, 200, 200, 255},
        {"replace full", false, true, 256, 100, 30, 30},
        {"replace half", false, true, 128, 100, 101, 50},
        {"subtract full never below 0", true, false, 256, 100, 200, 0},
        {"subtract half", true, false, 128, 100, 100, 50},
        {"subtract ignores replace", true, true, 256, 100, 40, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pic = make(100, 70);
        pic->selection->at(10, 10) = static_cast<unsigned char>(c.s);
        c_bitmap<unsigned char> mask(100, 70);
        mask.fill(0);
        mask.at(10, 10) = static_cast<unsigned char>(c.m);
        selection_combine_bitmap(pic.get(), &mask, 0, 0, 100, 70, c.opacity, c.subtract, c.replace);
        EXPECT_EQ(pic->selection->at(10, 10), c.expect);
        // The flag is expected to be 1 even where the subtraction leaves the pixel at 0.
        EXPECT_EQ(pic->selection_exists, 1);
        EXPECT_TRUE(pic->saved.count({0, 0}));
    }
}

// Random selections and masks, every mode at several strengths, over
// rectangles of odd widths and a mask narrower and shorter than the
// picture, against the pixel-by-pixel rule.
TEST_F(SelectionCombineTest, EveryPixelFollowsTheRule)
{
    std::mt19937 rng(62);
    std::uniform_int_distribution<int> byte(0, 255);
    // The whole picture, odd edges within tiles, a single column, a rectangle past all four
    // borders, and a small one that starts beyond the first tile column.
    const struct {
        int x0, y0, x1, y1;
    } rects[] = {{0, 0, 150, 90}, {3, 5, 140, 71}, {17, 1, 18, 89}, {-4, -4, 200, 200}, {66, 20, 97, 31}};
    for (const bool subtract : {false, true})
        for (const bool replace : {false, true})
            for (const int opacity : {256, 200, 128, 1})
                for (const auto& r : rects) {
                    SCOPED_TRACE(testing::Message() << "subtract " << subtract << " replace " << replace << " opacity "
                                                    << opacity << " rectangle " << r.x0 << "," << r.y0);
                    auto pic = make(150, 90);
                    // The mask ends inside the last tile column and row, so those tiles hold
                    // pixels with and without mask data.
                    c_bitmap<unsigned char> mask(131, 77);
                    for (int y = 0; y < 77; ++y)
                        for (int x = 0; x < 131; ++x)
                            mask.at(x, y) = static_cast<unsigned char>(byte(rng) < 60 ? 0 : byte(rng) < 60 ? 255 : byte(rng));
                    for (int y = 0; y < 90; ++y)
                        for (int x = 0; x < 150; ++x)
                            pic->selection->at(x, y) = static_cast<unsigned char>(byte(rng));
                    // The expected values are worked out before the call, since they need the old
                    // selection.
                    std::vector<int> expected(150 * 90);
                    // With replace set the rectangle is ignored and the whole picture is
                    // processed, even when subtract is set too.
                    const int x0 = replace ? 0 : std::max(0, r.x0), x1 = replace ? 150 : std::min(150, r.x1);
                    const int y0 = replace ? 0 : std::max(0, r.y0), y1 = replace ? 90 : std::min(90, r.y1);
                    for (int y = 0; y < 90; ++y)
                        for (int x = 0; x < 150; ++x) {
                            int v = pic->selection->at(x, y);
                            if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                                // Pixels beyond the mask count as 0: a replace clears them, and
                                // the other modes leave them alone.
                                const int mv = x < 131 && y < 77 ? mask.at(x, y) : 0;
                                // Subtract is tested first, so it wins over replace. The product
                                // is cut off before it is applied: strength 200 with mask 255
                                // changes the selection by 199. At strength 1 even 255 gives 0, so
                                // a replace clears the picture.
                                if (subtract)
                                    v = std::max(0, v - opacity * mv / 256);
                                else if (replace)
                                    v = (opacity * mv) >> 8;
                                else
                                    v = std::min(255, v + opacity * mv / 256);
                            }
                            expected[std::size_t(y * 150 + x)] = v;
                        }
                    selection_combine_bitmap(pic.get(), &mask, r.x0, r.y0, r.x1, r.y1, opacity, subtract, replace);
                    for (int y = 0; y < 90; ++y)
                        for (int x = 0; x < 150; ++x)
                            ASSERT_EQ(pic->selection->at(x, y), expected[std::size_t(y * 150 + x)]) << x << "," << y;
                }
}

TEST_F(SelectionCombineTest, VisitsTilesWithMaskDataAndWithReplaceSelectionData)
{
    auto pic = make(200, 130);
    pic->selection->at(150, 100) = 90;  // tile (2, 1): selection only
    c_bitmap<unsigned char> mask(200, 130);
    mask.fill(0);
    mask.at(70, 5) = 60;  // tile (1, 0)

    // An add has nothing to do in tile (2, 1), where the mask is empty, so that tile must not be
    // saved.
    selection_add_bitmap(pic.get(), &mask, 0, 0, 200, 130, 256, false);
    EXPECT_EQ(pic->saved, (std::set<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(pic->selection->at(70, 5), 60);
    EXPECT_EQ(pic->selection->at(150, 100), 90);

    // Without this, tile (1, 0) from the first call would hide a missing save in the second.
    pic->saved.clear();
    selection_add_bitmap(pic.get(), &mask, 0, 0, 10, 10, 256, true);  // replace: whole canvas
    // Both pixels lie outside the 10 x 10 rectangle. Tile (2, 1) has no mask data, but its old
    // selection must be cleared, so it needs a backup as well.
    EXPECT_EQ(pic->saved, (std::set<std::pair<int, int>>{{1, 0}, {2, 1}}));
    EXPECT_EQ(pic->selection->at(150, 100), 0);
    // Still 60, because the value is replaced; adding again would give 120.
    EXPECT_EQ(pic->selection->at(70, 5), 60);
}

TEST_F(SelectionCombineTest, RectangleLimitsThePixels)
{
    auto pic = make(100, 100);
    c_bitmap<unsigned char> mask(100, 100);
    mask.fill(200);
    const c_bitmap_shift<unsigned char> view = whole_bitmap_view(mask);
    // The left side is clipped to 0, and the right and bottom sides are exclusive: x = 19 and y =
    // 29 are the last to change.
    selection_add_mask(pic.get(), view, -5, 10, 20, 30, 256, false);
    EXPECT_EQ(pic->selection->at(0, 10), 200);
    EXPECT_EQ(pic->selection->at(19, 29), 200);
    EXPECT_EQ(pic->selection->at(20, 29), 0);
    EXPECT_EQ(pic->selection->at(5, 30), 0);
    EXPECT_EQ(pic->selection->at(5, 9), 0);
    // Half of 200 is taken off for x below 10, which leaves 100 there and 200 at x = 15.
    selection_subtract_mask(pic.get(), view, 0, 0, 10, 100, 128);
    EXPECT_EQ(pic->selection->at(5, 15), 100);
    EXPECT_EQ(pic->selection->at(15, 15), 200);
}

TEST_F(SelectionCombineTest, SubtractBitmap_OnlyWhereItHasData)
{
    auto pic = make(130, 64);
    pic->selection->at(3, 3) = 200;
    pic->selection->at(100, 3) = 200;
    c_bitmap<unsigned char> mask(130, 64);
    mask.fill(0);
    mask.at(3, 3) = 50;
    // This form takes no rectangle or strength; 200 - 50 = 150 shows that the mask applies in
    // full.
    selection_subtract_bitmap(pic.get(), &mask);
    EXPECT_EQ(pic->selection->at(3, 3), 150);
    EXPECT_EQ(pic->selection->at(100, 3), 200);
    // Pixel (100, 3) lies in tile (1, 0), where the mask is empty, so that tile is neither changed
    // nor saved.
    EXPECT_EQ(pic->saved, (std::set<std::pair<int, int>>{{0, 0}}));
    // The second pass takes 255 from the remaining 150 and must stop at 0 instead of wrapping
    // round.
    mask.at(3, 3) = 255;
    selection_subtract_bitmap(pic.get(), &mask);
    EXPECT_EQ(pic->selection->at(3, 3), 0);
}

}  // namespace
}  // namespace paint
